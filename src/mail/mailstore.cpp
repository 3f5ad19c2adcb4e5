#include "mail/mailstore.h"

#include "core/dataset.h"
#include "core/settings.h"
#include "core/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace vumo
{

namespace
{

const QString kInBox = QStringLiteral("InBox");

// The record keeps a fixed number of characters; a cut never splits a surrogate pair.
QString cut(const QString& text, int width)
{
    // Example: width 30 and a 31-character text whose character at index 29 is a high surrogate
    // gives n = 29. That keeps 29 characters rather than half a pair.
    if (text.size() <= width)
        return text;
    int n = width;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Work on the caller's table that must not show: its filter and current record are put
// back when the work is done.
class ViewKeeper
{
public:
    // The current record is remembered by its RecordNum, not its position, so it can be found
    // again after the filter has changed.
    explicit ViewKeeper(Dataset* t)
        : m_t(t), m_sql(t->filter()), m_params(t->filterParams()), m_filtered(t->filtered()),
          m_num(t->hasCurrent() ? t->field(QStringLiteral("RecordNum")) : QVariant())
    {
    }
    // An unposted edit is cancelled first, so restoring the filter and locating the old record
    // never carry a half-made change. The filter is set again only when it differs from the saved
    // one.
    ~ViewKeeper()
    {
        if (m_t->isEditing())
            m_t->cancel();
        if (m_t->filter() != m_sql || m_t->filterParams() != m_params)
            m_t->setFilter(m_sql, m_params);
        m_t->setFiltered(m_filtered);
        if (m_num.isValid() && !m_num.isNull())
            m_t->locate(QStringLiteral("RecordNum"), m_num);
    }
    ViewKeeper(const ViewKeeper&) = delete;
    ViewKeeper& operator=(const ViewKeeper&) = delete;

private:
    Dataset* m_t;
    QString m_sql;
    QVariantList m_params;
    bool m_filtered;
    QVariant m_num;
};

} // namespace

QStringList MailStore::fixedFolders()
{
    return {kInBox, QStringLiteral("OutBox"), QStringLiteral("Sent"), QStringLiteral("Trash")};
}

bool MailStore::isFixedFolder(const QString& name)
{
    return fixedFolders().contains(name);
}

MailStore::MailStore(Dataset* email, Dataset* folders, Settings* settings, QString mailDir)
    : m_email(email), m_folders(folders), m_settings(settings), m_mailDir(std::move(mailDir)),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    // The trailing slash lets messagePath simply append the file name, e.g. "Mail" becomes "Mail/"
    // + mailFileName(7).
    if (!m_mailDir.endsWith(QLatin1Char('/')))
        m_mailDir += QLatin1Char('/');
}

MailStore::MailStore(QSqlDatabase db, Dataset* email, Dataset* folders, Settings* settings,
                     QString mailDir)
    : MailStore(email, folders, settings, std::move(mailDir))
{
    // The private dataset opens the email table over the given connection, so writes leave the
    // caller's filter and current record as they are.
    m_db = std::move(db);
    m_private = std::make_unique<Dataset>(m_db, QStringLiteral("email"));
    m_private->setIndexName(QString());
    m_private->open();
}

MailStore::~MailStore() = default;

void MailStore::setClock(std::function<QDateTime()> clock)
{
    // An empty function is replaced by the current local time, so m_clock can always be called.
    m_clock = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
}

QString MailStore::messagePath(qint64 recordNum) const
{
    return m_mailDir + mailFileName(recordNum);
}

MailStore::Record MailStore::receivedRecord(const TmsMessage& message)
{
    Record r;
    r.folder = kInBox;
    r.senderName = message.from.name;
    r.senderAddress = message.from.address;
    r.subject = message.subject.isEmpty() ? QStringLiteral("(no subject)") : message.subject;
    const QDateTime sent = message.dateTime();
    // An unreadable or missing Date leaves `when` invalid, and postRecord then stamps the record
    // with the clock.
    if (sent.isValid())
        r.when = sent.toLocalTime();
    return r;
}

MailStore::Record MailStore::outgoingRecord(const TmsMessage& message, const QString& folder,
                                            const QDateTime& when)
{
    Record r;
    r.folder = folder;
    r.senderAddress = message.to.isEmpty() ? QString() : message.to.first().address;
    r.subject = message.subject;
    r.when = when;
    return r;
}

Dataset* MailStore::writer() const
{
    return m_private ? m_private.get() : m_email;
}

bool MailStore::postRecord(qint64 recordNum, const Record& record, QString* error)
{
    // The keeper is needed only when writing through the caller's dataset; the private one has no
    // view to protect.
    std::optional<ViewKeeper> keep;
    if (!m_private)
        keep.emplace(m_email);
    Dataset* t = writer();
    // A pending edit is posted before append; if that post fails, nothing is appended.
    if (t->isEditing() && !t->post()) {
        setError(error, t->lastError());
        return false;
    }
    const QDateTime when = record.when.isValid() ? record.when : m_clock();
    const QTime time = when.time();
    t->append();
    t->setField(QStringLiteral("RecordNum"), recordNum);
    t->setField(QStringLiteral("MailCategory"), record.folder);
    t->setField(QStringLiteral("SenderName"), cut(record.senderName, SenderNameWidth));
    t->setField(QStringLiteral("SenderAddress"), cut(record.senderAddress, SenderAddressWidth));
    t->setField(QStringLiteral("MailDate"), when.date());
    // Milliseconds are dropped: 10:15:30.250 is stored as 10:15:30.
    t->setField(QStringLiteral("MailTime"), QTime(time.hour(), time.minute(), time.second()));
    t->setField(QStringLiteral("Subject"), cut(record.subject, SubjectWidth));
    // Cancelling removes the appended record, so a failed post leaves no partial row.
    if (!t->post()) {
        setError(error, t->lastError());
        t->cancel();
        return false;
    }
    return true;
}

std::optional<qint64> MailStore::file(const TmsMessage& message, const Record& record,
                                      QString* error)
{
    // The same bounds as addFolder: a name of 1 to 12 characters.
    if (record.folder.isEmpty() || record.folder.size() > FolderNameWidth) {
        setError(error, QStringLiteral("Not a mail folder: \"%1\"").arg(record.folder));
        return std::nullopt;
    }
    QDir dir(m_mailDir);
    if (!dir.exists()) {
        if (!QDir().mkpath(dir.absolutePath())) {
            setError(error, QStringLiteral("Cannot create folder %1")
                                .arg(QDir::toNativeSeparators(dir.absolutePath())));
            return std::nullopt;
        }
        // Permissions are set only on a folder made here; an existing folder is left as it is.
        QFile::setPermissions(dir.absolutePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The number is posted before anything else is written, so it is never handed out
    // twice. A file already under that number (a counter set back by hand) is never
    // overwritten: the next number is taken instead.
    qint64 num = 0;
    QString path;
    try {
        // Each pass takes a fresh number. Numbers 0 through 1000 of tries are checked, so at most
        // 1001 numbers are used up before giving up. isSymLink catches a dangling link, which
        // exists() reports as absent.
        for (int tries = 0;; ++tries) {
            num = m_settings->nextCounter(CounterLine);
            path = messagePath(num);
            if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
                break;
            if (tries >= 1000) {
                setError(error, QStringLiteral("No free message number after %1").arg(num));
                return std::nullopt;
            }
        }
    } catch (const ConversionError& e) {
        setError(error, e.text());
        return std::nullopt;
    } catch (const StoreError& e) {
        setError(error, e.text());
        return std::nullopt;
    }

    QString err;
    if (!message.saveToFile(path, &err)) {
        setError(error, err);
        return std::nullopt;
    }

    // The record is posted only after the file is fully saved, so a listed record always has its
    // file.
    if (!postRecord(num, record, &err)) {
        // A file without its record would never be listed: take it away again.
        QFile::remove(path);
        setError(error, err);
        return std::nullopt;
    }
    return num;
}

bool MailStore::moveMessage(qint64 recordNum, const QString& folder,
                            const std::optional<QDateTime>& when, QString* error)
{
    if (folder.isEmpty() || folder.size() > FolderNameWidth) {
        setError(error, QStringLiteral("Not a mail folder: \"%1\"").arg(folder));
        return false;
    }
    std::optional<ViewKeeper> keep;
    if (!m_private) {
        keep.emplace(m_email);
        // Unfiltered so that locate finds the message even when the caller's filter hides it; the
        // keeper restores the filter on return.
        m_email->setFiltered(false);
    }
    Dataset* t = writer();
    if (!t->locate(QStringLiteral("RecordNum"), recordNum)) {
        setError(error, QStringLiteral("Message %1 is not in the mail table").arg(recordNum));
        return false;
    }
    if (!t->edit()) {
        setError(error, t->lastError());
        return false;
    }
    t->setField(QStringLiteral("MailCategory"), folder);
    // Without a time, only the folder changes, and the old date and time stay.
    if (when) {
        const QTime time = when->time();
        t->setField(QStringLiteral("MailDate"), when->date());
        t->setField(QStringLiteral("MailTime"), QTime(time.hour(), time.minute(), time.second()));
    }
    if (!t->post()) {
        setError(error, t->lastError());
        t->cancel();
        return false;
    }
    return true;
}

int MailStore::messageCount(const QString& folder) const
{
    // With a connection, the count is read directly by SQL, leaving every dataset untouched. A
    // failed query counts as 0.
    if (m_db.isValid()) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM email WHERE MailCategory = ?"));
        q.addBindValue(folder);
        return q.exec() && q.next() ? q.value(0).toInt() : 0;
    }
    // Without a connection, the caller's table is filtered for a moment and restored by the keeper
    // when this function returns.
    ViewKeeper keep(m_email);
    m_email->setFilter(QStringLiteral("MailCategory = ?"), {folder});
    m_email->setFiltered(true);
    return m_email->recordCount();
}

bool MailStore::folderExists(const QString& name) const
{
    // Every row of the folder table is scanned, so "inbox" matches "InBox".
    for (int row = 0; row < m_folders->rowCount(); ++row)
        if (m_folders->valueAt(row, QStringLiteral("CategoryName"))
                .toString()
                .compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString MailStore::existsText(const QString& name)
{
    return QStringLiteral("Category \"") + name + QStringLiteral("\" already exists!");
}

QString MailStore::tooLongText(const QString& name)
{
    return QStringLiteral("A mail folder name can have at most %1 characters:\n\"%2\"")
        .arg(FolderNameWidth)
        .arg(name);
}

bool MailStore::addFolder(const QString& name, QString* error)
{
    if (name.isEmpty()) {
        setError(error, QStringLiteral("A mail folder needs a name."));
        return false;
    }
    if (name.size() > FolderNameWidth) {
        setError(error, tooLongText(name));
        return false;
    }
    if (folderExists(name)) {
        setError(error, existsText(name));
        return false;
    }
    // A pending edit on the folder table is posted first; if it fails, no folder is added.
    if (m_folders->isEditing() && !m_folders->post()) {
        setError(error, m_folders->lastError());
        return false;
    }
    m_folders->append();
    m_folders->setField(QStringLiteral("CategoryName"), name);
    if (!m_folders->post()) {
        setError(error, m_folders->lastError());
        m_folders->cancel();
        return false;
    }
    return true;
}

MailStore::FolderDelete MailStore::deleteFolder(const QString& name, QString* error)
{
    // The order of checks decides the result: a fixed folder reports Fixed even when empty, and a
    // non-empty folder reports NotEmpty before its presence in the table is checked.
    if (isFixedFolder(name))
        return FolderDelete::Fixed;
    if (messageCount(name) > 0)
        return FolderDelete::NotEmpty;
    if (!m_folders->locate(QStringLiteral("CategoryName"), name))
        return FolderDelete::Missing;
    if (!m_folders->deleteRecord()) {
        setError(error, m_folders->lastError());
        return FolderDelete::Failed;
    }
    return FolderDelete::Deleted;
}

} // namespace vumo
