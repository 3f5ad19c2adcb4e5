#include "core/store.h"

#include "core/schema.h"
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

namespace vumo
{

namespace
{

// SQLite's own UPPER folds only ASCII letters; searches must fold every letter.
void unicodeUpper(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int len = sqlite3_value_bytes(argv[0]);
    const QByteArray up = QString::fromUtf8(text, len).toUpper().toUtf8();
    sqlite3_result_text(ctx, up.constData(), int(up.size()), SQLITE_TRANSIENT);
}

// The order of names: every letter compared without regard to case, not only ASCII ones,
// so "émile" and "Émile" sort together and "de Vries" sorts under D. Plain ASCII, the
// common case, is compared in place; the rest of a name from its first other byte on is
// folded by Qt.
int caseFoldCompare(void*, int n1, const void* p1, int n2, const void* p2)
{
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    const int n = qMin(n1, n2);
    int i = 0;
    for (; i < n; ++i) {
        unsigned char x = a[i];
        unsigned char y = b[i];
        if ((x | y) & 0x80)
            break;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + ('a' - 'A'));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i == n)
        return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
    const QString x = QString::fromUtf8(reinterpret_cast<const char*>(a + i), n1 - i);
    const QString y = QString::fromUtf8(reinterpret_cast<const char*>(b + i), n2 - i);
    const int c = x.compare(y, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.data());
    return nullptr;
}

// What every connection to the store needs before it reads or writes a table: the contacts
// indexes are built on the name collation, so a connection without it can't touch them.
void registerFunctions(const QSqlDatabase& db)
{
    sqlite3* h = handleOf(db);
    if (!h)
        throw StoreError(QStringLiteral("The store's connection is not SQLite"));
    sqlite3_create_function_v2(h, "UPPER", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               unicodeUpper, nullptr, nullptr, nullptr);
    if (sqlite3_create_collation_v2(h, "VUMOCASE", SQLITE_UTF8, nullptr, caseFoldCompare,
                                    nullptr) != SQLITE_OK)
        throw StoreError(QString::fromUtf8(sqlite3_errmsg(h)));
}

QString engineError(const QSqlError& e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    return t;
}

QString uriFor(const QString& file, const char* mode)
{
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QLatin1String("?mode=") + QLatin1String(mode);
}

// A store written before an index changed (a new collation, say) gets the index as the
// schema now has it; otherwise the order asked for would be sorted anew on every read.
void alignIndexes(QSqlDatabase& db)
{
    QHash<QString, QString> stored;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index'")))
            throw StoreError(engineError(q.lastError()));
        while (q.next())
            stored.insert(q.value(0).toString(), q.value(1).toString());
    }
    QStringList changes;
    for (const TableDef& t : Schema::tables()) {
        const QStringList sql = t.createIndexSql();
        QStringList names;
        for (const IndexDef& i : t.indexes)
            if (i.inStore)
                names << t.name + QLatin1Char('/') + i.name;
        for (int i = 0; i < sql.size(); ++i) {
            if (stored.value(names[i]) == sql[i])
                continue;
            if (stored.contains(names[i]))
                changes << QStringLiteral("DROP INDEX \"%1\"").arg(names[i]);
            changes << sql[i];
        }
    }
    if (changes.isEmpty())
        return;
    Store::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const QString& s : changes)
            Store::exec(db, s);
        Store::exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// The statements that add the fields a table gained after stores were in use and that
// this store lacks. A missing table gives none: the table check reports it.
QStringList laterFieldStatements(QSqlDatabase& db, const TableDef& t)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    q.addBindValue(t.name);
    if (!q.exec())
        throw StoreError(engineError(q.lastError()));
    QStringList present;
    while (q.next())
        present << q.value(0).toString();
    QStringList out;
    if (present.isEmpty())
        return out;
    for (const FieldDef& f : t.fields) {
        if (f.addedLater && !present.contains(f.name, Qt::CaseInsensitive))
            out << QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2")
                       .arg(t.name, TableDef::columnSql(f));
    }
    return out;
}

QStringList laterFieldStatements(QSqlDatabase& db)
{
    QStringList all;
    for (const TableDef& t : Schema::tables())
        all << laterFieldStatements(db, t);
    return all;
}

// Every table exists with every field and can be read.
void checkTables(QSqlDatabase& db)
{
    for (const TableDef& t : Schema::tables()) {
        // Brackets, not double quotes: SQLite reads an unknown double-quoted name as a
        // string, which would hide a missing field.
        QStringList cols;
        for (const auto& f : t.fields)
            cols << QLatin1Char('[') + f.name + QLatin1Char(']');
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT %1 FROM \"%2\" LIMIT 1")
                        .arg(cols.join(QLatin1Char(',')), t.name)))
            throw StoreError(engineError(q.lastError()));
        q.next();
    }
}

// The tables whose stored definition lacks a field as the schema now defines it (a field
// widened since, say). SQLite keeps each column's definition as written, also for one
// added later, so a current table holds every definition word for word.
std::vector<const TableDef*> tablesToRebuild(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table'")))
        throw StoreError(engineError(q.lastError()));
    QHash<QString, QString> stored;
    while (q.next())
        stored.insert(q.value(0).toString(), q.value(1).toString());
    std::vector<const TableDef*> out;
    for (const TableDef& t : Schema::tables()) {
        const QString sql = stored.value(t.name);
        if (sql.isEmpty())
            continue; // a missing table is refused by checkTables
        for (const FieldDef& f : t.fields) {
            if (!sql.contains(TableDef::columnSql(f, f.name == t.primaryKey))) {
                out.push_back(&t);
                break;
            }
        }
    }
    return out;
}

// SQLite cannot change a column's CHECK in place: the table is made anew from the schema
// and filled with every row under its own rowid, since the order stored is rowid order.
// Runs inside the caller's transaction, so a failure leaves the old table as it was.
void rebuildTable(QSqlDatabase& db, const TableDef& t)
{
    TableDef fresh = t;
    fresh.name = t.name + QLatin1String("_rebuilt");
    QStringList cols;
    bool rowidIsField = false;
    for (const FieldDef& f : t.fields) {
        // Brackets: a field the old table lacks is an error, not a string.
        cols << QLatin1Char('[') + f.name + QLatin1Char(']');
        if (f.type == FieldType::AutoInc ||
            (f.type == FieldType::Integer && f.name == t.primaryKey))
            rowidIsField = true;
    }
    const QString list =
        (rowidIsField ? QString() : QStringLiteral("rowid, ")) + cols.join(QLatin1Char(','));
    try {
        // An auto number goes on from the highest ever given, not the highest kept.
        QVariant sequence;
        QSqlQuery q(db);
        if (q.exec(
                QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'").arg(t.name)) &&
            q.next())
            sequence = q.value(0);
        q.finish();
        Store::exec(db, QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(fresh.name));
        Store::exec(db, fresh.createSql());
        Store::exec(db, QStringLiteral("INSERT INTO \"%1\" (%2) SELECT %2 FROM \"%3\" "
                                       "ORDER BY rowid")
                            .arg(fresh.name, list, t.name));
        Store::exec(db, QStringLiteral("DROP TABLE \"%1\"").arg(t.name));
        Store::exec(db,
                    QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\"").arg(fresh.name, t.name));
        if (sequence.isValid())
            Store::exec(db, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, %1) WHERE "
                                           "name = '%2'")
                                .arg(sequence.toLongLong())
                                .arg(t.name));
        for (const QString& s : t.createIndexSql())
            Store::exec(db, s);
    } catch (const StoreError& e) {
        throw StoreError(QStringLiteral("The table %1 could not be brought to the current layout "
                                        "and was left as it was: %2")
                             .arg(t.name, e.text()));
    }
}

// A store written before fields were added gets them, with the values its rows had in
// effect then, and a table whose fields were widened since is rebuilt to the new widths.
// Adding, rebuilding and checking are one transaction, so a store that is refused (or a
// failure half way) is left as it was.
void addLaterFieldsAndCheck(QSqlDatabase& db)
{
    if (laterFieldStatements(db).isEmpty() && tablesToRebuild(db).empty()) {
        checkTables(db);
        return;
    }
    Store::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // Read again under the lock: another program may have just done it.
        for (const QString& s : laterFieldStatements(db))
            Store::exec(db, s);
        for (const TableDef* t : tablesToRebuild(db))
            rebuildTable(db, *t);
        checkTables(db);
        Store::exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace

void Store::exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw StoreError(engineError(q.lastError()));
}

QSqlDatabase Store::open(const QString& dataDir, const QString& connectionName)
{
    const QString file = QDir(dataDir).filePath(fileName());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    db.setDatabaseName(uriFor(file, "rw"));
    if (!db.open()) {
        const QString err = engineError(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw StoreError(err + QLatin1String(": ") + QDir::toNativeSeparators(file));
    }
    try {
        registerFunctions(db);
        exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
        try {
            addLaterFieldsAndCheck(db);
        } catch (const StoreError& e) {
            throw StoreError(e.text() + QLatin1String(": ") + QDir::toNativeSeparators(file));
        }
        alignIndexes(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return db;
}

void Store::close(const QString& connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QStringList Store::freshSettingsLines()
{
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << QString();
    lines[4] = QStringLiteral("Times New Roman");
    lines[5] = QStringLiteral("12");
    for (int i : {6, 7, 8, 15, 25, 29, 37, 38})
        lines[i] = QStringLiteral("0");
    lines[9] = QStringLiteral("1");
    for (int i : {26, 27, 28, 39})
        lines[i] = QStringLiteral("No");
    return lines;
}

void Store::createFresh(const QString& dataDir)
{
    QDir dir(dataDir);
    if (!dir.exists() && !QDir().mkpath(dir.absolutePath()))
        throw StoreError(QStringLiteral("Cannot create folder %1")
                             .arg(QDir::toNativeSeparators(dir.absolutePath())));
    QFile::setPermissions(dir.absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString file = dir.filePath(fileName());
    if (QFileInfo::exists(file))
        throw StoreError(
            QStringLiteral("A store already exists: %1").arg(QDir::toNativeSeparators(file)));
    const QString tmp = file + QLatin1String(".new");
    QFile::remove(tmp);
    const QString conn = QStringLiteral("vumo-create-%1").arg(quintptr(&file));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(uriFor(tmp, "rwc"));
        try {
            if (!db.open())
                throw StoreError(engineError(db.lastError()));
            registerFunctions(db);
            exec(db, QStringLiteral("BEGIN"));
            for (const TableDef& t : Schema::tables()) {
                exec(db, t.createSql());
                for (const QString& s : t.createIndexSql())
                    exec(db, s);
            }
            for (const char* cat : {"InBox", "OutBox", "Sent", "Trash"})
                exec(db, QStringLiteral("INSERT INTO mailcats (CategoryName) VALUES ('%1')")
                             .arg(QLatin1String(cat)));
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO refdocs (RecordName, Memo1) VALUES (?, ?)"));
            q.addBindValue(QStringLiteral("SetupRecord"));
            q.addBindValue(Settings::join(freshSettingsLines()));
            if (!q.exec())
                throw StoreError(engineError(q.lastError()));
            exec(db, QStringLiteral("COMMIT"));
            db.close();
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(conn);
            QFile::remove(tmp);
            throw;
        }
    }
    QSqlDatabase::removeDatabase(conn);
    QFile::setPermissions(tmp, QFile::ReadOwner | QFile::WriteOwner);
    if (!QFile::rename(tmp, file)) {
        QFile::remove(tmp);
        throw StoreError(QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(file)));
    }
}

int compareNames(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return caseFoldCompare(nullptr, int(x.size()), x.constData(), int(y.size()), y.constData());
}

QString likeContainsPattern(const QString& text)
{
    QString esc;
    esc.reserve(text.size() + 2);
    esc += QLatin1Char('%');
    for (QChar c : text.toUpper()) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            esc += QLatin1Char('\\');
        esc += c;
    }
    esc += QLatin1Char('%');
    return esc;
}

} // namespace vumo
