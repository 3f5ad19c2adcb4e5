// Reference documents: the sorted list of names, the display window and its copy into a new
// document, the maintenance window (its two states, navigation, popup menu, messages), and
// the reference table resting on the settings record after each of them.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "app/traymenu.h"
#include "core/dataset.h"
#include "core/settings.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "modals.h"
#include "pages.h"
#include "webmarks/refdocfileform.h"
#include "webmarks/refdocform.h"
#include "webmarks/referencepage.h"
#include "words/documents.h"
#include "words/vumorichedit.h"
#include "words/wordspage.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

using namespace vumo;

namespace
{

// Drives the reference-document features through a real main window on a temporary store. Office
// seeds rows into the refdocs table with SQL, starts a session and shows the Reference tab. Its
// maintain and display helpers click a button while a Modals watcher runs a script on the modal
// window that opens. Each test checks widgets inside that script, then compares the combo box list
// with the stored rows and calls checkSettingsIntact, which requires the shared RefDocTbl to be
// back on the settings record after every window has closed. Office can stop and start again on
// the same folder, so what survives a restart can be tested.
const QString kEmail = QStringLiteral("me@example.org");
// Index of the settings line that start sets to kEmail; checkSettingsIntact then expects the setup
// dialog's EdEmailAddress edit to show that same text.
constexpr int kEmailLine = 13;

// A bold word between plain ones, as a word processor writes it.
const QString kBoldRtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
                                        "plain \\b bold\\b0  end\\par}");

// Builds the text of the box expected for a taken name, so the data rows compare whole messages;
// duplicate("apple") gives: There is already a document with the name "apple".
QString duplicate(const QString& name)
{
    return QStringLiteral("There is already a document with the name \"") + name + '"';
}

// Looks only at the first character of the first occurrence of word and returns false when the
// word is absent. For "plain bold end" and "bold", at is 6 and the cursor goes to 7.
bool boldAt(const QTextDocument* doc, const QString& word)
{
    const int at = doc->toPlainText().indexOf(word);
    if (at < 0)
        return false;
    // QTextCursor needs a non-const document; the cursor here only reads formats.
    QTextCursor c(const_cast<QTextDocument*>(doc));
    // charFormat() reports the format of the character before the cursor, so at + 1 reads the
    // word's first letter rather than the character in front of it.
    c.setPosition(at + 1);
    return c.charFormat().fontWeight() >= QFont::Bold;
}

// The program on a store in a folder of its own, shown on the Reference tab; the folder
// outlives a restart.
class Office
{
public:
    // The caller owns the QTemporaryDir, so the folder and its store outlive stop() and can be
    // opened again by a later start().
    explicit Office(QTemporaryDir& dir) : m_folder(dir.path() + '/') {}

    // seeds: documents (name, memo) stored before the tab is first shown.
    bool start(const QList<QPair<QString, QString>>& seeds = {})
    {
        // A store is created only when its file is missing, so a second start after stop reopens
        // the same data and keeps the rows added before.
        if (!QFileInfo::exists(m_folder + "Data/" + Store::fileName()))
            Store::createFresh(m_folder + "Data");
        // Each start builds a new session on the folder; a failed session start makes start return
        // false before anything is seeded.
        session = std::make_unique<VumoSession>(m_folder);
        if (!session->start())
            return false;
        // Seeds go straight into the table after the session is up but before the tab is shown, so
        // the list built when the page appears already contains them; any failed insert makes
        // start return false.
        for (const auto& [name, memo] : seeds) {
            QSqlQuery q(dm()->database());
            q.prepare("INSERT INTO refdocs (RecordName, Memo1) VALUES (?, ?)");
            q.addBindValue(name);
            q.addBindValue(memo);
            if (!q.exec())
                return false;
        }
        // Written and posted only when it differs, so a restart on the same store does not post
        // the settings record again.
        if (dm()->settings()->line(kEmailLine) != kEmail) {
            dm()->settings()->setLine(kEmailLine, kEmail);
            dm()->settings()->post();
        }
        // Snapshot taken after the email line is in place; checkSettingsIntact requires the stored
        // memo to still equal it.
        settingsMemo = storedSettings();
        form()->show();
        showPage<ReferencePage>(form());
        // True only once the main window is actually on screen, so the clicks that follow reach a
        // visible window.
        return QTest::qWaitForWindowExposed(form());
    }
    void stop()
    {
        // The form is closed before the session is destroyed; m_folder is kept so start can run
        // again.
        form()->close();
        session.reset();
    }

    TMnForm* form() const { return session->form; }
    TDataMod* dm() const { return session->dm; }
    ReferencePage* page() const { return form()->page<ReferencePage>(); }
    QStringList list() const
    {
        QStringList out;
        for (int i = 0; i < page()->RfCmBxDocs->count(); ++i)
            out << page()->RfCmBxDocs->itemText(i);
        return out;
    }
    // The stored document names in list order.
    QStringList stored() const
    {
        QStringList out;
        QSqlQuery q(dm()->database());
        q.exec("SELECT RecordName FROM refdocs WHERE RecordName <> 'SetupRecord'");
        while (q.next())
            out << q.value(0).toString();
        std::stable_sort(out.begin(), out.end(),
                         [](const QString& a, const QString& b) { return compareNames(a, b) < 0; });
        return out;
    }
    QString storedSettings() const
    {
        QSqlQuery q(dm()->database());
        q.prepare("SELECT Memo1 FROM refdocs WHERE RecordName = ?");
        q.addBindValue(Settings::recordName());
        return q.exec() && q.next() ? q.value(0).toString() : QString();
    }

    // Runs script on the maintenance window opened from the tab's button; a window the
    // script left open is closed by its close box.
    void maintain(const std::function<void(TRefDocFileForm*)>& script, bool fromTray = false)
    {
        // The watcher is set up before the click because the window is modal: the click returns
        // only after the script has run and the window has closed.
        Modals modals;
        modals.expect("vumo::TRefDocFileForm", [&](QWidget* w) {
            auto* f = static_cast<TRefDocFileForm*>(w);
            script(f);
            if (f->isVisible())
                f->close();
        });
        // fromTray opens the same window through the tray menu's TrayRefDocs action instead of the
        // tab's button.
        if (fromTray)
            trayAction(dm()->TrayMenu, "TrayRefDocs")->trigger();
        else
            page()->BtnRefDocFile->click();
        QVERIFY(modals.done());
    }
    // Displays the named document, running script on the display window.
    void display(const QString& name, const std::function<void(TRefDocForm*)>& script)
    {
        // findText returns -1 for a name not in the list, which clears the selection; the "no
        // documents" row relies on this with an empty name.
        page()->RfCmBxDocs->setCurrentIndex(page()->RfCmBxDocs->findText(name));
        Modals modals;
        modals.expect("vumo::TRefDocForm", [&](QWidget* w) {
            auto* f = static_cast<TRefDocForm*>(w);
            script(f);
            if (f->isVisible())
                f->close();
        });
        page()->RfBtnDocSrch->click();
        QVERIFY(modals.done());
    }

    // The reference table rests on the settings record, the record is as it was stored,
    // and the settings dialog shows it.
    void checkSettingsIntact()
    {
        Dataset* t = dm()->RefDocTbl;
        QCOMPARE(t->filter(), QString("RecordName = ?"));
        QCOMPARE(t->filterParams(), QVariantList{Settings::recordName()});
        QCOMPARE(t->text("RecordName"), Settings::recordName());
        QCOMPARE(storedSettings(), settingsMemo);
        Modals modals;
        QString shown;
        modals.expect("vumo::TSetupForm", [&](QWidget* w) {
            shown = w->findChild<QLineEdit*>("EdEmailAddress")->text();
            // Rejected so the dialog writes nothing back before the memo is compared again.
            static_cast<QDialog*>(w)->reject();
        });
        form()->ui.MnBtnSetup->click();
        QVERIFY(modals.done());
        QCOMPARE(shown, kEmail);
    }

    // Public and replaced on every start; the accessors above all go through it, so they are valid
    // only between start and stop.
    std::unique_ptr<VumoSession> session;
    QString settingsMemo;

private:
    QString m_folder;
};

// Moves the maintenance window to the named document with its navigation buttons.
bool goTo(TRefDocFileForm* f, const QString& name)
{
    // BtnFirst is disabled while the window is already on the first record (see the enabled masks
    // in browsingAndChanging), hence the check before clicking.
    if (f->BtnFirst->isEnabled())
        f->BtnFirst->click();
    // Steps forward until the name matches or Next is disabled at the last record; an empty target
    // matches an empty name edit at once, which the "edit: no documents" row needs.
    while (f->DBEdit1->text() != name && f->BtnNext->isEnabled())
        f->BtnNext->click();
    return f->DBEdit1->text() == name;
}

void typeName(TRefDocFileForm* f, const QString& name)
{
    // Clears the old name with a real key press and then types the new one key by key, so the edit
    // handles it as user input.
    f->DBEdit1->selectAll();
    QTest::keyClick(f->DBEdit1, Qt::Key_Backspace);
    QTest::keyClicks(f->DBEdit1, name);
}

// Pairs each name with the memo "text of " plus the name; "a" gets "text of a", which
// browsingAndChanging reads back.
QList<QPair<QString, QString>> docs(const QStringList& names)
{
    QList<QPair<QString, QString>> out;
    for (const QString& n : names)
        out.append({n, "text of " + n});
    return out;
}

} // namespace

// Each test makes its own temporary folder and Office, so no state passes from one test to the
// next.
class TstRefDocs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listAtStart_data();
    void listAtStart();
    void maintenanceKeepsTheList_data();
    void maintenanceKeepsTheList();
    void browsingAndChanging();
    void failedPostIsReportedAndUndone();
    void displayShowsTheDocument_data();
    void displayShowsTheDocument();
    void copyToNewDocument_data();
    void copyToNewDocument();
    void boldApostropheDocumentKeptOverRestart();
};

void TstRefDocs::listAtStart_data()
{
    QTest::addColumn<QStringList>("seeded");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("no documents") << QStringList() << QStringList();
    // The expected order mixes letter cases, puts the apostrophe name among the letters and places
    // the non-ASCII name after "Zebra".
    QTest::newRow("any letter case")
        << QStringList{"Zebra", "apple", "Mango", "banana", "Ärger", "O'Brien"}
        << QStringList{"apple", "banana", "Mango", "O'Brien", "Zebra", "Ärger"};
}

void TstRefDocs::listAtStart()
{
    QFETCH(QStringList, seeded);
    QFETCH(QStringList, list);
    QTemporaryDir dir;
    Office office(dir);
    QVERIFY(office.start(docs(seeded)));
    QCOMPARE(office.list(), list);
    // The first document is selected when there is one; with none the index is -1, while the box
    // and both buttons stay enabled.
    QCOMPARE(office.page()->RfCmBxDocs->currentIndex(), list.isEmpty() ? -1 : 0);
    QVERIFY(office.page()->RfCmBxDocs->isEnabled());
    QVERIFY(office.page()->RfBtnDocSrch->isEnabled());
    QVERIFY(office.page()->BtnRefDocFile->isEnabled());
    QVERIFY(trayAction(office.dm()->TrayMenu, "TrayRefDocs")->isEnabled());
    QCOMPARE(office.dm()->RefDocTbl->text("RecordName"), Settings::recordName());
}

void TstRefDocs::maintenanceKeepsTheList_data()
{
    QTest::addColumn<QStringList>("seeded");
    QTest::addColumn<QString>("op"); // add, rename, delete
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("list");
    // answer is the button the recorder returns for every box; boxes lists the expected message
    // texts in order; list is the expected order both in the combo box and in storage.
    const int yes = QMessageBox::Yes;
    const QStringList az{"apple", "Zebra"};

    QTest::newRow("add: in order")
        << az << "add"
        << ""
        << "Mango" << yes << QStringList() << QStringList{"apple", "Mango", "Zebra"};
    QTest::newRow("add: apostrophe") << az << "add"
                                     << ""
                                     << "Rock 'n' roll" << yes << QStringList()
                                     << QStringList{"apple", "Rock 'n' roll", "Zebra"};
    QTest::newRow("add: taken name") << az << "add"
                                     << ""
                                     << "apple" << yes << QStringList{duplicate("apple")} << az;
    // The settings record's name counts as taken, so it is refused like any existing document.
    QTest::newRow("add: settings record's name")
        << az << "add"
        << ""
        << "SetupRecord" << yes << QStringList{duplicate("SetupRecord")} << az;
    QTest::newRow("add: blanks") << az << "add"
                                 << ""
                                 << "   " << yes << QStringList{"Must enter a Document Name"} << az;
    // Renaming moves the document in the order: "aardvark" sorts before "apple".
    QTest::newRow("rename") << az << "rename"
                            << "Zebra"
                            << "aardvark" << yes << QStringList()
                            << QStringList{"aardvark", "apple"};
    QTest::newRow("rename: apostrophes")
        << QStringList{"apple", "Bob's notes"} << "rename"
        << "Bob's notes"
        << "Bob's 'old' notes" << yes << QStringList() << QStringList{"apple", "Bob's 'old' notes"};
    // Edit with no document at all adds one, as the table's edit does.
    QTest::newRow("edit: no documents") << QStringList() << "rename"
                                        << ""
                                        << "First" << yes << QStringList() << QStringList{"First"};
    QTest::newRow("rename: taken name") << az << "rename"
                                        << "Zebra"
                                        << "apple" << yes << QStringList{duplicate("apple")} << az;
    QTest::newRow("delete: apostrophe")
        << QStringList{"apple", "Bob's notes", "Zebra"} << "delete"
        << "Bob's notes"
        << "" << yes << QStringList{"Are you sure you want to delete \nBob's notes ?"} << az;
    // Cancel on the confirmation leaves both documents in place.
    QTest::newRow("delete: declined")
        << az << "delete"
        << "Zebra"
        << "" << int(QMessageBox::Cancel)
        << QStringList{"Are you sure you want to delete \nZebra ?"} << az;
}

void TstRefDocs::maintenanceKeepsTheList()
{
    QFETCH(QStringList, seeded);
    QFETCH(QString, op);
    QFETCH(QString, target);
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, list);
    QTemporaryDir dir;
    Office office(dir);
    QVERIFY(office.start(docs(seeded)));
    // Every box the maintenance window shows is answered with the row's button.
    test::MessageRecorder recorder{msg::Button(answer)};

    bool stillChanging = false;
    office.maintain([&](TRefDocFileForm* f) {
        // add starts from the Add button; rename and delete first navigate to target and use Edit
        // or Delete. Only add and rename type a name and press Accept, because delete is settled
        // by the confirmation box.
        if (op == "add") {
            f->BtnAdd->click();
        } else {
            QVERIFY(goTo(f, target));
            (op == "rename" ? f->BtnEdit : f->BtnDelete)->click();
        }
        if (op != "delete") {
            typeName(f, name);
            f->BtnAccept->click();
        }
        // Read while the window is still open, before maintain closes it by its close box.
        stillChanging = f->isChanging();
    });
    QCOMPARE(recorder.texts(), boxes);
    // A refused name leaves the window adding or editing, until it is closed.
    QCOMPARE(stillChanging, op != "delete" && !boxes.isEmpty());
    QCOMPARE(office.list(), list);
    QCOMPARE(office.stored(), list);
    // Whether a name was accepted or refused, the table must no longer be in an edit once the
    // window has closed.
    QVERIFY(!office.dm()->RefDocTbl->isEditing());
    office.checkSettingsIntact();
}

void TstRefDocs::browsingAndChanging()
{
    QTemporaryDir dir;
    Office office(dir);
    // Seeded out of order; the window must open on "a", showing that navigation follows the name
    // order.
    QVERIFY(office.start(docs({"c", "a", "b"})));
    test::MessageRecorder recorder;
    auto enabled = [](TRefDocFileForm* f) {
        QString out;
        // One character per button in this order, '1' for enabled: First, Prior, Next, Last, Add,
        // Delete, Edit, Accept, Cancel, Exit.
        for (QWidget* w : {f->BtnFirst, f->BtnPrior, f->BtnNext, f->BtnLast, f->BtnAdd,
                           f->BtnDelete, f->BtnEdit, f->BtnAccept, f->BtnCancel, f->BtnExit})
            out += w->isEnabled() ? '1' : '0';
        return out;
    };
    office.maintain(
        [&](TRefDocFileForm* f) {
            QCOMPARE(f->windowTitle(), QString("    Reference Document File Maintenance"));
            QCOMPARE(f->DBEdit1->text(), QString("a"));
            QCOMPARE(f->DBRichEdit1->toPlainText(), QString("text of a"));
            // "0011111001" on the first record: First and Prior off, Next to Edit on, Accept and
            // Cancel off, Exit on.
            QCOMPARE(enabled(f), QString("0011111001"));
            QVERIFY(f->DBEdit1->isReadOnly());
            QVERIFY(f->DBRichEdit1->isReadOnly());
            f->BtnLast->click();
            QCOMPARE(f->DBEdit1->text(), QString("c"));
            // On the last record only First and Prior can move, so "1100111001".
            QCOMPARE(enabled(f), QString("1100111001"));
            f->BtnPrior->click();
            QCOMPARE(f->DBEdit1->text(), QString("b"));

            f->BtnEdit->click();
            // While editing, only Accept, Cancel and Exit are enabled: "0000000111".
            QCOMPARE(enabled(f), QString("0000000111"));
            QVERIFY(!f->DBEdit1->isReadOnly());
            QVERIFY(!f->DBRichEdit1->isReadOnly());
            QCOMPARE(f->focusWidget(), f->DBRichEdit1);
            // Tab types a tab; the popup menu works on the text.
            f->DBRichEdit1->moveCursor(QTextCursor::End);
            QTest::keyClick(f->DBRichEdit1, Qt::Key_Tab);
            QTest::keyClicks(f->DBRichEdit1, "more");
            QCOMPARE(f->DBRichEdit1->toPlainText(), QString("text of b\tmore"));
            // Select all, then copy, puts the whole memo on the clipboard; cut empties the editor
            // and paste brings the text back, so all four popup actions are exercised.
            f->SelectAll1->trigger();
            f->Copy1->trigger();
            QCOMPARE(QApplication::clipboard()->text(), QString("text of b\tmore"));
            f->Cut1->trigger();
            QCOMPARE(f->DBRichEdit1->toPlainText(), QString());
            f->Paste1->trigger();
            QCOMPARE(f->DBRichEdit1->toPlainText(), QString("text of b\tmore"));
            QCOMPARE(f->PopupMenu1->actions().size(), 4);

            // Cancel restores the stored memo and returns to browsing on the middle record, where
            // all four navigation buttons are enabled: "1111111001".
            f->BtnCancel->click();
            QCOMPARE(f->DBRichEdit1->toPlainText(), QString("text of b"));
            QCOMPARE(enabled(f), QString("1111111001"));

            // Closing the window drops an unfinished change.
            f->BtnEdit->click();
            typeName(f, "renamed");
            f->DBRichEdit1->setPlainText("changed");
        },
        /*fromTray=*/true);
    QVERIFY(recorder.boxes().isEmpty());
    QCOMPARE(office.stored(), QStringList({"a", "b", "c"}));
    QSqlQuery q(office.dm()->database());
    QVERIFY(q.exec("SELECT Memo1 FROM refdocs WHERE RecordName = 'b'") && q.next());
    QCOMPARE(q.value(0).toString(), QString("text of b"));
    QCOMPARE(office.list(), QStringList({"a", "b", "c"}));
    office.checkSettingsIntact();
}

void TstRefDocs::failedPostIsReportedAndUndone()
{
    QTemporaryDir dir;
    Office office(dir);
    QVERIFY(office.start(docs({"apple"})));
    test::MessageRecorder recorder;
    // A hook that sets an error text and returns false makes every post of the table fail.
    office.dm()->RefDocTbl->setBeforePost([](Dataset& t) {
        t.setLastError("database or disk is full");
        return false;
    });
    office.maintain([&](TRefDocFileForm* f) {
        f->BtnAdd->click();
        typeName(f, "Mango");
        f->BtnAccept->click();
        // After the failed post the window stays in adding mode and keeps what was typed.
        QVERIFY(f->isChanging());
    });
    // Removed before checkSettingsIntact so later posts on the table are not refused.
    office.dm()->RefDocTbl->setBeforePost({});
    QCOMPARE(recorder.boxes().size(), 1);
    QCOMPARE(recorder.boxes()[0].kind, msg::Kind::Error);
    QCOMPARE(recorder.boxes()[0].text, QString("database or disk is full"));
    QCOMPARE(office.list(), QStringList{"apple"});
    QCOMPARE(office.stored(), QStringList{"apple"});
    office.checkSettingsIntact();
}

void TstRefDocs::displayShowsTheDocument_data()
{
    QTest::addColumn<QString>("name"); // empty: no documents at all
    QTest::addColumn<QString>("memo");
    // bold says whether the first letter of "bold" must come out bold in the display.
    QTest::addColumn<QString>("text"); // null: any text, as long as some is shown
    QTest::addColumn<bool>("bold");

    QTest::newRow("rtf, apostrophe name") << "Bob's notes" << kBoldRtf << "plain bold end" << true;
    QTest::newRow("not rtf") << "Memo"
                             << "{first line}\n\\second line"
                             << "{first line}\n\\second line" << false;
    QTest::newRow("no documents") << ""
                                  << ""
                                  << "" << false;
    // 4096 characters, each (i * 7919) % 0xd800, so every code stays below the surrogate range; i
    // = 1 gives 7919 and i = 7 gives 55433 - 55296 = 137. The row only asks that some text is
    // shown.
    QString binary;
    for (int i = 0; i < 4096; ++i)
        binary += QChar(char16_t((i * 7919) % 0xd800));
    QTest::newRow("binary") << "Binary" << binary << QString() << false;
    QTest::newRow("broken rtf") << "Broken"
                                << "{\\rtf1\\ansi{\\b unclosed" << QString() << false;
    // More than the editor holds: as much as it holds is shown.
    const QString line = QStringLiteral("a line of a long reference document, number 0\n");
    // MaxLength / line.size() + 10 copies always exceed MaxLength by at least ten lines, and the
    // expected text is exactly the first MaxLength characters.
    const QString huge = line.repeated(TvumoRichEdit::MaxLength / line.size() + 10);
    QTest::newRow("huge") << "Huge" << huge << huge.left(TvumoRichEdit::MaxLength) << false;
}

void TstRefDocs::displayShowsTheDocument()
{
    QFETCH(QString, name);
    QFETCH(QString, memo);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QTemporaryDir dir;
    Office office(dir);
    QList<QPair<QString, QString>> seeds;
    // An empty name seeds nothing, so display runs with no document selected.
    if (!name.isEmpty())
        seeds.append({name, memo});
    QVERIFY(office.start(seeds));
    // Set inside the script, so the test fails if the display window never opened.
    bool shown = false;
    office.display(name, [&](TRefDocForm* f) {
        shown = true;
        QCOMPARE(f->windowTitle(), QString("    Display Reference Documents"));
        QCOMPARE(f->LblDocName->text(), name);
        QVERIFY(f->RichEdit1->isReadOnly());
        if (text.isNull())
            QVERIFY(!f->RichEdit1->toPlainText().isEmpty());
        else
            QCOMPARE(f->RichEdit1->toPlainText(), text);
        QCOMPARE(boldAt(f->RichEdit1->document(), "bold"), bold);
    });
    QVERIFY(shown);
    office.checkSettingsIntact();
}

void TstRefDocs::copyToNewDocument_data()
{
    // With an empty current document the copy goes into that same tab; otherwise a second tab is
    // opened and the first keeps its text.
    QTest::addColumn<QString>("current"); // the current document's text beforehand
    QTest::addColumn<int>("tabs");        // document tabs afterwards
    QTest::newRow("empty current document") << "" << 1;
    QTest::newRow("current document holds text") << "a letter" << 2;
}

void TstRefDocs::copyToNewDocument()
{
    QFETCH(QString, current);
    QFETCH(int, tabs);
    QTemporaryDir dir;
    Office office(dir);
    QVERIFY(office.start({{"Bob's notes", kBoldRtf}}));
    Documents* words = office.form()->documents;
    QVERIFY(words);
    if (!current.isEmpty())
        words->current()->setPlainText(current);
    // Kept to tell whether the copy reused the current editor or went into a new one.
    TvumoRichEdit* before = words->current();

    office.display("Bob's notes", [](TRefDocForm* f) { f->BtnCopy->click(); });
    // After the copy the main window switches to the Words tab, and the new text carries the bold
    // formatting while the clipboard holds its plain text.
    QCOMPARE(office.form()->ui.MnPageControl->currentIndex(), int(MnTab::Words));
    QCOMPARE(words->count(), tabs);
    QCOMPARE(words->current() == before, current.isEmpty());
    QCOMPARE(words->caption(office.form()->page<WordsPage>()->PageControl1->currentIndex()),
             Documents::untitled());
    QCOMPARE(words->current()->toPlainText(), QString("plain bold end"));
    QVERIFY(boldAt(words->current()->document(), "bold"));
    QVERIFY(!boldAt(words->current()->document(), "plain"));
    QCOMPARE(QApplication::clipboard()->text(), QString("plain bold end"));
    if (!current.isEmpty())
        QCOMPARE(words->editor(0)->toPlainText(), current);
    office.checkSettingsIntact();
}

void TstRefDocs::boldApostropheDocumentKeptOverRestart()
{
    QTemporaryDir dir;
    Office office(dir);
    QVERIFY(office.start());
    // Every box shown during this test is answered No.
    test::MessageRecorder recorder(QMessageBox::No);
    office.maintain([](TRefDocFileForm* f) {
        f->BtnAdd->click();
        typeName(f, "Bob's notes");
        // The memo is built with a cursor so that "bold" is really bold in the editor, not just
        // marked up in text.
        QTextCursor c(f->DBRichEdit1->document());
        c.insertText("plain ");
        QTextCharFormat b;
        b.setFontWeight(QFont::Bold);
        c.insertText("bold", b);
        f->BtnAccept->click();
        // Accepting the new document and then editing it again checks that a rename keeps the
        // formatted memo.
        f->BtnEdit->click();
        typeName(f, "Bob's 'kept' notes");
        f->BtnAccept->click();
    });
    QCOMPARE(office.list(), QStringList{"Bob's 'kept' notes"});
    office.display("Bob's 'kept' notes", [](TRefDocForm* f) { f->BtnCopy->click(); });
    QVERIFY(boldAt(office.form()->documents->current()->document(), "bold"));
    // stop keeps the folder; the next start finds the store file, skips creating a fresh one and
    // finds the email line already set.
    office.stop();

    QVERIFY(office.start());
    QCOMPARE(office.list(), QStringList{"Bob's 'kept' notes"});
    bool shown = false;
    office.display("Bob's 'kept' notes", [&](TRefDocForm* f) {
        shown = true;
        QCOMPARE(f->RichEdit1->toPlainText(), QString("plain bold"));
        QVERIFY(boldAt(f->RichEdit1->document(), "bold"));
        QVERIFY(!boldAt(f->RichEdit1->document(), "plain"));
    });
    QVERIFY(shown);
    // The settings line written by the first start is still there after the restart.
    QCOMPARE(office.dm()->settings()->line(kEmailLine), kEmail);
    office.checkSettingsIntact();
}

QTEST_MAIN(TstRefDocs)
#include "tst_refdocs.moc"
