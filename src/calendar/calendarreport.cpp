/*
 * Builds the calendar list's page layout and the row source that fills it. calendarLayout picks US
 * Letter or the smaller Statement page and sets up four bands, indexed by CalendarBand.
 * calendarRows returns a closure that fills one ReportRow per call, in this order: the tasks
 * heading, the task lines, the appointments heading, the appointment lines, and then false. Its
 * position is kept in a shared Walk, so copies of the source move through the rows together.
 */
#include "calendar/calendarreport.h"

#include "core/dataset.h"
#include "core/formats.h"

#include <memory>

namespace vumo
{

namespace
{
// These names serve both as the keys of ReportRow::values and as the column names read from the
// tables, so a layout field and a row value match by the same string.
const QString kTask = QStringLiteral("Task");
const QString kCalDate = QStringLiteral("CalDate");
const QString kCalTime = QStringLiteral("CalTime");
const QString kAppt = QStringLiteral("Appt");

// A right-aligned value whose box ends 1 mm before the next element. Dates and times
// print whole on one line even where the locale's text is wider than the box: the box
// then grows to the left, into the space before it.
ReportElement boxedRight(const QString& field, double x, double nextX)
{
    // The width is the gap to the next element less 1. On letter paper the date box starts at 3.2
    // and the time at 19.1, giving 14.9; the time box runs 19.1 to 34.9, giving 14.8. On the
    // smaller page the widths are 14.0 and 13.3.
    return ReportElement::field(field, x, 0).alignedRight(nextX - 1 - x).noWrap();
}
} // namespace

QString calendarReportTitle()
{
    return QStringLiteral("Calendar Tasks & Appointments");
}

ReportLayout calendarLayout(bool letter)
{
    ReportLayout l;
    l.title = calendarReportTitle();
    l.orientation = QPageLayout::Portrait;
    // On letter paper the header items sit 2.1 below the band's top; on the smaller page they sit
    // at the top itself.
    const double headerY = letter ? 2.1 : 0;
    if (letter) {
        l.name = QStringLiteral("ClQrList");
        l.paper = QPageSize(QPageSize::Letter);
        l.margins = QMarginsF(20.3, 20.3, 20.3, 20.3);
        l.font.points = 10;
    } else {
        l.name = QStringLiteral("ClQrList3");
        // 5.5 x 8.5 inches, which printers know as "Statement".
        l.paper = QPageSize(QPageSize::Statement);
        l.margins = QMarginsF(7.6, 0, 12.7, 7.6);
        l.font.points = 8;
    }
    // The title's x position depends on the paper. On the small page the title is set at 10 points
    // bold, against an 8-point body.
    ReportElement title = ReportElement::label(l.title, letter ? 56.1 : 39.7, headerY);
    if (!letter)
        title.withFont(10, true);
    l.pageHeader = {ReportBand::Kind::PageHeader,
                    letter ? 8.7 : 5.3,
                    {ReportElement::label(QStringLiteral("Vumo Office"), 0, headerY), title,
                     ReportElement::pageNumber(letter ? 146.1 : 104.8, headerY)}};

    const double line = letter ? 4.8 : 4.2;
    const double dateX = letter ? 3.2 : 5.6;
    const double timeX = letter ? 19.1 : 20.6;
    const double apptX = 34.9;
    // There are four slots, indexed by CalendarBand, so each bands[...] entry matches the
    // ReportRow::band value handed out for it.
    l.bands.resize(4);
    l.bands[TasksHeading] = {
        ReportBand::Kind::Heading, 7.9, {ReportElement::label(QStringLiteral("Tasks"), 0, 2.1)}};
    l.bands[TaskLine] = {ReportBand::Kind::Detail, line, {ReportElement::field(kTask, 7.4, 0)}};
    l.bands[ApptsHeading] = {ReportBand::Kind::Heading,
                             7.9,
                             {ReportElement::label(QStringLiteral("Appointments"), 0, 2.1)}};
    l.bands[ApptLine] = {ReportBand::Kind::Detail,
                         line,
                         {boxedRight(kCalDate, dateX, timeX), boxedRight(kCalTime, timeX, apptX),
                          ReportElement::field(kAppt, apptX, 0)}};
    return l;
}

ReportSource calendarRows(Dataset* tasks, Dataset* appts)
{
    // Where the walk is: the band to hand out next, and the next record of its table.
    struct Walk {
        int band;
        int row = 0;
    };
    const bool withTasks = tasks && tasks->isOpen();
    // Without an open task table the walk starts at the appointments heading, so the TaskLine case
    // never touches a null or closed tasks table.
    auto walk = std::make_shared<Walk>(Walk{withTasks ? TasksHeading : ApptsHeading});
    return [walk, tasks, appts](ReportRow& out) {
        Walk& w = *walk;
        // The values are cleared on every call, so a heading row carries no values left over from
        // the line before it.
        out.values.clear();
        switch (w.band) {
        case TasksHeading:
            out.band = TasksHeading;
            w.band = TaskLine;
            return true;
        case TaskLine:
            if (w.row < tasks->rowCount()) {
                out.band = TaskLine;
                out.values.insert(kTask, tasks->valueAt(w.row++, kTask).toString());
                return true;
            }
            // After the last task the row index is reset for the appointments table. Control then
            // falls into the heading case, so this same call hands out the appointments heading.
            w.row = 0;
            [[fallthrough]];
        case ApptsHeading:
            out.band = ApptsHeading;
            w.band = ApptLine;
            return true;
        default:
            // This is the ApptLine case. A missing, closed or exhausted appointment table ends the
            // source. The heading has already been handed out by then, so an empty range still
            // prints the "Appointments" heading.
            if (!appts || !appts->isOpen() || w.row >= appts->rowCount())
                return false;
            out.band = ApptLine;
            // The date and time are formatted into text here, so the layout's fields print strings
            // rather than raw values.
            out.values.insert(kCalDate, shortDate(appts->valueAt(w.row, kCalDate).toDate()));
            out.values.insert(kCalTime, timeAmPm(appts->valueAt(w.row, kCalTime).toTime()));
            out.values.insert(kAppt, appts->valueAt(w.row, kAppt).toString());
            ++w.row;
            return true;
        }
    };
}

} // namespace vumo
