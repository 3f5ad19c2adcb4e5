// "Get email" driven through the main window: the questions before a run, the spam filter,
// the POP3 exchanges against a scripted server and a private Dovecot, filing into InBox,
// the OutBox run through aiosmtpd, failures, Cancel, and the background check.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "core/dataset.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/store.h"
#include "mail/cipher.h"
#include "mail/compose.h"
#include "mail/dialup.h"
#include "mail/emailpage.h"
#include "mail/mailstore.h"
#include "mail/message.h"
#include "mail/retrieval.h"
#include "mail/selectpopserverform.h"
#include "mail/smtpclient.h"
#include "pages.h"

#include "dovecotfixture.h"
#include "modals.h"
#include "scriptedserver.h"
#include "smtpdfixture.h"

#include <functional>
#include <memory>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimeZone>
#include <QToolButton>
#include <QTreeWidget>

namespace vumo
{
// init calls this with the session's form and data module, and only then looks for the MlRetrieval
// child. The "Get email" button and the run under test are wired up here before any case clicks
// them.
void wireMailGet(TMnForm& form, TDataMod& dm);
}

using namespace vumo;

namespace
{

// Milliseconds that getEmail, backgroundCheck and roundTrip wait for a run to end. A run that
// hangs fails its case after a minute instead of blocking the whole suite.
constexpr int RunWait = 60000; // upper bound of one run on loopback
// Every scripted POP3 server sends this on connect, before it compares the first command against
// its script.
const QByteArray Greeting = "+OK ready\r\n";
using Steps = QList<ScriptedServer::Step>;

// Shorthand, so that a script reads as a list of reply(expected command, answer) pairs.
ScriptedServer::Step reply(const QByteArray& expect, const QByteArray& text)
{
    return ScriptedServer::reply(expect, text);
}

// Matches the Account defaults (user "u", password "p"). Each connection of a run logs in again,
// so a script repeats these two steps once per connection; commandSequence appends them three
// times.
Steps login()
{
    return {reply("USER u", "+OK\r\n"), reply("PASS p", "+OK logged in\r\n")};
}

// A CRLF text as the lines of a multi-line reply: dot-stuffed and ended by ".".
QByteArray multi(const QByteArray& text)
{
    // Turns a text into the body of a multi-line reply. Example: "a\r\n.b\r\n" splits into "a\r",
    // ".b\r" and ""; the empty last item is dropped and each '\r' is chopped. The result is
    // "a\r\n..b\r\n.\r\n".
    QByteArray out;
    QList<QByteArray> lines = text.split('\n');
    // A text ending in a newline leaves an empty last item after the split. Dropping it keeps a
    // stray empty line out before the terminator; an empty text gives only ".\r\n".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The line is taken by value, so chopping its '\r' touches the copy and not the list.
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Dot-stuffing: a line that starts with '.' gets one more '.', so the client cannot read
        // it as the end of the reply. commandSequence checks that ".dot line" comes back unstuffed
        // in the stored body.
        out += (line.startsWith('.') ? "." : "") + line + "\r\n";
    }
    return out + ".\r\n";
}

QByteArray mail(const QByteArray& headers, const QByteArray& body = "Hello\r\n")
{
    // The headers must already end in CRLF; the added "\r\n" is the empty line that separates them
    // from the body. Example: mail("Subject: x\r\n") gives "Subject: x\r\n\r\nHello\r\n".
    return headers + "\r\n" + body;
}

// TOP n 1 of a message: its header, the empty line and the first body line.
QByteArray top(const QByteArray& message)
{
    // The message needs a header/body separator and at least one body line ending in CRLF, which
    // mail() always supplies.
    const int end = message.indexOf("\r\n\r\n");
    // Searches from the character after the separator for the end of the first body line. With
    // "Subject: x\r\n\r\nHello\r\n", end is 10, the search starts at 14 and finds 19, so left(21)
    // keeps everything through "Hello\r\n".
    const int line = message.indexOf("\r\n", end + 4);
    return message.left(line + 2);
}

// Boxes answered without a modal loop: every text is kept, "Send email in OutBox?" gets the
// set answer, and a callback can look at the program when a box comes up.
class Boxes
{
public:
    // Installs a handler for every message box, whatever its kind. It records the kind and the
    // text, then calls onBox before it answers, so the callback sees the program as it is while
    // the box is up. Every box other than the OutBox question gets Ok.
    explicit Boxes(msg::Button outBoxAnswer = QMessageBox::No)
    {
        msg::setHandler([this, outBoxAnswer](QWidget*, msg::Kind kind, const QString&,
                                             const QString& text, msg::Buttons) {
            kinds << kind;
            texts << text;
            if (onBox)
                onBox(text);
            return text == QLatin1String("Send email in OutBox?") ? outBoxAnswer : QMessageBox::Ok;
        });
    }
    // Clearing the handler keeps later boxes from reaching a lambda that captured this object
    // after the object is gone.
    ~Boxes() { msg::setHandler({}); }
    // Kept in the order the boxes came up. The cases compare the whole list, so a box that was not
    // expected fails them.
    QStringList texts;
    QList<msg::Kind> kinds;
    // Empty unless a case sets it. outBoxAfterDownload and failureRestoresPage use it to sample
    // counts and the status panel at the moment a box appears.
    std::function<void(const QString&)> onBox;
};

// Picks a row of the account choice and presses a button.
Modals::Action chooseRow(int row, const QString& button = QStringLiteral("BtnOK"))
{
    // Returns an action that Modals runs on the account-choice dialog. A negative row skips the
    // selection, and a missing grid or button is tolerated. beforeTheRun passes "BtnCancel" to
    // dismiss the choice.
    return [row, button](QWidget* w) {
        auto* grid = w->findChild<QTableView*>(QStringLiteral("DBGridPopServers"));
        if (grid && row >= 0)
            grid->selectRow(row);
        if (auto* b = w->findChild<QPushButton*>(button))
            b->click();
    };
}

Modals::Action typePassword(const QString& text, bool ok = true)
{
    return [text, ok](QWidget* w) {
        // The static_cast assumes that Modals matched this widget by the class name
        // "QInputDialog". With ok false the dialog is rejected whatever text was set; beforeTheRun
        // uses that for Cancel.
        auto* d = static_cast<QInputDialog*>(w);
        d->setTextValue(text);
        if (ok)
            d->accept();
        else
            d->reject();
    };
}

// The defaults match the login() script and loopback. Cases overwrite popPort, and sometimes
// smtpPort, with the port of the server they started.
struct Account {
    QString popServer = QStringLiteral("127.0.0.1");
    QString popUser = QStringLiteral("u");
    // addAccount enciphers this value with a key derived from the session's settings. When it is
    // empty, "" goes into PopPassword and the run has to prompt for the password.
    QString password = QStringLiteral("p"); // stored enciphered; empty: not stored
    int popPort = 110;
    // Stored as 1 or 0. A dial-up account makes the run ask ScriptedDialUp for an active
    // connection before it goes any further.
    bool dialUp = false;
    QString smtpServer = QStringLiteral("127.0.0.1");
    // The port the OutBox is sent through after the download.
    int smtpPort = 25;
};

} // namespace

// Each private slot is a Qt Test case, and a slot ending in _data supplies the rows of its case.
// init and cleanup run around every row, so each row gets a fresh store, session and window.
class TstRetrieval : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void spamFilter_data();
    void spamFilter();
    void beforeTheRun_data();
    void beforeTheRun();
    void accountChoice();
    void commandSequence_data();
    void commandSequence();
    void filedRecord_data();
    void filedRecord();
    void undatedMessageListedWhenFiled();
    void spamDeletedOnDovecot();
    void leaveOnServerFetchesAgain();
    void outBoxAfterDownload_data();
    void outBoxAfterDownload();
    void failureRestoresPage_data();
    void failureRestoresPage();
    void fileFailureKeepsMessageOnServer();
    void cancelDuringRun_data();
    void cancelDuringRun();
    void backgroundCheck_data();
    void backgroundCheck();
    void roundTrip();

private:
    void addAccount(const Account& a);
    // Clicks "Get email", answers the dialogs and waits for the end of the run.
    bool getEmail(Modals& modals, bool expectRun = true);
    void checkPageRestored(bool ran = true);
    int inboxCount() const;
    void emptyMaildir();
    Account dovecotAccount() const;
    // The account choice (first row) and the Dovecot password typed at the prompt.
    void expectDovecot(Modals& modals) const;

    // Started once in initTestCase and shared by all Dovecot cases; those cases call emptyMaildir
    // first so earlier deliveries do not leak into them.
    DovecotFixture m_dovecot;
    bool m_dovecotUp = false;
    // Owns the per-row folder that holds the store. cleanup resets the session first, so the
    // session is gone before QTemporaryDir removes the folder it used.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VumoSession> m_session;
    TDataMod* m_dm = nullptr;
    TMnForm* m_form = nullptr;
    // Not owned: a child of the data module, found by object name in init. cleanup nulls it after
    // the session is destroyed.
    MailRetrieval* m_run = nullptr;
    // Set by the dial-up factory each time a ScriptedDialUp is made. QPointer turns null when that
    // object is destroyed with its parent, so a later row never writes to a dead one.
    QPointer<ScriptedDialUp> m_ras;
    // Every statusText of the run, in order, including the final empty text. init clears it.
    QStringList m_status;
};

void TstRetrieval::initTestCase()
{
    // Installed once for every case. Each dial-up object the program creates is recorded in m_ras,
    // so a case can set its active connections; init checks that the session made one.
    DialUp::setFactory([this](QObject* parent) {
        auto* d = new ScriptedDialUp(parent);
        m_ras = d;
        return d;
    });
    // Started once for every Dovecot case; its failure fails those cases, never skips them.
    m_dovecotUp = m_dovecot.start();
    // Only a warning here. Each Dovecot case then fails through QVERIFY2 with this error text.
    if (!m_dovecotUp)
        qWarning("Dovecot did not start: %s", qPrintable(m_dovecot.error()));
}

void TstRetrieval::init()
{
    // A new directory for each row, so no account, message or setting carries over.
    m_dir = std::make_unique<QTemporaryDir>();
    // The trailing slash matters because the session receives this folder as a prefix, and the
    // store lives in "Data" under it.
    const QString folder = m_dir->path() + QLatin1Char('/');
    // Creating an empty store before the session starts means the session opens a store with no
    // accounts and no mail.
    Store::createFresh(folder + QLatin1String("Data"));
    m_session = std::make_unique<VumoSession>(folder);
    QVERIFY(m_session->start());
    m_dm = m_session->dm;
    m_form = m_session->form;
    wireMailGet(*m_form, *m_dm);
    // Looked up by object name, after wireMailGet and start have run.
    m_run = m_dm->findChild<MailRetrieval*>(QStringLiteral("MlRetrieval"));
    QVERIFY(m_run);
    m_run->setTimeout(15000);
    m_status.clear();
    // The lambda's context is the test object, and the list is cleared just above, so m_status
    // holds only the texts of the current row.
    connect(m_run, &MailRetrieval::statusText, this, [this](const QString& t) { m_status << t; });
    QVERIFY(m_ras);
    m_form->show();
    // The Get email button, the list views and the status panel that the cases press and check are
    // on this page. The window must be exposed before clicks and visualRect work.
    showPage<EmailPage>(m_form);
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TstRetrieval::cleanup()
{
    m_session.reset();
    m_dir.reset();
    m_run = nullptr;
}

void TstRetrieval::addAccount(const Account& a)
{
    // "" rather than NULL when there is no password. A non-empty one is enciphered with a key from
    // this session's settings, the settings the program reads when it needs the password.
    const QString stored =
        a.password.isEmpty()
            ? QStringLiteral("")
            : TKivoEncryption::encipher(a.password, TKivoEncryption::keyFrom(*m_dm->settings()));
    // Text fields hold "" rather than NULL.
    const auto text = [](const QString& t) { return t.isNull() ? QStringLiteral("") : t; };
    // Runs on the session's own database connection, so the program sees the row after the refresh
    // below.
    QSqlQuery q(m_dm->database());
    // Only the POP and SMTP server, user, password, dial-up flag and ports vary. SmtpUserName is
    // 'me', and the security, ReturnAddress and SmtpLogin columns are 0.
    q.prepare("INSERT INTO mailaccts (PopServer, PopUserName, PopPassword, SmtpServer, "
              "SmtpUserName, DialUp, ReturnAddress, PopSecurity, PopPort, SmtpSecurity, "
              "SmtpPort, SmtpLogin) VALUES (?, ?, ?, ?, 'me', ?, 0, 0, ?, 0, ?, 0)");
    // Bound by position: the order must match the seven placeholders, that is PopServer,
    // PopUserName, PopPassword, SmtpServer, DialUp, PopPort, SmtpPort.
    for (const QVariant& v :
         QVariantList{text(a.popServer), text(a.popUser), stored, text(a.smtpServer),
                      a.dialUp ? 1 : 0, a.popPort, a.smtpPort})
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    // Without the refresh, MlAcctTbl would not list the new row for the account choice or the
    // password checks.
    m_dm->MlAcctTbl->refresh();
}

Account TstRetrieval::dovecotAccount() const
{
    // Host, user and port come from the fixture. The SMTP defaults stay, and outBoxAfterDownload
    // changes the port.
    Account a;
    a.popServer = m_dovecot.host();
    a.popUser = m_dovecot.user();
    a.password.clear(); // not stored: typed at each run, so every run passes the prompt
    a.popPort = m_dovecot.popPort();
    return a;
}

void TstRetrieval::expectDovecot(Modals& modals) const
{
    // The order matters: the account choice comes up first, then the password prompt for the
    // Dovecot user.
    modals.expect("vumo::TSelectPopServerForm", chooseRow(0));
    modals.expect("QInputDialog", typePassword(m_dovecot.password()));
}

bool TstRetrieval::getEmail(Modals& modals, bool expectRun)
{
    // The spy is created before the click, so a run that ends inside the click is still caught.
    QSignalSpy ended(m_run, &MailRetrieval::runEnded);
    m_form->page<EmailPage>()->MlBtnGetNewMail->click();
    // False unless every expected dialog came up and was answered; the caller's QVERIFY then
    // fails.
    if (!modals.done()) {
        qWarning("a dialog of the run did not come up");
        return false;
    }
    // For runs that must not start: no runEnded arrived and nothing is running once the dialogs
    // are done.
    if (!expectRun)
        return ended.isEmpty() && !m_run->isRunning();
    // Either the run already ended during the click, or it gets up to RunWait to end.
    return !ended.isEmpty() || ended.wait(RunWait);
}

void TstRetrieval::checkPageRestored(bool ran)
{
    // Checked after every kind of end: success, error, Cancel or a check before the run.
    const EmailPage& ui = *m_form->page<EmailPage>();
    QVERIFY(!m_run->isRunning());
    QVERIFY(ui.MlTreeView->isEnabled());
    QVERIFY(ui.MlDBListView->isEnabled());
    // The list view must not keep a cursor of its own set, so any busy cursor from the run is
    // gone.
    QVERIFY(!ui.MlDBListView->testAttribute(Qt::WA_SetCursor));
    QVERIFY(ui.MlBtnGetNewMail->isEnabled());
    QVERIFY(ui.MlBtnCancel->isHidden());
    // The cases read a nonzero Tag as a run going on (backgroundCheck sets it to 1 to fake one),
    // so it must be back at 0.
    QCOMPARE(m_dm->MlmsMsg->Tag, 0);
    QCOMPARE(ui.MlStatText->text(), QString());
    // The progress bar is checked only when the run got far enough to use it. Some cases of
    // beforeTheRun pass false.
    if (ran)
        QCOMPARE(ui.MlProgressBar->value(), 0);
}

int TstRetrieval::inboxCount() const
{
    // Counts what the mail store filed under "InBox", whichever folder the email view shows.
    return m_dm->mailStore()->messageCount(QStringLiteral("InBox"));
}

void TstRetrieval::emptyMaildir()
{
    // Clears Dovecot's "new" and "cur" folders, hidden files included, so each Dovecot case starts
    // with an empty mailbox even though the server is shared.
    for (const char* sub : {"new", "cur"}) {
        QDir dir(m_dovecot.maildir() + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
            dir.remove(f);
    }
}

// ---------------------------------------------------------------------------------------

void TstRetrieval::spamFilter_data()
{
    // Each entry is the header text a TOP reply would give for that message.
    QTest::addColumn<QByteArrayList>("headers"); // one TOP reply per message
    QTest::addColumn<QStringList>("subjectRules");
    QTest::addColumn<QStringList>("addressRules");
    // Message numbers, starting at 1, that the filter marks for deletion.
    QTest::addColumn<QList<int>>("marked");
    // The status texts the matches produce, in order.
    QTest::addColumn<QStringList>("shown");

    // The two spaces after the colon are part of the text the run shows.
    const QString subj = QStringLiteral("Deleting message with Subject containing:  ");
    const QString addr = QStringLiteral("Deleting message from address containing:  ");
    // Rules are case-sensitive: "Sale" matches "Big Sale" in message 1 but not "big sale" in
    // message 2, so only {1} is marked.
    QTest::newRow("subject: letter case counts")
        << QByteArrayList{"Subject: Big Sale today\r\n\r\n", "Subject: big sale today\r\n\r\n"}
        << QStringList{"Sale"} << QStringList{} << QList<int>{1} << QStringList{subj + "Sale"};
    QTest::newRow("domain rule: bare address")
        << QByteArrayList{"From: x@spam.example\r\n\r\n"} << QStringList{}
        << QStringList{"@spam.example"} << QList<int>{1} << QStringList{addr + "@spam.example"};
    // The rule matches the address inside angle brackets behind a quoted display name; message 2,
    // from another domain, stays.
    QTest::newRow("domain rule: with display name")
        << QByteArrayList{"From: \"Mr. X\" <x@spam.example>\r\n\r\n",
                          "From: Ann <ann@good.example>\r\n\r\n"}
        << QStringList{} << QStringList{"@spam.example"} << QList<int>{1}
        << QStringList{addr + "@spam.example"};
    // An address rule also matches the display name, here "Lottery" in "Lottery Office".
    QTest::newRow("address rule sees the display name")
        << QByteArrayList{"From: Lottery Office <win@example.net>\r\n\r\n"} << QStringList{}
        << QStringList{"Lottery"} << QList<int>{1} << QStringList{addr + "Lottery"};
    // Empty rules never match, not even a message whose header is only the empty line.
    QTest::newRow("only empty rules")
        << QByteArrayList{"Subject: anything\r\nFrom: a@b.example\r\n\r\n", "\r\n"}
        << QStringList{"", ""} << QStringList{""} << QList<int>{} << QStringList{};
    // Message 2 matches two subject rules and two address rules. It is marked once, but each match
    // gives its own text, subject rules first and each list in rule order; "none" and message 1
    // give nothing.
    QTest::newRow("several matches, marked once")
        << QByteArrayList{"Subject: ok\r\n\r\n",
                          "From: Sale <s@spam.example>\r\nSubject: Sale today\r\n\r\n"}
        << QStringList{"Sale", "today", "none"} << QStringList{"@spam.example", "Sale"}
        << QList<int>{2}
        << QStringList{subj + "Sale", subj + "today", addr + "@spam.example", addr + "Sale"};
    // Encoded words are decoded and folded lines joined before matching. Message 3 is therefore
    // not marked by "=?UTF", because the raw encoded text is no longer there.
    QTest::newRow("encoded and folded headers are read as shown")
        << QByteArrayList{"Subject: =?UTF-8?Q?Gro=C3=9Fe_Sale?=\r\n\r\n",
                          "Subject: Big\r\n Sale\r\n\r\n", "Subject: =?UTF-8?Q?x?=\r\n\r\n"}
        << QStringList{"Große Sale", "Big Sale", "=?UTF"} << QStringList{} << QList<int>{1, 2}
        << QStringList{subj + "Große Sale", subj + "Big Sale"};
    // Only real Subject and From headers count: X-Subject and X-From do not, and the "Subject:
    // Sale" after the empty line is body.
    QTest::newRow("no such header")
        << QByteArrayList{"X-Subject: Sale\r\nX-From: @spam.example\r\n\r\nSubject: Sale\r\n"}
        << QStringList{"Sale"} << QStringList{"@spam.example"} << QList<int>{} << QStringList{};
}

void TstRetrieval::spamFilter()
{
    QFETCH(QByteArrayList, headers);
    QFETCH(QStringList, subjectRules);
    QFETCH(QStringList, addressRules);
    QFETCH(QList<int>, marked);
    QFETCH(QStringList, shown);

    // Each summary carries the message number from 1, the size and the header text.
    QList<Pop3Client::Summary> summaries;
    for (int i = 0; i < headers.size(); ++i)
        summaries.append({i + 1, headers[i].size(), headers[i]});
    // The namespace is written out because this slot's own name, spamFilter, would otherwise hide
    // the free function.
    const SpamVerdict v = vumo::spamFilter(summaries, subjectRules, addressRules);
    QCOMPARE(v.marked, marked);
    QStringList texts;
    for (const SpamMatch& m : v.matches)
        texts << spamMatchText(m);
    QCOMPARE(texts, shown);
}

// The checks before anything is sent: no accounts, the account choice cancelled, no dial-up
// connection, the password prompt cancelled or left empty. None of them contacts a server.
void TstRetrieval::beforeTheRun_data()
{
    QTest::addColumn<bool>("withAccount");
    QTest::addColumn<bool>("dialUp");
    QTest::addColumn<bool>("connectionUp");
    QTest::addColumn<QString>("choiceButton");
    QTest::addColumn<bool>("storedPassword");
    // "-" stands for pressing Cancel. Any other value, including "", is typed and accepted.
    QTest::addColumn<QString>("typed"); // "-" for Cancel
    QTest::addColumn<QStringList>("boxes");
    // True when the run disabled and re-enabled the page (two pageEnabled signals), and when
    // getEmail should wait for runEnded.
    QTest::addColumn<bool>("pageTouched");

    // With no accounts, no dialog may come up: choiceButton is empty, so nothing is expected.
    QTest::newRow("no accounts") << false << false << false << "" << true << ""
                                 << QStringList{"There are no mail accounts\n entered in Setup ..."}
                                 << false;
    QTest::newRow("choice cancelled")
        << true << false << false << "BtnCancel" << true << "" << QStringList{} << false;
    // A dial-up account with no active connection stops with a box and never touches the page.
    QTest::newRow("dial-up account, no connection")
        << true << true << false << "BtnOK" << true << ""
        << QStringList{"No dial up connection to Internet is active"} << false;
    // In both password cases the page is disabled and given back, yet no server is contacted.
    QTest::newRow("password prompt cancelled")
        << true << false << false << "BtnOK" << false << "-" << QStringList{} << true;
    QTest::newRow("password left empty")
        << true << false << false << "BtnOK" << false << "" << QStringList{} << true;
}

void TstRetrieval::beforeTheRun()
{
    QFETCH(bool, withAccount);
    QFETCH(bool, dialUp);
    QFETCH(bool, connectionUp);
    QFETCH(QString, choiceButton);
    QFETCH(bool, storedPassword);
    QFETCH(QString, typed);
    QFETCH(QStringList, boxes);
    QFETCH(bool, pageTouched);

    // The account needs a real port, but the empty script plus the check after the run prove that
    // nothing connected.
    ScriptedServer server; // no connection may reach it
    server.setScript(Greeting, {});
    if (withAccount) {
        Account a;
        a.popPort = server.port();
        a.dialUp = dialUp;
        // The default password "p" stays stored unless the row asks for a prompt.
        if (!storedPassword)
            a.password.clear();
        addAccount(a);
    }
    if (connectionUp)
        m_ras->active = {QStringLiteral("ppp0")};
    Boxes shown;
    Modals modals;
    QSignalSpy page(m_run, &MailRetrieval::pageEnabled);
    if (!choiceButton.isEmpty())
        modals.expect("vumo::TSelectPopServerForm", chooseRow(0, choiceButton));
    if (!storedPassword)
        modals.expect("QInputDialog", typePassword(typed == "-" ? QString() : typed, typed != "-"));
    QVERIFY(getEmail(modals, pageTouched));
    QCOMPARE(shown.texts, boxes);
    // 2 means one signal to disable and one to enable again.
    QCOMPARE(page.size(), pageTouched ? 2 : 0);
    // Gives a stray connection time to reach the server before its received list is read.
    QTest::qWait(50);
    QVERIFY(server.received().isEmpty());
    checkPageRestored(pageTouched);
    if (withAccount)
        QCOMPARE(m_dm->MlAcctTbl->text("PopPassword").isEmpty(), !storedPassword);
}

// The dialog lists only the accounts that can receive; OK makes the selected row the
// account of the run. A dial-up account proceeds on a connection made by anyone.
void TstRetrieval::accountChoice()
{
    // "first" must never be contacted. "second" serves a whole empty session: log-in, STAT 0 and
    // QUIT.
    ScriptedServer first, second;
    first.setScript(Greeting, {});
    second.setScript(Greeting,
                     login() + Steps{reply("STAT", "+OK 0 0\r\n"), reply("QUIT", "+OK bye\r\n")});
    Account a;
    a.popPort = first.port();
    addAccount(a);
    // An account with no POP server can only send, so the choice does not list it; the two rows
    // below belong to a and b.
    Account sendOnly;
    sendOnly.popServer.clear();
    addAccount(sendOnly);
    Account b;
    b.popPort = second.port();
    b.dialUp = true;
    b.password.clear(); // asked for, used, and not stored
    addAccount(b);
    // The active connection has a name of its own, showing that the run accepts any active
    // connection.
    m_ras->active = {QStringLiteral("ppp-other")};

    QStringList rows, titles;
    QString caption;
    Modals modals;
    // Records the caption, the column titles and, for each row, the text of column 1 plus that
    // row's port read from MlAcctTbl. The expected pairs therefore also show that MlAcctTbl holds
    // just the two receiving accounts, in insertion order.
    modals.expect("vumo::TSelectPopServerForm", [&](QWidget* w) {
        caption = static_cast<TSelectPopServerForm*>(w)->caption();
        auto* grid = w->findChild<QTableView*>(QStringLiteral("DBGridPopServers"));
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            rows << grid->model()->index(r, 1).data().toString() + QLatin1Char(':') +
                        QString::number(m_dm->MlAcctTbl->valueAt(r, "PopPort").toInt());
        // Row 1 is account b, the dial-up account without a stored password, so the prompt below
        // must come next.
        chooseRow(1)(w);
    });
    modals.expect("QInputDialog", [](QWidget* w) {
        auto* d = static_cast<QInputDialog*>(w);
        QCOMPARE(d->labelText(), QStringLiteral("Enter mail password:"));
        QCOMPARE(d->textEchoMode(), QLineEdit::Password);
        QCOMPARE(d->findChild<QLineEdit*>()->maxLength(), 255);
        typePassword(QStringLiteral("p"))(w);
    });
    Boxes shown;
    QVERIFY(getEmail(modals));
    QCOMPARE(caption, QStringLiteral("  Select POP Server"));
    QCOMPARE(titles, QStringList({"POP User Name", "POP Server"}));
    QCOMPARE(rows, QStringList({QStringLiteral("127.0.0.1:%1").arg(first.port()),
                                QStringLiteral("127.0.0.1:%1").arg(second.port())}));
    QVERIFY(first.received().isEmpty());
    // Only b's server is contacted, with the typed password.
    QCOMPARE(second.received(), QList<QByteArray>({"USER u", "PASS p", "STAT", "QUIT"}));
    QCOMPARE(shown.texts, QStringList{"There are no (more) messages waiting"});
    QCOMPARE(shown.kinds, QList<msg::Kind>{msg::Kind::Information});
    // The chosen account's password column stays empty after the run.
    QVERIFY(m_dm->MlAcctTbl->text("PopPassword").isEmpty());
    checkPageRestored();
}

// A whole run against a scripted server: the examine connection, the second connection
// that deletes the marked message, the download connection; the status texts in order.
void TstRetrieval::commandSequence_data()
{
    QTest::addColumn<bool>("leaveOnServer");
    QTest::newRow("delete after download") << false;
    QTest::newRow("leave on server") << true;
}

void TstRetrieval::commandSequence()
{
    QFETCH(bool, leaveOnServer);
    // The body has a line starting with '.' to exercise dot-stuffing on the wire and unstuffing on
    // filing.
    const QByteArray keep = mail("From: Ann <ann@example.org>\r\nSubject: Minutes\r\n"
                                 "Date: Tue, 1 Jun 2021 10:00:00 +0000\r\n",
                                 "First line\r\n.dot line\r\nlast\r\n");
    const QByteArray spam = mail("From: win@spam.example\r\nSubject: Big Sale today\r\n");
    // Used in the LIST and RETR replies, so the sizes the client sees match the message it
    // downloads.
    const QByteArray keepSize = QByteArray::number(keep.size());
    // First connection, to examine: STAT reports 2 messages, then LIST n and TOP n 1 for each,
    // then QUIT.
    Steps steps = login();
    steps << reply("STAT", "+OK 2 500\r\n") << reply("LIST 1", "+OK 1 " + keepSize + "\r\n")
          << reply("TOP 1 1", "+OK\r\n" + multi(top(keep))) << reply("LIST 2", "+OK 2 90\r\n")
          << reply("TOP 2 1", "+OK\r\n" + multi(top(spam))) << reply("QUIT", "+OK bye\r\n");
    // Second connection, to delete spam: UIDL, LIST and TOP are asked for message 2 before DELE 2.
    // Any other order leaves a mismatch on the server.
    steps << login() << reply("UIDL 2", "+OK 2 uid-2\r\n") << reply("LIST 2", "+OK 2 90\r\n")
          << reply("TOP 2 1", "+OK\r\n" + multi(top(spam))) << reply("DELE 2", "+OK\r\n")
          << reply("QUIT", "+OK bye\r\n");
    // Third connection, to download: STAT now reports 1 message, because the spam is gone, and
    // RETR 1 fetches it.
    steps << login() << reply("STAT", "+OK 1 " + keepSize + "\r\n")
          << reply("RETR 1", "+OK " + keepSize + " octets\r\n" + multi(keep));
    // DELE follows only when messages are not left on the server.
    if (!leaveOnServer)
        steps << reply("DELE 1", "+OK\r\n");
    steps << reply("QUIT", "+OK bye\r\n");
    ScriptedServer server;
    server.setScript(Greeting, steps);

    Settings* s = m_dm->settings();
    s->setYes(MailRetrieval::LeaveOnServerLine, leaveOnServer);
    // Puts the rule in a later slot of the subject rules, not the first.
    s->setLine(MailRetrieval::SpamSubjectLine + 3, QStringLiteral("Sale"));
    Account a;
    a.popPort = server.port();
    addAccount(a);

    // While a spam match is on show the window keeps working: a posted call runs then.
    QList<MailRetrieval::Phase> phaseDuringPause;
    // The connection and the posted call are tied to guard, so both are dropped when the case
    // returns and cannot touch its locals afterwards.
    QObject guard;
    connect(m_run, &MailRetrieval::statusText, &guard, [&](const QString& t) {
        // singleShot(0) runs only once the event loop turns. Seeing SpamPause there shows that the
        // run waits with the event loop running while the match is on show.
        if (t.startsWith(QLatin1String("Deleting message")))
            QTimer::singleShot(0, &guard, [&] { phaseDuringPause << m_run->phase(); });
    });
    Boxes shown;
    Modals modals;
    modals.expect("vumo::TSelectPopServerForm", chooseRow(0));
    QVERIFY(getEmail(modals));

    QByteArrayList expected = {"USER u", "PASS p",  "STAT",    "LIST 1", "TOP 1 1",
                               "LIST 2", "TOP 2 1", "QUIT",    "USER u", "PASS p",
                               "UIDL 2", "LIST 2",  "TOP 2 1", "DELE 2", "QUIT",
                               "USER u", "PASS p",  "STAT",    "RETR 1"};
    if (!leaveOnServer)
        expected << "DELE 1";
    expected << "QUIT";
    QCOMPARE(server.received(), expected);
    // Empty when no command arrived out of script.
    QCOMPARE(server.mismatch(), QByteArray());
    // The last entry, "", is the status panel being cleared at the end.
    QCOMPARE(m_status, QStringList({"Checking for Messages ...", "Examining Messages for Spam ...",
                                    "Deleting message with Subject containing:  Sale",
                                    "Opening connection", "Retrieving message 1 of 1",
                                    "Closing connection", "Connection closed", ""}));
    QCOMPARE(phaseDuringPause, QList<MailRetrieval::Phase>{MailRetrieval::Phase::SpamPause});
    QCOMPARE(shown.texts, QStringList{"There are no (more) messages waiting"});
    checkPageRestored();

    Dataset* email = m_dm->EmailTbl;
    QCOMPARE(email->recordCount(), 1);
    QVERIFY(email->first());
    QCOMPARE(email->text("MailCategory"), QStringLiteral("InBox"));
    QCOMPARE(email->text("SenderName"), QStringLiteral("Ann"));
    QCOMPARE(email->text("SenderAddress"), QStringLiteral("ann@example.org"));
    QCOMPARE(email->text("Subject"), QStringLiteral("Minutes"));
    TmsMessage stored;
    // The stored file is found through the record's RecordNum.
    QVERIFY(stored.loadFromFile(m_dm->mailStore()->messagePath(email->field("RecordNum").toInt())));
    // The body comes back unstuffed: ".dot line" keeps a single dot.
    QCOMPARE(stored.body, QStringList({"First line", ".dot line", "last"}));
    QCOMPARE(m_form->page<EmailPage>()->MlLblEmailsNum->text(), QStringLiteral("1"));
}

// Filing a downloaded message: "(no subject)", the time of filing when the Date header is
// missing or unreadable (the stored file and the viewer keep the header as it came, or
// none), the date in local time, the sender's name and address, and the From line of the
// stored file.
void TstRetrieval::filedRecord_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QString>("senderAddress");
    QTest::addColumn<QByteArray>("storedFrom");

    // An invalid QDateTime means the row expects the time of filing, taken from the clock set in
    // filedRecord.
    const QDateTime filed; // the time of filing
    QTest::newRow("no Date header")
        << QByteArray("From: Ann <ann@example.org>\r\nSubject: hi\r\n") << "hi" << filed << "Ann"
        << "ann@example.org" << QByteArray("From:     Ann <ann@example.org>");
    // An unreadable date falls back to the time of filing. A bare address gives an empty name, and
    // the stored From line keeps only the address in angle brackets.
    QTest::newRow("unreadable Date header")
        << QByteArray("From: ann@example.org\r\nSubject: hi\r\nDate: next Tuesday\r\n") << "hi"
        << filed << ""
        << "ann@example.org" << QByteArray("From:     <ann@example.org>");
    // 10:00 at +0200 is 08:00 UTC, and the list shows that in local time.
    QTest::newRow("no subject, date in local time")
        << QByteArray("From: \"Bob B.\" <bob@example.net>\r\nDate: Tue, 1 Jun 2021 10:00:00 "
                      "+0200\r\n")
        << "(no subject)"
        << QDateTime(QDate(2021, 6, 1), QTime(8, 0), QTimeZone::utc()).toLocalTime() << "Bob B."
        << "bob@example.net" << QByteArray("From:     \"Bob B.\" <bob@example.net>");
    // "-0000" is read as UTC.
    QTest::newRow("empty subject")
        << QByteArray("From: c@example.com\r\nSubject: \r\nDate: Wed, 2 Jun 2021 23:59:58 "
                      "-0000\r\n")
        << "(no subject)"
        << QDateTime(QDate(2021, 6, 2), QTime(23, 59, 58), QTimeZone::utc()).toLocalTime() << ""
        << "c@example.com" << QByteArray("From:     <c@example.com>");
    // The subject is cut to 30 characters: "A subject that is longer than " ends at the space
    // after "than", which is character 30.
    QTest::newRow("subject cut to the field")
        << QByteArray("From: d@example.com\r\nSubject: A subject that is longer than thirty "
                      "characters\r\n")
        << "A subject that is longer than " << filed << ""
        << "d@example.com" << QByteArray("From:     <d@example.com>");
    // A delivery report: a name with the empty address, to a group.
    QTest::newRow("delivery report")
        << QByteArray("From: MAILER DAEMON <>\r\nTo: undisclosed-recipients:;\r\n"
                      "Subject: Undelivered Mail Returned to Sender\r\n"
                      "Date: Tue, 1 Jun 2021 10:00:00 +0000\r\n")
        << "Undelivered Mail Returned to S"
        << QDateTime(QDate(2021, 6, 1), QTime(10, 0), QTimeZone::utc()).toLocalTime()
        << "MAILER DAEMON"
        << "" << QByteArray("From:     MAILER DAEMON <>");
    // The name comes from the parentheses, and the stored From line is rewritten as name
    // <address>.
    QTest::newRow("legacy comment form")
        << QByteArray("From: postmaster@example.org (Mail Delivery Subsystem)\r\nSubject: x\r\n")
        << "x" << filed << "Mail Delivery Subsystem"
        << "postmaster@example.org"
        << QByteArray("From:     Mail Delivery Subsystem <postmaster@example.org>");
}

void TstRetrieval::filedRecord()
{
    QFETCH(QByteArray, headers);
    QFETCH(QString, subject);
    QFETCH(QDateTime, when);
    QFETCH(QString, senderName);
    QFETCH(QString, senderAddress);
    QFETCH(QByteArray, storedFrom);
    // Fails, rather than skips, when Dovecot is down, and shows its error.
    QVERIFY2(m_dovecotUp, qPrintable(m_dovecot.error()));
    emptyMaildir();
    QVERIFY(m_dovecot.deliver(mail(headers)));
    addAccount(dovecotAccount());
    // A filing time far from any date in the rows, so that its use in the list is plain to see.
    const QDateTime filedAt(QDate(2031, 5, 6), QTime(7, 8, 9));
    m_dm->mailStore()->setClock([filedAt] { return filedAt; });
    // The date and time the list must show: the header's date when the row has one, otherwise the
    // fixed filing time.
    const QDateTime listed = when.isValid() ? when : filedAt;
    Boxes shown;
    Modals modals;
    expectDovecot(modals);
    QVERIFY(getEmail(modals));
    QCOMPARE(shown.texts, QStringList{"There are no (more) messages waiting"});

    Dataset* email = m_dm->EmailTbl;
    QCOMPARE(email->recordCount(), 1);
    QVERIFY(email->first());
    QCOMPARE(email->text("Subject"), subject);
    QCOMPARE(email->field("MailDate").toDate(), listed.date());
    QCOMPARE(email->field("MailTime").toTime(), listed.time());
    QCOMPARE(email->text("SenderName"), senderName);
    QCOMPARE(email->text("SenderAddress"), senderAddress);
    // The message was deleted from the server after filing.
    QCOMPARE(m_dovecot.messageCount(), 0);

    QFile file(m_dm->mailStore()->messagePath(email->field("RecordNum").toInt()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // The cut keeps the last header line's CRLF (+2) and stops before the empty line.
    const QByteArray head = stored.left(stored.indexOf("\r\n\r\n") + 2);
    QList<QByteArray> fromLines, dateLines, sentDateLines;
    // The split on '\n' leaves a '\r' at the end of each line, which chopped(1) drops. Only lines
    // starting with the header name are taken, not continuation lines.
    for (const QByteArray& line : head.split('\n')) {
        if (line.startsWith("From:"))
            fromLines << line.chopped(1);
        if (line.startsWith("Date:"))
            dateLines << line.chopped(1);
    }
    // Exactly one From line, in the rewritten form.
    QCOMPARE(fromLines, QList<QByteArray>{storedFrom});
    // The Date header is stored as it came, and none is made up for a message without one.
    for (const QByteArray& line : headers.split('\n')) {
        if (line.startsWith("Date:"))
            sentDateLines << line.chopped(1);
    }
    QCOMPARE(dateLines, sentDateLines);

    // The viewer's Date line is the header's text, empty without one.
    const EmailPage& ui = *m_form->page<EmailPage>();
    // Clicking the first row selects it, so the viewer shows that message.
    const QModelIndex row = ui.MlDBListView->model()->index(0, 0);
    QTest::mouseClick(ui.MlDBListView->viewport(), Qt::LeftButton, {},
                      ui.MlDBListView->visualRect(row).center());
    // The viewer's third line is its Date line.
    const QStringList viewer = ui.MlRichEdit->toPlainText().split(u'\n');
    QVERIFY(viewer.size() > 2);
    // mid(5) drops "Date:", and trimming drops the space after it.
    const QString sentDate = sentDateLines.isEmpty()
                                 ? QString()
                                 : QString::fromLatin1(sentDateLines.first().mid(5).trimmed());
    QCOMPARE(viewer.at(2), QStringLiteral("Date:  \t\t") + sentDate);
}

// A message without a date is listed among the mail of the day it was fetched, not under
// the oldest mail: in the list's own order and when ordered by the Date column.
void TstRetrieval::undatedMessageListedWhenFiled()
{
    QVERIFY2(m_dovecotUp, qPrintable(m_dovecot.error()));
    emptyMaildir();
    // The undated message is delivered first, so it is message 1 on the server.
    QVERIFY(m_dovecot.deliver(mail("From: a@example.org\r\nSubject: undated\r\n")));
    QVERIFY(m_dovecot.deliver(mail("From: b@example.org\r\nSubject: dated\r\n"
                                   "Date: Tue, 1 Jun 2021 10:00:00 +0000\r\n")));
    addAccount(dovecotAccount());
    // The filing time in 2031 is later than the dated message's 2021, so filing-time ordering puts
    // the undated message second.
    m_dm->mailStore()->setClock([] { return QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)); });
    Boxes shown;
    Modals modals;
    expectDovecot(modals);
    QVERIFY(getEmail(modals));
    const EmailPage& ui = *m_form->page<EmailPage>();
    QAbstractItemModel* list = ui.MlDBListView->model();
    const auto subjects = [list] {
        QStringList out;
        for (int row = 0; row < list->rowCount(); ++row)
            out << list->index(row, 1).data().toString();
        return out;
    };
    // Column 1 of the list is the subject.
    QCOMPARE(subjects(), QStringList({"dated", "undated"}));
    // Sorting by column 0, the address, puts a@ before b@.
    Q_EMIT ui.MlDBListView->header()->sectionClicked(0); // "Address": a@ first
    QCOMPARE(subjects(), QStringList({"undated", "dated"}));
    // Sorting by the Date column puts 2021 before the 2031 filing time.
    Q_EMIT ui.MlDBListView->header()->sectionClicked(2); // "Date"
    QCOMPARE(subjects(), QStringList({"dated", "undated"}));
}

// The spam filter on a real server: marked messages are gone from the mailbox and never
// filed; the others are filed and deleted after filing.
void TstRetrieval::spamDeletedOnDovecot()
{
    QVERIFY2(m_dovecotUp, qPrintable(m_dovecot.error()));
    emptyMaildir();
    // Message 1 matches the subject rule through "Sale?". Message 2 matches the address rule.
    // Message 3's lowercase "sale" matches neither. Message 4 matches both.
    QVERIFY(m_dovecot.deliver(mail("From: Ann <ann@example.org>\r\nSubject: Sale?\r\n")));
    QVERIFY(m_dovecot.deliver(mail("From: x@spam.example\r\nSubject: Hello\r\n")));
    QVERIFY(m_dovecot.deliver(mail("From: Ann <ann@example.org>\r\nSubject: big sale today\r\n")));
    QVERIFY(m_dovecot.deliver(mail("From: \"Y\" <y@spam.example>\r\nSubject: Sale\r\n")));
    Settings* s = m_dm->settings();
    // The subject rule is in the first slot and the address rule in the second; both lists are
    // read.
    s->setLine(MailRetrieval::SpamSubjectLine, QStringLiteral("Sale"));
    s->setLine(MailRetrieval::SpamAddressLine + 1, QStringLiteral("@spam.example"));
    addAccount(dovecotAccount());
    Boxes shown;
    Modals modals;
    expectDovecot(modals);
    QVERIFY(getEmail(modals));
    QCOMPARE(shown.texts, QStringList{"There are no (more) messages waiting"});
    // Three messages were deleted as spam and the fourth after filing.
    QCOMPARE(m_dovecot.messageCount(), 0);
    // Messages 1 and 4 give the subject text and messages 2 and 4 the address text: each match is
    // shown, even when a message matched twice.
    QCOMPARE(m_status.count("Deleting message with Subject containing:  Sale"), 2);
    QCOMPARE(m_status.count("Deleting message from address containing:  @spam.example"), 2);
    Dataset* email = m_dm->EmailTbl;
    QCOMPARE(email->recordCount(), 1);
    QVERIFY(email->first());
    QCOMPARE(email->text("Subject"), QStringLiteral("big sale today"));
}

// With "Leave On Server" the next run fetches the same messages again as new messages.
void TstRetrieval::leaveOnServerFetchesAgain()
{
    QVERIFY2(m_dovecotUp, qPrintable(m_dovecot.error()));
    emptyMaildir();
    QVERIFY(m_dovecot.deliver(mail("From: a@example.org\r\nSubject: one\r\n")));
    QVERIFY(m_dovecot.deliver(mail("From: b@example.org\r\nSubject: two\r\n")));
    m_dm->settings()->setYes(MailRetrieval::LeaveOnServerLine, true);
    addAccount(dovecotAccount());
    Boxes shown;
    // A new Modals for each run, because each run asks again for the account and the unstored
    // password.
    for (int run = 0; run < 2; ++run) {
        Modals modals;
        expectDovecot(modals);
        QVERIFY(getEmail(modals));
    }
    // Both messages are still on the server after two runs.
    QCOMPARE(m_dovecot.messageCount(), 2);
    Dataset* email = m_dm->EmailTbl;
    QCOMPARE(email->recordCount(), 4);
    QStringList subjects;
    QSet<int> numbers;
    for (int row = 0; row < 4; ++row) {
        subjects << email->valueAt(row, "Subject").toString();
        const int num = email->valueAt(row, "RecordNum").toInt();
        numbers << num;
        QVERIFY(QFile::exists(m_dm->mailStore()->messagePath(num)));
    }
    subjects.sort();
    QCOMPARE(subjects, QStringList({"one", "one", "two", "two"}));
    // Four distinct record numbers, each with its own file: the second run files new records and
    // does not overwrite the first run's.
    QCOMPARE(numbers.size(), 4);
}

// The OutBox is sent after the download, never before, and only when the user said Yes;
// each sent message moves to "Sent" with the time of sending.
void TstRetrieval::outBoxAfterDownload_data()
{
    QTest::addColumn<bool>("send");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TstRetrieval::outBoxAfterDownload()
{
    QFETCH(bool, send);
    QVERIFY2(m_dovecotUp, qPrintable(m_dovecot.error()));
    emptyMaildir();
    QVERIFY(m_dovecot.deliver(mail("From: a@example.org\r\nSubject: incoming\r\n")));
    // An aiosmtpd server that records the envelopes it accepts.
    SmtpdFixture smtpd;
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));
    Account a = dovecotAccount();
    a.smtpPort = smtpd.port();
    addAccount(a);

    MailStore* store = m_dm->mailStore();
    const QDateTime written(QDate(2020, 1, 2), QTime(3, 4, 5));
    QList<qint64> outbox;
    // Two OutBox messages written in 2020, so a sending time near now can be told apart from the
    // time they were written.
    for (const char* to : {"first@example.net", "second@example.net"}) {
        OutgoingInput in;
        in.from = QStringLiteral("me@example.org");
        in.to = QLatin1String(to);
        in.subject = QStringLiteral("out to ") + in.to;
        in.body = {QStringLiteral("text")};
        in.when = written;
        const TmsMessage m = buildOutgoing(in);
        // The filed record number, or an error text on failure.
        const auto num = store->file(m, MailStore::outgoingRecord(m, "OutBox", written), &error);
        QVERIFY2(num, qPrintable(error));
        outbox << *num;
    }
    // The email view is on "Sent" during the run, and the case checks that it is still there
    // afterwards.
    m_dm->setEmailFolder(QStringLiteral("Sent")); // the view the user is on

    Boxes shown(send ? QMessageBox::Yes : QMessageBox::No);
    int envelopesWhenDownloaded = -1, inboxWhenDownloaded = -1;
    // Samples the state when the "no more messages" box comes up: no envelope yet and one message
    // filed shows the download ended before any sending.
    shown.onBox = [&](const QString& text) {
        if (text == QLatin1String("There are no (more) messages waiting")) {
            envelopesWhenDownloaded = int(smtpd.envelopes().size());
            inboxWhenDownloaded = inboxCount();
        }
    };
    // A one-second margin on either side of the run bounds the time of sending.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    Modals modals;
    expectDovecot(modals);
    QVERIFY(getEmail(modals));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QCOMPARE(envelopesWhenDownloaded, 0);
    QCOMPARE(inboxWhenDownloaded, 1);
    checkPageRestored();
    // The view keeps its "Sent" filter after the run.
    QCOMPARE(m_dm->EmailTbl->filterParams(), QVariantList{QStringLiteral("Sent")});
    QVERIFY(m_dm->EmailTbl->filtered());
    // Reads the record straight from the database, bypassing the filtered dataset. Returns an
    // empty list when there is no such record.
    auto inFolder = [this](qint64 num) {
        QSqlQuery q(m_dm->database());
        q.prepare("SELECT MailCategory, MailDate, MailTime FROM email WHERE RecordNum = ?");
        q.addBindValue(num);
        return q.exec() && q.next() ? QStringList{q.value(0).toString(), q.value(1).toString(),
                                                  q.value(2).toString()}
                                    : QStringList{};
    };
    if (!send) {
        QCOMPARE(shown.texts,
                 QStringList({"Send email in OutBox?", "There are no (more) messages waiting"}));
        // Gives any stray sending time to arrive before the envelopes are read.
        QTest::qWait(100);
        QVERIFY(smtpd.envelopes().isEmpty());
        for (qint64 num : outbox)
            QCOMPARE(inFolder(num).value(0), QStringLiteral("OutBox"));
        // Nothing was moved, so the "Sent" view is empty.
        QCOMPARE(m_dm->EmailTbl->recordCount(), 0);
        return;
    }
    // The OutBox question comes before the download's box, while sending happens after it, as the
    // sampled counts show.
    QCOMPARE(shown.texts,
             QStringList({"Send email in OutBox?", "There are no (more) messages waiting",
                          "  E-Mail from OutBox has been sent!  "}));
    const auto envelopes = smtpd.envelopes();
    QCOMPARE(envelopes.size(), 2);
    QStringList rcpts;
    for (const auto& e : envelopes)
        rcpts << e.rcptTos;
    // Sorted because the order of sending is not checked.
    rcpts.sort();
    QCOMPARE(rcpts, QStringList({"first@example.net", "second@example.net"}));
    QCOMPARE(store->messageCount("OutBox"), 0);
    Dataset* email = m_dm->EmailTbl;
    QCOMPARE(email->recordCount(), 2); // the Sent view
    for (int row = 0; row < 2; ++row) {
        QVERIFY(outbox.contains(email->valueAt(row, "RecordNum").toInt()));
        const QDateTime sentAt(email->valueAt(row, "MailDate").toDate(),
                               email->valueAt(row, "MailTime").toTime());
        // Each record carries the time of sending, not the 2020 time it was written.
        QVERIFY2(sentAt >= before && sentAt <= after, qPrintable(sentAt.toString()));
    }
    QVERIFY(m_status.contains(QStringLiteral("Connecting to: 127.0.0.1")));
    QVERIFY(m_status.contains(QStringLiteral("Preparing E-Mail....")));
    QVERIFY(m_status.contains(QStringLiteral("Sending message...")));
}

// A failure ends the run with the standard error box; the page, Tag, the status panel and
// the email view are back as before; what was filed stays; the OutBox is not sent.
void TstRetrieval::failureRestoresPage_data()
{
    QTest::addColumn<QString>("fault");
    // The text of the error box. An empty value means the client words it, and the case takes it
    // from the box.
    QTest::addColumn<QString>("error");
    // Whether the status panel showed the same error text while the box was up.
    QTest::addColumn<bool>("inStatus");
    QTest::newRow("log-in refused") << "login"
                                    << "-ERR [AUTH] no way" << false;
    QTest::newRow("download connection dropped") << "download"
                                                 << "" << true;
    QTest::newRow("OutBox send refused") << "smtp"
                                         << "" << false;
}

void TstRetrieval::failureRestoresPage()
{
    QFETCH(QString, fault);
    QFETCH(QString, error);
    QFETCH(bool, inStatus);
    const QByteArray message = mail("From: a@example.org\r\nSubject: one\r\n");
    const QByteArray size = QByteArray::number(message.size());
    Steps steps;
    // PASS is refused and the script ends, so nothing else may follow.
    if (fault == "login") {
        steps << reply("USER u", "+OK\r\n") << reply("PASS p", "-ERR [AUTH] no way\r\n");
    } else {
        // The examine connection sees two messages; the "10" octets in STAT are not checked.
        steps << login() << reply("STAT", "+OK 2 10\r\n")
              << reply("LIST 1", "+OK 1 " + size + "\r\n")
              << reply("TOP 1 1", "+OK\r\n" + multi(top(message)))
              << reply("LIST 2", "+OK 2 " + size + "\r\n")
              << reply("TOP 2 1", "+OK\r\n" + multi(top(message))) << reply("QUIT", "+OK\r\n");
        // RETR 1 and DELE 1 succeed, so message 1 is filed before any fault.
        steps << login() << reply("STAT", "+OK 2 10\r\n")
              << reply("RETR 1", "+OK\r\n" + multi(message)) << reply("DELE 1", "+OK\r\n");
        if (fault == "download")
            steps << ScriptedServer::close("RETR 2");
        else
            steps << reply("RETR 2", "+OK\r\n" + multi(message)) << reply("DELE 2", "+OK\r\n")
                  << reply("QUIT", "+OK\r\n");
    }
    ScriptedServer server;
    server.setScript(Greeting, steps);
    // EHLO is accepted and MAIL FROM refused with 550. Its text, "not you", should reach the error
    // box.
    ScriptedServer smtp; // refuses the sender
    smtp.setScript("220 hi\r\n",
                   {reply("EHLO", "250 ok\r\n"), reply("MAIL FROM", "550 5.7.1 not you\r\n"),
                    reply("QUIT", "221 bye\r\n")});
    Account a;
    a.popPort = server.port();
    a.smtpPort = smtp.port();
    addAccount(a);
    OutgoingInput in;
    in.from = QStringLiteral("me@example.org");
    in.to = QStringLiteral("you@example.net");
    in.subject = QStringLiteral("waiting");
    in.when = QDateTime::currentDateTime();
    const TmsMessage out = buildOutgoing(in);
    QVERIFY(m_dm->mailStore()->file(out, MailStore::outgoingRecord(out, "OutBox", in.when)));
    // The view is on "Trash" during the run, to check that it is the same afterwards.
    m_dm->setEmailFolder(QStringLiteral("Trash"));

    // Yes means the OutBox would be sent if the run got that far.
    Boxes shown(QMessageBox::Yes);
    QString statusAtBox;
    // Overwritten at each box, so it ends up holding the panel text at the last box, the error.
    shown.onBox = [&](const QString&) {
        statusAtBox = m_form->page<EmailPage>()->MlStatText->text();
    };
    Modals modals;
    modals.expect("vumo::TSelectPopServerForm", chooseRow(0));
    QVERIFY(getEmail(modals));
    if (fault == "smtp") {
        // Three boxes: the OutBox question, "no more messages" and the SMTP error carrying the
        // server's words.
        QCOMPARE(shown.texts.size(), 3);
        QCOMPARE(shown.texts.value(1), QStringLiteral("There are no (more) messages waiting"));
        QVERIFY2(shown.texts.value(2).contains(QLatin1String("not you")),
                 qPrintable(shown.texts.value(2)));
        QCOMPARE(shown.kinds.value(2), msg::Kind::Error);
        QCOMPARE(m_dm->mailStore()->messageCount("OutBox"), 1);
        // Both messages were filed and the OutBox message stays unsent.
        QCOMPARE(inboxCount(), 2);
    } else {
        // The client's own words for a dropped connection; the server's for a refusal.
        if (error.isEmpty())
            error = shown.texts.value(1);
        QVERIFY(!error.isEmpty());
        QCOMPARE(shown.texts, QStringList({"Send email in OutBox?", error}));
        QCOMPARE(shown.kinds.value(1), msg::Kind::Error);
        // The panel showed the error for a dropped connection but not for a refused log-in.
        QCOMPARE(statusAtBox == error, inStatus);
        // Nothing is filed when the log-in is refused; message 1 is filed before the drop.
        QCOMPARE(inboxCount(), fault == "download" ? 1 : 0);
        QCOMPARE(m_dm->mailStore()->messageCount("OutBox"), 1);
        QVERIFY(smtp.received().isEmpty());
    }
    checkPageRestored();
    QCOMPARE(m_dm->EmailTbl->filterParams(), QVariantList{QStringLiteral("Trash")});
}

// A message that cannot be filed (the Mail folder cannot be written) stops the run with an
// error and stays on the server; nothing half-filed is listed.
void TstRetrieval::fileFailureKeepsMessageOnServer()
{
    QVERIFY2(m_dovecotUp, qPrintable(m_dovecot.error()));
    emptyMaildir();
    QVERIFY(m_dovecot.deliver(mail("From: a@example.org\r\nSubject: precious\r\n")));
    QVERIFY(m_dovecot.deliver(mail("From: a@example.org\r\nSubject: precious too\r\n")));
    const QString mailDir = m_dm->mailStore()->mailDir();
    // The store's mail folder is replaced by a plain file, so writing a message file fails.
    QVERIFY(QDir(mailDir).removeRecursively());
    // cleanPath drops any trailing slash, so the file takes the exact path of the folder.
    QFile blocker(QDir::cleanPath(mailDir));
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
    blocker.close();
    addAccount(dovecotAccount());
    Boxes shown;
    Modals modals;
    expectDovecot(modals);
    QVERIFY(getEmail(modals));
    QCOMPARE(shown.texts.size(), 1);
    // The run stops at message 1, and the box says so.
    QVERIFY2(shown.texts[0].startsWith(
                 QLatin1String("Message 1 could not be stored and stays on the server.\n")),
             qPrintable(shown.texts[0]));
    QCOMPARE(shown.kinds[0], msg::Kind::Error);
    checkPageRestored();
    QCOMPARE(inboxCount(), 0);
    // Gives any late DELE time to reach Dovecot before the count.
    QTest::qWait(200);
    // Both messages stay: the one that failed, and the second, which was never fetched.
    QCOMPARE(m_dovecot.messageCount(), 2);
}

// Cancel at any point logs out and gives the page back; what was filed stays filed.
void TstRetrieval::cancelDuringRun_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("while a spam match is shown") << "spam";
    QTest::newRow("while a message downloads") << "download";
}

void TstRetrieval::cancelDuringRun()
{
    QFETCH(QString, when);
    const QByteArray one = mail("From: a@example.org\r\nSubject: one\r\n");
    const QByteArray two = mail("From: a@example.org\r\nSubject: two\r\n");
    Steps steps = login();
    // The sizes of 10 octets are not checked against the messages.
    steps << reply("STAT", "+OK 2 10\r\n") << reply("LIST 1", "+OK 1 10\r\n")
          << reply("TOP 1 1", "+OK\r\n" + multi(top(one))) << reply("LIST 2", "+OK 2 10\r\n")
          << reply("TOP 2 1", "+OK\r\n" + multi(top(two))) << reply("QUIT", "+OK\r\n");
    // RETR 2 is never answered, so the run is waiting on it when Cancel is pressed.
    if (when == "download")
        steps << login() << reply("STAT", "+OK 2 10\r\n") << reply("RETR 1", "+OK\r\n" + multi(one))
              << reply("DELE 1", "+OK\r\n") << ScriptedServer::stall("RETR 2");
    ScriptedServer server;
    server.setScript(Greeting, steps);
    // The rule "t" matches message 2's "two" and not "one".
    if (when == "spam")
        m_dm->settings()->setLine(MailRetrieval::SpamSubjectLine, QStringLiteral("t"));
    Account a;
    a.popPort = server.port();
    addAccount(a);

    // The status text that signals the point at which Cancel is pressed.
    const QString trigger = when == "spam"
                                ? QStringLiteral("Deleting message with Subject containing:  t")
                                : QStringLiteral("Retrieving message 2 of 2");
    QObject guard;
    // The click is posted through singleShot(0), so it happens from the event loop after the
    // status signal returns, not inside it.
    connect(m_run, &MailRetrieval::statusText, &guard, [&](const QString& t) {
        if (t == trigger)
            QTimer::singleShot(0, m_form->page<EmailPage>()->MlBtnCancel, &QToolButton::click);
    });
    Boxes shown;
    Modals modals;
    modals.expect("vumo::TSelectPopServerForm", chooseRow(0));
    QVERIFY(getEmail(modals));
    // Cancel shows no box.
    QVERIFY(shown.texts.isEmpty());
    checkPageRestored();
    QTest::qWait(700); // longer than a spam pause: nothing of the run may go on
    QVERIFY(!m_run->isRunning());
    if (when == "spam") {
        // USER, PASS, STAT, LIST 1, TOP 1 1, LIST 2, TOP 2 1, QUIT: the run went no further than
        // examining.
        QCOMPARE(server.received().size(), 8); // the examine connection only
        QCOMPARE(inboxCount(), 0);
    } else {
        // QUIT may arrive after runEnded, so the check waits for it.
        QTRY_COMPARE(server.received().value(server.received().size() - 1), QByteArray("QUIT"));
        QCOMPARE(server.received().mid(server.received().size() - 3),
                 QByteArrayList({"DELE 1", "RETR 2", "QUIT"}));
        // Message 1, filed before the stall, stays filed.
        QCOMPARE(inboxCount(), 1);
    }
}

// The background check: only dial-up accounts with a stored password, only while a dial-up
// connection is up and no run goes on; one box listing the accounts with mail and those
// that failed; the timer runs again afterwards.
void TstRetrieval::backgroundCheck_data()
{
    QTest::addColumn<bool>("connectionUp");
    QTest::addColumn<bool>("runGoingOn");
    QTest::newRow("connection up") << true << false;
    QTest::newRow("no connection") << false << false;
    QTest::newRow("a run going on") << true << true;
}

void TstRetrieval::backgroundCheck()
{
    QFETCH(bool, connectionUp);
    QFETCH(bool, runGoingOn);
    const QByteArray m = mail("Subject: x\r\n");
    // Five dial-up cases: mail waiting, no stored password, log-in refused, not dial-up, and an
    // empty mailbox.
    ScriptedServer withMail, noPassword, failing, notDialUp, empty;
    withMail.setScript(
        Greeting,
        login() + Steps{reply("STAT", "+OK 2 20\r\n"), reply("LIST 1", "+OK 1 10\r\n"),
                        reply("TOP 1 1", "+OK\r\n" + multi(m)), reply("LIST 2", "+OK 2 10\r\n"),
                        reply("TOP 2 1", "+OK\r\n" + multi(m)), reply("QUIT", "+OK\r\n")});
    // The failing server answers USER with an error and ends its script.
    failing.setScript(Greeting, {reply("USER u", "-ERR unknown\r\n")});
    empty.setScript(Greeting,
                    login() + Steps{reply("STAT", "+OK 0 0\r\n"), reply("QUIT", "+OK\r\n")});
    // These two servers must never be contacted, so their scripts are empty.
    for (ScriptedServer* s : {&noPassword, &notDialUp})
        s->setScript(Greeting, {});
    // Builds an account on a server's port with the given user, dial-up flag and stored or
    // unstored password.
    const auto account = [](ScriptedServer& s, const char* user, bool dialUp, bool password) {
        Account a;
        a.popPort = s.port();
        a.popUser = QLatin1String(user);
        a.dialUp = dialUp;
        if (!password)
            a.password.clear();
        return a;
    };
    // The password of every account is "p" and every server expects the user "u" but the
    // failing one, which refuses any.
    addAccount(account(withMail, "u", true, true));
    addAccount(account(noPassword, "u", true, false));
    addAccount(account(notDialUp, "u", false, true));
    addAccount(account(failing, "nobody", true, true));
    addAccount(account(empty, "u", true, true));
    if (connectionUp)
        m_ras->active = {QStringLiteral("ppp0")};
    // Fakes a run going on; the check must then contact no server.
    if (runGoingOn)
        m_dm->MlmsMsg->Tag = 1;
    QTimer* timer = m_dm->TimerCkMail;
    // A long interval keeps the real timer from firing during the case; the check is started by
    // hand below.
    timer->setInterval(300000);
    timer->start();

    Boxes shown;
    QSignalSpy ended(m_run, &MailRetrieval::checkEnded);
    // Emits the timer's timeout signal by name, running the check at once.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    if (connectionUp)
        QVERIFY(!ended.isEmpty() || ended.wait(RunWait));
    else
        QTest::qWait(100);
    // The timer is running again, with the same interval, after the check.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 300000);
    QVERIFY(noPassword.received().isEmpty());
    QVERIFY(notDialUp.received().isEmpty());
    if (!connectionUp || runGoingOn) {
        QVERIFY(shown.texts.isEmpty());
        QVERIFY(withMail.received().isEmpty());
        QVERIFY(failing.received().isEmpty());
        // With a run going on the check still ends once, and without a connection it does not run
        // at all.
        QCOMPARE(ended.size(), connectionUp ? 1 : 0);
        return;
    }
    // The mailbox is examined only; no RETR or DELE is sent.
    QCOMPARE(withMail.received(), QByteArrayList({"USER u", "PASS p", "STAT", "LIST 1", "TOP 1 1",
                                                  "LIST 2", "TOP 2 1", "QUIT"}));
    // The log-in stops at the refused USER command.
    QCOMPARE(failing.received(), QByteArrayList{"USER nobody"});
    QCOMPARE(empty.received(), QByteArrayList({"USER u", "PASS p", "STAT", "QUIT"}));
    // One box: the heading, then one line per account with mail or with a failure. The empty
    // mailbox is left out, and the two kinds of line are spaced differently.
    QCOMPARE(shown.texts, QStringList{"You have mail on the following server(s)\n\n"
                                      "u@127.0.0.1  -  2 message(s)\n"
                                      "nobody@127.0.0.1 - Could not connect to server!"});
    QCOMPARE(shown.kinds, QList<msg::Kind>{msg::Kind::Plain});
    // Nothing was downloaded or deleted.
    QCOMPARE(inboxCount(), 0);
}

// Sent through aiosmtpd into the Dovecot user's Maildir, fetched by "Get email": the stored
// message holds what was sent.
void TstRetrieval::roundTrip()
{
    QVERIFY2(m_dovecotUp, qPrintable(m_dovecot.error()));
    emptyMaildir();
    // Delivered straight into Dovecot's Maildir with Dovecot's uid and gid, so Dovecot can read
    // the file.
    SmtpdFixture::Options o;
    o.maildir = m_dovecot.maildir();
    o.uid = int(m_dovecot.uid());
    o.gid = int(m_dovecot.gid());
    SmtpdFixture smtpd(o);
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));

    TmsMessage sent;
    // Two To addresses, one without a name, plus Cc and Bcc, a subject with non-ASCII text longer
    // than 30 characters, a priority, an extra header, and a body with an empty line and a leading
    // dot.
    sent.from = {QStringLiteral("Ann Example"), QStringLiteral("ann@example.org")};
    sent.to = {{QStringLiteral("Bob"), QStringLiteral("bob@example.net")},
               {QString(), QStringLiteral("carol@example.net")}};
    sent.cc = {{QStringLiteral("Dave D."), QStringLiteral("dave@example.com")}};
    sent.bcc = {{QString(), QStringLiteral("eve@example.com")}};
    sent.subject = QStringLiteral("Round trip: grüße ✓ and a long subject line");
    sent.date = TmsMessage::formatDate(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    sent.priority = TmsMessage::Priority::High;
    sent.extraHeaders = {{"X-Mailer-Test", QStringLiteral("round trip")}};
    sent.body = {QStringLiteral("First line"), QStringLiteral("Zweite Zeile: äöü"), QString(),
                 QStringLiteral(".a line starting with a dot"), QStringLiteral("last")};
    // A 150 KiB attachment filled by a fixed formula, so its content is the same on every run and
    // not one repeated value.
    QByteArray binary(150 * 1024, Qt::Uninitialized);
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) >> 3);
    sent.attachments = {
        {QStringLiteral("report.pdf"), QStringLiteral("application/pdf"), binary},
        {QStringLiteral("notes.txt"), QStringLiteral("text/plain"), QByteArray("one\r\ntwo\r\n")}};

    SmtpClient smtp;
    // Sent in plain text straight to the aiosmtpd port.
    smtp.setEndpoint({QStringLiteral("127.0.0.1"), smtpd.port(), MailSecurity::Plain, {}});
    QSignalSpy done(&smtp, &SmtpClient::finished);
    QSignalSpy failed(&smtp, &SmtpClient::failed);
    QVERIFY2(smtp.send(sent, &error), qPrintable(error));
    // Waits for success or failure, whichever comes first, up to RunWait.
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty() || !failed.isEmpty(), RunWait);
    // On failure, shows the failure's first argument as its text.
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    QCOMPARE(m_dovecot.messageCount(), 1);

    addAccount(dovecotAccount());
    Boxes shown;
    Modals modals;
    expectDovecot(modals);
    QVERIFY(getEmail(modals));
    QCOMPARE(shown.texts, QStringList{"There are no (more) messages waiting"});
    QCOMPARE(m_dovecot.messageCount(), 0);

    Dataset* email = m_dm->EmailTbl;
    QCOMPARE(email->recordCount(), 1);
    QVERIFY(email->first());
    QCOMPARE(email->text("SenderName"), sent.from.name);
    QCOMPARE(email->text("SenderAddress"), sent.from.address);
    // The list holds the first 30 characters of the subject.
    QCOMPARE(email->text("Subject"), sent.subject.left(30));
    // The date comes from the header, not the time of filing.
    QCOMPARE(email->field("MailDate").toDate(), QDate(2024, 3, 5));
    QCOMPARE(email->field("MailTime").toTime(), QTime(14, 30, 15));

    TmsMessage got;
    QVERIFY(got.loadFromFile(m_dm->mailStore()->messagePath(email->field("RecordNum").toInt()),
                             &error));
    QCOMPARE(got.from, sent.from);
    QCOMPARE(got.to, sent.to);
    QCOMPARE(got.cc, sent.cc);
    QVERIFY(got.bcc.isEmpty()); // never part of the text a server receives
    QCOMPARE(got.subject, sent.subject);
    QCOMPARE(got.dateTime(), sent.dateTime());
    QCOMPARE(got.priority, sent.priority);
    QCOMPARE(got.body, sent.body);
    QCOMPARE(got.attachments.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(got.attachments[i].fileName, sent.attachments[i].fileName);
        QCOMPARE(got.attachments[i].contentType, sent.attachments[i].contentType);
        QCOMPARE(got.attachments[i].data, sent.attachments[i].data);
    }
    bool mailer = false;
    for (const auto& h : got.extraHeaders)
        mailer = mailer || (h.first.toLower() == "x-mailer-test" && h.second == "round trip");
    QVERIFY(mailer);
}

// Creates the QApplication the widgets need and runs every slot of TstRetrieval; the .moc include
// compiles the meta-object of the Q_OBJECT class defined in this file.
QTEST_MAIN(TstRetrieval)
#include "tst_retrieval.moc"
