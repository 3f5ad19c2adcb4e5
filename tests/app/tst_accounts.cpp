// Mail accounts on the setup dialog's Email tab, driven through the program as it runs:
// the editing buttons, the enciphered password, delete with its question, the count label
// and the account filter.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/setupform.h"
#include "app/startup.h"
#include "app/wiring.h"
#include "core/settings.h"
#include "core/store.h"
#include "dovecotfixture.h"
#include "mail/cipher.h"
#include "mail/compose.h"
#include "mail/emailpage.h"
#include "mail/mailstore.h"
#include "mail/retrieval.h"
#include "mail/selectpopserverform.h"
#include "messagerecorder.h"
#include "modals.h"
#include "pages.h"
#include "smtpdfixture.h"
#include "testcert.h"

#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vumo;

// Each test starts from a fresh store and a running session, with the setup dialog shown by init.
// The helpers find controls by objectName and by each panel's "row" property, so tests act through
// the visible dialog, or through direct SQL when they need records in place beforehand.
class TstAccounts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void addStoresEncipheredPassword();
    void editKeepsOrRenewsPassword_data();
    void editKeepsOrRenewsPassword();
    void fullAddressAccountSurvivesRestart();
    void providerAccountFetchesAndSends();
    void unstorablePasswordIsRefused_data();
    void unstorablePasswordIsRefused();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteKeyOnlyWhileBrowsing();
    void clickOnGridCancels();
    void showingSwitchesFilterOff();
    void keyComesFromSettings();

private:
    // Puts a record straight into the table, bypassing the dialog, then refreshes the dataset so
    // the grid shows it.
    void addAccount(const QString& smtp, const QString& smtpUser, const QString& pop,
                    const QString& popUser, const QString& password);
    // Returns the visible panel whose "row" property equals row. The tests use -1 for the panel
    // that appears after Add and 0 upward for stored records.
    QFrame* panel(int row) const;
    QLineEdit* edit(int row, const char* name) const;
    QPushButton* button(const char* name) const;
    // True only when the whole button state matches browsing; any mixed state counts as false, so
    // a half-switched dialog fails the check.
    bool browsing() const;
    // Replaces the edit's text by typing, so length limits and masking apply just as they would
    // for a user.
    void type(QLineEdit* e, const QString& text);

    // Declared before m_session, so even without cleanup the session is destroyed first and closes
    // before its folder goes.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VumoSession> m_session;
    // Borrowed from the session and invalid once it is reset, so tests that restart must fetch it
    // again.
    Dataset* m_accts = nullptr;
    TSetupForm* m_setup = nullptr;
};

void TstAccounts::init()
{
    // A new temporary folder per test keeps each test's store apart from the others.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString folder = m_dir->path() + QLatin1Char('/');
    // The store must exist in the "Data" folder before the session starts on it.
    Store::createFresh(folder + QLatin1String("Data"));
    m_session = std::make_unique<VumoSession>(folder);
    QVERIFY(m_session->start());
    m_accts = m_session->dm->MlAcctTbl;
    m_setup = m_session->setup;
    // Showing the dialog is part of the setup that tests rely on; showingSwitchesFilterOff checks
    // that showing it clears the account filter.
    m_setup->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_setup));
}

void TstAccounts::cleanup()
{
    // The session goes first so it lets go of the store before the folder is deleted.
    m_session.reset();
    m_dir.reset();
}

void TstAccounts::addAccount(const QString& smtp, const QString& smtpUser, const QString& pop,
                             const QString& popUser, const QString& password)
{
    // DialUp and ReturnAddress are always 0 here. The password is stored exactly as given, so
    // callers pass enciphered text or an empty string.
    QSqlQuery q(m_session->dm->database());
    q.prepare("INSERT INTO mailaccts (SmtpServer, SmtpUserName, PopServer, PopUserName, "
              "PopPassword, DialUp, ReturnAddress) VALUES (?, ?, ?, ?, ?, 0, 0)");
    for (const QString& v : {smtp, smtpUser, pop, popUser, password})
        q.addBindValue(v);
    QVERIFY(q.exec());
    // Without this refresh the dataset would keep its old rows and record count.
    m_accts->refresh();
}

QFrame* TstAccounts::panel(int row) const
{
    // Hidden panels are skipped, so only panels on screen are matched.
    const auto panels =
        m_setup->findChild<QScrollArea*>("DBCtrlGrid1")->findChildren<QFrame*>("AcctPanel");
    for (QFrame* p : panels) {
        if (!p->isHidden() && p->property("row").toInt() == row)
            return p;
    }
    // A null result lets callers such as QVERIFY(panel(-1)) check that a panel is on screen.
    return nullptr;
}

QLineEdit* TstAccounts::edit(int row, const char* name) const
{
    QFrame* p = panel(row);
    // A missing panel gives null instead of a crash, so the failure shows up in the caller's
    // check.
    return p ? p->findChild<QLineEdit*>(QLatin1String(name)) : nullptr;
}

QPushButton* TstAccounts::button(const char* name) const
{
    return m_setup->findChild<QPushButton*>(QLatin1String(name));
}

bool TstAccounts::browsing() const
{
    // Example: after Add, BtnAdd is off, so on is false; Delete and Edit must be off too and OK
    // and Cancel on, and the result is false, meaning editing. If any button breaks this pattern,
    // the result is false as well.
    const bool on = button("BtnAdd")->isEnabled();
    // The two button groups are always opposite.
    for (const char* n : {"BtnDelete", "BtnEdit"})
        if (button(n)->isEnabled() != on)
            return false;
    for (const char* n : {"BtnOK", "BtnCancel"})
        if (button(n)->isEnabled() == on)
            return false;
    return on;
}

void TstAccounts::type(QLineEdit* e, const QString& text)
{
    QVERIFY(e);
    // Select-all plus Delete clears the old text through the edit's own key handling before the
    // new text goes in.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    // Key events carrying the text, so characters beyond ASCII are typed too.
    for (QChar c : text) {
        // The key code is 0 and only the text is set, so the edit inserts the character as typed
        // text whatever its key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &press);
    }
}

void TstAccounts::addStoresEncipheredPassword()
{
    // A fresh store starts in browse mode with no accounts, so the count label reads "0".
    QVERIFY(browsing());
    QCOMPARE(m_setup->findChild<QLabel*>("LblAcctCount")->text(), QStringLiteral("0"));
    QTest::mouseClick(button("BtnAdd"), Qt::LeftButton);
    QVERIFY(!browsing());
    QVERIFY(panel(-1));
    type(edit(-1, "DBEdSmtpServer"), "smtp.example.org");
    type(edit(-1, "DBEdSmtpUserName"), "jane");
    type(edit(-1, "DBEdPopServer"), "pop.example.org");
    type(edit(-1, "DBEdPopUserName"), "jdoe");
    type(edit(-1, "DBEdPopPassword"), "s3cret");
    // The password edit masks input: six characters typed show as six asterisks.
    QCOMPARE(edit(-1, "DBEdPopPassword")->displayText(), QStringLiteral("******"));
    // Checking the dial-up box must store DialUp as true; ReturnAddress, left unchecked, stays
    // false.
    panel(-1)->findChild<QCheckBox*>("DBCkBxDialUp")->click();
    QTest::mouseClick(button("BtnOK"), Qt::LeftButton);

    QVERIFY(browsing());
    QCOMPARE(m_accts->recordCount(), 1);
    m_accts->first();
    QCOMPARE(m_accts->text("SmtpServer"), QStringLiteral("smtp.example.org"));
    QCOMPARE(m_accts->text("PopUserName"), QStringLiteral("jdoe"));
    QVERIFY(m_accts->field("DialUp").toBool());
    QVERIFY(!m_accts->field("ReturnAddress").toBool());
    const QString stored = m_accts->text("PopPassword");
    // The stored form is two characters plus two per password character: for "s3cret", 2 + 2 × 6 =
    // 14.
    QCOMPARE(stored.size(), 2 + 2 * 6);
    // "0817" is the key in force for a fresh store here; keyComesFromSettings shows the key
    // follows the settings line.
    QCOMPARE(TKivoEncryption::decipher(stored, "0817"), QStringLiteral("s3cret"));
    QCOMPARE(m_setup->findChild<QLabel*>("LblAcctCount")->text(), QStringLiteral("1"));
    // Browsing again: the panel's fields take no typing.
    QVERIFY(edit(0, "DBEdSmtpServer")->isReadOnly());
}

void TstAccounts::editKeepsOrRenewsPassword_data()
{
    // An empty value means the test leaves the password edit alone.
    QTest::addColumn<QString>("newPassword"); // empty: the password is not touched
    QTest::addColumn<QString>("expected");
    QTest::newRow("server only") << ""
                                 << "old1";
    QTest::newRow("new password") << "new2pass"
                                  << "new2pass";
}

void TstAccounts::editKeepsOrRenewsPassword()
{
    QFETCH(QString, newPassword);
    QFETCH(QString, expected);
    // The old password goes in already enciphered, as the dialog itself would have stored it.
    const QString oldStored = TKivoEncryption::encipher("old1", "0817");
    addAccount("smtp.a", "u", "pop.a", "p", oldStored);
    QTest::mouseClick(button("BtnEdit"), Qt::LeftButton);
    QVERIFY(!browsing());
    // Edit must move the focus to the SMTP server edit of the first panel.
    QCOMPARE(QApplication::focusWidget(), edit(0, "DBEdSmtpServer"));
    type(edit(0, "DBEdSmtpServer"), "smtp.b");
    if (!newPassword.isEmpty())
        type(edit(0, "DBEdPopPassword"), newPassword);
    QTest::mouseClick(button("BtnOK"), Qt::LeftButton);
    QVERIFY(browsing());
    m_accts->first();
    QCOMPARE(m_accts->text("SmtpServer"), QStringLiteral("smtp.b"));
    const QString stored = m_accts->text("PopPassword");
    // An untouched password must be stored text for text, not merely decipher to the same value.
    if (newPassword.isEmpty())
        QCOMPARE(stored, oldStored);
    QCOMPARE(TKivoEncryption::decipher(stored, "0817"), expected);
}

void TstAccounts::fullAddressAccountSurvivesRestart()
{
    // Logins that are full addresses (254 characters at most) and a 64-character
    // application password, on host names of 255 characters.
    const QString user = QString(64, 'u') + '@' + QString(185, 'd') + ".org";
    // 64 + 1 + 185 + 4 = 254, the longest login the test covers.
    QCOMPARE(user.size(), 254);
    // Same length as the POP login but with a different first character, so a mix-up between the
    // two fields would be caught.
    const QString smtpUser = "s" + user.mid(1);
    // 4 + 59 + 1 = 64 characters. The last one is outside ASCII but inside Latin-1, so it must be
    // accepted, while unstorablePasswordIsRefused shows "€" refused.
    const QString password = "Ab1-" + QString(59, 'x') + QChar(0xe9);
    QCOMPARE(password.size(), 64);
    // 251 + 4 = 255 characters.
    const QString host = QString(251, 'h') + ".org";
    QTest::mouseClick(button("BtnAdd"), Qt::LeftButton);
    for (const char* name : {"DBEdSmtpServer", "DBEdPopServer"}) {
        // The edits hold what the field holds: one character more is not taken.
        type(edit(-1, name), host + "x");
        QCOMPARE(edit(-1, name)->text(), host);
    }
    type(edit(-1, "DBEdSmtpUserName"), smtpUser);
    type(edit(-1, "DBEdPopUserName"), user);
    type(edit(-1, "DBEdPopPassword"), password);
    panel(-1)->findChild<QCheckBox*>("DBCkBxReturnAddress")->click();
    // Any message box on OK fails the test, and the joined texts appear in the failure message.
    test::MessageRecorder boxes;
    QTest::mouseClick(button("BtnOK"), Qt::LeftButton);
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join('\n')));
    QVERIFY(browsing());

    // The program is started again on the same store.
    m_session.reset();
    // The old session is reset first, so the new one opens a store nobody else holds.
    m_session = std::make_unique<VumoSession>(m_dir->path() + QLatin1Char('/'));
    QVERIFY(m_session->start());
    m_accts = m_session->dm->MlAcctTbl;
    m_accts->first();
    QCOMPARE(m_accts->recordCount(), 1);
    QCOMPARE(m_accts->text("SmtpServer"), host);
    QCOMPARE(m_accts->text("PopServer"), host);
    QCOMPARE(m_accts->text("SmtpUserName"), smtpUser);
    QCOMPARE(m_accts->text("PopUserName"), user);
    QVERIFY(m_accts->field("ReturnAddress").toBool());
    const QString stored = m_accts->text("PopPassword");
    // 2 + 2 × 64 = 130, the same rule as the six-character case.
    QCOMPARE(stored.size(), 130);
    QCOMPARE(TKivoEncryption::decipher(stored, "0817"), password);
    // And the dialog shows them again.
    m_setup = m_session->setup;
    m_setup->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_setup));
    QCOMPARE(edit(0, "DBEdPopUserName")->text(), user);
    QCOMPARE(edit(0, "DBEdSmtpUserName")->text(), smtpUser);
}

// An account as a provider gives it today: the login is a 40-character address and the
// password a 32-character application password, for POP3 (Dovecot) and SMTP with AUTH
// (aiosmtpd). Entered in the dialog, kept over a restart, then Get email fetches the
// mailbox and sends the OutBox.
void TstAccounts::providerAccountFetchesAndSends()
{
    const QString user = QStringLiteral("ann.example.mailbox.204@mail.example.org");
    const QString password = QStringLiteral("Zq7xW2pL9vR4tK8mN3bH6cJ1dF5gS0aY");
    QCOMPARE(user.size(), 40);
    QCOMPARE(password.size(), 32);
    // A local POP3 server with the account's login and one message waiting for the fetch.
    DovecotFixture dovecot;
    QVERIFY(dovecot.addLogin(user, password));
    QVERIFY2(dovecot.start(), qPrintable(dovecot.error()));
    QVERIFY(dovecot.deliver("From: bob@example.net\r\nSubject: waiting\r\n"
                            "Date: Tue, 5 Mar 2024 14:30:15 +0000\r\n\r\nHello\r\n"));
    QTemporaryDir certDir;
    // A throwaway certificate for the SMTP fixture; its CA file is given to the dialog below so
    // the TLS check can pass.
    const TestCert cert = makeTestCert(certDir.path());
    QVERIFY2(cert.ok(), qPrintable(cert.error));
    SmtpdFixture::Options o;
    o.security = SmtpdFixture::Security::StartTls;
    o.certFile = cert.certFile;
    o.keyFile = cert.keyFile;
    o.user = user;
    o.password = password;
    // With authentication required, a send that fails to log in cannot reach the envelope list
    // checked at the end.
    o.authRequired = true;
    SmtpdFixture smtpd(o);
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));

    QTest::mouseClick(button("BtnAdd"), Qt::LeftButton);
    type(edit(-1, "DBEdSmtpServer"), "localhost");
    type(edit(-1, "DBEdSmtpUserName"), user);
    type(edit(-1, "DBEdPopServer"), dovecot.host());
    type(edit(-1, "DBEdPopUserName"), user);
    type(edit(-1, "DBEdPopPassword"), password);
    panel(-1)->findChild<QCheckBox*>("DBCkBxReturnAddress")->click();
    // The security modes and ports are set directly on the combos and spin boxes to match the two
    // fixtures.
    m_setup->findChild<QComboBox*>("DBCmBxPopSecurity")->setCurrentIndex(0);
    m_setup->findChild<QSpinBox*>("DBSpEdPopPort")->setValue(dovecot.popPort());
    m_setup->findChild<QComboBox*>("DBCmBxSmtpSecurity")->setCurrentIndex(1);
    m_setup->findChild<QSpinBox*>("DBSpEdSmtpPort")->setValue(smtpd.port());
    m_setup->findChild<QCheckBox*>("DBCkBxSmtpLogin")->setChecked(true);
    type(m_setup->findChild<QLineEdit*>("DBEdSmtpPassword"), password);
    type(m_setup->findChild<QLineEdit*>("DBEdCaFile"), cert.caFile);
    {
        test::MessageRecorder boxes;
        QTest::mouseClick(button("BtnOK"), Qt::LeftButton);
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join('\n')));
    }
    QVERIFY(browsing());

    // Restarted on the same store, with a message waiting in the OutBox.
    m_session.reset();
    m_session = std::make_unique<VumoSession>(m_dir->path() + QLatin1Char('/'));
    QVERIFY(m_session->start());
    TDataMod* dm = m_session->dm;
    // Connects the Get email handling on the new session's form and data module, which the
    // retrieval run below needs.
    wireMailGet(*m_session->form, *dm);
    auto* run = dm->findChild<MailRetrieval*>(QStringLiteral("MlRetrieval"));
    QVERIFY(run);
    // The timeout is 15000 ms, well inside the 60-second wait for runEnded below.
    run->setTimeout(15000);
    OutgoingInput in;
    in.from = QStringLiteral("me@example.org");
    in.to = QStringLiteral("carol@example.net");
    in.subject = QStringLiteral("from the OutBox");
    in.body = {QStringLiteral("text")};
    in.when = QDateTime::currentDateTime();
    const TmsMessage out = buildOutgoing(in);
    // A message filed in the OutBox before the click makes the run ask about sending and then send
    // it.
    QVERIFY2(dm->mailStore()->file(out, MailStore::outgoingRecord(out, "OutBox", in.when), &error),
             qPrintable(error));
    m_session->form->show();
    showPage<EmailPage>(m_session->form);
    QVERIFY(QTest::qWaitForWindowExposed(m_session->form));

    // Yes answers "Send email in OutBox?", so the run goes on to send.
    test::MessageRecorder boxes(QMessageBox::Yes);
    Modals modals; // the stored password is used: no prompt
    // The server choice picks the first row. No password prompt is expected, since the stored
    // password must be used.
    modals.expect("vumo::TSelectPopServerForm", [](QWidget* w) {
        w->findChild<QTableView*>(QStringLiteral("DBGridPopServers"))->selectRow(0);
        w->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
    });
    QSignalSpy ended(run, &MailRetrieval::runEnded);
    m_session->form->page<EmailPage>()->MlBtnGetNewMail->click();
    // If the run ended before the spy could wait, the recorded signal counts; otherwise it waits
    // up to 60 seconds.
    QVERIFY(!ended.isEmpty() || ended.wait(60000));
    QVERIFY(modals.done());
    // The texts and their order show the run asked about sending, found no further messages on the
    // server and sent the OutBox.
    QCOMPARE(boxes.texts(),
             QStringList({"Send email in OutBox?", "There are no (more) messages waiting",
                          "  E-Mail from OutBox has been sent!  "}));
    // The server mailbox is emptied, the InBox holds the one fetched message and the OutBox is
    // empty.
    QCOMPARE(dovecot.messageCount(), 0);
    QCOMPARE(dm->mailStore()->messageCount(QStringLiteral("InBox")), 1);
    QCOMPARE(dm->mailStore()->messageCount(QStringLiteral("OutBox")), 0);
    const auto envelopes = smtpd.envelopes();
    QCOMPARE(envelopes.size(), 1);
    QCOMPARE(envelopes[0].login, user);
    // The envelope must have come over TLS and logged in as the account's user.
    QVERIFY(envelopes[0].tls);
    QCOMPARE(envelopes[0].rcptTos, QStringList{"carol@example.net"});
    QVERIFY2(dovecot.log().contains(user), qPrintable(dovecot.log()));
}

void TstAccounts::unstorablePasswordIsRefused_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // One character over the 64-character limit.
    QTest::newRow("65 characters")
        << QString(65, 'p') << "The POP Password can be at most 64 characters long.";
    QTest::newRow("outside Latin-1")
        << QStringLiteral("pa€s")
        << QStringLiteral("The POP Password may hold only Latin-1 characters; \"€\" is not one.");
}

void TstAccounts::unstorablePasswordIsRefused()
{
    QFETCH(QString, password);
    QFETCH(QString, message);
    test::MessageRecorder boxes;
    QTest::mouseClick(button("BtnAdd"), Qt::LeftButton);
    type(edit(-1, "DBEdPopServer"), "pop.x");
    type(edit(-1, "DBEdPopPassword"), password);
    // The edit accepts the whole text; the check happens only when OK is pressed.
    QCOMPARE(edit(-1, "DBEdPopPassword")->text(), password);
    QTest::mouseClick(button("BtnOK"), Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{message});
    // After the refusal the dialog stays in edit mode with the record unposted, so the user can
    // fix the password.
    QVERIFY(!browsing());
    QVERIFY(m_accts->isEditing());
    QCOMPARE(m_accts->recordCount(), 0);
    // The record still posts after the password is mended.
    type(edit(-1, "DBEdPopPassword"), "short");
    QTest::mouseClick(button("BtnOK"), Qt::LeftButton);
    QCOMPARE(m_accts->recordCount(), 1);
    QVERIFY(browsing());
}

void TstAccounts::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << 1;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << 2;
}

void TstAccounts::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, left);
    // Two records are inserted directly, and last() makes the second one current, so the question
    // must name "smtp.two".
    addAccount("smtp.one", "su1", "pop.one", "pu1", "");
    addAccount("smtp.two", "su2", "pop.two", "pu2", "");
    m_accts->last();
    // The recorder answers with the row's button: Yes deletes, Cancel keeps both records.
    test::MessageRecorder boxes{QMessageBox::StandardButton(answer)};
    QTest::mouseClick(button("BtnDelete"), Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{"Are you sure you want to delete\nsmtp.two  pop.two\n"
                                        "su2   pu2 ?"});
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Confirmation);
    QCOMPARE(m_accts->recordCount(), left);
    // The label follows deletes (the rows above went in behind the dialog's back).
    if (answer == QMessageBox::Yes)
        QCOMPARE(m_setup->findChild<QLabel*>("LblAcctCount")->text(), QString::number(left));
    m_accts->first();
    // In both cases the first record is still there, so only the current record can have been
    // deleted.
    QCOMPARE(m_accts->text("SmtpServer"), QStringLiteral("smtp.one"));
}

void TstAccounts::deleteKeyOnlyWhileBrowsing()
{
    addAccount("smtp.one", "su1", "pop.one", "pu1", "");
    test::MessageRecorder boxes(QMessageBox::Yes);
    QTest::mouseClick(button("BtnEdit"), Qt::LeftButton);
    // While editing, Delete inside an edit only edits text: no question and no lost record.
    QTest::keyClick(edit(0, "DBEdSmtpServer"), Qt::Key_Delete);
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(m_accts->recordCount(), 1);
    QTest::mouseClick(button("BtnCancel"), Qt::LeftButton);
    QVERIFY(browsing());
    // In browse mode, Delete on the grid asks (the recorder answers Yes) and removes the record.
    QTest::keyClick(m_setup->findChild<QScrollArea*>("DBCtrlGrid1"), Qt::Key_Delete);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(m_accts->recordCount(), 0);
}

void TstAccounts::clickOnGridCancels()
{
    addAccount("smtp.one", "su1", "pop.one", "pu1", "");
    QTest::mouseClick(button("BtnEdit"), Qt::LeftButton);
    type(edit(0, "DBEdSmtpServer"), "changed");
    // A click inside an edit is editing, not a cancel.
    QTest::mouseClick(edit(0, "DBEdPopServer"), Qt::LeftButton);
    QVERIFY(m_accts->isEditing());
    // A click at (2, 2) lands on the panel frame outside every edit, which cancels the edit. The
    // typed "changed" must then be gone from both the record and the edit.
    QTest::mouseClick(panel(0), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(browsing());
    QVERIFY(!m_accts->isEditing());
    m_accts->first();
    QCOMPARE(m_accts->text("SmtpServer"), QStringLiteral("smtp.one"));
    QCOMPARE(edit(0, "DBEdSmtpServer")->text(), QStringLiteral("smtp.one"));
}

void TstAccounts::showingSwitchesFilterOff()
{
    // One record with only SMTP, one with only POP and one with both, so the receive filter leaves
    // two.
    addAccount("smtp.one", "su1", "", "", "");
    addAccount("", "", "pop.two", "pu2", "");
    addAccount("smtp.three", "su3", "pop.three", "pu3", "");
    // The filter is set while the dialog is hidden, so showing it is what must switch the filter
    // off.
    m_setup->hide();
    m_session->dm->setAccountFilter(TDataMod::AccountFilter::CanReceive);
    QCOMPARE(m_accts->recordCount(), 2);
    m_setup->show();
    QVERIFY(!m_accts->filtered());
    QCOMPARE(m_accts->recordCount(), 3);
    for (int row = 0; row < 3; ++row) {
        QVERIFY(panel(row));
        // Each panel must be at least 78 pixels high.
        QVERIFY(panel(row)->height() >= 78);
    }
    QCOMPARE(edit(1, "DBEdPopServer")->text(), QStringLiteral("pop.two"));
    // Three panels fit the grid at once.
    auto* grid = m_setup->findChild<QScrollArea*>("DBCtrlGrid1");
    // 3 × 78 = 234 pixels, so all three panels fit the grid's viewport at once.
    QVERIFY(grid->viewport()->height() >= 3 * 78);
}

void TstAccounts::keyComesFromSettings()
{
    // With the key line set to "4711", a new password must be enciphered with that key.
    m_session->dm->settings()->setLine(TKivoEncryption::KeyLine, "4711");
    QTest::mouseClick(button("BtnAdd"), Qt::LeftButton);
    type(edit(-1, "DBEdPopPassword"), "pw");
    QTest::mouseClick(button("BtnOK"), Qt::LeftButton);
    m_accts->first();
    const QString stored = m_accts->text("PopPassword");
    QCOMPARE(TKivoEncryption::decipher(stored, "4711"), QStringLiteral("pw"));
    // The default key must not give back the password, so the stored text really used the new key.
    QVERIFY(TKivoEncryption::decipher(stored, "0817") != QStringLiteral("pw"));
}

QTEST_MAIN(TstAccounts)
#include "tst_accounts.moc"
