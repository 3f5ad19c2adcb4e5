// The data store: one SQLite file Data/vumo.db holding the nine tables.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vumo
{

class StoreError : public std::exception
{
public:
    explicit StoreError(QString text) : m_text(std::move(text)), m_bytes(m_text.toUtf8()) {}
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_bytes.constData(); }

private:
    QString m_text;
    QByteArray m_bytes;
};

class Store
{
public:
    static QString fileName() { return QStringLiteral("vumo.db"); }

    // Opens dataDir/vumo.db read-write without creating anything, adds the fields a store
    // written before them lacks (FieldDef::addedLater, one transaction), then checks that
    // the nine tables exist with their fields and can be read. Throws StoreError with the
    // engine's text when any of that fails.
    static QSqlDatabase open(const QString& dataDir, const QString& connectionName);
    static void close(const QString& connectionName);

    // Writes a fresh empty store into dataDir (created when missing, readable by the user
    // only): the nine tables, the four fixed mail folders and a settings record holding the
    // values a new installation starts with. Refuses to touch an existing store.
    static void createFresh(const QString& dataDir);

    // The settings lines a new installation starts with (150 lines).
    static QStringList freshSettingsLines();

    // Runs one statement; throws StoreError on failure.
    static void exec(QSqlDatabase& db, const QString& sql);
};

// A LIKE pattern that finds text anywhere, case-insensitively, with "%" and "_" typed by
// the user taken literally. Use with "LIKE :p ESCAPE '\'".
QString likeContainsPattern(const QString& text);

// The order of names in the store's indexes (collation VUMOCASE): every letter compared
// without regard to case. Negative, zero or positive, like strcmp.
int compareNames(const QString& a, const QString& b);

} // namespace vumo
