// Rich Text Format: reading RTF written by any word processor into a QTextDocument, and
// writing a QTextDocument as RTF that word processors open with the same text and
// formatting.
#pragma once

#include <QByteArray>
#include <QTextFormat>

class QTextCursor;
class QTextDocument;

namespace vumo::rtf
{

// What RTF says that QTextFormat has no property for, kept so that it is written back.
enum Property {
    // Block, bool: the paragraph stays on the page of the next one ("\keepn").
    KeepWithNext = QTextFormat::UserProperty + 0x210,
    // Character, int half-points: text raised ("\up", positive) or lowered ("\dn", negative)
    // at its own size, where "\super" and "\sub" make it smaller.
    BaselineShift = QTextFormat::UserProperty + 0x211,
};

// A character format property: true on text that RTF keeps hidden ("\v"). The editor
// cannot hide a run, so such text is shown apart and written back hidden.
inline constexpr int HiddenTextProperty = QTextFormat::UserProperty + 0x7601;

// True when the bytes begin as an RTF document does ("{\rtf", white space allowed around
// the brace).
bool isRtf(const QByteArray& bytes);

// Replaces the document's content with the RTF. Bytes that are not RTF are not read:
// returns false and leaves the document alone.
bool read(const QByteArray& bytes, QTextDocument* doc);

// Inserts the RTF at the cursor, replacing its selection; false when it is not RTF.
bool insert(const QByteArray& bytes, QTextCursor& cursor);

// The whole document as RTF.
QByteArray write(const QTextDocument* doc);

} // namespace vumo::rtf
