// The settings dialog against a real store: what it shows, what it writes, and what OK
// and Cancel leave in the stored record.
#include "app/setupform.h"
#include "core/dataset.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/store.h"
#include "mail/cipher.h"
#include "mail/mailaccount.h"

#include <memory>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using vumo::Settings;
using vumo::SetupContext;
using vumo::Store;
using vumo::TSetupForm;

using Lines = QMap<int, QString>;

namespace
{

// One message box the form would have shown: its kind and text. The handler installed in init
// records these instead of showing anything, so tests can count the boxes and read their text.
struct Box {
    vumo::msg::Kind kind;
    QString text;
};

// The lines of a memo as the user counts them (a final line break opens no new line).
QStringList memoLines(const QPlainTextEdit* memo)
{
    // Splitting always yields at least one element, so last() is safe. An empty memo gives [""],
    // which becomes an empty list. "a\nb\n" gives ["a","b",""], which becomes ["a","b"]. Only one
    // trailing empty element is dropped.
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Builds prefix0 through prefix(count-1); for example, numbered("old", 3) gives old0, old1, old2.
// A count of zero or less gives an empty list.
QStringList numbered(const QString& prefix, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << prefix + QString::number(i);
    return out;
}

} // namespace

// QTest calls init before each slot and cleanup after it, so every test gets its own temporary
// store and connection. Each _data slot supplies the rows for the slot of the same name, which
// then runs once per row.
class TstSetupForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void freshRecordGetsDefaults();
    void okKeepsCancelDiscards_data();
    void okKeepsCancelDiscards();
    void spamEntriesArePackedAndSavedBack();
    void spamMemoHoldsFiftyLines_data();
    void spamMemoHoldsFiftyLines();
    void unlistedLanguageSelectsNothing();
    void spamWarning_data();
    void spamWarning();
    void intervalListsSetTimersAtOnce_data();
    void intervalListsSetTimersAtOnce();
    void nonNumberLineIsReported_data();
    void nonNumberLineIsReported();
    void checkBoxesWriteTheirForm_data();
    void checkBoxesWriteTheirForm();
    void pickersFillTheirFields_data();
    void pickersFillTheirFields();
    void signatureListIsSortedAndEditable();
    void newAccountStartsWithTlsAndLogin_data();
    void newAccountStartsWithTlsAndLogin();
    void smtpPasswordIsStoredEnciphered_data();
    void smtpPasswordIsStoredEnciphered();
    void unstorableSmtpPasswordIsRefused();
    void passwordsAreKeptUnlessTyped_data();
    void passwordsAreKeptUnlessTyped();
    void securityChoiceSuggestsPort_data();
    void securityChoiceSuggestsPort();
    void connectionFollowsCurrentAccount();
    void caFileIsChosen_data();
    void caFileIsChosen();

private:
    // Writes lines into the stored record, then loads the working copy.
    void prepare(const Lines& lines);
    // Builds a form over the shared working copy with a fixed context: three accounts, the given
    // main language index and the two member timers. The default index of 1 is the one the English
    // row of spamWarning uses. The file picker aborts the run, so a dialog no test asked for fails
    // loudly instead of blocking.
    std::unique_ptr<TSetupForm> makeForm(int mainLanguage = 1);
    // A form showing the accounts table, as the program wires it.
    std::unique_ptr<TSetupForm> makeAccountsForm();
    // Writes a row straight into mailaccts with SQL, bypassing the form, then refreshes an open
    // dataset so the form sees it. keys() and the range-for over the map both walk QVariantMap in
    // key order, so each bound value lands on its own column.
    void insertAccount(const QVariantMap& fields);
    // Takes a control name and fails the whole run through child if the button does not exist.
    void click(TSetupForm* form, const char* button);
    // A second reader of the stored record, as after a restart.
    QStringList storedLines();
    // Runs the modal dialog; `during` acts while it is open and ends it.
    int runDialog(TSetupForm& form, const std::function<void()>& during);
    // The form is built first because its controls may not exist before ensureBuilt. A missing
    // name ends the run with qFatal rather than crashing later on a null pointer.
    template <typename T> T* child(QWidget* form, const char* name)
    {
        if (auto* setup = qobject_cast<TSetupForm*>(form))
            setup->ensureBuilt();
        auto* w = form->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    // Owns the folder holding the "Data" store; resetting it in cleanup removes the files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A fresh name each run ("setup-1", "setup-2", …), so Store::open never reuses a connection
    // left from an earlier test.
    QString m_conn;
    QSqlDatabase m_db;
    // The working copy the form reads and edits. prepare and storedLines use separate readers to
    // see what is actually stored.
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<QTimer> m_backupTimer;
    std::unique_ptr<QTimer> m_ckMailTimer;
    // Set only by makeAccountsForm; otherwise empty, which insertAccount checks before refreshing.
    std::unique_ptr<vumo::Dataset> m_accounts;
    // Filled by the message handler and cleared in init, so each test sees only its own boxes.
    QList<Box> m_boxes;
    int m_run = 0;
};

void TstSetupForm::init()
{
    // The store must be created before it is opened, and Settings is built over the opened handle.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Store::createFresh(m_dir->filePath(QStringLiteral("Data")));
    m_conn = QStringLiteral("setup-%1").arg(++m_run);
    m_db = Store::open(m_dir->filePath(QStringLiteral("Data")), m_conn);
    m_settings = std::make_unique<Settings>(m_db);
    m_backupTimer = std::make_unique<QTimer>();
    m_ckMailTimer = std::make_unique<QTimer>();
    m_boxes.clear();
    // Every message box goes to m_boxes and answers OK without being shown, so nothing modal stops
    // an unattended run. The lambda captures this, which is why cleanup removes it first.
    vumo::msg::setHandler([this](QWidget*, vumo::msg::Kind kind, const QString&,
                                 const QString& text, vumo::msg::Buttons) {
        m_boxes.append({kind, text});
        return QMessageBox::Ok;
    });
}

void TstSetupForm::cleanup()
{
    // The handler goes first because it points at this object. The dataset and settings go before
    // the handle is released and the connection closed, because both were built over m_db. The
    // folder is deleted last, after everything that uses its files.
    vumo::msg::setHandler({});
    m_accounts.reset();
    m_settings.reset();
    m_db = QSqlDatabase();
    Store::close(m_conn);
    m_dir.reset();
}

// A second Settings posts the changes, and the working copy is then reloaded. The form therefore
// starts from what is stored, not from unposted edits. Record lines missing from the map keep
// their stored value, and an empty value such as {4, {}} blanks that line.
void TstSetupForm::prepare(const Lines& lines)
{
    Settings writer(m_db);
    QVERIFY(writer.load());
    for (auto it = lines.begin(); it != lines.end(); ++it)
        writer.setLine(it.key(), it.value());
    QVERIFY(writer.post());
    QVERIFY(m_settings->load());
}

std::unique_ptr<TSetupForm> TstSetupForm::makeForm(int mainLanguage)
{
    SetupContext ctx;
    ctx.settings = m_settings.get();
    ctx.programFolder = m_dir->path();
    ctx.backupTimer = m_backupTimer.get();
    ctx.checkMailTimer = m_ckMailTimer.get();
    ctx.accountCount = [] { return 3; };
    ctx.mainLanguageIndex = [mainLanguage] { return mainLanguage; };
    auto form = std::make_unique<TSetupForm>(ctx);
    form->setFilePicker([](QWidget*, const QString&, const QString&, const QString&) {
        qFatal("unexpected file dialog");
        return QString();
    });
    form->ensureBuilt();
    return form;
}

// The result of load is not checked here; the callers compare the returned lines.
QStringList TstSetupForm::storedLines()
{
    Settings reader(m_db);
    reader.load();
    return reader.lines();
}

// The zero-delay shot runs `during` once openDialog's event loop is running. Both shots use the
// form as their context, so they are dropped if the form is destroyed first. A result of -1 means
// the watchdog closed the dialog after 10 seconds.
int TstSetupForm::runDialog(TSetupForm& form, const std::function<void()>& during)
{
    QTimer::singleShot(0, &form, during);
    // A failed check inside `during` leaves the dialog open: end it rather than hang.
    QTimer::singleShot(10000, &form, [&form] {
        if (form.isVisible())
            form.done(-1);
    });
    return form.openDialog();
}

// Blank record lines are filled with defaults when the form is built, and no message box is shown.
// The font becomes "Times New Roman" and the size 12, and both intervals become "0", shown as
// "none" with their timers off. Compare nonNumberLineIsReported, where a bad value is reported and
// kept. The account count label comes from ctx.accountCount.
void TstSetupForm::freshRecordGetsDefaults()
{
    prepare({{4, {}}, {5, {}}, {15, {}}, {25, {}}});
    auto form = makeForm();
    QCOMPARE(child<QLabel>(form.get(), "LblFontName")->text(), QStringLiteral("Times New Roman"));
    QCOMPARE(child<QLabel>(form.get(), "LblFontSize")->text(), QStringLiteral("12"));
    QCOMPARE(child<QComboBox>(form.get(), "CmBxBackup")->currentText(), QStringLiteral("none"));
    QCOMPARE(child<QComboBox>(form.get(), "CmBxCkMail")->currentText(), QStringLiteral("none"));
    QCOMPARE(m_settings->line(4), QStringLiteral("Times New Roman"));
    QCOMPARE(m_settings->line(5), QStringLiteral("12"));
    QCOMPARE(m_settings->line(15), QStringLiteral("0"));
    QCOMPARE(m_settings->line(25), QStringLiteral("0"));
    QVERIFY(!m_backupTimer->isActive());
    QVERIFY(!m_ckMailTimer->isActive());
    QCOMPARE(child<QLabel>(form.get(), "LblAcctCount")->text(), QStringLiteral("3"));
    QVERIFY(m_boxes.isEmpty());
}

void TstSetupForm::okKeepsCancelDiscards_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("stored");
    QTest::newRow("OK") << "SetupOkBtn" << int(QDialog::Accepted) << "Jane Doe";
    QTest::newRow("Cancel") << "SetupCancelBtn" << int(QDialog::Rejected) << "John Smith";
}

void TstSetupForm::okKeepsCancelDiscards()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(QString, stored);
    prepare({{0, QStringLiteral("John Smith")}});
    auto form = makeForm();
    auto* name = child<QLineEdit>(form.get(), "EdName");
    const int r = runDialog(*form, [&] {
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Jane Doe"));
        QCOMPARE(m_settings->line(0), QStringLiteral("Jane Doe"));
        QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
    });
    QCOMPARE(r, result);
    QCOMPARE(storedLines().value(0), stored);
    QCOMPARE(m_settings->line(0), stored);
    QCOMPARE(name->text(), stored);
}

void TstSetupForm::spamEntriesArePackedAndSavedBack()
{
    prepare({{50, QStringLiteral("lottery")},
             {52, QStringLiteral("winner")},
             {53, QStringLiteral("cheap pills")},
             {100, QStringLiteral("spam@example.com")}});
    auto form = makeForm();
    auto* memo = child<QPlainTextEdit>(form.get(), "MemoSpamSubject");
    QCOMPARE(memoLines(memo), QStringList({"lottery", "winner", "cheap pills"}));

    // Touch the memo so that it counts as modified, then leave it.
    memo->moveCursor(QTextCursor::End);
    // Typing a character and deleting it leaves the text unchanged but marks the memo as modified.
    // The focus-out event is sent directly because the form was never shown, so focus cannot
    // actually move.
    QTest::keyClick(memo, Qt::Key_X);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(memo, &leave);

    QCOMPARE(m_settings->line(50), QStringLiteral("lottery"));
    QCOMPARE(m_settings->line(51), QStringLiteral("winner"));
    QCOMPARE(m_settings->line(52), QStringLiteral("cheap pills"));
    for (int n = 53; n < 100; ++n)
        QVERIFY2(m_settings->line(n).isEmpty(), qPrintable(QString::number(n)));
    QCOMPARE(m_settings->line(100), QStringLiteral("spam@example.com"));

    QTest::mouseClick(child<QPushButton>(form.get(), "SetupOkBtn"), Qt::LeftButton);
    const QStringList stored = storedLines();
    QCOMPARE(stored.mid(50, 4), QStringList({"lottery", "winner", "cheap pills", ""}));
}

// The memo is capped at 50 lines. 45 + 5 = 50 is accepted, while 45 + 6 = 51 and 0 + 60 are
// refused. A line typed after 50 is refused, and so is Enter at the start of 50 lines, which would
// push one line to a 51st.
void TstSetupForm::spamMemoHoldsFiftyLines_data()
{
    // `pasted` lines are pasted at the end; -1 types Enter and a word at the end; -2 types
    // Enter at the very start.
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("pasted");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("60 lines pasted into an empty memo") << 0 << 60 << false;
    QTest::newRow("50 lines pasted into an empty memo") << 0 << 50 << true;
    QTest::newRow("6 lines pasted after 45") << 45 << 6 << false;
    QTest::newRow("5 lines pasted after 45") << 45 << 5 << true;
    QTest::newRow("a 51st line typed") << 50 << -1 << false;
    QTest::newRow("a line break typed at the start of 50") << 50 << -2 << false;
}

void TstSetupForm::spamMemoHoldsFiftyLines()
{
    QFETCH(int, initial);
    QFETCH(int, pasted);
    QFETCH(bool, accepted);
    Lines lines;
    const QStringList before = numbered(QStringLiteral("old"), initial);
    for (int i = 0; i < initial; ++i)
        lines[100 + i] = before[i];
    prepare(lines);
    auto form = makeForm();
    auto* memo = child<QPlainTextEdit>(form.get(), "MemoSpamAddress");
    const QString textBefore = memo->toPlainText();

    // A refused edit must leave the memo exactly as it was, so expected grows only for an accepted
    // paste.
    QStringList expected = before;
    if (pasted > 0) {
        const QStringList add = numbered(QStringLiteral("new"), pasted);
        memo->moveCursor(QTextCursor::End);
        // After existing lines, the pasted text starts with a line break so that new0 opens its
        // own line. With 45 old lines and 5 new ones, this gives exactly 50 lines.
        QGuiApplication::clipboard()->setText((initial ? QStringLiteral("\n") : QString()) +
                                              add.join(QLatin1Char('\n')));
        memo->paste();
        if (accepted)
            expected += add;
    } else if (pasted == -1) {
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("typed"));
    } else {
        memo->moveCursor(QTextCursor::Start);
        QTest::keyClick(memo, Qt::Key_Return);
        // Enter at the very start would add a line, so the memo must undo it at once; the text
        // stays as it was before.
        QCOMPARE(memo->toPlainText(), textBefore);
    }
    QCOMPARE(memoLines(memo), expected);
    // In every row, including accepted pastes, the document is left with no undo step.
    QVERIFY(!memo->document()->isUndoAvailable());

    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(memo, &leave);
    // All 50 record lines from 100 are checked, and expected.value gives an empty string past its
    // end. So a refused paste into an empty memo must leave all 50 lines blank.
    for (int i = 0; i < 50; ++i)
        QCOMPARE(m_settings->line(100 + i), expected.value(i));
}

void TstSetupForm::unlistedLanguageSelectsNothing()
{
    prepare({{9, QStringLiteral("7")}});
    auto form = makeForm(7);
    QCOMPARE(child<QComboBox>(form.get(), "CmBxLanguage")->currentIndex(), -1);
    QCOMPARE(child<QLabel>(form.get(), "LblSpamWarning")->text(), QString());
    QCOMPARE(m_settings->line(9), QStringLiteral("7"));
    QVERIFY(m_boxes.isEmpty());
}

void TstSetupForm::spamWarning_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("Dutch") << 0
                           << QStringLiteral(
                                  "      Belangrijk!  Bevallen gelezen de informatie in de\r\n"
                                  "  Helpen bestand vóór maakt Spam Filter toevogingen.");
    QTest::newRow("English") << 1
                             << QStringLiteral(
                                    "        Important!  Please read the information in the\r\n"
                                    "          Help file before making Spam Filter entries.");
    QTest::newRow("Norwegian") << 5
                               << QStringLiteral(
                                      "   Viktig! Behage lese informasjonen i hjelpen arkivere\r\n"
                                      "           foran gjøre Spam Filter innskrivningene.");
    QTest::newRow("Spanish") << 6
                             << QStringLiteral(
                                    "     Agradamos lea el información en el Auxiliamos \r\n"
                                    "    archivamos ante making Spam Colamos entradas!");
    QTest::newRow("Swedish") << 7 << QString();
}

void TstSetupForm::spamWarning()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    prepare({});
    auto form = makeForm(language);
    QCOMPARE(child<QLabel>(form.get(), "LblSpamWarning")->text(), text);
}

// Rows pair a stored index with its timer interval in milliseconds, and index 0 means no timer.
// For backup, index 2 gives 300000 ms (5 minutes) and index 3 gives 600000. For check mail, index
// 1 gives 300000 and index 5 gives 1800000 (30 minutes). The same index therefore does not give
// the same interval in the two lists.
void TstSetupForm::intervalListsSetTimersAtOnce_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("storedMs");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("chosenMs");
    QTest::newRow("backup 5") << "CmBxBackup" << 15 << "0" << 0 << 2 << 300000;
    QTest::newRow("backup none") << "CmBxBackup" << 15 << "3" << 600000 << 0 << 0;
    QTest::newRow("check mail 30") << "CmBxCkMail" << 25 << "1" << 300000 << 5 << 1800000;
}

void TstSetupForm::intervalListsSetTimersAtOnce()
{
    QFETCH(QString, list);
    QFETCH(int, line);
    QFETCH(QString, stored);
    QFETCH(int, storedMs);
    QFETCH(int, choice);
    QFETCH(int, chosenMs);
    prepare({{line, stored}});
    auto form = makeForm();
    QTimer* timer = line == 15 ? m_backupTimer.get() : m_ckMailTimer.get();
    // The stored choice is in force from creation, without opening the dialog.
    QCOMPARE(timer->isActive(), storedMs > 0);
    if (storedMs > 0)
        QCOMPARE(timer->interval(), storedMs);

    auto* box = form->findChild<QComboBox*>(list);
    runDialog(*form, [&] {
        // The choice is written as its index and the timer changes immediately, before OK.
        box->setCurrentIndex(choice);
        QCOMPARE(m_settings->line(line), QString::number(choice));
        QCOMPARE(timer->isActive(), chosenMs > 0);
        QTest::mouseClick(child<QPushButton>(form.get(), "SetupCancelBtn"), Qt::LeftButton);
    });
    // After Cancel, the record line and the list return to the stored index, but the timer keeps
    // the interval chosen in the dialog.
    QCOMPARE(m_settings->line(line), stored);
    QCOMPARE(box->currentIndex(), stored.toInt());
    QCOMPARE(timer->isActive(), chosenMs > 0);
    if (chosenMs > 0)
        QCOMPARE(timer->interval(), chosenMs);
}

void TstSetupForm::nonNumberLineIsReported_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("list");
    QTest::newRow("port") << 6 << "CmBxPort";
    QTest::newRow("dial type") << 7 << "CmBxDialType";
    QTest::newRow("language") << 9 << "CmBxLanguage";
    QTest::newRow("backup") << 15 << "CmBxBackup";
    QTest::newRow("check mail") << 25 << "CmBxCkMail";
}

// Each row corrupts a single record line with "abc", so building the form must show exactly one
// error box. The matching list is left unselected, and the text is kept rather than replaced by a
// default.
void TstSetupForm::nonNumberLineIsReported()
{
    QFETCH(int, line);
    QFETCH(QString, list);
    prepare({{line, QStringLiteral("abc")}});
    auto form = makeForm();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].kind, vumo::msg::Kind::Error);
    QCOMPARE(m_boxes[0].text, QStringLiteral("'abc' is not a valid integer value"));
    QCOMPARE(form->findChild<QComboBox*>(list)->currentIndex(), -1);
    QCOMPARE(m_settings->line(line), QStringLiteral("abc"));
}

// The record lines use two value forms: Yes/No for 26, 27, 28 and 39, and 1/0 for 37 and 38.
void TstSetupForm::checkBoxesWriteTheirForm_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("off");
    QTest::newRow("leave on server") << "CkBxLvOnServer" << 26 << "Yes"
                                     << "No";
    QTest::newRow("full headers") << "CkBxFullHeaders" << 27 << "Yes"
                                  << "No";
    QTest::newRow("quote") << "CkBxQuoteReply" << 28 << "Yes"
                           << "No";
    QTest::newRow("DOS box") << "CkBxDosBox" << 37 << "1"
                             << "0";
    QTest::newRow("remember passphrase") << "CkBxRememberPass" << 38 << "1"
                                         << "0";
    QTest::newRow("hide passphrase") << "CkBxHidePass" << 39 << "Yes"
                                     << "No";
}

void TstSetupForm::checkBoxesWriteTheirForm()
{
    QFETCH(QString, box);
    QFETCH(int, line);
    QFETCH(QString, on);
    QFETCH(QString, off);
    prepare({{line, on}});
    auto form = makeForm();
    QSignalSpy forget(form.get(), &TSetupForm::rememberPassphraseCleared);
    auto* check = form->findChild<QCheckBox*>(box);
    QVERIFY(check->isChecked());
    check->click();
    QCOMPARE(m_settings->line(line), off);
    QCOMPARE(forget.size(), line == 38 ? 1 : 0);
    check->click();
    QCOMPARE(m_settings->line(line), on);
    QCOMPARE(forget.size(), line == 38 ? 1 : 0);
    // A screen reader toggles the box without clicking it: the line follows all the same.
    QAccessibleActionInterface* act =
        QAccessible::queryAccessibleInterface(check)->actionInterface();
    // The toggle action changes the box without any mouse event. The record line and the signal
    // must still follow, which ties them to the checked state however it changed.
    act->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!check->isChecked());
    QCOMPARE(m_settings->line(line), off);
    QCOMPARE(forget.size(), line == 38 ? 2 : 0);
    act->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(m_settings->line(line), on);
}

// The start folder is the user's home for the PGP, MixMaster and temp-folder fields, and the
// program folder's Docs for the cover page. An empty caption means the folder picker is used, and
// it reports only its start folder. A cancelled picker (empty answer) blanks both the field and
// the record line. The temp folder gets a trailing "/" unless it is the root "/".
void TstSetupForm::pickersFillTheirFields_data()
{
    const QString home = QDir::homePath();
    const QString rings = QStringLiteral("Key rings (*.gpg *.kbx *.pgp)");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("folder"); // empty: the program folder's Docs
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");
    QTest::newRow("cover page") << "EdCoverPage" << 12 << "Select Fax Cover Page File"
                                << ""
                                << ""
                                << "/docs/cover.txt"
                                << "/docs/cover.txt";
    QTest::newRow("cover page cancelled") << "EdCoverPage" << 12 << "Select Fax Cover Page File"
                                          << ""
                                          << ""
                                          << ""
                                          << "";
    QTest::newRow("PGP program") << "EdPgpExe" << 32 << "Select PGP .exe file" << home << ""
                                 << "/usr/bin/gpg"
                                 << "/usr/bin/gpg";
    QTest::newRow("public ring") << "EdPgpPubRing" << 33 << "Select PGP public key ring" << home
                                 << rings << "/k/pubring.kbx"
                                 << "/k/pubring.kbx";
    QTest::newRow("secret ring") << "EdPgpSecRing" << 34 << "Select PGP secret key ring" << home
                                 << rings << "/k/secring.gpg"
                                 << "/k/secring.gpg";
    QTest::newRow("secret ring cancelled")
        << "EdPgpSecRing" << 34 << "Select PGP secret key ring" << home << rings << ""
        << "";
    QTest::newRow("MixMaster") << "EdMixExe" << 40 << "Select MixMaster .exe file" << home << ""
                               << "/opt/mix/mixmaster"
                               << "/opt/mix/mixmaster";
    QTest::newRow("temp folder") << "EdTempDir" << 35 << "" << home << ""
                                 << "/var/tmp/pgp"
                                 << "/var/tmp/pgp/";
    QTest::newRow("temp folder root") << "EdTempDir" << 35 << "" << home << ""
                                      << "/"
                                      << "/";
    QTest::newRow("temp folder cancelled") << "EdTempDir" << 35 << "" << home << ""
                                           << ""
                                           << "";
}

// The start folder never comes from the old value "/old/value". Start folders are compared after
// cleanPath, so a trailing separator passed by the form does not matter. Clicking the edit itself
// opens the picker.
void TstSetupForm::pickersFillTheirFields()
{
    QFETCH(QString, field);
    QFETCH(int, line);
    QFETCH(QString, caption);
    QFETCH(QString, folder);
    QFETCH(QString, filter);
    QFETCH(QString, answer);
    QFETCH(QString, result);
    if (folder.isEmpty())
        folder = QDir(m_dir->path()).filePath(QStringLiteral("Docs"));
    prepare({{line, QStringLiteral("/old/value")}});
    auto form = makeForm();
    QStringList asked;
    form->setFilePicker([&](QWidget*, const QString& c, const QString& d, const QString& f) {
        asked << c << QDir::cleanPath(d) << f;
        return answer;
    });
    form->setFolderPicker([&](QWidget*, const QString&, const QString& d) {
        asked << QDir::cleanPath(d);
        return answer;
    });
    auto* edit = form->findChild<QLineEdit*>(field);
    QCOMPARE(edit->text(), QStringLiteral("/old/value"));
    QTest::mouseClick(edit, Qt::LeftButton);
    if (caption.isEmpty())
        QCOMPARE(asked, QStringList({folder}));
    else
        QCOMPARE(asked, QStringList({caption, folder, filter}));
    QCOMPARE(edit->text(), result);
    QCOMPARE(m_settings->line(line), result);
}

void TstSetupForm::signatureListIsSortedAndEditable()
{
    QDir root(m_dir->path());
    QVERIFY(root.mkpath(QStringLiteral("SigFiles/folder")));
    for (const char* name : {"zeta.sig", "b.sig", "alpha.sig", "mid.txt", "c.sig"}) {
        QFile f(root.filePath(QStringLiteral("SigFiles/") + QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString sig = root.filePath(QStringLiteral("SigFiles")) + QLatin1Char('/');
    prepare({{14, sig + QStringLiteral("zeta.sig")}});
    auto form = makeForm();
    auto* list = child<QComboBox>(form.get(), "CmBxSignature");
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    QCOMPARE(items, QStringList({"", sig + "alpha.sig", sig + "b.sig", sig + "c.sig",
                                 sig + "mid.txt", sig + "zeta.sig"}));
    QCOMPARE(list->currentText(), sig + QStringLiteral("zeta.sig"));

    list->setCurrentIndex(1);
    QCOMPARE(m_settings->line(14), sig + QStringLiteral("alpha.sig"));
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), QStringLiteral("/home/me/other.sig"));
    QCOMPARE(m_settings->line(14), QStringLiteral("/home/me/other.sig"));
}

// ---------------------------------------------------------------------------------------
// Connection choices of the mail accounts

namespace
{

// The key these tests pass to TKivoEncryption, both to encipher their own fixtures and to decipher
// what the form stored. The checks only pass if the form uses the same key.
const QString Key = QStringLiteral("0817");

// Moves the dataset to its first record before reading, so it suits tables with one row. It also
// moves the record the form is showing.
QVariant stored(vumo::Dataset& accounts, const char* field)
{
    accounts.first();
    return accounts.field(QLatin1String(field));
}

} // namespace

// Accounts tests never call prepare, so the record comes straight from Store::createFresh and must
// load, or the run stops. The form is shown non-modally and waited for, so that mouse clicks and
// enabled states act on a real window. It then switches to the second page of SetupPageControl.
std::unique_ptr<TSetupForm> TstSetupForm::makeAccountsForm()
{
    if (!m_settings->load())
        qFatal("no settings record");
    m_accounts = std::make_unique<vumo::Dataset>(m_db, QStringLiteral("mailaccts"));
    m_accounts->open();
    auto form = makeForm();
    form->attachAccounts(m_accounts.get(), {});
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qFatal("setup dialog not shown");
    form->findChild<QTabWidget*>("SetupPageControl")->setCurrentIndex(1);
    return form;
}

void TstSetupForm::insertAccount(const QVariantMap& fields)
{
    QSqlQuery q(m_db);
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i)
        marks << QStringLiteral("?");
    q.prepare(QStringLiteral("INSERT INTO mailaccts (%1) VALUES (%2)")
                  .arg(fields.keys().join(','), marks.join(',')));
    for (const QVariant& v : fields)
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    if (m_accounts)
        m_accounts->refresh();
}

void TstSetupForm::click(TSetupForm* form, const char* button)
{
    QTest::mouseClick(child<QPushButton>(form, button), Qt::LeftButton);
}

void TstSetupForm::newAccountStartsWithTlsAndLogin_data()
{
    QTest::addColumn<bool>("clearLogin");
    QTest::newRow("as offered") << false;
    QTest::newRow("login cleared") << true;
}

// Browsing leaves the login box disabled. Add proposes STLS on 110 and STARTTLS on 587, with login
// checked and the password open. Unchecking login disables the password. After OK there is one
// record and the controls are back to browsing.
void TstSetupForm::newAccountStartsWithTlsAndLogin()
{
    QFETCH(bool, clearLogin);
    auto form = makeAccountsForm();
    auto* login = child<QCheckBox>(form.get(), "DBCkBxSmtpLogin");
    auto* password = child<QLineEdit>(form.get(), "DBEdSmtpPassword");
    QVERIFY(!login->isEnabled());
    click(form.get(), "BtnAdd");
    QCOMPARE(child<QComboBox>(form.get(), "DBCmBxPopSecurity")->currentText(),
             QStringLiteral("STLS"));
    QCOMPARE(child<QSpinBox>(form.get(), "DBSpEdPopPort")->value(), 110);
    QCOMPARE(child<QComboBox>(form.get(), "DBCmBxSmtpSecurity")->currentText(),
             QStringLiteral("STARTTLS"));
    QCOMPARE(child<QSpinBox>(form.get(), "DBSpEdSmtpPort")->value(), 587);
    QVERIFY(login->isChecked());
    QVERIFY(password->isEnabled());
    if (clearLogin) {
        QTest::mouseClick(login, Qt::LeftButton);
        QVERIFY(!password->isEnabled());
    }
    click(form.get(), "BtnOK");
    QCOMPARE(m_accounts->recordCount(), 1);
    QVERIFY(!login->isEnabled());

    // What the mail clients are handed for it.
    m_accounts->first();
    // Reads the current row and the settings the way the mail clients get them. SmtpLogin follows
    // the box, and the password is empty because none was typed.
    const auto account = vumo::MailAccount::fromCurrent(*m_accounts, *m_settings);
    QCOMPARE(account.pop.security, vumo::MailSecurity::StartTls);
    QCOMPARE(account.pop.port, quint16(110));
    QCOMPARE(account.smtp.security, vumo::MailSecurity::StartTls);
    QCOMPARE(account.smtp.port, quint16(587));
    QCOMPARE(account.smtpLogin, !clearLogin);
    QVERIFY(account.smtpPassword.isEmpty());
}

// Lengths of 16, 32 (with blanks) and 64 are kept whole. The edit stops at 64 characters, so
// "overflow" typed after 64 is lost.
void TstSetupForm::smtpPasswordIsStoredEnciphered_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const QString longest =
        QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST"
                       "UVWXYZ+-");
    QTest::newRow("16") << "abcdefghijklmnop"
                        << "abcdefghijklmnop";
    QTest::newRow("32 with blanks") << "abcd efgh ijkl mnop qrst uvwx 12"
                                    << "abcd efgh ijkl mnop qrst uvwx 12";
    QTest::newRow("64") << longest << longest;
    QTest::newRow("typed beyond 64") << longest + "overflow" << longest;
}

// The edit shows one asterisk for each kept character.
void TstSetupForm::smtpPasswordIsStoredEnciphered()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    auto form = makeAccountsForm();
    click(form.get(), "BtnAdd");
    auto* password = child<QLineEdit>(form.get(), "DBEdSmtpPassword");
    QTest::keyClicks(password, typed);
    QCOMPARE(password->displayText(), QString(kept.size(), QLatin1Char('*')));
    click(form.get(), "BtnOK");
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));

    const QString inStore = stored(*m_accounts, "SmtpPassword").toString();
    QVERIFY(!inStore.contains(kept));
    // The stored form is two characters longer than twice the password; for example, 16 characters
    // store as 34.
    QCOMPARE(inStore.size(), 2 + 2 * kept.size());
    QCOMPARE(vumo::TKivoEncryption::decipher(inStore, Key), kept);
    // The POP password was not typed: nothing is stored for it.
    QCOMPARE(stored(*m_accounts, "PopPassword").toString(), QString());
    // The edit never shows the stored form, only that there is one.
    QVERIFY(password->text().isEmpty());
    QCOMPARE(password->placeholderText(), QStringLiteral("(stored)"));
}

void TstSetupForm::unstorableSmtpPasswordIsRefused()
{
    auto form = makeAccountsForm();
    click(form.get(), "BtnAdd");
    auto* password = child<QLineEdit>(form.get(), "DBEdSmtpPassword");
    password->setFocus();
    // Each character is sent as a key event carrying only its text, so the euro sign reaches the
    // edit exactly as written.
    for (QChar c : QStringLiteral("pa€s")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(password, &press);
    }
    // The save is refused: one box naming the SMTP Password, the record still in edit mode, and
    // nothing added to the table.
    click(form.get(), "BtnOK");
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY2(m_boxes.first().text.contains("SMTP Password"), qPrintable(m_boxes.first().text));
    QVERIFY(m_accounts->isEditing());
    QCOMPARE(m_accounts->recordCount(), 0);
}

void TstSetupForm::passwordsAreKeptUnlessTyped_data()
{
    QTest::addColumn<QString>("newSmtpPassword"); // empty: not typed
    QTest::newRow("port only") << "";
    QTest::newRow("new SMTP password") << "n3w-app-password";
}

// Both passwords are stored through encipher before the edit; only the port, and possibly the SMTP
// password, are changed.
void TstSetupForm::passwordsAreKeptUnlessTyped()
{
    QFETCH(QString, newSmtpPassword);
    const QString popStored = vumo::TKivoEncryption::encipher("popw", Key);
    const QString smtpStored = vumo::TKivoEncryption::encipher("old-app-password-0123", Key);
    auto form = makeAccountsForm();
    insertAccount({{"PopServer", "pop.a"},
                   {"PopPassword", popStored},
                   {"SmtpServer", "smtp.a"},
                   {"SmtpPassword", smtpStored},
                   {"SmtpLogin", 1},
                   {"SmtpSecurity", 1},
                   {"SmtpPort", 587}});
    click(form.get(), "BtnEdit");
    auto* port = child<QSpinBox>(form.get(), "DBSpEdSmtpPort");
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("2525"));
    if (!newSmtpPassword.isEmpty())
        QTest::keyClicks(child<QLineEdit>(form.get(), "DBEdSmtpPassword"), newSmtpPassword);
    click(form.get(), "BtnOK");
    QVERIFY(!m_accounts->isEditing());

    QCOMPARE(stored(*m_accounts, "SmtpPort").toInt(), 2525);
    QCOMPARE(stored(*m_accounts, "PopPassword").toString(), popStored);
    const QString smtpNow = stored(*m_accounts, "SmtpPassword").toString();
    // An untyped password keeps the exact stored string, without being enciphered again. A typed
    // one is replaced and deciphers to what was typed.
    if (newSmtpPassword.isEmpty())
        QCOMPARE(smtpNow, smtpStored);
    else
        QCOMPARE(vumo::TKivoEncryption::decipher(smtpNow, Key), newSmtpPassword);
}

// Indices are 0 Plain, 1 STARTTLS/STLS and 2 TLS. A port equal to the usual port of the old choice
// becomes the usual port of the new one: 587 → 465, 465 → 25, 110 → 995, 995 → 110. Any other
// port, such as 2525 or 1995, is kept.
void TstSetupForm::securityChoiceSuggestsPort_data()
{
    QTest::addColumn<bool>("pop");
    QTest::addColumn<int>("security");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("expected");
    QTest::newRow("SMTP STARTTLS to TLS") << false << 1 << 587 << 2 << 465;
    QTest::newRow("SMTP TLS to plain") << false << 2 << 465 << 0 << 25;
    QTest::newRow("SMTP own port stays") << false << 1 << 2525 << 2 << 2525;
    QTest::newRow("POP STLS to TLS") << true << 1 << 110 << 2 << 995;
    QTest::newRow("POP TLS to STLS") << true << 2 << 995 << 1 << 110;
    QTest::newRow("POP own port stays") << true << 2 << 1995 << 0 << 1995;
}

void TstSetupForm::securityChoiceSuggestsPort()
{
    QFETCH(bool, pop);
    QFETCH(int, security);
    QFETCH(int, port);
    QFETCH(int, choice);
    QFETCH(int, expected);
    const char* securityField = pop ? "PopSecurity" : "SmtpSecurity";
    const char* portField = pop ? "PopPort" : "SmtpPort";
    auto form = makeAccountsForm();
    insertAccount({{"PopServer", "pop.a"}, {securityField, security}, {portField, port}});
    click(form.get(), "BtnEdit");
    auto* list = child<QComboBox>(form.get(), pop ? "DBCmBxPopSecurity" : "DBCmBxSmtpSecurity");
    QCOMPARE(list->currentIndex(), security);
    list->setCurrentIndex(choice);
    QCOMPARE(child<QSpinBox>(form.get(), pop ? "DBSpEdPopPort" : "DBSpEdSmtpPort")->value(),
             expected);
    click(form.get(), "BtnOK");
    QCOMPARE(stored(*m_accounts, securityField).toInt(), choice);
    QCOMPARE(stored(*m_accounts, portField).toInt(), expected);
}

// The first account has only a server, like an account from an older store. Its missing fields
// show Plain/110 and Plain/25, no login, no "(stored)" hint and no CA file. A stored PopPort of 0
// shows as 995, the usual port for TLS.
void TstSetupForm::connectionFollowsCurrentAccount()
{
    auto form = makeAccountsForm();
    insertAccount({{"PopServer", "pop.old"}}); // as a migrated account reads
    insertAccount({{"PopServer", "pop.tls"},
                   {"PopSecurity", 2},
                   {"PopPort", 0}, // the usual port of the choice
                   {"SmtpSecurity", 2},
                   {"SmtpPort", 2465},
                   {"SmtpLogin", 1},
                   {"SmtpPassword", vumo::TKivoEncryption::encipher("pw", Key)},
                   {"CaFile", "/etc/vumo/ca.pem"}});
    auto* popSecurity = child<QComboBox>(form.get(), "DBCmBxPopSecurity");
    auto* popPort = child<QSpinBox>(form.get(), "DBSpEdPopPort");
    auto* smtpSecurity = child<QComboBox>(form.get(), "DBCmBxSmtpSecurity");
    auto* smtpPort = child<QSpinBox>(form.get(), "DBSpEdSmtpPort");
    auto* login = child<QCheckBox>(form.get(), "DBCkBxSmtpLogin");
    auto* password = child<QLineEdit>(form.get(), "DBEdSmtpPassword");
    auto* caFile = child<QLineEdit>(form.get(), "DBEdCaFile");
    using Shown = std::tuple<QString, int, QString, int, bool, QString, QString>;
    auto shown = [&] {
        return Shown{popSecurity->currentText(),
                     popPort->value(),
                     smtpSecurity->currentText(),
                     smtpPort->value(),
                     login->isChecked(),
                     password->placeholderText(),
                     caFile->text()};
    };
    // The controls follow whichever record is current, in both directions. While browsing, the
    // controls are disabled until Edit.
    m_accounts->first();
    QCOMPARE(shown(), (Shown{"Plain", 110, "Plain", 25, false, "", ""}));
    m_accounts->next();
    QCOMPARE(shown(), (Shown{"TLS", 995, "TLS", 2465, true, "(stored)", "/etc/vumo/ca.pem"}));
    // Browsing: nothing to change until Edit.
    QVERIFY(!popSecurity->isEnabled());
    QVERIFY(!caFile->isEnabled());
    m_accounts->prior();
    QCOMPARE(shown(), (Shown{"Plain", 110, "Plain", 25, false, "", ""}));
}

void TstSetupForm::caFileIsChosen_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("chosen") << "/home/me/certs/office ca.pem"
                            << "/home/me/certs/office ca.pem";
    QTest::newRow("cancelled") << ""
                               << "/etc/old/ca.pem";
}

// The picker opens in the folder of the current value, "/etc/old", with the certificate filter. A
// cancelled pick keeps the old file, unlike the settings pickers, which blank their field. A
// chosen path is stored as given, space included.
void TstSetupForm::caFileIsChosen()
{
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    auto form = makeAccountsForm();
    insertAccount({{"PopServer", "pop.a"}, {"CaFile", "/etc/old/ca.pem"}});
    QStringList asked;
    form->setFilePicker([&](QWidget*, const QString& c, const QString& d, const QString& f) {
        asked << c << d << f;
        return answer;
    });
    click(form.get(), "BtnEdit");
    click(form.get(), "BtnCaFile");
    QCOMPARE(asked, (QStringList{"Select CA Certificate File", "/etc/old",
                                 "Certificates (*.pem *.crt *.cer);;All files (*)"}));
    QCOMPARE(child<QLineEdit>(form.get(), "DBEdCaFile")->text(), expected);
    click(form.get(), "BtnOK");
    QCOMPARE(stored(*m_accounts, "CaFile").toString(), expected);
}

QTEST_MAIN(TstSetupForm)
#include "tst_setupform.moc"
