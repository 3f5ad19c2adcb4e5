/*
 * Builds the suite's fixed date, time and number texts from Qt's locale data. formatFixed rounds
 * the value itself on its 15-significant-digit decimal form and takes only the group separator,
 * decimal point and minus sign from the locale.
 */
#include "core/formats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QLocale>
#include <string>

namespace vumo
{

QString longDate(const QDate& d)
{
    if (!d.isValid())
        return {};
    // The year is padded to four digits, so year 99 gives "0099".
    return QStringLiteral("%1 %2, %3")
        .arg(QLocale().standaloneMonthName(d.month(), QLocale::LongFormat))
        .arg(d.day())
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString timeAmPm(const QTime& t)
{
    if (!t.isValid())
        return {};
    // Midnight and noon both give 0 here and show as 12: 00:05 is "12:05 am" and 13:30 is "01:30
    // pm".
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
    // A pattern like "M/d/yy" becomes "M/d/yyyy"; one that already has "yyyy" is left alone.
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

QString formatFixed(double v, int decimals, bool grouped)
{
    const QLocale loc;
    if (!std::isfinite(v))
        return QString::number(v);
    // The 15 significant digits of the value, then rounded at the last place shown.
    char buf[64];
    // For example, 1234.5678 prints as "1.23456780000000e+03", so digits gets "123456780000000"
    // and exponent is 3.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string digits(1, buf[0]);
    digits.append(buf + 2, 14);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    // keep counts the digits up to the last place shown. With decimals 2, keep is 6, and kept
    // "123456" rounds up on the next digit '7' to "123457", which reads as 1234.57.
    const int keep = exponent + 1 + decimals;
    std::string kept;
    if (keep >= 15) {
        kept = digits + std::string(std::size_t(keep - 15), '0');
    } else if (keep >= 0) {
        kept = digits.substr(0, std::size_t(keep));
        if (digits[std::size_t(keep)] >= '5') {
            int k = keep - 1;
            // Trailing nines carry to the left. With 2 places, 9.996 turns "999" into "000" and
            // then gains a leading 1, giving "1000", which reads as 10.00.
            while (k >= 0 && kept[std::size_t(k)] == '9')
                kept[std::size_t(k--)] = '0';
            if (k >= 0)
                ++kept[std::size_t(k)];
            else
                kept.insert(0, 1, '1');
        }
    }
    // Pads to at least one integer digit. With 2 places, 0.006 keeps "1", which is padded to "001"
    // and shown as 0.01. A negative keep leaves kept empty and gives 0.00.
    if (kept.size() < std::size_t(decimals) + 1)
        kept.insert(0, std::size_t(decimals) + 1 - kept.size(), '0');
    const std::size_t intLen = kept.size() - std::size_t(decimals);
    std::size_t lead = 0;
    while (lead + 1 < intLen && kept[lead] == '0')
        ++lead;
    const QString whole = QString::fromLatin1(kept.data() + lead, qsizetype(intLen - lead));
    QString out;
    if (grouped) {
        for (qsizetype i = 0; i < whole.size(); ++i) {
            // A separator goes where the count of digits still to write is a multiple of three, so
            // "1234567" becomes "1,234,567".
            if (i > 0 && (whole.size() - i) % 3 == 0)
                out += loc.groupSeparator();
            out += whole[i];
        }
    } else {
        out = whole;
    }
    if (decimals > 0)
        out += loc.decimalPoint() + QString::fromLatin1(kept.data() + intLen, decimals);
    // No minus sign appears when every kept digit is zero, so -0.001 with 2 places shows 0.00.
    if (v < 0 && kept.find_first_not_of('0') != std::string::npos)
        out.prepend(loc.negativeSign());
    return out;
}

} // namespace vumo
