/*
 * Drives the documents part of the program end to end: App starts a full session over a fresh
 * store in a temporary folder and shows its window, and each test works through the Documents
 * object, replacing its open, save, print and go-to-line dialogs with lambdas assigned to its
 * members. Message boxes are recorded and answered by test::MessageRecorder, whose answers decide
 * whether closes, exits and saves go through. Backups are checked in-process through backupPass or
 * the backup timer, and across an abnormal end: main runs this same binary as a child with
 * --backup-child, which backs up two documents and waits to be killed before a new session reads
 * the same folder. Clipboard tests fill QMimeData by hand and read copied RTF back through
 * rtf::read.
 */
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "words/documents.h"
#include "words/rtf.h"
#include "words/rtfpicture.h"
#include "words/vumorichedit.h"
#include "words/wordspage.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextTable>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace vumo;

namespace
{

// A file that cannot be opened reads as empty bytes, so a missing file compares equal to
// QByteArray().
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// When the file cannot be opened nothing is written and nothing is reported; a later readFile then
// returns empty bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The whole program on a fresh store, with its window shown.
struct App {
    // dir is declared before s, so members are destroyed in reverse order and the session ends
    // before the temporary folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<VumoSession> s;
    Documents* docs = nullptr;
    App()
    {
        // The store must exist under Data before the session starts.
        Store::createFresh(path() + "Data");
        start();
    }
    // On a failed start docs keeps its old value (null on the first call), which
    // newReusesAnEmptyDocument checks with QVERIFY(a.docs).
    void start()
    {
        // Assigning builds the new session before the old one is destroyed; tests that restart
        // call s.reset() first so the old session has ended before the new one reads the folder.
        s = std::make_unique<VumoSession>(path());
        if (!s->start())
            return;
        s->form->show();
        docs = s->form->documents;
    }
    QString path() const { return dir.path() + '/'; }
    void type(const QString& text) { QTest::keyClicks(docs->current(), text); }
    QLabel* section(int i) const
    {
        // Indexes 0 to 5 name the status labels in order: font, position, num, caps, ins and date;
        // the tests use 0, 1, 4 and 5.
        static const char* names[] = {"WpStatFont", "WpStatPos", "WpStatNum",
                                      "WpStatCaps", "WpStatIns", "WpStatDate"};
        // Labels are found by object name on the WordsPage, so a renamed label makes section
        // return null.
        return s->form->page<WordsPage>()->findChild<QLabel*>(names[i]);
    }
    QCheckBox* textBox() const { return s->form->findChild<QCheckBox*>("CkBoxText"); }
    // The save dialog answers with this path (empty: Cancel).
    void answerSave(const QString& file)
    {
        // Every argument is ignored; only the returned path matters.
        docs->saveDialog = [file](QWidget*, const QString&, const QString&, const QString&,
                                  QString*, const QString&) { return file; };
    }
};

// The child process of the abnormal-end test: two changed documents are backed up, then
// the process waits to be killed.
int backupChild(const QString& folder)
{
    VumoSession s(folder);
    if (!s.start())
        return 1;
    s.form->show();
    Documents* d = s.form->documents;
    QTest::keyClicks(d->current(), "first text");
    // New adds a second tab because the first one already holds text.
    d->WpBtnFileNewClick();
    QTest::keyClicks(d->current(), "second text");
    // Backups are written before "ready" is printed, so by the time the parent sees the word both
    // files exist.
    d->backupPass();
    std::printf("ready\n");
    // Flushing sends "ready" through the pipe at once; buffered output could still sit in the
    // process when it is killed.
    std::fflush(stdout);
    // The event loop keeps the process alive, documents open, until the kill.
    return QApplication::exec();
}

} // namespace

class TestDocuments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newReusesAnEmptyDocument();
    void openChoosesTheFormByExtension_data();
    void openChoosesTheFormByExtension();
    void saveWritesTheFormOfTheTextBox_data();
    void saveWritesTheFormOfTheTextBox();
    void plainTextEncodings_data();
    void plainTextEncodings();
    void closeAsksAndKeepsChangesWhenNotSaved_data();
    void closeAsksAndKeepsChangesWhenNotSaved();
    void closingTheOnlyTabLeavesAnEmptyOne();
    void closeOrders_data();
    void closeOrders();
    void exitWithRestoredBackups();
    void textBoxFollowsItsStateHoweverItChanges();
    void openFailureKeepsTheName();
    void goToLine_data();
    void goToLine();
    void statusSections();
    void formatMenu();
    void backupPassWritesChangedDocumentsInTabOrder();
    void backupsComeBackAfterAnAbnormalEnd();
    void normalCloseAsksForRestoredText();
    void printsInsideOneInchMargins();
    void marginUnits();
    void saveAnywayQuestion_data();
    void saveAnywayQuestion();
    void saveAsksBeforeDroppingContent_data();
    void saveAsksBeforeDroppingContent();
    void refusedSaveStopsCloseAndExit_data();
    void refusedSaveStopsCloseAndExit();
    void backupsKeepEverythingWithoutAsking();
    void pasteReadsRichText_data();
    void pasteReadsRichText();
    void pasteLimitsRichTextToMaxLength();
    void copyOffersRtf_data();
    void copyOffersRtf();
    void copyKeepsPictures();
};

void TestDocuments::newReusesAnEmptyDocument()
{
    App a;
    QVERIFY(a.docs);
    QCOMPARE(a.docs->count(), 1);
    // The only tab is untitled and empty, so New reuses it instead of adding another.
    a.docs->WpBtnFileNewClick();
    QCOMPARE(a.docs->count(), 1);
    a.type("x");
    // Once it holds text, New opens a second tab, untitled, empty and current.
    a.docs->WpBtnFileNewClick();
    QCOMPARE(a.docs->count(), 2);
    QCOMPARE(a.docs->caption(1), QString("[Untitled]"));
    QVERIFY(a.docs->current()->isEmpty());
    QCOMPARE(a.docs->current()->font().family(), a.s->dm->settings()->line(4));
}

void TestDocuments::openChoosesTheFormByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    // Names ending .Log, .ini, .BAT and .txt open as plain text whatever their case; .vmd, .rtf
    // and a name with no extension are read as RTF.
    QTest::newRow("NOTES.Log") << "NOTES.Log" << true;
    QTest::newRow("setup.ini") << "setup.ini" << true;
    QTest::newRow("RUN.BAT") << "RUN.BAT" << true;
    QTest::newRow("read.txt") << "read.txt" << true;
    QTest::newRow("letter.vmd") << "letter.vmd" << false;
    QTest::newRow("a.rtf") << "a.rtf" << false;
    QTest::newRow("no extension") << "README" << false;
}

void TestDocuments::openChoosesTheFormByExtension()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    App a;
    const QString file = a.path() + "Docs/" + name;
    // Every file holds the same RTF source, so the opened text shows which reading was taken: the
    // raw source for plain text, "Bold words" for RTF.
    writeFile(file, "{\\rtf1 {\\b Bold} words}");
    // The lambda returns the file only when the dialog is asked to start in the Docs folder; any
    // other start gives an empty name and the checks below fail.
    a.docs->openDialog = [file](QWidget*, const QString&, const QString& folder) {
        return folder.endsWith("Docs") ? file : QString();
    };
    a.docs->WpBtnFileOpenClick();
    QCOMPARE(a.textBox()->isChecked(), plain);
    QCOMPARE(a.docs->current()->plainTextMode(), plain);
    QCOMPARE(a.docs->caption(0), name);
    // A freshly opened document is unmodified and named after its file.
    QVERIFY(!a.docs->current()->isModified());
    QCOMPARE(a.docs->current()->toPlainText(),
             plain ? QString("{\\rtf1 {\\b Bold} words}") : QString("Bold words"));
}

void TestDocuments::saveWritesTheFormOfTheTextBox_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("name");
    QTest::newRow("box ticked, .vmd name") << true << "letter.vmd";
    QTest::newRow("box ticked, .rtf name") << true << "letter.rtf";
    QTest::newRow("box clear, .txt name") << false << "notes.txt";
}

void TestDocuments::saveWritesTheFormOfTheTextBox()
{
    QFETCH(bool, plain);
    QFETCH(QString, name);
    App a;
    a.type("Hello");
    // A click on the box switches the current editor to plain-text mode before the save.
    if (plain)
        QTest::mouseClick(a.textBox(), Qt::LeftButton);
    QCOMPARE(a.docs->current()->plainTextMode(), plain);
    QString proposed, suffix, chosenFilter;
    const QString file = a.path() + "Docs/" + name;
    // Captures the proposed name, the default suffix and the filter offered, then answers with the
    // file.
    a.docs->saveDialog = [&](QWidget*, const QString&, const QString& p, const QString&,
                             QString* filter, const QString& s) {
        proposed = p;
        suffix = s;
        chosenFilter = *filter;
        return file;
    };
    // The untitled document has no file yet, so Save asks for one: the proposed name is its
    // caption, while suffix and filter follow the box.
    QVERIFY(a.docs->WpBtnFileSaveClick());
    QCOMPARE(proposed, QString("[Untitled]"));
    QCOMPARE(suffix, plain ? QString("txt") : QString("vmd"));
    QCOMPARE(chosenFilter,
             plain ? QString("Text files (*.txt)") : QString("Vumo Office files (*.vmd)"));
    const QByteArray bytes = readFile(file);
    // The written form follows the box, not the name: a ticked box writes plain text even into
    // .vmd or .rtf, a clear box writes RTF into .txt.
    QCOMPARE(rtf::isRtf(bytes), !plain);
    // Plain text is written as exactly the typed bytes, with no line end added.
    if (plain)
        QCOMPARE(bytes, QByteArray("Hello"));
    QCOMPARE(a.docs->caption(0), name);
    QVERIFY(!a.docs->current()->isModified());
}

void TestDocuments::plainTextEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9\r\nline") << QString("café\nline");
    QTest::newRow("Windows-1252") << QByteArray("caf\xe9 \x80") << QString("café €");
}

void TestDocuments::plainTextEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TvumoRichEdit e;
    e.setPlainTextMode(true);
    // The first row decodes as UTF-8 with CR LF turned into LF; in the second, 0xE9 and 0x80 are
    // not valid UTF-8 and come out as Windows-1252 "é" and "€".
    e.loadFromBytes(bytes);
    QCOMPARE(e.toPlainText(), text);
    // Written back: UTF-8 with CR LF.
    QString crlf = text;
    crlf.replace("\n", "\r\n");
    // Saving writes UTF-8 with CR LF in both rows, even for bytes that were read as Windows-1252.
    QCOMPARE(e.saveToBytes(), crlf.toUtf8());
}

void TestDocuments::closeAsksAndKeepsChangesWhenNotSaved_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveSucceeds");
    QTest::addColumn<bool>("closed");
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("Yes, save cancelled") << int(QMessageBox::Yes) << false << false;
    QTest::newRow("Yes, saved") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("No") << int(QMessageBox::No) << false << true;
}

void TestDocuments::closeAsksAndKeepsChangesWhenNotSaved()
{
    QFETCH(int, answer);
    QFETCH(bool, saveSucceeds);
    QFETCH(bool, closed);
    App a;
    a.type("first");
    // Two changed documents; the close applies to the current one, "second".
    a.docs->WpBtnFileNewClick();
    a.type("second");
    // An empty path makes the save dialog act as cancelled, so a Yes answer then closes nothing.
    a.answerSave(saveSucceeds ? a.path() + "Docs/second.vmd" : QString());
    test::MessageRecorder boxes{QMessageBox::StandardButton(answer)};
    const bool result = a.docs->WpBtnFileCloseClick();
    // The question names the document by its caption and splits its two lines with CR LF.
    QCOMPARE(boxes.texts(),
             QStringList{"[Untitled] has been changed.\r\nDo you want to save the changes?"});
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Confirmation);
    QCOMPARE(result, closed);
    // After a close only "first" is left and current; after a refusal "second" stays current
    // beside it.
    QCOMPARE(a.docs->count(), closed ? 1 : 2);
    if (!closed)
        QCOMPARE(a.docs->current()->toPlainText(), QString("second"));
    else
        QCOMPARE(a.docs->current()->toPlainText(), QString("first"));
}

void TestDocuments::closingTheOnlyTabLeavesAnEmptyOne()
{
    App a;
    a.type("text");
    // Plain-text mode is turned on so the checks below show the replacement tab does not inherit
    // it.
    QTest::mouseClick(a.textBox(), Qt::LeftButton);
    test::MessageRecorder boxes(QMessageBox::No);
    // Answering No discards the text, and closing the only tab still succeeds.
    QVERIFY(a.docs->WpBtnFileCloseClick());
    QCOMPARE(a.docs->count(), 1);
    // The tab left behind is a new untitled document: empty, unmodified, in rich-text mode with
    // the box cleared.
    QCOMPARE(a.docs->caption(0), QString("[Untitled]"));
    QVERIFY(a.docs->current()->isEmpty());
    QVERIFY(!a.docs->current()->isModified());
    QVERIFY(!a.docs->current()->plainTextMode());
    QVERIFY(!a.textBox()->isChecked());
}

// Tabs are closed in the order given: "first", "last", "middle" or "current" make that tab
// current and close it; "all" closes every document the way leaving the program does; "exit"
// leaves the program. Every document is changed and every question answered No.
void TestDocuments::closeOrders_data()
{
    QTest::addColumn<int>("documents");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("1: first") << 1 << QStringList{"first"};
    QTest::newRow("1: exit") << 1 << QStringList{"exit"};
    QTest::newRow("2: first, first") << 2 << QStringList{"first", "first"};
    QTest::newRow("2: last, current") << 2 << QStringList{"last", "current"};
    QTest::newRow("2: all") << 2 << QStringList{"all"};
    QTest::newRow("3: first, last") << 3 << QStringList{"first", "last"};
    QTest::newRow("3: first, middle") << 3 << QStringList{"first", "middle"};
    QTest::newRow("3: middle, first, first") << 3 << QStringList{"middle", "first", "first"};
    QTest::newRow("3: current x3") << 3 << QStringList{"current", "current", "current"};
    QTest::newRow("3: first, then all") << 3 << QStringList{"first", "all"};
    QTest::newRow("3: exit") << 3 << QStringList{"exit"};
    QTest::newRow("5: first, middle, last, first")
        << 5 << QStringList{"first", "middle", "last", "first"};
    QTest::newRow("5: last x5") << 5 << QStringList{"last", "last", "last", "last", "last"};
    QTest::newRow("5: all") << 5 << QStringList{"all"};
    QTest::newRow("5: middle, exit") << 5 << QStringList{"middle", "exit"};
}

void TestDocuments::closeOrders()
{
    QFETCH(int, documents);
    QFETCH(QStringList, steps);
    App a;
    // QPointer turns null when its editor is deleted, which the count of live editors below relies
    // on.
    QList<QPointer<TvumoRichEdit>> editors;
    QStringList left; // the texts the tabs should hold, in tab order
    for (int i = 1; i <= documents; ++i) {
        if (i > 1)
            a.docs->WpBtnFileNewClick();
        a.type(QString("doc%1").arg(i));
        editors << a.docs->current();
        left << QString("doc%1").arg(i);
    }
    // PageControl1 holds one tab per document; setting its current index chooses what
    // WpBtnFileCloseClick closes.
    QTabWidget* tabs = a.s->form->page<WordsPage>()->PageControl1;
    test::MessageRecorder boxes(QMessageBox::No);
    bool exited = false;
    for (const QString& step : steps) {
        if (step == "exit") {
            // Closing the main window leaves the program; each changed document is asked about and
            // the No answers discard them.
            QVERIFY(a.s->form->close());
            exited = true;
            // After an exit or close-all the expected state is a single empty document.
            left = QStringList{QString()};
            continue;
        }
        if (step == "all") {
            QVERIFY(a.docs->closeAll());
            left = QStringList{QString()};
            continue;
        }
        // "current" keeps whichever tab is current, which after an earlier close is the first;
        // "middle" takes count / 2, index 1 of 3 tabs or 2 of 5.
        int index = tabs->currentIndex();
        if (step == "first")
            index = 0;
        else if (step == "last")
            index = a.docs->count() - 1;
        else if (step == "middle")
            index = a.docs->count() / 2;
        tabs->setCurrentIndex(index);
        QVERIFY(a.docs->WpBtnFileCloseClick());
        // Closing the last remaining tab leaves a fresh empty one. Traced for "5: first, middle,
        // last, first": doc1 goes, leaving doc2 to doc5; middle is 4 / 2 = 2, doc4; last removes
        // doc5; first removes doc2; doc3 remains.
        if (left.size() > 1)
            left.removeAt(index);
        else
            left = QStringList{QString()};
    }
    QStringList texts;
    for (int i = 0; i < a.docs->count(); ++i)
        texts << a.docs->editor(i)->toPlainText();
    QCOMPARE(texts, left);
    // The current editor is the first tab's after a close, and every closed one is gone.
    QCOMPARE(a.docs->current(), a.docs->editor(0));
    int alive = 0;
    for (const auto& e : editors)
        alive += e ? 1 : 0;
    // The editors still alive are exactly the open tabs, so every closed editor was deleted.
    QCOMPARE(alive, a.docs->count());
    // Each changed document was asked about once and the program never stopped on a box.
    for (const QString& text : boxes.texts())
        QVERIFY2(text.endsWith("Do you want to save the changes?"), qPrintable(text));
    if (exited) {
        QVERIFY(QDir(a.path() + "Backup").entryList(QDir::Files).isEmpty());
        QVERIFY(QFile::exists(a.path() + "proxies.txt"));
        QVERIFY(!a.s->dm->settings()->line(47).isEmpty());
    }
}

// After an abnormal end the restored documents and the empty one all close on Exit, and
// the close finishes its work.
void TestDocuments::exitWithRestoredBackups()
{
    App a;
    // Files named BK000001 and BK000002 in Backup are taken as leftovers of an abnormal end when
    // the next session starts.
    writeFile(a.path() + "Backup/BK000001", "restored one");
    writeFile(a.path() + "Backup/BK000002", "restored two");
    // The old session ends first so the new one starts over the folder with the backups in place.
    a.s.reset();
    a.start();
    // Two restored documents plus the empty one.
    QCOMPARE(a.docs->count(), 3);
    test::MessageRecorder boxes(QMessageBox::No);
    a.s->form->MnBtnExitClick();
    QVERIFY(!a.s->form->isVisible());
    // Only the two restored documents are asked about; the empty one is not.
    QCOMPARE(boxes.texts().size(), 2);
    // Ending normally removes the backup files.
    QCOMPARE(QDir(a.path() + "Backup").entryList(QDir::Files), QStringList());
    QVERIFY(QFile::exists(a.path() + "proxies.txt"));
    QVERIFY(!a.s->dm->settings()->line(47).isEmpty());
}

// A screen reader ticks the box through its toggle action, which never clicks it: the
// document must still be saved as plain text. Switching tabs shows each editor's flag
// without writing it to another editor.
void TestDocuments::textBoxFollowsItsStateHoweverItChanges()
{
    App a;
    a.type("plain words");
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(a.textBox());
    QVERIFY(box && box->actionInterface());
    // doAction toggles the box's state without any click, and the current editor's mode follows
    // anyway.
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(a.textBox()->isChecked());
    QVERIFY(a.docs->current()->plainTextMode());

    a.docs->WpBtnFileNewClick();
    a.type("rich words");
    // A new tab starts with the box clear rather than copied from the previous tab.
    QVERIFY(!a.textBox()->isChecked());
    QTabWidget* tabs = a.s->form->page<WordsPage>()->PageControl1;
    // Switching tabs sets the box from each editor's flag; going back and forth leaves both flags
    // as they were.
    tabs->setCurrentIndex(0);
    QVERIFY(a.textBox()->isChecked());
    tabs->setCurrentIndex(1);
    QVERIFY(!a.textBox()->isChecked());
    QVERIFY(a.docs->editor(0)->plainTextMode());
    QVERIFY(!a.docs->editor(1)->plainTextMode());

    tabs->setCurrentIndex(0);
    a.answerSave(a.path() + "Docs/words.vmd");
    QVERIFY(a.docs->WpBtnFileSaveClick());
    // Plain text is written even under a .vmd name, with no RTF around it.
    QCOMPARE(readFile(a.path() + "Docs/words.vmd"), QByteArray("plain words"));
    // And back: toggled off, the same document is written as rich text.
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!a.docs->current()->plainTextMode());
    // The document now has its file, and this second save writes RTF into it.
    QVERIFY(a.docs->WpBtnFileSaveClick());
    QVERIFY(readFile(a.path() + "Docs/words.vmd").startsWith("{\\rtf1"));
}

void TestDocuments::openFailureKeepsTheName()
{
    App a;
    const QString file = a.path() + "Docs/missing.vmd";
    a.docs->openDialog = [file](QWidget*, const QString&, const QString&) { return file; };
    test::MessageRecorder boxes;
    // The file does not exist: one error box appears, yet the tab takes the file's name and stays
    // empty and unmodified.
    a.docs->WpBtnFileOpenClick();
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Error);
    QCOMPARE(a.docs->caption(0), QString("missing.vmd"));
    QVERIFY(a.docs->current()->isEmpty());
    QVERIFY(!a.docs->current()->isModified());
}

void TestDocuments::goToLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("line");
    // "5" is past the three lines and "abc" is no number; both show one box and leave the caret at
    // 0.
    QTest::newRow("too far") << "5"
                             << "Only 3 lines in this document" << -1;
    QTest::newRow("not a number") << "abc"
                                  << "\"abc\"\r\nis not a valid Line Number" << -1;
    QTest::newRow("line 2") << "2"
                            << "" << 1;
}

void TestDocuments::goToLine()
{
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(int, line);
    App a;
    a.docs->current()->setPlainText("one\ntwo\nthree");
    // Stands in for the input box and always returns the row's value.
    a.docs->goToLineInput = [value](QWidget*) { return std::optional<QString>(value); };
    test::MessageRecorder boxes;
    // Clicking the position section asks for a line number.
    QTest::mouseClick(a.section(1), Qt::LeftButton);
    if (message.isEmpty()) {
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(a.docs->current()->textCursor().position(), 4);
        // The row's line is zero-based; the status shows it plus one, with the column counted from
        // 1.
        QCOMPARE(a.section(1)->text(), QString("Line %1  Col 1").arg(line + 1));
    } else {
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(a.docs->current()->textCursor().position(), 0);
    }
}

void TestDocuments::statusSections()
{
    App a;
    a.type("ab");
    // After "ab" the caret sits after two characters, shown as column 3 since columns count from
    // 1.
    QCOMPARE(a.section(1)->text(), QString("Line 1  Col 3"));
    // The font section shows the family at the caret.
    QCOMPARE(a.section(0)->text(), a.docs->current()->currentFont().family());
    // Clicking the date section inserts its text at the caret.
    QTest::mouseClick(a.section(5), Qt::LeftButton);
    QCOMPARE(a.docs->current()->toPlainText(), "ab" + a.section(5)->text());
    // Each click on the insert section toggles overwrite mode and the label with it.
    QTest::mouseClick(a.section(4), Qt::LeftButton);
    QCOMPARE(a.section(4)->text(), QString("OverWrite"));
    QVERIFY(a.docs->current()->overwriteMode());
    QTest::mouseClick(a.section(4), Qt::LeftButton);
    QCOMPARE(a.section(4)->text(), QString("Insert"));
}

void TestDocuments::formatMenu()
{
    App a;
    a.type("para");
    QMenu* menu = a.s->dm->WpMenu;
    auto* center = menu->findChild<QAction*>("Center1");
    auto* bullet = menu->findChild<QAction*>("Bullet1");
    QVERIFY(center && bullet);
    // Center1 centres the paragraph and shows as checked; Bullet1 puts it in a list and is checked
    // too.
    center->trigger();
    QCOMPARE(a.docs->current()->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    QVERIFY(center->isChecked());
    bullet->trigger();
    QVERIFY(a.docs->current()->textCursor().block().textList());
    QVERIFY(bullet->isChecked());
    // After Right1 the paragraph is no longer in a list, so choosing it also ends the bullet.
    menu->findChild<QAction*>("Right1")->trigger();
    QVERIFY(!a.docs->current()->textCursor().block().textList());
}

void TestDocuments::backupPassWritesChangedDocumentsInTabOrder()
{
    App a;
    a.type("one");
    a.docs->WpBtnFileNewClick();
    // setModified(false) marks the second document unchanged, so the pass writes nothing for it.
    a.docs->current()->setPlainText("not changed");
    a.docs->current()->setModified(false);
    a.docs->WpBtnFileNewClick();
    a.type("three");
    // The third document is in plain-text mode and the second tab is made current, to show how the
    // pass writes it and that the current tab is left alone.
    QTest::mouseClick(a.textBox(), Qt::LeftButton);
    a.s->form->page<WordsPage>()->PageControl1->setCurrentIndex(1);
    // A 1 ms interval fires the backup timer almost at once; QTRY_VERIFY polls until the last file
    // appears, then the timer is stopped.
    a.s->dm->TimerBackup->setInterval(1);
    a.s->dm->TimerBackup->start();
    QTRY_VERIFY(QFile::exists(a.path() + "Backup/BK000002"));
    a.s->dm->TimerBackup->stop();
    // Backups are numbered over changed documents only, in tab order: tab 0 becomes BK000001 and
    // tab 2 BK000002, with no file for the unchanged tab.
    QCOMPARE(QDir(a.path() + "Backup").entryList(QDir::Files),
             (QStringList{"BK000001", "BK000002"}));
    QTextDocument first;
    // The rich document is backed up as RTF, the plain-text one as its bare text.
    QVERIFY(rtf::read(readFile(a.path() + "Backup/BK000001"), &first));
    QCOMPARE(first.toPlainText(), QString("one"));
    QCOMPARE(readFile(a.path() + "Backup/BK000002"), QByteArray("three"));
    QCOMPARE(a.s->form->page<WordsPage>()->PageControl1->currentIndex(), 1);
}

void TestDocuments::backupsComeBackAfterAnAbnormalEnd()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    Store::createFresh(folder + "Data");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child runs on the offscreen platform, so it needs no display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    // The child is this test binary, which main sends to backupChild when it sees --backup-child.
    child.start(QCoreApplication::applicationFilePath(), {"--backup-child", folder});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    QDeadlineTimer deadline(60000);
    // Reads output until "ready" arrives, the minute runs out or the child stops; each wait lasts
    // at most half a second.
    while (!out.contains("ready") && !deadline.hasExpired() && child.state() == QProcess::Running)
        if (child.waitForReadyRead(500))
            out += child.readAllStandardOutput();
    // Once "ready" is seen the child gets SIGKILL, so no shutdown code runs and only the backups
    // it wrote survive; kill and pid_t come from POSIX.
    QVERIFY2(out.contains("ready"), out.constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(5000));

    test::MessageRecorder boxes;
    VumoSession s(folder);
    QVERIFY(s.start());
    s.form->show();
    Documents* d = s.form->documents;
    // The new session restores both backups in order and adds an empty untitled tab.
    QCOMPARE(d->count(), 3);
    QCOMPARE(d->editor(0)->toPlainText(), QString("first text"));
    QCOMPARE(d->editor(1)->toPlainText(), QString("second text"));
    QVERIFY(d->editor(2)->isEmpty());
    QCOMPARE(d->caption(2), QString("[Untitled]"));
    // Restoring shows no message box.
    QCOMPARE(boxes.texts(), QStringList());
}

void TestDocuments::normalCloseAsksForRestoredText()
{
    App a;
    writeFile(a.path() + "Backup/BK000001", "recovered");
    a.s.reset();
    a.start();
    // One restored document and the empty one; the restored text counts as changed.
    QCOMPARE(a.docs->count(), 2);
    QVERIFY(a.docs->editor(0)->isModified());
    test::MessageRecorder boxes(QMessageBox::Cancel);
    // Cancel stops the close, and the backup file stays.
    QVERIFY(!a.s->form->close());
    QCOMPARE(boxes.texts().size(), 1);
    // Nothing was thrown away.
    QVERIFY(QFile::exists(a.path() + "Backup/BK000001"));
    // Answering No discards the restored text, the close goes through and the backup file is
    // removed.
    boxes.setAnswer(QMessageBox::No);
    QVERIFY(a.s->form->close());
    QVERIFY(!QFile::exists(a.path() + "Backup/BK000001"));
}

void TestDocuments::printsInsideOneInchMargins()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    App a;
    a.type("Printed words");
    const QString pdf = a.path() + "out.pdf";
    QString title;
    // The print dialog hook turns the printer into a PDF writer and reports the dialog accepted.
    a.docs->printDialog = [&](QWidget*, QPrinter* p) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return true;
    };
    a.docs->WpBtnFilePrintClick();
    QProcess pt;
    // With -bbox, pdftotext writes an HTML page listing each word with its box in points.
    pt.start("pdftotext", {"-bbox", pdf, "-"});
    QVERIFY(pt.waitForFinished(20000));
    const QString html = QString::fromUtf8(pt.readAllStandardOutput());
    QVERIFY2(html.contains(">Printed<") && html.contains(">words<"), qPrintable(html));
    // The PDF's title is the document's caption.
    QVERIFY(html.contains("<title>[Untitled]</title>"));
    const QRegularExpression word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"");
    const auto m = word.match(html);
    QVERIFY(m.hasMatch());
    // One inch (72 pt) in from the page's edges, and no more.
    const double x = m.captured(1).toDouble(), y = m.captured(2).toDouble();
    // 72 points is one inch; the range starts at 71.5 to allow rounding and stops below 80 so a
    // wider margin fails.
    QVERIFY2(x >= 71.5 && x < 80, qPrintable(m.captured(1)));
    QVERIFY2(y >= 71.5 && y < 80, qPrintable(m.captured(2)));
}

void TestDocuments::marginUnits()
{
    TMargin m;
    // The default is 1440 twips, one inch.
    QCOMPARE(m.leftTwips(), 1440);
    m.setUnits(TMargin::muMillimeters);
    // In millimetres Left() reads 2540, hundredths of a millimetre for 25.4 mm.
    QCOMPARE(m.Left(), 2540);
    QCOMPARE(m.leftTwips(), 1440); // a change of unit leaves the twips
    m.setLeft(2540);
    QCOMPARE(m.leftTwips(), 1447); // 2540 * 57 / 100, truncated
    m.setUnits(TMargin::muInches);
    QCOMPARE(m.Left(), 1000);
    // Top, never set, still holds 1440 twips and reads 1000 in inches.
    QCOMPARE(m.Top(), 1000);
}

namespace
{

// Text "a", a drawing-object group and "b"; opened, the document reads "ab".
const QByteArray drawing = "{\\rtf1 a{\\shp{\\*\\shpinst x}}b\\par}";
// The same with a comment added after the drawing.
const QByteArray drawingAndComment =
    "{\\rtf1 a{\\shp{\\*\\shpinst x}}{\\*\\atnid A}{\\*\\annotation note}b\\par}";

// Opens the bytes as the file Docs/NAME into the current tab.
void openFile(App& a, const QString& name, const QByteArray& bytes)
{
    // The openDialog hook stays in place after the call and returns this file to any later open.
    const QString file = a.path() + "Docs/" + name;
    writeFile(file, bytes);
    a.docs->openDialog = [file](QWidget*, const QString&, const QString&) { return file; };
    a.docs->WpBtnFileOpenClick();
}

void addTable(TvumoRichEdit* e)
{
    QTextCursor c(e->document());
    c.movePosition(QTextCursor::End);
    // A one-row, two-column table goes at the end of the document with "cell" in its first cell.
    QTextTable* t = c.insertTable(1, 2);
    t->cellAt(0, 0).firstCursorPosition().insertText("cell");
}

QString question(const QString& what)
{
    // The exact text of the save-anyway question for the items named.
    return "This document holds " + what + " that Vumo Words cannot keep. Save anyway?";
}

} // namespace

void TestDocuments::saveAnywayQuestion_data()
{
    QTest::addColumn<QStringList>("what");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << QStringList{"drawing objects"} << question("drawing objects");
    QTest::newRow("two") << QStringList{"drawing objects", "comments"}
                         << question("drawing objects and comments");
    QTest::newRow("three") << QStringList{"OLE objects", "form fields", "revision marks"}
                           << question("OLE objects, form fields and revision marks");
}

void TestDocuments::saveAnywayQuestion()
{
    QFETCH(QStringList, what);
    QFETCH(QString, text);
    // The items are joined as a list: one alone, two with " and ", three with commas and " and "
    // before the last.
    QCOMPARE(Documents::saveAnywayQuestion(what), text);
}

// A document is opened (an .rtf file, or a new one), maybe given a table, inserted into and
// switched to plain text, changed, then saved twice. The first save asks when it would drop
// something; the second never asks once the first was allowed.
void TestDocuments::saveAsksBeforeDroppingContent_data()
{
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<bool>("table");
    QTest::addColumn<QByteArray>("insert");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("asked");
    QTest::newRow("drawing, No") << drawing << false << QByteArray() << false
                                 << int(QMessageBox::No) << question("drawing objects");
    QTest::newRow("drawing, Yes") << drawing << false << QByteArray() << false
                                  << int(QMessageBox::Yes) << question("drawing objects");
    // A drawing and a comment from the opened file are named together in one question.
    QTest::newRow("drawing and comment as plain text")
        << drawingAndComment << false << QByteArray() << true << int(QMessageBox::Yes)
        << question("drawing objects and comments");
    QTest::newRow("table as plain text, No") << QByteArray() << true << QByteArray() << true
                                             << int(QMessageBox::No) << question("tables");
    QTest::newRow("table as plain text, Yes") << QByteArray() << true << QByteArray() << true
                                              << int(QMessageBox::Yes) << question("tables");
    QTest::newRow("drawing and table as plain text")
        << drawing << true << QByteArray() << true << int(QMessageBox::Yes)
        << question("drawing objects and tables");
    QTest::newRow("inserted file with a comment")
        << QByteArray("{\\rtf1 plain\\par}") << false
        << QByteArray("{\\rtf1 x{\\*\\atnid A}{\\*\\annotation note}\\par}") << false
        << int(QMessageBox::No) << question("comments");
    // RTF keeps tables, so a table saved as RTF asks nothing.
    QTest::newRow("table as RTF") << QByteArray() << true << QByteArray() << false
                                  << int(QMessageBox::No) << QString();
    // Bold text going to plain text asks nothing.
    QTest::newRow("nothing unkept") << QByteArray("{\\rtf1 {\\b bold}\\par}") << false
                                    << QByteArray() << true << int(QMessageBox::No) << QString();
}

void TestDocuments::saveAsksBeforeDroppingContent()
{
    QFETCH(QByteArray, open);
    QFETCH(bool, table);
    QFETCH(QByteArray, insert);
    QFETCH(bool, plain);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    App a;
    // The first tab is still empty, so the file opens into it.
    if (!open.isEmpty())
        openFile(a, "in.rtf", open);
    if (table)
        addTable(a.docs->current());
    if (!insert.isEmpty()) {
        const QString file = a.path() + "Docs/insert.rtf";
        writeFile(file, insert);
        a.docs->openDialog = [file](QWidget*, const QString&, const QString&) { return file; };
        // Insert File takes its file from the same openDialog hook as Open.
        a.docs->InsertFile1Click();
    }
    if (plain)
        QTest::mouseClick(a.textBox(), Qt::LeftButton);
    a.type("typed");
    const QString out = a.path() + "Docs/out.vmd";
    a.answerSave(out);
    test::MessageRecorder boxes{QMessageBox::StandardButton(answer)};
    // Only a question answered No refuses the save.
    const bool refused = !asked.isEmpty() && answer == QMessageBox::No;
    QCOMPARE(a.docs->WpBtnFileSaveClick(), !refused);
    QCOMPARE(boxes.texts(), asked.isEmpty() ? QStringList() : QStringList{asked});
    if (!asked.isEmpty())
        QCOMPARE(boxes.boxes().first().kind, msg::Kind::Confirmation);
    // A refused save writes no file and leaves the document modified.
    QCOMPARE(QFile::exists(out), !refused);
    QCOMPARE(a.docs->current()->isModified(), refused);
    if (refused)
        return;
    // Once allowed, the written form still follows the box.
    QCOMPARE(rtf::isRtf(readFile(out)), !plain);
    // Allowed once, the tab does not ask again.
    boxes.clear();
    a.type("more");
    QVERIFY(a.docs->WpBtnFileSaveClick());
    // The second save asks nothing.
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(readFile(out).contains("more"));
}

// A save refused at the question stops the close of its tab and the exit of the program;
// allowed, the tab closes and the next document in it starts afresh.
void TestDocuments::refusedSaveStopsCloseAndExit_data()
{
    QTest::addColumn<bool>("exit");
    QTest::addColumn<int>("answer");
    QTest::newRow("close, No") << false << int(QMessageBox::No);
    QTest::newRow("close, Yes") << false << int(QMessageBox::Yes);
    QTest::newRow("exit, No") << true << int(QMessageBox::No);
    QTest::newRow("exit, Yes") << true << int(QMessageBox::Yes);
}

void TestDocuments::refusedSaveStopsCloseAndExit()
{
    QFETCH(bool, exit);
    QFETCH(int, answer);
    App a;
    openFile(a, "in.rtf", drawing);
    a.type("typed");
    const QString out = a.path() + "Docs/out.vmd";
    a.answerSave(out);
    test::MessageRecorder boxes;
    // "Save the changes?" Yes, then the answer to "Save anyway?".
    boxes.setAnswers({QMessageBox::Yes, QMessageBox::StandardButton(answer)});
    // Closing the tab and closing the window both go through the same two questions.
    const bool closed = exit ? a.s->form->close() : a.docs->WpBtnFileCloseClick();
    QCOMPARE(boxes.texts(), (QStringList{"in.rtf has been changed.\r\nDo you want to save the "
                                         "changes?",
                                         question("drawing objects")}));
    // Only Yes to the second question lets the save, and with it the close or exit, go through.
    QCOMPARE(closed, answer == QMessageBox::Yes);
    QCOMPARE(QFile::exists(out), closed);
    // The window hides only when an exit went through.
    QCOMPARE(a.s->form->isVisible(), !(exit && closed));
    if (!closed) {
        QCOMPARE(a.docs->caption(0), QString("in.rtf"));
        // The opened text was "ab" with the caret at its start, so typing gives "typedab".
        QCOMPARE(a.docs->current()->toPlainText(), QString("typedab"));
        QVERIFY(a.docs->current()->isModified());
        return;
    }
    if (exit)
        return;
    // The empty tab left holds a new document: nothing of the old one is left to ask about.
    boxes.clear();
    // New text in the tab left behind: no question, since the drawing went with the old document.
    a.type("new");
    QVERIFY(a.docs->WpBtnFileSaveClick());
    QCOMPARE(boxes.texts(), QStringList());
}

// Nobody is there to answer a backup: it never asks and keeps what plain text would drop.
void TestDocuments::backupsKeepEverythingWithoutAsking()
{
    App a;
    openFile(a, "in.rtf", drawing);
    a.type("one");
    a.docs->WpBtnFileNewClick();
    a.type("two");
    addTable(a.docs->current());
    QTest::mouseClick(a.textBox(), Qt::LeftButton);
    test::MessageRecorder boxes(QMessageBox::No);
    // Backups ask nothing even with No as the prepared answer.
    a.docs->backupPass();
    QCOMPARE(boxes.texts(), QStringList());
    QTextDocument first, second;
    QVERIFY(rtf::read(readFile(a.path() + "Backup/BK000001"), &first));
    // The drawing document's backup is RTF with "one" typed before "ab".
    QCOMPARE(first.toPlainText(), QString("oneab"));
    // The second document is in plain-text mode yet holds a table, and its backup is RTF that
    // keeps the table's text.
    QVERIFY(rtf::read(readFile(a.path() + "Backup/BK000002"), &second));
    QVERIFY2(second.toPlainText().contains("two") && second.toPlainText().contains("cell"),
             qPrintable(second.toPlainText()));
}

// The clipboard holds the forms given; the editor holds "<>" with the caret between.
void TestDocuments::pasteReadsRichText_data()
{
    QTest::addColumn<QString>("rtfForm");
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("bold"); // the one bold character's position, or -1
    const QByteArray rtf = "{\\rtf1 x{\\b y}z}";
    // text/rtf wins over HTML and text; position 2 is the bold "y" in "<xyz>".
    QTest::newRow("text/rtf before HTML and text") << "text/rtf" << rtf << "<p>HTML</p>"
                                                   << "TEXT" << false << "<xyz>" << 2;
    QTest::newRow("application/rtf") << "application/rtf" << rtf << ""
                                     << "TEXT" << false << "<xyz>" << 2;
    QTest::newRow("text/richtext") << "text/richtext" << rtf << ""
                                   << "" << false << "<xyz>" << 2;
    QTest::newRow("HTML only") << "" << QByteArray() << "x<b>y</b>z"
                               << "" << false << "<xyz>" << 2;
    // Data under an RTF form that is not RTF is passed over for the plain text.
    QTest::newRow("form named RTF that is not") << "text/rtf" << QByteArray("<b>no</b>") << ""
                                                << "TEXT" << false << "<TEXT>" << -1;
    // In plain-text mode the text form wins even when RTF and HTML are there.
    QTest::newRow("plain-text mode takes the text") << "text/rtf" << rtf << "x<b>y</b>z"
                                                    << "TEXT" << true << "<TEXT>" << -1;
    // With only RTF, plain-text mode takes its characters but drops the bold.
    QTest::newRow("plain-text mode, RTF only") << "text/rtf" << rtf << ""
                                               << "" << true << "<xyz>" << -1;
    QTest::newRow("plain text only") << "" << QByteArray() << ""
                                     << "TEXT" << false << "<TEXT>" << -1;
    // An empty result sends the check to the table branch, which looks at structure rather than an
    // exact string.
    QTest::newRow("RTF table") << "text/rtf"
                               << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000 a\\cell "
                                             "{\\b b}\\cell\\row}")
                               << ""
                               << "a b" << false << "" << -1;
}

void TestDocuments::pasteReadsRichText()
{
    QFETCH(QString, rtfForm);
    QFETCH(QByteArray, rtf);
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(bool, plain);
    QFETCH(QString, result);
    QFETCH(int, bold);
    TvumoRichEdit e;
    e.setPlainTextMode(plain);
    e.setPlainText("<>");
    QTextCursor c = e.textCursor();
    // The caret goes between "<" and ">", where the paste lands.
    c.setPosition(1);
    e.setTextCursor(c);
    // setMimeData takes ownership of md, so it is not deleted here.
    auto* md = new QMimeData;
    if (!rtfForm.isEmpty())
        md->setData(rtfForm, rtf);
    if (!html.isEmpty())
        md->setHtml(html);
    if (!text.isEmpty())
        md->setText(text);
    QGuiApplication::clipboard()->setMimeData(md);
    e.paste();
    const QString got = e.toPlainText();
    if (result.isEmpty()) {
        // A table: its cells' text and formatting come in, whatever holds them.
        QVERIFY2(got.contains('a') && got.contains('b'), qPrintable(got));
        QTextCursor at(e.document());
        at.setPosition(int(got.indexOf('b')) + 1);
        QVERIFY(at.charFormat().fontWeight() >= QFont::Bold);
        QTextTable* table = nullptr;
        for (QTextFrame* f : e.document()->rootFrame()->childFrames())
            if ((table = qobject_cast<QTextTable*>(f)))
                break;
        QVERIFY2(table, qPrintable(got));
        QCOMPARE(table->rows(), 1);
        QCOMPARE(table->columns(), 2);
        QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), QString("a"));
        QCOMPARE(table->cellAt(0, 1).firstCursorPosition().block().text(), QString("b"));
        return;
    }
    QCOMPARE(got, result);
    // Skips "<" at 0 and the final ">": each position between is bold only where the row says.
    for (int i = 1; i + 1 < got.size(); ++i) {
        QTextCursor at(e.document());
        at.setPosition(i + 1); // the format of the character before the position
        QCOMPARE(at.charFormat().fontWeight() >= QFont::Bold, i == bold);
    }
}

// RTF pasted into a full document comes in only as far as the room left.
void TestDocuments::pasteLimitsRichTextToMaxLength()
{
    TvumoRichEdit e;
    // Leaves room for two more characters.
    e.setPlainText(QString(TvumoRichEdit::MaxLength - 2, 'a'));
    e.moveCursor(QTextCursor::Start);
    auto* md = new QMimeData;
    md->setData("text/rtf", "{\\rtf1 {\\b xyz}}");
    QGuiApplication::clipboard()->setMimeData(md);
    // Only "xy" of the bold "xyz" fits.
    e.paste();
    // characterCount includes the document's closing paragraph separator, hence the minus one.
    QCOMPARE(e.document()->characterCount() - 1, TvumoRichEdit::MaxLength);
    QCOMPARE(e.toPlainText().left(3), QString("xya"));
    QCOMPARE(e.toPlainText().count('a'), TvumoRichEdit::MaxLength - 2);
}

void TestDocuments::copyOffersRtf_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bold");
    QTest::newRow("all") << 0 << 4 << "wxyz" << 2;
    // From position 2 the bold "y" comes first, index 0 of the copied text.
    QTest::newRow("from the bold character") << 2 << 4 << "yz" << 0;
    QTest::newRow("before it") << 0 << 2 << "wx" << -1;
}

void TestDocuments::copyOffersRtf()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    QFETCH(int, bold);
    TvumoRichEdit e;
    // Loads "wxyz" with "y" bold.
    e.loadFromBytes("{\\rtf1 wx{\\b y}z}");
    QTextCursor c = e.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    e.setTextCursor(c);
    // The copy offers RTF, HTML and plain text together.
    e.copy();
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    QVERIFY(md);
    QVERIFY2(md->hasFormat("text/rtf") && md->hasHtml() && md->hasText(),
             qPrintable(md->formats().join(' ')));
    QCOMPARE(md->text(), text);
    QTextDocument back;
    // The RTF reads back to the same text, with the bold index counted from the selection's start.
    QVERIFY(rtf::read(md->data("text/rtf"), &back));
    QCOMPARE(back.toPlainText(), text);
    for (int i = 0; i < text.size(); ++i) {
        QTextCursor at(&back);
        at.setPosition(i + 1);
        QCOMPARE(at.charFormat().fontWeight() >= QFont::Bold, i == bold);
    }
}

// A copied picture comes out with its own bytes: the document keeps pictures apart from the
// text the selection holds.
void TestDocuments::copyKeepsPictures()
{
    QFile png(QStringLiteral(VUMO_TEST_DATA "/rtf/interop-picture.png"));
    QVERIFY(png.open(QIODevice::ReadOnly));
    const QByteArray bytes = png.readAll();
    TvumoRichEdit e;
    // The PNG bytes go in as hex inside a \pict group with goal sizes 600 by 450 twips.
    e.loadFromBytes("{\\rtf1 see {\\pict\\pngblip\\picwgoal600\\pichgoal450 " + bytes.toHex() +
                    "} here\\par}");
    e.selectAll();
    e.copy();
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    QVERIFY(md && md->hasFormat("text/rtf"));
    QTextDocument back;
    QVERIFY(rtf::read(md->data("text/rtf"), &back));
    QStringList names;
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                // The 600-twip goal width comes out as 40.
                QCOMPARE(f.width(), 40.0);
                names << f.name();
            }
    QCOMPARE(names.size(), 1);
    // keptPicture returns the original PNG bytes, byte for byte, under the image's name.
    QCOMPARE(rtf::keptPicture(&back, names[0]), bytes);
}

int main(int argc, char** argv)
{
    // A custom main rather than QTEST_MAIN, so the same binary can run as the backup child.
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--backup-child");
    // "--backup-child" must be followed by the folder; without both, the tests run as usual.
    if (at >= 0 && at + 1 < args.size())
        return backupChild(args[at + 1]);
    TestDocuments t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_documents.moc"
