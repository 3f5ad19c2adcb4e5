/*
 * Runs the main window. It builds the tab control and creates each tab's page only when it is
 * first needed. After building a page it runs the hooks registered for that tab, then those for
 * every tab. attach() stores the data module and setup dialog, wires the tray and calls the wire*
 * functions; FormShow runs on the first show after that. FormCreate checks the Data folder,
 * creates the program folders and prepares the Words page. FormShow applies the stored language,
 * font and window state. FormClose saves the proxies, the window state and the settings before the
 * close is accepted.
 */
#include "app/mnform.h"

#include "app/datamod.h"
#include "app/multilang.h"
#include "app/setupform.h"
#include "app/smallforms.h"
#include "app/wiring.h"
#include "calendar/calendarpage.h"
#include "contacts/contactspage.h"
#include "core/formats.h"
#include "core/gradientform.h"
#include "core/keyboardstate.h"
#include "core/messages.h"
#include "core/store.h"
#include "core/timers.h"
#include "mail/emailpage.h"
#include "utilities/utilitiespage.h"
#include "webmarks/refdocs.h"
#include "webmarks/referencepage.h"
#include "webmarks/webmarkspage.h"
#include "words/documents.h"
#include "words/vumorichedit.h"
#include "words/wordspage.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

namespace vumo
{

// The folders FormCreate makes under the program folder when they are missing. Data is not among
// them, since FormCreate refuses to start without it.
QStringList TMnForm::startupFolders()
{
    return {QStringLiteral("Backup"),   QStringLiteral("Docs"), QStringLiteral("Fax-Recv"),
            QStringLiteral("Fax-Sent"), QStringLiteral("Mail"), QStringLiteral("SigFiles")};
}

TMnForm::TMnForm(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), m_folder(programFolder)
{
    setObjectName(QStringLiteral("MnForm"));
    setWindowIcon(programIcon());
    setCaption(mainCaption());
    auto* host = new QWidget(this);
    setCentralWidget(host);
    m_client = addGradientCaption(this, host, &m_band);
    auto* lay = new QVBoxLayout(m_client);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* client = new QWidget(m_client);
    lay->addWidget(client);
    // The designed widgets go into an inner widget, laid out in m_client with no margins.
    ui.setupUi(client);
    // A tab's page is built when the tab is first shown.
    connect(ui.MnPageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // Qt reports -1 when no tab is current; such indices, and any beyond the enum, build
        // nothing.
        if (index >= 0 && index < MnTabCount)
            page(MnTab(index));
    });
    // The window keeps its designed proportions as a floor; it may grow.
    setMinimumSize(640, 480);
    resize(800, 580);
    // Starts maximized; the first show may change this to normal or minimized from the stored
    // state.
    setWindowState(Qt::WindowMaximized);

    connect(ui.MnBtnExit, &QAbstractButton::clicked, this, &TMnForm::MnBtnExitClick);
    connect(ui.MnBtnHelp, &QAbstractButton::clicked, this, &TMnForm::MnBtnHelpClick);
    connect(ui.MnBtnAbout, &QAbstractButton::clicked, this, &TMnForm::MnBtnAboutClick);
    connect(ui.MnBtnSetup, &QAbstractButton::clicked, this, &TMnForm::MnBtnSetupClick);

    // The window is built in English, the table's default; the stored language is applied
    // when the window is shown, so no other language ever shows first.
    MultiLang = new TMultiLang(this);
    // One slot per entry in the language list, whether or not the table fills them.
    MultiLang->setLanguages(lang::Count);
    // A table of other languages than the list's would set the wrong texts: none then.
    if (const LangTable& table = mainWindowTable(); table.languages.size() == lang::Count)
        MultiLang->Words = table.words;
    else
        qWarning("Language table: %d languages where the list has %d", int(table.languages.size()),
                 lang::Count);
    // The user's choice only: code that sets the index (the stored language at show) applies
    // it itself.
    connect(ui.MnComboBoxLang, &QComboBox::activated, this, &TMnForm::MnComboBoxLangChange);
    // A page built later takes the language shown; applying a language builds no page.
    onEveryPageBuilt([this](MnTab, QWidget* p) {
        // English pages are left as built, since every page is built in English.
        if (MultiLang->ActiveLanguage() != lang::English)
            MultiLang->applyTo(p);
    });
}

void TMnForm::MnComboBoxLangChange()
{
    // For this run only: the stored language is the settings dialog's.
    MultiLang->setActiveLanguage(ui.MnComboBoxLang->currentIndex());
}

TMnForm::~TMnForm() = default;

// Returns false after a message when the program cannot start: there is no Data folder, or a
// program folder cannot be made. On success it shows the Words tab on its first inner page with
// focus in the editor, sets the status texts and loads the proxy list.
bool TMnForm::FormCreate()
{
    if (!QFileInfo(m_folder + QLatin1String("Data")).isDir()) {
        msg::message(this, QStringLiteral("Data files are missing!"));
        return false;
    }
    for (const QString& name : startupFolders()) {
        const QString path = m_folder + name;
        if (QFileInfo(path).isDir())
            continue;
        // Mail holds the user's messages: readable by the user only.
        const QFile::Permissions mode = name == QLatin1String("Mail")
                                            ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                            : QFile::Permissions();
        // A path that exists but is not a folder, such as a file named Mail, is reported as EEXIST
        // without trying mkdir. Otherwise mkdir's failure is reported through errno. Mail is made
        // owner-only; the other folders get mkdir's default permissions.
        if (QFileInfo::exists(path) || !(mode ? QDir().mkdir(path, mode) : QDir().mkdir(path))) {
            const int err = QFileInfo::exists(path) ? EEXIST : errno;
            msg::standardError(this, QStringLiteral("Cannot create folder %1: %2")
                                         .arg(QDir::toNativeSeparators(path),
                                              QString::fromLocal8Bit(std::strerror(err))));
            return false;
        }
    }
    // The other tabs' pages (the calendar's month and year, the webmark sort list, the
    // proxy list) get their start values when they are first shown.
    showTab(MnTab::Words);
    WordsPage* words = page<WordsPage>();
    words->PageControl1->setCurrentIndex(0);
    words->RichEdit->setFocus();

    // NumLock off shows "nonum" and CapsLock on shows "CAPS"; in other states the labels keep the
    // texts they were built with.
    const KeyboardState keys = KeyboardState::read();
    if (keys.numLock == KeyboardState::Off)
        words->WpStatNum->setText(QStringLiteral("nonum"));
    if (keys.capsLock == KeyboardState::On)
        words->WpStatCaps->setText(QStringLiteral("CAPS"));
    words->WpStatDate->setText(longDate(QDate::currentDate()));
    // The Webmarks page uses this same model, so it shows the loaded list whenever it is built.
    loadProxies();
    return true;
}

// The enum value is the tab index, so MnTab's order must match the tab order of the designed form.
QWidget* TMnForm::sheet(MnTab tab) const
{
    return ui.MnPageControl->widget(int(tab));
}

// Creates the page without a parent; page() adds it to the sheet's layout, which reparents it.
// Returns nullptr only for a value outside the enum.
QWidget* TMnForm::buildPage(MnTab tab)
{
    switch (tab) {
    case MnTab::Words:
        return new WordsPage;
    case MnTab::Contacts:
        return new ContactsPage;
    case MnTab::Calendar:
        return new CalendarPage;
    case MnTab::Email:
        return new EmailPage;
    case MnTab::Webmarks: {
        auto* p = new WebmarksPage;
        // The proxy list lives in the window from start to close; the page shows it.
        p->CmBxProxy->setModel(&m_proxies);
        // Selects the first proxy, or no item (-1) when the list is empty.
        p->CmBxProxy->setCurrentIndex(m_proxies.rowCount() > 0 ? 0 : -1);
        return p;
    }
    case MnTab::Reference:
        return new ReferencePage;
    case MnTab::Utilities:
        return new UtilitiesPage;
    }
    return nullptr;
}

// Builds a tab's page once and caches it in m_pages; later calls return the cached page. The sheet
// must already have a layout. The tab's own hooks run in registration order, then the every-tab
// hooks, after the page is in the sheet.
QWidget* TMnForm::page(MnTab tab)
{
    const size_t i = size_t(tab);
    if (m_pages[i])
        return m_pages[i];
    QWidget* p = buildPage(tab);
    m_pages[i] = p;
    sheet(tab)->layout()->addWidget(p);
    // Hooks may add hooks; run them by index.
    for (size_t h = 0; h < m_hooks[i].size(); ++h)
        m_hooks[i][h](p);
    for (size_t h = 0; h < m_anyHooks.size(); ++h)
        m_anyHooks[h](tab, p);
    return p;
}

// Builds the page before switching, so the currentChanged handler finds it already built.
void TMnForm::showTab(MnTab tab)
{
    page(tab);
    ui.MnPageControl->setCurrentIndex(int(tab));
}

// If the page exists, the hook runs at once. Otherwise it runs when page() builds the page. Either
// way each hook sees the page, whether registered before or after the build.
void TMnForm::onPageBuilt(MnTab tab, PageHook hook)
{
    const size_t i = size_t(tab);
    m_hooks[i].push_back(hook);
    if (m_pages[i])
        hook(m_pages[i]);
}

// Runs the new hook at once for every page already built, in tab order.
void TMnForm::onEveryPageBuilt(AnyPageHook hook)
{
    m_anyHooks.push_back(hook);
    for (int i = 0; i < MnTabCount; ++i)
        if (m_pages[size_t(i)])
            hook(MnTab(i), m_pages[size_t(i)]);
}

// If the tray menu has no TrayExit item, the tray offers no exit through this window.
void TMnForm::attach(TDataMod* dm, TSetupForm* setup)
{
    m_dm = dm;
    m_setup = setup;
    QAction* exit = dm->TrayMenu->findChild<QAction*>(QStringLiteral("TrayExit"));
    if (exit)
        connect(exit, &QAction::triggered, this, &TMnForm::MnBtnExitClick);
    connect(dm->TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) {
                // Single and double clicks both bring the window forward; other activation reasons
                // do nothing here.
                if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                    TrayIconClick();
            });
    // The reference documents' list is filled when its page is built, from the table as it
    // is then.
    onPageBuilt(MnTab::Reference,
                [this](QWidget* p) { fillRefDocs(static_cast<ReferencePage*>(p)); });
    wireContacts(*this, *dm);
    wireContactNotes(*this, *dm);
    wireWords(*this, *dm);
    wireZip(*this, *dm);
    wireCalendar(*this, *dm);
    wireUtilities(*this, *dm);
    wireMail(*this, *dm);
    wireMailSend(*this, *dm);
    wireMailGet(*this, *dm);
    wireWebmarkPrint(*this, *dm);
    wireWebmarks(*this, *dm);
    wireRefDocs(*this, *dm);
    wireWebmarkFiles(*this, *dm);
    dm->TrayIcon->setIcon(programIcon());
    // Without a notification area the window keeps its task-bar entry and the program
    // works the same.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        dm->TrayIcon->show();
}

// A missing or unreadable file gives an empty list. CRLF becomes LF first, so "a\r\n\r\nb" gives
// two items, a and b, with no stray \r. Non-blank lines are kept as written, spaces included.
void TMnForm::loadProxies()
{
    QStringList lines;
    QFile f(m_folder + QLatin1String("proxies.txt"));
    if (f.open(QIODevice::ReadOnly)) {
        QString text = QString::fromUtf8(f.readAll());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // A blank line is no proxy: the list never offers an empty item.
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line;
    }
    m_proxies.setStringList(lines);
}

// QSaveFile writes to a temporary file and replaces proxies.txt only on commit, so a failed save
// leaves the old file untouched. Each proxy ends with a newline, which loadProxies reads back as
// the same list.
bool TMnForm::saveProxies()
{
    QSaveFile f(m_folder + QLatin1String("proxies.txt"));
    if (!f.open(QIODevice::WriteOnly)) {
        msg::standardError(this, f.errorString());
        return false;
    }
    QByteArray out;
    for (const QString& proxy : m_proxies.stringList())
        out += proxy.toUtf8() + '\n';
    f.write(out);
    if (!f.commit()) {
        msg::standardError(this, f.errorString());
        return false;
    }
    return true;
}

void TMnForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A show before attach() does nothing and leaves m_shown false, so the first show after
    // attach() still runs FormShow.
    if (!m_shown && m_dm) {
        m_shown = true;
        FormShow();
    }
}

// Applies stored settings: 9 is the language, 4 and 5 are the editor font, 15 defaults to "0" and
// 47 to 49 are the window state. A ConversionError in one group is shown, and the next group still
// runs.
void TMnForm::FormShow()
{
    Settings* s = m_dm->settings();
    try {
        const int lang = s->integer(9);
        {
            // Blocks the box's signals while its index is set from settings, so no index-change
            // handler runs.
            const QSignalBlocker once(ui.MnComboBoxLang);
            // With five items, a stored 2 selects item 2, while 7 or -3 select none (-1).
            ui.MnComboBoxLang->setCurrentIndex(lang >= 0 && lang < ui.MnComboBoxLang->count() ? lang
                                                                                              : -1);
        }
        // Out of range: no selection, and the box saying so; the window stays English.
        MultiLang->setActiveLanguage(ui.MnComboBoxLang->currentIndex());
    } catch (const ConversionError& e) {
        msg::standardError(this, e.text());
    }
    WordsPage* words = page<WordsPage>();
    try {
        // Family from setting 4, size from 5; if the size fails to convert, setFont is not reached
        // and the editor keeps its font.
        QFont f(s->line(4));
        f.setPointSize(s->integer(5));
        words->RichEdit->setFont(f);
    } catch (const ConversionError& e) {
        msg::standardError(this, e.text());
    }
    words->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The mail viewer's menu, the mail folders and the reference documents come with their
    // pages when those are first shown.
    if (restoreBackups)
        restoreBackups();
    if (s->line(15).isEmpty())
        s->setLine(15, QStringLiteral("0"));
    applyWindowState();
}

// Reads the document names once, under the documents filter. The combo box is a snapshot and does
// not follow later table changes.
void TMnForm::fillRefDocs(ReferencePage* refs)
{
    // The table rests on the settings record again whatever happens here.
    const auto restore = qScopeGuard([this] { m_dm->setRefDocFilterSetup(); });
    m_dm->setRefDocFilterDocuments();
    Dataset* t = m_dm->RefDocTbl;
    QStringList names;
    for (int row = 0; row < t->rowCount(); ++row)
        names << t->valueAt(row, QStringLiteral("RecordName")).toString();
    RefDocs::setNames(refs->RfCmBxDocs, names);
}

// "Norm" moves the window to the stored position, with 48 as top and 49 as left; if either fails
// to convert, the window stays maximized. "Min" minimizes on the next event-loop turn, once the
// current show is done. Any other value keeps the constructor's maximized state.
void TMnForm::applyWindowState()
{
    Settings* s = m_dm->settings();
    const QString state = s->line(47);
    if (state == QLatin1String("Norm")) {
        try {
            const int top = s->integer(48);
            const int left = s->integer(49);
            setWindowState(Qt::WindowNoState);
            move(left, top);
        } catch (const ConversionError& e) {
            msg::standardError(this, e.text());
        }
    } else if (state == QLatin1String("Min")) {
        QTimer::singleShot(0, this,
                           [this] { setWindowState(windowState() | Qt::WindowMinimized); });
    }
}

void TMnForm::closeEvent(QCloseEvent* e)
{
    // m_closing lets a later close pass without asking FormClose again once it has agreed.
    if (m_closing || FormClose()) {
        m_closing = true;
        e->accept();
        if (m_dm)
            m_dm->TrayIcon->hide();
    } else {
        e->ignore();
    }
}

// Returns false only when closeDocuments refuses. Errors after that are shown but never stop the
// close. The Words tab is shown first, then backups are deleted, proxies saved, the window state
// stored and the settings posted.
bool TMnForm::FormClose()
{
    if (!m_dm)
        return true;
    showTab(MnTab::Words);
    page<WordsPage>()->PageControl1->setCurrentIndex(0);
    if (closeDocuments && !closeDocuments())
        return false;

    // Deletes every file in Backup, hidden and system ones included; subfolders are left.
    QDir backup(m_folder + QLatin1String("Backup"));
    const QFileInfoList files =
        backup.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : files)
        QFile::remove(fi.absoluteFilePath());

    saveProxies();

    Settings* s = m_dm->settings();
    const Qt::WindowStates st = windowState();
    // When both flags are set, the later check turns "Max" into "Min". The position, y as top and
    // x as left, is saved only for a normal window, so "Min" keeps the last stored one.
    if (st & Qt::WindowMaximized) {
        s->setLine(47, QStringLiteral("Max"));
    } else if (!(st & Qt::WindowMinimized)) {
        s->setLine(47, QStringLiteral("Norm"));
        s->setLine(48, QString::number(pos().y()));
        s->setLine(49, QString::number(pos().x()));
    }
    if (st & Qt::WindowMinimized)
        s->setLine(47, QStringLiteral("Min"));
    // A failed post is reported only when there is a record; without one it passes silently.
    if (!s->post() && s->hasRecord())
        msg::standardError(this, s->lastError());
    return true;
}

void TMnForm::MnBtnExitClick()
{
    // Goes through close(), so both this button and the tray's exit reach closeEvent and
    // FormClose.
    close();
}

QString TMnForm::helpFile() const
{
    return m_folder + QLatin1String("Help/index.html");
}

void TMnForm::MnBtnHelpClick()
{
    const QString file = helpFile();
    // A missing file and a missing viewer give two different messages.
    if (!QFileInfo::exists(file)) {
        msg::standardError(
            this,
            QStringLiteral("Cannot find the help file %1").arg(QDir::toNativeSeparators(file)));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        msg::standardError(
            this,
            QStringLiteral("No program is set up to show %1").arg(QDir::toNativeSeparators(file)));
}

void TMnForm::MnBtnAboutClick()
{
    TAboutForm about(this);
    about.exec();
}

void TMnForm::MnBtnSetupClick()
{
    if (!m_dm || !m_setup)
        return;
    m_dm->setRefDocFilterSetup();
    m_setup->openDialog();
}

void TMnForm::bringToFront()
{
    // Clears only the minimized flag, so a window that was maximized before minimizing comes back
    // maximized.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TMnForm::TrayIconClick()
{
    bringToFront();
    // A tray click also enables the backup and mail-check timers again.
    if (m_dm) {
        enableTimer(m_dm->TimerBackup);
        enableTimer(m_dm->TimerCkMail);
    }
}

} // namespace vumo
