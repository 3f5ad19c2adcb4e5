#include "core/formats.h"

#include <QLocale>

namespace vumo
{

QString longDate(const QDate& d)
{
    if (!d.isValid())
        return {};
    return QStringLiteral("%1 %2, %3")
        .arg(QLocale().standaloneMonthName(d.month(), QLocale::LongFormat))
        .arg(d.day())
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString timeAmPm(const QTime& t)
{
    if (!t.isValid())
        return {};
    int h = t.hour() % 12;
    if (h == 0)
        h = 12;
    return QStringLiteral("%1:%2 %3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QLatin1String("am") : QLatin1String("pm"));
}

} // namespace vumo
