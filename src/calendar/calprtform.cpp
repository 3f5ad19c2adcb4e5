/*
 * Builds the modal print window and prints the calendar list from two tables it owns. The
 * constructor lays out the date edits, paper choice, task check box and buttons. It also installs
 * a filter hook on the appointments that reads the date edits whenever that table is read.
 * DateEditStartChange keeps End Date at or after Start Date. BtnPrintClick opens and refreshes the
 * tables, builds the layout for the chosen paper and hands calendarRows to printReport.
 */
#include "calendar/calprtform.h"

#include "calendar/calendarreport.h"
#include "core/dataset.h"
#include "core/formats.h"
#include "core/report.h"

#include <algorithm>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vumo
{

namespace
{
const QString kCalDate = QStringLiteral("CalDate");

// Each date edit shows dates in the program's short date format and offers a popup calendar.
QDateEdit* dateEdit(QWidget* parent, const char* name)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(shortDateFormat());
    e->setCalendarPopup(true);
    return e;
}
} // namespace

TCalPrtForm::TCalPrtForm(std::unique_ptr<Dataset> appts, std::unique_ptr<Dataset> tasks,
                         QWidget* parent)
    : TGradientForm(parent), m_appts(std::move(appts)), m_tasks(std::move(tasks))
{
    setObjectName(QStringLiteral("CalPrtForm"));
    setCaption(QStringLiteral("  Print Calendar"));
    setModal(true);

    QWidget* client = clientArea();
    m_start = dateEdit(client, "DateEditStart");
    m_end = dateEdit(client, "DateEditEnd");
    // Only End Date gets limits here; Start Date keeps the QDateEdit defaults.
    m_end->setDateRange(firstEndDate(), lastEndDate());
    // Today until the caller sets the date; the end date's lower limit stays the first one
    // until the start date sets it.
    const QDate today = QDate::currentDate();
    // These dates are set before dateChanged is connected, so DateEditStartChange does not run
    // during construction.
    m_start->setDate(today);
    m_end->setDate(QDate(today.year(), 12, 31));

    m_paper = new QGroupBox(QStringLiteral("Paper Size"), client);
    m_paper->setObjectName(QStringLiteral("GroupPaper"));
    m_letter = new QRadioButton(QStringLiteral("8.5  x  11"), m_paper);
    m_letter->setObjectName(QStringLiteral("RadBtnLetter"));
    // Letter paper and the task list are the defaults.
    m_letter->setChecked(true);
    m_half = new QRadioButton(QStringLiteral("5.5 x 8.5"), m_paper);
    m_half->setObjectName(QStringLiteral("RadBtnHalf"));
    auto* paperColumn = new QVBoxLayout(m_paper);
    paperColumn->addWidget(m_letter);
    paperColumn->addWidget(m_half);

    m_withTasks = new QCheckBox(QStringLiteral("Include Tasks"), client);
    m_withTasks->setObjectName(QStringLiteral("CkBxTasks"));
    m_withTasks->setChecked(true);

    m_print = new QPushButton(QStringLiteral("OK"), client);
    m_print->setObjectName(QStringLiteral("BtnPrint"));
    // OK is the default button, so Enter in the window prints.
    m_print->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), client);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));

    auto* dates = new QGridLayout;
    auto* startLabel = new QLabel(QStringLiteral("Start Date"), client);
    startLabel->setObjectName(QStringLiteral("LblStart"));
    startLabel->setBuddy(m_start);
    auto* endLabel = new QLabel(QStringLiteral("End Date"), client);
    endLabel->setObjectName(QStringLiteral("LblEnd"));
    endLabel->setBuddy(m_end);
    dates->addWidget(startLabel, 0, 0);
    dates->addWidget(m_start, 0, 1);
    dates->addWidget(endLabel, 1, 0);
    dates->addWidget(m_end, 1, 1);
    dates->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);

    auto* column = new QVBoxLayout(client);
    column->addLayout(dates);
    column->addWidget(m_paper);
    column->addWidget(m_withTasks);
    column->addStretch(1);
    column->addLayout(buttons);
    // The client area is at least 266 by 200, larger if the laid-out widgets need more.
    client->setMinimumSize(QSize(266, 200).expandedTo(client->minimumSizeHint()));

    // The appointments of the range, read again at every refresh.
    m_appts->setIndexName(QStringLiteral("datetimeidx"));
    // The hook builds the condition from whatever dates the edits hold at that read. Both ends are
    // inclusive. Each date is converted to the CalDate field's stored form before it is bound to
    // its placeholder.
    m_appts->setFilterHook([this] {
        const FieldDef* f = m_appts->def().field(kCalDate);
        return SqlCondition{
            QStringLiteral("CalDate >= ? AND CalDate <= ?"),
            {Dataset::toStored(*f, m_start->date()), Dataset::toStored(*f, m_end->date())}};
    });
    m_appts->setFiltered(true);

    connect(m_start, &QDateEdit::dateChanged, this, &TCalPrtForm::DateEditStartChange);
    connect(m_print, &QPushButton::clicked, this, &TCalPrtForm::BtnPrintClick);
    connect(m_cancel, &QPushButton::clicked, this, &TCalPrtForm::reject);
}

TCalPrtForm::~TCalPrtForm() = default;

void TCalPrtForm::setStartDate(const QDate& d)
{
    m_start->setDate(d);
    // The method is also called directly, because setDate emits dateChanged only when the date
    // changes. The range must follow even when d equals the date already set.
    DateEditStartChange();
    // This is set after the range update, so End Date's lower limit is already the new start date.
    m_end->setDate(QDate(d.year(), 12, 31));
}

void TCalPrtForm::DateEditStartChange()
{
    // An end date below the start moves up to it. A start beyond the last end date takes
    // that upper limit along, so the range is never turned round.
    const QDate start = m_start->date();
    // A start date past lastEndDate narrows the range to that single start date.
    m_end->setDateRange(start, std::max(start, lastEndDate()));
}

void TCalPrtForm::BtnPrintClick()
{
    // Without the tasks their table is closed, and the list leaves them out.
    if (m_tasks) {
        if (m_withTasks->isChecked()) {
            m_tasks->open();
            m_tasks->refresh();
        } else {
            m_tasks->close();
        }
    }
    // The table is opened and refreshed here, so the filter hook reads the dates as they are when
    // OK is pressed.
    m_appts->open();
    m_appts->refresh();
    const ReportLayout layout = calendarLayout(m_letter->isChecked());
    // The row source reads both tables while printing, and they stay alive as members of this
    // window. The window closes only when printReport returns true.
    if (printReport(this, layout, calendarRows(m_tasks.get(), m_appts.get()), printerSetup))
        accept();
}

void TCalPrtForm::showEvent(QShowEvent* e)
{
    TGradientForm::showEvent(e);
    // The window is centred only on its first show; later shows leave it where the user moved it.
    if (m_placed)
        return;
    m_placed = true;
    // The window's own screen is used, or the primary screen when it has none yet. If there is no
    // primary screen either, the window is not moved.
    if (QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen())
        move(scr->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

} // namespace vumo
