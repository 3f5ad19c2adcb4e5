/*
 * Tests Settings, which loads numbered text lines from the refdocs table, lets them be read and
 * changed by number, and keeps changes until post stores them or cancel drops them. Each test
 * builds a fresh store through StoreFixture, makes a Settings on its database and loads it before
 * using lines. A second Settings on the same database shows what post or nextCounter really
 * stored. yes, on and integer give a line's meaning, and integer and nextCounter throw
 * ConversionError on text that is not a whole number.
 */
#include "core/settings.h"
#include "core/store.h"
#include "storefixture.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace vumo;

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsAndWritesLinesByNumber();
    void meanings_data();
    void meanings();
    void integerLines_data();
    void integerLines();
    void postKeepsCancelDiscards();
    void missingRecordReadsEmpty();
    void shortRecordIsExtended();
    void counterTakesTheNextNumber();
};

void TestSettings::readsAndWritesLinesByNumber()
{
    test::StoreFixture fx;
    Settings s(fx.db());
    QVERIFY(s.load());
    QCOMPARE(s.line(4), QString("Times New Roman"));
    QCOMPARE(s.line(500), QString());
    QCOMPARE(s.line(-1), QString());
    QSignalSpy spy(&s, &Settings::lineChanged);
    // Writing past the end grows the record to 201 lines with empty lines in the gap, and emits
    // lineChanged once, carrying 200.
    s.setLine(200, "far");
    QCOMPARE(s.lineCount(), 201);
    QCOMPARE(s.line(199), QString());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 200);
}

void TestSettings::meanings_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("on");
    // yes holds only for exactly "Yes", so lower case, capitals and a trailing blank all fail. on
    // holds only for exactly "1", so "01" fails.
    QTest::newRow("Yes") << "Yes" << true << false;
    QTest::newRow("yes lower") << "yes" << false << false;
    QTest::newRow("YES") << "YES" << false << false;
    QTest::newRow("Yes with blank") << "Yes " << false << false;
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("01") << "01" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestSettings::meanings()
{
    QFETCH(QString, value);
    QFETCH(bool, yes);
    QFETCH(bool, on);
    test::StoreFixture fx;
    Settings s(fx.db());
    s.load();
    s.setLine(26, value);
    QCOMPARE(s.yes(26), yes);
    QCOMPARE(s.on(26), on);
}

void TestSettings::integerLines_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << "42" << true << 42;
    QTest::newRow("negative") << "-7" << true << -7;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("word") << "abc" << false << 0;
    QTest::newRow("trailing junk") << "12a" << false << 0;
    // 99999999999 is too large for an int, so it is refused like text.
    QTest::newRow("too large") << "99999999999" << false << 0;
}

void TestSettings::integerLines()
{
    QFETCH(QString, value);
    QFETCH(bool, valid);
    QFETCH(int, number);
    test::StoreFixture fx;
    Settings s(fx.db());
    s.load();
    s.setLine(48, value);
    if (valid) {
        QCOMPARE(s.integer(48), number);
    } else {
        try {
            s.integer(48);
            QFAIL("no conversion error");
        } catch (const ConversionError& e) {
            // The error message quotes the line's raw text, e.g. '12a' is not a valid integer
            // value.
            QCOMPARE(e.text(), QString("'%1' is not a valid integer value").arg(value));
        }
    }
}

void TestSettings::postKeepsCancelDiscards()
{
    test::StoreFixture fx;
    Settings s(fx.db());
    s.load();
    s.setLine(0, "Jane Doe");
    QVERIFY(s.post());
    s.setLine(0, "Somebody Else");
    s.setLine(1, "1 Main Street");
    s.cancel();
    QCOMPARE(s.line(0), QString("Jane Doe"));
    QCOMPARE(s.line(1), QString());
    Settings other(fx.db());
    other.load();
    QCOMPARE(other.line(0), QString("Jane Doe"));
    // A second Settings sees only what was posted, and a fresh store's record has 150 lines.
    QCOMPARE(other.lineCount(), 150);
}

void TestSettings::missingRecordReadsEmpty()
{
    test::StoreFixture fx;
    fx.exec("DELETE FROM refdocs");
    Settings s(fx.db());
    // With the refdocs row deleted, load returns false and lines read empty. A change is still
    // kept in memory, but post returns false and inserts no row.
    QVERIFY(!s.load());
    QCOMPARE(s.line(4), QString());
    s.setLine(4, "Arial");
    QVERIFY(!s.post());
    QSqlQuery q(fx.db());
    QVERIFY(q.exec("SELECT COUNT(*) FROM refdocs") && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestSettings::shortRecordIsExtended()
{
    test::StoreFixture fx;
    // Two CRLF-ended lines load as a record of 2 lines; the final line break does not start a
    // third.
    fx.exec("UPDATE refdocs SET Memo1 = 'a\r\nb\r\n'");
    Settings s(fx.db());
    s.load();
    QCOMPARE(s.lineCount(), 2);
    s.setLine(149, "last");
    QVERIFY(s.post());
    Settings again(fx.db());
    again.load();
    QCOMPARE(again.lineCount(), 150);
    QCOMPARE(again.line(1), QString("b"));
    QCOMPARE(again.line(149), QString("last"));
}

void TestSettings::counterTakesTheNextNumber()
{
    test::StoreFixture fx;
    Settings s(fx.db());
    s.load();
    s.setLine(29, "41");
    // nextCounter adds one to the line's number, stores it and returns it: 41 gives 42, then 43. A
    // fresh Settings reads "43" without any post call.
    QCOMPARE(s.nextCounter(29), 42);
    QCOMPARE(s.nextCounter(29), 43);
    Settings stored(fx.db());
    stored.load();
    QCOMPARE(stored.line(29), QString("43"));
    s.setLine(8, "x");
    // A line that holds no number makes nextCounter throw instead of counting.
    QVERIFY_THROWS_EXCEPTION(ConversionError, s.nextCounter(8));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
