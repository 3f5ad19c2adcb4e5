/*
 * Keeps money in whole ten-thousandths with rounding, solves loans, and builds and formats their
 * payment schedules. LoanCalculator::calculate finds which of principal, periods and payment is
 * blank and solves for it with the annuity formula. It stores the per-period rate, periods,
 * payment and period, and scheduleLength and schedule read that stored state, so both give nothing
 * until a calculate call has succeeded. schedule steps dates with PaymentDates and adds year and
 * loan total lines. ScheduleFormatter turns the lines into tab-separated text, padded with blanks
 * to pixel targets from the font metrics.
 */
#include "utilities/loancalc.h"

#include "core/formats.h"

#include <cmath>
#include <limits>

namespace vumo
{

namespace
{

// Ten-thousandths as a whole number, rounded halves to even (the default rounding mode),
// held to what fits. Extended precision keeps the product exact enough that a double written
// with four decimals comes back as that amount.
std::int64_t roundRaw(long double tenThousandths)
{
    // NaN has no nearest integer, so it becomes 0.
    if (std::isnan(tenThousandths))
        return 0;
    // The limit sits just below the int64 maximum (about 9.22e18). Anything beyond it clamps to
    // the extremes instead of overflowing the conversion.
    constexpr long double limit = 9.2e18L;
    if (tenThousandths >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (tenThousandths <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    // For example, 2.5 gives 2 and 3.5 gives 4.
    return std::int64_t(std::nearbyintl(tenThousandths));
}

} // namespace

Currency Currency::fromDouble(double v)
{
    // For example, 12.3456 becomes raw 123456.
    return fromRaw(roundRaw(static_cast<long double>(v) * 10000.0L));
}

Currency Currency::operator*(double f) const
{
    // Raw goes back to an amount, is scaled, then returns to ten-thousandths. Raw 1000000 (100.00)
    // times 0.015 gives 15000 (1.50).
    return fromRaw(roundRaw(static_cast<long double>(m_raw) / 10000.0L * f * 10000.0L));
}

Currency Currency::operator/(double d) const
{
    return fromRaw(roundRaw(static_cast<long double>(m_raw) / 10000.0L / d * 10000.0L));
}

double toReal48(double v)
{
    // Zero, infinities and NaN pass through unchanged.
    if (v == 0 || !std::isfinite(v))
        return v;
    int e = 0;
    const double m = std::frexp(v, &e);
    // frexp gives a mantissa in [0.5, 1). Scaling by 2^40, rounding and scaling back keeps 40
    // significant bits.
    return std::ldexp(std::nearbyint(std::ldexp(m, 40)), e - 40);
}

QStringList loanPeriodNames()
{
    return {QStringLiteral("Monthly"), QStringLiteral("Semi-Monthly"), QStringLiteral("Quarterly"),
            QStringLiteral("Yearly")};
}

int paymentsPerYear(LoanPeriod p)
{
    switch (p) {
    case LoanPeriod::Monthly:
        return 12;
    case LoanPeriod::SemiMonthly:
        return 24;
    case LoanPeriod::Quarterly:
        return 4;
    case LoanPeriod::Yearly:
        return 1;
    }
    // Reached only for a value outside the listed cases.
    return 12;
}

PaymentDates::PaymentDates(const QDate& first, LoanPeriod period) : m_date(first), m_period(period)
{
    // Clamping to day 28 makes the day exist in every month; for example, 31 January becomes 28
    // January.
    if (m_date.isValid() && m_date.day() > 28)
        m_date.setDate(m_date.year(), m_date.month(), 28);
    if (m_date.isValid()) {
        const int d = m_date.day();
        // Pairs the day with one 14 days apart. Day 20 gives days 6 and 20; day 10 gives days 10
        // and 24.
        m_early = d <= 14 ? d : d - 14;
        m_late = m_early + 14;
    }
}

void PaymentDates::advance()
{
    switch (m_period) {
    case LoanPeriod::Monthly:
        m_date = m_date.addMonths(1);
        break;
    case LoanPeriod::Quarterly:
        m_date = m_date.addMonths(3);
        break;
    case LoanPeriod::Yearly:
        m_date = m_date.addMonths(12);
        break;
    case LoanPeriod::SemiMonthly:
        // On the early day it moves to the late day of the same month; otherwise it moves to the
        // early day of the next month.
        if (m_date.day() == m_early) {
            m_date.setDate(m_date.year(), m_date.month(), m_late);
        } else {
            const QDate next = m_date.addMonths(1);
            m_date.setDate(next.year(), next.month(), m_early);
        }
        break;
    }
}

QString LoanOutcome::message() const
{
    switch (status) {
    case NeedRate:
        return QStringLiteral("Must fill in the interest rate!");
    case NeedTwo:
        return QStringLiteral("Must fill in 2 of:\r\nPrincipal, # Periods, or Payment");
    case LeaveOneBlank:
        return QStringLiteral("Must leave blank, one of :  \r\nPrincipal, # Periods, or Payment");
    case NeverRepaid:
        return QStringLiteral("The payment never repays the loan:\r\n"
                              "it must be more than the interest of one period!");
    case Computed:
        break;
    }
    return {};
}

LoanOutcome LoanCalculator::calculate(const LoanInput& in, LoanPeriod period)
{
    LoanOutcome o;
    // A rate below 1 percent is still a rate: it counts when it is above 0.
    if (!(in.rate > 0)) {
        o.status = LoanOutcome::NeedRate;
        o.field = LoanField::Rate;
        return o;
    }
    // Truncation means amounts below 1 count as blank.
    const bool hasPrincipal = std::trunc(in.principal.toDouble()) > 0;
    const bool hasPeriods = std::trunc(in.periods) > 0;
    const bool hasPayment = std::trunc(in.payment.toDouble()) > 0;
    // The rate, already checked, counts as the first filled field.
    const int filled = 1 + int(hasPrincipal) + int(hasPeriods) + int(hasPayment);
    if (filled < 3) {
        o.status = LoanOutcome::NeedTwo;
        // The focus goes to the first blank among principal, periods and payment.
        o.field = !hasPrincipal ? LoanField::Principal
                  : !hasPeriods ? LoanField::Periods
                                : LoanField::Payment;
        return o;
    }
    if (filled == 4) {
        o.status = LoanOutcome::LeaveOneBlank;
        return o;
    }

    Currency principal = in.principal;
    // Caps the periods at 1e9 and drops any fraction.
    double periods = std::trunc(std::min(in.periods, 1e9));
    Currency payment = in.payment;
    // Per-period rate; for example, 12 percent paid monthly gives 0.01.
    const double rate = in.rate * 0.01 / paymentsPerYear(period);

    if (principal.isZero()) {
        // Principal from the annuity formula. A payment of 100 at rate 0.01 over 12 periods gives
        // about 1125.51.
        principal = payment / (rate / (1 - std::pow(1 + rate, -periods)));
        o.field = LoanField::Principal;
        o.principal = principal;
    } else if (periods == 0) {
        // With a payment no larger than one period's interest the balance never falls.
        const double rest = payment.isZero() ? 0 : 1 - (principal / payment) * rate;
        if (!(rest > 0)) {
            o.status = LoanOutcome::NeverRepaid;
            o.field = LoanField::Payment;
            return o;
        }
        // n = -ln(1 - P*r/A) / ln(1 + r). A principal of 1000, payment of 100 and rate of 0.01
        // give rest 0.9 and about 10.59 periods; the fraction is kept.
        periods = -std::log(rest) / std::log(1 + rate);
        o.field = LoanField::Periods;
        o.periods = periods;
    } else {
        // A principal of 1000 at rate 0.01 over 12 periods gives a payment of about 88.85.
        payment = principal * (rate / (1 - std::pow(1 + rate, -periods)));
        o.field = LoanField::Payment;
        o.payment = payment;
    }
    // Only a solved loan reaches here, so schedule and scheduleLength see a complete state.
    m_done = true;
    m_rate = rate;
    m_periods = periods;
    m_payment = payment;
    m_period = period;
    return o;
}

int LoanCalculator::scheduleLength() const
{
    if (!m_done || !(m_periods > 0))
        return 0;
    // For example, 10.59 periods need 11 lines. A length above MaxScheduleLines comes back as
    // MaxScheduleLines + 1 rather than its real count.
    const double n = std::ceil(m_periods);
    return n > MaxScheduleLines ? MaxScheduleLines + 1 : int(n);
}

QList<ScheduleLine> LoanCalculator::schedule(Currency principal, const QDate& first) const
{
    QList<ScheduleLine> out;
    if (!m_done)
        return out;
    PaymentDates dates(first, m_period);
    double year[3] = {0, 0, 0};
    double loan[3] = {0, 0, 0};
    // The first balance is the currency principal, so the first interest is a currency value
    // too; from then on the balance is a double and the interest keeps full precision.
    double balance = principal.toDouble();
    // The loop ends after the last partial period, once the balance is under half a cent, or at
    // the line limit.
    for (int c = 1; c - 1 < m_periods && balance >= 0.005 && c <= MaxScheduleLines; ++c) {
        double interest = 0;
        Currency part;
        double next = 0;
        if (c == 1) {
            const Currency i = principal * m_rate;
            interest = i.toDouble();
            part = m_payment - i;
            next = (principal - part).toDouble();
        } else {
            interest = balance * m_rate;
            part = m_payment - interest;
            next = balance - part.toDouble();
        }
        ScheduleLine line;
        line.number = c;
        line.date = dates.current();
        line.payment = m_payment.toDouble();
        line.principal = part.toDouble();
        line.interest = interest;
        line.balance = next;
        // The last payment pays exactly what is owed: never a negative balance at the end,
        // nor a trailing line paying a fraction of a cent.
        const bool last = c >= m_periods || next < 0.005;
        if (last) {
            line.payment = balance + interest;
            line.principal = balance;
            line.balance = 0;
        }
        out << line;
        const double amounts[3] = {line.payment, line.principal, line.interest};
        for (int k = 0; k < 3; ++k) {
            year[k] += amounts[k];
            loan[k] += amounts[k];
        }
        balance = line.balance;
        const QDate thisDate = dates.current();
        dates.advance();
        // A year total follows the last payment of each calendar year and the final payment. It is
        // dated thisDate, so it carries the year of the payments it sums.
        if (last || dates.current().year() != thisDate.year()) {
            ScheduleLine total;
            total.kind = ScheduleLine::YearTotal;
            total.date = thisDate;
            total.payment = year[0];
            total.principal = year[1];
            total.interest = year[2];
            out << total;
            year[0] = year[1] = year[2] = 0;
        }
        if (last)
            break;
    }
    // The loan total is appended even when no payment line was made.
    ScheduleLine total;
    total.kind = ScheduleLine::LoanTotal;
    total.payment = loan[0];
    total.principal = loan[1];
    total.interest = loan[2];
    out << total;
    return out;
}

ScheduleFormatter::ScheduleFormatter(const QFontMetrics& metrics, const QList<int>& sectionWidths)
    : m_fm(metrics), m_w(sectionWidths)
{
    // Missing widths count as 0, so target can index all six columns.
    while (m_w.size() < 6)
        m_w << 0;
}

// Pixel width each column is padded to. The number column gets half its width less 8, the date
// column its full width less 8, the balance column half plus 24, and the other columns half plus
// 16.
double ScheduleFormatter::target(int column) const
{
    switch (column) {
    case 0:
        return (m_w[0] - 8) * 0.5;
    case 1:
        return m_w[1] - 8;
    case 5:
        return m_w[5] * 0.5 + 24;
    default:
        return m_w[column] * 0.5 + 16;
    }
}

QString ScheduleFormatter::padded(const QString& text, double target, int step) const
{
    // Prepending blanks right-aligns the text at the target width, in steps of step blanks.
    QString out = text;
    const QString blanks(step, QLatin1Char(' '));
    // A font without a visible blank would never get there.
    for (int guard = 0; m_fm.horizontalAdvance(out) < target && guard < 500; ++guard)
        out.prepend(blanks);
    return out;
}

namespace
{
QString amount(double v)
{
    // The amount is cut to 40 mantissa bits before being written with two decimals.
    return formatFixed(toReal48(v), 2, true);
}
} // namespace

QString ScheduleFormatter::FormatLines(int number, const QString& date, double payment,
                                       double principal, double interest, double balance) const
{
    const QChar tab = QLatin1Char('\t');
    return padded(QString::number(number), target(0), 2) + tab + padded(date, target(1)) + tab +
           padded(amount(payment), target(2)) + tab + padded(amount(principal), target(3)) + tab +
           padded(amount(interest), target(4)) + tab + padded(amount(balance), target(5));
}

QString ScheduleFormatter::FormatTotals(const QString& label, double payment, double principal,
                                        double interest) const
{
    const QChar tab = QLatin1Char('\t');
    // The leading tab leaves the number column empty, so the label falls under the date and no
    // balance is written.
    return tab + padded(label, target(1)) + tab + padded(amount(payment), target(2)) + tab +
           padded(amount(principal), target(3)) + tab + padded(amount(interest), target(4));
}

QStringList ScheduleFormatter::lines(const QList<ScheduleLine>& schedule) const
{
    QStringList out;
    for (const ScheduleLine& l : schedule) {
        switch (l.kind) {
        case ScheduleLine::Payment:
            out << FormatLines(l.number, shortDate(l.date), l.payment, l.principal, l.interest,
                               l.balance);
            break;
        case ScheduleLine::YearTotal:
            // Blank lines set each year total apart from the payments; the year is zero-padded to
            // four digits, so 987 shows as 0987.
            out << QString()
                << FormatTotals(QStringLiteral("%1").arg(l.date.year(), 4, 10, QLatin1Char('0')),
                                l.payment, l.principal, l.interest)
                << QString();
            break;
        case ScheduleLine::LoanTotal:
            out << QString()
                << FormatTotals(QStringLiteral("Loan Totals:"), l.payment, l.principal, l.interest);
            break;
        }
    }
    return out;
}

} // namespace vumo
