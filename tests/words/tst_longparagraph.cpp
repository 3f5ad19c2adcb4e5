// The document editor on very long paragraphs: their layouts are kept between changes and,
// past a length, the document is drawn unshaped; neither may change the document or put the
// caret anywhere but where the text is.
#include "words/vumorichedit.h"

#include <memory>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

using namespace vumo;

namespace
{

QByteArray rtfOf(int paragraphs, int characters)
{
    static const char* const words[] = {"alpha", "beta", "gamma", "office", "letter", "window"};
    QByteArray out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 ";
    int w = 0;
    for (int p = 0; p < paragraphs; ++p) {
        QByteArray para;
        for (; para.size() < characters; ++w)
            para += QByteArray(words[w % 6]) + (w % 7 == 6 ? " {\\b bold} " : " ");
        out += "\\pard " + para.left(characters) + "\\par\n";
    }
    return out + "}";
}

bool unshaped(const TvumoRichEdit& e)
{
    return e.font().styleStrategy() & QFont::PreferNoShaping;
}

} // namespace

class TestLongParagraph : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unshapedOnlyPastTheLength_data();
    void unshapedOnlyPastTheLength();
    void caretStaysWithTheTextTypedInALongParagraph();
    void displayLinesAcrossParagraphs();
    void paragraphDirections_data();
    void paragraphDirections();
};

void TestLongParagraph::unshapedOnlyPastTheLength_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<int>("characters");
    QTest::addColumn<bool>("unshaped");
    QTest::newRow("many paragraphs, much text") << 400 << 1000 << false;
    QTest::newRow("long paragraphs") << 3 << 20000 << false;
    QTest::newRow("one very long paragraph") << 1 << 60000 << true;
    QTest::newRow("a very long one among short ones") << 5 << 60000 << true;
}

void TestLongParagraph::unshapedOnlyPastTheLength()
{
    QFETCH(int, paragraphs);
    QFETCH(int, characters);
    QFETCH(bool, unshaped);
    TvumoRichEdit e;
    e.resize(600, 400);
    const QFont font("Liberation Serif", 13);
    e.setFont(font);
    e.loadFromBytes(rtfOf(paragraphs, characters));
    const QByteArray saved = e.saveToBytes();
    const int blocks = e.document()->blockCount();
    QTRY_COMPARE(::unshaped(e), unshaped);
    QTest::qWait(20);
    QCOMPARE(::unshaped(e), unshaped);
    // Only how it is drawn: the document, its font and what is saved stay as they were.
    QCOMPARE(e.document()->blockCount(), blocks);
    QCOMPARE(e.font().family(), font.family());
    QCOMPARE(e.font().pointSize(), 13);
    QCOMPARE(e.saveToBytes(), saved);
    // The next document read into the editor is drawn as its own paragraphs ask.
    e.loadFromBytes(rtfOf(3, 100));
    QTRY_VERIFY(!::unshaped(e));
    e.loadFromBytes(rtfOf(1, 60000));
    QTRY_VERIFY(::unshaped(e));
    e.clear();
    QTRY_VERIFY(!::unshaped(e));
}

void TestLongParagraph::caretStaysWithTheTextTypedInALongParagraph()
{
    TvumoRichEdit e;
    e.resize(500, 300);
    e.loadFromBytes(rtfOf(1, 60000));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QTextCursor c = e.textCursor();
    c.setPosition(30001);
    e.setTextCursor(c);
    const QString before = e.toPlainText();
    const QRect start = e.cursorRect();
    for (const QString& typed : {QStringLiteral("WWW"), QStringLiteral(" x")}) {
        e.textCursor().insertText(typed);
        QCoreApplication::processEvents();
        QCOMPARE(e.cursorForPosition(e.cursorRect().center()).position(),
                 e.textCursor().position());
    }
    QCOMPARE(e.textCursor().position(), 30006);
    QVERIFY(e.cursorRect().left() > start.left() || e.cursorRect().top() > start.top());
    QCOMPARE(e.toPlainText(), QString(before).insert(30001, "WWW x"));
    QCOMPARE(e.document()->blockCount(), 1);
    // The caret's line is the one its rectangle is drawn on.
    const QTextLayout* l = e.document()->firstBlock().layout();
    const int line = e.lineOfPosition(e.textCursor().position());
    const qreal top =
        l->lineAt(line).y() + e.document()->documentMargin() - e.verticalScrollBar()->value();
    QVERIFY2(
        qAbs(top - e.cursorRect().top()) <= 1,
        qPrintable(
            QString("line %1 at %2, caret at %3").arg(line).arg(top).arg(e.cursorRect().top())));
}

void TestLongParagraph::displayLinesAcrossParagraphs()
{
    // Wrapped paragraphs, short ones and empty ones: every display line starts where the
    // status bar's line number says it does.
    TvumoRichEdit e;
    e.resize(300, 200);
    e.setPlainText(QString("short\n\n%1\nlast %2\n")
                       .arg(QString("word ").repeated(60), QString("more ").repeated(30)));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    const int lines = e.lineCount();
    QVERIFY2(lines > e.document()->blockCount() + 2, "the long paragraphs wrap");
    for (int line = 0; line < lines; ++line) {
        const int start = e.lineStart(line);
        QCOMPARE(e.lineOfPosition(start), line);
        if (line > 0)
            QCOMPARE(e.lineOfPosition(start - 1), line - 1);
    }
    QCOMPARE(e.lineOfPosition(e.document()->characterCount() - 1), lines - 1);
    QCOMPARE(e.lineOfPosition(e.document()->characterCount() + 10), lines - 1);
}

void TestLongParagraph::paragraphDirections_data()
{
    // Read first, then (when not empty) typed at the start of a new last paragraph, the way
    // a key press or a paste inserts it.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("allLeftToRight");
    const QByteArray latin = rtfOf(30, 200);
    QTest::newRow("latin") << latin << QString() << true;
    QTest::newRow("latin, digits typed") << latin << QString("12 (3)") << true;
    QTest::newRow("latin, emoji typed") << latin << QString::fromUcs4(U"\U0001F600 ok") << true;
    QTest::newRow("hebrew read") << QByteArray("{\\rtf1\\ansi abc\\par \\u1488?\\u1489? d\\par}")
                                 << QString() << false;
    QTest::newRow("arabic typed") << latin << QString::fromUtf8("\u0627\u0644 abc") << false;
    QTest::newRow("right-to-left mark typed") << latin << QString::fromUtf8("\u200f12") << false;
    QTest::newRow("old italic typed") << latin << QString::fromUcs4(U"\U00010300") << true;
    QTest::newRow("adlam typed") << latin << QString::fromUcs4(U"\U0001E900") << false;
}

void TestLongParagraph::paragraphDirections()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, typed);
    QFETCH(bool, allLeftToRight);
    TvumoRichEdit e;
    e.resize(400, 300);
    // A document with right-to-left text before, so that reading anew is looked at too.
    e.loadFromBytes("{\\rtf1\\ansi \\u1488?\\par}");
    QCoreApplication::processEvents();
    e.loadFromBytes(rtf);
    if (!typed.isEmpty()) {
        e.moveCursor(QTextCursor::End);
        QTest::keyClick(&e, Qt::Key_Return);
        e.textCursor().insertText(typed);
    }
    QCoreApplication::processEvents();
    // Each paragraph's direction is the one found by looking for its first letter.
    std::unique_ptr<QTextDocument> looked(e.document()->clone());
    QTextOption o = looked->defaultTextOption();
    o.setTextDirection(Qt::LayoutDirectionAuto);
    looked->setDefaultTextOption(o);
    QCOMPARE(looked->blockCount(), e.document()->blockCount());
    bool ltr = true;
    for (QTextBlock a = e.document()->begin(), b = looked->begin(); a.isValid();
         a = a.next(), b = b.next()) {
        QCOMPARE(a.textDirection(), b.textDirection());
        ltr = ltr && b.textDirection() == Qt::LeftToRight;
    }
    QCOMPARE(ltr, allLeftToRight);
    // Left to right throughout is said for the whole document, not looked for.
    QCOMPARE(e.document()->defaultTextOption().textDirection() == Qt::LeftToRight, allLeftToRight);
}

QTEST_MAIN(TestLongParagraph)
#include "tst_longparagraph.moc"
