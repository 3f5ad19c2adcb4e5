/*
 * Builds the data module's shared state in a fixed order. First comes a database connection named
 * per instance. Then one Dataset with its DataSource for each table, their filters and master
 * link, and the two search queries. Last come the settings, the mail store, the timers, the menus
 * and the tray icon. The Datasets and DataSources are children of the module, which the
 * destructor's scan of children() relies on. The appointments table asks ClApptsTblFilterRecord()
 * through its filter hook, which reads the m_calDate that setCalendarDate() stores. The other
 * setters only swap a table's condition text or bound value.
 */
#include "app/datamod.h"

#include "app/traymenu.h"
#include "core/store.h"
#include "mail/mailstore.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace vumo
{

// Counts modules built in this process and is never decremented, so a second module is named
// "vumo-2" even after the first is gone.
int TDataMod::s_instances = 0;

namespace
{
// Two datasets may share a table name but not a component name: ClQuery reads calappts too, under
// its own object name.
Dataset* table(TDataMod* dm, const QSqlDatabase& db, const char* name, const char* component)
{
    auto* t = new Dataset(db, QLatin1String(name), dm);
    t->setObjectName(QLatin1String(component));
    return t;
}

// Wraps t in a DataSource owned by dm and named after its component.
DataSource* source(TDataMod* dm, Dataset* t, const char* component)
{
    auto* s = new DataSource(t, dm);
    s->setObjectName(QLatin1String(component));
    return s;
}
} // namespace

TDataMod::TDataMod(const QString& programFolder, QObject* parent)
    : QObject(parent), m_folder(programFolder)
{
    setObjectName(QStringLiteral("DataMod"));
    // Pre-incrementing names the first module's connection "vumo-1"; each module asks Store for a
    // different connection name.
    m_conn = QStringLiteral("vumo-%1").arg(++s_instances);
    m_db = Store::open(m_folder + QLatin1String("Data/"), m_conn);

    CbContTbl = table(this, m_db, "contacts", "CbContTbl");
    CbNotesTbl = table(this, m_db, "cbnotes", "CbNotesTbl");
    ClApptsTbl = table(this, m_db, "calappts", "ClApptsTbl");
    ClTasksTbl = table(this, m_db, "caltasks", "ClTasksTbl");
    WebMarksTbl = table(this, m_db, "webmarks", "WebMarksTbl");
    ECatTbl = table(this, m_db, "mailcats", "ECatTbl");
    RefDocTbl = table(this, m_db, "refdocs", "RefDocTbl");
    EmailTbl = table(this, m_db, "email", "EmailTbl");
    MlAcctTbl = table(this, m_db, "mailaccts", "MlAcctTbl");
    CbContSrc = source(this, CbContTbl, "CbContSrc");
    CbNotesSrc = source(this, CbNotesTbl, "CbNotesSrc");
    ClApptsSrc = source(this, ClApptsTbl, "ClApptsSrc");
    ClTasksSrc = source(this, ClTasksTbl, "ClTasksSrc");
    WebMarksSrc = source(this, WebMarksTbl, "WebMarksSrc");
    ECatSrc = source(this, ECatTbl, "ECatSrc");
    RefDocSrc = source(this, RefDocTbl, "RefDocSrc");
    EmailSrc = source(this, EmailTbl, "EmailSrc");
    MlAcctSrc = source(this, MlAcctTbl, "MlAcctSrc");
    // Only the accounts source has auto-edit turned off; the other eight keep DataSource's
    // default.
    MlAcctSrc->setAutoEdit(false);

    // The design-time index, filter and master link of each table.
    CbNotesTbl->setMaster(CbContTbl, QStringLiteral("RecordNumber"),
                          QStringLiteral("RecordNumber"));
    // The hook builds its condition from m_calDate at each call, so setCalendarDate() only has to
    // refresh. The dataset is a child of this module and is deleted in its destructor, so the
    // captured this outlives the hook.
    ClApptsTbl->setFilterHook([this] { return ClApptsTblFilterRecord(); });
    ClApptsTbl->setFiltered(true);
    // At rest the reference table shows only the settings record; setRefDocFilterSetup() sets
    // exactly this condition again.
    RefDocTbl->setFilter(QStringLiteral("RecordName = ?"), {Settings::recordName()});
    RefDocTbl->setFiltered(true);
    // The mail table starts on the InBox folder; setEmailFolder() replaces only the bound value.
    EmailTbl->setFilter(QStringLiteral("MailCategory = ?"), {QStringLiteral("InBox")});
    // The list follows component order, so the master CbContTbl opens before its detail
    // CbNotesTbl.
    for (Dataset* t : {CbContTbl, CbNotesTbl, ClApptsTbl, ClTasksTbl, WebMarksTbl, ECatTbl,
                       RefDocTbl, EmailTbl, MlAcctTbl})
        t->open();

    // A second instance over calappts with its own condition, apart from the date-filtered
    // ClApptsTbl. The C++ "\\" yields one backslash, so SQL sees ESCAPE '\', and a backslash
    // before % or _ in the pattern matches that character literally. UPPER() on the column matches
    // case-blind only if the bound pattern is upper case too.
    ClQuery = table(this, m_db, "calappts", "ClQuery");
    ClQuery->setIndexName(QString());
    ClQuery->setQueryCondition(QStringLiteral("UPPER(Appt) LIKE :searchstring ESCAPE '\\'"));
    ClQuery->open();
    WmQuery = table(this, m_db, "webmarks", "WmQuery");
    WmQuery->setIndexName(QString());
    // A webmark row matches when any of the four upper-cased columns matches the one :searchstring
    // value.
    WmQuery->setQueryCondition(QStringLiteral("UPPER(Name) LIKE :searchstring ESCAPE '\\' OR "
                                              "UPPER(URL) LIKE :searchstring ESCAPE '\\' OR "
                                              "UPPER(Category) LIKE :searchstring ESCAPE '\\' OR "
                                              "UPPER(Notes) LIKE :searchstring ESCAPE '\\'"));

    // Settings reads through the same connection. After it posts, RefDocTbl refreshes, since the
    // settings record is the row that table shows at rest.
    m_settings = new Settings(m_db, this);
    m_settings->load();
    connect(m_settings, &Settings::posted, RefDocTbl, &Dataset::refresh);

    // Has no parent; the destructor deletes it by hand.
    MlmsMsg = new TmsMessage;
    // Shares the module's connection and the email and category tables, and keeps files under
    // Mail/. The destructor releases it before anything it points at.
    m_mailStore = std::make_unique<MailStore>(m_db, EmailTbl, ECatTbl, m_settings,
                                              m_folder + QLatin1String("Mail/"));

    TimerBackup = new QTimer(this);
    TimerBackup->setObjectName(QStringLiteral("TimerBackup"));
    TimerCkMail = new QTimer(this);
    TimerCkMail->setObjectName(QStringLiteral("TimerCkMail"));

    WpMenu = new QMenu;
    WpMenu->setObjectName(QStringLiteral("WpMenu"));
    MlMenu = new QMenu;
    MlMenu->setObjectName(QStringLiteral("MlMenu"));
    // Adds one item with its text and object name to MlMenu; the order of the calls below is the
    // menu's order.
    auto mlItem = [this](const char* name, const char* text) {
        QAction* a = MlMenu->addAction(QLatin1String(text));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    MlMiBigView = mlItem("MlMiBigView", "Big View");
    MlMiCopy = mlItem("MlMiCopy", "Copy");
    Close1 = mlItem("Close1", "Close");
    SelectAllandCopy1 = mlItem("SelectAllandCopy1", "Select All and Copy");
    // Built without a parent and deleted in the destructor; TMnForm::attach() connects its
    // TrayExit item.
    TrayMenu = buildTrayMenu(nullptr);
    TrayIcon = new QSystemTrayIcon(this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(QStringLiteral("    Vumo Office 1.6   "));
    TrayIcon->setContextMenu(TrayMenu);
}

// Teardown order: the mail store goes first, since it uses the tables, then the parentless
// objects. Every Dataset, DataSource and the settings follow, because they hold queries. Last,
// m_db is cleared, so no handle to the named connection remains when Store::close drops it.
TDataMod::~TDataMod()
{
    m_mailStore.reset();
    delete MlmsMsg;
    delete WpMenu;
    delete MlMenu;
    delete TrayMenu;
    // Datasets hold queries on the connection: they go first.
    const auto kids = children();
    for (QObject* o : kids)
        if (qobject_cast<Dataset*>(o) || qobject_cast<DataSource*>(o) || o == m_settings)
            delete o;
    m_db = QSqlDatabase();
    Store::close(m_conn);
}

// Puts back the at-rest condition that the constructor sets.
void TDataMod::setRefDocFilterSetup()
{
    RefDocTbl->setFilter(QStringLiteral("RecordName = ?"), {Settings::recordName()});
}

// Shows every document except the settings record.
void TDataMod::setRefDocFilterDocuments()
{
    RefDocTbl->setFilter(QStringLiteral("RecordName <> ?"), {Settings::recordName()});
}

// Shows one document by name; if no record has that name, the table shows none.
void TDataMod::setRefDocFilterName(const QString& name)
{
    RefDocTbl->setFilter(QStringLiteral("RecordName = ?"), {name});
}

// None turns filtering off and returns early, so the final setFiltered(true) runs only for the
// three real filters. A NULL column fails <> '' in SQL, so a NULL address counts as missing just
// like an empty one.
void TDataMod::setContactFilter(ContactFilter f)
{
    switch (f) {
    case ContactFilter::None:
        CbContTbl->setFiltered(false);
        CbContTbl->setFilter(QString());
        return;
    case ContactFilter::HasEmail:
        CbContTbl->setFilter(QStringLiteral("EMailAddress <> ''"));
        break;
    case ContactFilter::HasEmailAndPgp:
        CbContTbl->setFilter(QStringLiteral("EMailAddress <> '' AND PGPIdentity <> ''"));
        break;
    case ContactFilter::HasFax:
        CbContTbl->setFilter(QStringLiteral("FaxNumber <> ''"));
        break;
    }
    CbContTbl->setFiltered(true);
}

// An account qualifies only when both server and user name are non-empty. For example, an SMTP
// server with an empty user name fails CanSend.
void TDataMod::setAccountFilter(AccountFilter f)
{
    switch (f) {
    case AccountFilter::None:
        MlAcctTbl->setFiltered(false);
        MlAcctTbl->setFilter(QString());
        return;
    case AccountFilter::CanSend:
        MlAcctTbl->setFilter(QStringLiteral("SmtpServer <> '' AND SmtpUserName <> ''"));
        break;
    case AccountFilter::CanReceive:
        MlAcctTbl->setFilter(QStringLiteral("PopServer <> '' AND PopUserName <> ''"));
        break;
    }
    MlAcctTbl->setFiltered(true);
}

// Only the bound folder changes; the condition stays MailCategory = ?.
void TDataMod::setEmailFolder(const QString& folder)
{
    EmailTbl->setFilter(QStringLiteral("MailCategory = ?"), {folder});
}

// The refresh makes the filter hook read the date just stored.
void TDataMod::setCalendarDate(const QDate& d)
{
    m_calDate = d;
    ClApptsTbl->refresh();
}

SqlCondition TDataMod::ClApptsTblFilterRecord() const
{
    // Text in yyyy-MM-dd form compares in the same order as the dates it stands for, so >= on a
    // text CalDate selects the right rows.
    return {QStringLiteral("CalDate >= ?"), {m_calDate.toString(QStringLiteral("yyyy-MM-dd"))}};
}

// A fresh Dataset on the shared connection with no parent. The destructor does not delete it, so
// the caller's unique_ptr owns it.
std::unique_ptr<Dataset> TDataMod::privateTable(const QString& name, const QString& index)
{
    auto t = std::make_unique<Dataset>(m_db, name);
    // A null index, the default {}, leaves the dataset's own index; an empty but non-null string
    // is passed on.
    if (!index.isNull())
        t->setIndexName(index);
    t->open();
    return t;
}

} // namespace vumo
