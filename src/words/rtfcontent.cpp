/*
 * Answers two questions about a document: what the RTF reader dropped, read from a dynamic
 * property, and what plain text would lose. The second is found by walking blocks and fragments
 * for tables, images and footnote properties, and by the prefixes of the kept header and footer
 * groups. Each kind appears at most once, in a fixed order.
 */
#include "words/rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVariant>

namespace vumo::rtf
{

QStringList unkeptContent(const QTextDocument* doc)
{
    return doc->property(UnkeptProperty).toStringList();
}

QStringList plainTextLosses(const QTextDocument* doc)
{
    bool tables = false, pictures = false, footnotes = false;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // A block counts as being in a table when the frame at its start is a QTextTable.
        if (!tables && qobject_cast<QTextTable*>(QTextCursor(b).currentFrame()))
            tables = true;
        if (b.blockFormat().hasProperty(FootnoteNumber))
            footnotes = true;
        // The fragment scan of a block stops once both pictures and footnotes have been found.
        for (auto it = b.begin(); !it.atEnd() && !(pictures && footnotes); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                pictures = true;
            if (f.hasProperty(FootnoteReference))
                footnotes = true;
        }
    }
    bool headers = false, footers = false;
    for (const QByteArray& part : doc->property(SectionPartsProperty).value<QList<QByteArray>>()) {
        // The prefix also matches variants such as "{\headerf" or "{\footerl".
        headers = headers || part.startsWith("{\\header");
        footers = footers || part.startsWith("{\\footer");
    }
    QStringList out;
    if (tables)
        out << QStringLiteral("tables");
    if (pictures)
        out << QStringLiteral("pictures");
    if (headers)
        out << QStringLiteral("headers");
    if (footers)
        out << QStringLiteral("footers");
    if (footnotes)
        out << QStringLiteral("footnotes");
    return out;
}

} // namespace vumo::rtf
