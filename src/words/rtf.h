// Rich Text Format: reading RTF written by any word processor into a QTextDocument, and
// writing a QTextDocument as RTF that word processors open with the same text and
// formatting.
#pragma once

#include <QByteArray>
#include <QStringList>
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
    // Block, QString: the name of the paragraph's style ("\s" in the style sheet).
    StyleName = QTextFormat::UserProperty + 0x212,
    // Character, int: the run is the mark of footnote N (numbered from 1 in the document).
    FootnoteReference = QTextFormat::UserProperty + 0x213,
    // Block, int: the paragraph is part of the text of footnote N, shown at the document's end.
    FootnoteNumber = QTextFormat::UserProperty + 0x214,
    // Table, int twips: where the table's first cell begins, left of the margin when
    // negative ("\trleft").
    TableLeft = QTextFormat::UserProperty + 0x215,
    // Block, bool: the note the paragraph is part of is an endnote ("\ftnalt").
    Endnote = QTextFormat::UserProperty + 0x230,
    // Character, int: the number or mark of note N shown at the start of its text; the note's
    // group in RTF gives its own mark.
    FootnoteLabel = QTextFormat::UserProperty + 0x231,
};

// Dynamic properties of a QTextDocument read from RTF.
// QStringList: what the reader met and could not keep, in words ("drawing objects").
inline constexpr char UnkeptProperty[] = "vumoRtfUnkept";
// QList<QByteArray>: header and footer groups kept as read ("{\header ...}", "{\footerf ...}").
inline constexpr char SectionPartsProperty[] = "vumoRtfSectionParts";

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

// Gives the pictures of a document made from part of another (a copied selection) the
// images and kept bytes they have in the other: a document keeps its pictures apart from
// its text.
void copyPictures(const QTextDocument* from, QTextDocument* to);

// What the document held when read that the editor could not keep, in words for a message
// ("drawing objects", "revision marks"); empty when nothing was dropped.
QStringList unkeptContent(const QTextDocument* doc);

// What saving the document as plain text drops, in words for a message ("tables",
// "pictures", "headers", "footers", "footnotes"); empty when plain text keeps it all.
QStringList plainTextLosses(const QTextDocument* doc);

} // namespace vumo::rtf
