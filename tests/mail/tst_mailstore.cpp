// The mail store: numbering from the settings counter, the message file and its record,
// the cut record fields, failures that must leave nothing half-filed, and the folder rules.
#include "core/dataset.h"
#include "core/settings.h"
#include "core/store.h"
#include "mail/mailstore.h"
#include "mail/message.h"
#include "storefixture.h"

#include <memory>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>

#include <unistd.h>

using namespace vumo;

namespace
{

// A fresh store with the tables a mail store works on.
struct Env {
    // Declared first, so it is destroyed last: the store, the datasets and the settings, which all
    // use its database, go before it.
    test::StoreFixture fx;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Dataset> email, folders;
    std::unique_ptr<MailStore> store;

    // privateWrites picks one of two MailStore constructors: one also gets the database
    // connection, the other only the datasets. An empty mailDir means the fixture's program folder
    // plus "Mail", with no trailing slash.
    explicit Env(bool privateWrites = true, const QString& mailDir = QString())
    {
        settings = std::make_unique<Settings>(fx.db());
        settings->load();
        email = std::make_unique<Dataset>(fx.db(), "email");
        // The caller's view shows only InBox rows; the filing tests check that this filter text
        // and its bound value are still there after filing.
        email->setFilter("MailCategory = ?", {"InBox"});
        email->setFiltered(true);
        email->open();
        folders = std::make_unique<Dataset>(fx.db(), "mailcats");
        folders->open();
        // Tests compare messagePath with mailDir() plus a file name, so the store must put the
        // slash between this folder and the file name itself.
        const QString dir = mailDir.isEmpty() ? fx.programFolder() + "Mail" : mailDir;
        if (privateWrites)
            store = std::make_unique<MailStore>(fx.db(), email.get(), folders.get(), settings.get(),
                                                dir);
        else
            store = std::make_unique<MailStore>(email.get(), folders.get(), settings.get(), dir);
    }
    // Matches only the default folder; a test that passes its own folder to Env must not use this.
    QString mailDir() const { return fx.programFolder() + "Mail/"; }
    // Line 29 as stored, read on its own.
    QString storedCounter()
    {
        // A second Settings loaded from the database shows what was posted, not the cached line in
        // env.settings.
        Settings s(fx.db());
        s.load();
        return s.line(MailStore::CounterLine);
    }
    void setCounter(const QString& v)
    {
        // If post fails, QVERIFY returns only from this helper; the test is marked failed but the
        // caller keeps running.
        settings->setLine(MailStore::CounterLine, v);
        QVERIFY(settings->post());
    }
    // The where text is pasted into the SQL, so only test-written text may go here. The default
    // "1" counts every row.
    int records(const QString& where = "1")
    {
        QSqlQuery q(fx.db());
        q.exec("SELECT COUNT(*) FROM email WHERE " + where);
        q.next();
        return q.value(0).toInt();
    }
    // If there is no row, the map stays empty, so a lookup gives an invalid QVariant and
    // toString() gives an empty string.
    QVariantMap record(qint64 num)
    {
        QSqlQuery q(fx.db());
        q.prepare("SELECT * FROM email WHERE RecordNum = ?");
        q.addBindValue(num);
        q.exec();
        QVariantMap out;
        if (q.next())
            for (const char* f :
                 {"MailCategory", "SenderName", "SenderAddress", "Subject", "MailDate", "MailTime"})
                out[f] = q.value(f);
        return out;
    }
    QStringList mailFiles() const
    {
        // Hidden and system entries are listed too, so any leftover file of any name shows up. A
        // Mail folder that does not exist gives an empty list.
        return QDir(mailDir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The Date header is made by TmsMessage::formatDate from the same moment that record() uses, so
// the file and the record agree. fromAddress lets the width tests put a long address into the
// file.
TmsMessage message(const QString& subject = "Hello", const QString& fromAddress = "ann@example.org")
{
    TmsMessage m;
    m.from = {"Ann Example", fromAddress};
    m.to = {{"Bob", "bob@example.org"}};
    m.subject = subject;
    m.date = TmsMessage::formatDate(QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7)));
    m.body = {"First line", "Second line"};
    return m;
}

// Carries the same sender, subject and time as message(), so only the fields a test changes
// differ.
MailStore::Record record(const QString& folder = "InBox", const QString& subject = "Hello")
{
    MailStore::Record r;
    r.folder = folder;
    r.senderName = "Ann Example";
    r.senderAddress = "ann@example.org";
    r.subject = subject;
    r.when = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7));
    return r;
}

} // namespace

// Each slot builds its own Env, so no database, settings or Mail folder is shared between tests.
class TestMailStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbersFollowLine29_data();
    void numbersFollowLine29();
    void numbersAreNeverReused();
    void aFileAlreadyUnderTheNumberIsKept();
    void recordKeepsCutFieldsFileKeepsAll_data();
    void recordKeepsCutFieldsFileKeepsAll();
    void unwritableMailLeavesNoRecord_data();
    void unwritableMailLeavesNoRecord();
    void failedRecordPostRemovesTheFile();
    void counterThatIsNoNumberFilesNothing();
    void filingLeavesTheCallersView_data();
    void filingLeavesTheCallersView();
    void receivedAndOutgoingRecords();
    void receivedWithoutDateFiledAtFilingTime_data();
    void receivedWithoutDateFiledAtFilingTime();
    void moveMessage();
    void addFolder_data();
    void addFolder();
    void deleteFolder_data();
    void deleteFolder();
    void folderWithApostrophe();
};

void TestMailStore::numbersFollowLine29_data()
{
    // The next number is the stored counter plus one. The file name is "jm" plus that number
    // padded to six digits, and a wider number is not cut: 999999 becomes 1000000 and "jm1000000".
    QTest::addColumn<QString>("line29");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("fresh") << "0" << qint64(1) << "jm000001";
    QTest::newRow("seven") << "6" << qint64(7) << "jm000007";
    QTest::newRow("seven digits") << "999999" << qint64(1000000) << "jm1000000";
    // Blanks around the stored value are ignored: " 41 " reads as 41, so filing uses 42 and
    // "jm000042".
    QTest::newRow("blanks around") << " 41 " << qint64(42) << "jm000042";
}

void TestMailStore::numbersFollowLine29()
{
    QFETCH(QString, line29);
    QFETCH(qint64, number);
    QFETCH(QString, fileName);
    Env env;
    env.setCounter(line29);
    QString error;
    const auto num = env.store->file(message(), record(), &error);
    QVERIFY2(num, qPrintable(error));
    QCOMPARE(*num, number);
    QCOMPARE(env.store->messagePath(number), env.mailDir() + fileName);
    QCOMPARE(env.mailFiles(), QStringList{fileName});
    // A Mail folder made by filing is the user's alone, as is every message file.
    QCOMPARE(QFile::permissions(env.mailDir()) & 0x0077, QFile::Permissions());
    // After filing, the counter holds the number just used, not the next free one.
    QCOMPARE(env.storedCounter(), QString::number(number));
    QCOMPARE(env.record(number)["MailCategory"].toString(), QString("InBox"));
    // The file holds the message as written.
    TmsMessage back;
    QVERIFY(back.loadFromFile(env.mailDir() + fileName));
    QCOMPARE(back.subject, QString("Hello"));
    QCOMPARE(back.body, QStringList({"First line", "Second line"}));
    // The mask 0x0077 keeps only the group and other bits of QFile::Permissions, so the result is
    // empty when only the owner has any access.
    QCOMPARE(QFile::permissions(env.mailDir() + fileName) & 0x0077, QFile::Permissions());
}

// Numbers come from the counter alone, not from the records or files that are left.
void TestMailStore::numbersAreNeverReused()
{
    Env env;
    QList<qint64> nums;
    for (int i = 0; i < 3; ++i)
        nums << *env.store->file(message(), record());
    QCOMPARE(nums, QList<qint64>({1, 2, 3}));
    // Delete the last message, record and file, as emptying the Trash does.
    QSqlQuery q(env.fx.db());
    QVERIFY(q.exec("DELETE FROM email WHERE RecordNum = 3"));
    QVERIFY(QFile::remove(env.store->messagePath(3)));
    // With record 3 and its file gone, the counter still says 3, so the next number is 4 and
    // jm000003 is not made again.
    QCOMPARE(*env.store->file(message(), record()), qint64(4));
    QCOMPARE(env.storedCounter(), QString("4"));
    QVERIFY(!QFile::exists(env.store->messagePath(3)));
}

// A fresh counter would give 1, but jm000001 is already there, so filing skips to 2 and the old
// file keeps its bytes.
void TestMailStore::aFileAlreadyUnderTheNumberIsKept()
{
    // A counter set back by hand must not overwrite a stored message.
    Env env;
    // The Mail folder is made here so the existing file can be placed before the store files
    // anything.
    QVERIFY(QDir().mkpath(env.mailDir()));
    QFile old(env.store->messagePath(1));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("Subject: kept\r\n\r\nold\r\n");
    old.close();
    QCOMPARE(*env.store->file(message(), record()), qint64(2));
    QFile check(env.store->messagePath(1));
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("Subject: kept\r\n\r\nold\r\n"));
}

// Rows give the text that is filed and the text expected in the record: name and subject are cut
// to 30 characters and the address to 36. The "exact widths" row checks that text already at the
// limit passes unchanged.
void TestMailStore::recordKeepsCutFieldsFileKeepsAll_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("recName");
    QTest::addColumn<QString>("recAddress");
    QTest::addColumn<QString>("recSubject");
    const QString name40 = "Annabelle Maximiliane von Exampleton III";
    const QString addr50 = "annabelle.maximiliane@mail.exampleton-family.org";
    const QString subj45 = "Minutes of the committee meeting of 9 March 24";
    QTest::newRow("long") << name40 << addr50 << subj45 << name40.left(30) << addr50.left(36)
                          << subj45.left(30);
    QTest::newRow("exact widths") << name40.left(30) << addr50.left(36) << subj45.left(30)
                                  << name40.left(30) << addr50.left(36) << subj45.left(30);
    // A character outside the basic plane is never cut in half.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xA7");
    // 29 units, then two for the pair, then "tail": a cut at 30 would split the pair, so the whole
    // character is dropped and 29 x's are left.
    const QString subj = QString(29, 'x') + emoji + "tail";
    QTest::newRow("pair at the edge") << "Ann"
                                      << "ann@example.org" << subj << "Ann"
                                      << "ann@example.org" << QString(29, 'x');
}

void TestMailStore::recordKeepsCutFieldsFileKeepsAll()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, subject);
    Env env;
    MailStore::Record r = record("InBox", subject);
    r.senderName = name;
    r.senderAddress = address;
    // The long address goes into the message as well, so the file read back can be checked for the
    // full text.
    const auto num = env.store->file(message(subject, address), r);
    QVERIFY(num);
    const QVariantMap rec = env.record(*num);
    QTEST(rec["SenderName"].toString(), "recName");
    QTEST(rec["SenderAddress"].toString(), "recAddress");
    QTEST(rec["Subject"].toString(), "recSubject");
    // MailDate and MailTime are stored as ISO text taken from record.when.
    QCOMPARE(rec["MailDate"].toString(), QString("2024-03-09"));
    QCOMPARE(rec["MailTime"].toString(), QString("14:05:07"));
    TmsMessage back;
    QVERIFY(back.loadFromFile(env.store->messagePath(*num)));
    // Only the record is cut: the file keeps the full subject and address.
    QCOMPARE(back.subject, subject);
    QCOMPARE(back.from.address, address);
}

void TestMailStore::unwritableMailLeavesNoRecord_data()
{
    QTest::addColumn<QString>("kind");
    // counterAfter is the stored counter after the failure: 0 when no number was taken, 1 when
    // number 1 was taken but its file could not be written.
    QTest::addColumn<QString>("counterAfter");
    // No number is taken when the folder cannot even be made.
    QTest::newRow("Mail is a file") << "file"
                                    << "0";
    // Creating a file there fails for every user, root included.
    QTest::newRow("folder that takes no file") << "proc"
                                               << "1";
    QTest::newRow("read-only folder") << "readonly"
                                      << "1";
}

void TestMailStore::unwritableMailLeavesNoRecord()
{
    QFETCH(QString, kind);
    // A second fixture gives a folder path apart from the one the test's own Env will use.
    test::StoreFixture probe; // a folder beside the store for the Mail path
    QString dir = probe.programFolder() + "Mail";
    if (kind == "file") {
        QFile f(dir);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    } else if (kind == "proc") {
        // This folder exists, so no folder has to be made, but no file can be created in it.
        dir = "/proc/self/";
    } else {
        // Permission bits do not stop root, so this row cannot fail as intended when run as root.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(QDir().mkpath(dir));
        // Owner read and execute only: the folder can be listed but not written to.
        QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    }
    Env env(true, dir);
    QString error;
    QVERIFY(!env.store->file(message(), record(), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(env.records(), 0);
    if (kind == "readonly") {
        // The write left nothing behind in the folder, not even a partly written or temporary
        // file.
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        // The owner gets write access back before the test ends.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A number handed out stays used: the next message gets a higher one.
    QTEST(env.storedCounter(), "counterAfter");
}

// The trigger makes the record insert fail after the message file is written. This checks that the
// file is removed and that the database error text reaches the caller.
void TestMailStore::failedRecordPostRemovesTheFile()
{
    Env env;
    env.fx.exec("CREATE TRIGGER refuse BEFORE INSERT ON email "
                "BEGIN SELECT RAISE(ABORT, 'email table refuses'); END");
    QString error;
    QVERIFY(!env.store->file(message(), record(), &error));
    QVERIFY2(error.contains("email table refuses"), qPrintable(error));
    QCOMPARE(env.records(), 0);
    QCOMPARE(env.mailFiles(), QStringList());
    // Number 1 stays used even though nothing was filed under it, so the next filing gets 2 and
    // the file jm000002.
    QCOMPARE(env.storedCounter(), QString("1"));
    env.fx.exec("DROP TRIGGER refuse");
    QCOMPARE(*env.store->file(message(), record()), qint64(2));
    QCOMPARE(env.mailFiles(), QStringList{"jm000002"});
}

// A counter that does not parse stops filing before any file or record is made, and the parse
// error text reaches the caller word for word.
void TestMailStore::counterThatIsNoNumberFilesNothing()
{
    Env env;
    env.setCounter("abc");
    QString error;
    QVERIFY(!env.store->file(message(), record(), &error));
    QCOMPARE(error, QString("'abc' is not a valid integer value"));
    QCOMPARE(env.records(), 0);
    QCOMPARE(env.mailFiles(), QStringList());
}

void TestMailStore::filingLeavesTheCallersView_data()
{
    // Both constructors must leave the caller's view as it was.
    QTest::addColumn<bool>("privateWrites");
    QTest::newRow("private instance") << true;
    QTest::newRow("through the caller's table") << false;
}

void TestMailStore::filingLeavesTheCallersView()
{
    QFETCH(bool, privateWrites);
    Env env(privateWrites);
    for (int i = 0; i < 3; ++i)
        QVERIFY(env.store->file(message(), record()));
    env.email->refresh();
    // Row 1 after the refresh; its RecordNum is kept so the test can check that the same record is
    // still current after more filing and after another refresh.
    QVERIFY(env.email->moveTo(1));
    const int current = env.email->field("RecordNum").toInt();
    QSignalSpy resets(env.email.get(), &QAbstractItemModel::modelReset);

    MailStore::Record r = record();
    // An earlier date than the other three, so after the refresh the new record (number 4) is at
    // row 0 and the old current record moves down a row.
    r.when = QDateTime(QDate(2023, 1, 1), QTime(8, 0)); // sorts first in the view
    QVERIFY(env.store->file(message(), r));
    QCOMPARE(env.email->field("RecordNum").toInt(), current);
    QCOMPARE(env.email->filter(), QString("MailCategory = ?"));
    QCOMPARE(env.email->filterParams(), QVariantList{"InBox"});
    // Only the private-connection store is checked for no reset; the other path writes through the
    // caller's own dataset.
    if (privateWrites) {
        // The caller's list does not move under the user until the caller refreshes it.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(env.email->rowCount(), 3);
    }
    env.email->refresh();
    QCOMPARE(env.email->recordCount(), 4);
    // After the refresh the current record is found again by RecordNum, not by row index, because
    // the row index has changed.
    QCOMPARE(env.email->field("RecordNum").toInt(), current);
    QCOMPARE(env.email->valueAt(0, "RecordNum").toInt(), 4);
}

void TestMailStore::receivedAndOutgoingRecords()
{
    // An empty subject, which receivedRecord replaces with "(no subject)".
    TmsMessage m = message("");
    m.from = {"Ann", "ann@example.org"};
    m.date = "Sat, 09 Mar 2024 14:05:07 +0000";
    const MailStore::Record in = MailStore::receivedRecord(m);
    QCOMPARE(in.folder, QString("InBox"));
    QCOMPARE(in.subject, QString("(no subject)"));
    QCOMPARE(in.senderName, QString("Ann"));
    QCOMPARE(in.senderAddress, QString("ann@example.org"));
    // Compared in UTC, so the check does not depend on the local time zone of the machine.
    QCOMPARE(in.when.toUTC(), QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7), Qt::UTC));

    // Without a date that can be read the record waits for the time of filing.
    m.date = "not a date";
    QVERIFY(!MailStore::receivedRecord(m).when.isValid());

    const QDateTime now(QDate(2024, 4, 1), QTime(9, 30));
    // For outgoing mail the record's address is the recipient's, the sender name is left empty,
    // and the time is the one passed in.
    const MailStore::Record out = MailStore::outgoingRecord(message("Report"), "OutBox", now);
    QCOMPARE(out.folder, QString("OutBox"));
    QCOMPARE(out.senderAddress, QString("bob@example.org"));
    QCOMPARE(out.senderName, QString());
    QCOMPARE(out.subject, QString("Report"));
    QCOMPARE(out.when, now);
    TmsMessage none = message();
    none.to.clear();
    // With no recipients the address is empty rather than a failure.
    QCOMPARE(MailStore::outgoingRecord(none, "OutBox", now).senderAddress, QString());
}

// A received message without a usable Date header is recorded at the time it is filed (not
// when its record was made), and its file gets no Date header it never had. Through both
// ways of writing the record.
void TestMailStore::receivedWithoutDateFiledAtFilingTime_data()
{
    QTest::addColumn<bool>("privateWrites");
    QTest::addColumn<QByteArray>("dateLine");
    QTest::addColumn<QDateTime>("when"); // invalid: the time of filing

    // The rows switch between both constructors, so each kind of Date header is tried on both ways
    // of writing the record.
    QTest::newRow("no Date header") << true << QByteArray() << QDateTime();
    QTest::newRow("no Date header, caller's table") << false << QByteArray() << QDateTime();
    QTest::newRow("unreadable Date header") << true << QByteArray("Date: soon") << QDateTime();
    QTest::newRow("empty Date header") << false << QByteArray("Date: ") << QDateTime();
    // A readable header is expected in local time, because the record's MailDate and MailTime are
    // local.
    QTest::newRow("readable Date header")
        << true << QByteArray("Date: Tue, 1 Jun 2021 10:00:00 +0000")
        << QDateTime(QDate(2021, 6, 1), QTime(10, 0), QTimeZone::utc()).toLocalTime();
}

void TestMailStore::receivedWithoutDateFiledAtFilingTime()
{
    QFETCH(bool, privateWrites);
    QFETCH(QByteArray, dateLine);
    QFETCH(QDateTime, when);
    Env env(privateWrites);
    TmsMessage m;
    // The Date line is added only when the row has one, and the blank line after it ends the
    // header block.
    m.loadFromBytes("From: Ann <ann@example.org>\r\nSubject: hi\r\n" +
                    (dateLine.isEmpty() ? QByteArray() : dateLine + "\r\n") + "\r\nbody\r\n");
    const MailStore::Record r = MailStore::receivedRecord(m);
    const QDateTime filedAt(QDate(2031, 5, 6), QTime(7, 8, 9));
    // setClock replaces the store's time source. A year no Date header uses makes it plain which
    // time ended up in the record.
    env.store->setClock([filedAt] { return filedAt; });
    QString error;
    const auto num = env.store->file(m, r, &error);
    QVERIFY2(num, qPrintable(error));
    // An invalid expected time means the record must show the filing clock's time.
    const QDateTime listed = when.isValid() ? when : filedAt;
    QCOMPARE(env.record(*num)["MailDate"].toString(), listed.date().toString(Qt::ISODate));
    QCOMPARE(env.record(*num)["MailTime"].toString(), listed.time().toString(Qt::ISODate));

    QByteArray stored = readAll(env.store->messagePath(*num));
    // This keeps everything up to and including the CRLF that ends the last header line, so the
    // body cannot add Date lines.
    stored.truncate(stored.indexOf("\r\n\r\n") + 2);
    QList<QByteArray> dateLines;
    for (const QByteArray& line : stored.split('\n'))
        if (line.startsWith("Date:"))
            dateLines << line.chopped(1).trimmed();
    // The file keeps exactly the Date line it came with, if any, and gets none added.
    QCOMPARE(dateLines,
             dateLine.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{dateLine.trimmed()});

    // What the viewer shows on its Date line: the header's text, or nothing.
    TmsMessage back;
    QVERIFY(back.loadFromFile(env.store->messagePath(*num)));
    // mid(5) drops "Date:", so a message with no Date line, or an empty one, expects an empty
    // date.
    QCOMPARE(back.date, QString::fromLatin1(dateLine.mid(5).trimmed()));
}

void TestMailStore::moveMessage()
{
    Env env;
    const qint64 num = *env.store->file(message(), record("OutBox"));
    const QDateTime sent(QDate(2024, 5, 2), QTime(10, 11, 12));
    QString error;
    // A move sets both the folder and the date and time given.
    QVERIFY2(env.store->moveMessage(num, "Sent", sent, &error), qPrintable(error));
    QCOMPARE(env.record(num)["MailCategory"].toString(), QString("Sent"));
    QCOMPARE(env.record(num)["MailDate"].toString(), QString("2024-05-02"));
    QCOMPARE(env.record(num)["MailTime"].toString(), QString("10:11:12"));
    // An unknown number fails with a message and changes nothing; the counts below show the one
    // real message in Sent and none left in OutBox.
    QVERIFY(!env.store->moveMessage(99, "Sent", std::nullopt, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(env.store->messageCount("Sent"), 1);
    QCOMPARE(env.store->messageCount("OutBox"), 0);
}

void TestMailStore::addFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("error");
    // Names are compared with the existing folders regardless of letter case: "inbox" and "TRASH"
    // hit InBox and Trash.
    QTest::newRow("inbox") << "inbox" << false << "Category \"inbox\" already exists!";
    QTest::newRow("TRASH") << "TRASH" << false << "Category \"TRASH\" already exists!";
    // The limit is twelve characters, and the error repeats the name on a second line.
    QTest::newRow("13 characters")
        << "Thirteen char" << false
        << "A mail folder name can have at most 12 characters:\n\"Thirteen char\"";
    QTest::newRow("12 characters") << "Twelve chars" << true << "";
    QTest::newRow("apostrophe") << "O'Brien" << true << "";
    QTest::newRow("not ASCII") << QString::fromUtf8("Ärger") << true << "";
}

void TestMailStore::addFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, added);
    Env env;
    QString error;
    QCOMPARE(env.store->addFolder(name, &error), added);
    QTEST(error, "error");
    // The table starts with the four fixed folders, so a new one makes five.
    QCOMPARE(env.folders->recordCount(), added ? 5 : 4);
    const bool tooLong = name.size() > MailStore::FolderNameWidth;
    // folderExists ignores letter case: a refused duplicate exists in either case, and only the
    // name that is too long exists in neither.
    QCOMPARE(env.store->folderExists(name), !tooLong);
    QCOMPARE(env.store->folderExists(name.toUpper()), !tooLong);
    if (added) {
        // The same name again, in other letter case, is refused now.
        QVERIFY(!env.store->addFolder(name.toLower(), &error));
        QCOMPARE(error, "Category \"" + name.toLower() + "\" already exists!");
    }
}

void TestMailStore::deleteFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withMail");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("foldersAfter");
    // The four fixed folders are refused whatever they hold; each row also has "Work", so five
    // folders stay.
    for (const char* fixed : {"InBox", "OutBox", "Sent", "Trash"})
        QTest::newRow(fixed) << fixed << false << int(MailStore::FolderDelete::Fixed) << 5;
    QTest::newRow("user, holding mail")
        << "Work" << true << int(MailStore::FolderDelete::NotEmpty) << 5;
    QTest::newRow("user, empty") << "Work" << false << int(MailStore::FolderDelete::Deleted) << 4;
    // Unlike adding, deleting matches the exact letter case, so "work" is not found and "Work"
    // stays.
    QTest::newRow("other case") << "work" << false << int(MailStore::FolderDelete::Missing) << 5;
}

void TestMailStore::deleteFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, withMail);
    Env env;
    // "Work" is added for every row, so the fixed-folder rows also start with five folders.
    QVERIFY(env.store->addFolder("Work"));
    if (withMail)
        QVERIFY(env.store->file(message(), record("Work")));
    QFETCH(int, result);
    QCOMPARE(int(env.store->deleteFolder(name)), result);
    QTEST(env.folders->recordCount(), "foldersAfter");
}

void TestMailStore::folderWithApostrophe()
{
    Env env;
    // The apostrophe must pass through filing, counting, deleting and a dataset filter as part of
    // the name.
    QVERIFY(env.store->addFolder("O'Brien"));
    QVERIFY(env.store->file(message(), record("O'Brien")));
    QVERIFY(env.store->file(message(), record("O'Brien")));
    QCOMPARE(env.store->messageCount("O'Brien"), 2);
    QCOMPARE(env.store->deleteFolder("O'Brien"), MailStore::FolderDelete::NotEmpty);
    // The name is a bound value here, not SQL text.
    env.email->setFilter("MailCategory = ?", {"O'Brien"});
    QCOMPARE(env.email->recordCount(), 2);
    // A name that would close a quoted literal stays a name.
    QCOMPARE(env.store->messageCount("x' OR '1'='1"), 0);
}

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestMailStore)
#include "tst_mailstore.moc"
