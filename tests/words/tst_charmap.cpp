// The character map's sets, its grid of codes and the characters its cells insert, and the
// code page decoding underneath.
#include "words/charmap.h"
#include "words/textcodec.h"

#include <QList>
#include <QTest>

using namespace vumo;

// Data-driven tests: each test slot with a matching _data slot runs once per row that slot adds.
class TestCharMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sets_data();
    void sets();
    void defaultSet();
    void cellCodes_data();
    void cellCodes();
    void setSelectedChar_data();
    void setSelectedChar();
    void characters_data();
    void characters();
    void everyCellOfEverySet_data();
    void everyCellOfEverySet();
    void codepageOfCharset_data();
    void codepageOfCharset();
    void exactDecoding_data();
    void exactDecoding();
};

// The set list is expected in exactly this order (alphabetical by name), so a row's position is
// the index checked against charMapSets.
void TestCharMap::sets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("charset");
    const struct {
        const char* name;
        int charset;
    } expected[] = {
        {"ANSI_CHARSET", 0},          {"ARABIC_CHARSET", 178},  {"BALTIC_CHARSET", 186},
        {"CHINESEBIG5_CHARSET", 136}, {"DEFAULT_CHARSET", 1},   {"EASTEUROPE_CHARSET", 238},
        {"GB2312_CHARSET", 134},      {"GREEK_CHARSET", 161},   {"HANGEUL_CHARSET", 129},
        {"HEBREW_CHARSET", 177},      {"JOHAB_CHARSET", 130},   {"MAC_CHARSET", 77},
        {"OEM_CHARSET", 255},         {"RUSSIAN_CHARSET", 204}, {"SHIFTJIS_CHARSET", 128},
        {"SYMBOL_CHARSET", 2},        {"THAI_CHARSET", 222},    {"TURKISH_CHARSET", 162},
    };
    int i = 0;
    for (const auto& e : expected) {
        QTest::newRow(e.name) << i << QString::fromLatin1(e.name) << e.charset;
        ++i;
    }
}

void TestCharMap::sets()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, charset);
    QCOMPARE(QString::fromLatin1(charMapSets()[index].name), name);
    QCOMPARE(charMapSets()[index].charset, charset);
}

// CharMapDefaultSet must be the index of the DEFAULT_CHARSET entry, wherever it sits in the list.
void TestCharMap::defaultSet()
{
    QCOMPARE(QString::fromLatin1(charMapSets()[CharMapDefaultSet].name),
             QStringLiteral("DEFAULT_CHARSET"));
}

// The expected codes follow 32 + 25 × row + column. The bottom-right cell gives 32 + 200 + 24 =
// 256, which wraps to code 0 while the selected character stays 256.
void TestCharMap::cellCodes_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("selectedChar");
    QTest::newRow("top left") << 0 << 0 << 32 << 32;
    QTest::newRow("top right") << 24 << 0 << 56 << 56;
    QTest::newRow("second row") << 0 << 1 << 57 << 57;
    QTest::newRow("bottom left") << 0 << 8 << 232 << 232;
    QTest::newRow("last settable") << 9 << 8 << 241 << 241;
    QTest::newRow("first past settable") << 10 << 8 << 242 << 242;
    QTest::newRow("code 255") << 23 << 8 << 255 << 255;
    QTest::newRow("bottom right wraps") << 24 << 8 << 0 << 256;
}

void TestCharMap::cellCodes()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, code);
    QFETCH(int, selectedChar);
    QCOMPARE(charMapCode({column, row}), code);
    QCOMPARE(charMapSelectedChar({column, row}), selectedChar);
    // The cell's code is checked only for charset 0. It must agree with charMapCode.
    QCOMPARE(charMapCell(0, {column, row}).code, code);
}

// Only 32 to 241 are accepted. Codes 242 to 255 have cells but cannot be set this way. For
// example, 233 − 32 = 201 gives row 8, column 1. Rejected rows give 0, 0, which is never compared.
void TestCharMap::setSelectedChar_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::newRow("32") << 32 << true << 0 << 0;
    QTest::newRow("56") << 56 << true << 24 << 0;
    QTest::newRow("57") << 57 << true << 0 << 1;
    QTest::newRow("233") << 233 << true << 1 << 8;
    QTest::newRow("241") << 241 << true << 9 << 8;
    QTest::newRow("31") << 31 << false << 0 << 0;
    QTest::newRow("242") << 242 << false << 0 << 0;
    QTest::newRow("0") << 0 << false << 0 << 0;
    QTest::newRow("256") << 256 << false << 0 << 0;
    QTest::newRow("-1") << -1 << false << 0 << 0;
}

void TestCharMap::setSelectedChar()
{
    QFETCH(int, value);
    QFETCH(bool, accepted);
    QFETCH(int, column);
    QFETCH(int, row);
    const std::optional<CharMapPos> cell = charMapCellOf(value);
    QCOMPARE(cell.has_value(), accepted);
    if (accepted) {
        QCOMPARE(cell->column, column);
        QCOMPARE(cell->row, row);
        // Round trip: the cell found for a value must select that same value.
        QCOMPARE(charMapSelectedChar(*cell), value);
    }
}

void TestCharMap::characters_data()
{
    QTest::addColumn<int>("charset");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("character"); // empty: a blank cell

    // A zero character adds a null QString, which marks a blank cell.
    const auto row = [](const char* name, int charset, int code, char32_t c) {
        QTest::newRow(name) << charset << code << (c ? QString::fromUcs4(&c, 1) : QString());
    };
    // The code pages of the sets.
    row("ANSI e acute", 0, 0xE9, U'é');
    row("ANSI euro", 0, 0x80, U'€');
    row("ANSI space", 0, 0x20, U' ');
    row("DEFAULT e acute", 1, 0xE9, U'é');
    row("DEFAULT euro", 1, 0x80, U'€');
    row("RUSSIAN short i", 204, 0xC9, U'Й');
    row("GREEK alpha", 161, 0xE1, U'α');
    row("GREEK capital omega", 161, 0xD9, U'Ω');
    row("EASTEUROPE A ogonek", 238, 0xA5, U'Ą');
    row("TURKISH G breve", 162, 0xD0, U'Ğ');
    row("HEBREW alef", 177, 0xE0, U'א');
    row("ARABIC alef", 178, 0xC7, U'ا');
    row("BALTIC c caron", 186, 0xE8, U'č');
    row("THAI ko kai", 222, 0xA1, U'ก');
    row("GB2312 euro", 134, 0x80, U'€');
    row("SHIFTJIS ASCII", 128, 0x41, U'A');
    row("SHIFTJIS half-width katakana", 128, 0xB1, U'ｱ');
    row("JOHAB ASCII", 130, 0x41, U'A');
    row("OEM double box corner", 255, 0xC9, U'╔');
    row("OEM box line", 255, 0xB3, U'│');
    row("OEM e acute", 255, 0x82, U'é');
    row("MAC bullet", 77, 0xA5, U'•');
    row("MAC e acute", 77, 0x8E, U'é');
    row("SYMBOL alpha", 2, 0x61, U'α');
    row("SYMBOL capital alpha", 2, 0x41, U'Α');
    row("SYMBOL square root", 2, 0xD6, U'√');
    row("SYMBOL for all", 2, 0x22, U'∀');
    row("SYMBOL euro", 2, 0xA0, U'€');
    row("SYMBOL bullet", 2, 0xB7, U'•');
    row("SYMBOL sans registered", 2, 0xE2, U'®');
    row("SYMBOL right brace bottom", 2, 0xFE, U'⎭');
    // Blank cells: nothing to insert.
    row("ANSI code 0", 0, 0, 0);
    row("ANSI 127", 0, 127, 0);
    row("ANSI unassigned 0x81", 0, 0x81, 0);
    row("DEFAULT unassigned 0x81", 1, 0x81, 0);
    row("EASTEUROPE unassigned 0x81", 238, 0x81, 0);
    row("BALTIC unassigned 0xA5", 186, 0xA5, 0);
    row("GREEK unassigned 0xFF", 161, 0xFF, 0);
    row("THAI unassigned 0xDB", 222, 0xDB, 0);
    row("SHIFTJIS lead byte 0x82", 128, 0x82, 0);
    row("SHIFTJIS lead byte 0xE0", 128, 0xE0, 0);
    row("GB2312 lead byte", 134, 0xB0, 0);
    row("CHINESEBIG5 lead byte", 136, 0xA4, 0);
    row("HANGEUL lead byte", 129, 0xB0, 0);
    row("JOHAB lead byte", 130, 0x84, 0);
    row("OEM 127", 255, 127, 0);
    row("MAC Apple logo", 77, 0xF0, 0);
    row("SYMBOL 127", 2, 127, 0);
    row("SYMBOL unused 0x80", 2, 0x80, 0);
    row("SYMBOL radical extender", 2, 0x60, 0);
    row("SYMBOL unused 0xF0", 2, 0xF0, 0);
    row("SYMBOL unused 0xFF", 2, 0xFF, 0);
}

void TestCharMap::characters()
{
    QFETCH(int, charset);
    QFETCH(int, code);
    QFETCH(QString, character);
    const QString got = charMapCharacter(charset, code);
    QCOMPARE(got, character);
    // QCOMPARE treats null and empty strings as equal, so this extra check requires a blank cell
    // to be null and a character never to be empty.
    QCOMPARE(got.isNull(), character.isEmpty());
}

void TestCharMap::everyCellOfEverySet_data()
{
    QTest::addColumn<int>("charset");
    for (const CharMapSet& set : charMapSets())
        QTest::newRow(set.name) << set.charset;
}

// Whatever the set, the first cell inserts a blank and the last one (code 0) nothing, and no
// cell inserts anything a document cannot show.
void TestCharMap::everyCellOfEverySet()
{
    QFETCH(int, charset);
    // The first cell is code 32 and must give a space in every set. The last cell wraps to code 0
    // and must give nothing.
    QCOMPARE(charMapCell(charset, {0, 0}).character, QStringLiteral(" "));
    const CharMapCell last = charMapCell(charset, {24, 8});
    QCOMPARE(last.code, 0);
    QVERIFY(last.character.isNull());

    int characters = 0;
    for (int row = 0; row < CharMapRows; ++row) {
        for (int column = 0; column < CharMapColumns; ++column) {
            const CharMapCell cell = charMapCell(charset, {column, row});
            if (cell.character.isNull())
                continue;
            ++characters;
            const QList<uint> points = cell.character.toUcs4();
            // toUcs4 merges surrogate pairs, so a character outside the BMP still counts as one
            // code point here.
            QCOMPARE(points.size(), 1);
            const auto c = char32_t(points.front());
            QVERIFY2(c != QChar::ReplacementCharacter &&
                         QChar::category(c) != QChar::Other_Control &&
                         QChar::category(c) != QChar::Other_PrivateUse,
                     qPrintable(QStringLiteral("code %1 gives U+%2")
                                    .arg(cell.code)
                                    .arg(uint(c), 4, 16, QLatin1Char('0'))));
        }
    }
    // Each set has at least as many characters as printable ASCII.
    QVERIFY(characters >= 94);
}

// 0 means the function names no code page and leaves the choice to the caller. 163 is checked here
// although it is not among the character map's sets.
void TestCharMap::codepageOfCharset_data()
{
    QTest::addColumn<int>("charset");
    QTest::addColumn<int>("codepage");
    QTest::newRow("ANSI") << 0 << 1252;
    QTest::newRow("Russian") << 204 << 1251;
    QTest::newRow("Shift-JIS") << 128 << 932;
    QTest::newRow("Mac") << 77 << 10000;
    QTest::newRow("Vietnamese") << 163 << 1258;
    // Left to the caller: an RTF font then reads in the document's code page.
    QTest::newRow("default") << 1 << 0;
    QTest::newRow("symbol") << 2 << 0;
    QTest::newRow("OEM") << 255 << 0;
    QTest::newRow("Johab") << 130 << 0;
    QTest::newRow("unknown") << 99 << 0;
}

void TestCharMap::codepageOfCharset()
{
    QFETCH(int, charset);
    QFETCH(int, codepage);
    QCOMPARE(text::codepageOfCharset(charset), codepage);
}

void TestCharMap::exactDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codepage");
    // fromCodepageExact gives a null string when the bytes do not all decode in that code page.
    // fromCodepage always yields text and puts U+FFFD where a byte has no mapping.
    QTest::addColumn<QString>("exact"); // null: no text in that code page
    QTest::addColumn<QString>("lenient");
    QTest::newRow("1252") << QByteArray("\xE9t\xE9") << 1252 << QStringLiteral("été")
                          << QStringLiteral("été");
    QTest::newRow("1252 unassigned")
        << QByteArray("a\x81") << 1252 << QString() << QStringLiteral("a\uFFFD");
    QTest::newRow("1251") << QByteArray("\xC4\xE0") << 1251 << QStringLiteral("Да")
                          << QStringLiteral("Да");
    QTest::newRow("932 pair") << QByteArray("\x82\xA0") << 932 << QStringLiteral("あ")
                              << QStringLiteral("あ");
    QTest::newRow("932 lone lead byte")
        << QByteArray("\x82") << 932 << QString() << QStringLiteral("\u201A");
    // DOS text decodes exactly; the lenient reading keeps Windows-1252 for it.
    QTest::newRow("437") << QByteArray("\x82\xC9") << 437 << QStringLiteral("é╔")
                         << QStringLiteral("\u201AÉ");
    // For an unknown or zero code page the lenient result is "é", the same as the 1252 row gives
    // for 0xE9.
    QTest::newRow("unknown code page")
        << QByteArray("\xE9") << 4711 << QString() << QStringLiteral("é");
    QTest::newRow("no code page") << QByteArray("\xE9") << 0 << QString() << QStringLiteral("é");
}

void TestCharMap::exactDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codepage);
    QFETCH(QString, exact);
    QFETCH(QString, lenient);
    const QString got = text::fromCodepageExact(bytes, codepage);
    QCOMPARE(got, exact);
    // Needed because QCOMPARE alone would accept an empty string where a null one is expected.
    QCOMPARE(got.isNull(), exact.isNull());
    QCOMPARE(text::fromCodepage(bytes, codepage), lenient);
}

// No application object is created, since none of these tests draws or uses a platform. The moc
// include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(TestCharMap)
#include "tst_charmap.moc"
