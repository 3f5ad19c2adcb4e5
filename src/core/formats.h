// Date and time texts shared by the whole suite.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace vumo
{

// "mmmm d, yyyy": the month's full name, the day without padding, the four-digit year.
QString longDate(const QDate& d);
// "hh:mm am/pm": twelve-hour clock, two-digit hour and minute, "am" or "pm".
QString timeAmPm(const QTime& t);

} // namespace vumo
