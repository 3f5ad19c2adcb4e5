// Numbers as text: fixed decimals with the locale's marks, and the numeric edit that takes
// only what can become a number and shows its value in that form again.
#include "core/formats.h"
#include "core/numericedit.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace vumo;

class TstNumbers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void amountsFormat_data();
    void amountsFormat();
    void editTakesNumbersOnly_data();
    void editTakesNumbersOnly();
};

void TstNumbers::initTestCase()
{
    // Setting the default locale to C makes every expected text use '.' for the decimal point and
    // ',' between thousands, whatever the machine's own locale is.
    QLocale::setDefault(QLocale::c());
}

void TstNumbers::amountsFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("text");
    // Each row gives a value, the number of decimals and whether to group thousands. For example,
    // 304.2194 to two places rounds its 0.2194 to 0.22 and shows no separator.
    QTest::newRow("payment") << 304.2194 << 2 << false << "304.22";
    QTest::newRow("grouped") << 1234567.891 << 2 << true << "1,234,567.89";
    QTest::newRow("under a thousand") << 999.5 << 2 << true << "999.50";
    // 0.125 is exact in binary, so this row checks that a true half rounds up: 0.125 to two places
    // is expected as 0.13, not 0.12.
    QTest::newRow("exact half up") << 0.125 << 2 << false << "0.13";
    // 2.675 is stored a hair below; its 15 digits read 2.675, which rounds up.
    QTest::newRow("decimal half") << 2.675 << 2 << false << "2.68";
    // 999.995 rounds to 1000.00, a fourth integer digit, and the expected text separates it. So
    // grouping must work on the rounded value, not the input.
    QTest::newRow("carry into thousands") << 999.995 << 2 << true << "1,000.00";
    // A negative that rounds to zero is expected without its minus sign: -0.001 to two places
    // reads 0.00, not -0.00.
    QTest::newRow("tiny negative") << -0.001 << 2 << false << "0.00";
    QTest::newRow("negative") << -1234.5 << 2 << true << "-1,234.50";
    QTest::newRow("rate") << 6.0 << 3 << false << "6.000";
    QTest::newRow("whole") << 35.0 << 0 << false << "35";
    QTest::newRow("zero") << 0.0 << 2 << false << "0.00";
    QTest::newRow("small") << 0.004 << 2 << false << "0.00";
}

void TstNumbers::amountsFormat()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, grouped);
    QFETCH(QString, text);
    QCOMPARE(formatFixed(value, decimals, grouped), text);
}

void TstNumbers::editTakesNumbersOnly_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("integerDigits");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");   // while typing
    QTest::addColumn<QString>("leaving"); // after the focus moves on
    QTest::addColumn<double>("value");
    QTest::newRow("amount") << 2 << 12 << false << "1234.5"
                            << "1234.5"
                            << "1234.50" << 1234.5;
    QTest::newRow("no letters") << 2 << 12 << false << "1a2b"
                                << "12"
                                << "12.00" << 12.0;
    QTest::newRow("one decimal point") << 2 << 12 << false << "1.2.3"
                                       << "1.23"
                                       << "1.23" << 1.23;
    QTest::newRow("decimals bounded") << 3 << 12 << false << "6.12345"
                                      << "6.123"
                                      << "6.123" << 6.123;
    QTest::newRow("integer digits bounded") << 2 << 3 << false << "12345"
                                            << "123"
                                            << "123.00" << 123.0;
    // With no decimals the point key is refused, so typing "36.5" leaves "365" and the value 365.
    QTest::newRow("whole numbers") << 0 << 12 << false << "36.5"
                                   << "365"
                                   << "365" << 365.0;
    QTest::newRow("no minus") << 2 << 12 << false << "-5"
                              << "5"
                              << "5.00" << 5.0;
    QTest::newRow("minus allowed") << 2 << 12 << true << "-5"
                                   << "-5"
                                   << "-5.00" << -5.0;
    QTest::newRow("lone point") << 2 << 12 << false << "."
                                << "."
                                << "0.00" << 0.0;
}

void TstNumbers::editTakesNumbersOnly()
{
    QFETCH(int, decimals);
    QFETCH(int, integerDigits);
    QFETCH(bool, negative);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, leaving);
    QFETCH(double, value);

    // The edit sits in a shown, active window next to a second widget. The final check needs a
    // real focus change away from the edit, and that only happens once the window is active.
    QWidget window;
    auto* edit = new NumericEdit(&window, decimals, integerDigits);
    edit->setAllowNegative(negative);
    auto* next = new QLineEdit(&window);
    auto* lay = new QVBoxLayout(&window);
    lay->addWidget(edit);
    lay->addWidget(next);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Before any typing the edit already shows zero in its own format; with two decimals that is
    // 0.00.
    QCOMPARE(edit->text(), edit->formatted(0));

    edit->setFocus(Qt::TabFocusReason);
    edit->clear();
    // keyClicks sends each character as a separate key event, so the row's text passes the same
    // filter as a user's keystrokes. In "1.2.3" the second point is refused and the 3 joins the
    // decimals, giving 1.23.
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(edit->value(), value);
    // Moving the focus on makes the edit reformat to its fixed decimals: "1234.5" becomes
    // "1234.50" and a lone "." becomes "0.00". The value read before and after must be the same.
    next->setFocus(Qt::TabFocusReason);
    QCOMPARE(edit->text(), leaving);
    QCOMPARE(edit->value(), value);
}

QTEST_MAIN(TstNumbers)
#include "tst_numbers.moc"
