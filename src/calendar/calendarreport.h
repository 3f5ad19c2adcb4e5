// The printed list of tasks and appointments: its two layouts (US Letter and half-letter)
// and the rows that fill them, all tasks first, then the appointments of a date range.
#pragma once

#include "core/report.h"

namespace vumo
{

class Dataset;

// The layout's bands, as ReportRow::band names them.
enum CalendarBand : int { TasksHeading = 0, TaskLine, ApptsHeading, ApptLine };

// "Calendar Tasks & Appointments"
QString calendarReportTitle();

// ClQrList (letter: 8.5 x 11 inches) or ClQrList3 (5.5 x 8.5 inches).
ReportLayout calendarLayout(bool letter);

// The "Tasks" heading and one line per task in the table's order, left out as a whole when
// tasks is null or closed; then the "Appointments" heading and one line per appointment in
// the table's order. The tables are read as the rows are handed out, so they must outlive
// the source.
ReportSource calendarRows(Dataset* tasks, Dataset* appts);

} // namespace vumo
