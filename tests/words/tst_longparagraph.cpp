// The document editor on very long paragraphs: their layouts are kept between changes and,
// past a length, the document is drawn unshaped; neither may change the document or put the
// caret anywhere but where the text is.
#include "words/vumorichedit.h"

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
        QTest::keyClicks(&e, typed);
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

QTEST_MAIN(TestLongParagraph)
#include "tst_longparagraph.moc"
