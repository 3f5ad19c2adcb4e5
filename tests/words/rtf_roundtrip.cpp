// The RTF codec from the command line, for tests/interop/rtf.sh (run by hand):
//   rtf_roundtrip IN.rtf OUT.rtf      reads IN as Vumo Words opens it and saves it to OUT
//   rtf_roundtrip --structure IN.rtf  prints the structure of IN as read (rtfstructure.h)
//   rtf_roundtrip --make NAME OUT.rtf writes one of the codec's own documents (tables,
//                                     pictures, headings) and prints the structure it built
//   rtf_roundtrip --png IN.rtf OUT.png draws IN as read on its page into a picture
#include "rtfstructure.h"
#include "words/rtf.h"

#include <cstdio>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace
{

// An unreadable or missing file gives an empty array, which goes on to the reader like any other
// bytes, so each mode reports it as "not RTF" (exit 1) rather than as a file error.
QByteArray readFile(const char* path)
{
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written. A short write counts as failure, and
// each caller then exits with 2.
bool writeFile(const char* path, const QByteArray& bytes)
{
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Prints the indented JSON of structureOf to standard output, in the shape the interop scripts
// compare. QJsonDocument comes in through rtfstructure.h.
void printStructure(const QTextDocument& doc)
{
    std::fputs(QJsonDocument(vumo::rtftest::structureOf(&doc)).toJson().constData(), stdout);
}

// Each column gets a FixedLength width in pixels because structureOf records only fixed widths and
// writes null for any other kind. Border 1, padding 4 and spacing 0 give every generated table the
// same frame.
QTextTableFormat tableFormat(const QList<double>& widths)
{
    QTextTableFormat f;
    QList<QTextLength> lengths;
    for (double w : widths)
        lengths.append(QTextLength(QTextLength::FixedLength, w));
    f.setColumnWidthConstraints(lengths);
    f.setBorder(1);
    f.setCellPadding(4);
    f.setCellSpacing(0);
    return f;
}

// Covered cells are skipped because cellAt returns the spanning cell, whose own row and column
// differ from the position asked for. Each cell gets a column letter and a 1-based row number, so
// row 0, column 1 holds "B1".
void fill(QTextTable* t)
{
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() == r && cell.column() == c)
                cell.firstCursorPosition().insertText(
                    QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(r + 1));
        }
}

// The codec's own documents, made as the editor makes them.
bool make(const QByteArray& name, QTextDocument& doc)
{
    QTextCursor c(&doc);
    if (name == "tables") {
        c.insertText(QStringLiteral("Merged cells:"));
        QTextTable* t = c.insertTable(3, 3, tableFormat({96, 144, 192}));
        // Joins the first two columns of row 0, then (next line) rows 1 and 2 of column 2. That
        // leaves 7 anchor cells and 2 covered positions out of the 3×3 grid.
        t->mergeCells(0, 0, 1, 2);
        t->mergeCells(1, 2, 2, 1);
        fill(t);
        // insertTable leaves the cursor in the first cell. Moving to the end puts the following
        // text after the table instead of inside it.
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("A nested table:"));
        QTextTable* outer = c.insertTable(2, 2, tableFormat({192, 240}));
        fill(outer);
        // The inner table goes into cell (1,1) after its "B2" text on a new block, so it nests at
        // depth 1 beside the text rather than replacing it.
        QTextCursor in = outer->cellAt(1, 1).lastCursorPosition();
        in.insertBlock();
        fill(in.insertTable(2, 2, tableFormat({96, 96})));
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("After the tables."));
        return true;
    }
    if (name == "pictures") {
        // A 40×30 gradient is stored as a document resource under the name the image formats use,
        // so that name resolves when the picture is drawn or measured.
        QImage picture(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                picture.setPixel(x, y, qRgb(x * 6, y * 8, 200 - x * 4));
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture.png")), picture);
        c.insertText(QStringLiteral("A picture at its own size: "));
        QTextImageFormat f;
        f.setName(QStringLiteral("picture.png"));
        f.setWidth(40);
        f.setHeight(30);
        c.insertImage(f);
        c.insertBlock();
        c.insertText(QStringLiteral("The same picture scaled up: "));
        // The same format and resource are reused with an explicit 96×72 size, which is 2.4 times
        // the picture's own size on both axes.
        f.setWidth(96);
        f.setHeight(72);
        c.insertImage(f);
        return true;
    }
    if (name == "headings") {
        // Level-1 heading with 16 px above and 8 px below. At 15 twips per pixel that is 240 and
        // 120 twips.
        QTextBlockFormat h1;
        h1.setHeadingLevel(1);
        h1.setTopMargin(16);
        h1.setBottomMargin(8);
        QTextCharFormat big;
        big.setFontPointSize(18);
        big.setFontWeight(QFont::Bold);
        c.setBlockFormat(h1);
        c.insertText(QStringLiteral("Heading one"), big);
        QTextBlockFormat spaced;
        // 48 px and 24 px are 720 and 360 twips, which is half and a quarter of an inch at 96
        // pixels per inch.
        spaced.setTopMargin(48);
        spaced.setBottomMargin(24);
        c.insertBlock(spaced, QTextCharFormat());
        c.insertText(QStringLiteral("Spaced paragraph, half an inch before and a quarter after."));
        // Copying h1 keeps its margins, so only the level differs between the two headings.
        QTextBlockFormat h2 = h1;
        h2.setHeadingLevel(2);
        big.setFontPointSize(14);
        c.insertBlock(h2, big);
        c.insertText(QStringLiteral("Heading two"));
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        c.insertText(QStringLiteral("A link to "));
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(QStringLiteral("https://example.org/vumo/interop?x=1&y=2"));
        link.setFontUnderline(true);
        c.insertText(QStringLiteral("the example page"), link);
        // The plain format between the links ends the first anchor. Without it the run would stay
        // an anchor and the two addresses would not be separated by ordinary text.
        c.insertText(QStringLiteral(" and one "), QTextCharFormat());
        link.setAnchorHref(QStringLiteral("https://example.net/second"));
        c.insertText(QStringLiteral("more"), link);
        c.insertText(QStringLiteral("."), QTextCharFormat());
        return true;
    }
    // An unknown name leaves the document untouched, and main reports it and exits with 2.
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform must be set before QGuiApplication is built, so that fonts, images
    // and painting work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // With no arguments the mode is empty, so no branch matches and the usage line is printed.
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    QTextDocument doc;
    // Every mode checks the exact argument count. A mode with the wrong count falls through to the
    // usage message and exit code 2.
    if (mode == "--make" && argc == 4) {
        if (!make(argv[2], doc)) {
            std::fprintf(stderr, "rtf_roundtrip: no document %s\n", argv[2]);
            return 2;
        }
        if (!writeFile(argv[3], vumo::rtf::write(&doc)))
            return 2;
        printStructure(doc);
        return 0;
    }
    if (mode == "--structure" && argc == 3) {
        if (!vumo::rtf::read(readFile(argv[2]), &doc))
            return 1;
        printStructure(doc);
        return 0;
    }
    if (mode == "--png" && argc == 4) {
        const QByteArray rtf = readFile(argv[2]);
        if (!vumo::rtf::read(rtf, &doc))
            return 1;
        // The page the file asks for (the reader keeps no page size), in pixels.
        const auto page = [&](const char* word, int fallback) {
            const QRegularExpression re(QStringLiteral("\\\\%1(\\d+)").arg(QLatin1String(word)));
            const QRegularExpressionMatch m = re.match(QString::fromLatin1(rtf));
            return (m.hasMatch() ? m.captured(1).toInt() : fallback) / 15.0;
        };
        const double width = page("paperw", 12240), height = page("paperh", 15840);
        const double left = page("margl", 1800), right = page("margr", 1800);
        const double top = page("margt", 1440);
        // Without this, the document's own margin would add to the page margins applied through
        // translate.
        doc.setDocumentMargin(0);
        doc.setTextWidth(width - left - right);
        // With default page values the text is 816 − 240 = 576 px wide. The image is as tall as
        // the page or as the content below the top margin, whichever is taller, so a long document
        // is drawn whole on one picture. The bottom margin is not used.
        QImage image(int(width), qMax(int(height), int(top + doc.size().height())),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.translate(left, top);
        doc.drawContents(&p);
        p.end();
        // QImage::save picks the format from the file's suffix and returns false when it cannot
        // write. That becomes exit code 2.
        return image.save(QString::fromLocal8Bit(argv[3])) ? 0 : 2;
    }
    // A first argument starting with "--" is never treated as a file name, so a mistyped option
    // falls through to the usage message.
    if (argc == 3 && !mode.startsWith("--")) {
        if (!vumo::rtf::read(readFile(argv[1]), &doc))
            return 1;
        return writeFile(argv[2], vumo::rtf::write(&doc)) ? 0 : 2;
    }
    std::fprintf(stderr, "usage: rtf_roundtrip IN.rtf OUT.rtf | --structure IN.rtf | "
                         "--make tables|pictures|headings OUT.rtf | --png IN.rtf OUT.png\n");
    return 2;
}
