// The loan calculator: currency rounding, the calculation of the missing figure, payment dates,
// the schedule's arithmetic and layout, the window's messages, colours and button gating, the
// printed table, and the Utilities and Reference buttons and tray items that open their windows.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "app/traymenu.h"
#include "core/formats.h"
#include "core/numericedit.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "pages.h"
#include "utilities/convertform.h"
#include "utilities/loancalc.h"
#include "utilities/loancalcform.h"
#include "utilities/secdelform.h"
#include "utilities/utilitiespage.h"
#include "webmarks/referencepage.h"
#include "words/wordspage.h"

#include <cmath>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace vumo;

// Registers the period, status and field types with Qt's meta-type system so that QTest data
// columns and QFETCH can carry them as row values.
Q_DECLARE_METATYPE(LoanPeriod)
Q_DECLARE_METATYPE(LoanOutcome::Status)
Q_DECLARE_METATYPE(LoanField)

namespace
{

// Builds a calculator input from plain numbers, turning principal and payment into Currency; as
// the rows below use it, 0 in any position stands for a blank field.
LoanInput input(double principal, double rate, double periods, double payment)
{
    LoanInput in;
    in.principal = Currency::fromDouble(principal);
    in.rate = rate;
    in.periods = periods;
    in.payment = Currency::fromDouble(payment);
    return in;
}

// Collects the indexes of the Payment lines only, so year totals and the loan total are skipped
// when the schedule's payments are counted.
QList<int> payments(const QList<ScheduleLine>& s)
{
    QList<int> out;
    for (int i = 0; i < s.size(); ++i)
        if (s[i].kind == ScheduleLine::Payment)
            out << i;
    return out;
}

} // namespace

// Exercises the loan calculator in layers: the Currency type, then LoanCalculator and PaymentDates
// on their own, then ScheduleFormatter, then the TLoanCalcForm window, and last the page buttons
// and tray items that open each utility window.
class TstLoan : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void currencyRoundsHalvesToEven_data();
    void currencyRoundsHalvesToEven();
    void calculates_data();
    void calculates();
    void paymentDates_data();
    void paymentDates();
    void schedule_data();
    void schedule();
    void lineLayout();
    void windowCalculates_data();
    void windowCalculates();
    void windowScheduleAndGating();
    void scheduleColumnsStandUnderHeader();
    void printsWithTitleLines();
    void utilitiesOpenTheirWindows_data();
    void utilitiesOpenTheirWindows();
};

void TstLoan::initTestCase()
{
    // The C locale fixes '.' as the decimal point and ',' as the group separator, which the
    // expected strings such as "8,999.50" and "10,000.00" depend on.
    QLocale::setDefault(QLocale::c());
}

// Currency keeps ten-thousandths in its raw value, so every expected figure is raw units; halves
// round to the even neighbour in both construction paths.
void TstLoan::currencyRoundsHalvesToEven_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<double>("factor");
    QTest::addColumn<qint64>("expected");
    // raw 0 with a factor: the double itself becomes currency.
    QTest::newRow("double 0.03125") << qint64(0) << 0.03125 << qint64(312);
    QTest::newRow("double 0.09375") << qint64(0) << 0.09375 << qint64(938);
    QTest::newRow("double -0.03125") << qint64(0) << -0.03125 << qint64(-312);
    // 3042193.745 ten-thousandths is not a half, so it rounds normally to 3042194, the monthly
    // payment the calculation rows expect.
    QTest::newRow("double 304.2193745") << qint64(0) << 304.2193745155571 << qint64(3042194);
    // Raw 5 times 0.5 gives 2.5 and rounds down to 2, raw 3 gives 1.5 and rounds up to 2, raw 7
    // gives 3.5 and rounds up to 4: each half lands on an even value.
    QTest::newRow("2.5 ten-thousandths") << qint64(5) << 0.5 << qint64(2);
    QTest::newRow("1.5 ten-thousandths") << qint64(3) << 0.5 << qint64(2);
    QTest::newRow("3.5 ten-thousandths") << qint64(7) << 0.5 << qint64(4);
    // 10000.0000 is raw 100000000; times 0.005 gives exactly 500000, checking that a large product
    // loses no precision.
    QTest::newRow("10000 times 0.005") << qint64(100000000) << 0.005 << qint64(500000);
}

void TstLoan::currencyRoundsHalvesToEven()
{
    QFETCH(qint64, raw);
    QFETCH(double, factor);
    QFETCH(qint64, expected);
    // A nonzero raw value tests multiplication of an existing amount by a factor; raw 0 tests
    // conversion from a double instead.
    const Currency c = raw == 0 ? Currency::fromDouble(factor) : Currency::fromRaw(raw) * factor;
    QCOMPARE(qint64(c.raw()), expected);
}

// Each row fills some of the four inputs, with 0 meaning blank, and gives the expected status; for
// refusals the field column names the field the message points at, and for Computed it names the
// figure worked out.
void TstLoan::calculates_data()
{
    QTest::addColumn<double>("principal");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("periods");
    QTest::addColumn<double>("payment");
    QTest::addColumn<LoanOutcome::Status>("status");
    QTest::addColumn<LoanField>("field");
    // The computed value: ten-thousandths for principal and payment, periods as a number.
    QTest::addColumn<double>("value");

    using S = LoanOutcome;
    using F = LoanField;
    // The rate is checked before anything else: without it the outcome is NeedRate, whatever else
    // is filled.
    QTest::newRow("no rate") << 10000.0 << 0.0 << 36.0 << 0.0 << S::NeedRate << F::Rate << 0.0;
    // For NeedTwo the field reported is the first blank one in the order principal, periods,
    // payment, as this row and the next two show.
    QTest::newRow("rate 0.5 alone")
        << 0.0 << 0.5 << 0.0 << 0.0 << S::NeedTwo << F::Principal << 0.0;
    QTest::newRow("rate and principal")
        << 10000.0 << 6.0 << 0.0 << 0.0 << S::NeedTwo << F::Periods << 0.0;
    QTest::newRow("rate and payment")
        << 0.0 << 6.0 << 0.0 << 300.0 << S::NeedTwo << F::Principal << 0.0;
    // A principal of 0.50 counts as blank, so only the periods are filled besides the rate and two
    // figures are still missing.
    QTest::newRow("principal 0.50 is blank")
        << 0.5 << 6.0 << 36.0 << 0.0 << S::NeedTwo << F::Principal << 0.0;
    QTest::newRow("all four") << 10000.0 << 6.0 << 36.0 << 300.0 << S::LeaveOneBlank << F::Principal
                              << 0.0;
    // At 6% a year the monthly rate is 0.005; the annuity payment for 10000 over 36 months is
    // about 304.2194, so raw 3042194.
    QTest::newRow("payment") << 10000.0 << 6.0 << 36.0 << 0.0 << S::Computed << F::Payment
                             << 3042194.0;
    QTest::newRow("payment at rate 0.5")
        << 10000.0 << 0.5 << 36.0 << 0.0 << S::Computed << F::Payment << 2799242.0;
    // The reverse: a payment of 304.22 over 36 months at 0.5% monthly supports a principal of
    // about 10000.0206, raw 100000206, slightly above 10000 because 304.22 exceeds 304.2194.
    QTest::newRow("principal") << 0.0 << 6.0 << 36.0 << 304.22 << S::Computed << F::Principal
                               << 100000206.0;
    // With 310 a month the loan takes about 35.27 periods; the fractional count is returned as it
    // is, not rounded.
    QTest::newRow("periods") << 10000.0 << 6.0 << 0.0 << 310.0 << S::Computed << F::Periods
                             << 35.26600552082902;
    // At 12% a year the monthly interest on 10000 is exactly 100, so a payment of 100 never
    // reduces the balance; 60 is further below, and both give NeverRepaid on Payment.
    QTest::newRow("payment only covers interest")
        << 10000.0 << 12.0 << 0.0 << 100.0 << S::NeverRepaid << F::Payment << 0.0;
    QTest::newRow("payment below interest")
        << 10000.0 << 12.0 << 0.0 << 60.0 << S::NeverRepaid << F::Payment << 0.0;
}

void TstLoan::calculates()
{
    QFETCH(double, principal);
    QFETCH(double, rate);
    QFETCH(double, periods);
    QFETCH(double, payment);
    QFETCH(LoanOutcome::Status, status);
    QFETCH(LoanField, field);
    QFETCH(double, value);

    LoanCalculator calc;
    const LoanOutcome o =
        calc.calculate(input(principal, rate, periods, payment), LoanPeriod::Monthly);
    // LeaveOneBlank is the only status whose message text is compared here; for the other refusals
    // only the field is checked.
    QCOMPARE(o.status, status);
    if (status == LoanOutcome::LeaveOneBlank)
        QCOMPARE(o.message(),
                 QString("Must leave blank, one of :  \r\nPrincipal, # Periods, or Payment"));
    if (status != LoanOutcome::Computed && status != LoanOutcome::LeaveOneBlank)
        QCOMPARE(o.field, field);
    // A refused calculation leaves no working values behind.
    QCOMPARE(calc.hasCalculation(), status == LoanOutcome::Computed);
    if (status != LoanOutcome::Computed)
        return;
    QCOMPARE(o.field, field);
    // Monthly periodic rate is the yearly percentage divided by 100 and by 12, e.g. 6 gives 0.005.
    QCOMPARE(calc.periodicRate(), rate * 0.01 / 12);
    switch (field) {
    case LoanField::Payment:
        QCOMPARE(double(o.payment.raw()), value);
        QCOMPARE(calc.payment(), o.payment);
        break;
    case LoanField::Principal:
        QCOMPARE(double(o.principal.raw()), value);
        break;
    case LoanField::Periods:
        // The computed periods are a double, so they are compared with a tolerance rather than
        // exactly.
        QVERIFY2(std::fabs(o.periods - value) < 1e-9, qPrintable(QString::number(o.periods)));
        // 35.27 periods still need a 36th, smaller payment, so the schedule length is the count
        // rounded up to 36.
        QCOMPARE(calc.scheduleLength(), 36);
        break;
    case LoanField::Rate:
        QFAIL("the rate is never computed");
    }
}

// Each row gives the first payment date the user picks and the first four dates the walk produces;
// days past the 28th are pulled back to the 28th, which every month has.
void TstLoan::paymentDates_data()
{
    QTest::addColumn<LoanPeriod>("period");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QList<QDate>>("dates");
    auto d = [](int y, int m, int day) { return QDate(y, m, day); };
    // From 31 January every monthly date is the 28th, including the first.
    QTest::newRow("monthly from the 31st")
        << LoanPeriod::Monthly << d(2024, 1, 31)
        << QList<QDate>{d(2024, 1, 28), d(2024, 2, 28), d(2024, 3, 28), d(2024, 4, 28)};
    QTest::newRow("quarterly across a year")
        << LoanPeriod::Quarterly << d(2024, 11, 15)
        << QList<QDate>{d(2024, 11, 15), d(2025, 2, 15), d(2025, 5, 15), d(2025, 8, 15)};
    // From 29 February the yearly dates stay on the 28th, even in the leap year itself.
    QTest::newRow("yearly from the 29th of February")
        << LoanPeriod::Yearly << d(2024, 2, 29)
        << QList<QDate>{d(2024, 2, 28), d(2025, 2, 28), d(2026, 2, 28), d(2027, 2, 28)};
    // Semi-monthly pairs two days 14 apart: from the 5th the walk alternates the 5th and the 19th
    // of each month.
    QTest::newRow("semi-monthly early day")
        << LoanPeriod::SemiMonthly << d(2024, 1, 5)
        << QList<QDate>{d(2024, 1, 5), d(2024, 1, 19), d(2024, 2, 5), d(2024, 2, 19)};
    // From the 14th the pair is the 14th and the 28th, the latest second day that needs no pulling
    // back.
    QTest::newRow("semi-monthly day 14")
        << LoanPeriod::SemiMonthly << d(2024, 12, 14)
        << QList<QDate>{d(2024, 12, 14), d(2024, 12, 28), d(2025, 1, 14), d(2025, 1, 28)};
    // From the 20th the second payment falls 14 days earlier in the next month, the 6th, then the
    // 20th again.
    QTest::newRow("semi-monthly late day")
        << LoanPeriod::SemiMonthly << d(2024, 1, 20)
        << QList<QDate>{d(2024, 1, 20), d(2024, 2, 6), d(2024, 2, 20), d(2024, 3, 6)};
    // The 30th is first pulled back to the 28th, so the pair becomes the 28th and the 14th of the
    // following month.
    QTest::newRow("semi-monthly from the 30th")
        << LoanPeriod::SemiMonthly << d(2024, 1, 30)
        << QList<QDate>{d(2024, 1, 28), d(2024, 2, 14), d(2024, 2, 28), d(2024, 3, 14)};
}

void TstLoan::paymentDates()
{
    QFETCH(LoanPeriod, period);
    QFETCH(QDate, first);
    QFETCH(QList<QDate>, dates);
    PaymentDates walk(first, period);
    QList<QDate> got;
    // advance runs after current is read, so the first date taken is the one the walk starts on.
    for (int i = 0; i < dates.size(); ++i, walk.advance())
        got << walk.current();
    QCOMPARE(got, dates);
}

// The yearEnds column lists, for each YearTotal line in order, the number of the payment it
// follows; the last entry always equals the number of payments.
void TstLoan::schedule_data()
{
    QTest::addColumn<LoanPeriod>("period");
    QTest::addColumn<double>("principal");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("periods");
    QTest::addColumn<double>("payment");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("lines");
    // The payment numbers after which a year total stands.
    QTest::addColumn<QList<int>>("yearEnds");

    // Monthly dates from 31 March fall on the 28th: March to December 2024 is 10 payments, then
    // totals after 22 and 34, and the year of the last payment closes after 36.
    QTest::newRow("monthly, 36 payments") << LoanPeriod::Monthly << 10000.0 << 6.0 << 36.0 << 0.0
                                          << QDate(2024, 3, 31) << 36 << QList<int>{10, 22, 34, 36};
    // Starting in February gives 11 payments in 2024; the computed 35.27 periods make 36 payment
    // lines.
    QTest::newRow("payment 310, computed periods")
        << LoanPeriod::Monthly << 10000.0 << 6.0 << 0.0 << 310.0 << QDate(2024, 2, 10) << 36
        << QList<int>{11, 23, 35, 36};
    QTest::newRow("computed principal") << LoanPeriod::Monthly << 0.0 << 6.0 << 36.0 << 304.22
                                        << QDate(2024, 1, 1) << 36 << QList<int>{12, 24, 36};
    // Quarterly from 15 November: the first payment closes 2024 on its own, payments 2 to 5 fill
    // 2025 and payments 6 to 8 fall in 2026.
    QTest::newRow("quarterly") << LoanPeriod::Quarterly << 10000.0 << 6.0 << 8.0 << 0.0
                               << QDate(2024, 11, 15) << 8 << QList<int>{1, 5, 8};
    // Semi-monthly from 20 December: one payment in 2024, then the other 23 all fall in 2025.
    QTest::newRow("semi-monthly") << LoanPeriod::SemiMonthly << 10000.0 << 6.0 << 24.0 << 0.0
                                  << QDate(2024, 12, 20) << 24 << QList<int>{1, 24};
    // Yearly payments each fall in a different year, so a year total follows every payment.
    QTest::newRow("yearly") << LoanPeriod::Yearly << 10000.0 << 6.0 << 3.0 << 0.0
                            << QDate(2024, 6, 15) << 3 << QList<int>{1, 2, 3};
    QTest::newRow("rate 0.5") << LoanPeriod::Monthly << 1000.0 << 0.5 << 12.0 << 0.0
                              << QDate(2024, 1, 1) << 12 << QList<int>{12};
    QTest::newRow("one payment") << LoanPeriod::Monthly << 500.0 << 6.0 << 1.0 << 0.0
                                 << QDate(2024, 5, 5) << 1 << QList<int>{1};
}

// Replays the schedule with its own running balance and sums and checks each line against them:
// numbering, dates, interest, the split of the payment, the balance, the year totals and the loan
// total.
void TstLoan::schedule()
{
    QFETCH(LoanPeriod, period);
    QFETCH(double, principal);
    QFETCH(double, rate);
    QFETCH(double, periods);
    QFETCH(double, payment);
    QFETCH(QDate, first);
    QFETCH(int, lines);
    QFETCH(QList<int>, yearEnds);

    LoanCalculator calc;
    const LoanOutcome o = calc.calculate(input(principal, rate, periods, payment), period);
    QCOMPARE(o.status, LoanOutcome::Computed);
    // The schedule starts from the principal as the field shows it, with two decimals.
    const Currency start =
        o.field == LoanField::Principal
            ? Currency::fromDouble(formatFixed(o.principal.toDouble(), 2).toDouble())
            : Currency::fromDouble(principal);
    // The schedule is built from the rounded start, not from the calculator's own principal, so
    // the balances below must be traced from the same start.
    const QList<ScheduleLine> s = calc.schedule(start, first);
    const QList<int> rows = payments(s);
    QCOMPARE(rows.size(), lines);

    // A fresh walk from the same first date gives the date each payment line must carry.
    PaymentDates dates(first, period);
    double balance = start.toDouble();
    // Index 0 holds payment, 1 principal and 2 interest; sum runs over the whole loan, yearSum is
    // reset at each year total.
    double sum[3] = {0, 0, 0};
    double yearSum[3] = {0, 0, 0};
    QList<int> totalsAfter;
    int previous = 0;
    for (const ScheduleLine& l : s) {
        // A year total records the payment it follows and must equal the sums since the previous
        // total.
        if (l.kind == ScheduleLine::YearTotal) {
            totalsAfter << previous;
            QVERIFY(std::fabs(l.payment - yearSum[0]) < 1e-6);
            QVERIFY(std::fabs(l.principal - yearSum[1]) < 1e-6);
            QVERIFY(std::fabs(l.interest - yearSum[2]) < 1e-6);
            yearSum[0] = yearSum[1] = yearSum[2] = 0;
            continue;
        }
        if (l.kind == ScheduleLine::LoanTotal) {
            // The loan total must be the last line of the schedule.
            QCOMPARE(&l, &s.last());
            QVERIFY(std::fabs(l.payment - sum[0]) < 1e-6);
            QVERIFY(std::fabs(l.interest - sum[2]) < 1e-6);
            // Every cent of the loan is repaid, and no more.
            QVERIFY2(std::fabs(l.principal - start.toDouble()) < 1e-6,
                     qPrintable(QString::number(l.principal, 'f', 8)));
            continue;
        }
        // Payment numbers run 1, 2, 3 without gaps, year totals in between notwithstanding.
        QCOMPARE(l.number, previous + 1);
        previous = l.number;
        QCOMPARE(l.date, dates.current());
        dates.advance();
        // The last payment is the one whose number equals the expected count; it alone may differ
        // from the regular payment.
        const bool last = l.number == lines;
        // Interest on the balance owed; the first line's is held to four decimals.
        const double interest = balance * calc.periodicRate();
        // Interest is the balance owed times the periodic rate; only the first line's is rounded
        // to four decimals, later lines must match the unrounded product.
        QVERIFY(std::fabs(l.interest - interest) < (l.number == 1 ? 0.00005 : 1e-9));
        // The principal part is the payment less the interest rounded to four decimals.
        QVERIFY(std::fabs(l.payment - l.principal - l.interest) <= 0.00005 + 1e-9);
        // Each balance is the previous one less this line's principal part, so the balances chain
        // exactly.
        QVERIFY(std::fabs(l.balance - (balance - l.principal)) < 1e-9);
        if (last) {
            QCOMPARE(l.balance, 0.0);
            // The last payment clears the balance and is never below half a cent.
            QVERIFY(l.payment >= 0.005);
            // A payment worked out for the periods leaves at most a cent's rounding for the
            // last line; a fractional count of periods leaves a smaller last payment.
            if (o.field == LoanField::Periods)
                QVERIFY(l.payment < calc.payment().toDouble());
            else
                QVERIFY2(std::fabs(l.payment - calc.payment().toDouble()) < 0.01,
                         qPrintable(QString::number(l.payment, 'f', 6)));
        } else {
            // Every payment but the last is exactly the calculator's payment, and a balance of at
            // least half a cent remains after it.
            QCOMPARE(l.payment, calc.payment().toDouble());
            QVERIFY(l.balance >= 0.005);
        }
        balance = l.balance;
        // The same line is added to both the loan sums and the current year's sums.
        for (double* acc : {sum, yearSum}) {
            acc[0] += l.payment;
            acc[1] += l.principal;
            acc[2] += l.interest;
        }
    }
    QCOMPARE(totalsAfter, yearEnds);
    QCOMPARE(s.last().kind, ScheduleLine::LoanTotal);
}

// Checks that the formatter pads each tab-separated field with leading spaces until its pixel
// width reaches the column's target, measured in the application font.
void TstLoan::lineLayout()
{
    const QFontMetrics fm(QApplication::font());
    const QList<int> widths{60, 70, 100, 100, 100, 110};
    const ScheduleFormatter f(fm, widths);
    // The targets are pinned for these header widths; the padding checks below use f.target rather
    // than these numbers.
    QCOMPARE(f.target(0), 26.0);
    QCOMPARE(f.target(1), 62.0);
    QCOMPARE(f.target(2), 66.0);
    QCOMPARE(f.target(5), 79.0);

    // Amounts are printed with two decimals and group separators: 304.2194 shows as 304.22,
    // 53.7194 as 53.72 and 8999.5 as 8,999.50.
    const QStringList line =
        f.FormatLines(7, "28 Mar 2024", 304.2194, 250.5, 53.7194, 8999.5).split('\t');
    const QStringList texts{"7", "28 Mar 2024", "304.22", "250.50", "53.72", "8,999.50"};
    QCOMPARE(line.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(line[i].trimmed(), texts[i]);
        QVERIFY(line[i].endsWith(texts[i]));
        // Right-aligned to the target: one padding step fewer would fall short of it.
        const int step = i == 0 ? 2 : 1;
        QVERIFY2(fm.horizontalAdvance(line[i]) >= f.target(i), qPrintable(line[i]));
        if (line[i] != texts[i])
            QVERIFY2(fm.horizontalAdvance(line[i].mid(step)) < f.target(i), qPrintable(line[i]));
    }

    // A totals line has five fields: an empty number column, the label in the date column, then
    // payment, principal and interest with no balance.
    const QStringList totals = f.FormatTotals("Loan Totals:", 10951.9, 10000, 951.9).split('\t');
    QCOMPARE(totals.size(), 5);
    QCOMPARE(totals[0], QString());
    QCOMPARE(totals[1].trimmed(), QString("Loan Totals:"));
    QCOMPARE(totals[2].trimmed(), QString("10,951.90"));
    QCOMPARE(totals[4].trimmed(), QString("951.90"));
    QVERIFY(fm.horizontalAdvance(totals[3]) >= f.target(3));
}

// Each row types the four fields into the window, presses Calculate and gives the expected
// message, the widget that must then hold focus, the four field texts afterwards and which field
// is tinted.
void TstLoan::windowCalculates_data()
{
    QTest::addColumn<QStringList>("fields"); // principal, rate, periods, payment
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("tinted"); // the field painted as computed

    const QString rate = "Must fill in the interest rate!";
    const QString two = "Must fill in 2 of:\r\nPrincipal, # Periods, or Payment";
    const QString blank = "Must leave blank, one of :  \r\nPrincipal, # Periods, or Payment";
    // A blank field shows 0 in its format.
    QTest::newRow("no rate") << QStringList{"10000.00", "0.000", "36", "0.00"} << rate
                             << "IntRateEd" << QStringList{"10000.00", "0.000", "36", "0.00"} << "";
    // As in the calculator, focus goes to the first blank of principal, periods and payment.
    QTest::newRow("only principal")
        << QStringList{"10000.00", "6.000", "0", "0.00"} << two << "NoPeriodsEd"
        << QStringList{"10000.00", "6.000", "0", "0.00"} << "";
    QTest::newRow("rate 0.5 alone") << QStringList{"0.00", "0.500", "0", "0.00"} << two << "PrinEd"
                                    << QStringList{"0.00", "0.500", "0", "0.00"} << "";
    QTest::newRow("all four") << QStringList{"10000.00", "6.000", "36", "300.00"} << blank << ""
                              << QStringList{"10000.00", "6.000", "36", "300.00"} << "";
    QTest::newRow("payment") << QStringList{"10000.00", "6.000", "36", "0.00"} << ""
                             << "" << QStringList{"10000.00", "6.000", "36", "304.22"} << "PmtEd";
    QTest::newRow("payment at rate 0.5")
        << QStringList{"10000.00", "0.500", "36", "0.00"} << ""
        << "" << QStringList{"10000.00", "0.500", "36", "279.92"} << "PmtEd";
    // The computed principal 10000.0206 shows with two decimals as 10000.02.
    QTest::newRow("principal") << QStringList{"0.00", "6.000", "36", "304.22"} << ""
                               << "" << QStringList{"10000.02", "6.000", "36", "304.22"}
                               << "PrinEd";
    // The computed periods show as a whole number and the periods field is not tinted.
    QTest::newRow("periods") << QStringList{"10000.00", "6.000", "0", "310.00"} << ""
                             << "" << QStringList{"10000.00", "6.000", "35", "310.00"} << "";
    QTest::newRow("never repaid")
        << QStringList{"10000.00", "12.000", "0", "100.00"}
        << "The payment never repays the loan:\r\nit must be more than the interest of one "
           "period!"
        << "PmtEd" << QStringList{"10000.00", "12.000", "0", "100.00"} << "";
}

void TstLoan::windowCalculates()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QStringList, after);
    QFETCH(QString, tinted);

    // Each row gets a new window, so no tint or state carries over from an earlier row.
    TLoanCalcForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QList<NumericEdit*> edits{form.PrinEd, form.IntRateEd, form.NoPeriodsEd, form.PmtEd};
    for (int i = 0; i < 4; ++i)
        edits[i]->setText(fields[i]);
    // The table button is disabled beforehand, so its being enabled afterwards shows that the
    // calculation succeeded.
    form.BtnTableCalc->setEnabled(false);
    form.BtnCalc->setFocus();

    // Created before the click so that any message box raised by Calculate is recorded.
    test::MessageRecorder boxes;
    form.BtnCalc->click();
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(boxes.boxes().first().kind, msg::Kind::Information);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(edits[i]->text(), after[i]);
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // The table button ends enabled exactly when no message was shown.
    QCOMPARE(form.BtnTableCalc->isEnabled(), message.isEmpty());
    // The untinted colour is the application palette's base colour for that edit; computed
    // principal and computed payment each have their own tint.
    const QColor normal = QApplication::palette(form.PrinEd).color(QPalette::Base);
    QCOMPARE(form.PrinEd->palette().color(QPalette::Base),
             tinted == "PrinEd" ? TLoanCalcForm::computedPrincipalColor() : normal);
    QCOMPARE(form.PmtEd->palette().color(QPalette::Base),
             tinted == "PmtEd" ? QColor(255, 255, 225) : normal);
}

// Walks the window through its states: the defaults it opens with, a table request before any
// calculation, a quarterly schedule, clearing by input changes, and the refusal of an overlong
// schedule.
void TstLoan::windowScheduleAndGating()
{
    TLoanCalcForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QString("    Payment Amortization"));
    QCOMPARE(form.ComboBox1->currentText(), QString("Monthly"));
    QCOMPARE(form.pvlDateEdit1->date(), QDate::currentDate());
    // At start the table button is enabled but the print button is not; pressing the table button
    // is what reports that a payment is needed first.
    QVERIFY(form.BtnTableCalc->isEnabled());
    QVERIFY(!form.BtnTablePrint->isEnabled());

    // Asked for before any calculation: a message, and nothing listed.
    test::MessageRecorder boxes;
    form.BtnTableCalc->click();
    QCOMPARE(boxes.texts(), QStringList{"Must calculate the payment first!"});
    QVERIFY(form.richedit->document()->isEmpty());
    boxes.clear();

    // 31 January with Quarterly moves every payment to the 28th, three months apart.
    form.pvlDateEdit1->setDate(QDate(2024, 1, 31));
    form.ComboBox1->setCurrentText("Quarterly");
    // Typed over the zeros the fields start with.
    for (auto [edit, text] : {std::pair{form.PrinEd, "10000"}, std::pair{form.IntRateEd, "6"},
                              std::pair{form.NoPeriodsEd, "12"}}) {
        // Selecting first makes the typed text replace the field's initial zero instead of being
        // appended to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    form.BtnCalc->click();
    // A fresh calculation leaves printing off until a table has been listed.
    QVERIFY(form.BtnTableCalc->isEnabled());
    QVERIFY(!form.BtnTablePrint->isEnabled());
    form.BtnTableCalc->click();
    QCOMPARE(boxes.texts(), QStringList());
    // Listing the table swaps the buttons: the table button turns off and the print button on.
    QVERIFY(!form.BtnTableCalc->isEnabled());
    QVERIFY(form.BtnTablePrint->isEnabled());

    const QStringList shown = form.richedit->toPlainText().split('\n');
    // The rich edit's plain text must match scheduleLines exactly, line for line.
    QCOMPARE(shown, form.scheduleLines());
    // Quarterly payments three months apart on the 28th, totals after each year's last one.
    QStringList dates;
    // Payment lines start with their number; total lines start with a tab because their number
    // column is empty, so this keeps payment lines only.
    for (const QString& l : shown)
        if (!l.startsWith('\t') && !l.isEmpty())
            dates << l.split('\t')[1].trimmed();
    QCOMPARE(dates.size(), 12);
    QCOMPARE(dates.first(), shortDate(QDate(2024, 1, 28)));
    QCOMPARE(dates[1], shortDate(QDate(2024, 4, 28)));
    QCOMPARE(dates[4], shortDate(QDate(2025, 1, 28)));
    QCOMPARE(shown[4], QString());
    QCOMPARE(shown[5].split('\t')[1].trimmed(), QString("2024"));
    QCOMPARE(shown.last().split('\t')[1].trimmed(), QString("Loan Totals:"));
    QCOMPARE(shown[shown.size() - 2], QString());
    // The twelfth payment stands six lines from the end and leaves a balance of 0.00.
    const QStringList lastLine = shown[shown.size() - 6].split('\t');
    QCOMPARE(lastLine[0].trimmed(), QString("12"));
    QCOMPARE(lastLine[5].trimmed(), QString("0.00"));

    // Any change of an input clears the schedule and both table buttons; clearing a computed
    // field takes its tint away.
    QCOMPARE(form.PmtEd->palette().color(QPalette::Base), QColor(255, 255, 225));
    // Clearing the computed payment counts as an input change, so the table disappears and both
    // table buttons turn off.
    form.PmtEd->clear();
    QVERIFY(form.richedit->document()->isEmpty());
    QVERIFY(!form.BtnTableCalc->isEnabled());
    QVERIFY(!form.BtnTablePrint->isEnabled());
    QCOMPARE(form.PmtEd->palette().color(QPalette::Base),
             QApplication::palette(form.PmtEd).color(QPalette::Base));
    form.BtnCalc->click();
    form.BtnTableCalc->click();
    QVERIFY(form.BtnTablePrint->isEnabled());
    // A period change also counts as an input change and clears the listed table.
    form.ComboBox1->setCurrentText("Yearly");
    QVERIFY(form.richedit->document()->isEmpty());
    QVERIFY(!form.BtnTablePrint->isEnabled());

    // A payment a cent above the interest takes 14 million months: refused, not listed.
    form.ComboBox1->setCurrentText("Monthly");
    // At 0.001% a year the monthly interest on 999999999 is about 833.33, so 833.34 repays only a
    // cent or so a month.
    form.PrinEd->setText("999999999.00");
    form.IntRateEd->setText("0.001");
    form.NoPeriodsEd->setText("0");
    form.PmtEd->setText("833.34");
    boxes.clear();
    form.BtnCalc->click();
    // The calculation itself succeeds and shows 14083148 periods; only the listing is refused.
    QCOMPARE(form.NoPeriodsEd->text(), QString("14083148"));
    form.BtnTableCalc->click();
    // The schedule is capped at 10000 payments; above that a message is shown, nothing is listed
    // and printing stays off.
    QCOMPARE(boxes.texts(), QStringList{"The schedule lists at most 10000 payments!"});
    QVERIFY(form.richedit->document()->isEmpty());
    QVERIFY(!form.BtnTablePrint->isEnabled());
}

// Checks that the rich edit's tab stops line up the text of each schedule column with the matching
// section of the header control, to within a pixel.
void TstLoan::scheduleColumnsStandUnderHeader()
{
    TLoanCalcForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.pvlDateEdit1->setDate(QDate(2024, 3, 15));
    form.PrinEd->setText("10000");
    form.IntRateEd->setText("6");
    form.NoPeriodsEd->setText("36");
    form.BtnCalc->click();
    form.BtnTableCalc->click();
    // The date column may widen to fit the date text; the others keep their fixed widths.
    const QList<int> widths = form.sectionWidths();
    QCOMPARE(widths.size(), 6);
    QCOMPARE(widths[0], 60);
    QVERIFY(widths[1] >= 70);
    QCOMPARE(widths.mid(2), (QList<int>{100, 100, 100, 110}));

    // In every line, payments and totals alike, the text after the k-th tab begins at the
    // left edge of header section k.
    int checked = 0;
    for (QTextBlock b = form.richedit->document()->firstBlock(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        int from = 0;
        // Section k of the header starts where the text after the k-th tab must start, so sections
        // 1 to 5 are checked in turn.
        for (int section = 1; section < 6; ++section) {
            const int tab = text.indexOf('\t', from);
            if (tab < 0)
                break;
            from = tab + 1;
            QTextCursor c(form.richedit->document());
            // The cursor is placed just after the tab, on the first character of that field.
            c.setPosition(b.position() + tab + 1);
            const int x =
                form.richedit->viewport()->mapTo(&form, form.richedit->cursorRect(c).topLeft()).x();
            // Both positions are mapped into the form's coordinates so that the edit's and the
            // header's own offsets cancel out.
            const int edge = form.HeaderControl1->mapTo(&form, QPoint(0, 0)).x() +
                             form.HeaderControl1->sectionPosition(section);
            QVERIFY2(std::abs(x - edge) <= 1,
                     qPrintable(QString("%1: section %2, text at %3, header at %4")
                                    .arg(text)
                                    .arg(section)
                                    .arg(x)
                                    .arg(edge)));
            ++checked;
        }
    }
    // 36 payment lines with five tabs; four year totals (2024 to 2027) and the loan total
    // with four.
    QCOMPARE(checked, 36 * 5 + 5 * 4);
}

// Prints the schedule to a PDF, then reads it back with pdftotext to check the title, some
// contents, the left margin and the column spacing.
void TstLoan::printsWithTitleLines()
{
    // The test cannot read the PDF back without the external pdftotext tool, so it is skipped when
    // the tool is absent.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    TLoanCalcForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.pvlDateEdit1->setDate(QDate(2024, 3, 15));
    form.PrinEd->setText("10000");
    form.IntRateEd->setText("6");
    form.NoPeriodsEd->setText("36");
    form.BtnCalc->click();
    form.BtnTableCalc->click();
    const QString before = form.richedit->toPlainText();

    // The header lines are tab-laid like the schedule: a title, a blank line, the inputs and first
    // payment date, then the column headings, with a blank line closing it.
    const QStringList head = form.printHeaderLines();
    QCOMPARE(head.size(), 8);
    QCOMPARE(head[0], QString("\t\t\t\tVumo Office Amortization Table"));
    QCOMPARE(head[2], "\tPrincipal:\t\t   10,000.00\t\t1st Payment Date:  \t" +
                          shortDate(QDate(2024, 3, 15)));
    QCOMPARE(head[3], QString("\tInterest Rate:  \t\t     6.000 %\t\tPayments are:  \tMonthly"));
    QCOMPARE(head[4], QString("\tNo. of payments:  \t        36"));
    QCOMPARE(head[6], QString("    Pmt #    Pmt Date\t     Payment\t     Principal\t     "
                              "Interest\t        Balance"));
    QCOMPARE(head[7], QString());

    const QString pdf = dir.path() + "/amort.pdf";
    // Replacing the print dialog with one that sets PDF output and returns true lets the print run
    // without user interaction.
    form.printDialog = [&](QWidget*, QPrinter* p) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return true;
    };
    form.BtnTablePrint->click();
    // Printing must leave the on-screen table and its font as they were.
    QCOMPARE(form.richedit->toPlainText(), before);
    QCOMPARE(form.richedit->font(), form.font());

    QProcess pt;
    // With -bbox, pdftotext writes HTML listing each word with its bounding box in points.
    pt.start("pdftotext", {"-bbox", pdf, "-"});
    QVERIFY(pt.waitForFinished(20000));
    const QString html = QString::fromUtf8(pt.readAllStandardOutput());
    QVERIFY2(html.contains("<title>Vumo Amort Table</title>"), qPrintable(html.left(400)));
    for (const char* word :
         {">Amortization<", ">Principal:<", ">10,000.00<", ">304.22<", ">Totals:<", ">Balance<"})
        QVERIFY2(html.contains(word), word);
    // Nothing is printed closer to the paper's left edge than the 0.9 inch margin.
    const QRegularExpression xMin("<word xMin=\"([0-9.]+)\"");
    // The smallest xMin over all words is the leftmost printed point.
    double least = 1e9;
    for (auto it = xMin.globalMatch(html); it.hasNext();)
        least = qMin(least, it.next().captured(1).toDouble());
    // 0.9 inch is 64.8 points; 64.5 leaves room for rounding, and the upper bound catches a page
    // with no usable words.
    QVERIFY2(least >= 64.5 && least < 100, qPrintable(QString::number(least)));
    // The tab stops reach the paper: the balance column lies right of the payment column.
    const QRegularExpression payment("xMin=\"([0-9.]+)\"[^>]*>304\\.22<");
    const QRegularExpression balance("xMin=\"([0-9.]+)\"[^>]*>9,[0-9]{3}\\.[0-9]{2}<");
    const auto pm = payment.match(html);
    const auto bm = balance.match(html);
    QVERIFY(pm.hasMatch() && bm.hasMatch());
    // The balance column must lie more than 150 points right of the payment column, which only
    // happens if the tab stops reach the printed page.
    QVERIFY2(bm.captured(1).toDouble() > pm.captured(1).toDouble() + 150,
             qPrintable(pm.captured(1) + " " + bm.captured(1)));
}

// Each row names a page button, a tray menu item, the object name and caption of the window both
// must open, and whether the button lives on the Reference page.
void TstLoan::utilitiesOpenTheirWindows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tray");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("reference"); // a button of the Reference page, else Utilities
    QTest::newRow("amortization") << "BtnAmort"
                                  << "TrayAmort"
                                  << "TLoanCalcForm"
                                  << "    Payment Amortization" << false;
    QTest::newRow("conversion") << "BtnConvert"
                                << "TrayConvert"
                                << "TConvertForm"
                                << "    Vumo Convert" << false;
    QTest::newRow("secure delete") << "BtnWipeFile"
                                   << "TrayWipeFile"
                                   << "TSecDelForm"
                                   << "  Secure File Delete" << false;
    QTest::newRow("port connections") << "BtnNetStat"
                                      << "TrayNetStat"
                                      << "TNetStatForm"
                                      << "  Port Connections" << false;
    QTest::newRow("system information") << "BtnSysInfo"
                                        << "TraySysInfo"
                                        << "TInfoSysForm"
                                        << "  System Information" << true;
    QTest::newRow("memory information") << "BtnMemInfo"
                                        << "TrayMemInfo"
                                        << "TInfoMemForm"
                                        << "  Memory Information" << true;
    QTest::newRow("drives information") << "BtnDrvInfo"
                                        << "TrayDrvInfo"
                                        << "TInfoDrivesForm"
                                        << "  Drives Information" << true;
    QTest::newRow("video information") << "BtnVidInfo"
                                       << "TrayVidInfo"
                                       << "TInfoVidForm"
                                       << "  Video Information" << true;
}

// Opens each window twice, first from its page button, then from its tray item, and closes it from
// inside its modal loop.
void TstLoan::utilitiesOpenTheirWindows()
{
    QFETCH(QString, button);
    QFETCH(QString, tray);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(bool, reference);
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    // A fresh data store in a temporary folder gives the session something to start on without
    // touching real data.
    Store::createFresh(folder + "Data");
    test::MessageRecorder boxes;
    VumoSession s(folder);
    QVERIFY(s.start());
    // The Reference and Utilities pages are different types, so both are cast to QWidget to share
    // one variable.
    QWidget* page = reference ? static_cast<QWidget*>(showPage<ReferencePage>(s.form))
                              : showPage<UtilitiesPage>(s.form);
    auto* b = page->findChild<QPushButton*>(button);
    QAction* item = trayAction(s.dm->TrayMenu, tray);
    QVERIFY(b && b->isEnabled());
    QVERIFY(item && item->isEnabled());

    for (int via = 0; via < 2; ++via) {
        QString seen;
        qint64 exitIcon = 0, printIcon = 0;
        // The windows are modal; a zero-delay timer fires only once the modal loop runs, so this
        // is where the window is inspected and closed.
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            seen = w->objectName() + '|' + w->windowTitle();
            if (auto* loan = qobject_cast<TLoanCalcForm*>(w))
                printIcon = loan->BtnTablePrint->icon().cacheKey();
            // Windows with an exit button are closed with it; the others are closed with their OK
            // button.
            if (auto* exit = w->findChild<QAbstractButton*>("BtnExit")) {
                exitIcon = exit->icon().cacheKey();
                exit->click();
            } else {
                w->findChild<QPushButton*>("BtnOK")->click();
            }
        });
        if (via == 0)
            b->click();
        else
            item->trigger();
        // Object name and caption together identify the window that was opened.
        QCOMPARE(seen, window + '|' + caption);
        QVERIFY(!QApplication::activeModalWidget());
        // Each window's exit button carries the main window's exit icon; the secure-delete window
        // is left out of this check.
        if (window != "TSecDelForm")
            QCOMPARE(exitIcon, s.form->ui.MnBtnExit->icon().cacheKey());
        // The loan window's print button shares its icon with the print button of the Words page.
        if (window == "TLoanCalcForm")
            QCOMPARE(printIcon, s.form->page<WordsPage>()->WpBtnFilePrint->icon().cacheKey());
    }
}

// QTEST_MAIN creates the application object the widget tests need and runs every private slot in
// order.
QTEST_MAIN(TstLoan)
#include "tst_loan.moc"
