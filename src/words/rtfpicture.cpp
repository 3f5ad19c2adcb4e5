/*
 * Reads "{\pict" groups into Picture records and puts them into a QTextDocument as image
 * resources, then writes them back as RTF. PictureReader::read parses one group and decodes PNG or
 * JPEG data within the limits; anything else keeps the whole group's bytes and gets a placeholder
 * box. format then gives the picture a name, adds the image or placeholder and the kept bytes as
 * two separate resources, and returns the image format. writePicture later copies a kept group
 * unchanged or writes a PNG or JPEG blip in hex. Counters per reader of pictures, pixels and kept
 * bytes cap how much input can make it allocate.
 */
#include "words/rtfpicture.h"

#include "words/rtfparts.h"

#include <cmath>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace vumo::rtf
{

namespace
{

// RTF measures 1440 twips per inch, which at 96 pixels per inch is 15 twips per pixel.
constexpr double TwipsPerPixel = 15.0;
// A picture larger than this on either side is not shown: no document needs one, and
// hostile input must not make the editor allocate it.
constexpr double MaxSide = 10000;
// Limits for one document, against hostile input.
constexpr size_t MaxPictures = 10000;
constexpr qint64 MaxKeptBytes = 256LL * 1024 * 1024;
constexpr qint64 MaxPixels = 256LL * 1024 * 1024;
// A placeholder's box is drawn at most this large and scaled when shown.
constexpr int PlaceholderSide = 320;

const QByteArray PngMagic("\x89PNG\r\n\x1a\n");
const QByteArray JpegMagic("\xff\xd8\xff");
const QString NamePrefix = QStringLiteral("rtfpict:");

// The kept bytes live under a second scheme with the same suffix, so "rtfpict:7" keeps its bytes
// at "rtfpict-bytes:7".
QUrl keptUrl(const QString& name)
{
    return QUrl(QStringLiteral("rtfpict-bytes:") + name.mid(NamePrefix.size()));
}

// Returning -1 for any other character lets the reader skip line breaks and spaces between hex
// digits.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QImage placeholder(const QSizeF& size, const QString& label, qint64& pixels)
{
    // The longer side is scaled down to at most 320: 640×480 gives 0.5 and a 320×240 box. Smaller
    // sizes stay as they are, and the box is never below 1×1.
    const double scale = qMin(1.0, PlaceholderSide / qMax(size.width(), size.height()));
    QSize px(qMax(1, int(std::lround(size.width() * scale))),
             qMax(1, int(std::lround(size.height() * scale))));
    // A box that would push the reader's total past MaxPixels becomes 1×1, which is still counted.
    if (pixels + qint64(px.width()) * px.height() > MaxPixels)
        px = QSize(1, 1);
    pixels += qint64(px.width()) * px.height();
    QImage img(px, QImage::Format_Grayscale8);
    img.fill(QColor(240, 240, 240));
    QPainter p(&img);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(QRect(QPoint(0, 0), px - QSize(1, 1)));
    // The label is drawn only when the box is large enough, at a sixth of its height, bounded to
    // 8–14 px.
    if (px.width() > 40 && px.height() > 14) {
        QFont f = p.font();
        f.setPixelSize(qBound(8, px.height() / 6, 14));
        p.setFont(f);
        p.drawText(img.rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, label);
    }
    return img;
}

QString kindLabel(const QByteArray& kind)
{
    if (kind == "wmetafile")
        return QStringLiteral("WMF picture");
    if (kind == "emfblip")
        return QStringLiteral("EMF picture");
    if (kind == "macpict")
        return QStringLiteral("PICT picture");
    if (kind == "pmmetafile")
        return QStringLiteral("OS/2 picture");
    if (kind == "dibitmap" || kind == "wbitmap")
        return QStringLiteral("Bitmap picture");
    if (kind == "pngblip")
        return QStringLiteral("PNG picture");
    if (kind == "jpegblip")
        return QStringLiteral("JPEG picture");
    return QStringLiteral("Picture");
}

// 96 pixels become 1440 twips.
int twips(double pixels)
{
    return int(std::lround(pixels * TwipsPerPixel));
}

} // namespace

int PictureReader::read(const char* open, const char* close, const char* end)
{
    // Once MaxPictures are recorded, each further group returns -1 and marks the reader as over
    // its limit.
    if (m_pictures.size() >= MaxPictures) {
        m_overLimit = true;
        return -1;
    }
    QByteArray kind;
    long long picw = 0, pich = 0, wgoal = 0, hgoal = 0, scalex = 100, scaley = 100;
    bool binOver = false;
    QByteArray data;
    // Hex data takes two characters per byte, so half the group's length, capped at MaxKeptBytes,
    // is enough room.
    data.reserve(qMin<qsizetype>((close - open) / 2, MaxKeptBytes));
    // Two digits make one byte: '8' then '9' gives 0x89.
    int high = -1; // the first digit of a byte being read
    int depth = 0;
    const char* p = open + 1;
    while (p < close) {
        const char c = *p++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        } else if (c == '\\') {
            if (p >= close)
                break;
            // Control symbols are skipped, and "\'hh" skips its quote and two digits.
            if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) {
                p += *p == '\'' && close - p >= 3 ? 3 : 1;
                continue;
            }
            const ControlWord w = controlWord(p, close);
            p = w.end;
            if (w.word == "bin") {
                // binOver is set when a count runs past the whole input, not just the group. Such
                // a picture is neither decoded nor kept.
                binOver = binOver || (w.hasParam && w.param > end - w.end);
                // Some writers put the raw data in a group of its own.
                const qsizetype n = binLength(w, close);
                data.append(p, n);
                p += n;
                continue;
            }
            // Properties count only at the group's own level, so words in nested groups change
            // nothing.
            if (depth != 0)
                continue;
            const QByteArray& x = w.word;
            if (x == "pngblip" || x == "jpegblip" || x == "wmetafile" || x == "emfblip" ||
                x == "macpict" || x == "pmmetafile" || x == "dibitmap" || x == "wbitmap")
                kind = x;
            else if (x == "picw")
                picw = w.param;
            else if (x == "pich")
                pich = w.param;
            else if (x == "picwgoal")
                wgoal = w.param;
            else if (x == "pichgoal")
                hgoal = w.param;
            else if (x == "picscalex" && w.param > 0)
                scalex = w.param;
            else if (x == "picscaley" && w.param > 0)
                scaley = w.param;
        } else if (depth == 0) {
            // Hex digits count only at depth 0, and other characters are skipped.
            const int v = hexValue(c);
            if (v < 0)
                continue;
            if (high < 0) {
                high = v;
            } else {
                data += char(high * 16 + v);
                high = -1;
            }
        }
    }

    Picture pic;
    pic.label = kindLabel(kind);
    // Scales are percents capped at 100000, so "\picscalex50" gives 0.5.
    const double sx = qMin(scalex, 100000LL) / 100.0, sy = qMin(scaley, 100000LL) / 100.0;
    // The goal size in twips wins: "\picwgoal2880" at 100% gives 192 px. Otherwise "\picw" and
    // "\pich" are scaled as they stand.
    if (wgoal > 0 && hgoal > 0)
        pic.size = QSizeF(wgoal / TwipsPerPixel * sx, hgoal / TwipsPerPixel * sy);
    else if (picw > 0 && pich > 0)
        pic.size = QSizeF(picw * sx, pich * sy);
    const bool bitmap = kind == "pngblip" || kind == "jpegblip";
    // Word gives "\picw" and "\pich" in hundredths of a millimetre, whatever the picture:
    // only the size shown and the image's own say how large it is.
    const bool absurd = pic.size.width() > MaxSide || pic.size.height() > MaxSide;
    // Decoding is tried only for a PNG or JPEG blip of sane size with complete data that starts
    // with one of the two signatures.
    if (bitmap && !absurd && !binOver &&
        (data.startsWith(PngMagic) || data.startsWith(JpegMagic))) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, data.startsWith(PngMagic) ? "png" : "jpeg");
        const QSize s = reader.size();
        const qint64 area = s.isValid() ? qint64(s.width()) * s.height() : 0;
        // The header's pixel size is checked against the limits before decoding, so an oversized
        // image is never allocated.
        if (area > 0 && s.width() <= MaxSide && s.height() <= MaxSide &&
            m_pixels + area <= MaxPixels && m_keptBytes + data.size() <= MaxKeptBytes) {
            QImage image;
            if (reader.read(&image) && !image.isNull()) {
                m_pixels += area;
                pic.image = image;
                pic.drawable = true;
                pic.kept = data;
                // A group that gave no size shows the image at its pixel size.
                if (pic.size.isEmpty())
                    pic.size = QSizeF(image.size());
            }
        }
    }
    if (!pic.drawable) {
        if (pic.size.isEmpty())
            return -1; // nothing says how large a box to show
        // An oversized picture that cannot be drawn shows as a 96×72 box.
        if (absurd)
            pic.size = QSizeF(96, 72);
        // A group that never closes cannot be written back whole.
        if (close < end && !binOver)
            pic.kept = QByteArray(open, close + 1 - open);
        if (m_keptBytes + pic.kept.size() > MaxKeptBytes) {
            m_overLimit = true;
            return -1;
        }
    }
    m_keptBytes += pic.kept.size();
    m_pictures.push_back(pic);
    // The returned index is what format takes.
    return int(m_pictures.size()) - 1;
}

QTextImageFormat PictureReader::format(QTextDocument* doc, int index, const QTextCharFormat& base)
{
    Picture& pic = m_pictures[size_t(index)];
    if (pic.name.isEmpty()) {
        // Pictures with the same kept bytes share one name and one set of resources. Empty kept
        // bytes never match.
        const auto known = pic.kept.isEmpty() ? m_names.constEnd() : m_names.constFind(pic.kept);
        if (known != m_names.constEnd()) {
            pic.name = *known;
        } else {
            // Names stay apart from the pictures the document already has.
            int next = doc->property("vumoRtfPictureNext").toInt();
            // The counter lives in a document property, and numbers already in use as resources
            // are skipped, so pictures inserted into a document that has some get new names.
            do
                pic.name = NamePrefix + QString::number(++next);
            while (doc->resource(QTextDocument::ImageResource, QUrl(pic.name)).isValid());
            doc->setProperty("vumoRtfPictureNext", next);
            const QUrl url(pic.name);
            // Qt keeps an image resource given as bytes as its decoded image: the bytes to
            // write back are kept apart.
            doc->addResource(QTextDocument::ImageResource, url,
                             pic.drawable ? pic.image : placeholder(pic.size, pic.label, m_pixels));
            doc->addResource(QTextDocument::UserResource, keptUrl(pic.name), pic.kept);
            if (!pic.kept.isEmpty())
                m_names.insert(pic.kept, pic.name);
        }
        // After this, a further call for the same index reuses the name without adding resources
        // again.
        pic.image = QImage(); // the document holds it now
    }
    QTextImageFormat f;
    f.merge(base);
    f.setName(pic.name);
    f.setWidth(pic.size.width());
    f.setHeight(pic.size.height());
    return f;
}

QByteArray keptPicture(const QTextDocument* doc, const QString& name)
{
    // Only names given by the reader have kept bytes; any other name gives an empty array.
    if (!name.startsWith(NamePrefix))
        return {};
    return doc->resource(QTextDocument::UserResource, keptUrl(name)).toByteArray();
}

void copyPictures(const QTextDocument* from, QTextDocument* to)
{
    for (QTextBlock b = to->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl url(f.toImageFormat().name());
            // Pictures the target already has are skipped, so a picture used twice is copied once.
            if (to->resource(QTextDocument::ImageResource, url).isValid())
                continue;
            to->addResource(QTextDocument::ImageResource, url,
                            from->resource(QTextDocument::ImageResource, url));
            const QByteArray kept = keptPicture(from, url.toString());
            if (!kept.isEmpty())
                to->addResource(QTextDocument::UserResource, keptUrl(url.toString()), kept);
        }
}

QByteArray writePicture(const QTextDocument* doc, const QTextImageFormat& f)
{
    const QUrl url(f.name());
    QByteArray bytes = keptPicture(doc, f.name());
    // Kept bytes that begin with '{' are a whole group and are returned unchanged.
    if (bytes.startsWith('{'))
        return bytes; // a picture the editor cannot draw, as it was read
    const bool jpeg = bytes.startsWith(JpegMagic);
    QSize pixels;
    if (jpeg || bytes.startsWith(PngMagic)) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        pixels = QImageReader(&buffer).size();
    } else {
        if (f.name().startsWith(NamePrefix))
            return {}; // read damaged: nothing to write back
        // An image from elsewhere is taken from its resource, whether image, pixmap or encoded
        // bytes, and saved as PNG.
        const QVariant v = doc->resource(QTextDocument::ImageResource, url);
        QImage image;
        if (v.typeId() == QMetaType::QImage)
            image = v.value<QImage>();
        else if (v.typeId() == QMetaType::QPixmap)
            image = v.value<QPixmap>().toImage();
        else if (v.typeId() == QMetaType::QByteArray)
            image = QImage::fromData(v.toByteArray());
        if (image.isNull())
            return {};
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pixels = image.size();
    }
    double w = f.width(), h = f.height();
    if (pixels.isValid()) {
        // When the shown size is missing, both sides take the pixel size. When one side is
        // missing, it follows the aspect ratio: height 100 with 200×100 pixels gives width 200.
        if (w <= 0 && h <= 0) {
            w = pixels.width();
            h = pixels.height();
        } else if (w <= 0) {
            w = h * pixels.width() / qMax(1, pixels.height());
        } else if (h <= 0) {
            h = w * pixels.height() / qMax(1, pixels.width());
        }
    } else {
        // With no pixel size known, the shown size is used for "\picw" and "\pich".
        pixels = QSize(int(std::lround(w)), int(std::lround(h)));
    }
    QByteArray out = jpeg ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
    out += "\\picw" + QByteArray::number(pixels.width()) + "\\pich" +
           QByteArray::number(pixels.height()) + "\\picwgoal" + QByteArray::number(twips(w)) +
           "\\pichgoal" + QByteArray::number(twips(h)) + '\n';
    const QByteArray hex = bytes.toHex();
    out.reserve(out.size() + hex.size() + hex.size() / 128 + 4);
    // The hex is written in lines of 128 characters, each ending with a line break.
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out += QByteArrayView(hex).sliced(i, qMin<qsizetype>(128, hex.size() - i));
        out += '\n';
    }
    out += '}';
    return out;
}

} // namespace vumo::rtf
