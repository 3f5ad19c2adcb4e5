// The mail store: one record per message in the email table, one file per message in
// Mail/, and the folders of the folder table. Every writer of a new message files it here.
#pragma once

#include "mail/message.h"

#include <optional>
#include <QDateTime>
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
    static QStringList fixedFolders(); // InBox, OutBox, Sent, Trash

    // email: the email table (its filter and current record are the caller's view);
    // folders: the mailcats table; mailDir: the program's Mail folder.
    MailStore(Dataset* email, Dataset* folders, Settings* settings, QString mailDir);

    QString mailDir() const { return m_mailDir; }
    QString messagePath(qint64 recordNum) const;

    struct Record {
        QString folder;        // MailCategory
        QString senderName;    // cut to 30 in the record
        QString senderAddress; // cut to 36
        QString subject;       // cut to 30
        QDateTime when;        // MailDate and MailTime
    };
    // The one filing path: takes the next number from settings line 29 and posts the
    // settings record, writes and syncs the message file, then appends and posts the
    // record. Returns the new RecordNum, or nullopt with error set (nothing half-filed
    // is left in the table; a number once taken is never reused).
    std::optional<qint64> file(const TmsMessage& message, const Record& record,
                               QString* error = nullptr);

    // Folders: a new name is refused (error text set) when empty, longer than 12
    // characters, or equal to an existing one ignoring case.
    bool addFolder(const QString& name, QString* error = nullptr);
    bool folderExists(const QString& name) const; // ignoring case

private:
    Dataset* m_email;
    Dataset* m_folders;
    Settings* m_settings;
    QString m_mailDir;
};

} // namespace vumo
