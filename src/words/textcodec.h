// Reading and writing the text of plain-text documents.
#pragma once

#include <QByteArray>
#include <QString>

namespace vumo::text
{

// Windows-1252 (the common 8-bit text of older documents) to Unicode.
QString fromCp1252(const QByteArray& bytes);
// A code page by number (1250, 1251, 932 ...); Windows-1252 when it is not known here.
QString fromCodepage(const QByteArray& bytes, int codepage);
// The bytes in exactly that code page, with no fallback: a null string when the code page is
// not known here or the bytes are not all text in it (an unassigned code, a lead byte without
// its trail byte). 437 and 850 are the DOS code pages here.
QString fromCodepageExact(const QByteArray& bytes, int codepage);
// The Windows code page of a font character set number as RTF ("\fcharset") and Windows
// fonts number them: 0 (ANSI) 1252, 128 (Shift-JIS) 932, 204 (Cyrillic) 1251, 77 to 89 the
// Mac code pages ... 0 when the set has no code page of its own here (1 "default", 2 symbol,
// 255 OEM and unknown numbers), which leaves the choice to the caller.
int codepageOfCharset(int charset);
// True when the byte begins a two-byte character in the code page (932, 936, 949, 950),
// whose second byte may be an ASCII one.
bool isLeadByte(int codepage, unsigned char byte);
// UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise.
QString decodeText(const QByteArray& bytes);
// UTF-8 with CR LF line ends.
QByteArray encodeText(const QString& text);

} // namespace vumo::text
