/*
 * Builds the Calendar tab's widgets in code, with a button panel across the top and a body below
 * it. The body's left column holds the month calendar and its month and year navigation, and its
 * right side is a vertical splitter holding the task and appointment grids. Each control is
 * created with the shared widget helpers, kept in its public field and named after it. Only layout
 * and initial state are set here; no signals are connected.
 */
#include "calendar/calendarpage.h"

#include "core/glyphs.h"
#include "core/pagewidgets.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace vumo
{

using namespace widgets;

CalendarPage::CalendarPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CalendarPage"));
    QWidget* page = this;
    // pageColumn gives the page's top-level vertical layout, and the panel and then the body are
    // added to it in that order.
    auto* column = pageColumn(page);

    ClPanel1 = panel(page, "ClPanel1");
    QFrame* pnl = ClPanel1;
    auto* row = panelRow(pnl);
    ClBtnTaskAdd = speedButton(pnl, "ClBtnTaskAdd", QStringLiteral("Add a Task"),
                               glyph(Pic::Checklist, Mark::Plus));
    ClBtnTaskDelete = speedButton(pnl, "ClBtnTaskDelete", QStringLiteral("Delete a Task"),
                                  glyph(Pic::Checklist, Mark::Cross));
    ClBtnApptAdd = speedButton(pnl, "ClBtnApptAdd", QStringLiteral("Add an Appointment"),
                               glyph(Pic::Clock, Mark::Plus));
    ClBtnApptDelete = speedButton(pnl, "ClBtnApptDelete", QStringLiteral("Delete this Appointment"),
                                  glyph(Pic::Clock, Mark::Cross));
    ClBtnPrint = speedButton(pnl, "ClBtnPrint", QStringLiteral("Print tasks and appointments"),
                             glyph(Pic::Printer));
    BtnYearCal = speedButton(pnl, "BtnYearCal", QStringLiteral("View Yearly Calendar"),
                             glyph(Pic::YearGrid));
    ClCheckBoxSearch = checkBox(pnl, "ClCheckBoxSearch", QStringLiteral("Search for:"));
    ClEditSearch = lineEdit(pnl, "ClEditSearch");
    ClBtnSearch =
        speedButton(pnl, "ClBtnSearch", QStringLiteral("Begin search"), glyph(Pic::Magnifier));
    for (QToolButton* b : {ClBtnTaskAdd, ClBtnTaskDelete})
        row->addWidget(b);
    // The separators split the panel into four groups: tasks, appointments, print and yearly view,
    // and search.
    addSeparator(row, pnl);
    for (QToolButton* b : {ClBtnApptAdd, ClBtnApptDelete})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {ClBtnPrint, BtnYearCal})
        row->addWidget(b);
    addSeparator(row, pnl);
    row->addWidget(ClCheckBoxSearch);
    // The search edit and the trailing stretch both have stretch factor 1, so they share the
    // panel's spare width equally.
    row->addWidget(ClEditSearch, 1);
    row->addWidget(ClBtnSearch);
    row->addStretch(1);
    column->addWidget(pnl);

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    auto* left = new QVBoxLayout;
    ClCalendar = new QCalendarWidget(page);
    ClCalendar->setObjectName(QStringLiteral("ClCalendar"));
    // Weeks start on Sunday, and no week-number column is shown.
    ClCalendar->setFirstDayOfWeek(Qt::Sunday);
    ClCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    ClCalendar->setMinimumSize(250, 190);
    // The month and year lists with their arrows below do the navigating.
    ClCalendar->setNavigationBarVisible(false);
    // The day grid's Base colour is taken from the tooltip background, so the calendar is drawn on
    // that colour.
    QPalette infoBk = ClCalendar->palette();
    infoBk.setColor(QPalette::Base, infoBk.color(QPalette::ToolTipBase));
    ClCalendar->setPalette(infoBk);
    // The calendar starts disabled, and nothing in this constructor enables it.
    ClCalendar->setEnabled(false);
    left->addWidget(ClCalendar);

    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(2);
    ClBtnMonthDown = speedButton(page, "ClBtnMonthDown", QStringLiteral("Previous month"),
                                 standardGlyph(QStyle::SP_ArrowLeft));
    ClComboBoxMonth = dropDown(
        page, "ClComboBoxMonth",
        {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
         QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
         QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
         QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")});
    ClBtnMonthUp = speedButton(page, "ClBtnMonthUp", QStringLiteral("Next month"),
                               standardGlyph(QStyle::SP_ArrowRight));
    ClBtnYearDown = speedButton(page, "ClBtnYearDown", QStringLiteral("Previous year"),
                                standardGlyph(QStyle::SP_ArrowLeft));
    QStringList years;
    // The years 1998 to 2099 give 102 entries, so a year's index is year - 1998.
    for (int year = 1998; year <= 2099; ++year)
        years << QString::number(year);
    ClComboBoxYear = dropDown(page, "ClComboBoxYear", years);
    ClBtnYearUp = speedButton(page, "ClBtnYearUp", QStringLiteral("Next year"),
                              standardGlyph(QStyle::SP_ArrowRight));
    // The lists open on this month.
    const QDate today = QDate::currentDate();
    // QDate::month is 1 to 12, which maps onto list indices 0 to 11 in the same order as the
    // names.
    ClComboBoxMonth->setCurrentIndex(today.month() - 1);
    // For example, the year 2025 gives index 27. A year outside 1998 to 2099 would give an index
    // with no list entry.
    ClComboBoxYear->setCurrentIndex(today.year() - 1998);
    for (QToolButton* b : {ClBtnMonthDown, ClBtnMonthUp, ClBtnYearDown, ClBtnYearUp})
        b->setIconSize(QSize(16, 16));
    // Row 0 holds the month controls and row 1 the year controls, each with the back arrow, the
    // list and the forward arrow in that order.
    lists->addWidget(ClBtnMonthDown, 0, 0);
    lists->addWidget(ClComboBoxMonth, 0, 1);
    lists->addWidget(ClBtnMonthUp, 0, 2);
    lists->addWidget(ClBtnYearDown, 1, 0);
    lists->addWidget(ClComboBoxYear, 1, 1);
    lists->addWidget(ClBtnYearUp, 1, 2);
    // Only the middle column stretches, so the combo boxes take the width and the arrows keep
    // their size.
    lists->setColumnStretch(1, 1);
    left->addLayout(lists);
    // The stretch holds the calendar and lists at the top of the left column when the page is
    // taller than they need.
    left->addStretch(1);
    // The left column gets stretch 0 and the splitter gets 1, so extra width goes to the grids.
    body->addLayout(left, 0);

    auto* right = new QSplitter(Qt::Vertical, page);
    // Neither pane can be dragged down to nothing, so both grids always stay visible.
    right->setChildrenCollapsible(false);
    auto* tasks = new QWidget(right);
    auto* tasksColumn = new QVBoxLayout(tasks);
    tasksColumn->setContentsMargins(0, 0, 0, 0);
    tasksColumn->setSpacing(2);
    ClLabelTasks = label(tasks, "ClLabelTasks", QStringLiteral("Tasks"));
    ClDBGridTasks = grid(tasks, "ClDBGridTasks");
    // Only the task grid's header is set in bold.
    QFont bold = ClDBGridTasks->horizontalHeader()->font();
    bold.setBold(true);
    ClDBGridTasks->horizontalHeader()->setFont(bold);
    tasksColumn->addWidget(ClLabelTasks);
    tasksColumn->addWidget(ClDBGridTasks, 1);
    auto* appts = new QWidget(right);
    auto* apptsColumn = new QVBoxLayout(appts);
    apptsColumn->setContentsMargins(0, 0, 0, 0);
    apptsColumn->setSpacing(2);
    ClLabelAppts = label(appts, "ClLabelAppts", QStringLiteral("Appointments"));
    ClDBGridAppts = grid(appts, "ClDBGridAppts");
    apptsColumn->addWidget(ClLabelAppts);
    apptsColumn->addWidget(ClDBGridAppts, 1);
    right->addWidget(tasks);
    right->addWidget(appts);
    // Extra height is split 2:3, for example 200 spare pixels give 80 to tasks and 120 to
    // appointments.
    right->setStretchFactor(0, 2);
    right->setStretchFactor(1, 3);
    body->addWidget(right, 1);
    // The body takes all extra height in the page column, leaving the panel at its natural height.
    column->addLayout(body, 1);
}

} // namespace vumo
