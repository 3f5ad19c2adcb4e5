// Find and replace in the document editor: where a step starts, what counts as an occurrence
// (case, whole words, long texts), what Replace and Replace All change, and the not-found texts.
#include "core/messages.h"
#include "words/findreplace.h"
#include "words/vumorichedit.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using namespace vumo;

namespace
{

// Bit values summed in the data rows. Zero means a downward search from the caret, with case
// folded and no whole-word test; for example, Up | Top is 12.
constexpr int MatchCase = 1, WholeWord = 2, Up = 4, Top = 8;

// Each FindOptions field is set from its own bit, so optionsOf(12) sets searchUp and startAtTop
// and leaves matchCase and wholeWord false.
FindOptions optionsOf(int flags)
{
    FindOptions o;
    o.matchCase = flags & MatchCase;
    o.wholeWord = flags & WholeWord;
    o.searchUp = flags & Up;
    o.startAtTop = flags & Top;
    return o;
}

// Text with "\n" between paragraphs and U+2028 for line breaks; the selection from anchor to
// position.
void setUp(TvumoRichEdit& e, const QString& text, int anchor, int position)
{
    e.setPlainText(text);
    QTextCursor c = e.textCursor();
    // Setting the anchor first and then the position with KeepAnchor lets a row give a backward
    // selection; for example, anchor 5 and position 2 select "cat" with the caret at 2.
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    // The cursor is a copy, so it must be handed back; moving the local cursor alone would leave
    // the editor's selection unchanged.
    e.setTextCursor(c);
}

// The boxes shown, answered at once.
struct Boxes {
    Boxes()
    {
        // The handler records every message text and answers Ok at once, so no modal box stops the
        // run. It captures this, so texts land in the Boxes that installed it.
        msg::setHandler(
            [this](QWidget*, msg::Kind, const QString&, const QString& text, msg::Buttons) {
                texts << text;
                return QMessageBox::Ok;
            });
    }
    // Installing an empty handler on destruction keeps later messages from reaching the destroyed
    // object's this.
    ~Boxes() { msg::setHandler({}); }
    QStringList texts;
};

// 220 dots put a following forty at positions 220 to 259, so it spans the positions 225 and 250
// named in the rows.
const QString filler220 = QString(220, QLatin1Char('.'));
// Exactly 40 characters long, so in the across text the match runs from 220 to 260.
const QString forty = QStringLiteral("the quick brown fox jumps over a lazy do");

// Appends "word0 ", "word1 " and so on until there are at least 300 characters, then cuts to
// exactly 300, so the end may fall inside a word. Each call builds the same string, which the rows
// rely on when they search longText for it.
QString longPhrase()
{
    QString s;
    for (int i = 0; s.size() < 300; ++i)
        s += QStringLiteral("word%1 ").arg(i);
    return s.left(300);
}

} // namespace

// QtTest runs each *_data slot to build named rows, then runs the matching slot once per row.
class TestFindReplace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findNext_data();
    void findNext();
    void positionsAfterTables();
    void replaceNext_data();
    void replaceNext();
    void replaceAll_data();
    void replaceAll();
};

void TestFindReplace::findNext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("found"); // start of the selected match, -1 for none
    QTest::addColumn<QString>("message");

    // Matches start at 2 and 12 and end at 5 and 15; most rows below are traced against these four
    // numbers.
    const QString cats = QStringLiteral("a cat and a cat");
    QTest::newRow("down from the caret") << cats << 0 << 0 << "cat" << 0 << 2 << "";
    // A down search starts at the caret, so a caret at 3 skips the cat at 2 and finds the one at
    // 12.
    QTest::newRow("down from a caret inside a match") << cats << 3 << 3 << "cat" << 0 << 12 << "";
    QTest::newRow("down past a selection that is the search text")
        << cats << 2 << 5 << "cat" << 0 << 12 << "";
    QTest::newRow("down past a backward selection that is the search text")
        << cats << 5 << 2 << "cat" << 0 << 12 << "";
    // Positions 2 to 4 select "ca", which is not the search text, so the search starts at the
    // selection start and finds the cat at 2.
    QTest::newRow("down from the start of another selection")
        << cats << 2 << 4 << "cat" << 0 << 2 << "";
    // There is no wrap: from 12..15 nothing remains below. Downward failures say "cannot be
    // found"; upward ones say "not found".
    QTest::newRow("down: nothing after the last one")
        << cats << 12 << 15 << "cat" << 0 << -1 << "\"cat\" cannot be found";
    // Top ignores the selection and searches from position 0.
    QTest::newRow("start at top") << cats << 12 << 15 << "cat" << Top << 2 << "";
    QTest::newRow("up from the caret at the end") << cats << 15 << 15 << "cat" << Up << 12 << "";
    QTest::newRow("up from a selection that is the search text")
        << cats << 12 << 15 << "cat" << Up << 2 << "";
    // With the caret at 5, the cat at 2..5 ends exactly at it and counts. With the caret at 4,
    // that cat would end past the caret, and nothing else lies above.
    QTest::newRow("up: a match may end at the caret") << cats << 5 << 5 << "cat" << Up << 2 << "";
    QTest::newRow("up: not one that ends past the caret")
        << cats << 4 << 4 << "cat" << Up << -1 << "\"cat\" not found";
    // Up together with Top searches above position 0, where nothing can be.
    QTest::newRow("up from the top")
        << cats << 15 << 15 << "cat" << (Up | Top) << -1 << "\"cat\" not found";

    // The whole text is searched: a match across the old window edges, and a long one.
    const QString across = filler220 + forty + QString(100, QLatin1Char('.'));
    QTest::newRow("down: across 225 to 250") << across << 0 << 0 << forty << 0 << 220 << "";
    // The sizes are cast to int because each QFETCH type must equal its column's type.
    QTest::newRow("up: across 225 to 250")
        << across << int(across.size()) << int(across.size()) << forty << Up << 220 << "";
    // longPhrase starts after "ab ", hence the expected position 3 both ways.
    const QString longText = QStringLiteral("ab ") + longPhrase() + QStringLiteral(" end");
    QTest::newRow("down: a 300-character search text")
        << longText << 0 << 0 << longPhrase() << 0 << 3 << "";
    QTest::newRow("up: a 300-character search text")
        << longText << int(longText.size()) << int(longText.size()) << longPhrase() << Up << 3
        << "";
    // The match sits 100000 characters past the caret, so the search is not limited to text near
    // it.
    QTest::newRow("far down in a long text")
        << QString(100000, QLatin1Char('x')) + QStringLiteral("cat") << 0 << 0 << "cat" << 0
        << 100000 << "";

    // Case: every letter folds, and the positions stay those of the document.
    const QString ecoles = QStringLiteral("une école, une ÉCOLE");
    QTest::newRow("case off: ÉCOLE finds école") << ecoles << 0 << 0 << "ÉCOLE" << 0 << 4 << "";
    // A caret at 5 lies inside the first école, so only the capitalised one at 15 remains below.
    QTest::newRow("case off: école finds ÉCOLE") << ecoles << 5 << 5 << "école" << 0 << 15 << "";
    QTest::newRow("case off: Greek")
        << QStringLiteral("ἡ ΣΟΦΙΑ") << 0 << 0 << "σοφια" << 0 << 2 << "";
    QTest::newRow("case off: letters beyond the first plane")
        << QStringLiteral("a \U00010428\U00010429 b \U00010400\U00010401") << 0 << 0
        << QStringLiteral("\U00010400\U00010401") << 0 << 2 << "";
    // Both strings are four units long. findNext checks that the selection is find.size() long, so
    // folded matches must keep the search text's length.
    QTest::newRow("case off: capital sharp s")
        << QStringLiteral("Maße") << 0 << 0 << QStringLiteral("MAẞE") << 0 << 0 << "";
    QTest::newRow("case on: ÉCOLE only") << ecoles << 0 << 0 << "ÉCOLE" << MatchCase << 15 << "";
    QTest::newRow("case on: CAT does not find cat")
        << cats << 0 << 0 << "CAT" << MatchCase << -1 << "\"CAT\" cannot be found";
    QTest::newRow("case off: CAT finds cat") << cats << 0 << 0 << "CAT" << 0 << 2 << "";
    // With case off, the text in the message is lower-cased: "ÉCOLES" is reported as "écoles".
    QTest::newRow("case off: the message is lower case")
        << ecoles << 0 << 0 << "ÉCOLES" << 0 << -1 << "\"écoles\" cannot be found";
    QTest::newRow("case off: the message going up is lower case")
        << cats << 15 << 15 << "DOG" << Up << -1 << "\"dog\" not found";

    // Whole words.
    QTest::newRow("word at the document start")
        << "cat sat" << 0 << 0 << "cat" << WholeWord << 0 << "";
    QTest::newRow("word at the document end")
        << "the cat" << 0 << 0 << "cat" << WholeWord << 4 << "";
    // In these rows a tab, a comma or a full stop beside the text stops it counting as a word.
    // Spaces, line breaks, paragraph breaks and the document edges do not.
    QTest::newRow("word after a tab is none")
        << "\tcat" << 0 << 0 << "cat" << WholeWord << -1 << "\"cat\" cannot be found";
    QTest::newRow("word before a comma, or in a longer word, is none")
        << "cat, cats" << 0 << 0 << "cat" << WholeWord << -1 << "\"cat\" cannot be found";
    // The cats at 0 and 10 fail, one before a comma and one after a tab, and "cats" at 5 is
    // longer. The cat at 14 lies between a space and the document end.
    QTest::newRow("word after the ones that are none")
        << "cat, cats\tcat cat" << 0 << 0 << "cat" << WholeWord << 14 << "";
    QTest::newRow("word at the end of a line")
        << QStringLiteral("a cat\u2028b") << 0 << 0 << "cat" << WholeWord << 2 << "";
    QTest::newRow("word after a line break")
        << QStringLiteral("x\u2028cat") << 0 << 0 << "cat" << WholeWord << 2 << "";
    QTest::newRow("word at the end of a paragraph")
        << "a cat\nb" << 0 << 0 << "cat" << WholeWord << 2 << "";
    QTest::newRow("word starting a paragraph")
        << "a\ncat" << 0 << 0 << "cat" << WholeWord << 2 << "";
    // The caret at 3 sits before the "cat" inside "bobcat", but the character before it is still
    // "b", so the first word match is at 7.
    QTest::newRow("the caret is no word start")
        << "bobcat cat" << 3 << 3 << "cat" << WholeWord << 7 << "";
    // The cat at 4..7 ends at the caret but is followed by "s", so the search goes on up to 0.
    QTest::newRow("up: the caret is no word end")
        << "cat cats" << 7 << 7 << "cat" << (WholeWord | Up) << 0 << "";
    QTest::newRow("up: before a full stop is none")
        << "cat cat." << 8 << 8 << "cat" << (WholeWord | Up) << 0 << "";
    QTest::newRow("up: after a tab is none")
        << "\tcat" << 4 << 4 << "cat" << (WholeWord | Up) << -1 << "\"cat\" not found";
    // Whole word and folded case apply together: "Cats" fails on its "s", and "CAT" at 5 matches.
    QTest::newRow("word, case off") << "Cats CAT" << 0 << 0 << "cat" << WholeWord << 5 << "";
}

void TestFindReplace::findNext()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, find);
    QFETCH(int, flags);
    QFETCH(int, found);
    QFETCH(QString, message);

    TvumoRichEdit e;
    setUp(e, text, anchor, position);
    // The raw text is kept so the row can check that finding never edits the document.
    const QString before = e.document()->toRawText();
    Boxes boxes;
    FindOptions o = optionsOf(flags);

    // o is checked after the call, so findNext must clear startAtTop in the caller's options; Top
    // therefore applies to a single search.
    QCOMPARE(vumo::findNext(&e, find, o), found >= 0);

    QCOMPARE(e.document()->toRawText(), before);
    QVERIFY(!o.startAtTop);
    if (found >= 0) {
        QCOMPARE(e.textCursor().selectionStart(), found);
        QCOMPARE(e.textCursor().selectionEnd(), found + find.size());
        // sameFindText checks the selected text against the search text under the same case rule
        // that found it.
        QVERIFY(sameFindText(e.textCursor().selectedText(), find, o));
        QVERIFY(boxes.texts.isEmpty());
    } else {
        // Exactly one message, with the expected text, is shown on failure.
        QCOMPARE(boxes.texts, QStringList{message});
    }
}

void TestFindReplace::positionsAfterTables()
{
    // Tables put characters of their own into the document text; matches in and after one
    // are still selected where they are.
    TvumoRichEdit e;
    // The cursor works on the document directly; the editor's own cursor is only set once the
    // content is built.
    QTextCursor c(e.document());
    c.insertText(QStringLiteral("before"));
    QTextTable* table = c.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("one cat"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("cat two"));
    // insertTable leaves c at the start of the first cell, so End is needed to put "after cat"
    // behind the table.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("after cat"));
    c.movePosition(QTextCursor::Start);
    e.setTextCursor(c);
    Boxes boxes;
    FindOptions o;
    o.wholeWord = true;
    QStringList selected;
    // Each success selects the search text, so the next call starts past it, and the loop ends on
    // the first failure. Cell edges act as word boundaries here.
    while (vumo::findNext(&e, QStringLiteral("cat"), o))
        selected << e.textCursor().selectedText();
    QCOMPARE(selected, QStringList(3, QStringLiteral("cat")));
    QCOMPARE(boxes.texts, QStringList{"\"cat\" cannot be found"});
}

void TestFindReplace::replaceNext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("found"); // start of the next match selected, -1 for none
    QTest::addColumn<QString>("message");

    // The selection 2..5 is the search text, so it becomes "dog". The search then goes on and
    // selects the cat at 12; "dog" and "cat" have the same length, so the position is unchanged.
    QTest::newRow("replaces the selected one, selects the next")
        << "a cat and a cat" << 2 << 5 << "cat"
        << "dog" << 0 << "a dog and a cat" << 12 << "";
    // A selection other than the search text makes Replace act as Find: nothing changes and the
    // cat at 2 is selected.
    QTest::newRow("another selection: nothing replaced, the first selected")
        << "a cat" << 0 << 1 << "cat"
        << "dog" << 0 << "a cat" << 2 << "";
    // The search resumes after the inserted "aa", so the "a" inside it is never matched, and the
    // step fails with the downward message.
    QTest::newRow("a by aa: not inside the replacement")
        << "a b" << 0 << 1 << "a"
        << "aa" << 0 << "aa b" << -1 << "\"a\" cannot be found";
    // Going up, the search resumes before the replacement at 2..4, so the "a" at 0 is found.
    QTest::newRow("a by aa going up: not inside the replacement")
        << "a a" << 2 << 3 << "a"
        << "aa" << Up << "a aa" << 0 << "";
    QTest::newRow("case off: the replacement as typed")
        << "a CAT" << 2 << 5 << "cat"
        << "Dog" << 0 << "a Dog" << -1 << "\"cat\" cannot be found";
    // With case off, the selected "ÉCOLE" counts as the search text and is replaced; the next
    // école is then at 2 in "x école".
    QTest::newRow("case off: another case of a letter beyond Z")
        << "ÉCOLE école" << 0 << 5 << "école"
        << "x" << 0 << "x école" << 2 << "";
    // With case on, the selection "CAT" is not the search text, so it is left alone and the cat at
    // 4 is selected.
    QTest::newRow("case on: another case is not replaced")
        << "CAT cat" << 0 << 3 << "cat"
        << "dog" << MatchCase << "CAT cat" << 4 << "";
    QTest::newRow("an empty replacement deletes")
        << "a cat b" << 2 << 5 << "cat"
        << "" << 0 << "a  b" << -1 << "\"cat\" cannot be found";
    QTest::newRow("up: replaces, then finds before it") << "cat cat" << 4 << 7 << "cat"
                                                        << "cats" << Up << "cat cats" << 0 << "";
    // The selected "cat" inside "cats" is replaced although it is no whole word. The next search
    // starts at 4 and finds the cat at 5.
    QTest::newRow("whole word: the selection is replaced as it is")
        << "cats cat" << 0 << 3 << "cat"
        << "dog" << WholeWord << "dogs cat" << 5 << "";
}

void TestFindReplace::replaceNext()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(int, flags);
    QFETCH(QString, result);
    QFETCH(int, found);
    QFETCH(QString, message);

    TvumoRichEdit e;
    setUp(e, text, anchor, position);
    Boxes boxes;
    FindOptions o = optionsOf(flags);

    QCOMPARE(vumo::replaceNext(&e, find, replacement, o), found >= 0);

    QCOMPARE(e.document()->toPlainText(), result);
    if (found >= 0) {
        QCOMPARE(e.textCursor().selectionStart(), found);
        QCOMPARE(e.textCursor().selectionEnd(), found + find.size());
        QVERIFY(boxes.texts.isEmpty());
    } else {
        QCOMPARE(boxes.texts, QStringList{message});
    }
}

void TestFindReplace::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");

    // Top covers the a's at 1, 3 and 5, whatever the caret.
    QTest::newRow("from the top") << "banana" << 3 << "a"
                                  << "b" << Top << "bbnbnb" << 3 << "\"a\" cannot be found";
    // From caret 2, only the a's at 3 and 5 lie below, giving "banbnb" and a count of 2.
    QTest::newRow("down from the caret") << "banana" << 2 << "a"
                                         << "b" << 0 << "banbnb" << 2 << "\"a\" cannot be found";
    // From caret 4, the a's at 1 and 3 are above; the one at 3 ends at the caret and still counts.
    QTest::newRow("up from the caret") << "banana" << 4 << "a"
                                       << "b" << Up << "bbnbna" << 2 << "\"a\" not found";
    QTest::newRow("a by aa ends") << "a a a" << 0 << "a"
                                  << "aa" << 0 << "aa aa aa" << 3 << "\"a\" cannot be found";
    QTest::newRow("a by aa going up ends") << "a a a" << 5 << "a"
                                           << "aa" << Up << "aa aa aa" << 3 << "\"a\" not found";
    // Matches at 0 and 2 become "a" each. The "aa" that the two replacements form is not searched
    // again, so the count stays 2.
    QTest::newRow("aa by a: what replacing leaves is not searched again")
        << "aaaa" << 0 << "aa"
        << "a" << 0 << "aa" << 2 << "\"aa\" cannot be found";
    QTest::newRow("an empty replacement") << "banana" << 0 << "a"
                                          << "" << 0 << "bnn" << 3 << "\"a\" cannot be found";
    QTest::newRow("nothing to replace") << "banana" << 0 << "x"
                                        << "y" << 0 << "banana" << 0 << "\"x\" cannot be found";
    QTest::newRow("case off: every letter")
        << "école ÉCOLE Ecole" << 0 << "école"
        << "x" << 0 << "x x Ecole" << 2 << "\"école\" cannot be found";
    QTest::newRow("case on") << "école ÉCOLE" << 0 << "ÉCOLE"
                             << "x" << MatchCase << "école x" << 1 << "\"ÉCOLE\" cannot be found";
    QTest::newRow("whole words") << "cat cats cat, cat\tcat\ncat" << 0 << "cat"
                                 << "dog" << WholeWord << "dog cats cat, cat\tcat\ndog" << 2
                                 << "\"cat\" cannot be found";
    QTest::newRow("whole words up")
        << "cat cats cat, cat" << 17 << "cat"
        << "dog" << (WholeWord | Up) << "dog cats cat, dog" << 2 << "\"cat\" not found";
    // A match next to a replacement is a word or not by what the replacement put there.
    QTest::newRow("whole words: a replacement ending in a blank")
        << " x x " << 0 << " x"
        << "y " << WholeWord << "y y  " << 2 << "\" x\" cannot be found";
    // Here the letter "y" comes before the second " x", so that one is no whole word and stays.
    QTest::newRow("whole words: a replacement ending in a letter")
        << " x x " << 0 << " x"
        << "y" << WholeWord << "y x " << 1 << "\" x\" cannot be found";
    // Each emptied match leaves the next " x" at the document start, a word boundary, so both go
    // and " " remains.
    QTest::newRow("whole words: an emptied one leaves the start")
        << " x x " << 0 << " x"
        << "" << WholeWord << " " << 2 << "\" x\" cannot be found";
    QTest::newRow("whole words up: a replacement starting with a blank")
        << " x x " << 5 << "x "
        << " y" << (WholeWord | Up) << "  y y" << 2 << "\"x \" not found";
    QTest::newRow("whole words up: a replacement starting with a letter")
        << " x x " << 5 << "x "
        << "y" << (WholeWord | Up) << " x y" << 1 << "\"x \" not found";
    // Two adjacent 40-character matches starting at 220 and 260 each become "#".
    QTest::newRow("across the old window edges")
        << filler220 + forty + forty + QStringLiteral("..") << 0 << forty << "#" << 0
        << filler220 + QStringLiteral("##..") << 2 << QString("\"%1\" cannot be found").arg(forty);
}

void TestFindReplace::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(int, flags);
    QFETCH(QString, result);
    QFETCH(int, count);
    QFETCH(QString, message);

    TvumoRichEdit e;
    setUp(e, text, caret, caret);
    // The spy counts document changes, to check that Replace All makes one change when it replaces
    // anything.
    QSignalSpy changes(e.document(), &QTextDocument::contentsChange);
    Boxes boxes;
    FindOptions o = optionsOf(flags);

    QCOMPARE(vumo::replaceAll(&e, find, replacement, o), count);

    QCOMPARE(e.document()->toPlainText(), result);
    QCOMPARE(boxes.texts, QStringList{message});
    QVERIFY(!o.startAtTop);
    // One change of the document, undone in one step.
    QCOMPARE(changes.size(), count ? 1 : 0);
    // No undo step exists when nothing was replaced.
    QCOMPARE(e.document()->isUndoAvailable(), count > 0);
    if (count) {
        // One undo must restore the whole original and leave nothing more to undo.
        e.document()->undo();
        QCOMPARE(e.document()->toPlainText(), text);
        QVERIFY(!e.document()->isUndoAvailable());
    }

    // The same as Replace pressed until nothing is found, caret included.
    TvumoRichEdit steps;
    setUp(steps, text, caret, caret);
    FindOptions so = optionsOf(flags);
    int presses = 0;
    // Pressing Replace with no selection first acts as Find, so the presses exceed the
    // replacements. The bound of 100 turns an endless loop into a failure instead of a hang.
    while (vumo::replaceNext(&steps, find, replacement, so))
        QVERIFY(++presses < 100);
    QCOMPARE(steps.document()->toPlainText(), result);
    // Redo reapplies the single step, so the result must come back.
    e.document()->redo();
    QCOMPARE(e.document()->toPlainText(), result);
    // The editor is rebuilt because the caret after undo and redo is not the one Replace All
    // leaves. The fresh run's caret must equal the one after the last Replace press.
    setUp(e, text, caret, caret);
    o = optionsOf(flags);
    vumo::replaceAll(&e, find, replacement, o);
    QCOMPARE(e.textCursor().position(), steps.textCursor().position());
    QVERIFY(!e.textCursor().hasSelection());
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
