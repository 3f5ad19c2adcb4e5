// Loan arithmetic without a window: four-decimal currency, the calculation of the missing loan
// figure, the payment dates, the amortization schedule and its tab-separated text lines.
#pragma once

#include <cstdint>
#include <optional>
#include <QDate>
#include <QFontMetrics>
#include <QList>
#include <QString>
#include <QStringList>

namespace vumo
{

// A money amount held in ten-thousandths. A double becomes a currency value by rounding to
// four decimals, halves to even; multiplying or dividing by a double rounds the same way.
class Currency
{
public:
    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    static Currency fromDouble(double v);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / 10000.0; }
    constexpr bool isZero() const { return m_raw == 0; }

    friend constexpr Currency operator+(Currency a, Currency b)
    {
        return fromRaw(a.m_raw + b.m_raw);
    }
    friend constexpr Currency operator-(Currency a, Currency b)
    {
        return fromRaw(a.m_raw - b.m_raw);
    }
    // A double meeting a currency value is first rounded to four decimals.
    friend Currency operator+(Currency a, double b) { return a + fromDouble(b); }
    friend Currency operator-(Currency a, double b) { return a - fromDouble(b); }
    Currency operator*(double f) const;
    Currency operator/(double d) const;
    // Currency divided by currency is a plain ratio.
    double operator/(Currency d) const { return double(m_raw) / double(d.m_raw); }
    friend constexpr bool operator==(Currency a, Currency b) { return a.m_raw == b.m_raw; }

private:
    std::int64_t m_raw = 0;
};

// The value as a six-byte real holds it: a 40-bit significand, rounded to nearest.
double toReal48(double v);

enum class LoanPeriod { Monthly, SemiMonthly, Quarterly, Yearly };

// The texts of the "Periods are:" list in list order; the index is the LoanPeriod.
QStringList loanPeriodNames();
int paymentsPerYear(LoanPeriod p);

// The payment dates from the first one. A day after the 28th becomes the 28th, so every month
// has it. Semi-monthly payments fall on two days 14 apart in every month.
class PaymentDates
{
public:
    PaymentDates(const QDate& first, LoanPeriod period);
    QDate current() const { return m_date; }
    void advance();

private:
    QDate m_date;
    LoanPeriod m_period;
    int m_early = 1, m_late = 15; // the two semi-monthly days
};

enum class LoanField { Principal, Rate, Periods, Payment };

// The four fields of the calculator as the window reads them.
struct LoanInput {
    Currency principal;
    double rate = 0; // annual, in percent
    double periods = 0;
    Currency payment;
};

struct LoanOutcome {
    enum Status { Computed, NeedRate, NeedTwo, LeaveOneBlank, NeverRepaid };
    Status status = Computed;
    // Computed: the field that was worked out; NeedRate, NeedTwo: the field to focus.
    LoanField field = LoanField::Principal;
    Currency principal; // when the principal was computed
    double periods = 0; // when the number of periods was computed (unrounded)
    Currency payment;   // when the payment was computed
    QString message() const;
};

struct ScheduleLine {
    enum Kind { Payment, YearTotal, LoanTotal };
    Kind kind = Payment;
    int number = 0; // Payment: the payment number
    QDate date;     // Payment: its date; YearTotal: a date in the year it closes
    double payment = 0, principal = 0, interest = 0, balance = 0;
};

class LoanCalculator
{
public:
    // More payment lines than this would stall the window for a useless listing.
    static constexpr int MaxScheduleLines = 10000;

    // Validates the fields and works out the missing one; on success the working values are
    // those of this calculation.
    LoanOutcome calculate(const LoanInput& in, LoanPeriod period);
    bool hasCalculation() const { return m_done; }

    double periodicRate() const { return m_rate; }
    double periods() const { return m_periods; }
    Currency payment() const { return m_payment; }
    LoanPeriod period() const { return m_period; }
    // How many payment lines a schedule of the working values has at most.
    int scheduleLength() const;

    // The schedule from this principal: one line a payment, a year total after the last
    // payment of each calendar year, then the loan total. The last payment pays what is left,
    // so the balance ends at 0. Empty before any calculation.
    QList<ScheduleLine> schedule(Currency principal, const QDate& first) const;

private:
    bool m_done = false;
    double m_rate = 0;
    double m_periods = 0;
    Currency m_payment;
    LoanPeriod m_period = LoanPeriod::Monthly;
};

// Builds the text lines of a schedule: columns joined by tabs, each right-aligned by leading
// blanks up to a pixel width taken from the header section widths.
class ScheduleFormatter
{
public:
    ScheduleFormatter(const QFontMetrics& metrics, const QList<int>& sectionWidths);

    QString FormatLines(int number, const QString& date, double payment, double principal,
                        double interest, double balance) const;
    QString FormatTotals(const QString& label, double payment, double principal,
                         double interest) const;
    // Every line of the schedule as the window shows it, with the empty lines around totals.
    QStringList lines(const QList<ScheduleLine>& schedule) const;

    // Blanks (`step` at a time) before the text until it is at least `target` pixels wide.
    QString padded(const QString& text, double target, int step = 1) const;
    // The target widths of the six columns.
    double target(int column) const;

private:
    QFontMetrics m_fm;
    QList<int> m_w;
};

} // namespace vumo
