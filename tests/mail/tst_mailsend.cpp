// The "Send Email" dialog, the recipient picker, Reply, Forward and the Add Email dialog on
// a whole program session: controls found by name, message boxes recorded, sending against
// a scripted SMTP server and, end to end with a login over STARTTLS, against aiosmtpd.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "app/traymenu.h"
#include "controls.h"
#include "core/store.h"
#include "mail/addemailform.h"
#include "mail/emailpage.h"
#include "mail/mailpage.h"
#include "mail/mailsendform.h"
#include "mail/mailstore.h"
#include "mail/mlsendselectform.h"
#include "mail/smtpclient.h"
#include "messagerecorder.h"
#include "pages.h"
#include "scriptedserver.h"
#include "smtpdfixture.h"
#include "testcert.h"
#include "utilities/ziparchive.h"
#include "words/documents.h"
#include "words/wordspage.h"

#include <functional>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace vumo
{
// init calls this only when the main form has no child named MailSend, and then expects to find
// one by that name.
void wireMailSend(TMnForm& form, TDataMod& dm);
}

using namespace vumo;
using test::child;

namespace
{

const QString Me = QStringLiteral("me@example.org");

// One row of the email table as read by mails(). The fields are the record number, the
// MailCategory value (InBox, OutBox or Sent in these tests), the sender address and the subject.
struct Mail {
    qint64 number = 0;
    QString folder, address, subject;
};

// Returns the texts of all rows in row order, so list contents and their order can be compared in
// one QCOMPARE. An empty list gives an empty QStringList.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Keeps only the address part of each MailAddress and drops display names, so recipient lists
// compare as plain strings in the order stored.
QStringList addresses(const QList<MailAddress>& list)
{
    QStringList out;
    for (const MailAddress& a : list)
        out << a.address;
    return out;
}

// Returns true only when the file opened and every byte was written. WriteOnly truncates an
// existing file, so a rewrite never keeps old content.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, so a missing file never matches expected
// non-empty content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs once the next modal dialog has opened (the code that opens it is waiting in exec).
void onModal(std::function<void(QWidget*)> act)
{
    // A zero-delay timer fires on the next pass of the event loop. Once the caller has clicked the
    // button that opens a dialog, that pass runs inside the dialog's own exec loop. So onModal
    // must be called before that click, never after.
    QTimer::singleShot(0, [act] {
        // The widget found here is the dialog that the preceding click opened. If the click opened
        // nothing, there is only a warning, and the captured checks never run.
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            qWarning("no modal dialog");
            return;
        }
        // Any QVERIFY failing inside act returns from the lambda only. The test body then sees its
        // captured values unset and fails there.
        act(w);
        // A failed check inside act must not leave the dialog waiting forever.
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
    });
}

// A double click as a user makes it: a click, then the second press.
void doubleClick(QWidget* viewport, const QPoint& pos)
{
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pos);
}

// Builds a script step that waits for the client line expect and answers with reply. The scripts
// below match "RCPT TO:" against full commands, so a prefix is enough. The default answer is a
// plain 250.
ScriptedServer::Step ok(const QByteArray& expect, const QByteArray& reply = "250 OK\r\n")
{
    return ScriptedServer::reply(expect, reply);
}

} // namespace

// Each test slot gets a fresh data folder and session from init, and cleanup tears them down.
// Records, settings and desktop hooks therefore never carry over between tests. Each slot ending
// in _data feeds the rows for the slot of the same name.
class TstMailSend : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startState();
    void fromRuleAndAccountGrid_data();
    void fromRuleAndAccountGrid();
    void fromListFile();
    void signatureList();
    void pickToFromContacts();
    void pickCopiesAndDuplicates();
    void attachmentsListAndZipControls();
    void outBoxFiling_data();
    void outBoxFiling();
    void zippedAttachments();
    void zipNameCancelledFilesNothing();
    void signatureAppendedEachSend();
    void sendChecks_data();
    void sendChecks();
    void sendThroughServer();
    void sendRefused();
    void cancelWhileSending();
    void loginOverStartTlsEndToEnd();
    void forwardKeepsAttachments();
    void replyPreparesDocument_data();
    void replyPreparesDocument();
    void addEmailFromClipboard();

private:
    TDataMod* dm() const { return m_session->dm; }
    TMnForm* mainForm() const { return m_session->form; }
    Settings* settings() const { return m_session->dm->settings(); }
    // Runs one prepared statement; see the definition for how parameters bind.
    void exec(const QString& sql, const QVariantList& params = {});
    // A sending account; the current record afterwards.
    void addAccount(const QString& server, const QString& user, bool useLogin, int port = 25,
                    const QVariantMap& more = {});
    void addContact(const QString& first, const QString& last, const QString& company,
                    const QString& email);
    // Every email table row, in record order.
    QList<Mail> mails() const;
    // Files a received message in InBox and makes it the email table's current record.
    qint64 receive(const QString& from, const QString& subject, const QStringList& body,
                   const QList<MailAttachment>& attachments = {});
    // The dialog is shown but not run with exec, so tests drive it directly.
    std::unique_ptr<TMailSendForm> openForm(TMailSendForm::Mode mode);
    TmsMessage loadMail(qint64 number) const;

    // Owns the temporary folder that holds the data store, signature files and documents. cleanup
    // resets it last, after the session that uses it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The path of m_dir with a trailing slash, so file names can be appended directly.
    QString m_folder;
    std::unique_ptr<VumoSession> m_session;
    // Found by name on the main form and not owned here. It is invalid once m_session is reset.
    MailSend* m_send = nullptr;
    // Captures message boxes instead of showing them. Tests read their texts and kinds, and
    // clear() empties the record between steps.
    std::unique_ptr<test::MessageRecorder> m_boxes;
};

void TstMailSend::init()
{
    // Each test starts from a new folder, so earlier tests' files and records are gone.
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->path() + QLatin1Char('/');
    // The store must exist before the session opens it in start().
    Store::createFresh(m_folder + QLatin1String("Data"));
    m_boxes = std::make_unique<test::MessageRecorder>();
    m_session = std::make_unique<VumoSession>(m_folder);
    QVERIFY(m_session->start());
    m_send = mainForm()->findChild<MailSend*>(QStringLiteral("MailSend"));
    if (!m_send) { // until the main window wires it itself
        wireMailSend(*mainForm(), *dm());
        m_send = mainForm()->findChild<MailSend*>(QStringLiteral("MailSend"));
    }
    QVERIFY(m_send);
    QVERIFY(dm()->mailStore());
    // Sets the setup return address that the From rule falls back to. post() saves it so the send
    // form reads it on opening.
    settings()->setLine(13, Me);
    QVERIFY(settings()->post());
    // No dial-up connection unless a test says so.
    m_send->parts().internetActive = [] { return false; };
}

void TstMailSend::cleanup()
{
    // Restores the hooks that tests replace on the shared MailSendDesktop instance: chooseFiles,
    // zipName, smtpPassword and paste. It runs first, while the session still exists.
    MailSendDesktop::reset();
    // The session goes before the folder it uses, in reverse order of init.
    m_session.reset();
    m_boxes.reset();
    m_dir.reset();
}

// Binds params in order to the ? marks. On failure, QFAIL reports the SQL and returns from this
// helper only. The calling test is then marked failed but goes on running.
void TstMailSend::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(dm()->database());
    q.prepare(sql);
    for (const QVariant& v : params)
        q.addBindValue(v);
    if (!q.exec())
        QFAIL(qPrintable(sql));
}

void TstMailSend::addAccount(const QString& server, const QString& user, bool useLogin, int port,
                             const QVariantMap& more)
{
    QVariantMap fields = more;
    fields.insert(QStringLiteral("SmtpServer"), server);
    fields.insert(QStringLiteral("SmtpUserName"), user);
    fields.insert(QStringLiteral("ReturnAddress"), useLogin ? 1 : 0);
    fields.insert(QStringLiteral("SmtpPort"), port);
    QStringList names, marks;
    QVariantList values;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    exec(QStringLiteral("INSERT INTO mailaccts (%1) VALUES (%2)")
             .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         values);
    dm()->MlAcctTbl->refresh();
    dm()->MlAcctTbl->last();
}

void TstMailSend::addContact(const QString& first, const QString& last, const QString& company,
                             const QString& email)
{
    // Static, so RecordNumber keeps growing across every test in the process. Each test has a
    // fresh table, so the values only need to stay unique within a test.
    static int number = 0;
    // An empty email string still inserts a row, which tests use for contacts the pickers must
    // leave out.
    exec(QStringLiteral("INSERT INTO contacts (RecordNumber, FirstName, LastName, CompanyName, "
                        "EMailAddress) VALUES (?, ?, ?, ?, ?)"),
         {++number, first, last, company, email});
    dm()->CbContTbl->refresh();
}

// Queries the database directly rather than EmailTbl, so results do not depend on the table's
// filter or current folder. ORDER BY RecordNum keeps filing order, so a received message comes
// before a later forward.
QList<Mail> TstMailSend::mails() const
{
    QList<Mail> out;
    QSqlQuery q(dm()->database());
    q.exec(QStringLiteral(
        "SELECT RecordNum, MailCategory, SenderAddress, Subject FROM email ORDER BY RecordNum"));
    while (q.next())
        out << Mail{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString()};
    return out;
}

// Builds a message from from to Me and files it in InBox through the mail store. It then selects
// that folder, locates the new row and clicks the list, so the message is the one on display for
// Reply and Forward.
qint64 TstMailSend::receive(const QString& from, const QString& subject, const QStringList& body,
                            const QList<MailAttachment>& attachments)
{
    // The Email page is on show, as when the user reads the message.
    MailPage* page = showPage<EmailPage>(mainForm())->mail;
    TmsMessage m;
    m.from.address = from;
    m.to << MailAddress{QString(), Me};
    m.subject = subject;
    m.body = body;
    m.attachments = attachments;
    MailStore::Record r;
    r.folder = QStringLiteral("InBox");
    r.senderAddress = from;
    r.subject = subject;
    QString error;
    // file returns an empty optional on failure, with error filled in. Without a record the later
    // steps cannot work, so the whole run stops with qFatal.
    const auto number = dm()->mailStore()->file(m, r, &error);
    if (!number)
        qFatal("cannot file: %s", qPrintable(error));
    // Folder, filter and refresh must come before locate, or the new row is not in the table to be
    // found.
    dm()->setEmailFolder(QStringLiteral("InBox"));
    dm()->EmailTbl->setFiltered(true);
    dm()->EmailTbl->refresh();
    dm()->EmailTbl->locate(QStringLiteral("RecordNum"), *number);
    // Simulates the list click that a user makes to display the message, which fills the viewer
    // and the message state that Reply and Forward read.
    page->MlDBListViewClick();
    return *number;
}

// Builds the dialog from MailSend's parts and its shared reply state, parented to the main window.
// The unique_ptr deletes it at the end of the test, even if it is still visible.
std::unique_ptr<TMailSendForm> TstMailSend::openForm(TMailSendForm::Mode mode)
{
    auto form =
        std::make_unique<TMailSendForm>(m_send->parts(), mode, m_send->replyState(), mainForm());
    form->show();
    return form;
}

// Reads back the file the mail store keeps for a record. On failure it only warns and returns an
// empty message, so the comparisons that follow fail instead.
TmsMessage TstMailSend::loadMail(qint64 number) const
{
    TmsMessage m;
    QString error;
    if (!m.loadFromFile(dm()->mailStore()->messagePath(number), &error))
        qWarning("cannot load message %lld: %s", number, qPrintable(error));
    return m;
}

void TstMailSend::startState()
{
    auto form = openForm(TMailSendForm::Mode::Document);
    QCOMPARE(form->caption(), QStringLiteral("  Send Email"));
    // Only minimum sizes are checked, so the layout may grow.
    QVERIFY(form->clientArea()->width() >= 443 && form->clientArea()->height() >= 395);
    // Send, OutBox and Cancel start disabled while To is empty. Exit is the only way out.
    for (const char* name : {"MlSendBtnOk", "BtnOutBox", "MlSendBtnCancel"})
        QVERIFY2(!child<QPushButton>(form.get(), name)->isEnabled(), name);
    QVERIFY(child<QPushButton>(form.get(), "MlSendBtnExit")->isEnabled());
    // The zip checkbox, password edit and label all need at least one attachment, and none is
    // listed yet.
    QVERIFY(!child<QCheckBox>(form.get(), "CkBxZipAtchs")->isEnabled());
    QVERIFY(!child<QLineEdit>(form.get(), "EditZipPassword")->isEnabled());
    QVERIFY(!child<QLabel>(form.get(), "LblZipPassword")->isEnabled());
    // CC is the default, so copy addresses go out as visible copies unless BCC is chosen.
    QVERIFY(child<QRadioButton>(form.get(), "MlSendRdBtnCc")->isChecked());
    QCOMPARE(child<QLabel>(form.get(), "LabelCcCount")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLabel>(form.get(), "LabelAtchFileCount")->text(), QStringLiteral("0"));
    QCOMPARE(child<QPushButton>(form.get(), "MlSendBtnOk")->text(), QStringLiteral("Send"));
    QCOMPARE(child<QToolButton>(form.get(), "MlSendBtnSrchCb")->toolTip(),
             QStringLiteral("Search the Contact Book"));
    QCOMPARE(child<QLineEdit>(form.get(), "MlSendEditTo")->toolTip(),
             QStringLiteral("E-mail address"));
    QCOMPARE(child<QProgressBar>(form.get(), "MlSendProgressBar")->maximum(), 100);

    // Send and OutBox follow the To text.
    auto* to = child<QLineEdit>(form.get(), "MlSendEditTo");
    QTest::keyClicks(to, "a@b");
    QVERIFY(child<QPushButton>(form.get(), "MlSendBtnOk")->isEnabled());
    QVERIFY(child<QPushButton>(form.get(), "BtnOutBox")->isEnabled());
    to->clear();
    QVERIFY(!child<QPushButton>(form.get(), "MlSendBtnOk")->isEnabled());
    QVERIFY(!child<QPushButton>(form.get(), "BtnOutBox")->isEnabled());

    // Exit closes without sending and keeps nothing of what was typed.
    QTest::keyClicks(to, "a@b");
    child<QPushButton>(form.get(), "MlSendBtnExit")->click();
    QVERIFY(!form->isVisible());
    QVERIFY(to->text().isEmpty());
    QVERIFY(mails().isEmpty());
}

// One row per From rule: with ReturnAddress 1 the sender is user@server, otherwise the setup
// address.
void TstMailSend::fromRuleAndAccountGrid_data()
{
    QTest::addColumn<bool>("useLogin");
    QTest::addColumn<QString>("expected");
    QTest::newRow("login as return address") << true << "joe@smtp.example.org";
    QTest::newRow("address from setup") << false << Me;
}

void TstMailSend::fromRuleAndAccountGrid()
{
    QFETCH(bool, useLogin);
    QFETCH(QString, expected);
    // Three accounts are added, and the last one stays current. So the From box reflects the
    // smtp.example.org account and its useLogin value.
    addAccount(QStringLiteral("smtp.other.net"), QStringLiteral("ann"), true);
    addAccount(QStringLiteral("pop-only.net"), QStringLiteral(""), true); // cannot send: not listed
    addAccount(QStringLiteral("smtp.example.org"), QStringLiteral("joe"), useLogin);
    auto form = openForm(TMailSendForm::Mode::Document);
    auto* from = child<QComboBox>(form.get(), "CmBxFrom");
    QCOMPARE(from->currentText(), expected);

    auto* grid = child<QTableView>(form.get(), "GridMlAcct");
    // Two rows remain because pop-only.net has an empty user name. Column 0 is the user name and
    // column 1 the server.
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("SMTP User Name"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("SMTP Server"));
    // Clicking the other account takes its address.
    const QModelIndex first = grid->model()->index(0, 1);
    QCOMPARE(first.data().toString(), QStringLiteral("smtp.other.net"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    QCOMPARE(dm()->MlAcctTbl->text(QStringLiteral("SmtpServer")), QStringLiteral("smtp.other.net"));
    QCOMPARE(from->currentText(), QStringLiteral("ann@smtp.other.net"));
}

void TstMailSend::fromListFile()
{
    const QString file = m_folder + QLatin1String("from.txt");
    // CRLF-separated lines. The From box gets exactly these two entries, with no blank one from
    // the trailing line break.
    QVERIFY(writeFile(file, "old@example.org\r\nwork@example.org\r\n"));
    auto form = openForm(TMailSendForm::Mode::Document);
    auto* from = child<QComboBox>(form.get(), "CmBxFrom");
    QCOMPARE(from->count(), 2);
    QCOMPARE(from->itemText(1), QStringLiteral("work@example.org"));
    QCOMPARE(from->currentText(), Me); // no account: the address from setup

    // Leaving the box keeps a new address; leaving it again adds nothing.
    from->setEditText(QStringLiteral("new@example.org"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(from->lineEdit(), &out);
    QApplication::sendEvent(from->lineEdit(), &out);
    QCOMPARE(from->count(), 3);
    // "X" removes the address shown.
    from->setEditText(QStringLiteral("old@example.org"));
    child<QPushButton>(form.get(), "BtnDelFrom")->click();
    QCOMPARE(from->findText(QStringLiteral("old@example.org")), -1);
    QCOMPARE(from->count(), 2);

    // Exit writes the list back to from.txt. The removed old address is gone, and the new one is
    // last.
    child<QPushButton>(form.get(), "MlSendBtnExit")->click();
    QCOMPARE(readFromList(file), (QStringList{"work@example.org", "new@example.org"}));
}

void TstMailSend::signatureList()
{
    // Both signature files sit in the session's SigFiles folder, which the combo box lists.
    QDir sig(m_folder + QLatin1String("SigFiles"));
    QVERIFY(writeFile(sig.filePath("work.sig"), "Joe\n"));
    QVERIFY(writeFile(sig.filePath("home.sig"), "Joey\n"));
    settings()->setLine(14, sig.filePath("work.sig"));
    {
        auto form = openForm(TMailSendForm::Mode::Document);
        auto* box = child<QComboBox>(form.get(), "CmBxSigfile");
        // Three items: an empty first entry plus the two files, with home.sig before work.sig.
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QString());
        QCOMPARE(box->itemText(1), sig.filePath("home.sig"));
        QCOMPARE(box->currentText(), sig.filePath("work.sig"));
        // The first form is closed and destroyed by the end of this scope before the second one
        // opens.
        form->done(QDialog::Rejected);
    }
    // A path to a file that does not exist leaves the box with no current item rather than falling
    // back to the empty entry.
    settings()->setLine(14, sig.filePath("gone.sig"));
    auto form = openForm(TMailSendForm::Mode::Document);
    QCOMPARE(child<QComboBox>(form.get(), "CmBxSigfile")->currentIndex(), -1);
}

void TstMailSend::pickToFromContacts()
{
    addContact("Ann", "Zeller", "ACME", "ann@example.org");
    addContact("Bob", "Adams", "Widgets", "bob@example.org");
    // The picker lists only contacts with an address, so it shows two rows out of three.
    addContact("Cy", "Miller", "", ""); // no address: not offered
    auto form = openForm(TMailSendForm::Mode::Document);
    auto* subject = child<QLineEdit>(form.get(), "MlSendEditSubject");
    int rows = -1;
    QString sortText;
    // Registered before the search button click, so the checks run inside the picker's modal loop.
    // The values read here are copied out for checking after the picker closes.
    onModal([&](QWidget* w) {
        auto* picker = qobject_cast<TMlSendSelectForm*>(w);
        QVERIFY(picker);
        QCOMPARE(picker->caption(), QStringLiteral("  Select Email Recipient"));
        rows = picker->grid()->model()->rowCount();
        sortText = picker->sortBox()->currentText();
        // A picture of the picker is saved only when VUMO_SHOTS names a folder. No check depends
        // on it.
        if (const char* dir = getenv("VUMO_SHOTS"))
            picker->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/mlsendselect.png"));
        // Company order puts ACME first.
        picker->sortBox()->setCurrentIndex(1);
        QCOMPARE(dm()->CbContTbl->indexName(), QStringLiteral("compname.idx"));
        const QModelIndex acme = picker->grid()->model()->index(0, 3);
        QCOMPARE(acme.data().toString(), QStringLiteral("ann@example.org"));
        // Double-clicking a row takes its address into To and closes the picker.
        doubleClick(picker->grid()->viewport(), picker->grid()->visualRect(acme).center());
    });
    child<QToolButton>(form.get(), "MlSendBtnSrchCb")->click();
    QCOMPARE(rows, 2);
    QCOMPARE(sortText, QStringLiteral("Last Name"));
    QCOMPARE(child<QLineEdit>(form.get(), "MlSendEditTo")->text(),
             QStringLiteral("ann@example.org"));
    // Filling To enables Send, just as typing does, and focus moves on to the subject.
    QVERIFY(child<QPushButton>(form.get(), "MlSendBtnOk")->isEnabled());
    QCOMPARE(form->focusWidget(), subject);
    // Closed: every contact is listed again, in last-name order.
    QVERIFY(!dm()->CbContTbl->filtered());
    QCOMPARE(dm()->CbContTbl->recordCount(), 3);
    QCOMPARE(dm()->CbContTbl->indexName(), QStringLiteral("lastname.idx"));

    // Cancel leaves To as it was.
    onModal([](QWidget* w) { child<QPushButton>(w, "MlSendSelectBtnCancel")->click(); });
    child<QToolButton>(form.get(), "MlSendBtnSrchCb")->click();
    QCOMPARE(child<QLineEdit>(form.get(), "MlSendEditTo")->text(),
             QStringLiteral("ann@example.org"));
}

void TstMailSend::pickCopiesAndDuplicates()
{
    addContact("Ann", "Adams", "", "ann@example.org");
    addContact("Bob", "Baker", "", "bob@example.org");
    addContact("Cy", "Cole", "", "cy@example.org");
    auto form = openForm(TMailSendForm::Mode::Document);
    auto* list = child<QListWidget>(form.get(), "MlSendListBoxCc");
    auto* count = child<QLabel>(form.get(), "LabelCcCount");
    // Opens the CC picker with the second search button, selects the given rows and presses OK.
    // Rows follow last-name order: 0 is Adams (ann), 1 is Baker (bob) and 2 is Cole (cy).
    auto pick = [&](QList<int> rows) {
        onModal([rows](QWidget* w) {
            auto* picker = qobject_cast<TMlSendSelectForm*>(w);
            QVERIFY(picker);
            QCOMPARE(picker->grid()->selectionMode(), QAbstractItemView::ExtendedSelection);
            // The selection is cleared first, so only the given rows are taken.
            picker->grid()->clearSelection();
            for (int r : rows)
                picker->grid()->selectionModel()->select(picker->grid()->model()->index(r, 0),
                                                         QItemSelectionModel::Select |
                                                             QItemSelectionModel::Rows);
            child<QPushButton>(w, "MlSendSelectBtnOK")->click();
        });
        child<QToolButton>(form.get(), "MlSendBtnSrchCb2")->click();
    };
    pick({0, 2});
    QCOMPARE(items(list), (QStringList{"ann@example.org", "cy@example.org"}));
    QCOMPARE(count->text(), QStringLiteral("2"));
    QVERIFY(m_boxes->texts().isEmpty());

    // The second pick holds one new address and one already listed. The duplicate cy gives one
    // information box and is skipped, and bob is still appended after it.
    pick({1, 2});
    QCOMPARE(items(list), (QStringList{"ann@example.org", "cy@example.org", "bob@example.org"}));
    QCOMPARE(count->text(), QStringLiteral("3"));
    QCOMPARE(m_boxes->texts(),
             QStringList{"The email address cy@example.org\nis already in the CC list"});

    // The Delete key and a double click remove a line.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(items(list), (QStringList{"cy@example.org", "bob@example.org"}));
    QCOMPARE(count->text(), QStringLiteral("2"));
    // After that deletion, row 1 is bob. The double click removes him, leaving only cy.
    list->setCurrentRow(1);
    doubleClick(list->viewport(), list->visualItemRect(list->item(1)).center());
    QCOMPARE(items(list), QStringList{"cy@example.org"});
    QCOMPARE(count->text(), QStringLiteral("1"));
}

void TstMailSend::attachmentsListAndZipControls()
{
    const QString a = m_folder + QLatin1String("Docs/a.txt");
    const QString b = m_folder + QLatin1String("Docs/b.txt");
    QStringList offered{a, b};
    // The hook returns whatever offered holds at each click, because it is captured by reference.
    // The files are only listed here, never read, so they need not exist.
    MailSendDesktop::instance().chooseFiles = [&offered](QWidget*) { return offered; };
    auto form = openForm(TMailSendForm::Mode::Document);
    auto* list = child<QListWidget>(form.get(), "MlSendListBoxAttachedFiles");
    auto* zip = child<QCheckBox>(form.get(), "CkBxZipAtchs");
    auto* password = child<QLineEdit>(form.get(), "EditZipPassword");
    auto* count = child<QLabel>(form.get(), "LabelAtchFileCount");

    child<QToolButton>(form.get(), "MlSendBtnAttachFiles")->click();
    QCOMPARE(items(list), offered);
    QCOMPARE(count->text(), QStringLiteral("2"));
    // The first attachment enables the zip checkbox and its label. The password stays off until
    // zipping is checked.
    QVERIFY(zip->isEnabled());
    QVERIFY(child<QLabel>(form.get(), "LblZipPassword")->isEnabled());
    QVERIFY(!password->isEnabled());

    // Offering b again adds nothing. One information box names the duplicate, and the count stays
    // at 2.
    offered = {b};
    child<QToolButton>(form.get(), "MlSendBtnAttachFiles")->click();
    QCOMPARE(list->count(), 2);
    QCOMPARE(m_boxes->boxes().size(), 1);
    QCOMPARE(m_boxes->boxes().first().kind, msg::Kind::Information);
    QCOMPARE(m_boxes->texts().first(),
             b + QStringLiteral("\nis already in the attached file list!"));

    // Checking zip enables the password edit. Unchecking disables it and clears what was typed, so
    // a password never survives a disabled zip option.
    zip->click();
    QVERIFY(password->isEnabled());
    QTest::keyClicks(password, "pw");
    zip->click();
    QVERIFY(!password->isEnabled());
    QVERIFY(password->text().isEmpty());
    zip->click();
    QTest::keyClicks(password, "pw");

    // Deleting one of two attachments keeps zipping checked. Deleting the last one unchecks it and
    // resets every zip control to the start state.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(items(list), QStringList{b});
    QCOMPARE(count->text(), QStringLiteral("1"));
    QVERIFY(zip->isChecked());
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(count->text(), QStringLiteral("0"));
    QVERIFY(!zip->isChecked());
    QVERIFY(!zip->isEnabled());
    QVERIFY(!child<QLabel>(form.get(), "LblZipPassword")->isEnabled());
    QVERIFY(password->text().isEmpty());
    QVERIFY(!password->isEnabled());
}

void TstMailSend::outBoxFiling_data()
{
    QTest::addColumn<bool>("bcc");
    QTest::newRow("CC") << false;
    QTest::newRow("BCC") << true;
}

void TstMailSend::outBoxFiling()
{
    QFETCH(bool, bcc);
    // The Email page shows the OutBox; its list follows the filing.
    MailPage* page = showPage<EmailPage>(mainForm())->mail;
    QVERIFY(page);
    page->fillTree();
    QVERIFY(page->showFolder(QStringLiteral("OutBox")));
    QCOMPARE(mainForm()->page<EmailPage>()->MlLblEmailsNum->text(), QStringLiteral("0"));
    // In Document mode the body comes from the current Words document, one stored line per text
    // line.
    mainForm()->documents->current()->setPlainText(QStringLiteral("Dear Ann,\n\nsee you."));
    auto form = openForm(TMailSendForm::Mode::Document);
    QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditTo"), "ann@example.org");
    QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditSubject"), "Meeting");
    // Copies are added to the list directly, bypassing the picker.
    child<QListWidget>(form.get(), "MlSendListBoxCc")->addItems({"b@example.org", "c@example.org"});
    if (bcc)
        child<QRadioButton>(form.get(), "MlSendRdBtnBcc")->click();
    // OutBox files the message without connecting to any server, shows one box and closes the
    // dialog.
    child<QPushButton>(form.get(), "BtnOutBox")->click();

    QCOMPARE(m_boxes->texts(), QStringList{"Email created in OutBox!"});
    QVERIFY(!form->isVisible());
    const QList<Mail> filed = mails();
    QCOMPARE(filed.size(), 1);
    QCOMPARE(filed[0].folder, QStringLiteral("OutBox"));
    QCOMPARE(filed[0].address, QStringLiteral("ann@example.org"));
    QCOMPARE(filed[0].subject, QStringLiteral("Meeting"));
    QCOMPARE(mainForm()->page<EmailPage>()->MlLblEmailsNum->text(), QStringLiteral("1"));
    QCOMPARE(dm()->EmailTbl->recordCount(), 1);
    const TmsMessage m = loadMail(filed[0].number);
    // With no account, the sender is the setup address Me.
    QCOMPARE(m.from.address, Me);
    QCOMPARE(addresses(m.to), QStringList{"ann@example.org"});
    // The stored file keeps every recipient, blind copies included.
    QCOMPARE(addresses(bcc ? m.bcc : m.cc), (QStringList{"b@example.org", "c@example.org"}));
    QVERIFY((bcc ? m.cc : m.bcc).isEmpty());
    // The blank line in the document stays as an empty line of the body.
    QCOMPARE(m.body, (QStringList{"Dear Ann,", "", "see you."}));
    QVERIFY(m.attachments.isEmpty());
}

void TstMailSend::zippedAttachments()
{
    const QString docs = m_folder + QLatin1String("Docs/");
    // The sources sit in two folders, a 2000-byte a.txt and sub/b.bin. Docs already holds a
    // report.zip with the user's own content.
    QVERIFY(writeFile(docs + "a.txt", QByteArray(2000, 'a')));
    QVERIFY(QDir(docs).mkdir("sub"));
    QVERIFY(writeFile(docs + "sub/b.bin", "bbb"));
    QVERIFY(writeFile(docs + "report.zip", "the user's own"));
    MailSendDesktop::instance().chooseFiles = [docs](QWidget*) {
        return QStringList{docs + "a.txt", docs + "sub/b.bin"};
    };
    // The name prompt answers report, and the attachment gets .zip added.
    MailSendDesktop::instance().zipName = [](QWidget*) { return QStringLiteral("report"); };
    auto form = openForm(TMailSendForm::Mode::Document);
    QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditTo"), "ann@example.org");
    child<QToolButton>(form.get(), "MlSendBtnAttachFiles")->click();
    child<QCheckBox>(form.get(), "CkBxZipAtchs")->click();
    QTest::keyClicks(child<QLineEdit>(form.get(), "EditZipPassword"), "secret");
    child<QPushButton>(form.get(), "BtnOutBox")->click();
    QCOMPARE(m_boxes->texts(), QStringList{"Email created in OutBox!"});

    const QList<Mail> filed = mails();
    QCOMPARE(filed.size(), 1);
    const TmsMessage m = loadMail(filed[0].number);
    QCOMPARE(m.attachments.size(), 1);
    QCOMPARE(m.attachments[0].fileName, QStringLiteral("report.zip"));
    QTemporaryDir check;
    QVERIFY(writeFile(check.filePath("r.zip"), m.attachments[0].data));
    ZipArchive zip;
    // The single attachment is written out and opened as an archive. Both entries appear without
    // their folder path, so sub/b.bin is stored as b.bin, and each entry is encrypted.
    QCOMPARE(zip.open(check.filePath("r.zip")), ZipArchive::OpenStatus::Ok);
    QStringList names;
    for (const ZipEntry& e : zip.entries()) {
        names << e.fullName;
        QVERIFY(e.encrypted);
    }
    names.sort();
    QCOMPARE(names, (QStringList{"a.txt", "b.bin"}));
    // test() with the typed password reports nothing, so every entry can be read with it.
    QVERIFY(zip.test(QStringLiteral("secret")).isEmpty());
    // Nothing is left behind, and the user's file of that name is untouched.
    QCOMPARE(QDir(docs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"a.txt", "report.zip", "sub"}));
    QCOMPARE(readFile(docs + "report.zip"), QByteArray("the user's own"));
}

void TstMailSend::zipNameCancelledFilesNothing()
{
    const QString file = m_folder + QLatin1String("Docs/a.txt");
    QVERIFY(writeFile(file, "a"));
    MailSendDesktop::instance().chooseFiles = [file](QWidget*) { return QStringList{file}; };
    // An empty optional means the zip name prompt was cancelled. The dialog then closes without
    // filing and without a message box.
    MailSendDesktop::instance().zipName = [](QWidget*) { return std::optional<QString>(); };
    auto form = openForm(TMailSendForm::Mode::Document);
    QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditTo"), "ann@example.org");
    child<QToolButton>(form.get(), "MlSendBtnAttachFiles")->click();
    child<QCheckBox>(form.get(), "CkBxZipAtchs")->click();
    child<QPushButton>(form.get(), "BtnOutBox")->click();
    QVERIFY(!form->isVisible());
    QVERIFY(mails().isEmpty());
    QVERIFY(m_boxes->texts().isEmpty());
}

void TstMailSend::signatureAppendedEachSend()
{
    const QString sig = m_folder + QLatin1String("SigFiles/joe.sig");
    // The file uses CRLF line endings with a trailing break. The appended text ends in ACME with
    // no trailing newline, and lines are joined with \n.
    QVERIFY(writeFile(sig, "Joe\r\nACME\r\n"));
    settings()->setLine(14, sig);
    TvumoRichEdit* doc = mainForm()->documents->current();
    doc->setPlainText(QStringLiteral("Hello"));
    // The document is marked unmodified first, so the later isModified check shows that the append
    // changed it.
    doc->setModified(false);
    // Each OutBox filing appends a blank line and the signature to the document itself. The second
    // filing therefore sends the first copy again with another one after it.
    for (int i = 0; i < 2; ++i) {
        auto form = openForm(TMailSendForm::Mode::Document);
        QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditTo"), "ann@example.org");
        child<QPushButton>(form.get(), "BtnOutBox")->click();
        QVERIFY(!form->isVisible());
    }
    QCOMPARE(doc->toPlainText(), QStringLiteral("Hello\n\nJoe\nACME\n\nJoe\nACME"));
    // Changed, so closing the document still asks to save it.
    QVERIFY(doc->isModified());
    const QList<Mail> filed = mails();
    QCOMPARE(filed.size(), 2);
    // The first body has four lines: Hello, a blank line, Joe and ACME. The second has seven,
    // because it adds a blank line and the signature again.
    QCOMPARE(loadMail(filed[0].number).body, (QStringList{"Hello", "", "Joe", "ACME"}));
    QCOMPARE(loadMail(filed[1].number).body.size(), 7);
}

void TstMailSend::sendChecks_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("text");
    // closes tells whether the dialog goes away after the message or stays usable.
    QTest::addColumn<bool>("closes");
    QTest::newRow("mail transfer running")
        << "tag"
        << "Vumo Office is Getting New Mail\nor sending email from your OutBox" << true;
    QTest::newRow("no dial-up connection")
        << "dialup"
        << "No dial up connection to Internet is active" << false;
    QTest::newRow("no return address")
        << "address"
        << "Must enter your return email address in Setup\nor define this email account to use "
           "loginname + servername as your return address"
        << false;
}

void TstMailSend::sendChecks()
{
    QFETCH(QString, check);
    QFETCH(QString, text);
    QFETCH(bool, closes);
    ScriptedServer server;
    // The server only greets and expects no command. received() stays empty as long as every check
    // stops the send before connecting.
    server.setScript("220 test\r\n", {});
    // Only the address row turns off ReturnAddress. With the setup address cleared as well, there
    // is no sender at all. DialUp is 1 only in the dial-up row, where init's internetActive stub
    // then reports no connection.
    addAccount(QStringLiteral("127.0.0.1"), QStringLiteral("joe"), check != "address",
               server.port(), {{QStringLiteral("DialUp"), check == "dialup" ? 1 : 0}});
    // With MlmsMsg->Tag at 1, Send reports the mail transfer message and closes the dialog.
    if (check == "tag")
        dm()->MlmsMsg->Tag = 1;
    if (check == "address") {
        settings()->setLine(13, QString());
        QVERIFY(settings()->post());
    }
    auto form = openForm(TMailSendForm::Mode::Document);
    QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditTo"), "ann@example.org");
    child<QPushButton>(form.get(), "MlSendBtnOk")->click();
    QCOMPARE(m_boxes->texts(), QStringList{text});
    QVERIFY(!form->smtp()->isBusy());
    QCOMPARE(form->isVisible(), !closes);
    if (!closes) { // still usable
        QVERIFY(child<QPushButton>(form.get(), "MlSendBtnOk")->isEnabled());
        QVERIFY(!child<QPushButton>(form.get(), "MlSendBtnCancel")->isEnabled());
    }
    // The OutBox button makes the same sender check and shows the same text.
    if (check == "address") { // the OutBox needs a sender too
        m_boxes->clear();
        child<QPushButton>(form.get(), "BtnOutBox")->click();
        QCOMPARE(m_boxes->texts(), QStringList{text});
    }
    QVERIFY(mails().isEmpty());
    QVERIFY(server.received().isEmpty());
    // Tag is set back to 0 before the session is torn down.
    dm()->MlmsMsg->Tag = 0;
}

void TstMailSend::sendThroughServer()
{
    ScriptedServer server;
    server.setScript("220 test ESMTP\r\n",
                     {ok("EHLO", "250-test\r\n250 8BITMIME\r\n"), ok("MAIL FROM:<joe@127.0.0.1>"),
                      ok("RCPT TO:"), ok("RCPT TO:"), ok("RCPT TO:"), ok("DATA", "354 go on\r\n"),
                      ok(".", "250 queued\r\n"), ok("QUIT", "221 bye\r\n")});
    addAccount(QStringLiteral("127.0.0.1"), QStringLiteral("joe"), true, server.port());
    mainForm()->documents->current()->setPlainText(QStringLiteral("Line one\n.\nLine three"));
    auto form = openForm(TMailSendForm::Mode::Document);
    if (const char* dir = getenv("VUMO_SHOTS"))
        form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/mailsend.png"));
    QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditTo"), "ann@example.org");
    QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditSubject"), "Quarterly");
    child<QListWidget>(form.get(), "MlSendListBoxCc")->addItems({"b@example.org", "c@example.org"});
    child<QRadioButton>(form.get(), "MlSendRdBtnBcc")->click();

    auto* status = child<QLabel>(form.get(), "MlSendStatText");
    QStringList seen;
    // Records the status label at each client signal. The sequence shows the label has already
    // been updated when each signal fires.
    auto note = [&] { seen << status->text(); };
    connect(form->smtp(), &SmtpClient::connecting, this, note);
    connect(form->smtp(), &SmtpClient::connected, this, note);
    connect(form->smtp(), &SmtpClient::sendingMessage, this, note);
    connect(form->smtp(), &SmtpClient::closing, this, note);
    bool busyWhileSending = false;
    // At the connected signal, Cancel must be the only working control, with Send, Exit and To
    // disabled.
    connect(form->smtp(), &SmtpClient::connected, this, [&] {
        busyWhileSending = child<QPushButton>(form.get(), "MlSendBtnCancel")->isEnabled() &&
                           !child<QPushButton>(form.get(), "MlSendBtnOk")->isEnabled() &&
                           !child<QPushButton>(form.get(), "MlSendBtnExit")->isEnabled() &&
                           !child<QLineEdit>(form.get(), "MlSendEditTo")->isEnabled();
    });
    if (const char* dir = getenv("VUMO_SHOTS"))
        connect(form->smtp(), &SmtpClient::sendingMessage, this, [&form, dir] {
            form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/mailsend-busy.png"));
        });
    // The click only starts sending, and the work runs in the event loop. isSending is already
    // true on return, and QTRY keeps that loop running for up to 20 seconds until the dialog
    // hides.
    child<QPushButton>(form.get(), "MlSendBtnOk")->click();
    QVERIFY(form->isSending());
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 20000);

    QVERIFY2(server.mismatch().isEmpty(), server.mismatch().constData());
    QVERIFY(busyWhileSending);
    QCOMPARE(seen, (QStringList{"Connecting to: 127.0.0.1", "Preparing E-Mail...",
                                "Sending message...", "Closing connection"}));
    // The form object still exists after hiding, so its final label, progress bar and buttons can
    // be read.
    QCOMPARE(status->text(), QStringLiteral("E-Mail has been sent!"));
    QCOMPARE(child<QProgressBar>(form.get(), "MlSendProgressBar")->value(), 100);
    QCOMPARE(m_boxes->texts(), QStringList{"    Email sent!    "});
    QCOMPARE(m_boxes->boxes().first().kind, msg::Kind::Information);
    QVERIFY(child<QPushButton>(form.get(), "MlSendBtnExit")->isEnabled());
    QVERIFY(!child<QPushButton>(form.get(), "MlSendBtnCancel")->isEnabled());

    const QList<QByteArray> lines = server.received();
    QStringList rcpt;
    for (const QByteArray& l : lines)
        if (l.startsWith("RCPT TO:"))
            rcpt << QString::fromLatin1(l);
    // Sorted so the check does not depend on the order of recipients.
    rcpt.sort();
    QCOMPARE(rcpt, (QStringList{"RCPT TO:<ann@example.org>", "RCPT TO:<b@example.org>",
                                "RCPT TO:<c@example.org>"}));
    for (const QByteArray& l : lines)
        QVERIFY2(!l.toLower().startsWith("bcc:"), l.constData());
    QVERIFY(lines.contains(".."));

    const QList<Mail> filed = mails();
    QCOMPARE(filed.size(), 1);
    // A sent message is filed in Sent, and its stored file keeps the blind copies that the wire
    // did not show.
    QCOMPARE(filed[0].folder, QStringLiteral("Sent"));
    QCOMPARE(filed[0].address, QStringLiteral("ann@example.org"));
    QCOMPARE(filed[0].subject, QStringLiteral("Quarterly"));
    QCOMPARE(addresses(loadMail(filed[0].number).bcc),
             (QStringList{"b@example.org", "c@example.org"}));
}

void TstMailSend::sendRefused()
{
    ScriptedServer server;
    // The server refuses the only recipient with 550, and the client then quits.
    server.setScript("220 test ESMTP\r\n", {ok("EHLO", "250 test\r\n"), ok("MAIL FROM:"),
                                            ok("RCPT TO:", "550 5.1.1 No such user here\r\n"),
                                            ok("QUIT", "221 bye\r\n")});
    addAccount(QStringLiteral("127.0.0.1"), QStringLiteral("joe"), true, server.port());
    TvumoRichEdit* doc = mainForm()->documents->current();
    doc->setPlainText(QStringLiteral("Keep me"));
    auto form = openForm(TMailSendForm::Mode::Document);
    QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditTo"), "nobody@example.org");
    child<QPushButton>(form.get(), "MlSendBtnOk")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 20000);
    QCOMPARE(m_boxes->boxes().size(), 1);
    QCOMPARE(m_boxes->boxes().first().kind, msg::Kind::Error);
    // The error box carries the server's text, and the status label shows the same text.
    const QString error = m_boxes->texts().first();
    QVERIFY2(error.contains(QStringLiteral("No such user here")), qPrintable(error));
    QCOMPARE(child<QLabel>(form.get(), "MlSendStatText")->text(), error);
    // Send is enabled again, so the user can correct the address after the dialog is reopened.
    QVERIFY(child<QPushButton>(form.get(), "MlSendBtnOk")->isEnabled());
    QVERIFY(mails().isEmpty());
    // The document stays unchanged, and nothing is filed for a refused message.
    QCOMPARE(doc->toPlainText(), QStringLiteral("Keep me"));
}

void TstMailSend::cancelWhileSending()
{
    ScriptedServer server;
    server.setScript("220 test ESMTP\r\n",
                     {ok("EHLO", "250 test\r\n"), ScriptedServer::stall("MAIL FROM:")});
    addAccount(QStringLiteral("127.0.0.1"), QStringLiteral("joe"), true, server.port());
    auto form = openForm(TMailSendForm::Mode::Document);
    QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditTo"), "ann@example.org");
    child<QPushButton>(form.get(), "MlSendBtnOk")->click();
    // Two received lines, EHLO and MAIL FROM, show the client is waiting on the stalled reply.
    QTRY_VERIFY_WITH_TIMEOUT(server.received().size() >= 2, 20000);

    // The dialog answers while the server keeps it waiting, and will not go away.
    QVERIFY(form->isSending());
    // reject and close are both ignored while sending, and the dialog stays visible. The signature
    // box is locked as well, so the message cannot change mid-send.
    form->reject();
    form->close();
    QVERIFY(form->isVisible());
    auto* cancel = child<QPushButton>(form.get(), "MlSendBtnCancel");
    QVERIFY(cancel->isEnabled());
    QVERIFY(!child<QComboBox>(form.get(), "CmBxSigfile")->isEnabled());
    // Only Cancel stops the send. Afterwards the dialog hides, the controls are enabled again,
    // nothing is filed and no application override cursor is left.
    cancel->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 20000);
    QVERIFY(!form->isSending());
    QVERIFY(child<QLineEdit>(form.get(), "MlSendEditTo")->isEnabled());
    QVERIFY(!cancel->isEnabled());
    QVERIFY(mails().isEmpty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TstMailSend::loginOverStartTlsEndToEnd()
{
    QTemporaryDir certDir;
    // Creates a certificate, key and CA file in the temporary folder. cert.ok() is false with
    // error filled in when that fails.
    const TestCert cert = makeTestCert(certDir.path());
    QVERIFY2(cert.ok(), qPrintable(cert.error));
    SmtpdFixture::Options options;
    options.security = SmtpdFixture::Security::StartTls;
    options.certFile = cert.certFile;
    options.keyFile = cert.keyFile;
    options.user = QStringLiteral("joe");
    options.password = QStringLiteral("s3cret!");
    options.authRequired = true;
    // The fixture runs an SMTP server with STARTTLS that requires a login as joe with the given
    // password. start() returns false with error filled in when the server cannot be started.
    SmtpdFixture smtpd(options);
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));

    // CaFile lets the client verify the fixture's test certificate. The other two columns set the
    // account's security and login options for this test.
    addAccount(QStringLiteral("localhost"), QStringLiteral("joe"), true, smtpd.port(),
               {{QStringLiteral("SmtpSecurity"), 1},
                {QStringLiteral("SmtpLogin"), 1},
                {QStringLiteral("CaFile"), cert.caFile}});
    const QString file = m_folder + QLatin1String("Docs/figures.csv");
    QVERIFY(writeFile(file, "a,b\n1,2\n"));
    mainForm()->documents->current()->setPlainText(QStringLiteral("Figures attached."));
    QStringList prompts;
    std::optional<QString> answer; // first cancelled
    // Called for a password on each Send click. It returns answer as it is at that moment, so the
    // test can cancel first and answer later.
    MailSendDesktop::instance().smtpPassword = [&](QWidget*, const QString& prompt) {
        prompts << prompt;
        return answer;
    };
    MailSendDesktop::instance().chooseFiles = [file](QWidget*) { return QStringList{file}; };

    auto form = openForm(TMailSendForm::Mode::Document);
    QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditTo"), "ann@example.org");
    QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditSubject"), "Figures");
    child<QToolButton>(form.get(), "MlSendBtnAttachFiles")->click();
    auto* send = child<QPushButton>(form.get(), "MlSendBtnOk");
    send->click();
    // Without a password nothing is sent and the dialog stays.
    QCOMPARE(prompts.size(), 1);
    QVERIFY(!form->isSending());
    QVERIFY(form->isVisible());
    QVERIFY(send->isEnabled());

    answer = QStringLiteral("s3cret!");
    send->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 30000);
    // The second click asks again, so the password is requested for each send.
    QCOMPARE(prompts.size(), 2);
    QCOMPARE(m_boxes->texts(), QStringList{"    Email sent!    "});

    const QList<SmtpdFixture::Envelope> got = smtpd.envelopes();
    QCOMPARE(got.size(), 1);
    // The envelope shows TLS was used, the login was joe and the sender joe@localhost came from
    // the login rule.
    QVERIFY(got[0].tls);
    QCOMPARE(got[0].login, QStringLiteral("joe"));
    QCOMPARE(got[0].mailFrom, QStringLiteral("joe@localhost"));
    QCOMPARE(got[0].rcptTos, QStringList{"ann@example.org"});
    TmsMessage delivered;
    // The delivered bytes are parsed back. The attachment keeps only its file name, without the
    // Docs path, and its bytes are unchanged.
    delivered.loadFromBytes(SmtpdFixture::delivered(got[0]));
    QCOMPARE(delivered.subject, QStringLiteral("Figures"));
    QVERIFY(delivered.body.contains(QStringLiteral("Figures attached.")));
    QCOMPARE(delivered.attachments.size(), 1);
    QCOMPARE(delivered.attachments[0].fileName, QStringLiteral("figures.csv"));
    QCOMPARE(delivered.attachments[0].data, QByteArray("a,b\n1,2\n"));

    // The typed password was used once and stored nowhere.
    QSqlQuery q(dm()->database());
    QVERIFY(q.exec(QStringLiteral("SELECT SmtpPassword FROM mailaccts")) && q.next());
    QVERIFY(q.value(0).toString().isEmpty());
    QCOMPARE(mails().size(), 1);
    QCOMPARE(mails()[0].folder, QStringLiteral("Sent"));
}

void TstMailSend::forwardKeepsAttachments()
{
    // Files a message with two attachments, one of them named with a leading ../ and a space.
    // receive() also puts it on display.
    receive(
        QStringLiteral("ann@example.org"), QStringLiteral("Minutes"), {"See both files."},
        {MailAttachment{QStringLiteral("minutes.doc"), QStringLiteral("application/msword"), "DOC"},
         MailAttachment{QStringLiteral("../odd name.pdf"), QStringLiteral("application/pdf"),
                        "PDF"}});
    // "Get email" reloads the shared message while it sends the OutBox: Forward still sends
    // the attachments of the message on display.
    dm()->MlmsMsg->clear();
    const QString viewerText =
        QStringLiteral("From:  \t\tann@example.org\nTo:  \t\tme@example.org\n"
                       "Date:  \t\tMon, 4 Mar 2024\nSubject:\t\tMinutes\n\n"
                       "See both files.");
    mainForm()->page<EmailPage>()->MlRichEdit->setPlainText(viewerText);
    // A signature is never added to a forwarded message, nor the document touched.
    const QString sig = m_folder + QLatin1String("SigFiles/joe.sig");
    QVERIFY(writeFile(sig, "Joe\n"));
    settings()->setLine(14, sig);
    mainForm()->documents->current()->setPlainText(QStringLiteral("unrelated"));

    auto form = openForm(TMailSendForm::Mode::Forward);
    auto* subject = child<QLineEdit>(form.get(), "MlSendEditSubject");
    // The subject gets FWD: and two spaces. Subject, attachment list and attach button are all
    // locked, so a forward cannot change them.
    QCOMPARE(subject->text(), QStringLiteral("FWD:  Minutes"));
    QVERIFY(!subject->isEnabled());
    auto* list = child<QListWidget>(form.get(), "MlSendListBoxAttachedFiles");
    // The attachment names are listed exactly as received.
    QCOMPARE(items(list), (QStringList{"minutes.doc", "../odd name.pdf"}));
    QVERIFY(!list->isEnabled());
    QVERIFY(!child<QToolButton>(form.get(), "MlSendBtnAttachFiles")->isEnabled());
    QTest::keyClicks(child<QLineEdit>(form.get(), "MlSendEditTo"), "bob@example.org");
    child<QPushButton>(form.get(), "BtnOutBox")->click();
    QCOMPARE(m_boxes->texts(), QStringList{"Email created in OutBox!"});

    const QList<Mail> filed = mails();
    // filed[0] is the received InBox message, and filed[1] is the forward filed in OutBox.
    QCOMPARE(filed.size(), 2);
    QCOMPARE(filed[1].folder, QStringLiteral("OutBox"));
    QCOMPARE(filed[1].subject, QStringLiteral("FWD:  Minutes"));
    const TmsMessage m = loadMail(filed[1].number);
    QCOMPARE(m.body, viewerText.split(QLatin1Char('\n')));
    QCOMPARE(m.attachments.size(), 2);
    QCOMPARE(m.attachments[0].fileName, QStringLiteral("minutes.doc"));
    QCOMPARE(m.attachments[0].data, QByteArray("DOC"));
    QCOMPARE(m.attachments[1].data, QByteArray("PDF"));
    QCOMPARE(mainForm()->documents->current()->toPlainText(), QStringLiteral("unrelated"));
}

void TstMailSend::replyPreparesDocument_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("quote");
    QTest::addColumn<QString>("replySubject");
    QTest::newRow("quoted") << "Lunch" << true << "Re:  Lunch";
    // The prefix Re: and two spaces is added even when the subject already starts with it.
    QTest::newRow("already a reply, not quoted") << "Re:  Lunch" << false << "Re:  Re:  Lunch";
    // A 30-character subject still gets the whole prefix, giving a 35-character reply subject.
    QTest::newRow("full field") << "123456789012345678901234567890" << true
                                << "Re:  123456789012345678901234567890";
}

void TstMailSend::replyPreparesDocument()
{
    QFETCH(QString, subject);
    QFETCH(bool, quote);
    QFETCH(QString, replySubject);
    // Settings flag 28 decides whether the reply quotes the original.
    settings()->setYes(28, quote);
    receive(QStringLiteral("ann@example.org"), subject, {"Are you free?", "", "Ann"});
    Documents* docs = mainForm()->documents;
    docs->current()->setPlainText(QStringLiteral("a draft"));
    showPage<EmailPage>(mainForm());
    // Enabled by hand because nothing here goes through the message list, which would normally
    // enable it.
    mainForm()->page<EmailPage>()->MlBtnReply->setEnabled(true); // the message list enables it
    mainForm()->page<EmailPage>()->MlBtnReply->click();

    // Reply only prepares the reply. It stores the address and subject in MailSend's reply state,
    // switches to the Words tab and opens a second document at 10 points.
    QCOMPARE(m_send->replyState().address, QStringLiteral("ann@example.org"));
    QCOMPARE(m_send->replyState().subject, replySubject);
    QCOMPARE(mainForm()->ui.MnPageControl->currentWidget(), mainForm()->ui.WpTabSheet);
    QCOMPARE(docs->count(), 2);
    TvumoRichEdit* doc = docs->current();
    QCOMPARE(doc->currentFont().pointSize(), 10);
    // A quoted reply starts with the sender and "  wrote:", then prefixes each line with "> ". The
    // blank line becomes "> ", and the quote ends without a newline.
    QCOMPARE(doc->toPlainText(),
             quote ? QStringLiteral("ann@example.org  wrote:\n> Are you free?\n> \n> Ann")
                   : QString());
    if (quote) {
        // The cursor position at the end must still carry 10 points, so text typed after the quote
        // keeps that size.
        QTextCursor c(doc->document());
        c.movePosition(QTextCursor::End);
        QCOMPARE(c.charFormat().font().pointSize(), 10);
    }
    // Reply files nothing; only the received message exists.
    QCOMPARE(mails().size(), 1);

    // Every later send of any document proposes the reply's address and subject.
    docs->WpBtnFileNewClick();
    docs->current()->setPlainText(QStringLiteral("something else"));
    QString to, subjectShown;
    QWidget* focus = nullptr;
    QListWidget* ccList = nullptr;
    onModal([&](QWidget* w) {
        to = child<QLineEdit>(w, "MlSendEditTo")->text();
        subjectShown = child<QLineEdit>(w, "MlSendEditSubject")->text();
        focus = w->focusWidget();
        ccList = child<QListWidget>(w, "MlSendListBoxCc");
        // A proposed To already enables Send, and focus starts in the CC list rather than in To.
        QVERIFY(child<QPushButton>(w, "MlSendBtnOk")->isEnabled());
        child<QPushButton>(w, "MlSendBtnExit")->click();
    });
    mainForm()->page<WordsPage>()->WpBtnFileEmail->click();
    QCOMPARE(to, QStringLiteral("ann@example.org"));
    QCOMPARE(subjectShown, replySubject);
    QCOMPARE(focus, ccList);
    // After Exit, MailSend holds no send form, because the dialog from the Words button is not
    // kept.
    QVERIFY(!m_send->sendForm());
}

void TstMailSend::addEmailFromClipboard()
{
    addContact("Zed", "Zorn", "", "zed@example.org");
    addContact("Amy", "Ames", "", "amy@example.org");
    // Two contacts share one address and one has none. The address box lists each address once,
    // sorted, so only amy and zed appear.
    addContact("Al", "Ames", "", "amy@example.org");
    addContact("No", "Mail", "", "");
    // Paste inserts two lines into the body edit, in place of the real clipboard.
    MailSendDesktop::instance().paste = [](QTextEdit* edit) {
        edit->insertPlainText(QStringLiteral("Pasted line 1\nPasted line 2"));
    };
    QStringList listed;
    bool okAtStart = true;
    onModal([&](QWidget* w) {
        auto* form = qobject_cast<TAddEmailForm*>(w);
        QVERIFY(form);
        QCOMPARE(form->caption(), QStringLiteral("  Add Email"));
        auto* from = child<QComboBox>(w, "CmBxEmlAddress");
        for (int i = 0; i < from->count(); ++i)
            listed << from->itemText(i);
        QVERIFY(from->currentText().isEmpty());
        QCOMPARE(from->lineEdit()->maxLength(), 48);
        QCOMPARE(child<QLineEdit>(w, "EditSubject")->maxLength(), 30);
        auto* ok = child<QPushButton>(w, "BtnOK");
        // OK starts disabled and is enabled only once the body has text.
        okAtStart = ok->isEnabled();
        child<QPushButton>(w, "BtnPaste")->click();
        QVERIFY(ok->isEnabled());
        from->setCurrentIndex(0);
        QTest::keyClicks(child<QLineEdit>(w, "EditSubject"), "From the web");
        ok->click();
    });
    mainForm()->page<EmailPage>()->BtnAddEmail->click();
    QVERIFY(!okAtStart);
    QCOMPARE(listed, (QStringList{"amy@example.org", "zed@example.org"}));
    QCOMPARE(m_boxes->texts(), QStringList{"Email created in InBox!"});
    const QList<Mail> filed = mails();
    QCOMPARE(filed.size(), 1);
    QCOMPARE(filed[0].folder, QStringLiteral("InBox"));
    QCOMPARE(filed[0].address, QStringLiteral("amy@example.org"));
    QCOMPARE(filed[0].subject, QStringLiteral("From the web"));
    const TmsMessage m = loadMail(filed[0].number);
    // The message is filed in InBox as if received: from the chosen address, to the setup address
    // Me, with the pasted lines as its body.
    QCOMPARE(m.from.address, QStringLiteral("amy@example.org"));
    QCOMPARE(addresses(m.to), QStringList{Me});
    QCOMPARE(m.body, (QStringList{"Pasted line 1", "Pasted line 2"}));

    // The tray item opens the same dialog; Cancel files nothing.
    QAction* tray = trayAction(dm()->TrayMenu, QStringLiteral("AddanEmailfromClipboard1"));
    QVERIFY(tray && tray->isEnabled());
    bool opened = false;
    onModal([&](QWidget* w) {
        opened = qobject_cast<TAddEmailForm*>(w) != nullptr;
        child<QPushButton>(w, "BtnCancel")->click();
    });
    tray->trigger();
    QVERIFY(opened);
    QCOMPARE(mails().size(), 1);
}

// QTEST_MAIN creates the application and runs every private slot in declaration order, with init
// before and cleanup after each one.
QTEST_MAIN(TstMailSend)
#include "tst_mailsend.moc"
