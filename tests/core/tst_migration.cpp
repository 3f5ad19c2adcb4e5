// Stores written before the accounts gained their connection fields: opening one adds the
// fields with the values the accounts worked with then, once, and keeps every row.
#include "core/schema.h"
#include "core/store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace vumo;

namespace
{

// The accounts table as stores were written before the connection fields.
const char* const OldAccountsSql =
    "CREATE TABLE \"mailaccts\" (\n"
    "  \"PopServer\" TEXT NOT NULL DEFAULT '' CHECK (length(\"PopServer\") <= 24),\n"
    "  \"PopUserName\" TEXT NOT NULL DEFAULT '' CHECK (length(\"PopUserName\") <= 18),\n"
    "  \"PopPassword\" TEXT NOT NULL DEFAULT '' CHECK (length(\"PopPassword\") <= 18),\n"
    "  \"SmtpServer\" TEXT NOT NULL DEFAULT '' CHECK (length(\"SmtpServer\") <= 24),\n"
    "  \"SmtpUserName\" TEXT NOT NULL DEFAULT '' CHECK (length(\"SmtpUserName\") <= 18),\n"
    "  %1"
    "  \"ReturnAddress\" INTEGER NOT NULL DEFAULT 0 CHECK (\"ReturnAddress\" IN (0, 1))\n"
    "  %2)";

// Placed in %1 of OldAccountsSql; its trailing comma and newline put ReturnAddress after it, and
// leaving it out builds a table without DialUp.
const char* const DialUpSql =
    "\"DialUp\" INTEGER NOT NULL DEFAULT 0 CHECK (\"DialUp\" IN (0, 1)),\n";

// One account row; dialUp is bound as 1 or 0 to meet the CHECK on DialUp.
struct Account {
    QString pop, popUser, popPassword, smtp, smtpUser;
    bool dialUp;
};

// Two rows covering DialUp 1 and 0 and an empty password.
const QList<Account> OldAccounts{
    {"pop.one.example", "jane", "3A7B9C", "smtp.one.example", "jane", true},
    {"pop.two.example", "joe", "", "smtp.two.example", "joe.b", false},
};

// One query's rows, each as its values joined by "|".
QStringList rows(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    // A failed query ends the whole test run through qFatal instead of failing one check.
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QStringList out;
    while (q.next()) {
        QStringList values;
        // Each value goes through toString, so a null becomes an empty field between the bars.
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

QStringList columnsOf(const QSqlDatabase& db)
{
    // One string per column in declaration order, as name|type|notnull|default, e.g.
    // PopPort|INTEGER|1|110; notnull is quoted so SQLite reads it as the column name.
    return rows(db, "SELECT name, type, \"notnull\", dflt_value FROM "
                    "pragma_table_info('mailaccts') ORDER BY cid");
}

int schemaVersion(const QSqlDatabase& db)
{
    // SQLite increments schema_version on every schema change, so an unchanged number means the
    // layout was not touched.
    return rows(db, "PRAGMA schema_version").value(0).toInt();
}

} // namespace

class TstMigration : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oldStoreGainsFieldsAndKeepsRows_data();
    void oldStoreGainsFieldsAndKeepsRows();
    void secondOpenChangesNothing();
    void freshStoreHasTheFields();
    void refusedStoreIsLeftAsItWas();
    void narrowStoreIsWidenedKeepingEveryRow();
    void failedWideningLeavesTheOldTable();

private:
    // A fresh store whose accounts table is put back to the old layout (with the extra
    // column definitions given) and filled with OldAccounts.
    void writeOldStore(const QString& dir, const QString& extraColumns = {},
                       bool withDialUp = true);
    // The accounts table's layout in a fresh store.
    QStringList freshColumns();
    // Counts the connections writeOldStore opens, so each call uses a distinct name: old-1, old-2
    // and so on.
    int m_conn = 0;
};

void TstMigration::writeOldStore(const QString& dir, const QString& extraColumns, bool withDialUp)
{
    // Starts from a complete fresh store, then replaces only mailaccts with the old layout.
    Store::createFresh(dir);
    const QString conn = QStringLiteral("old-%1").arg(++m_conn);
    {
        // A plain connection: the store's own open would add the fields.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", conn);
        db.setDatabaseName(dir + "/" + Store::fileName());
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The fresh table has to go before the old layout can be created under the same name.
        QVERIFY(q.exec("DROP TABLE mailaccts"));
        // %1 gets the DialUp definition or nothing; %2 gets the extra columns, which callers begin
        // with a comma.
        const QString sql =
            QString::fromLatin1(OldAccountsSql)
                .arg(withDialUp ? QString::fromLatin1(DialUpSql) : QString(), extraColumns);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        for (const Account& a : OldAccounts) {
            // The two statements differ only in whether DialUp is named and bound.
            q.prepare(withDialUp ? "INSERT INTO mailaccts (PopServer, PopUserName, PopPassword, "
                                   "SmtpServer, SmtpUserName, DialUp) VALUES (?, ?, ?, ?, ?, ?)"
                                 : "INSERT INTO mailaccts (PopServer, PopUserName, PopPassword, "
                                   "SmtpServer, SmtpUserName) VALUES (?, ?, ?, ?, ?)");
            for (const QString& v : {a.pop, a.popUser, a.popPassword, a.smtp, a.smtpUser})
                q.addBindValue(v);
            if (withDialUp)
                q.addBindValue(a.dialUp ? 1 : 0);
            // QVERIFY here returns only from this helper, so callers check
            // QTest::currentTestFailed() afterwards.
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        db.close();
    }
    // The QSqlDatabase handle left scope above, so the connection can be removed while nothing
    // still uses it.
    QSqlDatabase::removeDatabase(conn);
}

QStringList TstMigration::freshColumns()
{
    QTemporaryDir dir;
    Store::createFresh(dir.path());
    QStringList columns;
    {
        // Opened in an inner scope so the handle is released before Store::close drops the
        // connection.
        QSqlDatabase db = Store::open(dir.path(), "fresh-layout");
        columns = columnsOf(db);
    }
    Store::close("fresh-layout");
    return columns;
}

void TstMigration::oldStoreGainsFieldsAndKeepsRows_data()
{
    QTest::addColumn<QString>("extraColumns");
    QTest::addColumn<QString>("expectedPopSecurity");
    // Without extra columns the migration supplies every new field, PopSecurity 0 included; in the
    // half-way store SQLite already filled PopSecurity with 2 on the existing rows, and the
    // migration keeps that 2.
    QTest::newRow("before the fields") << ""
                                       << "0";
    // A store where only the first field had been added (value 2 set for every row).
    QTest::newRow("half way") << ",\"PopSecurity\" INTEGER NOT NULL DEFAULT 2"
                              << "2";
}

void TstMigration::oldStoreGainsFieldsAndKeepsRows()
{
    QFETCH(QString, extraColumns);
    QFETCH(QString, expectedPopSecurity);
    QTemporaryDir dir;
    writeOldStore(dir.path(), extraColumns);
    // A failure inside writeOldStore only returned from the helper, so the test stops here.
    if (QTest::currentTestFailed())
        return;
    {
        QSqlDatabase db = Store::open(dir.path(), "migrated");
        const QStringList got =
            rows(db, "SELECT PopServer, PopUserName, PopPassword, SmtpServer, SmtpUserName, "
                     "DialUp, ReturnAddress, PopSecurity, PopPort, SmtpSecurity, SmtpPort, "
                     "SmtpLogin, SmtpPassword, CaFile FROM mailaccts ORDER BY rowid");
        QStringList expected;
        // Each old account keeps its five texts and DialUp, and gains ReturnAddress 0, PopSecurity
        // as expected, PopPort 110, SmtpSecurity 0, SmtpPort 25, SmtpLogin 0 and empty
        // SmtpPassword and CaFile.
        for (const Account& a : OldAccounts)
            expected << QStringList{a.pop,
                                    a.popUser,
                                    a.popPassword,
                                    a.smtp,
                                    a.smtpUser,
                                    a.dialUp ? "1" : "0",
                                    "0",
                                    expectedPopSecurity,
                                    "110",
                                    "0",
                                    "25",
                                    "0",
                                    "",
                                    ""}
                            .join('|');
        QCOMPARE(got, expected);
        // Only the store without extras can match the fresh layout; the half-way store declares
        // PopSecurity with default 2, not 0.
        if (extraColumns.isEmpty())
            QCOMPARE(columnsOf(db), freshColumns());
        // Rows written later get the same values when they name none of the fields.
        QSqlQuery q(db);
        // A new row naming only PopServer.
        QVERIFY(q.exec("INSERT INTO mailaccts (PopServer) VALUES ('pop.three')"));
        QCOMPARE(rows(db, "SELECT PopPort, SmtpPort, SmtpLogin FROM mailaccts WHERE "
                          "PopServer = 'pop.three'"),
                 QStringList{"110|25|0"});
        // The new fields keep their rules.
        QVERIFY(!q.exec("UPDATE mailaccts SET SmtpSecurity = 3"));
        // PopPort 70000 is refused like SmtpSecurity 3, while 65535 and 2 are accepted in
        // narrowStoreIsWidenedKeepingEveryRow.
        QVERIFY(!q.exec("UPDATE mailaccts SET PopPort = 70000"));
    }
    Store::close("migrated");
}

void TstMigration::secondOpenChangesNothing()
{
    QTemporaryDir dir;
    writeOldStore(dir.path());
    if (QTest::currentTestFailed())
        return;
    int version = 0;
    QStringList columns, data;
    {
        QSqlDatabase db = Store::open(dir.path(), "first");
        // Version, layout and data after the first open, which performs the migration.
        version = schemaVersion(db);
        columns = columnsOf(db);
        data = rows(db, "SELECT * FROM mailaccts ORDER BY rowid");
    }
    Store::close("first");
    {
        QSqlDatabase db = Store::open(dir.path(), "second");
        // Any change of the layout would have moved the schema version.
        QCOMPARE(schemaVersion(db), version);
        QCOMPARE(columnsOf(db), columns);
        QCOMPARE(rows(db, "SELECT * FROM mailaccts ORDER BY rowid"), data);
    }
    Store::close("second");
}

void TstMigration::freshStoreHasTheFields()
{
    const QStringList columns = freshColumns();
    const QStringList added{
        "PopSecurity|INTEGER|1|0", "PopPort|INTEGER|1|110", "SmtpSecurity|INTEGER|1|0",
        "SmtpPort|INTEGER|1|25",   "SmtpLogin|INTEGER|1|0", "SmtpPassword|TEXT|1|''",
        "CaFile|TEXT|1|''",
    };
    // mid(7) skips the seven columns of the old layout, PopServer through ReturnAddress, leaving
    // the added ones in order; text defaults read back with their quotes.
    QCOMPARE(columns.mid(7), added);
}

void TstMigration::refusedStoreIsLeftAsItWas()
{
    // A store that lacks an original field is refused; the fields that could be added are
    // not left behind in it.
    QTemporaryDir dir;
    // With withDialUp false the old table has only six columns and no DialUp.
    writeOldStore(dir.path(), {}, false);
    if (QTest::currentTestFailed())
        return;
    QString text;
    try {
        // Store::open is expected to throw StoreError; reaching QFAIL means it opened.
        Store::open(dir.path(), "refused");
        QFAIL("opened a store without DialUp");
    } catch (const StoreError& e) {
        text = e.text();
    }
    QVERIFY2(text.contains("no such column: DialUp"), qPrintable(text));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "look");
        db.setDatabaseName(dir.path() + "/" + Store::fileName());
        QVERIFY(db.open());
        // Still six columns and both rows: nothing the failed open added remains.
        QCOMPARE(columnsOf(db).size(), 6);
        QCOMPARE(rows(db, "SELECT COUNT(*) FROM mailaccts"), QStringList{"2"});
        db.close();
    }
    QSqlDatabase::removeDatabase("look");
}

namespace
{

// The definitions of the fields added later, as a store of the previous version holds them.
QString laterColumnsSql()
{
    QString sql;
    // The column SQL of each addedLater field, each preceded by a comma, ready for %2 of
    // OldAccountsSql.
    for (const FieldDef& f : Schema::table("mailaccts").fields)
        if (f.addedLater)
            sql += ",\n  " + TableDef::columnSql(f);
    return sql;
}

QString storedSql(const QSqlDatabase& db)
{
    // The CREATE TABLE text SQLite keeps for mailaccts, or an empty string if the table is
    // missing.
    return rows(db, "SELECT sql FROM sqlite_master WHERE name = 'mailaccts'").value(0);
}

} // namespace

void TstMigration::narrowStoreIsWidenedKeepingEveryRow()
{
    // A store of the previous version: every field, the narrow widths. One row has every
    // field at its old maximum; rowids have a gap and were not given in order.
    QTemporaryDir dir;
    // The narrow base columns plus every later field, as a store of the previous version has them.
    writeOldStore(dir.path(), laterColumnsSql());
    if (QTest::currentTestFailed())
        return;
    const QString all = "SELECT rowid, * FROM mailaccts ORDER BY rowid";
    QStringList before;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "narrow");
        db.setDatabaseName(dir.path() + "/" + Store::fileName());
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.prepare("INSERT INTO mailaccts (rowid, PopServer, PopUserName, PopPassword, "
                  "SmtpServer, SmtpUserName, DialUp, ReturnAddress, PopSecurity, PopPort, "
                  "SmtpSecurity, SmtpPort, SmtpLogin, SmtpPassword, CaFile) "
                  "VALUES (?, ?, ?, ?, ?, ?, 1, 1, 2, 65535, 2, 65535, 1, ?, ?)");
        // Bound in placeholder order: rowid 9, the five texts at their old maximums (PopUserName
        // is 17 letters plus é, 18 characters), then SmtpPassword at 130 and CaFile at 4095 plus
        // é; the é checks that widths count characters.
        for (const QVariant& v :
             {QVariant(9), QVariant(QString(24, 'p')), QVariant(QString(17, 'u') + u'\u00e9'),
              QVariant(QString(18, 'F')), QVariant(QString(24, 's')), QVariant(QString(18, 'v')),
              QVariant(QString(130, 'A')), QVariant(QString(4095, 'c') + u'\u00e9')})
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // Row 5 is added after row 9, so the rowids are 1, 2, 5 and 9, with gaps and out of
        // insertion order.
        QVERIFY(q.exec("INSERT INTO mailaccts (rowid, PopServer) VALUES (5, 'pop.five')"));
        // 19 characters exceed the old PopUserName width of 18.
        QVERIFY(!q.exec(QString("UPDATE mailaccts SET PopUserName = '%1' WHERE rowid = 5")
                            .arg(QString(19, 'x'))));
        before = rows(db, all);
        db.close();
    }
    QSqlDatabase::removeDatabase("narrow");
    // The two old accounts, row 9 and row 5.
    QCOMPARE(before.size(), 4);

    QString freshSql;
    {
        QTemporaryDir freshDir;
        Store::createFresh(freshDir.path());
        QSqlDatabase db = Store::open(freshDir.path(), "fresh-sql");
        // The fresh store's CREATE text, which the widened table must equal.
        freshSql = storedSql(db);
    }
    Store::close("fresh-sql");

    {
        QSqlDatabase db = Store::open(dir.path(), "widened");
        // Every row, rowids included, survives the rebuild.
        QCOMPARE(rows(db, all), before);
        QCOMPARE(columnsOf(db), freshColumns());
        QCOMPARE(storedSql(db), freshSql);
        QSqlQuery q(db);
        // The new widths hold, one more character is refused.
        const QList<QPair<QString, int>> widths{{"PopServer", 255},   {"SmtpServer", 255},
                                                {"PopUserName", 255}, {"SmtpUserName", 255},
                                                {"PopPassword", 130}, {"SmtpPassword", 130}};
        // Each field takes exactly its new width on row 5 and refuses one character more.
        for (const auto& [field, width] : widths) {
            QVERIFY2(q.exec(QString("UPDATE mailaccts SET %1 = '%2' WHERE rowid = 5")
                                .arg(field, QString(width, 'x'))),
                     qPrintable(field));
            QVERIFY2(!q.exec(QString("UPDATE mailaccts SET %1 = '%2' WHERE rowid = 5")
                                 .arg(field, QString(width + 1, 'x'))),
                     qPrintable(field));
        }
        // New rows come after the highest rowid kept.
        QVERIFY(q.exec("INSERT INTO mailaccts (PopServer) VALUES ('pop.new')"));
        // The highest kept rowid is 9, so the next row gets 10.
        QCOMPARE(rows(db, "SELECT rowid FROM mailaccts WHERE PopServer = 'pop.new'"),
                 QStringList{"10"});
    }
    Store::close("widened");
}

void TstMigration::failedWideningLeavesTheOldTable()
{
    // A damaged store: a value the table's rules do not allow. The rebuild cannot copy it;
    // the store is refused with the reason and its table is left narrow, with every row.
    QTemporaryDir dir;
    // The default 7 fills PopSecurity on both rows, a value the rebuilt table refuses.
    writeOldStore(dir.path(), ",\"PopSecurity\" INTEGER NOT NULL DEFAULT 7");
    if (QTest::currentTestFailed())
        return;
    QString text;
    try {
        Store::open(dir.path(), "damaged");
        QFAIL("opened a store that could not be widened");
    } catch (const StoreError& e) {
        text = e.text();
    }
    // The reason names the table and carries SQLite's CHECK failure text.
    QVERIFY2(text.contains("mailaccts") && text.contains("CHECK constraint failed"),
             qPrintable(text));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "look-damaged");
        db.setDatabaseName(dir.path() + "/" + Store::fileName());
        QVERIFY(db.open());
        // Eight columns: the five texts, DialUp, ReturnAddress and the added PopSecurity.
        QCOMPARE(columnsOf(db).size(), 8);
        // The old width of 18 is still in the table's CREATE text.
        QVERIFY(storedSql(db).contains("length(\"PopUserName\") <= 18"));
        QCOMPARE(rows(db, "SELECT PopServer, PopSecurity FROM mailaccts ORDER BY rowid"),
                 (QStringList{"pop.one.example|7", "pop.two.example|7"}));
        // No object with rebuilt in its name is left in the schema.
        QCOMPARE(rows(db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%rebuilt%'"),
                 QStringList{"0"});
        db.close();
    }
    QSqlDatabase::removeDatabase("look-damaged");
}

QTEST_GUILESS_MAIN(TstMigration)
#include "tst_migration.moc"
