// Pictures, headers, footers and footnotes of RTF documents: read, shown and written back.
#include "words/rtf.h"
#include "words/rtfpicture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace vumo;

namespace
{

// Reads a fixture from the test data folder's rtf subfolder. A file that cannot be opened gives an
// empty array, so the test fails on its comparison instead of stopping.
QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(VUMO_TEST_DATA "/rtf/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Encodes a small RGB32 image whose pixels vary with position (red is x*40 mod 256, green is y*60
// mod 256, blue is 90). This lets a decoded picture be told apart from a flat fill. If saving
// fails the result is empty.
QByteArray encoded(const QSize& size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 40 % 256, y * 60 % 256, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Built once, before any test runs. Most rows use this 4x3 PNG, whose own size is what the "4x3
// png" entries expect; the JPEG is 8x6.
const QByteArray Png = encoded(QSize(4, 3), "PNG");
const QByteArray Jpeg = encoded(QSize(8, 6), "JPEG");

// Bitwise CRC-32 of the kind PNG uses for its chunk checksums: reflected polynomial 0xEDB88320,
// start value all ones, result inverted.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= quint8(c);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is folded in only for a set bit, with no branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The small PNG with a header that claims another size (its checksum made right).
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // PNG layout: an 8-byte signature, the IHDR length at 8 and its type at 12, then the
    // big-endian width at 16 and height at 20. For example, 20000 = 0x00004E20 writes the bytes 00
    // 00 4E 20.
    QByteArray bytes = Png;
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = char(width >> (24 - 8 * i));
        bytes[20 + i] = char(height >> (24 - 8 * i));
    }
    // The chunk CRC covers the 4 type bytes and the 13 data bytes, 17 bytes from offset 12, and is
    // stored big-endian right after them at 29. With it made right, only the claimed size is
    // false, not the checksum.
    const quint32 crc = crc32(bytes.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = char(crc >> (24 - 8 * i));
    return bytes;
}

QByteArray pict(const QByteArray& words, const QByteArray& data)
{
    // For example, pict("\\pngblip", Png) gives "{\pict\pngblip 89504e47...}": the control words,
    // one space to end them, then the data as lowercase hex.
    return "{\\pict" + words + ' ' + data.toHex() + '}';
}

// The document's images in order: "WxH kind", the size shown in whole pixels and what is kept
// to write back: "png", "jpeg", "group" (the RTF group as read) or "nothing".
QStringList images(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QTextImageFormat img = f.toImageFormat();
            const QUrl url(img.name());
            const QByteArray kept = rtf::keptPicture(&doc, img.name());
            // The kind comes from the first bytes kept: an opening brace for a raw group, the PNG
            // signature, the JPEG start-of-image marker, or anything else (empty included) as
            // "nothing".
            const QString kind = kept.startsWith('{')              ? "group"
                                 : kept.startsWith("\x89PNG")      ? "png"
                                 : kept.startsWith("\xff\xd8\xff") ? "jpeg"
                                                                   : "nothing";
            // Every image is drawn: a decoded picture or a placeholder.
            if (doc.resource(QTextDocument::ImageResource, url).value<QImage>().isNull())
                out << "undrawn";
            // Several images with one format share one fragment, one replacement character each,
            // so each character gets its own entry.
            for (int i = 0; i < it.fragment().length(); ++i)
                out << QStringLiteral("%1x%2 %3")
                           .arg(qRound(img.width()))
                           .arg(qRound(img.height()))
                           .arg(kind);
        }
    return out;
}

// Counts image fragments, not characters, in document order. Gives empty when there are fewer than
// index + 1.
QByteArray keptBytes(const QTextDocument& doc, int index)
{
    int i = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat() && i++ == index)
                return rtf::keptPicture(&doc, f.toImageFormat().name());
        }
    return {};
}

// One string per block, with each image as U+FFFC and each note paragraph as a block after the
// body.
QStringList texts(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

// Each block's note number, 0 for the body's, "e" after an endnote's.
QStringList noteNumbers(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        // intProperty gives 0 when the property is absent, so body blocks read "0".
        out << QString::number(f.intProperty(rtf::FootnoteNumber)) +
                   (f.boolProperty(rtf::Endnote) ? "e" : "");
    }
    return out;
}

// The references in the text: "mark=N", raised.
QStringList references(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // No expected list holds " not raised", so every reference must come back superscript.
            if (f.hasProperty(rtf::FootnoteReference))
                out << it.fragment().text() + "=" +
                           QString::number(f.intProperty(rtf::FootnoteReference)) +
                           (f.verticalAlignment() == QTextCharFormat::AlignSuperScript
                                ? ""
                                : " not raised");
        }
    return out;
}

// The name the written font table gives font n.
QString fontName(const QByteArray& rtf, int n)
{
    // Matches "{\fN", then optional control words such as a charset, one space, and the name up to
    // the semicolon: "{\f7 Georgia;}" gives "Georgia". The required space or backslash after the
    // number keeps \f1 from matching \f10. No match gives an empty string.
    const QRegularExpression entry(
        QStringLiteral("\\{\\\\f%1(?:\\\\[a-z]+\\d*)* ([^;{}]*);\\}").arg(n));
    return entry.match(QString::fromLatin1(rtf)).captured(1);
}

// The colour the written colour table gives colour n.
QString colorName(const QByteArray& rtf, int n)
{
    const qsizetype at = rtf.indexOf("{\\colortbl");
    // Splits the table at semicolons, so entry 0 holds "{\colortbl" plus the empty default and
    // entry n holds colour n. For "{\colortbl;\red0\green128\blue0;\red200\green0\blue0;}", colour
    // 2 is "\red200\green0\blue0".
    const QList<QByteArray> entries = rtf.mid(at, rtf.indexOf('}', at) - at).split(';');
    return n < entries.size() ? QString::fromLatin1(entries[n]) : QString();
}

// The kept group that starts with start, as written.
QByteArray group(const QByteArray& rtf, const QByteArray& start)
{
    const qsizetype at = rtf.indexOf(start);
    if (at < 0)
        return {};
    // Counts braces from the start, skipping the character after each backslash so that \{ and \}
    // do not count. Returns the group through its closing brace, or empty if it never closes.
    int depth = 0;
    for (qsizetype i = at; i < rtf.size(); ++i) {
        if (rtf[i] == '\\')
            ++i;
        else if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth == 0)
            return rtf.mid(at, i + 1 - at);
    }
    return {};
}

} // namespace

// Each test reads RTF into a QTextDocument with rtf::read, checks what is shown, and most then
// write with rtf::write and read again. Reading and writing are thus checked against each other.
class TestRtfParts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsAndWritesPictures_data();
    void readsAndWritesPictures();
    void writesAnImagePastedIn();
    void readsPandocPicturesAndNotes();
    void pandocSeesTheWrittenPictures();
    void keepsHeadersAndFooters_data();
    void keepsHeadersAndFooters();
    void headersBelongToTheDocumentRead();
    void readsAndWritesFootnotes_data();
    void readsAndWritesFootnotes();
    void aDeletedReferenceDropsItsNote();
    void insertedNotesNumberOn();
    void plainTextNamesWhatItDrops_data();
    void plainTextNamesWhatItDrops();
};

// Sizes in the images column come from goal sizes in twips at 15 twips a pixel, scaled by the
// \picscalex and \picscaley percentages. For example, picwgoal150 and pichgoal90 give 150/15 by
// 90/15 = 10x6.
void TestRtfParts::readsAndWritesPictures_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("images");
    // The bytes kept for the first image: the file read, or the picture's group as read.
    QTest::addColumn<QByteArray>("kept");
    // The hex of the wmf group holds a line break. The kept group must keep it, since the group is
    // compared byte for byte.
    const QByteArray wmf = "{\\pict\\wmetafile8\\picw2000\\pich1000\\picwgoal1500\\pichgoal750 "
                           "010009000003\n4f0000000000}";
    const QByteArray emf = "{\\pict\\emfblip\\picwgoal300\\pichgoal150 0100000064}";
    QTest::newRow("png, goal size")
        << "{\\rtf1 a" + pict("\\pngblip\\picwgoal150\\pichgoal90", Png) + "b\\par}"
        << QStringList{"10x6 png"} << Png;
    // The 10x6 goal scaled by 200% and 50% gives 20x3.
    QTest::newRow("png, goal scaled")
        << "{\\rtf1 " + pict("\\pngblip\\picwgoal150\\pichgoal90\\picscalex200\\picscaley50", Png) +
               "}"
        << QStringList{"20x3 png"} << Png;
    // With no goal, \picw and \pich count as pixels: 4x3 at 300% gives 12x9.
    QTest::newRow("png, pixels scaled")
        << "{\\rtf1 " + pict("\\pngblip\\picw4\\pich3\\picscalex300\\picscaley300", Png) + "}"
        << QStringList{"12x9 png"} << Png;
    QTest::newRow("png, its own size")
        << "{\\rtf1 " + pict("\\pngblip", Png) + "}" << QStringList{"4x3 png"} << Png;
    // 60/15 by 45/15 gives 4x3. Line breaks and blanks inside the hex are passed over.
    QTest::newRow("hex broken by lines and blanks")
        << "{\\rtf1 {\\pict\\pngblip\\picwgoal60\\pichgoal45 " +
               Png.toHex().insert(10, "\r\n ").insert(30, ' ') + "}}"
        << QStringList{"4x3 png"} << Png;
    // \bin is followed by the byte count and one space, then raw bytes instead of hex.
    QTest::newRow("raw bytes after \\bin")
        << "{\\rtf1 x{\\pict\\pngblip\\picwgoal60\\pichgoal45\\bin" +
               QByteArray::number(Png.size()) + ' ' + Png + "}y\\par}"
        << QStringList{"4x3 png"} << Png;
    QTest::newRow("raw bytes in a group of their own")
        << "{\\rtf1 {\\pict\\pngblip {\\bin" + QByteArray::number(Png.size()) + ' ' + Png + "}}}"
        << QStringList{"4x3 png"} << Png;
    // Word gives the picture's size in hundredths of a millimetre.
    QTest::newRow("size in hundredths of a millimetre")
        << "{\\rtf1 " + pict("\\picw15875\\pich265\\picwgoal9000\\pichgoal150\\pngblip", Png) + "}"
        << QStringList{"600x10 png"} << Png;
    QTest::newRow("jpeg") << "{\\rtf1 " + pict("\\jpegblip\\picwgoal120\\pichgoal90", Jpeg) + "}"
                          << QStringList{"8x6 jpeg"} << Jpeg;
    // The second picture is 30/15 = 2 each way. keptBytes looks at the first picture only.
    QTest::newRow("two pictures, one data")
        << "{\\rtf1 " + pict("\\pngblip", Png) + " and " +
               pict("\\pngblip\\picwgoal30\\pichgoal30", Png) + "}"
        << QStringList{"4x3 png", "2x2 png"} << Png;
    // 1500/15 by 750/15 gives a 100x50 box. The metafile is not decoded; its whole group is kept
    // to be written back.
    QTest::newRow("metafile: a box of its size, its group kept")
        << "{\\rtf1 a" + wmf + "b\\par}" << QStringList{"100x50 group"} << wmf;
    // Between \shppict and \nonshppict, a PNG wins over a metafile, in whichever of the two groups
    // it sits.
    QTest::newRow("shape's png before a metafile copy")
        << "{\\rtf1 {\\*\\shppict" + pict("\\pngblip\\picwgoal60\\pichgoal45", Png) +
               "}{\\nonshppict" + wmf + "}\\par}"
        << QStringList{"4x3 png"} << Png;
    QTest::newRow("shape's emf before a png copy")
        << "{\\rtf1 {\\*\\shppict" + emf + "}{\\nonshppict" +
               pict("\\pngblip\\picwgoal60\\pichgoal45", Png) + "}\\par}"
        << QStringList{"4x3 png"} << Png;
    // Neither copy is PNG or JPEG, so the shape's EMF group is kept, boxed at 300/15 by 150/15 =
    // 20x10.
    QTest::newRow("shape's emf before a metafile copy")
        << "{\\rtf1 {\\*\\shppict" + emf + "}{\\nonshppict" + wmf + "}\\par}"
        << QStringList{"20x10 group"} << emf;
    QTest::newRow("copy alone") << "{\\rtf1 {\\nonshppict" + wmf + "}\\par}"
                                << QStringList{"100x50 group"} << wmf;
    // The PNG signature followed by junk gives a box of 300/15 = 20 each way, with the group kept
    // as read.
    QTest::newRow("png that does not decode")
        << QByteArray("{\\rtf1 {\\pict\\pngblip\\picwgoal300\\pichgoal300 89504e470d0a1a0a00ff}}")
        << QStringList{"20x20 group"}
        << QByteArray("{\\pict\\pngblip\\picwgoal300\\pichgoal300 89504e470d0a1a0a00ff}");
    // Hostile sizes: a box, nothing allocated for them.
    QTest::newRow("absurd goal size")
        << "{\\rtf1 " + pict("\\pngblip\\picwgoal999999999\\pichgoal999999999", Png) + "}"
        << QStringList{"96x72 group"}
        << pict("\\pngblip\\picwgoal999999999\\pichgoal999999999", Png);
    QTest::newRow("absurd scale")
        << "{\\rtf1 " + pict("\\pngblip\\picwgoal300\\pichgoal90\\picscalex99999999", Png) + "}"
        << QStringList{"96x72 group"}
        << pict("\\pngblip\\picwgoal300\\pichgoal90\\picscalex99999999", Png);
    // The header claims 20000 x 20000 with a correct checksum. The image is boxed at its goal,
    // 10x6, and kept as a group instead of being decoded as png.
    QTest::newRow("png header claims 20000 x 20000")
        << "{\\rtf1 " + pict("\\pngblip\\picwgoal150\\pichgoal90", pngClaiming(20000, 20000)) + "}"
        << QStringList{"10x6 group"}
        << pict("\\pngblip\\picwgoal150\\pichgoal90", pngClaiming(20000, 20000));
    // The count runs past the end of the input. The image keeps its goal size but has nothing to
    // write back, so it disappears after writing (see the filter in the test).
    QTest::newRow("\\bin longer than the file")
        << "{\\rtf1 a{\\pict\\pngblip\\picwgoal150\\pichgoal90\\bin999999 " + Png + "}b}"
        << QStringList{"10x6 nothing"} << QByteArray();
    // With no size and no decodable data there is no image at all.
    QTest::newRow("no size and no image")
        << QByteArray("{\\rtf1 x{\\pict\\wmetafile8 0100}y}") << QStringList() << QByteArray();
    // A picture found only inside a floating shape's properties gives no image.
    QTest::newRow("floating shape")
        << "{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv " + pict("\\pngblip", Png) + "}}}}x}"
        << QStringList() << QByteArray();
    QTest::newRow("in a table cell") << "{\\rtf1\\trowd\\cellx2000\\pard\\intbl a" +
                                            pict("\\pngblip", Png) + "\\cell\\row\\pard b\\par}"
                                     << QStringList{"4x3 png"} << Png;
    // An embedded object shows the picture from its result group.
    QTest::newRow("object's result")
        << "{\\rtf1 {\\object\\objemb{\\*\\objdata 01}{\\result " + pict("\\pngblip", Png) + "}}}"
        << QStringList{"4x3 png"} << Png;
}

void TestRtfParts::readsAndWritesPictures()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, images);
    QFETCH(QByteArray, kept);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    QCOMPARE(::images(doc), images);
    QCOMPARE(keptBytes(doc, 0), kept);
    const QByteArray written = rtf::write(&doc);
    // A kept raw group must appear in the written RTF exactly as read.
    if (kept.startsWith('{'))
        QVERIFY(written.contains(kept)); // byte for byte as read
    QTextDocument back;
    QVERIFY(rtf::read(written, &back));
    // Images with nothing kept are not written. Cutting " nothing" leaves "10x6", which the filter
    // drops; every other entry must come back with the same size and kind.
    QCOMPARE(
        ::images(back),
        images.replaceInStrings(" nothing", "").filter(QRegularExpression("^\\d+x\\d+ \\w+$")));
    QCOMPARE(keptBytes(back, 0), kept);
    // Replacement characters are removed before comparing, since a dropped image loses its
    // character while the rest of the text must stay the same.
    QCOMPARE(back.toPlainText().remove(QChar::ObjectReplacementCharacter),
             doc.toPlainText().remove(QChar::ObjectReplacementCharacter));
}

void TestRtfParts::writesAnImagePastedIn()
{
    QTextDocument doc;
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    doc.addResource(QTextDocument::ImageResource, QUrl("pasted:1"), image);
    QTextCursor c(&doc);
    c.insertText("x");
    QTextImageFormat f;
    f.setName("pasted:1");
    // Only the width is set: 14 for a 7-pixel-wide image. The height read back, 10, follows the
    // image's 7:5 shape.
    f.setWidth(14);
    c.insertImage(f);
    QTextDocument back;
    QVERIFY(rtf::read(rtf::write(&doc), &back));
    QCOMPARE(images(back), QStringList{"14x10 png"});
    // The kept bytes decode to the original 7x5 pixels and colour, so the pasted image was written
    // unresized and without loss.
    const QImage read = QImage::fromData(keptBytes(back, 0));
    QCOMPARE(read.size(), QSize(7, 5));
    QCOMPARE(read.pixelColor(3, 2), QColor(10, 200, 30));
}

void TestRtfParts::readsPandocPicturesAndNotes()
{
    QTextDocument doc;
    QVERIFY(rtf::read(fixture("pictures.rtf"), &doc));
    // pandoc gives 20 twips to a pixel.
    QCOMPARE(images(doc), QStringList{"5x4 png"});
    // The kept bytes equal the fixture's PNG file byte for byte.
    QCOMPARE(keptBytes(doc, 0), fixture("dot.png"));
    // The note becomes a block after the body, and its mark "1" ends the sentence that refers to
    // it.
    QCOMPARE(texts(doc), (QStringList{"Pictures", "A dot: \uFFFC in a line.", "Text with a note.1",
                                      "1 The note text."}));
    QCOMPARE(references(doc), QStringList{"1=1"});
}

void TestRtfParts::pandocSeesTheWrittenPictures()
{
    // The test is skipped when pandoc is not found on the path.
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty())
        QSKIP("pandoc is not installed");
    QTextDocument doc;
    QVERIFY(rtf::read("{\\rtf1 a" + pict("\\pngblip\\picwgoal150\\pichgoal90", Png) + "b" +
                          pict("\\jpegblip", Jpeg) +
                          "c{\\super\\chftn}{\\footnote\\pard "
                          "{\\super\\chftn} Said.}\\par}",
                      &doc));
    QProcess p;
    // The written RTF goes in on standard input and pandoc's JSON tree comes out. Counting the "t"
    // tags shows whether both pictures and the note were recognised.
    p.start(pandoc, {"-f", "rtf", "-t", "json"});
    QVERIFY(p.waitForStarted());
    p.write(rtf::write(&doc));
    p.closeWriteChannel();
    // pandoc is given at most 60 seconds.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray json = p.readAllStandardOutput();
    QVERIFY(QJsonDocument::fromJson(json).isObject());
    QCOMPARE(json.count("\"t\":\"Image\""), 2);
    QCOMPARE(json.count("\"t\":\"Note\""), 1);
    QVERIFY(json.contains("Said."));
}

void TestRtfParts::keepsHeadersAndFooters_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("starts"); // how each kept part starts
    QTest::addColumn<QString>("font");       // the font the header's text is written in
    QTest::addColumn<QString>("color");      // and its colour, as the colour table says
    // \deff1 makes Courier New the default font. Colour entry 0 is the empty default, 1 is green
    // and 2 is red.
    const QByteArray tables = "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}"
                              "{\\f7 Georgia;}}{\\colortbl;\\red0\\green128\\blue0;"
                              "\\red200\\green0\\blue0;}";
    // \s15 is a style number from the source document, and the written part must drop it.
    QTest::newRow("header in a font of its own")
        << tables +
               "{\\header\\pard\\plain\\s15 \\f7\\cf2 Head text\\par}{\\footerf {\\f0 Foot}\\par}"
               "\\f0 Body\\par}"
        << QStringList{"{\\header", "{\\footerf"} << "Georgia"
        << "\\red200\\green0\\blue0";
    // The header names no font, so it is in the \deff1 font. The written part must still carry an
    // \f of its own before the text, because that is what the test looks up.
    QTest::newRow("header in the default font")
        << tables + "{\\headerr \\pard\\cf1 Head text\\par}\\f0 Body\\par}"
        << QStringList{"{\\headerr"} << "Courier New"
        << "\\red0\\green128\\blue0";
    // Escaped braces, and raw braces after \bin, must not end the kept group early.
    QTest::newRow("braces and binary data inside")
        << tables +
               "{\\footer \\f7\\cf2 Head text \\{x\\} {\\*\\blob\\bin3 }}}}\\par}\\f0 Body\\par}"
        << QStringList{"{\\footer"} << "Georgia"
        << "\\red200\\green0\\blue0";
}

void TestRtfParts::keepsHeadersAndFooters()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, starts);
    QFETCH(QString, font);
    QFETCH(QString, color);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    // Header and footer text never becomes blocks; only the body is shown.
    QCOMPARE(texts(doc), QStringList{"Body"}); // not shown
    QByteArray written = rtf::write(&doc);
    // The second round checks a document read back from the first written file, so parts survive
    // repeated reading and writing.
    for (int round = 0; round < 2; ++round) {
        // Each part is kept as raw bytes in a list property, in the order read.
        const auto parts = doc.property(rtf::SectionPartsProperty).value<QList<QByteArray>>();
        QCOMPARE(parts.size(), starts.size());
        for (qsizetype i = 0; i < parts.size(); ++i)
            QVERIFY2(parts[i].startsWith(starts[i].toLatin1()), parts[i].constData());
        // Written before the body, its numbers those of the written tables.
        const QByteArray part = group(written, starts[0].toLatin1());
        QVERIFY2(part.contains("Head text"), written.constData());
        QVERIFY(written.indexOf(part) < written.indexOf("Body"));
        // Style numbers of the document it came from are dropped.
        QVERIFY(!QRegularExpression("\\\\s\\d").match(QString::fromLatin1(part)).hasMatch());
        // The last font and colour before the text are its own.
        const QString before = QString::fromLatin1(part.left(part.indexOf("Head text")));
        int f = -1, c = -1;
        // f and c stay -1 when nothing is found, which gives an empty name and fails the
        // comparison.
        for (const auto& m : QRegularExpression("\\\\f(\\d+)").globalMatch(before))
            f = m.captured(1).toInt();
        for (const auto& m : QRegularExpression("\\\\cf(\\d+)").globalMatch(before))
            c = m.captured(1).toInt();
        QCOMPARE(fontName(written, f), font);
        QCOMPARE(colorName(written, c), color);
        // Kept again when the written file is read and written.
        QVERIFY(rtf::read(written, &doc));
        written = rtf::write(&doc);
    }
    // The losses name headers or footers according to the first kept part.
    QVERIFY(
        rtf::plainTextLosses(&doc).contains(starts[0].contains("header") ? "headers" : "footers"));
}

void TestRtfParts::headersBelongToTheDocumentRead()
{
    const QByteArray withHeader = "{\\rtf1{\\header H\\par}Body\\par}";
    QTextDocument doc;
    QVERIFY(rtf::read("{\\rtf1 Mine\\par}", &doc));
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    // Parts in inserted RTF are not taken over: they come only from a whole read.
    QVERIFY(rtf::insert(withHeader, c));
    QVERIFY(doc.property(rtf::SectionPartsProperty).value<QList<QByteArray>>().isEmpty());
    QVERIFY(!rtf::write(&doc).contains("\\header"));
    QVERIFY(rtf::read(withHeader, &doc));
    QCOMPARE(doc.property(rtf::SectionPartsProperty).value<QList<QByteArray>>().size(), 1);
    // Reading a file without parts clears the ones left by the previous read.
    QVERIFY(rtf::read("{\\rtf1 Other\\par}", &doc));
    QVERIFY(doc.property(rtf::SectionPartsProperty).value<QList<QByteArray>>().isEmpty());
    QVERIFY(!rtf::write(&doc).contains("\\header"));
}

void TestRtfParts::readsAndWritesFootnotes_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("notes"); // each block's note number, "e" for an endnote
    QTest::addColumn<QStringList>("references");
    // Each note paragraph is numbered by its note, so the second paragraph of note two also reads
    // 2. A reference "N=M" gives the mark text and the note number.
    QTest::newRow("automatic numbers")
        << QByteArray(
               "{\\rtf1 a{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Note one.}b"
               "\\par c{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Note two."
               "\\par\\pard Second {\\b para}.}\\par}")
        << QStringList{"a1b", "c2", "1 Note one.", "2 Note two.", "Second para."}
        << QStringList{"0", "0", "1", "2", "2"} << QStringList{"1=1", "2=2"};
    // \ftnalt makes the note an endnote, "1e", and writing must give exactly one \ftnalt back.
    QTest::newRow("endnote")
        << QByteArray(
               "{\\rtf1 a{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} End.}\\par}")
        << QStringList{"a1", "1 End."} << QStringList{"0", "1e"} << QStringList{"1=1"};
    // A literal mark stays as the reference text, while the note is still numbered 1.
    QTest::newRow("a mark of its own")
        << QByteArray("{\\rtf1 x{\\super *}{\\footnote\\pard{\\super *} Star.}\\par}")
        << QStringList{"x*", "* Star."} << QStringList{"0", "1"} << QStringList{"*=1"};
    // pandoc writes \*\footnote, an ignorable destination, which must still be read as a note.
    QTest::newRow("pandoc's notes")
        << QByteArray("{\\rtf1 {\\pard Text.{\\super\\chftn}{\\*\\footnote\\chftn\\~\\plain\\pard "
                      "{\\pard \\ql The note.\\par}\n}\\par}}")
        << QStringList{"Text.1", "1 The note."} << QStringList{"0", "1"} << QStringList{"1=1"};
    // A note with no \chftn gets a generated mark "1" in the text.
    QTest::newRow("no mark") << QByteArray("{\\rtf1 x{\\footnote Bare.}y\\par}")
                             << QStringList{"x1y", "1 Bare."} << QStringList{"0", "1"}
                             << QStringList{"1=1"};
    // The table brings an empty block before the row and "b" after it. The note still comes after
    // all of them.
    QTest::newRow("in a table cell")
        << QByteArray("{\\rtf1\\trowd\\cellx2000\\pard\\intbl a{\\super\\chftn}{\\footnote\\pard"
                      "{\\super\\chftn} In a cell.}\\cell\\row\\pard b\\par}")
        << QStringList{"", "a1", "b", "1 In a cell."} << QStringList{"0", "0", "0", "1"}
        << QStringList{"1=1"};
    // The input ends inside the note, and reading still succeeds with what it had.
    QTest::newRow("note never closed")
        << QByteArray("{\\rtf1 x{\\super\\chftn}{\\footnote Open") << QStringList{"x1", "1 Open"}
        << QStringList{"0", "1"} << QStringList{"1=1"};
}

void TestRtfParts::readsAndWritesFootnotes()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, references);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    QCOMPARE(::texts(doc), texts);
    QCOMPARE(noteNumbers(doc), notes);
    QCOMPARE(::references(doc), references);
    const QByteArray written = rtf::write(&doc);
    // Exactly one written \footnote group per reference.
    QCOMPARE(written.count("{\\footnote"), references.size());
    // filter("e") finds endnote blocks. These rows hold at most one endnote, so its \ftnalt must
    // be written once.
    QCOMPARE(written.count("\\ftnalt"), notes.filter("e").isEmpty() ? 0 : 1);
    QTextDocument back;
    QVERIFY(rtf::read(written, &back));
    QCOMPARE(::texts(back), texts);
    QCOMPARE(noteNumbers(back), notes);
    QCOMPARE(::references(back), references);
}

void TestRtfParts::aDeletedReferenceDropsItsNote()
{
    QTextDocument doc;
    QVERIFY(rtf::read("{\\rtf1 a{\\super\\chftn}{\\footnote One.}b{\\super\\chftn}{\\footnote "
                      "Two.}c\\par}",
                      &doc));
    QCOMPARE(texts(doc), (QStringList{"a1b2c", "1 One.", "2 Two."}));
    QTextCursor c(&doc);
    // In "a1b2c", positions 1 to 2 select the first mark, "1".
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    QTextDocument back;
    QVERIFY(rtf::read(rtf::write(&doc), &back));
    // The note goes with its mark, and the remaining note is numbered 1 when written.
    QCOMPARE(texts(back), (QStringList{"ab1c", "1 Two."}));
}

void TestRtfParts::insertedNotesNumberOn()
{
    QTextDocument doc;
    QVERIFY(rtf::read("{\\rtf1 a{\\super\\chftn}{\\footnote One.}\\par}", &doc));
    QTextCursor c(&doc);
    c.setPosition(1);
    // Inserted at position 1, between "a" and the existing mark.
    QVERIFY(rtf::insert("{\\rtf1 X{\\super\\chftn}{\\footnote Two.}}", c));
    // The pasted note goes to the end, with a number of its own.
    QCOMPARE(texts(doc), (QStringList{"aX21", "1 One.", "2 Two."}));
    // Until the document is written, references keep the numbers they got, in text order 2 then 1.
    QCOMPARE(references(doc), (QStringList{"2=2", "1=1"}));
    QTextDocument back;
    QVERIFY(rtf::read(rtf::write(&doc), &back));
    // Writing numbers notes by the order of their references: the inserted note becomes 1 and
    // "One." becomes 2.
    QCOMPARE(texts(back), (QStringList{"aX12", "1 Two.", "2 One."}));
}

void TestRtfParts::plainTextNamesWhatItDrops_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("losses");
    QTest::newRow("picture") << "{\\rtf1 a" + pict("\\pngblip", Png) + "}"
                             << QStringList{"pictures"};
    // A metafile shown only as a placeholder still counts as a lost picture.
    QTest::newRow("placeholder")
        << QByteArray("{\\rtf1 a{\\pict\\wmetafile8\\picwgoal100\\pichgoal100 0100}}")
        << QStringList{"pictures"};
    // A header and a \footerl in one file are both named.
    QTest::newRow("header and footer")
        << QByteArray("{\\rtf1{\\header H}{\\footerl F}a}") << QStringList{"headers", "footers"};
    QTest::newRow("footer") << QByteArray("{\\rtf1{\\footer F}a}") << QStringList{"footers"};
    QTest::newRow("footnote") << QByteArray("{\\rtf1 a{\\super\\chftn}{\\footnote n}}")
                              << QStringList{"footnotes"};
    // When nothing is dropped, the list is empty.
    QTest::newRow("none") << QByteArray("{\\rtf1 a}") << QStringList();
}

void TestRtfParts::plainTextNamesWhatItDrops()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, losses);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    QCOMPARE(rtf::plainTextLosses(&doc), losses);
}

QTEST_MAIN(TestRtfParts)
#include "tst_rtfparts.moc"
