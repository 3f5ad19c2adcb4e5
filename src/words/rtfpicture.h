// Pictures of RTF documents ("{\pict ...}"): read into document images that keep the bytes
// they were read from, and written back from those bytes. Internal to the RTF codec.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTextFormat>
#include <vector>

class QTextDocument;

namespace vumo::rtf
{

// The pictures of one reading. A PNG or JPEG picture is decoded and shown; any other
// (metafiles, bitmaps, bad data) is shown as a box of its size with its kind written in it,
// and its group kept whole to be written back as read.
class PictureReader
{
public:
    // Reads the "{\pict ...}" group from open to close (its "}", or the end of the input
    // when it never closes). Returns the picture's number, or -1 when it shows nothing: no
    // size and no image, or past the document's limits.
    int read(const char* open, const char* close, const char* end);
    bool drawable(int index) const { return m_pictures[size_t(index)].drawable; }
    // The format that shows picture index in doc, with base's character format; the
    // picture's resources are added to doc on first use.
    QTextImageFormat format(QTextDocument* doc, int index, const QTextCharFormat& base);
    // True when a picture was left out for the document's limits.
    bool overLimit() const { return m_overLimit; }

private:
    struct Picture {
        QImage image;    // null for a placeholder, drawn when first shown
        QByteArray kept; // the PNG or JPEG file, or the whole group of any other picture
        QSizeF size;     // shown size in pixels
        QString label;   // what a placeholder says
        bool drawable = false;
        QString name; // the resource's name, once added
    };
    std::vector<Picture> m_pictures;
    QHash<QByteArray, QString> m_names; // kept bytes to resource name, for repeated pictures
    qint64 m_keptBytes = 0;
    qint64 m_pixels = 0;
    bool m_overLimit = false;
    QTextDocument* m_doc = nullptr;
};

// The bytes kept to write back the document image of that name: a PNG or JPEG file, or a
// whole "{\pict ...}" group; empty for an image not read from RTF. A document keeps its
// resources by name whatever their type, so the bytes have a name of their own.
QByteArray keptPicture(const QTextDocument* doc, const QString& name);

// A document image as RTF: its kept group as read, its kept PNG or JPEG bytes, or else the
// image encoded as PNG. Empty when the document has no image of that name.
QByteArray writePicture(const QTextDocument* doc, const QTextImageFormat& f);

} // namespace vumo::rtf
