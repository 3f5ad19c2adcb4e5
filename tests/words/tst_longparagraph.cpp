// The document editor on very long paragraphs: their layouts are kept between changes, which
// must not put the caret anywhere but where the text is.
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

} // namespace

class TestLongParagraph : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void caretStaysWithTheTextTypedInALongParagraph();
};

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

QTEST_MAIN(TestLongParagraph)
#include "tst_longparagraph.moc"
