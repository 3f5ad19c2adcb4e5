#include "words/charmap.h"

#include "words/textcodec.h"

#include <algorithm>
#include <QList>

namespace vumo
{

namespace
{

constexpr std::array<CharMapSet, 18> Sets = {{
    {"ANSI_CHARSET", 0},
    {"ARABIC_CHARSET", 178},
    {"BALTIC_CHARSET", 186},
    {"CHINESEBIG5_CHARSET", 136},
    {"DEFAULT_CHARSET", 1},
    {"EASTEUROPE_CHARSET", 238},
    {"GB2312_CHARSET", 134},
    {"GREEK_CHARSET", 161},
    {"HANGEUL_CHARSET", 129},
    {"HEBREW_CHARSET", 177},
    {"JOHAB_CHARSET", 130},
    {"MAC_CHARSET", 77},
    {"OEM_CHARSET", 255},
    {"RUSSIAN_CHARSET", 204},
    {"SHIFTJIS_CHARSET", 128},
    {"SYMBOL_CHARSET", 2},
    {"THAI_CHARSET", 222},
    {"TURKISH_CHARSET", 162},
}};

constexpr int SymbolCharset = 2;
constexpr int JohabCodepage = 1361;

// Adobe's Symbol encoding (the Unicode consortium's mapping of it), 0 where the encoding has
// no character. Where Adobe's mapping only gives a corporate private-use code point, the
// glyph's standard character is used instead: the bracket, integral and arrow pieces, which
// Unicode gained later, and the plain signs for the serif and sans-serif registered, copyright
// and trade mark signs. The radical extender (0x60) has no standard character and stays out.
constexpr std::array<char16_t, 256> SymbolEncoding = {
    // 0x00 - 0x1F: control codes
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    // 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, //
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F, //
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, //
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, //
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, //
    // 0x50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, //
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, //
    // 0x60
    0, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,      //
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, //
    // 0x70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, //
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,      //
    // 0x80 - 0x9F: not used
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, //
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193, //
    // 0xB0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, //
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, //
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, //
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, //
    // 0xD0
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, //
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, //
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, //
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, //
    // 0xF0 (0xF0 is the Apple logo on the Mac only)
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, //
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0, //
};

// The code page the map reads a set's codes in. Unlike an RTF font's, the "default" set has
// no document code page to fall back on: it is the Western Windows one.
int codepageOfSet(int charset)
{
    switch (charset) {
    case 130:
        return JohabCodepage;
    case 255:
        return 437;
    default:
        break;
    }
    const int codepage = text::codepageOfCharset(charset);
    return codepage > 0 ? codepage : 1252;
}

// One code point that a font can show and a document keep.
bool isCharacter(const QString& s)
{
    const QList<uint> points = s.toUcs4();
    if (points.size() != 1 || points.front() == QChar::ReplacementCharacter)
        return false;
    switch (QChar::category(char32_t(points.front()))) {
    case QChar::Other_Control:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Other_Surrogate:
        return false;
    default:
        return true;
    }
}

} // namespace

const std::array<CharMapSet, 18>& charMapSets()
{
    return Sets;
}

int charMapCode(CharMapPos cell)
{
    return charMapSelectedChar(cell) % 256;
}

int charMapSelectedChar(CharMapPos cell)
{
    return CharMapFirstSettable + cell.column + CharMapColumns * cell.row;
}

std::optional<CharMapPos> charMapCellOf(int selectedChar)
{
    if (selectedChar < CharMapFirstSettable || selectedChar > CharMapLastSettable)
        return std::nullopt;
    const int n = selectedChar - CharMapFirstSettable;
    return CharMapPos{n % CharMapColumns, n / CharMapColumns};
}

QString charMapCharacter(int charset, int code)
{
    if (code < 0x20 || code > 0xFF)
        return {};
    QString s;
    if (charset == SymbolCharset) {
        if (const char16_t c = SymbolEncoding[code])
            s = QString(QChar(c));
    } else {
        const int codepage = codepageOfSet(charset);
        if (codepage == JohabCodepage) {
            // No Johab decoder here; its upper half holds only lead bytes and unassigned
            // codes, its lower half is ASCII.
            if (code < 0x80)
                s = QString(QChar(code));
        } else if (!text::isLeadByte(codepage, static_cast<unsigned char>(code))) {
            s = text::fromCodepageExact(QByteArray(1, static_cast<char>(code)), codepage);
        }
    }
    return isCharacter(s) ? s : QString();
}

CharMapCell charMapCell(int charset, CharMapPos cell)
{
    const int code = charMapCode(cell);
    return {code, charMapCharacter(charset, code)};
}

int charMapEdge(int size, int cells, int index)
{
    const int cell = std::max(0, (size - 1) / cells);
    const int leftOver = std::max(0, size - cells * cell - 1);
    return index * cell + std::min(index, leftOver);
}

int charMapCellIndex(int size, int cells, int coordinate)
{
    if (coordinate < 0 || coordinate >= size)
        return -1;
    for (int i = 0; i < cells; ++i) {
        // The closing border line of the last cell is still that cell.
        if (coordinate < charMapEdge(size, cells, i + 1) ||
            (i == cells - 1 && coordinate == charMapEdge(size, cells, cells)))
            return i;
    }
    return -1;
}

} // namespace vumo
