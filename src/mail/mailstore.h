// The mail store: one record per message in the email table, one file per message in
// Mail/, and the folders of the folder table. Every writer of a new message files it here.
#pragma once

#include "mail/message.h"

#include <functional>
#include <memory>
#include <optional>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace vumo
{

class Dataset;
class Settings;

class MailStore
{
public:
    static constexpr int FolderNameWidth = 12;
    static constexpr int SenderNameWidth = 30;
    static constexpr int SenderAddressWidth = 36;
    static constexpr int SubjectWidth = 30;
    static constexpr int CounterLine = 29; // the settings line of the last message number
    static QStringList fixedFolders();     // InBox, OutBox, Sent, Trash
    static bool isFixedFolder(const QString& name);

    // email: the email table (its filter and current record are the caller's view);
    // folders: the mailcats table; mailDir: the program's Mail folder.
    // Without a connection the store writes through `email` itself: its current record is
    // kept, but its view is read again after every write.
    MailStore(Dataset* email, Dataset* folders, Settings* settings, QString mailDir);
    // With the connection of the tables the store writes through private instances, so
    // the caller's view of `email` changes only when the caller refreshes it.
    MailStore(QSqlDatabase db, Dataset* email, Dataset* folders, Settings* settings,
              QString mailDir);
    ~MailStore();
    MailStore(const MailStore&) = delete;
    MailStore& operator=(const MailStore&) = delete;

    QString mailDir() const { return m_mailDir; }
    QString messagePath(qint64 recordNum) const;

    struct Record {
        QString folder;        // MailCategory
        QString senderName;    // cut to 30 in the record
        QString senderAddress; // cut to 36
        QString subject;       // cut to 30
        QDateTime when;        // MailDate and MailTime; the time of filing when invalid
    };
    // A received message: the sender's name and address, the subject or "(no subject)",
    // the date of its Date header in local time; folder "InBox". Without a Date header
    // that can be read, `when` stays invalid, so the message is listed, sorted and
    // recorded at the time it is filed; its file keeps the header as it came, or none.
    static Record receivedRecord(const TmsMessage& message);
    // A message written for sending: the first recipient's address, no sender name, the
    // subject, the given time.
    static Record outgoingRecord(const TmsMessage& message, const QString& folder,
                                 const QDateTime& when = QDateTime::currentDateTime());

    // The clock that gives the time of filing (the current local time unless set).
    void setClock(std::function<QDateTime()> clock);

    // The one filing path: takes the next number from settings line 29 and posts the
    // settings record, writes and syncs the message file, then appends and posts the
    // record. Returns the new RecordNum, or nullopt with error set (nothing half-filed
    // is left in the table; a number once taken is never reused).
    std::optional<qint64> file(const TmsMessage& message, const Record& record,
                               QString* error = nullptr);

    // Moves a message to another folder (and sets its date and time when given, as
    // sending does). False with error set when the record is missing or the post fails.
    bool moveMessage(qint64 recordNum, const QString& folder,
                     const std::optional<QDateTime>& when = std::nullopt, QString* error = nullptr);
    // The number of messages filed in a folder (exact name).
    int messageCount(const QString& folder) const;

    // Folders: a new name is refused (error text set) when empty, longer than 12
    // characters, or equal to an existing one ignoring case.
    bool addFolder(const QString& name, QString* error = nullptr);
    bool folderExists(const QString& name) const; // ignoring case

    enum class FolderDelete { Deleted, Fixed, NotEmpty, Missing, Failed };
    // Deletes a user folder that holds no message; error holds the engine's text when
    // the delete itself failed.
    FolderDelete deleteFolder(const QString& name, QString* error = nullptr);

    // The texts the user sees when a folder cannot be made.
    static QString existsText(const QString& name);
    static QString tooLongText(const QString& name);

private:
    Dataset* writer() const;
    bool postRecord(qint64 recordNum, const Record& record, QString* error);

    Dataset* m_email;
    Dataset* m_folders;
    Settings* m_settings;
    QString m_mailDir;
    QSqlDatabase m_db;
    std::unique_ptr<Dataset> m_private; // email, unfiltered, for writes
    std::function<QDateTime()> m_clock;
};

} // namespace vumo
