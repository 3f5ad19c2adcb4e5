/*
 * Qt Test cases that drive the office program's start and close through VumoSession, each against
 * a temporary program folder. Folder makes that folder with a fresh store, and can change or read
 * numbered settings lines in the store before or after a session. Tests often close one session
 * and start a second on the same folder, so what the first wrote must survive the restart.
 * test::MessageRecorder gathers the message boxes shown while it lives, and tests compare their
 * texts and kinds. The last two cases check single-instance behaviour: first with SingleInstance
 * objects in this process, then with real processes of the built program.
 */
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/setupform.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "app/traymenu.h"
#include "calendar/calendarpage.h"
#include "contacts/contactspage.h"
#include "core/settings.h"
#include "core/store.h"
#include "mail/emailpage.h"
#include "messagerecorder.h"
#include "pages.h"
#include "webmarks/referencepage.h"
#include "webmarks/webmarkspage.h"
#include "words/vumorichedit.h"
#include "words/wordspage.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <csignal>

using namespace vumo;

namespace
{

// A program folder with a fresh store.
struct Folder {
    // QTemporaryDir deletes the folder and everything in it when the Folder is destroyed, so no
    // test sees another test's files.
    QTemporaryDir dir;
    explicit Folder(bool withData = true)
    {
        // Passing false leaves the folder without a Data store, which is the case
        // missingDataFolderStops relies on.
        if (withData)
            Store::createFresh(path() + "Data");
    }
    // The trailing slash lets callers append names such as "Data" or "Backup/BK000001" directly.
    QString path() const { return dir.path() + '/'; }
    // Changes settings lines in the stored record before a start.
    void setLines(const QMap<int, QString>& lines)
    {
        // The connection gets its own name so it does not clash with the one a running session
        // uses.
        const QString conn = "folder-edit";
        {
            // The handle and Settings live only in this block, so both are gone before
            // Store::close(conn) runs after it.
            QSqlDatabase db = Store::open(path() + "Data", conn);
            Settings s(db);
            s.load();
            // Keys are settings line numbers; s.post() below stores all changed lines at once.
            for (auto it = lines.begin(); it != lines.end(); ++it)
                s.setLine(it.key(), it.value());
            s.post();
        }
        Store::close(conn);
    }
    QString storedLine(int n)
    {
        const QString conn = "folder-read";
        QString v;
        {
            QSqlDatabase db = Store::open(path() + "Data", conn);
            Settings s(db);
            s.load();
            v = s.line(n);
        }
        Store::close(conn);
        return v;
    }
};

} // namespace

// Each private slot is one test case. Qt Test pairs windowStateRoundTrips_data with
// windowStateRoundTrips through the _data suffix and runs the latter once per row.
class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsOnAFreshStore();
    void missingDataFolderStops();
    void folderThatCannotBeCreatedStops();
    void damagedStoreStops();
    void badSettingsLineIsReported();
    void windowStateRoundTrips_data();
    void windowStateRoundTrips();
    void closeEmptiesBackupAndWritesProxies();
    void cancelledDocumentCloseStopsEverything();
    void timersFollowTheSettings();
    void setupChangesTheBackupTimerAtOnce();
    void pagesAreBuiltOnceWhenFirstNeeded();
    void mainWindowIsAFrameNotADialog();
    void secondCopyInProcess();
    void secondCopyAsProcesses();
};

void TestStartup::startsOnAFreshStore()
{
    Folder f;
    // Makes sure start finds no proxy file to read.
    QFile::remove(f.path() + "proxies.txt");
    test::MessageRecorder boxes;
    VumoSession s(f.path());
    QVERIFY(s.start());
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form));
    QCOMPARE(boxes.texts(), QStringList());

    for (const QString& d : TMnForm::startupFolders())
        QVERIFY2(QFileInfo(f.path() + d).isDir(), qPrintable(d));
    // Dict is not among the folders a start creates.
    QVERIFY(!QFileInfo::exists(f.path() + "Dict"));
    QCOMPARE(s.form->windowTitle(), QString(" Vumo Office 1.6"));
    QVERIFY(s.form->isMaximized());
    QCOMPARE(s.form->ui.MnPageControl->count(), 7);
    QCOMPARE(s.form->ui.MnPageControl->currentWidget(), s.form->ui.WpTabSheet);
    QCOMPARE(s.form->ui.MnComboBoxLang->currentText(), QString("English"));
    WordsPage* words = s.form->page<WordsPage>();
    QCOMPARE(words->RichEdit->font().family(), QString("Times New Roman"));
    QCOMPARE(words->RichEdit->font().pointSize(), 12);
    // Only the page on show is built at start; the others come with their first showing,
    // in the state the start would have given them.
    for (MnTab tab : {MnTab::Contacts, MnTab::Calendar, MnTab::Email, MnTab::Webmarks,
                      MnTab::Reference, MnTab::Utilities})
        QVERIFY(!s.form->isPageBuilt(tab));
    // Checks that the calendar tab sheet is truly empty, not just that a flag is unset.
    QVERIFY(s.form->ui.ClTabSheet->findChildren<QWidget*>().isEmpty());
    QVERIFY(!s.setup->isBuilt());
    CalendarPage* calendar = showPage<CalendarPage>(s.form);
    // Month index 0 is January, so in March the expected index is 3 - 1 = 2.
    QCOMPARE(calendar->ClComboBoxYear->currentText(), QString::number(QDate::currentDate().year()));
    QCOMPARE(calendar->ClComboBoxMonth->currentIndex(), QDate::currentDate().month() - 1);
    QCOMPARE(showPage<WebmarksPage>(s.form)->WmComboBoxSort->currentIndex(), 2);
    EmailPage* mail = showPage<EmailPage>(s.form);
    QCOMPARE(mail->MlTreeView->topLevelItemCount(), 4);
    QCOMPARE(mail->MlTreeView->currentItem()->text(0), QString("InBox"));
    QCOMPARE(mail->MlLblEmailsNum->text(), QString("0"));
    QCOMPARE(showPage<ReferencePage>(s.form)->RfCmBxDocs->count(), 0);
    // The reference table is back at rest on the settings record.
    QCOMPARE(s.dm->RefDocTbl->text("RecordName"), QString("SetupRecord"));
    QCOMPARE(s.dm->TrayIcon->toolTip(), QString("    Vumo Office 1.6   "));
    QVERIFY(!s.dm->TimerBackup->isActive());
    QVERIFY(!s.dm->TimerCkMail->isActive());
}

void TestStartup::missingDataFolderStops()
{
    Folder f(false);
    test::MessageRecorder boxes;
    VumoSession s(f.path());
    // Start gives up before any folder is made and before the data module exists, as the last two
    // checks show.
    QVERIFY(!s.start());
    QCOMPARE(boxes.texts(), QStringList{"Data files are missing!"});
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Plain);
    QVERIFY(!QFileInfo::exists(f.path() + "Backup"));
    QVERIFY(!s.dm);
}

void TestStartup::folderThatCannotBeCreatedStops()
{
    Folder f;
    // A plain file named Mail sits where the Mail folder should go, so creating that folder fails.
    QFile blocker(f.path() + "Mail");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test::MessageRecorder boxes;
    VumoSession s(f.path());
    QVERIFY(!s.start());
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Error);
    QVERIFY2(boxes.texts().first().contains("Mail"), qPrintable(boxes.texts().first()));
    // The folders before it in the order were made; the one after it was not.
    QVERIFY(QFileInfo(f.path() + "Fax-Sent").isDir());
    QVERIFY(!QFileInfo::exists(f.path() + "SigFiles"));
}

void TestStartup::damagedStoreStops()
{
    Folder f;
    {
        // The webmarks table is dropped through a separate connection, closed in the same order as
        // in Folder.
        QSqlDatabase db = Store::open(f.path() + "Data", "damage");
        QSqlQuery(db).exec("DROP TABLE webmarks");
    }
    Store::close("damage");
    test::MessageRecorder boxes;
    VumoSession s(f.path());
    QVERIFY(!s.start());
    QCOMPARE(boxes.boxes().size(), 1);
    // The single box carries the database's own error text.
    QVERIFY2(boxes.texts().first().contains("no such table: webmarks"),
             qPrintable(boxes.texts().first()));
}

void TestStartup::badSettingsLineIsReported()
{
    Folder f;
    f.setLines({{9, "abc"}, {15, ""}});
    test::MessageRecorder boxes;
    VumoSession s(f.path());
    QVERIFY(s.start());
    // Only boxes raised after start are kept, so the check below shows the bad value is reported
    // when the form is shown.
    boxes.clear();
    s.form->show();
    QVERIFY(boxes.texts().contains("'abc' is not a valid integer value"));
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Error);
    // Start-up went on: the empty backup line now reads "0".
    QCOMPARE(s.dm->settings()->line(15), QString("0"));
}

void TestStartup::windowStateRoundTrips_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("normal") << "Norm";
    QTest::newRow("maximized") << "Max";
    QTest::newRow("minimized") << "Min";
}

void TestStartup::windowStateRoundTrips()
{
    QFETCH(QString, state);
    Folder f;
    test::MessageRecorder boxes;
    {
        VumoSession s(f.path());
        QVERIFY(s.start());
        s.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.form));
        // The "Max" row changes nothing, because a fresh start opens maximized.
        if (state == "Norm") {
            s.form->setWindowState(Qt::WindowNoState);
            s.form->move(60, 40);
        } else if (state == "Min") {
            s.form->setWindowState(Qt::WindowMinimized);
        }
        QVERIFY(s.form->close());
    }
    QCOMPARE(f.storedLine(47), state);
    if (state == "Norm") {
        QCOMPARE(f.storedLine(48), QString("40"));
        QCOMPARE(f.storedLine(49), QString("60"));
    }
    VumoSession again(f.path());
    QVERIFY(again.start());
    again.form->show();
    // Gives the window system time to apply the restored state. Minimized is checked with
    // QTRY_VERIFY, since it may take effect later.
    QTest::qWait(20);
    if (state == "Norm") {
        QVERIFY(!again.form->isMaximized() && !again.form->isMinimized());
        QCOMPARE(again.form->pos(), QPoint(60, 40));
    } else if (state == "Max") {
        QVERIFY(again.form->isMaximized());
    } else {
        QTRY_VERIFY(again.form->isMinimized());
    }
    QCOMPARE(boxes.texts(), QStringList());
}

void TestStartup::closeEmptiesBackupAndWritesProxies()
{
    Folder f;
    test::MessageRecorder boxes;
    QFile proxies(f.path() + "proxies.txt");
    QVERIFY(proxies.open(QIODevice::WriteOnly));
    // CR LF line ends, a blank line and a blanks-only one (no proxy), bytes that are no UTF-8.
    proxies.write("proxy.one:8080\r\n\r\n   \r\nproxy.two:3128\r\nbad\xff\xfe:1\r\n");
    proxies.close();

    VumoSession s(f.path());
    QVERIFY(s.start());
    s.form->show();
    // Files a backup pass left in the meantime.
    QVERIFY(QDir().mkpath(f.path() + "Backup/keep"));
    // Includes a hidden file and a subfolder; after close only the subfolder "keep" is left, so
    // files are removed and folders are kept.
    for (const char* name : {"BK000001", "BK000002", ".hidden"}) {
        QFile b(f.path() + "Backup/" + name);
        QVERIFY(b.open(QIODevice::WriteOnly));
    }
    QComboBox* list = showPage<WebmarksPage>(s.form)->CmBxProxy;
    // Of the five lines, the blank and blanks-only ones are dropped, leaving three entries; the
    // third is the line with bytes that are not UTF-8.
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->currentText(), QString("proxy.one:8080"));
    // Removing that third entry and adding one more shows the file is rewritten from the list, one
    // entry per line with LF endings.
    list->removeItem(2);
    list->addItem("proxy.three:80");
    QVERIFY(s.form->close());

    QCOMPARE(
        QDir(f.path() + "Backup").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"keep"});
    QVERIFY(proxies.open(QIODevice::ReadOnly));
    QCOMPARE(proxies.readAll(), QByteArray("proxy.one:8080\nproxy.two:3128\nproxy.three:80\n"));
    proxies.close();

    // An empty list still writes the file.
    VumoSession again(f.path());
    QVERIFY(again.start());
    again.form->show();
    // Clearing the list must still produce a proxy file, of size 0.
    showPage<WebmarksPage>(again.form)->CmBxProxy->clear();
    QVERIFY(again.form->close());
    QVERIFY(QFileInfo::exists(proxies.fileName()));
    QCOMPARE(QFileInfo(proxies.fileName()).size(), 0);
    QCOMPARE(boxes.texts(), QStringList());
}

void TestStartup::cancelledDocumentCloseStopsEverything()
{
    Folder f;
    VumoSession s(f.path());
    QVERIFY(s.start());
    s.form->show();
    QFile b(f.path() + "Backup/BK000001");
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.close();
    s.form->closeDocuments = [] { return false; };
    s.form->setWindowState(Qt::WindowNoState);
    QVERIFY(!s.form->close());
    QVERIFY(s.form->isVisible());
    QVERIFY(QFileInfo::exists(b.fileName()));
    QVERIFY(!QFileInfo::exists(f.path() + "proxies.txt"));
    QCOMPARE(f.storedLine(47), QString());
    // Once closeDocuments returns true, the same close goes through and empties the backup folder.
    s.form->closeDocuments = [] { return true; };
    QVERIFY(s.form->close());
    QVERIFY(!QFileInfo::exists(b.fileName()));
}

void TestStartup::timersFollowTheSettings()
{
    Folder f;
    f.setLines({{15, "2"}, {25, "5"}});
    VumoSession s(f.path());
    QVERIFY(s.start());
    QCOMPARE(s.dm->TimerBackup->interval(), 300000);
    QVERIFY(s.dm->TimerBackup->isActive());
    QCOMPARE(s.dm->TimerCkMail->interval(), 1800000);
    QVERIFY(s.dm->TimerCkMail->isActive());
    // The tray click enables both timers again.
    s.dm->TimerBackup->stop();
    s.dm->TimerCkMail->stop();
    // Both timers were stopped by hand, so this shows the tray click starts them again.
    s.form->TrayIconClick();
    QVERIFY(s.dm->TimerBackup->isActive());
    QVERIFY(s.dm->TimerCkMail->isActive());
}

void TestStartup::setupChangesTheBackupTimerAtOnce()
{
    Folder f;
    {
        VumoSession s(f.path());
        QVERIFY(s.start());
        s.form->show();
        // The setup form is not built at start, so CmBxBackup exists only after ensureBuilt().
        s.setup->ensureBuilt();
        auto* backup = s.setup->findChild<QComboBox*>("CmBxBackup");
        QVERIFY(backup);
        backup->setCurrentIndex(2); // 5 minutes
        QCOMPARE(s.dm->TimerBackup->interval(), 300000);
        QVERIFY(s.dm->TimerBackup->isActive());
        // Without the post, the changed interval would not reach the store, and the second session
        // would start without it.
        s.dm->settings()->post();
        QVERIFY(s.form->close());
    }
    VumoSession again(f.path());
    QVERIFY(again.start());
    QCOMPARE(again.dm->TimerBackup->interval(), 300000);
    QVERIFY(again.dm->TimerBackup->isActive());
}

// A page is built once, the first time its tab is shown or a command needs it, and every
// hook for it runs then, in order; a hook added later runs at once on a page already built.
void TestStartup::pagesAreBuiltOnceWhenFirstNeeded()
{
    Folder f;
    VumoSession s(f.path());
    QVERIFY(s.start());
    s.form->show();
    QStringList seen;
    // Hooks are added after the Words page was built, so the every-page hook runs at once for tab
    // 0, while the Reference hook waits.
    s.form->onPageBuilt(MnTab::Reference, [&](QWidget* p) { seen << "own " + p->objectName(); });
    s.form->onEveryPageBuilt([&](MnTab tab, QWidget* p) {
        seen << QString("every %1 %2").arg(int(tab)).arg(p->objectName());
    });
    QCOMPARE(seen, QStringList{"every 0 WordsPage"});

    seen.clear();
    QWidget* refs = showPage<ReferencePage>(s.form);
    // The page's own hook runs before the every-page hook.
    QCOMPARE(seen, (QStringList{"own ReferencePage", "every 5 ReferencePage"}));
    QCOMPARE(refs->parentWidget(), s.form->ui.RfTabSheet);
    s.form->showTab(MnTab::Words);
    s.form->showTab(MnTab::Reference);
    // Showing the tab again returns the same widget and runs no hook a second time.
    QCOMPARE(s.form->page(MnTab::Reference), refs);
    QCOMPARE(seen.size(), 2);

    // A tray command reaches its page's controls without bringing the tab forward.
    seen.clear();
    QVERIFY(!s.form->isPageBuilt(MnTab::Contacts));
    QAction* add = trayAction(s.dm->TrayMenu, "TrayAddContact");
    QVERIFY(add && add->isEnabled());
    // Runs once the event loop turns inside the action, closing whatever modal widget is open, so
    // trigger() returns.
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    add->trigger();
    QVERIFY(s.form->isPageBuilt(MnTab::Contacts));
    QCOMPARE(seen, QStringList{"every 1 ContactsPage"});
    QVERIFY(s.form->page<ContactsPage>()->CbBtnAdd->isEnabled());
    // Building Contacts for the tray command left the current tab on Reference.
    QCOMPARE(s.form->ui.MnPageControl->currentIndex(), int(MnTab::Reference));
}

// Assistive technology announces the suite's main window as a window, and its dialogs as
// dialogs; Escape leaves the main window open.
void TestStartup::mainWindowIsAFrameNotADialog()
{
    Folder f;
    VumoSession s(f.path());
    QVERIFY(s.start());
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form));
    // The main form reports the Window role and the setup form the Dialog role.
    QCOMPARE(QAccessible::queryAccessibleInterface(s.form)->role(), QAccessible::Window);
    QCOMPARE(QAccessible::queryAccessibleInterface(s.setup)->role(), QAccessible::Dialog);
    // Escape pressed on a control of the main form must not close it.
    QTest::keyClick(s.form->ui.MnBtnSetup, Qt::Key_Escape);
    QVERIFY(s.form->isVisible());
}

void TestStartup::secondCopyInProcess()
{
    QTemporaryDir a, b;
    SingleInstance first(a.path());
    QVERIFY(first.claim());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    SingleInstance second(a.path());
    // The second claim on the same folder fails, and the first object gets raiseRequested within
    // 2000 ms.
    QVERIFY(!second.claim());
    QVERIFY(raised.wait(2000));
    // Another program folder is another program.
    SingleInstance other(b.path());
    QVERIFY(other.claim());
}

void TestStartup::secondCopyAsProcesses()
{
    Folder f;
    // VUMO_BIN_DIR comes from the build and names the folder that holds the program.
    const QString exe = QStringLiteral(VUMO_BIN_DIR) + "/VumoOffice";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // VUMO_HOME points the program at the test folder; the offscreen platform lets it run without
    // a display.
    env.insert("VUMO_HOME", f.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The name is built from the absolute folder path with a trailing slash, the same form the
    // test expects the program to use.
    const QString name = SingleInstance::serverName(QDir(f.path()).absolutePath() + '/');
    auto listening = [&] {
        QLocalSocket probe;
        // The probe looks in the abstract socket namespace, so it connects only to a server
        // listening there under this name.
        probe.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        probe.connectToServer(name);
        return probe.waitForConnected(200);
    };

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe, {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(listening(), 10000);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, {});
    // The second copy must end by itself with exit code 0 while the first keeps running.
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // A crash leaves nothing that blocks the next start.
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(5000));
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(exe, {});
    QVERIFY(third.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(listening(), 10000);
    QCOMPARE(third.state(), QProcess::Running);
    // Kills the third copy so no program process outlives the test.
    third.kill();
    third.waitForFinished(5000);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
