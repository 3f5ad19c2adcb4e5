/*
 * Turns stored bytes into Unicode text and back. fromCodepage tries fromCodepageExact and falls
 * back to the table-driven Windows-1252 decode in fromCp1252. fromCodepageExact gets a decoder
 * name from codepageName, and if that fails, from "cp" plus the number. codepageOfCharset and
 * isLeadByte let callers pick a code page from a font charset number and find where two-byte
 * characters start. decodeText and encodeText serve plain-text files: they read UTF-8 first, then
 * 1252, and write CR LF line ends.
 */
#include "words/textcodec.h"

#include <array>
#include <QStringDecoder>

namespace vumo::text
{

namespace
{
// Windows-1252's 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
} // namespace

QString fromCp1252(const QByteArray& bytes)
{
    QString out;
    // 1252 is single-byte, so the output has exactly one QChar per byte and is filled through a
    // raw pointer.
    out.resize(bytes.size());
    QChar* d = out.data();
    for (char c : bytes) {
        // The cast keeps bytes 0x80..0xFF from turning negative before the range test and the
        // table index.
        const auto b = static_cast<unsigned char>(c);
        *d++ = (b >= 0x80 && b < 0xA0) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

namespace
{
// The decoder name for a code page: the Mac code pages by their names, with the nearest
// relative where the Mac form itself is not available.
QByteArray codepageName(int codepage)
{
    switch (codepage) {
    case 10000:
    case 10010: // Mac Romanian, Croatian, Icelandic: Mac Roman but for a few letters
    case 10079:
    case 10082:
        return "macintosh";
    case 10001:
        return "Shift_JIS";
    case 10002:
        return "Big5";
    case 10003:
        return "EUC-KR";
    case 10004: // Mac Arabic and Hebrew put their letters where ISO 8859 does
        return "ISO-8859-6";
    case 10005:
        return "ISO-8859-8";
    case 10006:
        return "x-mac-greek";
    case 10007:
    case 10017:
        return "x-mac-cyrillic";
    case 10008:
        return "GB2312";
    case 10021:
        return "TIS-620";
    case 10029:
        return "x-mac-centraleurroman";
    case 10081:
        return "x-mac-turkish";
    default:
        return "windows-" + QByteArray::number(codepage);
    }
}
} // namespace

QString fromCodepage(const QByteArray& bytes, int codepage)
{
    // 1252, 437, 850 and numbers of zero or less go straight to the 1252 table. Any other code
    // page falls back to it only when the exact decode returns null.
    if (codepage != 1252 && codepage > 0 && codepage != 437 && codepage != 850) {
        QString s = fromCodepageExact(bytes, codepage);
        // Null, not empty, marks failure: empty input comes back as a non-null "" and is returned.
        if (!s.isNull())
            return s;
    }
    return fromCp1252(bytes);
}

QString fromCodepageExact(const QByteArray& bytes, int codepage)
{
    if (codepage <= 0)
        return {};
    // A non-null empty string, so that no bytes counts as a successful decode.
    if (bytes.isEmpty())
        return QStringLiteral("");
    if (codepage == 1252) {
        QString s = fromCp1252(bytes);
        // The table entries that hold the replacement character count as unassigned codes, which
        // fails the exact decode.
        return s.contains(QChar::ReplacementCharacter) ? QString() : s;
    }
    // Stateless: an incomplete sequence at the end is an error, not text held back.
    QStringDecoder dec(codepageName(codepage).constData(), QStringDecoder::Flag::Stateless);
    // For example, 437 reaches the default branch as "windows-437"; when no decoder has that name,
    // "cp437" is tried.
    if (!dec.isValid())
        dec = QStringDecoder(("cp" + QByteArray::number(codepage)).constData(),
                             QStringDecoder::Flag::Stateless);
    if (!dec.isValid())
        return {};
    QString s = dec.decode(bytes);
    // Because the decoder is stateless, a sequence cut off at the end sets hasError, as an invalid
    // byte does.
    if (dec.hasError() || s.isNull())
        return {};
    return s;
}

int codepageOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252; // ANSI is Windows-1252 whatever the document's code page
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 79:
        return 10003;
    case 80:
        return 10008;
    case 81:
        return 10002;
    case 83:
        return 10005;
    case 84:
        return 10004;
    case 85:
        return 10006;
    case 86:
        return 10081;
    case 87:
        return 10021;
    case 88:
        return 10029;
    case 89:
        return 10007;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        // Zero leaves the choice of code page to the caller, which fromCodepage also treats as
        // unknown.
        return 0;
    }
}

bool isLeadByte(int codepage, unsigned char byte)
{
    switch (codepage) {
    case 932:
    case 10001:
        // The range 0xA0..0xDF between the two lead ranges is excluded, so those bytes stand
        // alone.
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
    case 10002:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    // Any error, including a truncated final sequence, sends the whole input to 1252 rather than
    // mixing the two decodes.
    if (!utf8.hasError()) {
        // A leading byte-order mark is dropped so that it never shows as text.
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }
    return fromCp1252(bytes);
}

QByteArray encodeText(const QString& text)
{
    QString t = text;
    // The order matters: CR LF becomes LF first, then a lone CR becomes LF, and only then does
    // every LF become CR LF. For example, "a\r\nb\rc" becomes "a\r\nb\r\nc", with no doubled CR.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t.toUtf8();
}

} // namespace vumo::text
