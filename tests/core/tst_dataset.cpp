/*
 * Exercises Dataset ordering, filtering, navigation, editing and posting, and DataSource bindings
 * to Qt views and line edits, against a StoreFixture store. Each slot builds a fresh fixture,
 * inserts rows with raw SQL, then compares what the dataset shows. The helpers insert contacts,
 * read one field down every row, supply values for required fields and count rows without going
 * through the dataset. Most tests follow one order: construct a Dataset on fx.db() and a table
 * name, set an index, filter or master before or after open(), then navigate or edit and compare.
 * Data-driven slots pair with _data functions that QTest runs first.
 */
#include "core/dataset.h"
#include "core/datasource.h"
#include "core/schema.h"
#include "core/store.h"
#include "storefixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace vumo;

namespace
{
// Inserts one contact with raw SQL; the company defaults to an empty string rather than a null
// QString, so the bound value is text.
void addContact(test::StoreFixture& fx, int number, const QString& last,
                const QString& company = QString(""))
{
    fx.exec("INSERT INTO contacts (RecordNumber, LastName, CompanyName) VALUES (?, ?, ?)",
            {number, last, company});
}

// Reads the field at every row index from 0 to rowCount(), in the dataset's current order, so
// comparisons see the order an index or filter produced.
QStringList column(Dataset& t, const QString& field)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << t.valueAt(r, field).toString();
    return out;
}

// A value the store takes for a field the caller has to give.
QVariant sampleValue(const FieldDef& f)
{
    // Types not listed here get the string "x".
    switch (f.type) {
    case FieldType::Date:
        return QDate(2024, 5, 6);
    case FieldType::Time:
        return QTime(9, 30);
    case FieldType::Integer:
        return 7;
    case FieldType::Logical:
        return true;
    default:
        return QStringLiteral("x");
    }
}

// Counts rows with a separate query on the same connection, bypassing the dataset; the table name
// is concatenated into the SQL, so callers pass only fixed names.
int countRows(test::StoreFixture& fx, const QString& table)
{
    QSqlQuery q(fx.db());
    q.exec("SELECT COUNT(*) FROM " + table);
    q.next();
    return q.value(0).toInt();
}
} // namespace

class TestDataset : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void indexSwitchingOrders_data();
    void indexSwitchingOrders();
    void viewsOfOneSourceShareTheCurrentRecord();
    void boundEditFollowsAndEdits();
    void sourceWithoutAutoEditIgnoresTyping();
    void filterOnAndOff();
    void masterDetail();
    void findNearest_data();
    void findNearest();
    void navigationEnds();
    void insertEditPostCancel();
    void failedPostWritesNothing();
    void recordCountCountsInTheStore();
    void deleteMovesToTheNextRecord();
    void eventFilterHook();
    void queryWithUnsetParameterFindsNothing();
    void valuesConvertToTheirTypes();
    void newRecordHoldsColumnDefaults_data();
    void newRecordHoldsColumnDefaults();
};

// Three orders of the same five contacts: last name ignoring case, company, and an empty index
// name giving primary key order.
void TestDataset::indexSwitchingOrders_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("order");
    // Smith (number 1) comes before smith (number 5) because the names tie when case is ignored
    // and the record number breaks the tie.
    QTest::newRow("last name, case-insensitive, ties by number")
        << "lastname.idx" << QStringList{"Adams", "de Vries", "Smith", "smith", "Zeta"};
    // Companies sort alpha, Bravo, Charlie, delta, Echo, ignoring case, which puts Zeta first and
    // Adams last.
    QTest::newRow("company") << "compname.idx"
                             << QStringList{"Zeta", "Smith", "smith", "de Vries", "Adams"};
    QTest::newRow("primary key") << ""
                                 << QStringList{"Smith", "Adams", "Zeta", "de Vries", "smith"};
}

void TestDataset::indexSwitchingOrders()
{
    QFETCH(QString, index);
    QFETCH(QStringList, order);
    test::StoreFixture fx;
    addContact(fx, 1, "Smith", "Bravo");
    addContact(fx, 2, "Adams", "Echo");
    addContact(fx, 3, "Zeta", "alpha");
    addContact(fx, 4, "de Vries", "delta");
    addContact(fx, 5, "smith", "Charlie");
    Dataset t(fx.db(), "contacts");
    t.open();
    // The index is set after open(), so this checks that switching it reorders rows already
    // loaded.
    t.setIndexName(index);
    QCOMPARE(column(t, "LastName"), order);
}

void TestDataset::viewsOfOneSourceShareTheCurrentRecord()
{
    test::StoreFixture fx;
    for (int i = 1; i <= 5; ++i)
        addContact(fx, i, QString("Name%1").arg(i));
    Dataset t(fx.db(), "contacts");
    t.open();
    // Both views take their model from the same source, so their current row follows the dataset's
    // recNo.
    DataSource src(&t);
    QTableView a, b;
    src.bindView(&a);
    src.bindView(&b);
    // Row 3 is zero-based: the fourth contact, Name4.
    a.setCurrentIndex(a.model()->index(3, 1));
    QCOMPARE(t.recNo(), 3);
    QCOMPARE(b.currentIndex().row(), 3);
    QCOMPARE(t.text("LastName"), QString("Name4"));
    // Moving the dataset rather than a view must also move the current row in both views.
    t.first();
    QCOMPARE(a.currentIndex().row(), 0);
    QCOMPARE(b.currentIndex().row(), 0);
}

void TestDataset::boundEditFollowsAndEdits()
{
    test::StoreFixture fx;
    addContact(fx, 1, "Adams");
    addContact(fx, 2, "Baker");
    Dataset t(fx.db(), "contacts");
    t.open();
    DataSource src(&t);
    QLineEdit edit;
    // Binding fills the edit from the current record and sets its maxLength; the test expects 15
    // for LastName.
    src.bindEdit(&edit, "LastName");
    QCOMPARE(edit.text(), QString("Adams"));
    QCOMPARE(edit.maxLength(), 15);
    t.next();
    QCOMPARE(edit.text(), QString("Baker"));
    edit.selectAll();
    // With auto-edit on by default, typing puts the dataset into Edit state without an explicit
    // edit() call.
    QTest::keyClicks(&edit, "Bakers");
    QCOMPARE(t.state(), Dataset::State::Edit);
    QVERIFY(t.post());
    QCOMPARE(column(t, "LastName"), (QStringList{"Adams", "Bakers"}));
}

void TestDataset::sourceWithoutAutoEditIgnoresTyping()
{
    test::StoreFixture fx;
    fx.exec("INSERT INTO mailaccts (PopServer) VALUES ('pop.example.org')");
    Dataset t(fx.db(), "mailaccts");
    t.open();
    DataSource src(&t);
    // With auto-edit off, typing while in Browse state is refused and the edit keeps the stored
    // text.
    src.setAutoEdit(false);
    QLineEdit edit;
    src.bindEdit(&edit, "PopServer");
    QTest::keyClicks(&edit, "x");
    QCOMPARE(t.state(), Dataset::State::Browse);
    QCOMPARE(edit.text(), QString("pop.example.org"));
    // After an explicit edit() the keystroke is accepted and appended, giving the stored text plus
    // x.
    QVERIFY(t.edit());
    QTest::keyClicks(&edit, "x");
    QCOMPARE(t.text("PopServer"), QString("pop.example.orgx"));
}

void TestDataset::filterOnAndOff()
{
    test::StoreFixture fx;
    fx.exec("INSERT INTO refdocs (RecordName, Memo1) VALUES ('O''Brien notes', 'a')");
    fx.exec("INSERT INTO refdocs (RecordName, Memo1) VALUES ('Zip codes', 'b')");
    Dataset t(fx.db(), "refdocs");
    // The filter is set before open(), so the first load is already filtered; the fixture's store
    // already holds a SetupRecord row.
    t.setFilter("RecordName = ?", {"SetupRecord"});
    t.setFiltered(true);
    t.open();
    QCOMPARE(column(t, "RecordName"), QStringList{"SetupRecord"});
    // Changing the filter while filtered reloads at once, without a refresh() call.
    t.setFilter("RecordName <> ?", {"SetupRecord"});
    QCOMPARE(column(t, "RecordName"), (QStringList{"O'Brien notes", "Zip codes"}));
    // The apostrophe in this value matches through the ? placeholder.
    t.setFilter("RecordName = ?", {"O'Brien notes"});
    QCOMPARE(t.recordCount(), 1);
    QCOMPARE(t.text("Memo1"), QString("a"));
    // With filtering off all three rows show: the two inserted plus SetupRecord.
    t.setFiltered(false);
    QCOMPARE(t.recordCount(), 3);
}

void TestDataset::masterDetail()
{
    test::StoreFixture fx;
    addContact(fx, 7, "Seven");
    addContact(fx, 8, "Eight");
    // Notes for 7, 8, 7 and for a 9 that has no contact, so contact 7 has two notes and 8 has one.
    for (int n : {7, 8, 7, 9})
        fx.exec("INSERT INTO cbnotes (RecordNumber, NoteDate, Notes) VALUES (?, '2026-01-01', ?)",
                {n, QString("note for %1").arg(n)});
    Dataset contacts(fx.db(), "contacts");
    Dataset notes(fx.db(), "cbnotes");
    // Set before either dataset is opened; notes then shows only rows whose RecordNumber equals
    // the master's current RecordNumber.
    notes.setMaster(&contacts, "RecordNumber", "RecordNumber");
    contacts.open();
    notes.open();
    QVERIFY(contacts.locate("RecordNumber", 7));
    QCOMPARE(column(notes, "Notes"), (QStringList{"note for 7", "note for 7"}));
    QVERIFY(contacts.locate("RecordNumber", 8));
    QCOMPARE(column(notes, "Notes"), QStringList{"note for 8"});

    // Appending to the detail copies the master's current key, 8, into the new note.
    notes.append();
    QCOMPARE(notes.field("RecordNumber").toInt(), 8);
    notes.setField("Notes", "second for 8");
    QVERIFY(notes.post());
    // After post the detail holds both notes for 8 and stays on the new one.
    QCOMPARE(notes.recordCount(), 2);
    QCOMPARE(notes.text("Notes"), QString("second for 8"));

    // Editing the master keeps its notes in view.
    QVERIFY(contacts.edit());
    QCOMPARE(notes.recordCount(), 2);
    contacts.cancel();
}

void TestDataset::findNearest_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("found");
    // Keys are compared with last names ignoring case, in the order Adams, Baker, de Vries,
    // Miller; the search lands on the first name not before the key.
    QTest::newRow("exact") << "Baker"
                           << "Baker";
    // C falls after Baker and lands on de Vries; Z is past every name and lands on the last,
    // Miller.
    QTest::newRow("between") << "C"
                             << "de Vries";
    QTest::newRow("case-insensitive") << "d"
                                      << "de Vries";
    QTest::newRow("before all") << "A"
                                << "Adams";
    QTest::newRow("after all: the last") << "Z"
                                         << "Miller";
}

void TestDataset::findNearest()
{
    QFETCH(QString, key);
    QFETCH(QString, found);
    test::StoreFixture fx;
    addContact(fx, 1, "Miller");
    addContact(fx, 2, "Baker");
    addContact(fx, 3, "de Vries");
    addContact(fx, 4, "Adams");
    Dataset t(fx.db(), "contacts");
    t.open();
    QVERIFY(t.findNearest(key));
    QCOMPARE(t.text("LastName"), found);
}

void TestDataset::navigationEnds()
{
    test::StoreFixture fx;
    Dataset t(fx.db(), "caltasks");
    t.open();
    // On an empty table first() leaves the dataset at eof with no current record.
    t.first();
    QVERIFY(t.eof());
    QVERIFY(!t.hasCurrent());
    fx.exec("INSERT INTO caltasks (Task) VALUES ('a'), ('b')");
    // Rows inserted behind the dataset appear only after refresh().
    t.refresh();
    QStringList seen;
    for (t.first(); !t.eof(); t.next())
        seen << t.text("Task");
    QCOMPARE(seen, (QStringList{"a", "b"}));
    // next() past the last record sets eof but keeps the last record current.
    QCOMPARE(t.text("Task"), QString("b")); // stays on the last record
    // prior() from here may return false, but if it moves it must land on a.
    QVERIFY(!t.prior() || t.text("Task") == "a");
}

void TestDataset::insertEditPostCancel()
{
    test::StoreFixture fx;
    Dataset t(fx.db(), "caltasks");
    t.open();
    t.insert();
    t.setField("Task", "first");
    QVERIFY(t.post());
    QCOMPARE(countRows(fx, "caltasks"), 1);
    // TaskRecord is filled by the store on post and read back into the current record.
    QVERIFY(t.field("TaskRecord").toInt() > 0);

    QVERIFY(t.edit());
    t.setField("Task", "changed");
    // cancel() drops the unposted change and restores the last posted value.
    t.cancel();
    QCOMPARE(t.text("Task"), QString("first"));

    QVERIFY(t.edit());
    t.setField("Task", "changed");
    QVERIFY(t.post());
    // A second connection sees the committed value.
    QSqlQuery q(fx.db());
    QVERIFY(q.exec("SELECT Task FROM caltasks") && q.next());
    QCOMPARE(q.value(0).toString(), QString("changed"));

    // An insert cancelled before post writes no row, so the count stays at one.
    t.insert();
    t.setField("Task", "never");
    t.cancel();
    QCOMPARE(countRows(fx, "caltasks"), 1);
}

void TestDataset::failedPostWritesNothing()
{
    test::StoreFixture fx;
    fx.exec("INSERT INTO refdocs (RecordName, Memo1) VALUES ('Doc', 'original')");
    Dataset t(fx.db(), "refdocs");
    t.open();
    // A second Doc collides with the stored one on post.
    t.insert();
    t.setField("RecordName", "Doc");
    t.setField("Memo1", "duplicate");
    QVERIFY(!t.post());
    QVERIFY2(t.lastError().contains("UNIQUE"), qPrintable(t.lastError()));
    QVERIFY2(t.lastErrorIsDuplicate(), qPrintable(QString::number(t.lastErrorCode())));
    // A failed post keeps the Insert state and the typed values, so the caller can correct and
    // retry, or cancel.
    QCOMPARE(t.state(), Dataset::State::Insert);
    QCOMPARE(t.text("Memo1"), QString("duplicate"));
    t.cancel();
    // Two rows: the fixture's SetupRecord and the stored Doc, untouched.
    QCOMPARE(countRows(fx, "refdocs"), 2);
    QVERIFY(t.locate("RecordName", "Doc"));
    QCOMPARE(t.text("Memo1"), QString("original"));

    // A width the store refuses fails the same way.
    QVERIFY(t.edit());
    // 81 characters are refused by the store's CHECK on RecordName.
    t.setField("RecordName", QString(81, 'x'));
    QVERIFY(!t.post());
    QVERIFY(t.lastError().contains("CHECK"));
    // The error code is set, but it is not classed as a duplicate.
    QVERIFY(t.lastErrorCode() != 0);
    QVERIFY(!t.lastErrorIsDuplicate());
}

void TestDataset::recordCountCountsInTheStore()
{
    test::StoreFixture fx;
    // RecordNum runs 1 to 3000; every third number (i % 3 = 0) is Trash, giving 1000 Trash and
    // 2000 InBox.
    fx.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO email (RecordNum, MailCategory) SELECT i, CASE WHEN i % 3 = 0 THEN "
            "'Trash' ELSE 'InBox' END FROM n");
    Dataset t(fx.db(), "email");
    t.setFilter("MailCategory = ?", {"InBox"});
    t.setFiltered(true);
    t.open();
    // recordCount reports the filtered total, 2000.
    QCOMPARE(t.recordCount(), 2000);
    t.setFilter("MailCategory = ?", {"Trash"});
    QCOMPARE(t.recordCount(), 1000);
    // After the filter switch rowCount agrees with recordCount.
    QCOMPARE(t.rowCount(), 1000);
}

void TestDataset::deleteMovesToTheNextRecord()
{
    test::StoreFixture fx;
    fx.exec("INSERT INTO caltasks (Task) VALUES ('a'), ('b'), ('c')");
    Dataset t(fx.db(), "caltasks");
    t.open();
    // Position 1 is b, the middle of a, b, c.
    QVERIFY(t.moveTo(1));
    QSignalSpy spy(&t, &Dataset::afterDelete);
    // Deleting b moves to the following record, c, and emits afterDelete once.
    QVERIFY(t.deleteRecord());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(t.text("Task"), QString("c"));
    QVERIFY(t.deleteRecord());
    // With no record after c, the dataset falls back to the preceding one, a.
    QCOMPARE(t.text("Task"), QString("a"));
    QVERIFY(t.deleteRecord());
    QVERIFY(!t.hasCurrent());
    // With no current record left, deleteRecord() returns false.
    QVERIFY(!t.deleteRecord());
}

void TestDataset::eventFilterHook()
{
    test::StoreFixture fx;
    const QDate today = QDate::currentDate();
    // Yesterday's appointment has the later time, so only the date decides the filter.
    fx.exec("INSERT INTO calappts (CalDate, CalTime, Appt) VALUES (?, '09:00:00', 'yesterday'), "
            "(?, '08:00:00', 'today')",
            {today.addDays(-1).toString(Qt::ISODate), today.toString(Qt::ISODate)});
    Dataset t(fx.db(), "calappts");
    QDate selected = today;
    // The hook captures selected by reference and is called on each load, so changing selected and
    // calling refresh() widens the filter.
    t.setFilterHook([&] { return SqlCondition{"CalDate >= ?", {selected.toString(Qt::ISODate)}}; });
    t.setFiltered(true);
    t.open();
    QCOMPARE(column(t, "Appt"), QStringList{"today"});
    selected = today.addDays(-1);
    t.refresh();
    QCOMPARE(column(t, "Appt"), (QStringList{"yesterday", "today"}));
}

void TestDataset::queryWithUnsetParameterFindsNothing()
{
    test::StoreFixture fx;
    fx.exec("INSERT INTO calappts (CalDate, CalTime, Appt) VALUES ('2026-01-01', '08:00:00', "
            "'Dentist Müller'), ('2026-01-02', '08:00:00', 'Lunch')");
    Dataset q(fx.db(), "calappts");
    // The condition uses the named parameter :searchstring and makes backslash the LIKE escape
    // character.
    q.setQueryCondition("UPPER(Appt) LIKE :searchstring ESCAPE '\\'");
    q.open();
    // With searchstring never set, the query matches no row.
    QCOMPARE(q.recordCount(), 0);
    // likeContainsPattern builds the pattern from the search text; the lowercase, non-ASCII search
    // still matches Dentist Müller.
    q.setParam("searchstring", likeContainsPattern("müller"));
    q.refresh();
    QCOMPARE(column(q, "Appt"), QStringList{"Dentist Müller"});
}

void TestDataset::valuesConvertToTheirTypes()
{
    test::StoreFixture fx;
    Dataset t(fx.db(), "email");
    t.open();
    t.insert();
    t.setField("RecordNum", 42);
    t.setField("MailDate", QDate(2026, 12, 12));
    t.setField("MailTime", QTime(14, 5, 9));
    t.setField("Subject", "Hello");
    QVERIFY2(t.post(), qPrintable(t.lastError()));
    // Date and time values read back as a QDate and a QTime equal to those set.
    QCOMPARE(t.field("MailDate").toDate(), QDate(2026, 12, 12));
    QCOMPARE(t.field("MailTime").toTime(), QTime(14, 5, 9));
    // SenderName, never set, reads as an empty string that is not null.
    QCOMPARE(t.field("SenderName").toString(), QString(""));
    QVERIFY(!t.field("SenderName").isNull());
    // A null string is stored as the empty text, not refused as NULL.
    QVERIFY(t.edit());
    t.setField("SenderName", QString());
    QVERIFY2(t.post(), qPrintable(t.lastError()));
    QCOMPARE(t.text("SenderName"), QString(""));

    Dataset a(fx.db(), "mailaccts");
    a.open();
    a.insert();
    // A bool set on DialUp reads back true; ReturnAddress, never set, reads false.
    a.setField("DialUp", true);
    QVERIFY(a.post());
    QCOMPARE(a.field("DialUp").toBool(), true);
    QCOMPARE(a.field("ReturnAddress").toBool(), false);
}

void TestDataset::newRecordHoldsColumnDefaults_data()
{
    QTest::addColumn<QString>("table");
    // One row per table in the schema, named after the table.
    for (const TableDef& t : Schema::tables())
        QTest::newRow(qPrintable(t.name)) << t.name;
}

void TestDataset::newRecordHoldsColumnDefaults()
{
    QFETCH(QString, table);
    const TableDef& def = Schema::table(table);
    test::StoreFixture fx;
    Dataset t(fx.db(), table);
    t.open();
    t.append();
    QStringList given;
    for (const FieldDef& f : def.fields) {
        // Values go only to fields that are required or form the primary key, skipping AutoInc
        // fields that the store numbers itself.
        if (f.type != FieldType::AutoInc && (f.required || f.name == def.primaryKey)) {
            given << f.name;
            t.setField(f.name, sampleValue(f));
        }
    }
    QVERIFY2(t.post(), qPrintable(t.lastError()));

    // Every other column holds what the table itself gives a row that leaves it out.
    const QString quotedTable = '"' + table + '"';
    QSqlQuery info(fx.db());
    QVERIFY(info.exec("PRAGMA table_info(" + quotedTable + ")"));
    int columns = 0;
    while (info.next()) {
        ++columns;
        const QString name = info.value("name").toString();
        // dflt_value is the default expression text as the table declares it, or null when there
        // is none.
        const QVariant declared = info.value("dflt_value");
        if (given.contains(name))
            continue;
        if (declared.isNull()) {
            // Only a key the store numbers has no default.
            QVERIFY2(info.value("pk").toInt() > 0, qPrintable(name));
            continue;
        }
        QSqlQuery q(fx.db());
        // Compares the stored value with the default expression as SQLite evaluates it; IS treats
        // two nulls as equal, and the row is found by the dataset's current rowid.
        QVERIFY(q.exec(QString("SELECT \"%1\" IS (%2), \"%1\", (%2) FROM %3 WHERE rowid = %4")
                           .arg(name, declared.toString(), quotedTable)
                           .arg(t.currentRowId())));
        QVERIFY(q.next());
        QVERIFY2(q.value(0).toBool(),
                 qPrintable(QString("%1: stored %2, default %3")
                                .arg(name, q.value(1).toString(), q.value(2).toString())));
    }
    QCOMPARE(columns, int(def.fields.size()));
}

QTEST_MAIN(TestDataset)
#include "tst_dataset.moc"
