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
// True when the byte begins a two-byte character in the code page (932, 936, 949, 950),
// whose second byte may be an ASCII one.
bool isLeadByte(int codepage, unsigned char byte);
// UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise.
QString decodeText(const QByteArray& bytes);
// UTF-8 with CR LF line ends.
QByteArray encodeText(const QString& text);

} // namespace vumo::text
