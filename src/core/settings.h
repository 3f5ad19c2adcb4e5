// The settings record: the memo of the refdocs record "SetupRecord", one setting a line,
// numbered from 0. This object is the working copy for the whole run.
#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <stdexcept>

namespace vumo
{

// A line read as a number that does not hold one. what() is the text the user sees.
class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString& value);
    QString text() const { return QString::fromUtf8(what()); }
};

class Settings : public QObject
{
    Q_OBJECT
public:
    static constexpr int MinLines = 150;
    static QString recordName() { return QStringLiteral("SetupRecord"); }

    explicit Settings(QSqlDatabase db, QObject* parent = nullptr);

    // Reads the record. Without one every line reads as empty and posts have nowhere to go;
    // returns false then (or when the store cannot be read: see lastError()).
    bool load();
    bool hasRecord() const { return m_hasRecord; }

    int lineCount() const { return int(m_lines.size()); }
    QStringList lines() const { return m_lines; }
    // A line the record does not hold reads as empty text.
    QString line(int n) const;
    // Writing beyond the end first extends the record with empty lines.
    void setLine(int n, const QString& value);

    bool yes(int n) const { return line(n) == QLatin1String("Yes"); }
    bool on(int n) const { return line(n) == QLatin1String("1"); }
    void setYes(int n, bool v) { setLine(n, v ? QStringLiteral("Yes") : QStringLiteral("No")); }
    void setOn(int n, bool v) { setLine(n, v ? QStringLiteral("1") : QStringLiteral("0")); }
    // The line as an integer; throws ConversionError when it is not one (an empty line too).
    int integer(int n) const;

    // Record counters (line 8 contacts, line 29 mail): reads the line as an integer, writes
    // the value + 1 back and posts the record before the caller stores its new record.
    // Throws ConversionError for a line that is not a number, StoreError when the post fails.
    int nextCounter(int n);

    // Stores every line written since the last post or cancel, committed before it returns.
    bool post();
    // Returns the lines to the stored text.
    void cancel();
    bool isModified() const { return m_lines != m_stored; }
    QString lastError() const { return m_error; }

    // Text form of the lines in the record.
    static QString join(const QStringList& lines);
    static QStringList split(const QString& memo);

Q_SIGNALS:
    void lineChanged(int n);
    void posted();

private:
    QSqlDatabase m_db;
    QStringList m_lines;
    QStringList m_stored;
    bool m_hasRecord = false;
    QString m_error;
};

} // namespace vumo
