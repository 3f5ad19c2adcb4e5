#include "core/store.h"

#include "core/schema.h"
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.data());
    return nullptr;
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
        if (sqlite3* h = handleOf(db))
            sqlite3_create_function_v2(h, "UPPER", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       unicodeUpper, nullptr, nullptr, nullptr);
        exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
        for (const TableDef& t : Schema::tables()) {
            // Brackets, not double quotes: SQLite reads an unknown double-quoted name as a
            // string, which would hide a missing field.
            QStringList cols;
            for (const auto& f : t.fields)
                cols << QLatin1Char('[') + f.name + QLatin1Char(']');
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT %1 FROM \"%2\" LIMIT 1")
                            .arg(cols.join(QLatin1Char(',')), t.name)))
                throw StoreError(engineError(q.lastError()) + QLatin1String(": ") +
                                 QDir::toNativeSeparators(file));
            q.next();
        }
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
