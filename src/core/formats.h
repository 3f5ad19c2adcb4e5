// Date, time and number texts shared by the whole suite.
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

// The short date pattern of the current locale, with the year always in four digits so a
// date never reads as another century. Every date written or shown as short text uses it.
QString shortDateFormat();
// A date as short text (empty for an invalid date). Dates are stored as dates, never as
// this text, so a later change of locale changes how they look, not what they are.
QString shortDate(const QDate& d);

// The value with `decimals` places, rounded half away from zero on its 15-digit decimal form,
// with the locale's decimal point; `grouped` adds the locale's thousands separator
// ("#,###,##0.00" when decimals is 2).
QString formatFixed(double v, int decimals, bool grouped = false);

} // namespace vumo
