/*
 * Tests the rtf reader and writer, and link clicking in the rich editor, mostly as Qt Test
 * data-driven cases. Helpers in the anonymous namespace turn a QTextDocument into strings that are
 * easy to compare: paragraphs with their alignment and list style, spacing and letter forms per
 * block, table structure, style details and links. Most tests read RTF bytes, compare that string
 * form, then write, read the result back and compare again. Many also require the second write to
 * give the same bytes as the first, so reader and writer are checked against each other. Malformed
 * input only has to be read without failing, and the pandoc case is skipped when that program is
 * not installed.
 */
#include "messagerecorder.h"
#include "words/rtf.h"
#include "words/vumorichedit.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

using namespace vumo;

namespace
{

// What a paragraph shows, in a form tests can compare.
struct Para {
    QString text;
    // Only the horizontal bits are kept, so a vertical alignment flag cannot make two equal
    // paragraphs compare unequal.
    Qt::Alignment align;
    QString list; // "", or the list's style: "disc", "decimal", "upper-roman" ...
};

// A null list gives "", meaning the block is in no list. Every style the switch does not name is
// reported as "disc", so the tests cannot tell the bullet kinds apart.
QString listName(const QTextList* list)
{
    if (!list)
        return {};
    switch (list->format().style()) {
    case QTextListFormat::ListDecimal:
        return "decimal";
    case QTextListFormat::ListUpperRoman:
        return "upper-roman";
    case QTextListFormat::ListLowerRoman:
        return "lower-roman";
    case QTextListFormat::ListUpperAlpha:
        return "upper-alpha";
    case QTextListFormat::ListLowerAlpha:
        return "lower-alpha";
    default:
        return "disc";
    }
}

// Walks every block in document order, including blocks inside table cells, so each table cell
// paragraph appears here as its own entry.
QList<Para> paragraphs(const QTextDocument& doc)
{
    QList<Para> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out.append({b.text(), b.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                    listName(b.textList())});
    }
    return out;
}

// Only the text of each paragraph, in the same order as paragraphs(); this is what the round-trip
// tests compare first.
QStringList texts(const QTextDocument& doc)
{
    QStringList out;
    for (const Para& p : paragraphs(doc))
        out << p.text;
    return out;
}

// The character format at the first occurrence of a word.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& word)
{
    // A word that is not found gives an empty format, so any check made on it compares against
    // default values.
    QTextCursor c = doc.find(word, 0, QTextDocument::FindCaseSensitively);
    if (c.isNull())
        return {};
    // A cursor reports the format of the character just before its position, so moving one past
    // the match start reads the format of the word's first letter.
    c.setPosition(c.selectionStart() + 1);
    return c.charFormat();
}

// Spacing, line height and the letter forms of each paragraph, in pixels: a line per block,
// "before=16 exact=24 keepn | text[super shift=6] more[]".
QStringList layout(const QTextDocument& doc)
{
    // Each key is written only when its value differs from the default. A plain paragraph
    // therefore prints as just "| text[]", and a row's expected string lists only what the RTF
    // changed.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        QStringList words;
        if (bf.topMargin() != 0)
            words << "before=" + QString::number(bf.topMargin());
        if (bf.bottomMargin() != 0)
            words << "after=" + QString::number(bf.bottomMargin());
        // The line height is printed as one number, and the type decides its meaning: pixels for
        // exact and at-least heights, a percentage for proportional ones.
        const QString h = QString::number(bf.lineHeight());
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::FixedHeight:
            words << "exact=" + h;
            break;
        case QTextBlockFormat::MinimumHeight:
            words << "atleast=" + h;
            break;
        case QTextBlockFormat::ProportionalHeight:
            words << "lines=" + h + "%";
            break;
        case QTextBlockFormat::SingleHeight:
            break;
        // Any other height type is printed as a marker that no expected row contains, so it always
        // fails the comparison.
        default:
            words << "lineheight?";
        }
        // KeepWithNext is a custom block property of the rtf code and not a Qt format.
        if (bf.boolProperty(rtf::KeepWithNext))
            words << "keepn";
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            words << "pagebb";
        words << "|";
        // Each fragment is one run of equal formatting. Each run prints as text[forms], with empty
        // brackets when none of the forms below apply.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QStringList forms;
            if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
                forms << "super";
            else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
                forms << "sub";
            // The shift is printed only when the reader set the custom BaselineShift property; a
            // plain superscript has none.
            if (f.hasProperty(rtf::BaselineShift))
                forms << "shift=" + QString::number(f.intProperty(rtf::BaselineShift));
            if (f.fontCapitalization() == QFont::SmallCaps)
                forms << "scaps";
            else if (f.fontCapitalization() == QFont::AllUppercase)
                forms << "caps";
            // Only absolute letter spacing is printed; percentage spacing and the default leave no
            // key.
            if (f.hasProperty(QTextFormat::FontLetterSpacing) &&
                f.fontLetterSpacingType() == QFont::AbsoluteSpacing)
                forms << "spacing=" + QString::number(f.fontLetterSpacing());
            words << it.fragment().text() + "[" + forms.join(' ') + "]";
        }
        out << words.join(' ');
    }
    return out;
}

// The document's paragraphs and tables, nested tables indented: "table 2x3 cols=96,192
// align=center", "cell 0,1 span=1x2 bg=#ff0000 top=1 'text|more'", "para 'text'".
void describe(QTextFrame::iterator it, const QString& indent, QStringList& out);

// Prints the table's size and column widths, then one line per cell that starts at its own row and
// column, each followed by that cell's contents one level deeper.
void describeTable(const QTextTable* t, const QString& indent, QStringList& out)
{
    const QTextTableFormat tf = t->format();
    QStringList cols;
    for (const QTextLength& l : tf.columnWidthConstraints())
        cols << QString::number(l.rawValue(), 'f', 1);
    QString line =
        indent +
        QStringLiteral("table %1x%2 cols=%3").arg(t->rows()).arg(t->columns()).arg(cols.join(','));
    // Centre is tested before right, and left alignment adds nothing.
    if (tf.alignment() & Qt::AlignHCenter)
        line += " align=center";
    else if (tf.alignment() & Qt::AlignRight)
        line += " align=right";
    out << line;
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            // Cells covered by a span report the row and column where the span starts, so they are
            // skipped and each merged cell is listed once.
            if (cell.row() != r || cell.column() != c)
                continue;
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            QString d = indent + QStringLiteral(" cell %1,%2").arg(r).arg(c);
            if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                d += QStringLiteral(" span=%1x%2").arg(cell.rowSpan()).arg(cell.columnSpan());
            // The background is shown only when a brush is set, so a cell without shading shows no
            // "bg=".
            if (cf.background().style() != Qt::NoBrush)
                d += " bg=" + cf.background().color().name();
            // Prints the width, then the colour name unless the colour is black: "top=1" for a
            // thin black border, "top=2#ff0000" for a red one.
            if (cf.topBorder() > 0)
                d += QStringLiteral(" top=%1%2")
                         .arg(cf.topBorder())
                         .arg(cf.topBorderBrush().color() == Qt::black
                                  ? QString()
                                  : cf.topBorderBrush().color().name());
            if (cf.verticalAlignment() == QTextCharFormat::AlignMiddle)
                d += " middle";
            out << d;
            // Recurses into the cell's frame with two more spaces, so a table nested in a cell
            // prints one level deeper.
            describe(cell.begin(), indent + "  ", out);
        }
}

// Tables are described with their cells, and blocks print as para lines. Any other child frame has
// no line of its own.
void describe(QTextFrame::iterator it, const QString& indent, QStringList& out)
{
    for (; !it.atEnd(); ++it) {
        if (const auto* t = qobject_cast<QTextTable*>(it.currentFrame()))
            describeTable(t, indent, out);
        else if (!it.currentFrame())
            out << indent + "para '" + it.currentBlock().text() + "'";
    }
}

// Starts at the root frame with no indent. Top-level paragraphs have no leading space, cells one,
// and cell contents two.
QStringList structure(const QTextDocument& doc)
{
    QStringList out;
    describe(doc.rootFrame()->begin(), QString(), out);
    return out;
}

// Letters and digits only, folded: what a reader must keep of the text however it lays it
// out ("x²" and "x^(2)" both give "x2").
QString letters(const QString& s)
{
    // NFKC turns forms such as a superscript two into a plain digit, and case folding makes
    // capitals equal lower case. Spaces, tabs and punctuation are then dropped, so only what a
    // reader must keep is compared.
    QString out;
    for (QChar c : s.normalized(QString::NormalizationForm_KC).toCaseFolded())
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

QByteArray fixture(const QString& name)
{
    // The data directory comes from the VUMO_TEST_DATA macro. A file that cannot be opened gives
    // an empty array, which rtf::read rejects (see the "empty" header row), so a missing fixture
    // fails the read check.
    QFile f(QStringLiteral(VUMO_TEST_DATA "/rtf/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The links of a document, "text=address" for each run of text with one address.
QStringList links(const QTextDocument& doc)
{
    // Adjacent fragments with the same address are joined into one entry, so a link whose text has
    // two formats still counts once.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString href, text;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QString h = f.isAnchor() ? f.anchorHref() : QString();
            // When the address changes, the run just ended is printed, but only if it was a link.
            if (h != href && !href.isEmpty())
                out << text + "=" + href;
            // The text restarts on each change, so plain text before a link is never counted as
            // part of it.
            if (h != href)
                text.clear();
            href = h;
            text += it.fragment().text();
        }
        // The last run of a block is printed here, so a link never continues across a paragraph
        // break.
        if (!href.isEmpty())
            out << text + "=" + href;
    }
    return out;
}

} // namespace

// Stands in for the desktop: keeps the addresses it is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // The addresses handed to open(), in the order the clicks produced them.
    QList<QUrl> urls;
public Q_SLOTS:
    // The slot name must match the "open" passed to QDesktopServices::setUrlHandler.
    void open(const QUrl& url) { urls << url; }
};

// Each private slot is one test; a slot with a _data partner runs once per row of that table.
class TestRtf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripKeepsTextAndFormatting();
    void roundTripKeepsControlCharacters();
    void readsSpecialCharacters_data();
    void readsSpecialCharacters();
    void skipsWhatItCannotShow_data();
    void skipsWhatItCannotShow();
    void badInputNeverBreaks_data();
    void badInputNeverBreaks();
    void roundTripKeepsSpacingAndLetterForms_data();
    void roundTripKeepsSpacingAndLetterForms();
    void pandocReadsTheWrittenText_data();
    void pandocReadsTheWrittenText();
    void readsPandocOutput();
    void readsLibreOfficeOutput();
    void notRtfIsNotRead();
    void recognisesRtfHeaders_data();
    void recognisesRtfHeaders();
    void hiddenTextStaysHidden();
    void readsListKinds_data();
    void readsListKinds();
    void insertReplacesTheSelection();
    void readsAndWritesTables_data();
    void readsAndWritesTables();
    void readsAndWritesStyles_data();
    void readsAndWritesStyles();
    void readsAndWritesLinks_data();
    void readsAndWritesLinks();
    void ctrlClickOpensOnlyWebAndMailAddresses_data();
    void ctrlClickOpensOnlyWebAndMailAddresses();
};

void TestRtf::roundTripKeepsControlCharacters()
{
    // Bytes 00 to 1F read from another program's file reach the text; saving keeps them.
    QTextDocument doc;
    // The text is a, three control characters, then b, c and d: seven characters. The size check
    // proves none of them was dropped or merged.
    QVERIFY(rtf::read("{\\rtf1\\ansi a\\'00b\\'02c\\'1fd\\par}", &doc));
    const QString text = doc.toPlainText();
    QCOMPARE(text.size(), 7);
    QTextDocument back;
    // The text read back from the written RTF must match exactly, so the writer has to escape
    // these characters and not drop them.
    QVERIFY(rtf::read(rtf::write(&doc), &back));
    QCOMPARE(back.toPlainText(), text);
}

void TestRtf::roundTripKeepsTextAndFormatting()
{
    QTextDocument doc;
    // Built with a cursor: one mixed-format paragraph, a centred one, a right-aligned one with a
    // hanging indent, two bullets, one after a page break, and a final empty block.
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Liberation Serif")});
    plain.setFontPointSize(12);
    c.insertText("Plain ", plain);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    c.insertText("bold", bold);
    QTextCharFormat it = plain;
    it.setFontItalic(true);
    it.setFontUnderline(true);
    it.setFontPointSize(18);
    c.insertText(" italic\tunder", it);
    QTextBlockFormat centered;
    centered.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centered);
    QTextCharFormat red = plain;
    red.setForeground(QColor(200, 0, 0));
    red.setBackground(QColor(255, 255, 0));
    red.setFontStrikeOut(true);
    red.setFontFamilies({QStringLiteral("DejaVu Sans")});
    // Braces and a backslash are RTF syntax, and the other characters need Unicode escapes, one of
    // them a pair of surrogates. The writer must escape all of them for the text to come back the
    // same.
    c.insertText("Centered {braces} \\ and €uro, Ωμέγα, 😀", red);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setLeftMargin(48);
    right.setTextIndent(-24);
    c.insertBlock(right);
    // A line separator breaks the line inside one block, so the paragraph indexes used below stay
    // the same.
    c.insertText(QString("line one") + QChar(QChar::LineSeparator) + "line two", plain);
    QTextBlockFormat left;
    c.insertBlock(left);
    c.insertText("first bullet", plain);
    QTextListFormat disc;
    disc.setStyle(QTextListFormat::ListDisc);
    // createList puts the current block into the list, and the block inserted next continues that
    // list.
    c.createList(disc);
    c.insertBlock();
    c.insertText("second bullet", plain);
    QTextBlockFormat after;
    after.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // The test expects this block to carry the page break and to belong to no list; got[5] checks
    // both.
    c.insertBlock(after);
    c.setBlockFormat(after);
    c.insertText("new page", plain);
    c.insertBlock(left);
    c.setBlockFormat(left);

    const QByteArray rtf = rtf::write(&doc);
    QTextDocument back;
    QVERIFY(rtf::read(rtf, &back));
    QCOMPARE(texts(back), texts(doc));
    const QList<Para> got = paragraphs(back);
    QCOMPARE(got[1].align, Qt::AlignHCenter);
    QCOMPARE(got[2].align, Qt::AlignRight);
    QCOMPARE(got[3].list, QString("disc"));
    QCOMPARE(got[4].list, QString("disc"));
    QCOMPARE(got[5].list, QString());
    // Both bullets must share one QTextList object, so they come back as a single list and not as
    // two one-item lists.
    QCOMPARE(back.findBlockByNumber(3).textList(), back.findBlockByNumber(4).textList());
    QVERIFY(back.findBlockByNumber(5).blockFormat().pageBreakPolicy() &
            QTextFormat::PageBreak_AlwaysBefore);
    // The left margin of 48 and the indent of -24 must come back exactly, so unit conversion in
    // the writer and reader must not round them.
    QCOMPARE(back.findBlockByNumber(2).blockFormat().leftMargin(), 48.0);
    QCOMPARE(back.findBlockByNumber(2).blockFormat().textIndent(), -24.0);

    QCOMPARE(formatOf(back, "Plain").fontWeight(), int(QFont::Normal));
    QCOMPARE(formatOf(back, "Plain").fontFamilies().toStringList().value(0),
             QString("Liberation Serif"));
    QCOMPARE(formatOf(back, "bold").fontWeight(), int(QFont::Bold));
    QCOMPARE(formatOf(back, "italic").fontItalic(), true);
    QCOMPARE(formatOf(back, "italic").fontUnderline(), true);
    QCOMPARE(formatOf(back, "italic").fontPointSize(), 18.0);
    const QTextCharFormat r = formatOf(back, "Centered");
    QCOMPARE(r.foreground().color(), QColor(200, 0, 0));
    QCOMPARE(r.background().color(), QColor(255, 255, 0));
    QCOMPARE(r.fontStrikeOut(), true);
    QCOMPARE(r.fontFamilies().toStringList().value(0), QString("DejaVu Sans"));

    // Written again, the document gives the same RTF.
    QCOMPARE(rtf::write(&back), rtf);
}

// Each row gives RTF bytes and the expected text, with paragraphs joined by newlines.
void TestRtf::readsSpecialCharacters_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::newRow("cp1252 escapes")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252 \\'80 caf\\'e9}") << QString("€ café");
    QTest::newRow("raw 8-bit bytes") << QByteArray("{\\rtf1\\ansi na\xefve}") << QString("naïve");
    QTest::newRow("cyrillic code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}") << QString("При");
    QTest::newRow("font charset")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Greek;}}"
                      "\\f1 \\'e1\\f0 \\'e1}")
        << QString("αá");
    QTest::newRow("unicode with fallback")
        << QByteArray("{\\rtf1\\uc1 \\u8364?\\u-4064? x}") << QString("€\uF020 x");
    QTest::newRow("uc2 skips two")
        << QByteArray("{\\rtf1\\uc2 \\u937\\'4f\\'6dz}") << QString("Ωz");
    // -10179 becomes 55357 (0xD83D) and -8704 becomes 56832 (0xDE00), a high and a low surrogate
    // that must be joined into one character.
    QTest::newRow("surrogate pair")
        << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << QString::fromUtf8("😀");
    QTest::newRow("symbols") << QByteArray("{\\rtf1 a\\~b\\_c\\{\\}\\\\\\emdash\\endash"
                                           "\\lquote\\rquote\\ldblquote\\rdblquote\\bullet}")
                             << QString("a\u00A0b\u2011c{}\\—–‘’“”•");
    QTest::newRow("tab and line") << QByteArray("{\\rtf1 a\\tab b\\line c}")
                                  << QString("a\tb\u2028c");
    // Line breaks in the RTF source are not text, so the words join.
    QTest::newRow("newlines in source are not text")
        << QByteArray("{\\rtf1 one\r\ntwo}") << QString("onetwo");
    // The first space after \b0 ends the control word, and the second is kept as text.
    QTest::newRow("control word ends at a space")
        << QByteArray("{\\rtf1\\b bold\\b0  x}") << QString("bold x");
    QTest::newRow("charset 0 is Windows-1252 in any code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 "
                      "Mis\\'e9rables}")
        << QString("Misérables");
    // Shift-JIS 0x8341 and 0x8343, their second bytes written as "A" and "C".
    QTest::newRow("ASCII trail bytes")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 M;}}\\f0 "
                      "\\'83A\\'83C\\par}")
        << QString("アイ");
    // A trail byte may come as an escaped backslash or as a hex escape; both pairs must give the
    // same character.
    QTest::newRow("escaped backslash as trail byte")
        << QByteArray("{\\rtf1\\ansicpg932 \\'83\\\\\\'83\\'5c}") << QString("ソソ");
    // A lead byte that is followed by a space, or by nothing, must not swallow the next byte. The
    // expected text shows it read as a character of its own.
    QTest::newRow("lead byte without its trail")
        << QByteArray("{\\rtf1\\ansicpg932 \\'83\\'41\\'83 x\\'83}") << QString("アƒ xƒ");
    QTest::newRow("Mac document") << QByteArray("{\\rtf1\\mac caf\\'8e}") << QString("café");
    QTest::newRow("Mac charsets")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset89 C;}{\\f1\\fcharset85 G;}"
                      "{\\f2\\fcharset88 E;}{\\f3\\fcharset78 J;}{\\f4\\fcharset86 T;}}"
                      "\\f0\\'8f\\'f0\\'e8 \\f1\\'e1\\'e2 \\f2\\'88\\'8e \\f3\\'83A "
                      "\\f4\\'da}")
        << QString("При αβ ąé ア Ğ");
    QTest::newRow("Mac code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg10007 \\'8f\\'f0\\'e8}") << QString("При");
    // White space before the brace, and between the brace and \rtf1, must not stop the document
    // from being read.
    QTest::newRow("white space around the opening brace")
        << QByteArray(" \r\n{ \r\n\\rtf1 x}") << QString("x");
    // A UTF-8 byte-order mark before the brace is skipped.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\\rtf1 x}") << QString("x");
}

void TestRtf::readsSpecialCharacters()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    // Paragraphs are joined with newlines, so any paragraph the reader adds or loses changes the
    // string.
    QCOMPARE(texts(doc).join('\n'), text);
}

void TestRtf::skipsWhatItCannotShow_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("paras");
    // Names the kinds of content the reader dropped, in order, and empty when all was kept.
    QTest::addColumn<QStringList>("unkept");
    QTest::newRow("unknown ignorable destination")
        << QByteArray("{\\rtf1 a{\\*\\unknowndest secret{\\b nested}}b\\par c}")
        << QStringList{"ab", "c"} << QStringList();
    QTest::newRow("picture") << QByteArray("{\\rtf1 x{\\pict\\pngblip 89504e470d0a}y}")
                             << QStringList{"xy"} << QStringList();
    QTest::newRow("binary data") << QByteArray("{\\rtf1 x{\\*\\blob\\bin4 {}\\}}y}")
                                 << QStringList{"xy"} << QStringList();
    QTest::newRow("stylesheet and info")
        << QByteArray("{\\rtf1{\\stylesheet{\\s1 Heading;}}{\\info{\\title T}}Body}")
        << QStringList{"Body"} << QStringList();
    QTest::newRow("field keeps its result")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}")
        << QStringList{"link"} << QStringList();
    QTest::newRow("old bullets")
        << QByteArray("{\\rtf1\\pard{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}one\\par"
                      "\\pard plain\\par}")
        << QStringList{"one", "plain"} << QStringList();
    QTest::newRow("page break starts a paragraph")
        << QByteArray("{\\rtf1 a\\page b\\par}") << QStringList{"a", "b"} << QStringList();
    // Past the nesting limit a destination still ends with its group.
    QTest::newRow("ignorable destination past the depth limit")
        << QByteArray("{\\rtf1 ") + QByteArray(600, '{') + "{\\*\\foo x}visible" +
               QByteArray(600, '}') + "\\par after}"
        << QStringList{"visible", "after"} << QStringList();
    // The groups are never closed, yet the text after the skipped destination and picture must
    // still show.
    QTest::newRow("unclosed groups past the depth limit")
        << QByteArray("{\\rtf1 ") + QByteArray(600, '{') + "{\\*\\foo x}{\\pict 0a}visible"
        << QStringList{"visible"} << QStringList();
    // Spaces and newlines inside the font and colour tables must not leak into the body as text.
    QTest::newRow("hand-indented tables")
        << QByteArray("{\\rtf1\\ansi\n{\n    \\fonttbl\n{\\f0 Times;}\n}\n"
                      "{ \\colortbl ;\\red0\\green0\\blue0;}\n\\f0 Body\\par}")
        << QStringList{"Body"} << QStringList();
    // What cannot be kept is named, so that saving can ask first.
    QTest::newRow("OLE object shows its result")
        << QByteArray("{\\rtf1 a{\\object\\objemb{\\*\\objclass Excel}{\\*\\objdata 0105}"
                      "{\\result shown}}b\\par}")
        << QStringList{"ashownb"} << QStringList{"OLE objects"};
    QTest::newRow("drawing objects and comments")
        << QByteArray("{\\rtf1 a{\\shp{\\*\\shpinst x}}{\\*\\do\\dobxpage y}"
                      "{\\*\\atnid A}{\\*\\annotation note}b\\par}")
        << QStringList{"ab"} << QStringList{"drawing objects", "comments"};
    // Form fields keep their result, and both revised and deleted text stay as text ("newold"),
    // while both kinds are reported as unkept.
    QTest::newRow("form field and revision marks")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst FORMTEXT{\\*\\formfield{\\*\\ffname T}}}"
                      "{\\fldrslt v}} {\\revised new}{\\deleted old}\\par}")
        << QStringList{"v newold"} << QStringList{"form fields", "revision marks"};
}

void TestRtf::skipsWhatItCannotShow()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, paras);
    QFETCH(QStringList, unkept);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    QCOMPARE(texts(doc), paras);
    // The unkept list belongs to the document it was read into.
    QCOMPARE(rtf::unkeptContent(&doc), unkept);
    // Reading another document forgets what the last one dropped.
    QVERIFY(rtf::read("{\\rtf1 plain}", &doc));
    QVERIFY(rtf::unkeptContent(&doc).isEmpty());
}

void TestRtf::badInputNeverBreaks_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Each row only has to be read without failure; what text comes out is not checked.
    QTest::newRow("truncated") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Ari");
    QTest::newRow("truncated escape") << QByteArray("{\\rtf1 abc\\'");
    QTest::newRow("truncated control") << QByteArray("{\\rtf1 abc\\");
    QTest::newRow("unbalanced closing") << QByteArray("{\\rtf1 a}}}}}b}");
    QTest::newRow("huge numbers") << QByteArray("{\\rtf1\\fs99999999999999999999\\li-99999999999"
                                                "\\u99999999999 x\\uc999999 y\\bin99999999999}");
    // 200000 groups are opened and only ten are closed.
    QTest::newRow("deep nesting") << QByteArray("{\\rtf1 ") + QByteArray(200000, '{') + "x" +
                                         QByteArray(10, '}');
    QTest::newRow("junk") << QByteArray("{\\rtf1 ") + QByteArray::fromHex("00ff10fe7b5c27") +
                                 QByteArray(1000, '\x01');
    // Found by the fuzzer: cells closer than the rounding of cell edges, in a row never ended.
    QTest::newRow("cell narrower than the rounding")
        << QByteArray("{\\rtf1 \\cellx1500\\cellx1507\\itap2");
    // Colour components outside the 0–255 range, and references to colour entries that do not
    // exist.
    QTest::newRow("color table junk") << QByteArray("{\\rtf1{\\colortbl\\red999\\green-5;;;}"
                                                    "\\cf99\\cb-3\\highlight2 x}");
}

void TestRtf::badInputNeverBreaks()
{
    QFETCH(QByteArray, rtf);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    // Even broken input leaves a usable document with at least one block.
    QVERIFY(doc.blockCount() >= 1);
}

void TestRtf::roundTripKeepsSpacingAndLetterForms_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("layout");
    QTest::newRow("space before and after")
        << QByteArray("{\\rtf1\\pard\\sb240\\sa120 one\\par\\pard two\\par}")
        << QStringList{"before=16 after=8 | one[]", "| two[]"};
    QTest::newRow("exact line height")
        << QByteArray("{\\rtf1\\sl-360\\slmult0 a\\par}") << QStringList{"exact=24 | a[]"};
    QTest::newRow("at least a line height")
        << QByteArray("{\\rtf1\\sl360\\slmult0 a\\par}") << QStringList{"atleast=24 | a[]"};
    QTest::newRow("no slmult is at least")
        << QByteArray("{\\rtf1\\sl300 a\\par}") << QStringList{"atleast=20 | a[]"};
    QTest::newRow("multiple of a line")
        << QByteArray("{\\rtf1\\sl360\\slmult1 a\\par\\sl240\\slmult1 b\\par"
                      "\\sl0\\slmult1 c\\par}")
        << QStringList{"lines=150% | a[]", "lines=100% | b[]", "| c[]"};
    QTest::newRow("keep with next and page break before")
        << QByteArray("{\\rtf1\\pard\\keepn\\pagebb title\\par\\pard body\\par"
                      "\\pard\\keepn\\keepn0 end\\par}")
        << QStringList{"keepn pagebb | title[]", "| body[]", "| end[]"};
    QTest::newRow("absurd spacing is bounded")
        << QByteArray("{\\rtf1\\sb99999999\\sa-5\\sl-99999999 a\\par}")
        << QStringList{"before=2112 exact=2112 | a[]"};
    QTest::newRow("superscript and subscript")
        << QByteArray("{\\rtf1 x{\\super 2}y{\\sub i}\\super a\\nosupersub b\\par}")
        << QStringList{"| x[] 2[super] y[] i[sub] a[super] b[]"};
    QTest::newRow("raised and lowered")
        << QByteArray("{\\rtf1{\\up4 a}{\\dn3 b}{\\up c}{\\super\\up0 d}{\\up4\\dn0 e}\\par}")
        << QStringList{"| a[super shift=4] b[sub shift=-3] c[super shift=6] d[super] e[]"};
    QTest::newRow("capitals")
        << QByteArray("{\\rtf1{\\scaps a}{\\caps b}{\\caps\\caps0 c}{\\scaps\\caps d}\\par}")
        << QStringList{"| a[scaps] b[caps] c[] d[caps]"};
    QTest::newRow("letter spacing")
        << QByteArray("{\\rtf1{\\expndtw30 a}{\\expnd3 b}{\\expndtw-15 c}{\\expndtw0 d}"
                      "\\expndtw99999999 e\\par}")
        << QStringList{"| a[spacing=2] b[spacing=1] c[spacing=-1] d[] e[spacing=2112]"};
    QTest::newRow("beyond ASCII") << QByteArray(
                                         "{\\rtf1{\\scaps \\u269?l\\u225?nek it\\u8217?s}\\par}")
                                  << QStringList{"| článek it’s[scaps]"};
    QTest::newRow("plain ends them")
        << QByteArray("{\\rtf1\\super\\scaps\\expndtw30 a\\plain b\\par}")
        << QStringList{"| a[super scaps spacing=2] b[]"};
}

void TestRtf::roundTripKeepsSpacingAndLetterForms()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, layout);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    // The global ::layout is named explicitly, because the local QStringList layout shadows it.
    QCOMPARE(::layout(doc), layout);
    const QByteArray written = rtf::write(&doc);
    QTextDocument back;
    QVERIFY(rtf::read(written, &back));
    QCOMPARE(::layout(back), layout);
    // The second write must give exactly the first one's bytes, which shows the reader kept
    // everything the writer puts out.
    QCOMPARE(rtf::write(&back), written);
}

void TestRtf::pandocReadsTheWrittenText_data()
{
    // Uses the same rows as the spacing round trip, so pandoc has to read every form that test
    // writes.
    roundTripKeepsSpacingAndLetterForms_data();
}

void TestRtf::pandocReadsTheWrittenText()
{
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    // Without pandoc the row is skipped and does not fail.
    if (pandoc.isEmpty())
        QSKIP("pandoc is not installed");
    QFETCH(QByteArray, rtf);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    QProcess p;
    // With no input file, pandoc reads the written RTF from standard input and prints plain text.
    p.start(pandoc, {"-f", "rtf", "-t", "plain"});
    QVERIFY(p.waitForStarted());
    p.write(rtf::write(&doc));
    p.closeWriteChannel();
    // Waits up to 60 seconds for pandoc to finish.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // Only letters and digits are compared, so pandoc's own line breaks, markers and spacing do
    // not matter.
    QCOMPARE(letters(QString::fromUtf8(p.readAllStandardOutput())), letters(doc.toPlainText()));
}

void TestRtf::readsPandocOutput()
{
    QTextDocument doc;
    QVERIFY(rtf::read(fixture("pandoc.rtf"), &doc));
    // This fixture's bullets are text in the paragraphs ("•" and a tab) and not a list; the list
    // is seen through its 24-pixel left margin.
    QCOMPARE(texts(doc), (QStringList{"Shopping", "Buy bread and milk before Friday.", "•\tapples",
                                      "•\tpears", "Price: 5 € or 4 £."}));
    QCOMPARE(formatOf(doc, "Shopping").fontWeight(), int(QFont::Bold));
    QCOMPARE(formatOf(doc, "Shopping").fontPointSize(), 18.0);
    QCOMPARE(formatOf(doc, "bread").fontWeight(), int(QFont::Bold));
    QCOMPARE(formatOf(doc, "Buy").fontWeight(), int(QFont::Normal));
    QCOMPARE(formatOf(doc, "milk").fontItalic(), true);
    QCOMPARE(formatOf(doc, "Buy").fontFamilies().toStringList().value(0), QString("Helvetica"));
    QCOMPARE(doc.findBlockByNumber(2).blockFormat().leftMargin(), 24.0);
}

void TestRtf::readsLibreOfficeOutput()
{
    QTextDocument doc;
    // The fixture comes from another word processor: aligned paragraphs, coloured and decorated
    // runs, a two-item list and a line of non-Latin text.
    QVERIFY(rtf::read(fixture("libreoffice.rtf"), &doc));
    QCOMPARE(texts(doc),
             (QStringList{"Centered title", "Red right", "Yellow and under and struck and slanted.",
                          "first item", "second item", "Café, Straße, Привет, Ωμέγα."}));
    const QList<Para> p = paragraphs(doc);
    QCOMPARE(p[0].align, Qt::AlignHCenter);
    QCOMPARE(p[1].align, Qt::AlignRight);
    QCOMPARE(p[2].align, Qt::AlignLeft);
    QCOMPARE(p[3].list, QString("disc"));
    QCOMPARE(p[4].list, QString("disc"));
    QCOMPARE(p[5].list, QString());
    QCOMPARE(formatOf(doc, "Centered").fontWeight(), int(QFont::Bold));
    QCOMPARE(formatOf(doc, "Centered").fontPointSize(), 14.0);
    QCOMPARE(formatOf(doc, "Centered").fontFamilies().toStringList().value(0),
             QString("Liberation Sans"));
    QCOMPARE(formatOf(doc, "Red").foreground().color(), QColor(0xc0, 0, 0));
    QCOMPARE(formatOf(doc, "Yellow").background().color(), QColor(0xff, 0xff, 0));
    QCOMPARE(formatOf(doc, "under").fontUnderline(), true);
    QCOMPARE(formatOf(doc, "struck").fontStrikeOut(), true);
    QCOMPARE(formatOf(doc, "slanted").fontItalic(), true);
    // formatOf finds the first "and", which sits before the underlined word, so it must not be
    // underlined.
    QCOMPARE(formatOf(doc, "and").fontUnderline(), false);
}

void TestRtf::notRtfIsNotRead()
{
    QTextDocument doc;
    doc.setPlainText("keep");
    // Text before the brace is rejected, and the document keeps its old content.
    QVERIFY(!rtf::read("plain text {\\rtf1}", &doc));
    QCOMPARE(doc.toPlainText(), QString("keep"));
    // A byte-order mark followed by a line break before the brace is still taken for RTF.
    QVERIFY(rtf::isRtf("\xEF\xBB\xBF\r\n{\\rtf1}"));
}

void TestRtf::recognisesRtfHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("plain header") << QByteArray("{\\rtf1 x}") << true;
    QTest::newRow("blank after the brace") << QByteArray("{ \\rtf1 x}") << true;
    QTest::newRow("line break after the brace") << QByteArray("{\r\n\\rtf1 x}") << true;
    QTest::newRow("tab and blanks before") << QByteArray("\t {\t\\rtf1 x}") << true;
    QTest::newRow("mark and line break") << QByteArray("\xEF\xBB\xBF\r\n{\\rtf1}") << true;
    QTest::newRow("text before") << QByteArray("plain text {\\rtf1}") << false;
    // Text between the brace and \rtf1 is rejected even though the word follows.
    QTest::newRow("text after the brace") << QByteArray("{ x \\rtf1}") << false;
    // A control word that only starts like \rtf1 is not a header.
    QTest::newRow("other control word") << QByteArray("{\\rt}") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestRtf::recognisesRtfHeaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, rtf);
    QCOMPARE(rtf::isRtf(bytes), rtf);
    QTextDocument doc;
    doc.setPlainText("keep");
    QCOMPARE(rtf::read(bytes, &doc), rtf);
    // When the bytes are RTF, the document holds "x" if the bytes contain one and is empty
    // otherwise; when they are not, it still holds "keep".
    QCOMPARE(doc.toPlainText(), rtf ? bytes.contains('x') ? "x" : "" : "keep");
    QTextCursor c(&doc);
    // insert at a cursor accepts exactly the same inputs as read.
    QCOMPARE(rtf::insert(bytes, c), rtf);
}

void TestRtf::hiddenTextStaysHidden()
{
    QTextDocument doc;
    // In "\v  more", the first space ends the control word and the second becomes text, which
    // gives " more"; "\v0  end" works the same way.
    QVERIFY(rtf::read("{\\rtf1 Shown {\\v secret}{\\ul\\v under}\\v  more\\v0  end}", &doc));
    QCOMPARE(doc.toPlainText(), QString("Shown secretunder more end"));
    // The second document is a child of doc and is deleted with it. The second pass checks the RTF
    // written from the first document.
    for (QTextDocument* d : {&doc, new QTextDocument(&doc)}) {
        if (d != &doc)
            QVERIFY(rtf::read(rtf::write(&doc), d)); // and again from what the writer wrote
        for (const char* word : {"secret", "under", "more"}) {
            const QTextCharFormat f = formatOf(*d, word);
            // Hidden text is marked by the custom HiddenTextProperty. It also gets an underline,
            // so it does not look like ordinary text.
            QVERIFY2(f.boolProperty(rtf::HiddenTextProperty), word);
            // Not shown as ordinary text.
            QVERIFY2(f.underlineStyle() != QTextCharFormat::NoUnderline, word);
        }
        // An underline given in the RTF stays a single underline; hidden text without one gets a
        // dotted line.
        QCOMPARE(formatOf(*d, "under").underlineStyle(), QTextCharFormat::SingleUnderline);
        QCOMPARE(formatOf(*d, "secret").underlineStyle(), QTextCharFormat::DotLine);
        for (const char* word : {"Shown", "end"}) {
            QVERIFY2(!formatOf(*d, word).boolProperty(rtf::HiddenTextProperty), word);
            QCOMPARE(formatOf(*d, word).underlineStyle(), QTextCharFormat::NoUnderline);
        }
    }
    const QByteArray written = rtf::write(&doc);
    // Hidden text must be written back as hidden text.
    QVERIFY(written.contains("\\v secret}"));
    QCOMPARE(written.count("\\ul"), 1); // the dotted look is not written as an underline
}

void TestRtf::readsListKinds_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Three lists and their overrides: \ls picks an override and \ilvl the level. The expected
    // column shows the kind each one yields.
    QTest::addColumn<QStringList>("lists"); // each paragraph's list style, "" for none
    const QByteArray table =
        "{\\*\\listtable{\\list\\listtemplateid5{\\listlevel\\levelnfc0\\levelnfcn0\\levelstartat1"
        "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc4"
        "{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}}{\\listname Num;}\\listid7}"
        "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}}\\listid8}"
        "{\\list{\\listlevel\\levelnfc2{\\leveltext\\'02\\'00.;}}\\listid9}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid8\\ls2}{\\listoverride\\listid9\\ls3}}";
    QTest::newRow("list table")
        << "{\\rtf1" + table +
               "{\\listtext 1.\\tab}\\pard\\ls1 one\\par{\\listtext 2.\\tab}\\pard\\ls1 two\\par"
               "\\pard\\ls1\\ilvl1 sub\\par\\pard\\ls2 dot\\par\\pard\\ls3 roman\\par\\pard "
               "plain\\par}"
        << QStringList{"decimal", "decimal", "lower-alpha", "disc", "lower-roman", ""};
    QTest::newRow("list override without a list is a bullet")
        << QByteArray("{\\rtf1\\pard\\ls4 one\\par}") << QStringList{"disc"};
    QTest::newRow("old numbering")
        << QByteArray(
               "{\\rtf1\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}one\\par"
               "\\pard{\\*\\pn\\pnlvlbody\\pnucltr{\\pntxta .}}two\\par"
               "\\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}three\\par}")
        << QStringList{"decimal", "upper-alpha", "disc"};
}

void TestRtf::readsListKinds()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, lists);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    QStringList got;
    for (const Para& p : paragraphs(doc))
        got << p.list;
    QCOMPARE(got, lists);
    // Written back, each list keeps its kind.
    QTextDocument back;
    // Written and read again, each paragraph must show the same list kind.
    QVERIFY(rtf::read(rtf::write(&doc), &back));
    got.clear();
    for (const Para& p : paragraphs(back))
        got << p.list;
    QCOMPARE(got, lists);
}

void TestRtf::insertReplacesTheSelection()
{
    QTextDocument doc;
    doc.setPlainText("Hello there world");
    QTextCursor c(&doc);
    // The selection covers "there", characters 6 to 11.
    c.setPosition(6);
    c.setPosition(11, QTextCursor::KeepAnchor);
    // The \par in the inserted RTF splits the paragraph: "big" ends the first part, and "new"
    // starts the second before " world".
    QVERIFY(rtf::insert("{\\rtf1 {\\b big}\\par new}", c));
    QCOMPARE(texts(doc), (QStringList{"Hello big", "new world"}));
    QCOMPARE(formatOf(doc, "big").fontWeight(), int(QFont::Bold));
}

// QTEST_MAIN defines main() here. The test functions defined after it are already declared in the
// class, so the runner still calls them.
QTEST_MAIN(TestRtf)
void TestRtf::readsAndWritesTables_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("shape");
    // Colour entry 1 is red; the border and shading rows refer to it.
    const QByteArray head = "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}";
    QTest::newRow("two cells, widths from the cell edges")
        << head + "\\trowd\\trgaph108\\trleft-108\\cellx1332\\cellx4212"
                  "\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par}"
        << QStringList{"para ''",     "table 1x2 cols=96.0,192.0",
                       " cell 0,0",   "  para 'a'",
                       " cell 0,1",   "  para 'b'",
                       "para 'after'"};
    QTest::newRow("paragraphs and formats in a cell; the row defined at its end")
        << head + "\\pard\\intbl {\\b one}\\par two\\cell x\\cell"
                  "\\trowd\\trgaph0\\cellx1500\\cellx3000\\row\\pard\\par}"
        << QStringList{"para ''",      "table 1x2 cols=100.0,100.0",
                       " cell 0,0",    "  para 'one'",
                       "  para 'two'", " cell 0,1",
                       "  para 'x'",   "para ''"};
    QTest::newRow("merged across by clmgf and clmrg")
        << head + "\\trowd\\cellx1500\\cellx3000\\cellx4500\\intbl a\\cell b\\cell c\\cell\\row"
                  "\\trowd\\clmgf\\cellx1500\\clmrg\\cellx3000\\cellx4500\\intbl wide\\cell\\cell "
                  "d\\cell\\row\\pard\\par}"
        << QStringList{"para ''",
                       "table 2x3 cols=100.0,100.0,100.0",
                       " cell 0,0",
                       "  para 'a'",
                       " cell 0,1",
                       "  para 'b'",
                       " cell 0,2",
                       "  para 'c'",
                       " cell 1,0 span=1x2",
                       "  para 'wide'",
                       " cell 1,2",
                       "  para 'd'",
                       "para ''"};
    QTest::newRow("merged across by a wider cell")
        << head + "\\trowd\\cellx1500\\cellx3000\\intbl a\\cell b\\cell\\row"
                  "\\trowd\\cellx3000\\intbl ab\\cell\\row\\pard\\par}"
        << QStringList{
               "para ''",    "table 2x2 cols=100.0,100.0", " cell 0,0",   "  para 'a'", " cell 0,1",
               "  para 'b'", " cell 1,0 span=1x2",         "  para 'ab'", "para ''"};
    QTest::newRow("merged down")
        << head + "\\trowd\\clvmgf\\cellx1500\\cellx3000\\intbl tall\\cell b\\cell\\row"
                  "\\trowd\\clvmrg\\cellx1500\\cellx3000\\intbl\\cell d\\cell\\row"
                  "\\trowd\\cellx1500\\cellx3000\\intbl e\\cell f\\cell\\row\\pard\\par}"
        << QStringList{"para ''",
                       "table 3x2 cols=100.0,100.0",
                       " cell 0,0 span=2x1",
                       "  para 'tall'",
                       " cell 0,1",
                       "  para 'b'",
                       " cell 1,1",
                       "  para 'd'",
                       " cell 2,0",
                       "  para 'e'",
                       " cell 2,1",
                       "  para 'f'",
                       "para ''"};
    QTest::newRow("borders, shading, centred row, cell alignment")
        << head + "\\trowd\\trqc\\clvertalc\\clbrdrt\\brdrs\\brdrw30\\brdrcf1\\clcbpat1"
                  "\\cellx1500\\clbrdrt\\brdrs\\brdrw15\\cellx3000\\intbl a\\cell b\\cell\\row"
                  "\\pard\\par}"
        << QStringList{"para ''",
                       "table 1x2 cols=100.0,100.0 align=center",
                       " cell 0,0 bg=#ff0000 top=2#ff0000 middle",
                       "  para 'a'",
                       " cell 0,1 top=1",
                       "  para 'b'",
                       "para ''"};
    QTest::newRow("a table nested in a cell, as Word writes it")
        << head + "\\trowd\\cellx3000\\cellx4500"
                  "\\pard\\intbl\\itap1 before\\par"
                  "\\pard\\intbl\\itap2 x\\nestcell y\\nestcell"
                  "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
                  "{\\nonesttables\\par}"
                  "\\pard\\intbl\\itap1 \\cell outer\\cell\\row\\pard\\par}"
        << QStringList{"para ''",
                       "table 1x2 cols=200.0,100.0",
                       " cell 0,0",
                       "  para 'before'",
                       "  table 1x2 cols=66.7,66.7",
                       "   cell 0,0",
                       "    para 'x'",
                       "   cell 0,1",
                       "    para 'y'",
                       "  para ''",
                       " cell 0,1",
                       "  para 'outer'",
                       "para ''"};
    QTest::newRow("three levels")
        << head + "\\pard\\intbl\\itap3 deep\\nestcell"
                  "{\\*\\nesttableprops\\trowd\\cellx900\\nestrow}{\\nonesttables\\par}"
                  "\\pard\\intbl\\itap2 \\nestcell"
                  "{\\*\\nesttableprops\\trowd\\cellx1800\\nestrow}{\\nonesttables\\par}"
                  "\\pard\\intbl\\itap1 \\cell\\trowd\\cellx2700\\row\\pard end\\par}"
        << QStringList{"para ''",
                       "table 1x1 cols=180.0",
                       " cell 0,0",
                       "  para ''",
                       "  table 1x1 cols=120.0",
                       "   cell 0,0",
                       "    para ''",
                       "    table 1x1 cols=60.0",
                       "     cell 0,0",
                       "      para 'deep'",
                       "    para ''",
                       "  para ''",
                       "para 'end'"};
    QTest::newRow("a row the document never ends")
        << head + "\\trowd\\cellx1500\\cellx3000\\intbl a\\cell b\\cell}"
        << QStringList{"para ''",   "table 1x2 cols=100.0,100.0",
                       " cell 0,0", "  para 'a'",
                       " cell 0,1", "  para 'b'",
                       "para ''"};
    // More columns or deeper nesting than the editor lays out in time: read as text.
    QByteArray wide = head + "\\trowd";
    // One hundred cells, with edges 100 units apart.
    for (int i = 1; i <= 100; ++i)
        wide += "\\cellx" + QByteArray::number(i * 100);
    wide += "\\intbl";
    for (int i = 1; i <= 100; ++i)
        wide += (i == 100 ? " z" : " c") + QByteArray("\\cell");
    QTest::newRow("too many columns")
        << wide + "\\row\\pard\\par}" << QStringList{"para '" + QString("c\t").repeated(99) + "z'"};
    // The editor keeps an empty paragraph before a table that starts a cell.
    QStringList deep{"para ''", "table 1x1 cols=180.0", " cell 0,0"};
    // Levels 2 to 8 each add an empty paragraph and a one-cell table, indented two more spaces per
    // level.
    for (int level = 2; level <= 8; ++level) {
        const QString in(2 * (level - 1), ' ');
        deep << in + "para ''" << in + "table 1x1 cols=96.0" << in + " cell 0,0";
    }
    // What is deeper than eight levels is kept as one tab-separated paragraph inside the eighth
    // table.
    deep << QString(16, ' ') + "para 'a\tb\t'";
    // Each level, from the deepest out, ends with the empty paragraph that follows its table.
    for (int level = 8; level >= 1; --level)
        deep << QString(2 * (level - 1), ' ') + "para ''";
    QTest::newRow("nested too deep")
        << head + "\\pard\\intbl\\itap12 a\\nestcell b\\nestcell"
                  "{\\*\\nesttableprops\\trowd\\cellx900\\cellx1800\\nestrow}"
                  "{\\nonesttables\\par}\\pard\\intbl\\itap1 \\cell\\trowd\\cellx2700\\row"
                  "\\pard\\par}"
        << deep;
}

void TestRtf::readsAndWritesTables()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, shape);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    QCOMPARE(structure(doc), shape);
    // Written and read back, the tables come back the same, borders and shading too.
    const QByteArray written = rtf::write(&doc);
    QTextDocument again;
    QVERIFY(rtf::read(written, &again));
    QCOMPARE(structure(again), shape);
    // Written twice, the RTF must be the same bytes.
    QCOMPARE(rtf::write(&again), written);
}

// Each paragraph's heading level, style name, spacing before and its first run's form:
// "h1 'heading 1' before=16 | Title[b 16]".
QStringList styled(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        QString line = "h" + QString::number(bf.headingLevel());
        if (bf.hasProperty(rtf::StyleName))
            line += " '" + bf.stringProperty(rtf::StyleName) + "'";
        if (bf.topMargin() > 0)
            line += " before=" + QString::number(bf.topMargin());
        // An empty block has no fragment, so its block character format is used.
        const QTextCharFormat f =
            b.begin().atEnd() ? b.charFormat() : b.begin().fragment().charFormat();
        QString form;
        if (f.fontWeight() >= QFont::Bold)
            form += "b ";
        if (f.fontItalic())
            form += "i ";
        form += QString::number(f.fontPointSize());
        out << line + " | " + b.text() + "[" + form + "]";
    }
    return out;
}

void TestRtf::readsAndWritesStyles_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("paras");
    // \fs counts half points: 32 gives 16 pt and 28 gives 14 pt. \sb240 gives 16 pixels. Style 2
    // is based on style 1, so it inherits the bold and the space before.
    const QByteArray sheet =
        "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1\\sb240\\b\\fs32 heading 1;}"
        "{\\s2\\sbasedon1\\i\\fs28 Heading 2;}{\\s5\\li720\\i Quote;}{\\*\\cs10\\b Strong;}"
        "{\\*\\ts11\\tsrowd\\trftsWidthB3 Normal Table;}}";
    QTest::newRow("a style's formatting, and what it is based on")
        << sheet + "\\pard\\s1 Title\\par\\pard\\s2 Sub\\par\\pard\\s5 Said\\par\\pard\\plain "
                   "body\\par}"
        << QStringList{"h1 before=16 | Title[b 16]", "h2 before=16 | Sub[b i 14]",
                       "h0 'Quote' | Said[i 12]", "h0 | body[12]"};
    QTest::newRow("given formatting wins over the style's")
        << sheet + "\\pard\\plain\\s1\\sb0\\fs20 Small\\par}" << QStringList{"h1 | Small[b 10]"};
    QTest::newRow("a character style")
        << sheet + "\\pard{\\cs10 strong} plain\\par}" << QStringList{"h0 | strong plain[b 12]"};
    QTest::newRow("outline level without a style")
        << QByteArray("{\\rtf1\\pard\\outlinelevel2 Third\\par\\pard\\outlinelevel9 Body\\par}")
        << QStringList{"h3 | Third[12]", "h0 | Body[12]"};
    // Word writes the formatting first and the style it is based on last.
    QTest::newRow("based on, given after the formatting")
        << QByteArray("{\\rtf1{\\stylesheet{\\s0\\fs20 Normal;}{\\s3\\b\\sbasedon0\\snext0 "
                      "heading 3;}}\\pard\\s3 T\\par}")
        << QStringList{"h3 | T[b 10]"};
    QTest::newRow("styles based on each other")
        << QByteArray("{\\rtf1{\\stylesheet{\\s1\\sbasedon2\\b A;}{\\s2\\sbasedon1\\i B;}}"
                      "\\pard\\s1 x\\par}")
        << QStringList{"h0 'A' | x[b i 12]"};
}

void TestRtf::readsAndWritesStyles()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, paras);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    QCOMPARE(styled(doc), paras);
    QTextDocument again;
    QVERIFY(rtf::read(rtf::write(&doc), &again));
    QCOMPARE(styled(again), paras);
}

void TestRtf::readsAndWritesLinks_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("address")
        << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"https://example.org/a?b=1\"}"
                      "{\\fldrslt here}} now\\par}")
        << "see here now" << QStringList{"here=https://example.org/a?b=1"};
    // As Word writes it: the instruction in groups of its own, a tip, the result styled.
    QTest::newRow("word processor form")
        << QByteArray("{\\rtf1 {\\field\\fldedit{\\*\\fldinst {\\rtlch\\fcs1 \\af0  HYPERLINK "
                      "\"http://x.org/\" \\\\o \"a tip\" }}{\\fldrslt {\\plain\\cs15\\ul\\cf2 "
                      "Site}}}\\par}")
        << "Site" << QStringList{"Site=http://x.org/"};
    QTest::newRow("bookmark")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \\\\l \"intro\"}{\\fldrslt top}}}")
        << "top" << QStringList{"top=#intro"};
    QTest::newRow("address and bookmark")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst hyperlink \"http://x.org/p\" \\\\l \"s 2\"}"
                      "{\\fldrslt p}}}")
        << "p" << QStringList{"p=http://x.org/p#s 2"};
    QTest::newRow("backslash and quote in the address")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"C:\\\\\\\\my \\\\\"docs\\\\\"\"}"
                      "{\\fldrslt f}}}")
        << "f" << QStringList{"f=C:\\my \"docs\""};
    QTest::newRow("result in two formats, two links in a paragraph")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"mailto:a@b.org\"}"
                      "{\\fldrslt {\\b mail}me}}, {\\field{\\*\\fldinst HYPERLINK \"ftp://f.org/\"}"
                      "{\\fldrslt ftp}}\\par}")
        << "mailme, ftp" << QStringList{"mailme=mailto:a@b.org", "ftp=ftp://f.org/"};
    QTest::newRow("other fields keep their result")
        << QByteArray("{\\rtf1 page {\\field{\\*\\fldinst { PAGE }}{\\fldrslt 3}} of "
                      "{\\field{\\*\\fldinst DATE \\\\@ \"d.M.yyyy\"}{\\fldrslt 1.2.2026}}\\par}")
        << "page 3 of 1.2.2026" << QStringList{};
    QTest::newRow("a link's text that is not its result")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst \"HYPERLINK\" x}{\\fldrslt kept}} after}")
        << "kept after" << QStringList{};
}

void TestRtf::readsAndWritesLinks()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QStringList, links);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    QCOMPARE(doc.toPlainText(), text);
    QCOMPARE(::links(doc), links);
    for (const QString& l : links) {
        // The part before "=" is the link's text, and its first character must be underlined.
        const QTextCharFormat f = formatOf(doc, l.section('=', 0, 0));
        QVERIFY2(f.fontUnderline(), qPrintable(l)); // shown as a link
    }
    const QByteArray written = rtf::write(&doc);
    // Counts the writer's exact field prefix: one field per link and no more.
    QCOMPARE(written.count("{\\field{\\*\\fldinst{HYPERLINK "), links.size());
    QTextDocument back;
    QVERIFY(rtf::read(written, &back));
    QCOMPARE(back.toPlainText(), text);
    QCOMPARE(::links(back), links);
}

void TestRtf::ctrlClickOpensOnlyWebAndMailAddresses_data()
{
    QTest::addColumn<QString>("href");
    // Only http, https, ftp and mailto are expected to open; the scheme is matched in any case,
    // and an http address without a host is refused.
    QTest::addColumn<bool>("opened");
    QTest::newRow("http") << "http://example.org/" << true;
    QTest::newRow("https") << "https://example.org/a?b=c#d" << true;
    QTest::newRow("ftp") << "ftp://ftp.example.org/pub/" << true;
    QTest::newRow("mailto") << "mailto:someone@example.org" << true;
    QTest::newRow("scheme in capitals") << "HTTPS://example.org/" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("a program's scheme") << "myapp://run?x=1" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("no scheme") << "example.org" << false;
    QTest::newRow("web scheme without a host") << "http:/etc/passwd" << false;
    QTest::newRow("bookmark") << "#intro" << false;
}

void TestRtf::ctrlClickOpensOnlyWebAndMailAddresses()
{
    QFETCH(QString, href);
    QFETCH(bool, opened);
    UrlRecorder desktop;
    // Handlers are also set for the refused schemes, so any open request reaches the recorder and
    // a refusal must come from the editor.
    const QStringList schemes{"http", "https", "ftp", "mailto", "file", "myapp", "javascript"};
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &desktop, "open");
    test::MessageRecorder boxes;
    TvumoRichEdit edit;
    edit.resize(400, 200);
    edit.loadFromBytes("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"" + href.toUtf8() +
                       "\"}{\\fldrslt link}}\\par}");
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTextCursor c(edit.document());
    // Position 2 lies inside "link", and the centre of its cursor rectangle is a point on the
    // link.
    c.setPosition(2);
    const QPoint onLink = edit.cursorRect(c).center();
    // Confirms the point really hits the link before any click is tested.
    QCOMPARE(edit.anchorAt(onLink), href);

    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, onLink);
    QVERIFY(desktop.urls.isEmpty()); // a plain click edits
    QVERIFY(boxes.boxes().isEmpty());

    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::ControlModifier, onLink);
    // The handlers are removed before the checks, since a failing QCOMPARE returns at once and
    // would leave them set.
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    if (opened) {
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl(href)});
        QVERIFY(boxes.boxes().isEmpty());
    } else {
        QVERIFY(desktop.urls.isEmpty());
        // A refused address gets a message box that names it and the allowed schemes; no address
        // reaches the desktop.
        QCOMPARE(boxes.texts(),
                 QStringList{"Cannot open " + href +
                             "\nOnly http, https, ftp and mailto addresses are opened."});
    }
}

#include "tst_rtf.moc"
