// The character map's data: the character sets it offers, which code each cell of its grid
// stands for, and the character a cell puts into a document.
#pragma once

#include <array>
#include <optional>
#include <QString>

namespace vumo
{

// A character set of the map's list: its name as shown and its font character set number.
struct CharMapSet {
    const char* name;
    int charset;
};

// The sets of the list, in list order.
const std::array<CharMapSet, 18>& charMapSets();
// The entry selected when the map opens: "DEFAULT_CHARSET".
inline constexpr int CharMapDefaultSet = 4;

// The grid: 25 columns by 9 rows.
inline constexpr int CharMapColumns = 25;
inline constexpr int CharMapRows = 9;
// The values the selected character may be set to.
inline constexpr int CharMapFirstSettable = 32;
inline constexpr int CharMapLastSettable = 241;

struct CharMapPos {
    int column = 0;
    int row = 0;
    friend bool operator==(const CharMapPos&, const CharMapPos&) = default;
};

// The code a cell shows: 32 + column + 25 * row, modulo 256 (the last cell is code 0).
int charMapCode(CharMapPos cell);
// The selected character as the map reports it: 32 + column + 25 * row, not reduced, so
// the last cell gives 256.
int charMapSelectedChar(CharMapPos cell);
// The cell a selected character is set to; nothing for values outside 32 to 241.
std::optional<CharMapPos> charMapCellOf(int selectedChar);

// The Unicode character a code (0 to 255) stands for in a font character set: by the set's
// Windows code page, OEM by code page 437, Mac by Mac Roman, Symbol by Adobe's Symbol
// encoding, "default" and unknown sets by Windows-1252. A null string when the code is no
// character there: code 0 and the other control codes, unassigned codes, lead bytes of the
// double-byte code pages and codes that only have private-use code points.
QString charMapCharacter(int charset, int code);

// What a cell of the grid holds in a set: its code and the character it inserts (null for a
// blank cell).
struct CharMapCell {
    int code = 0;
    QString character;
};
CharMapCell charMapCell(int charset, CharMapPos cell);

// Where cell `index` of `cells` begins along a side of `size` pixels (index == cells gives
// the closing border line). Every cell is (size - 1) / cells wide, the pixels left over go
// one each to the first cells, and neighbouring cells share their border line.
int charMapEdge(int size, int cells, int index);
// The cell a coordinate along that side falls in; -1 outside all cells.
int charMapCellIndex(int size, int cells, int coordinate);

} // namespace vumo
