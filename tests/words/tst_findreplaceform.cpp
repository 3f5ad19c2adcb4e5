// The find and replace window on the Words page: one window for the whole run that keeps its
// texts, its buttons following the search text, the steps through its buttons on the current
// editor (also after a tab switch), "Start at Top" working once, and Replace All as one undo
// step.
#include "app/mnform.h"
#include "app/startup.h"
#include "controls.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "words/documents.h"
#include "words/findreplaceform.h"
#include "words/vumorichedit.h"
#include "words/wordspage.h"

#include <memory>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vumo;
using test::child;

namespace
{

// The whole program on a fresh store, its window shown on the Words page.
struct App {
    // The folder is declared before the session so that it is built first and destroyed last,
    // after the session that uses the store inside it.
    QTemporaryDir dir;
    std::unique_ptr<VumoSession> s;
    // This stays null when the session fails to start; each test checks it or uses it, so a failed
    // start shows up as a failure rather than as missing windows.
    Documents* docs = nullptr;
    App()
    {
        // A fresh store is created in "Data" before the session is given the folder with a
        // trailing slash.
        Store::createFresh(dir.path() + "/Data");
        s = std::make_unique<VumoSession>(dir.path() + '/');
        if (!s->start())
            return;
        s->form->show();
        s->form->showTab(MnTab::Words);
        docs = s->form->documents;
    }
    // The window is looked up among the main form's children, so the size of this list counts how
    // many find and replace windows have been built.
    QList<TFindReplaceForm*> forms() const { return s->form->findChildren<TFindReplaceForm*>(); }
    // Clicks "Search / Replace" and returns the window it shows.
    TFindReplaceForm* open()
    {
        s->form->page<WordsPage>()->findChild<QToolButton*>("WpBtnReplace")->click();
        // value(0) returns null when the click built no window, so a test can QVERIFY the result
        // instead of crashing on an empty list.
        return forms().value(0);
    }
    // Text in the current editor, the caret at pos.
    void setText(const QString& text, int pos = 0)
    {
        TvumoRichEdit* e = docs->current();
        // Replacing the text and then placing a plain cursor leaves nothing selected; pos must lie
        // within the new text, for example 7 for the end of "cat cat".
        e->setPlainText(text);
        QTextCursor c = e->textCursor();
        c.setPosition(pos);
        e->setTextCursor(c);
    }
};

// Every accessor looks its child up again by object name, so a renamed control fails in child()
// rather than here.
struct Form {
    TFindReplaceForm* w;
    QLineEdit* find() const { return child<QLineEdit>(w, "FEdit"); }
    QLineEdit* replace() const { return child<QLineEdit>(w, "REdit"); }
    QPushButton* button(const char* name) const { return child<QPushButton>(w, name); }
    QCheckBox* box(const char* name) const { return child<QCheckBox>(w, name); }
};

// The selection is written as "start:text", so "cat" selected at offset 2 gives "2:cat", and a
// bare caret gives its position followed by an empty text.
QString selection(const TvumoRichEdit* e)
{
    const QTextCursor c = e->textCursor();
    return QStringLiteral("%1:%2").arg(c.selectionStart()).arg(c.selectedText());
}

} // namespace

class TestFindReplaceForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oneWindowKeepingItsTexts();
    void buttonsFollowTheSearchText();
    void findAndReplaceThroughTheButtons();
    void replaceAllIsOneUndoStep();
    void startAtTopWorksOnce();
    void actsOnTheCurrentEditorAfterATabSwitch();
};

// Built at the first click, then the same window, only hidden and shown again.
void TestFindReplaceForm::oneWindowKeepingItsTexts()
{
    App a;
    QVERIFY(a.docs);
    QVERIFY(a.forms().isEmpty());
    Form f{a.open()};
    QVERIFY(f.w);
    QVERIFY(f.w->isVisible());
    QVERIFY(!f.w->isModal());
    QVERIFY(f.w->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(f.w->caption(), QString("Find / Replace"));
    // Focus starts in the Find field, so typing goes straight into the search text.
    QCOMPARE(f.w->focusWidget(), f.find());
    QStringList captions;
    for (const char* n : {"BtnFindNext", "BtnReplace", "BtnReplaceAll", "BtnCancel"})
        captions << f.button(n)->text();
    for (const char* n : {"mcase", "wword", "starttop", "searchup"})
        captions << f.box(n)->text();
    // "Match Case " keeps its trailing space; the comparison is exact.
    QCOMPARE(captions, (QStringList{"Find Next", "Replace", "Replace All", "Cancel", "Match Case ",
                                    "Whole Word", "Start at Top", "Search Up"}));
    QStringList labels;
    // Only labels with a buddy are collected, which leaves out any other text on the window.
    for (QLabel* l : f.w->findChildren<QLabel*>())
        if (l->buddy())
            labels << l->text();
    QCOMPARE(labels, (QStringList{"Find:", "Replace with:"}));

    f.find()->setText("cat");
    f.replace()->setText("dog");
    f.box("wword")->setChecked(true);
    f.button("BtnCancel")->click();
    QVERIFY(!f.w->isVisible());
    Form g{a.open()};
    // The second click returns the same object, which is what keeps the typed texts and the ticked
    // box.
    QCOMPARE(g.w, f.w);
    QCOMPARE(a.forms().size(), 1);
    QVERIFY(g.w->isVisible());
    QCOMPARE(g.find()->text(), QString("cat"));
    QCOMPARE(g.replace()->text(), QString("dog"));
    QVERIFY(g.box("wword")->isChecked());
    // The close box hides it too; it is not freed.
    g.w->close();
    QCOMPARE(a.forms().size(), 1);
    QCOMPARE(a.open(), f.w);
}

void TestFindReplaceForm::buttonsFollowTheSearchText()
{
    App a;
    Form f{a.open()};
    const auto enabled = [&] {
        QList<bool> out;
        for (const char* n : {"BtnFindNext", "BtnReplace", "BtnReplaceAll", "BtnCancel"})
            out << f.button(n)->isEnabled();
        return out;
    };
    // With an empty search text the three action buttons are off; Cancel is on in every case
    // checked here.
    QCOMPARE(enabled(), (QList<bool>{false, false, false, true}));
    QTest::keyClicks(f.find(), "a");
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true}));
    QTest::keyClick(f.find(), Qt::Key_Backspace);
    QCOMPARE(enabled(), (QList<bool>{false, false, false, true}));
    // An empty replacement does not matter.
    f.find()->setText("x");
    f.replace()->clear();
    QCOMPARE(enabled(), (QList<bool>{true, true, true, true}));
}

void TestFindReplaceForm::findAndReplaceThroughTheButtons()
{
    test::MessageRecorder boxes;
    App a;
    a.setText("a cat and a Cat");
    TvumoRichEdit* e = a.docs->current();
    Form f{a.open()};
    // Match Case is off, so "CAT" matches "cat" at 2 and then "Cat" at 12 in "a cat and a Cat".
    f.find()->setText("CAT");
    f.button("BtnFindNext")->click();
    QCOMPARE(selection(e), QString("2:cat"));
    f.button("BtnFindNext")->click();
    QCOMPARE(selection(e), QString("12:Cat"));
    QVERIFY(!e->isModified());
    f.button("BtnFindNext")->click();
    // A third search past the last match shows the not-found message, which quotes the text in
    // lower case when Match Case is off.
    QCOMPARE(boxes.texts(), QStringList{"\"cat\" cannot be found"});
    QCOMPARE(e->toPlainText(), QString("a cat and a Cat"));

    // Replace: the occurrence selected goes, the next is selected; the replacement as typed.
    boxes.clear();
    // Without Start at Top the search would begin after the last match at 12 and find nothing
    // again.
    f.box("starttop")->setChecked(true);
    f.button("BtnFindNext")->click();
    QCOMPARE(selection(e), QString("2:cat"));
    f.replace()->setText("Dog");
    // Replace swaps the selected "cat" for "Dog", keeping its capital, and then selects the next
    // match.
    f.button("BtnReplace")->click();
    QCOMPARE(e->toPlainText(), QString("a Dog and a Cat"));
    QCOMPARE(selection(e), QString("12:Cat"));
    // The second Replace changes the last match, and the search that follows finds nothing and
    // shows the message.
    f.button("BtnReplace")->click();
    QCOMPARE(e->toPlainText(), QString("a Dog and a Dog"));
    QCOMPARE(boxes.texts(), QStringList{"\"cat\" cannot be found"});
    QVERIFY(e->isModified());

    // Match Case and Search Up from the boxes.
    boxes.clear();
    f.find()->setText("Dog");
    f.box("mcase")->setChecked(true);
    f.box("searchup")->setChecked(true);
    // Searching up from the caret after the last "Dog" finds 12 first, then 2.
    f.button("BtnFindNext")->click();
    QCOMPARE(selection(e), QString("12:Dog"));
    f.button("BtnFindNext")->click();
    QCOMPARE(selection(e), QString("2:Dog"));
    f.find()->setText("DOG");
    f.button("BtnFindNext")->click();
    // With Match Case on, the message uses a shorter wording and quotes the text as typed.
    QCOMPARE(boxes.texts(), QStringList{"\"DOG\" not found"});
}

void TestFindReplaceForm::replaceAllIsOneUndoStep()
{
    test::MessageRecorder boxes;
    App a;
    const QString text = "the cat; The other cat, the end";
    a.setText(text);
    TvumoRichEdit* e = a.docs->current();
    // The undo history and modified flag are reset, so the checks after undo() prove that Replace
    // All left exactly one step.
    e->document()->clearUndoRedoStacks();
    e->setModified(false);
    Form f{a.open()};
    f.find()->setText("the");
    f.replace()->setText("a");
    // The handler is called directly to read its count: "the", "The", the "the" inside "other" and
    // the last "the" make 4.
    QCOMPARE(f.w->BtnReplaceAllClick(), 4);
    QCOMPARE(e->toPlainText(), QString("a cat; a oar cat, a end"));
    QCOMPARE(boxes.texts(), QStringList{"\"the\" cannot be found"});
    QVERIFY(e->isModified());
    e->undo();
    QCOMPARE(e->toPlainText(), text);
    // One undo restores the whole text and leaves nothing more to undo.
    QVERIFY(!e->document()->isUndoAvailable());

    // Through the button, whole words only: "other" keeps its letters.
    boxes.clear();
    // With Whole Word on, "other" is skipped, so only 3 of the 4 matches change; Start at Top
    // makes the search begin at offset 0.
    f.box("wword")->setChecked(true);
    f.box("starttop")->setChecked(true);
    f.button("BtnReplaceAll")->click();
    QCOMPARE(e->toPlainText(), QString("a cat; a other cat, a end"));
    QCOMPARE(boxes.texts(), QStringList{"\"the\" cannot be found"});
    QVERIFY(!f.box("starttop")->isChecked());
    // The screenshot is taken only when this environment variable names a folder.
    if (const char* dir = getenv("VUMO_SHOTS")) {
        QTest::qWait(200);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) +
                                                             "/letterfind-replaceall.png");
    }
}

void TestFindReplaceForm::startAtTopWorksOnce()
{
    test::MessageRecorder boxes;
    App a;
    // The caret starts at 7, the end of "cat cat", so only Start at Top can find the first "cat".
    a.setText("cat cat", 7);
    TvumoRichEdit* e = a.docs->current();
    Form f{a.open()};
    f.find()->setText("cat");
    f.box("starttop")->setChecked(true);
    f.button("BtnFindNext")->click();
    QCOMPARE(selection(e), QString("0:cat"));
    QVERIFY(!f.box("starttop")->isChecked());
    // Start at Top was cleared, so this search continues after offset 3 and finds the second "cat"
    // at 4.
    f.button("BtnFindNext")->click();
    QCOMPARE(selection(e), QString("4:cat"));
    QVERIFY(boxes.texts().isEmpty());
    // Nothing found still uses the box up, and it is clear while the not-found box shows.
    f.box("starttop")->setChecked(true);
    f.find()->setText("dog");
    QStringList shown;
    // The handler records the box's state at the moment the message is shown and answers OK, so
    // the run does not stop on a real box.
    msg::setHandler([&](QWidget*, msg::Kind, const QString&, const QString& text, msg::Buttons) {
        shown << text + (f.box("starttop")->isChecked() ? " (ticked)" : "");
        return msg::Button(QMessageBox::Ok);
    });
    f.button("BtnFindNext")->click();
    QVERIFY(!f.box("starttop")->isChecked());
    QCOMPARE(shown, QStringList{"\"dog\" cannot be found"});
}

void TestFindReplaceForm::actsOnTheCurrentEditorAfterATabSwitch()
{
    test::MessageRecorder boxes;
    App a;
    a.setText("first tab words");
    TvumoRichEdit* first = a.docs->current();
    Form f{a.open()};
    f.find()->setText("words");
    f.button("BtnFindNext")->click();
    QCOMPARE(selection(first), QString("10:words"));

    // The new document becomes current, so setText on the next line fills the second editor, not
    // the first.
    a.docs->WpBtnFileNewClick();
    TvumoRichEdit* second = a.docs->current();
    QVERIFY(second != first);
    a.setText("more words here");
    f.replace()->setText("text");
    f.box("starttop")->setChecked(true);
    // Replace All changes only the current editor; the unchanged first editor shows it did not act
    // on the editor used earlier.
    f.button("BtnReplaceAll")->click();
    QCOMPARE(second->toPlainText(), QString("more text here"));
    QCOMPARE(first->toPlainText(), QString("first tab words"));

    // Back on the first tab by its tab: the window follows.
    a.s->form->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    QCOMPARE(a.docs->current(), first);
    f.box("starttop")->setChecked(true);
    f.button("BtnReplace")->click(); // nothing selected: finds first
    // The second click replaces the match the first click selected.
    f.button("BtnReplace")->click();
    QCOMPARE(first->toPlainText(), QString("first tab text"));
    QCOMPARE(second->toPlainText(), QString("more text here"));
}

QTEST_MAIN(TestFindReplaceForm)
#include "tst_findreplaceform.moc"
