/*
 * Wires the Calendar tab's widgets to its datasets. The constructor links the appointment grid
 * through a GridLink and a delegate that highlights the rows of the calendar's selected date. It
 * also binds the task grid, connects each control to a handler, and sets date view or search mode
 * from the check box. The month and year controls go through showMonth, which only moves the
 * calendar. The calendar's selectionChanged then reaches ClCalendarChange, which refilters the
 * date view through the context and brings the lists into line via followCalendar. The add and
 * delete commands refresh the affected datasets once their form or confirmation is done.
 */
#include "calendar/calendartab.h"

#include "calendar/calprtform.h"
#include "calendar/clapptsform.h"
#include "calendar/cltasksform.h"
#include "calendar/selectcontactform.h"
#include "calendar/yearcalform.h"
#include "core/dataset.h"
#include "core/datasource.h"
#include "core/formats.h"
#include "core/gridlink.h"
#include "core/messages.h"
#include "core/searchquery.h"

#include <algorithm>
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>

namespace vumo
{

namespace
{
const QString kCalDate = QStringLiteral("CalDate");
const QString kCalTime = QStringLiteral("CalTime");
const QString kAppt = QStringLiteral("Appt");
const QString kTask = QStringLiteral("Task");

// Returns true only for a key press of one of the given keys with no modifier other than the
// keypad one. So keypad Enter counts as Enter, while Shift+Delete or Ctrl+Enter pass on to the
// widget.
bool isPlainKey(QEvent* event, std::initializer_list<int> keys)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;
    for (int key : keys)
        if (k->key() == key)
            return true;
    return false;
}
} // namespace

// ---- the appointment grid's cells --------------------------------------------------

ApptGridDelegate::ApptGridDelegate(std::function<QDate()> selectedDate, QObject* parent)
    : CellTextDelegate(parent), m_selectedDate(std::move(selectedDate))
{
}

bool ApptGridDelegate::highlighted(const QModelIndex& index) const
{
    // Only a DatasetColumns model gives the field list needed to find the date column. Any other
    // model, a model without CalDate, or an empty date function leaves the row plain.
    const auto* model = qobject_cast<const DatasetColumns*>(index.model());
    if (!model || !m_selectedDate)
        return false;
    const int col = int(model->fields().indexOf(kCalDate));
    if (col < 0)
        return false;
    // The date is read from the CalDate cell of the same row, so every cell in that row gets the
    // same answer. An invalid date never matches.
    const QDate date = model->index(index.row(), col).data().toDate();
    return date.isValid() && date == m_selectedDate();
}

void ApptGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    if (!highlighted(index)) {
        CellTextDelegate::paint(painter, option, index);
        return;
    }
    // A copy is used so the caller's option is left alone. initStyleOption fills in this index's
    // text and alignment before the overrides below.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    // The highlight stays under the selection too; the selected row gets a frame instead,
    // so the user still sees which appointment a delete would take.
    opt.state &= ~QStyle::State_Selected;
    opt.backgroundBrush = highlightColor();
    // The text is drawn in black on the fixed highlight colour instead of the palette's text
    // colour.
    opt.palette.setColor(QPalette::Text, Qt::black);
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    // The frame is 2 pixels wide. Every selected cell gets a top and bottom edge, only column 0
    // gets the left edge and only the last column the right edge, so a fully selected row reads as
    // one box. The colour and rectangle come from the untouched option.
    if (selected) {
        const QColor frame = option.palette.color(QPalette::Active, QPalette::Highlight);
        const QRect r = option.rect;
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 2), frame);
        painter->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), frame);
        if (index.column() == 0)
            painter->fillRect(QRect(r.left(), r.top(), 2, r.height()), frame);
        if (index.column() == index.model()->columnCount() - 1)
            painter->fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), frame);
    }
}

// ---- the tab -----------------------------------------------------------------------

CalendarTab::CalendarTab(const CalendarContext& context, const CalendarControls& controls,
                         QObject* parent)
    : QObject(parent), m_ctx(context), m_ui(controls)
{
    QTableView* grid = m_ui.ClDBGridAppts;
    QPointer<QCalendarWidget> cal = m_ui.ClCalendar;
    // The delegate asks for the date on each paint through a QPointer. Once the calendar is
    // destroyed it gets an invalid QDate and highlights nothing. The grid owns the delegate as its
    // parent.
    m_delegate = new ApptGridDelegate([cal] { return cal ? cal->selectedDate() : QDate(); }, grid);
    grid->setItemDelegate(m_delegate);
    const QStringList titles = {QStringLiteral("Date"), QStringLiteral("Time"),
                                QStringLiteral("  Appointment")};
    m_apptLink = new GridLink(grid, {kCalDate, kCalTime, kAppt}, titles, this);
    // The Date and Time columns are centred; the appointment text keeps the model's default
    // alignment.
    m_apptLink->model()->setAlignment(0, Qt::AlignCenter);
    m_apptLink->model()->setAlignment(1, Qt::AlignCenter);
    // 54 pixels as designed, wider where the font needs it for the longest date and time.
    const QFontMetrics fm = grid->fontMetrics();
    // Each width is the largest of 54, the sample text plus 16, and the title plus 16. The date
    // sample has a two-digit month and day, and the time sample two-digit hours and minutes. Only
    // the first two columns get widths set.
    const int dateWidth = std::max({54, fm.horizontalAdvance(shortDate(QDate(2000, 12, 28))) + 16,
                                    fm.horizontalAdvance(titles[0]) + 16});
    const int timeWidth = std::max({54, fm.horizontalAdvance(timeAmPm(QTime(12, 59))) + 16,
                                    fm.horizontalAdvance(titles[1]) + 16});
    m_apptLink->setColumnWidths({dateWidth, timeWidth});
    // The grid starts on the date view; ClCheckBoxSearchClick below switches it if the box is
    // checked.
    m_apptLink->setDataset(m_ctx.appts);

    m_ctx.tasks->setColumns({kTask}, {kTask});
    m_ctx.tasksSource->bindView(m_ui.ClDBGridTasks);

    connect(m_ui.ClCalendar, &QCalendarWidget::selectionChanged, this,
            &CalendarTab::ClCalendarChange);
    // The choice, however it is made (mouse, keys, assistive technology); the program's own
    // updates of the lists are made with their signals blocked.
    connect(m_ui.ClComboBoxMonth, &QComboBox::currentIndexChanged, this,
            &CalendarTab::ClComboBoxMonthChange);
    connect(m_ui.ClComboBoxYear, &QComboBox::currentIndexChanged, this,
            &CalendarTab::ClComboBoxYearChange);
    connect(m_ui.ClBtnMonthDown, &QAbstractButton::clicked, this,
            &CalendarTab::ClBtnMonthDownClick);
    connect(m_ui.ClBtnMonthUp, &QAbstractButton::clicked, this, &CalendarTab::ClBtnMonthUpClick);
    connect(m_ui.ClBtnYearDown, &QAbstractButton::clicked, this, &CalendarTab::ClBtnYearDownClick);
    connect(m_ui.ClBtnYearUp, &QAbstractButton::clicked, this, &CalendarTab::ClBtnYearUpClick);
    connect(m_ui.ClBtnTaskAdd, &QAbstractButton::clicked, this, &CalendarTab::ClBtnTaskAddClick);
    connect(m_ui.ClBtnTaskDelete, &QAbstractButton::clicked, this,
            &CalendarTab::ClBtnTaskDeleteClick);
    connect(m_ui.ClBtnApptAdd, &QAbstractButton::clicked, this, &CalendarTab::ClBtnApptAddClick);
    connect(m_ui.ClBtnApptDelete, &QAbstractButton::clicked, this,
            &CalendarTab::ClBtnApptDeleteClick);
    connect(m_ui.ClCheckBoxSearch, &QCheckBox::toggled, this, &CalendarTab::ClCheckBoxSearchClick);
    connect(m_ui.ClBtnSearch, &QAbstractButton::clicked, this, &CalendarTab::ClBtnSearchClick);
    connect(m_ui.ClBtnPrint, &QAbstractButton::clicked, this, &CalendarTab::ClBtnPrintClick);
    connect(m_ui.BtnYearCal, &QAbstractButton::clicked, this, &CalendarTab::BtnYearCalClick);
    connect(m_ui.ClDBGridAppts, &QAbstractItemView::doubleClicked, this,
            &CalendarTab::ClBtnApptDeleteClick);
    connect(m_ui.ClDBGridTasks, &QAbstractItemView::doubleClicked, this,
            &CalendarTab::ClBtnTaskDeleteClick);
    // In the two grids a plain Delete becomes the delete command, and in the search edit Enter
    // becomes a search; eventFilter does the mapping.
    m_ui.ClDBGridAppts->installEventFilter(this);
    m_ui.ClDBGridTasks->installEventFilter(this);
    m_ui.ClEditSearch->installEventFilter(this);

    // These controls stay enabled in both modes; setDateViewEnabled switches the rest.
    for (QWidget* w :
         {static_cast<QWidget*>(m_ui.ClDBGridAppts), static_cast<QWidget*>(m_ui.ClDBGridTasks),
          static_cast<QWidget*>(m_ui.ClBtnTaskAdd), static_cast<QWidget*>(m_ui.ClBtnTaskDelete),
          static_cast<QWidget*>(m_ui.ClCheckBoxSearch), static_cast<QWidget*>(m_ui.ClBtnPrint),
          static_cast<QWidget*>(m_ui.BtnYearCal)})
        w->setEnabled(true);
    // This applies the check box's current state once, since toggled only fires on later changes.
    ClCheckBoxSearchClick();

    // The date view is filtered to the calendar's starting date, moved to its first row, and then
    // the lists are synced. This is what ClCalendarChange does, minus the repaint.
    m_ctx.setCalendarDate(m_ui.ClCalendar->selectedDate());
    m_ctx.appts->first();
    followCalendar();
}

Dataset* CalendarTab::shownAppointments() const
{
    return m_apptLink->dataset();
}

bool CalendarTab::searchMode() const
{
    return m_ui.ClCheckBoxSearch->isChecked();
}

bool CalendarTab::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key, so the grid never sees it.
    if (watched == m_ui.ClDBGridAppts && isPlainKey(event, {Qt::Key_Delete})) {
        ClBtnApptDeleteClick();
        return true;
    }
    if (watched == m_ui.ClDBGridTasks && isPlainKey(event, {Qt::Key_Delete})) {
        ClBtnTaskDeleteClick();
        return true;
    }
    // Enter in the search edit searches and goes no further.
    if (watched == m_ui.ClEditSearch && isPlainKey(event, {Qt::Key_Return, Qt::Key_Enter})) {
        ClBtnSearchClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---- the month calendar and its lists ---------------------------------------------

void CalendarTab::showMonth(int year, int month)
{
    // Month 0 or 13 from the month arrows stops here, which keeps the arrows within one year.
    if (month < 1 || month > 12)
        return;
    const QDate first(year, month, 1);
    // QDate rejects year 0, so a year entry that toInt reads as 0 changes nothing.
    if (!first.isValid())
        return;
    // The day is clamped to the target month. The 31st moved into a 30-day month becomes the 30th;
    // moved into February of a non-leap year, it becomes the 28th.
    const int day = qMin(m_ui.ClCalendar->selectedDate().day(), first.daysInMonth());
    // Only the calendar changes here. When the date differs, its selectionChanged runs
    // ClCalendarChange, which refilters the view and syncs the lists.
    m_ui.ClCalendar->setSelectedDate(QDate(year, month, day));
}

// The lists show the calendar's month and year, or no year outside the list's range.
void CalendarTab::followCalendar()
{
    const QDate d = m_ui.ClCalendar->selectedDate();
    // The signals are blocked so that setting the lists does not fire their handlers, which would
    // call showMonth again.
    const QSignalBlocker month(m_ui.ClComboBoxMonth), year(m_ui.ClComboBoxYear);
    m_ui.ClComboBoxMonth->setCurrentIndex(d.month() - 1);
    m_ui.ClComboBoxYear->setCurrentIndex(m_ui.ClComboBoxYear->findText(QString::number(d.year())));
}

void CalendarTab::ClComboBoxMonthChange(int index)
{
    // The combo index is 0-based while QDate months are 1-based.
    showMonth(m_ui.ClCalendar->selectedDate().year(), index + 1);
}

void CalendarTab::ClComboBoxYearChange(int index)
{
    // An index of -1 means no entry is shown, as after followCalendar found no matching year;
    // there is nothing to show.
    if (index < 0)
        return;
    showMonth(m_ui.ClComboBoxYear->itemText(index).toInt(),
              m_ui.ClCalendar->selectedDate().month());
}

// The month arrows stop at January and December: they never change the year.
void CalendarTab::ClBtnMonthDownClick()
{
    const QDate d = m_ui.ClCalendar->selectedDate();
    // In January this asks for month 0, which showMonth refuses. followCalendar runs anyway, so
    // the lists are synced even when the calendar did not move.
    showMonth(d.year(), d.month() - 1);
    followCalendar();
}

void CalendarTab::ClBtnMonthUpClick()
{
    const QDate d = m_ui.ClCalendar->selectedDate();
    showMonth(d.year(), d.month() + 1);
    followCalendar();
}

void CalendarTab::ClBtnYearDownClick()
{
    QComboBox* years = m_ui.ClComboBoxYear;
    // The index is clamped at the first entry. When no year is shown (index -1), Down stays at -1
    // and does nothing, while Up moves to index 0, the first listed year.
    int i = years->currentIndex();
    if (i > 0)
        --i;
    {
        // The index is set with the signal blocked and the handler is then called directly, so it
        // runs exactly once, even when the index did not move.
        const QSignalBlocker block(years);
        years->setCurrentIndex(i);
    }
    ClComboBoxYearChange(i);
}

void CalendarTab::ClBtnYearUpClick()
{
    QComboBox* years = m_ui.ClComboBoxYear;
    int i = years->currentIndex();
    if (i < years->count() - 1)
        ++i;
    {
        const QSignalBlocker block(years);
        years->setCurrentIndex(i);
    }
    ClComboBoxYearChange(i);
}

void CalendarTab::ClCalendarChange()
{
    // The context's setter refilters and rereads the date view for this date; first() then puts
    // the cursor on its first row.
    m_ctx.setCalendarDate(m_ui.ClCalendar->selectedDate());
    m_ctx.appts->first();
    followCalendar();
    // The highlight follows the date in the search view as well.
    m_ui.ClDBGridAppts->viewport()->update();
}

// ---- tasks -------------------------------------------------------------------------

void CalendarTab::ClBtnTaskAddClick()
{
    Dataset* tasks = m_ctx.tasks;
    // The form is built before append. If append leaves the table in any state other than Insert,
    // the error is shown and the form is dropped without being shown.
    TClTasksForm form(tasks, m_ctx.window);
    tasks->append();
    if (tasks->state() != Dataset::State::Insert) {
        msg::standardError(m_ctx.window, tasks->lastError());
        return;
    }
    form.exec();
    // The table is refreshed whatever the form returned, so the grid shows the stored rows after
    // either a save or a cancel.
    tasks->refresh();
}

void CalendarTab::ClBtnTaskDeleteClick()
{
    Dataset* tasks = m_ctx.tasks;
    // Whether a task is there, not whether it has text: a task stored without text must
    // still be deletable.
    if (!tasks->hasCurrent()) {
        msg::show(m_ctx.window, msg::Kind::Information,
                  QStringLiteral("Must select a Task to delete!"));
        return;
    }
    const QString text = QStringLiteral("Are you sure you want to delete the Task\n\n\"") +
                         tasks->text(kTask) + QStringLiteral("\" ?");
    if (msg::show(m_ctx.window, msg::Kind::Confirmation, text,
                  QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
        return;
    // A failed delete shows its error, and the refresh still runs so the grid reflects the table.
    if (!tasks->deleteRecord())
        msg::standardError(m_ctx.window, tasks->lastError());
    tasks->refresh();
}

// ---- appointments ------------------------------------------------------------------

void CalendarTab::ClBtnApptAddClick()
{
    Dataset* appts = m_ctx.appts;
    TClApptsForm form(appts, m_ui.ClCalendar->selectedDate(), m_ctx.window);
    // The form reaches the contact history through this callback, which opens the contact picker
    // with the appointment's date, time and text.
    form.setContactHistory([this](QWidget* parent, const QDate& date, const QTime& time,
                                  const QString& text) { addToHistory(parent, date, time, text); });
    appts->append();
    if (appts->state() != Dataset::State::Insert) {
        msg::standardError(m_ctx.window, appts->lastError());
        return;
    }
    form.exec();
    appts->refresh();
    // The search view reads the same appointments, so it is refreshed as well.
    m_ctx.query->refresh();
}

void CalendarTab::addToHistory(QWidget* parent, const QDate& date, const QTime& time,
                               const QString& text)
{
    TSelectContactForm form(m_ctx.contacts, m_ctx.notes, parent);
    form.setAppointment(date, time, text);
    form.exec();
}

void CalendarTab::ClBtnApptDeleteClick()
{
    // This works on whichever view the grid shows. The button is disabled in search mode, but the
    // grid's double-click and Delete key still call this method.
    Dataset* appts = shownAppointments();
    if (!appts->hasCurrent()) {
        msg::show(m_ctx.window, msg::Kind::Information,
                  QStringLiteral("Must select an Appointment to delete!"));
        return;
    }
    // The box names the record by its time, then its date, each in the format the grid uses.
    const QString text = QStringLiteral("Are you sure you want to delete this Appointment\nfor ") +
                         timeAmPm(appts->field(kCalTime).toTime()) + QStringLiteral(", ") +
                         shortDate(appts->field(kCalDate).toDate()) + QStringLiteral(" ?");
    if (msg::show(m_ctx.window, msg::Kind::Confirmation, text,
                  QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
        return;
    if (!appts->deleteRecord())
        msg::standardError(m_ctx.window, appts->lastError());
    // Both views hold the record: the date view reads its rows again and the search
    // runs again.
    m_ctx.appts->refresh();
    m_ctx.query->refresh();
}

// ---- search ------------------------------------------------------------------------

void CalendarTab::setDateViewEnabled(bool on)
{
    // Covers the calendar, its navigation and the appointment add and delete buttons. Its only
    // caller passes the opposite of searchMode, so these work only in the date view.
    for (QWidget* w :
         {static_cast<QWidget*>(m_ui.ClBtnApptAdd), static_cast<QWidget*>(m_ui.ClBtnApptDelete),
          static_cast<QWidget*>(m_ui.ClBtnMonthDown), static_cast<QWidget*>(m_ui.ClBtnMonthUp),
          static_cast<QWidget*>(m_ui.ClBtnYearDown), static_cast<QWidget*>(m_ui.ClBtnYearUp),
          static_cast<QWidget*>(m_ui.ClComboBoxMonth), static_cast<QWidget*>(m_ui.ClComboBoxYear),
          static_cast<QWidget*>(m_ui.ClCalendar)})
        w->setEnabled(on);
}

void CalendarTab::ClCheckBoxSearchClick()
{
    const bool on = searchMode();
    setDateViewEnabled(!on);
    m_ui.ClEditSearch->setEnabled(on);
    m_ui.ClBtnSearch->setEnabled(on);
    if (on) {
        // Focus moves to the search edit, so the user can type a search and press Enter straight
        // away.
        m_apptLink->setDataset(m_ctx.query);
        m_ui.ClEditSearch->setFocus();
    } else {
        // Leaving search mode empties the search text before the grid returns to the date view.
        m_ui.ClEditSearch->clear();
        m_apptLink->setDataset(m_ctx.appts);
    }
}

void CalendarTab::ClBtnSearchClick()
{
    runSearchQuery(m_ctx.window, m_ui.ClEditSearch, m_ctx.query);
}

// ---- printing ----------------------------------------------------------------------

void CalendarTab::ClBtnPrintClick()
{
    // Without a table provider, printing does nothing and shows no message.
    if (!m_ctx.privateTable)
        return;
    // Both private tables pass to the form, which owns them from here on; the appointments come in
    // datetimeidx order.
    TCalPrtForm form(m_ctx.privateTable(QStringLiteral("calappts"), QStringLiteral("datetimeidx")),
                     m_ctx.privateTable(QStringLiteral("caltasks"), QString()), m_ctx.window);
    form.setStartDate(m_ui.ClCalendar->selectedDate());
    form.exec();
}

// ---- the yearly window -------------------------------------------------------------

void CalendarTab::BtnYearCalClick()
{
    TYearCalForm form(m_ctx.window);
    QStringList years;
    // The yearly window gets the same year texts as the year list, in the same order.
    for (int i = 0; i < m_ui.ClComboBoxYear->count(); ++i)
        years << m_ui.ClComboBoxYear->itemText(i);
    form.setYears(years);
    form.exec();
}

} // namespace vumo
