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

QString shortDateFormat()
{
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

QString shortDate(const QDate& d)
{
    if (!d.isValid())
        return {};
    return QLocale().toString(d, shortDateFormat());
}

} // namespace vumo
