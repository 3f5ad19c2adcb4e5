/*
 * Keeps the settings memo as a list of lines in two copies: the working lines and the lines last
 * stored. load reads and splits the memo, setLine and cancel change the working copy and emit
 * lineChanged for each line that differs, and post writes the joined lines back in one transaction
 * before making them the stored copy. nextCounter chains integer, setLine and post, so a counter
 * value is committed before the caller uses it.
 */
#include "core/settings.h"

#include "core/store.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace vumo
{

ConversionError::ConversionError(const QString& value)
    : std::runtime_error(
          QStringLiteral("'%1' is not a valid integer value").arg(value).toStdString())
{
}

Settings::Settings(QSqlDatabase db, QObject* parent) : QObject(parent), m_db(std::move(db)) {}

// For example, ["a","b"] gives "a\r\nb\r\n", and an empty list gives empty text.
QString Settings::join(const QStringList& lines)
{
    // Every line ends with a line break, as a memo's text does.
    QString out;
    for (const QString& l : lines)
        out += l + QLatin1String("\r\n");
    return out;
}

// CR LF and lone CR both count as breaks. For example, "a\r\nb\r\n" gives ["a","b"], and "a\n\n"
// gives ["a",""].
QStringList Settings::split(const QString& memo)
{
    if (memo.isEmpty())
        return {};
    QString text = memo;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A memo that ends with a line break has no further (empty) line.
    if (lines.size() > 1 && lines.last().isEmpty() && text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

// When there is a read error or no record, the lines stay empty and the stored copy matches them,
// so isModified is false.
bool Settings::load()
{
    m_error.clear();
    m_lines.clear();
    m_hasRecord = false;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT Memo1 FROM refdocs WHERE RecordName = ?"));
    q.addBindValue(recordName());
    if (!q.exec()) {
        m_error = q.lastError().databaseText();
    } else if (q.next()) {
        m_hasRecord = true;
        m_lines = split(q.value(0).toString());
    }
    m_stored = m_lines;
    return m_hasRecord;
}

QString Settings::line(int n) const
{
    return n >= 0 && n < m_lines.size() ? m_lines[n] : QString();
}

void Settings::setLine(int n, const QString& value)
{
    if (n < 0)
        return;
    while (m_lines.size() <= n)
        m_lines.append(QString());
    if (m_lines[n] == value)
        return;
    m_lines[n] = value;
    Q_EMIT lineChanged(n);
}

// Surrounding spaces are ignored, so " 12 " reads as 12.
int Settings::integer(int n) const
{
    const QString v = line(n);
    bool ok = false;
    const int i = v.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError(v);
    return i;
}

// At INT_MAX there is no next value. A failed post puts the old text back, which emits lineChanged
// again.
int Settings::nextCounter(int n)
{
    const int current = integer(n);
    if (current == std::numeric_limits<int>::max())
        throw StoreError(QStringLiteral("No record number is left after %1").arg(current));
    const int value = current + 1;
    const QString old = line(n);
    setLine(n, QString::number(value));
    if (!post()) {
        setLine(n, old);
        throw StoreError(m_error);
    }
    return value;
}

// Padding to MinLines means every stored memo holds at least 150 lines, and after a successful
// post the working copy holds the padded lines too.
bool Settings::post()
{
    m_error.clear();
    if (!m_hasRecord) {
        m_error = QStringLiteral("The settings record is missing.");
        return false;
    }
    QStringList lines = m_lines;
    while (lines.size() < MinLines)
        lines.append(QString());
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE refdocs SET Memo1 = ? WHERE RecordName = ?"));
    q.addBindValue(join(lines));
    q.addBindValue(recordName());
    if (!m_db.transaction() || !q.exec() || !m_db.commit()) {
        // If the query holds no error, the failure came from beginning or committing the
        // transaction, so the database's error is used.
        m_error = q.lastError().databaseText();
        if (m_error.isEmpty())
            m_error = m_db.lastError().databaseText();
        m_db.rollback();
        return false;
    }
    m_lines = lines;
    m_stored = lines;
    Q_EMIT posted();
    return true;
}

// Compares index by index up to the longer list's length, reading absent lines as empty. Lines
// that were only padding therefore emit no signal.
void Settings::cancel()
{
    if (m_lines == m_stored)
        return;
    const QStringList old = m_lines;
    m_lines = m_stored;
    for (int i = 0; i < qMax(old.size(), m_lines.size()); ++i)
        if (old.value(i) != m_lines.value(i))
            Q_EMIT lineChanged(i);
}

} // namespace vumo
