#include "core/schema.h"
#include "core/settings.h"
#include "core/store.h"
#include "storefixture.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace vumo;

class TestStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshStoreHasTheNineTables_data();
    void freshStoreHasTheNineTables();
    void freshStoreHoldsFoldersAndSettings_data();
    void freshStoreHoldsFoldersAndSettings();
    void createRefusesAnExistingStore();
    void openNeverCreates();
    void openReportsMissingOrDamagedTables_data();
    void openReportsMissingOrDamagedTables();
    void columnRules_data();
    void columnRules();
    void upperFoldsEveryLetter();
    void likePatternTakesWildcardsLiterally_data();
    void likePatternTakesWildcardsLiterally();
    void postsAreDurable();
};

void TestStore::freshStoreHasTheNineTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("contacts") << "contacts"
                              << QStringList{"RecordNumber", "LastName",     "CompanyName",
                                             "Greeting",     "FirstName",    "Address1",
                                             "Address2",     "Address3",     "PhoneNumber",
                                             "FaxNumber",    "EMailAddress", "PGPIdentity",
                                             "Category",     "Notes"};
    QTest::newRow("cbnotes") << "cbnotes"
                             << QStringList{"NoteId", "RecordNumber", "NoteDate", "Notes"};
    QTest::newRow("calappts") << "calappts"
                              << QStringList{"RecordNumber", "CalDate", "CalTime", "Appt"};
    QTest::newRow("caltasks") << "caltasks" << QStringList{"TaskRecord", "Task"};
    QTest::newRow("webmarks") << "webmarks"
                              << QStringList{"WebMarkId", "Name", "URL", "Category", "Notes"};
    QTest::newRow("mailcats") << "mailcats" << QStringList{"CategoryName"};
    QTest::newRow("refdocs") << "refdocs" << QStringList{"RecordName", "Memo1"};
    QTest::newRow("email") << "email" << QStringList{"RecordNum",     "MailCategory", "SenderName",
                                                     "SenderAddress", "MailDate",     "MailTime",
                                                     "Subject",       "Body"};
    QTest::newRow("mailaccts") << "mailaccts"
                               << QStringList{"PopServer",     "PopUserName",  "PopPassword",
                                              "SmtpServer",    "SmtpUserName", "DialUp",
                                              "ReturnAddress", "PopSecurity",  "PopPort",
                                              "SmtpSecurity",  "SmtpPort",     "SmtpLogin",
                                              "SmtpPassword",  "CaFile"};
}

void TestStore::freshStoreHasTheNineTables()
{
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    test::StoreFixture fx;
    QVERIFY(fx.isValid());
    // QSqlRecord lists the columns in table order, so comparing the lists checks both the names
    // and their order.
    const QSqlRecord rec = fx.db().record(table);
    QStringList actual;
    for (int i = 0; i < rec.count(); ++i)
        actual << rec.fieldName(i);
    QCOMPARE(actual, fields);
}

void TestStore::freshStoreHoldsFoldersAndSettings_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("value");
    QTest::newRow("0 name") << 0 << "";
    QTest::newRow("4 font") << 4 << "Times New Roman";
    QTest::newRow("5 size") << 5 << "12";
    QTest::newRow("6 port") << 6 << "0";
    QTest::newRow("7 dial") << 7 << "0";
    QTest::newRow("8 counter") << 8 << "0";
    QTest::newRow("9 English") << 9 << "1";
    QTest::newRow("15 backup") << 15 << "0";
    QTest::newRow("25 check mail") << 25 << "0";
    QTest::newRow("26 leave") << 26 << "No";
    QTest::newRow("27 headers") << 27 << "No";
    QTest::newRow("28 quote") << 28 << "No";
    QTest::newRow("29 counter") << 29 << "0";
    QTest::newRow("37 dos box") << 37 << "0";
    QTest::newRow("38 remember") << 38 << "0";
    QTest::newRow("39 hide") << 39 << "No";
    QTest::newRow("47 state") << 47 << "";
    QTest::newRow("149 last") << 149 << "";
}

void TestStore::freshStoreHoldsFoldersAndSettings()
{
    QFETCH(int, line);
    QFETCH(QString, value);
    test::StoreFixture fx;
    QSqlQuery q(fx.db());
    QVERIFY(q.exec("SELECT CategoryName FROM mailcats ORDER BY CategoryName"));
    QStringList cats;
    while (q.next())
        cats << q.value(0).toString();
    // A fresh store holds the four mail folders.
    QCOMPARE(cats, (QStringList{"InBox", "OutBox", "Sent", "Trash"}));

    Settings s(fx.db());
    QVERIFY(s.load());
    // A fresh store also holds a settings record of 150 lines.
    QCOMPARE(s.lineCount(), 150);
    QCOMPARE(s.line(line), value);
}

void TestStore::createRefusesAnExistingStore()
{
    test::StoreFixture fx;
    // This row is put into the existing store; once createFresh has thrown StoreError, the row
    // must still be there.
    fx.exec("INSERT INTO caltasks (Task) VALUES ('keep me')");
    QVERIFY_THROWS_EXCEPTION(StoreError, Store::createFresh(fx.dataDir()));
    QSqlQuery q(fx.db());
    QVERIFY(q.exec("SELECT COUNT(*) FROM caltasks") && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestStore::openNeverCreates()
{
    QTemporaryDir dir;
    QString text;
    try {
        // Opening a folder without a store must throw, with "unable to open" in its text, and must
        // leave no store file behind.
        Store::open(dir.path(), "no-store");
        QFAIL("opened a missing store");
    } catch (const StoreError& e) {
        text = e.text();
    }
    QVERIFY2(text.contains("unable to open"), qPrintable(text));
    QVERIFY(!QFile::exists(dir.filePath(Store::fileName())));
}

void TestStore::openReportsMissingOrDamagedTables_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dropped table") << "DROP TABLE email"
                                   << "no such table: email";
    QTest::newRow("missing field") << "ALTER TABLE contacts DROP COLUMN Notes"
                                   << "no such column";
    QTest::newRow("not a database") << "garbage"
                                    << "file is not a database";
}

void TestStore::openReportsMissingOrDamagedTables()
{
    QFETCH(QString, damage);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    Store::createFresh(dir.path());
    const QString file = dir.filePath(Store::fileName());
    // "garbage" overwrites the file with 8192 'x' bytes, so it is not a database at all. The other
    // damages run as SQL through an ordinary connection.
    if (damage == "garbage") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
    } else {
        QSqlDatabase db = Store::open(dir.path(), "damage");
        QSqlQuery q(db);
        QVERIFY2(q.exec(damage), qPrintable(q.lastError().text()));
        // The query and the database handle are dropped before Store::close("damage"), so no copy
        // of that connection is alive while it is closed.
        q = QSqlQuery();
        db = QSqlDatabase();
        Store::close("damage");
    }
    try {
        Store::open(dir.path(), "damaged");
        QFAIL("opened a damaged store");
    } catch (const StoreError& e) {
        // The reopen, under a new connection name, must fail with a text naming the kind of
        // damage.
        QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
    }
}

void TestStore::columnRules_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    // LastName holds at most 15 characters: 15 is accepted, 16 refused.
    QTest::newRow("last name of 15") << "INSERT INTO contacts (RecordNumber, LastName) VALUES "
                                        "(1, '123456789012345')"
                                     << true;
    QTest::newRow("last name of 16") << "INSERT INTO contacts (RecordNumber, LastName) VALUES "
                                        "(1, '1234567890123456')"
                                     << false;
    // Fifteen É take 30 bytes in UTF-8 but are 15 characters, and are accepted, so the limit
    // counts characters.
    QTest::newRow("non-ASCII counts characters")
        << "INSERT INTO contacts (RecordNumber, LastName) VALUES (1, 'ÉÉÉÉÉÉÉÉÉÉÉÉÉÉÉ')" << true;
    QTest::newRow("empty last name")
        << "INSERT INTO contacts (RecordNumber, LastName) VALUES (1, '')" << false;
    QTest::newRow("null last name")
        << "INSERT INTO contacts (RecordNumber, LastName) VALUES (1, NULL)" << false;
    // Leaving CompanyName out is accepted in the rows above, but an explicit NULL is refused.
    QTest::newRow("null company") << "INSERT INTO contacts (RecordNumber, LastName, CompanyName) "
                                     "VALUES (1, 'Doe', NULL)"
                                  << false;
    QTest::newRow("appointment") << "INSERT INTO calappts (CalDate, CalTime, Appt) VALUES "
                                    "('2026-12-12', '08:00:00', 'x')"
                                 << true;
    // Appointment dates must be ISO text like 2026-12-12; 12/12/2026 and an empty date are
    // refused.
    QTest::newRow("date not ISO") << "INSERT INTO calappts (CalDate, CalTime, Appt) VALUES "
                                     "('12/12/2026', '08:00:00', 'x')"
                                  << false;
    QTest::newRow("required date empty") << "INSERT INTO calappts (CalDate, CalTime, Appt) "
                                            "VALUES ('', '08:00:00', 'x')"
                                         << false;
    QTest::newRow("mail without date") << "INSERT INTO email (RecordNum) VALUES (1)" << true;
    // A logical column refuses 2, security columns take 2 but not 3, and ports run from 0 to
    // 65535.
    QTest::newRow("logical 2") << "INSERT INTO mailaccts (DialUp) VALUES (2)" << false;
    QTest::newRow("security 2") << "INSERT INTO mailaccts (SmtpSecurity) VALUES (2)" << true;
    QTest::newRow("security 3") << "INSERT INTO mailaccts (PopSecurity) VALUES (3)" << false;
    QTest::newRow("port 65535") << "INSERT INTO mailaccts (SmtpPort) VALUES (65535)" << true;
    QTest::newRow("port 65536") << "INSERT INTO mailaccts (PopPort) VALUES (65536)" << false;
    QTest::newRow("port -1") << "INSERT INTO mailaccts (SmtpPort) VALUES (-1)" << false;
    // 64 enciphered characters: 2 + 2 * 64 digits.
    QTest::newRow("SMTP password of 130")
        << "INSERT INTO mailaccts (SmtpPassword) VALUES (printf('%.130c', 'A'))" << true;
    // With a precision, SQLite's printf repeats a %c character, so this builds 131 'A's, one over
    // the 130 allowed.
    QTest::newRow("SMTP password of 131")
        << "INSERT INTO mailaccts (SmtpPassword) VALUES (printf('%.131c', 'A'))" << false;
    QTest::newRow("POP password of 130")
        << "INSERT INTO mailaccts (PopPassword) VALUES (printf('%.130c', 'A'))" << true;
    QTest::newRow("POP password of 131")
        << "INSERT INTO mailaccts (PopPassword) VALUES (printf('%.131c', 'A'))" << false;
    // A login that is a full address (254) and a host name (255).
    QTest::newRow("user name of 255")
        << "INSERT INTO mailaccts (PopUserName) VALUES (printf('%.255c', 'u'))" << true;
    QTest::newRow("user name of 256")
        << "INSERT INTO mailaccts (SmtpUserName) VALUES (printf('%.256c', 'u'))" << false;
    QTest::newRow("server of 256")
        << "INSERT INTO mailaccts (SmtpServer) VALUES (printf('%.256c', 's'))" << false;
    // Folder names are limited to 12 characters. A second InBox is refused because a fresh store
    // already holds one.
    QTest::newRow("folder of 13") << "INSERT INTO mailcats VALUES ('1234567890123')" << false;
    QTest::newRow("second InBox") << "INSERT INTO mailcats VALUES ('InBox')" << false;
}

void TestStore::columnRules()
{
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    test::StoreFixture fx;
    QSqlQuery q(fx.db());
    // exec's result is the verdict: true when the row was stored, false when a rule refused it.
    QCOMPARE(q.exec(sql), accepted);
}

void TestStore::upperFoldsEveryLetter()
{
    test::StoreFixture fx;
    QSqlQuery q(fx.db());
    // UPPER must fold accented Latin and Greek letters too, where SQLite's built-in upper folds
    // only ASCII.
    QVERIFY(q.exec("SELECT UPPER('café åsa Ωμέγα')") && q.next());
    QCOMPARE(q.value(0).toString(), QString("CAFÉ ÅSA ΩΜΈΓΑ"));
}

void TestStore::likePatternTakesWildcardsLiterally_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("found");
    // "0%" finds only "100% sure". If % acted as a wildcard it would match "1000 sure" as well;
    // likewise "a_b" must not match "axb test".
    QTest::newRow("percent") << "0%" << QStringList{"100% sure"};
    QTest::newRow("underscore") << "a_b" << QStringList{"a_b test"};
    QTest::newRow("backslash") << "c:\\" << QStringList{"c:\\temp"};
    QTest::newRow("accented any case") << "ÉTÉ" << QStringList{"Un été"};
    QTest::newRow("plain") << "SURE" << QStringList{"100% sure", "1000 sure"};
}

void TestStore::likePatternTakesWildcardsLiterally()
{
    QFETCH(QString, search);
    QFETCH(QStringList, found);
    test::StoreFixture fx;
    // Six tasks, some holding %, _ or a backslash as ordinary characters.
    for (const char* t : {"100% sure", "1000 sure", "a_b test", "axb test", "c:\\temp", "Un été"})
        fx.exec("INSERT INTO caltasks (Task) VALUES (?)", {QString::fromUtf8(t)});
    QSqlQuery q(fx.db());
    // Tasks are folded with UPPER and matched with backslash as the escape, so an upper-case
    // search such as "ÉTÉ" finds "Un été".
    q.prepare("SELECT Task FROM caltasks WHERE UPPER(Task) LIKE ? ESCAPE '\\' ORDER BY Task");
    q.addBindValue(likeContainsPattern(search));
    QVERIFY(q.exec());
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    QCOMPARE(got, found);
}

void TestStore::postsAreDurable()
{
    test::StoreFixture fx;
    QSqlQuery q(fx.db());
    QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
    QCOMPARE(q.value(0).toString(), QString("wal"));
    QVERIFY(q.exec("PRAGMA synchronous") && q.next());
    QCOMPARE(q.value(0).toInt(), 2); // FULL
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
