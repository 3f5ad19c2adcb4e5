// The data module: one open instance of every table with its data source, the two search
// queries, the settings lines, the two timers, the popup menus and the tray icon, for the
// whole run.
#pragma once

#include "core/dataset.h"
#include "core/datasource.h"
#include "core/settings.h"
#include "mail/message.h"

#include <memory>
#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace vumo
{

class MailStore;

class TDataMod : public QObject
{
    Q_OBJECT
public:
    // Binds every table to programFolder + "Data/" and opens it (DataModCreate).
    // Throws StoreError with the engine's text when the store cannot be opened.
    explicit TDataMod(const QString& programFolder, QObject* parent = nullptr);
    ~TDataMod() override;

    QString programFolder() const { return m_folder; }
    QSqlDatabase database() const { return m_db; }
    Settings* settings() const { return m_settings; }

    // Tables (in component order) and their data sources.
    Dataset *CbContTbl, *CbNotesTbl, *ClApptsTbl, *ClTasksTbl, *WebMarksTbl, *ECatTbl, *RefDocTbl,
        *EmailTbl, *MlAcctTbl;
    DataSource *CbContSrc, *CbNotesSrc, *ClApptsSrc, *ClTasksSrc, *WebMarksSrc, *ECatSrc,
        *RefDocSrc, *EmailSrc, *MlAcctSrc;
    // Search queries: a bound parameter "searchstring" (see likeContainsPattern()).
    Dataset *ClQuery, *WmQuery;

    // The shared message object: display, composing, sending and the OutBox run load and
    // fill it in turn. Its Tag is 1 while "Get email" runs.
    TmsMessage* MlmsMsg;
    // The mail store on the shared tables: every writer of a new message files it here
    // (MailStore::file), so numbering and the Mail folder follow one rule.
    MailStore* mailStore() const { return m_mailStore.get(); }

    QTimer* TimerBackup;
    QTimer* TimerCkMail;
    QMenu* WpMenu;
    QMenu* MlMenu;
    // Items of the mail viewer's menu, in order.
    QAction *MlMiBigView, *MlMiCopy, *Close1, *SelectAllandCopy1;
    QMenu* TrayMenu;
    QSystemTrayIcon* TrayIcon;

    // The reference table's filters: the settings record alone (at rest), every document
    // but the settings record, or one document by name.
    void setRefDocFilterSetup();
    void setRefDocFilterDocuments();
    void setRefDocFilterName(const QString& name);

    enum class ContactFilter { None, HasEmail, HasEmailAndPgp, HasFax };
    void setContactFilter(ContactFilter f);
    enum class AccountFilter { None, CanSend, CanReceive };
    void setAccountFilter(AccountFilter f);
    // The mail table shows one folder.
    void setEmailFolder(const QString& folder);

    // The appointments table shows the records dated on or after this date.
    void setCalendarDate(const QDate& d);
    QDate calendarDate() const { return m_calDate; }
    SqlCondition ClApptsTblFilterRecord() const;

    // A private instance of a table for a print window, bound to the same store.
    std::unique_ptr<Dataset> privateTable(const QString& table, const QString& index = {});

private:
    static int s_instances;
    QString m_folder;
    QString m_conn;
    QSqlDatabase m_db;
    Settings* m_settings;
    std::unique_ptr<MailStore> m_mailStore;
    QDate m_calDate = QDate::currentDate();
};

} // namespace vumo
