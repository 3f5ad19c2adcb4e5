#include "words/rtf.h"

#include "words/rtfparts.h"
#include "words/rtfpicture.h"
#include "words/textcodec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <QColor>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QVariant>
#include <vector>

namespace vumo::rtf
{

namespace
{

// Deeper groups than this are skipped whole: no document needs them, and the state stack
// must not grow without bound on hostile input.
constexpr int MaxDepth = 512;
// RTF lengths are twips; the document measures in pixels at 96 per inch.
constexpr double TwipsPerPixel = 15.0;
// The largest spacing word processors offer (1584 points): more would only overflow the layout.
constexpr int MaxSpacing = 31680;
// Hostile input must not make the link list or an address grow without bound.
constexpr qsizetype MaxLinks = 100000;
constexpr qsizetype MaxInstruction = 8192;
// Tables nested deeper than this, or wider or longer than these, are read as text: the
// layout of such a grid would take longer than any reader waits.
constexpr int MaxTableDepth = 8;
constexpr int MaxColumns = 64;
constexpr int MaxRows = 20000;

struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int fg = 0, bg = 0;
    int script = 0; // 1 superscript, -1 subscript
    int shift = 0;  // half-points up (down when negative) of "\up" and "\dn"
    bool smallCaps = false, allCaps = false;
    int spacing = 0;     // twips between letters
    bool hidden = false; // "\v"
    int link = 0;        // the place of the link's address in Reader::m_links, plus one
    int picture = 0;     // the run shows picture N - 1 of Reader::m_pictures
    int footnote = 0;    // the run is the mark of note N
    bool operator==(const CharState&) const = default;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0, right = 0, first = 0;
    bool bullet = false, numbered = false;
    bool pageBreakBefore = false;
    int before = 0, after = 0; // twips
    int lineSpacing = 0;       // twips, negative: exactly; 0: single
    bool lineMultiple = false; // lineSpacing is 240ths of a line
    bool keepNext = false;
    QList<int> tabs;
    int ls = 0, ilvl = 0; // list override and level
    int listStyle = 0;    // a QTextListFormat::Style named by "\pn", 0 when none
    int depth = 0;        // the table nesting level of the paragraph ("\intbl", "\itap")
    int style = -1;       // "\s"
    int outline = -1;     // "\outlinelevel": 0 for a heading of level 1
};

// A style of the style sheet: its name and the formatting words that define it, applied
// over the style it is based on when a paragraph or run names it.
struct StyleDef {
    struct Word {
        QByteArray word;
        bool hasParam = false;
        int param = 0;
    };
    int id = -1;
    bool character = false; // "\cs": a character style
    int basedOn = -1;
    QString name;
    bool named = false; // the name's ";" was read
    std::vector<Word> words;
};

struct Border {
    bool set = false; // a style word was given; "\brdrnone" clears it
    int width = 0;    // twips
    int color = 0;
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_Solid;
};

enum Side { Top, Left, Bottom, Right };

// A cell's definition in a row: what precedes its "\cellx".
struct CellDef {
    int right = 0; // twips from the margin
    bool hMergeFirst = false, hMerge = false, vMergeFirst = false, vMerge = false;
    std::array<Border, 4> borders{};
    int background = 0, pattern = 0, shading = 0; // colours, shading in 1/100 percent
    Qt::Alignment valign = Qt::AlignTop;
    int padding[4] = {-1, -1, -1, -1}; // the cell's own, else the row's
};

// A table row's definition ("\trowd" up to the "\row").
struct RowDef {
    int gap = 0, left = 0; // "\trgaph", "\trleft"
    int padding[4] = {-1, -1, -1, -1};
    Qt::Alignment align = Qt::AlignLeft;
    std::array<Border, 6> borders{}; // the row's own: top, left, bottom, right, inside h, v
    std::vector<CellDef> cells;
    CellDef next;         // the cell being defined
    bool tooWide = false; // more cells than a table may have
};

enum class Dest {
    Text,
    FontTable,
    ColorTable,
    Pn,
    ListTable,
    ListOverrides,
    FieldInst,
    StyleSheet,
    Style, // one style of the style sheet
    Skip
};

struct Group {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
    bool nestProps = false; // in "\nesttableprops": a nested row's definition
};

struct Run {
    QString text;
    CharState ch;
};

struct Para {
    ParaState fmt;
    std::vector<Run> runs;
    bool pageBreak = false; // a page break ended the paragraph before this one
    CharState endCh;        // the character format where the paragraph ends
    int cellEnd = 0;        // the table level whose cell the paragraph ends ("\cell")
    int rowEnd = 0;         // not a paragraph: the end of a row of this level ("\row")
    int row = -1;           // with rowEnd: the row's definition in Reader::m_rows
};

// The document as a tree: paragraphs and the tables between them.
struct Table;
struct Item {
    size_t para = 0;
    std::unique_ptr<Table> table;
};
using Cell = std::vector<Item>;
struct Row {
    RowDef def;
    std::vector<Cell> cells;
};
struct Table {
    std::vector<Row> rows;
};

// A list of "\listtable": its id and each level's number format ("\levelnfc").
struct ListDef {
    int id = 0;
    std::vector<int> levels;
};

struct Font {
    QString name;
    int codepage = 0; // 0: the document's code page
};

QString decodeBytes(const QByteArray& bytes, int codepage)
{
    return text::fromCodepage(bytes, codepage);
}

// Where "\rtf" starts in bytes that open as RTF ("{", white space allowed around it and a
// UTF-8 byte-order mark before it), or -1.
qsizetype rtfStart(const QByteArray& bytes)
{
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto skipSpace = [&] {
        while (i < bytes.size() &&
               (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
            ++i;
    };
    skipSpace();
    if (i >= bytes.size() || bytes[i] != '{')
        return -1;
    ++i;
    skipSpace();
    return bytes.mid(i, 4) == "\\rtf" ? i : -1;
}

// The address a HYPERLINK field instruction names: its first argument, with "#" and the
// bookmark of a "\l" switch after it; empty for any other field. Arguments are words or
// quoted text, in which a backslash takes the next character as it is.
QString hyperlinkTarget(const QString& instruction)
{
    struct Arg {
        QString text;
        bool quoted = false;
    };
    std::vector<Arg> args;
    qsizetype i = 0;
    const qsizetype n = instruction.size();
    while (i < n) {
        while (i < n && instruction[i].isSpace())
            ++i;
        if (i >= n)
            break;
        Arg arg;
        if (instruction[i] == QLatin1Char('"')) {
            arg.quoted = true;
            for (++i; i < n && instruction[i] != QLatin1Char('"'); ++i) {
                if (instruction[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                arg.text += instruction[i];
            }
            ++i;
        } else {
            while (i < n && !instruction[i].isSpace())
                arg.text += instruction[i++];
        }
        args.push_back(arg);
    }
    if (args.empty() || args[0].quoted ||
        args[0].text.compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return {};
    QString address, bookmark;
    for (size_t a = 1; a < args.size(); ++a) {
        if (!args[a].quoted && args[a].text.startsWith(QLatin1Char('\\'))) {
            // "\l" names a bookmark; "\o" (a tip) and "\t" (a frame) take text the editor
            // has no place for; "\m" and "\n" take none.
            const QString sw = args[a].text.mid(1).toLower();
            const bool takesText =
                sw == QLatin1String("l") || sw == QLatin1String("o") || sw == QLatin1String("t");
            if (takesText && a + 1 < args.size()) {
                if (sw == QLatin1String("l"))
                    bookmark = args[a + 1].text.trimmed();
                ++a;
            }
        } else if (address.isEmpty()) {
            address = args[a].text.trimmed();
        }
    }
    if (!bookmark.isEmpty())
        address += QLatin1Char('#') + bookmark;
    return address;
}

class Reader
{
public:
    // Reads from the "\rtf" at from, inside the document's outer group.
    Reader(const QByteArray& bytes, qsizetype from)
        : m_p(bytes.constData() + from), m_end(bytes.constData() + bytes.size())
    {
        // Writers give a paragraph a few hundred bytes at least: growing the list step by
        // step would copy it again and again.
        m_paras.reserve(size_t(qMin<qsizetype>(bytes.size() / 256, 1 << 20)) + 1);
        m_paras.emplace_back();
        openGroup();
    }

    void parse();
    void build(QTextCursor& cursor);
    // What the document held that the editor cannot keep, in words.
    const QStringList& unkept() const { return m_unkept; }
    // The header and footer groups, and what their numbers name (SectionTablesProperty).
    const QList<QByteArray>& sectionParts() const { return m_sectionParts; }
    QVariantMap sectionTables() const;

private:
    void controlWord(const QByteArray& word, bool hasParam, int param);
    void controlSymbol(char c);
    void skipSpaceBeforeDestination();
    void text(QChar c);
    void textBytes(char byte);
    void flushBytes();
    void endParagraph();
    void openGroup();
    void closeGroup();
    bool skipping() const { return m_cur.dest == Dest::Skip; }
    QTextCharFormat charFormat(const CharState& ch) const;
    QTextCharFormat makeCharFormat(const CharState& ch) const;
    mutable std::vector<std::pair<CharState, QTextCharFormat>> m_formats;
    QTextBlockFormat blockFormat(const ParaState& p) const;
    int codepageOf(int font) const;
    void setDest(Dest dest);
    int listStyle(const ParaState& p) const;
    void endCell(int level);
    void endRow(int level);
    RowDef& rowDef() { return m_rowDefs[size_t(m_defLevel)]; }
    bool rowWord(const QByteArray& w, int n);
    std::vector<Item> tree() const;
    void buildItems(QTextCursor& c, const std::vector<const Cell*>& parts, bool cell = false);
    void buildParagraph(QTextCursor& c, const Para& p, bool fresh, bool cellStart = false);
    void buildTable(QTextCursor& c, const Table& table, bool fresh);
    void flatten(const Cell& cell, Para& into) const;
    QColor color(int index) const;
    void replay(const StyleDef& style, int depth, Group& state);
    const StyleDef* style(int id, bool character) const;

    const char* m_p;
    const char* m_end;
    std::vector<Group> m_stack;
    int m_overflow = 0;
    // Groups past the limit keep no state of their own: the state on entering them comes
    // back when they close, and a destination one of them starts ends with it.
    Group m_overflowEntry;
    int m_overflowDestAt = 0;
    Dest m_overflowDest = Dest::Text;
    Group m_cur;
    bool m_ignorable = false; // "\*" seen: an unknown destination that follows is skipped
    bool m_groupStart = false;
    int m_skipChars = 0;
    QByteArray m_bytes;
    int m_bytesFont = -1;
    bool m_pendingLead = false; // m_bytes ends with a lead byte still waiting for its trail
    int m_codepage = 1252;
    int m_deff = 0;
    QHash<int, Font> m_fonts;
    int m_fontNum = -1;
    QByteArray m_fontName;
    std::vector<QColor> m_colors;
    int m_r = -1, m_g = -1, m_b = -1;
    bool m_pnBullet = false, m_pnNumbered = false;
    int m_pnStyle = 0;
    std::vector<ListDef> m_lists;
    QHash<int, int> m_overrides;    // "\ls" number to list id
    QHash<int, size_t> m_listIndex; // list id to its place in m_lists, made before building
    int m_overrideList = 0;
    QString m_fieldInst; // the instruction of the field being read
    QStringList m_links; // the addresses of the links read
    std::vector<Para> m_paras;
    StyleDef m_style; // the style being read
    QHash<int, StyleDef> m_paraStyles, m_charStyles;
    // The definition of the row being read at each table level; level 0 takes what
    // belongs to none.
    std::array<RowDef, MaxTableDepth + 1> m_rowDefs{};
    std::vector<RowDef> m_rows; // the definitions of the rows read
    int m_defLevel = 1;
    int m_borderSide = -1; // the cell side ("\clbrdrt" ...) the border words describe
    bool m_rowBorder = false;
    // The open list of each level while building; a paragraph of a level ends the lists
    // below it, and a table ends them all.
    std::array<QTextList*, 9> m_openLists{};
    int m_listLs = 0;
    QStringList m_unkept;
    void dropped(const char* what);

    // Pictures, headers, footers and notes.
    bool partDestination(const QByteArray& w);
    void insertPicture(int index);
    void noteMark();
    void endNote();
    void insertRun(QTextCursor& c, const Run& r);
    void buildNotes(QTextCursor& c);
    struct Note {
        std::vector<Para> paras;
        QString mark; // a mark of its own, empty for the automatic number
        bool endnote = false;
    };
    const char* m_groupOpen = nullptr; // the "{" of the innermost group
    PictureReader m_pictures;
    // The last picture of a "\shppict" group: a "\nonshppict" right after it is its copy.
    size_t m_shppictAt = 0; // the number of paragraphs and runs after it, plus one
    size_t m_shppictRuns = 0;
    int m_shppictPicture = -1;
    QList<QByteArray> m_sectionParts;
    std::vector<Note> m_notes;
    std::vector<Para> m_bodyParas; // the body's paragraphs while a note's are read
    int m_noteDepth = 0;           // the state stack's size in the note being read, or 0
    int m_noteOffset = -1;         // the notes the document had before, once known
};

void Reader::dropped(const char* what)
{
    const QString w = QLatin1String(what);
    if (!m_unkept.contains(w))
        m_unkept.append(w);
}

void Reader::parse()
{
    while (m_p < m_end) {
        const char c = *m_p++;
        if (c == '{') {
            flushBytes();
            openGroup();
            skipSpaceBeforeDestination();
        } else if (c == '}') {
            flushBytes();
            closeGroup();
        } else if (c == '\\') {
            if (m_p >= m_end)
                break;
            const char n = *m_p;
            if ((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z')) {
                const char* start = m_p;
                while (m_p < m_end &&
                       ((*m_p >= 'a' && *m_p <= 'z') || (*m_p >= 'A' && *m_p <= 'Z')))
                    ++m_p;
                QByteArray word(start, qMin<qsizetype>(m_p - start, 32));
                bool hasParam = false;
                bool negative = false;
                long long value = 0;
                if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && m_p[1] >= '0' &&
                    m_p[1] <= '9') {
                    negative = true;
                    ++m_p;
                }
                while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
                    hasParam = true;
                    if (value < 100000000000LL)
                        value = value * 10 + (*m_p - '0');
                    ++m_p;
                }
                if (m_p < m_end && *m_p == ' ')
                    ++m_p;
                value = qBound(-2147483647LL, negative ? -value : value, 2147483647LL);
                if (word != "bin" && word != "u" && word != "'")
                    flushBytes();
                controlWord(word, hasParam, int(value));
            } else {
                ++m_p;
                controlSymbol(n);
            }
        } else if (c == '\r' || c == '\n') {
            continue;
        } else {
            m_groupStart = false;
            // A double-byte character's second byte may be a plain ASCII one.
            if (static_cast<unsigned char>(c) >= 0x80 || (m_pendingLead && c >= 0x40 && c <= 0x7E))
                textBytes(c);
            else {
                flushBytes();
                if (c == '\t')
                    text(QLatin1Char('\t'));
                else if (static_cast<unsigned char>(c) >= 0x20)
                    text(QLatin1Char(c));
            }
        }
    }
    flushBytes();
    if (m_noteDepth > 0)
        endNote(); // the input ended in a note
    m_paras.back().fmt = m_cur.para;
    m_paras.back().endCh = m_cur.ch;
    // Every paragraph ends with "\par", the last one too: what follows the last "\par"
    // is no paragraph unless it holds text.
    if (m_paras.size() > 1 && m_paras.back().runs.empty() && !m_paras.back().pageBreak)
        m_paras.pop_back();
}

// Hand-written files put line breaks and blanks between a brace and the destination it
// opens ("{\n  \fonttbl"): those are no text, and the destination still starts the group.
void Reader::skipSpaceBeforeDestination()
{
    const char* p = m_p;
    while (p < m_end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        ++p;
    if (p == m_p || p + 1 >= m_end || *p != '\\')
        return;
    if (p[1] == '*') {
        m_p = p;
        return;
    }
    const char* w = p + 1;
    while (w < m_end && std::isalpha(static_cast<unsigned char>(*w)))
        ++w;
    static const QByteArray known[] = {
        "fonttbl", "colortbl", "stylesheet", "info",   "listtable", "listoverridetable", "pict",
        "field",   "fldinst",  "fldrslt",    "header", "footer",    "footnote"};
    const QByteArray word(p + 1, w - p - 1);
    if (std::find(std::begin(known), std::end(known), word) != std::end(known))
        m_p = p;
}

void Reader::openGroup()
{
    m_skipChars = 0;
    m_groupOpen = m_p - 1;
    if (int(m_stack.size()) >= MaxDepth || m_overflow > 0) {
        if (m_overflow++ == 0)
            m_overflowEntry = m_cur;
        m_groupStart = true;
        m_ignorable = false;
        return;
    }
    m_stack.push_back(m_cur);
    m_groupStart = true;
    m_ignorable = false;
    if (m_cur.dest == Dest::StyleSheet) {
        // Each group of the style sheet is a style, read from plain formatting.
        m_cur.dest = Dest::Style;
        m_style = StyleDef();
    }
}

void Reader::closeGroup()
{
    m_skipChars = 0;
    m_ignorable = false;
    m_groupStart = false;
    if (m_overflow > 0) {
        if (m_overflow == m_overflowDestAt) {
            m_cur.dest = m_overflowDest;
            m_overflowDestAt = 0;
        }
        if (--m_overflow == 0)
            m_cur = m_overflowEntry;
        return;
    }
    if (m_stack.empty())
        return; // an unbalanced "}" is ignored
    const Dest leaving = m_cur.dest;
    if (m_noteDepth > 0 && int(m_stack.size()) == m_noteDepth)
        endNote();
    if (leaving == Dest::FontTable && m_fontNum >= 0 && !m_fontName.isEmpty()) {
        m_fonts[m_fontNum].name = decodeBytes(m_fontName, codepageOf(m_fontNum)).trimmed();
        m_fontName.clear();
    }
    m_cur = m_stack.back();
    m_stack.pop_back();
    if (leaving == Dest::Style && m_cur.dest == Dest::StyleSheet && m_style.id >= 0) {
        m_style.name = m_style.name.trimmed();
        auto& styles = m_style.character ? m_charStyles : m_paraStyles;
        if (styles.size() < 4096)
            styles.insert(m_style.id, m_style);
    }
    if (leaving == Dest::FieldInst && m_cur.dest != Dest::FieldInst) {
        // The result that follows in the field's group is the link's text.
        const QString target = hyperlinkTarget(m_fieldInst);
        m_fieldInst.clear();
        if (!target.isEmpty() && m_links.size() < MaxLinks) {
            m_links.append(target);
            m_cur.ch.link = int(m_links.size());
        }
    }
    if (leaving == Dest::Pn && m_cur.dest != Dest::Pn && (m_pnBullet || m_pnNumbered)) {
        m_cur.para.bullet = true;
        m_cur.para.numbered = m_pnNumbered && !m_pnBullet;
        m_cur.para.listStyle = m_cur.para.numbered ? m_pnStyle : 0;
        m_pnBullet = m_pnNumbered = false;
        m_pnStyle = 0;
    }
}

void Reader::setDest(Dest dest)
{
    if (m_overflow > 0 && m_overflowDestAt == 0) {
        m_overflowDestAt = m_overflow;
        m_overflowDest = m_cur.dest;
    }
    m_cur.dest = dest;
}

int Reader::codepageOf(int font) const
{
    auto it = m_fonts.constFind(font < 0 ? m_deff : font);
    if (it != m_fonts.constEnd() && it->codepage > 0)
        return it->codepage;
    return m_codepage;
}

void Reader::textBytes(char byte)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    if (!m_bytes.isEmpty() && m_bytesFont != m_cur.ch.font)
        flushBytes();
    m_bytesFont = m_cur.ch.font;
    m_bytes += byte;
    m_pendingLead = !m_pendingLead && text::isLeadByte(codepageOf(m_bytesFont), uchar(byte));
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QByteArray bytes = m_bytes;
    const bool incomplete = m_pendingLead;
    m_bytes.clear();
    m_pendingLead = false;
    const int cp = m_cur.dest == Dest::FontTable ? 0 : codepageOf(m_bytesFont);
    if (m_cur.dest == Dest::FontTable) {
        m_fontName += bytes;
        return;
    }
    // A lead byte without its trail byte is read as Windows-1252 rather than lost.
    QString s = decodeBytes(incomplete ? bytes.chopped(1) : bytes, cp);
    if (incomplete)
        s += text::fromCp1252(bytes.right(1));
    for (QChar c : s)
        text(c);
}

void Reader::text(QChar c)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    switch (m_cur.dest) {
    case Dest::Skip:
    case Dest::Pn:
    case Dest::ListTable:
    case Dest::ListOverrides:
        return;
    case Dest::ColorTable:
        if (c == QLatin1Char(';')) {
            m_colors.push_back(
                m_r < 0 && m_g < 0 && m_b < 0
                    ? QColor()
                    : QColor(qBound(0, m_r, 255), qBound(0, m_g, 255), qBound(0, m_b, 255)));
            m_r = m_g = m_b = -1;
        }
        return;
    case Dest::FontTable:
        if (c == QLatin1Char(';')) {
            if (m_fontNum >= 0)
                m_fonts[m_fontNum].name = decodeBytes(m_fontName, codepageOf(m_fontNum)).trimmed();
            m_fontName.clear();
        } else {
            m_fontName += c.unicode() < 0x80 ? char(c.unicode()) : '?';
        }
        return;
    case Dest::FieldInst:
        if (m_fieldInst.size() < MaxInstruction)
            m_fieldInst += c;
        return;
    case Dest::StyleSheet:
        return;
    case Dest::Style:
        if (c == QLatin1Char(';'))
            m_style.named = true;
        else if (!m_style.named && m_style.name.size() < 256)
            m_style.name += c;
        return;
    case Dest::Text:
        break;
    }
    Para& para = m_paras.back();
    if (para.runs.empty() || !(para.runs.back().ch == m_cur.ch))
        para.runs.push_back({QString(), m_cur.ch});
    para.runs.back().text += c;
}

void Reader::endParagraph()
{
    if (m_cur.dest != Dest::Text)
        return;
    m_paras.back().fmt = m_cur.para;
    m_paras.back().endCh = m_cur.ch;
    m_paras.emplace_back();
}

void Reader::controlSymbol(char c)
{
    m_groupStart = false;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        if (m_pendingLead) {
            textBytes(c); // the trail byte of a double-byte character
            break;
        }
        flushBytes();
        text(QLatin1Char(c));
        break;
    case '~':
        flushBytes();
        text(QChar(0x00A0));
        break;
    case '_':
        flushBytes();
        text(QChar(0x2011));
        break;
    case '*':
        m_ignorable = true;
        break;
    case '\'': {
        if (m_end - m_p < 2)
            break;
        const int hi = QByteArray(m_p, 2).toInt(nullptr, 16);
        const bool ok = std::isxdigit(static_cast<unsigned char>(m_p[0])) &&
                        std::isxdigit(static_cast<unsigned char>(m_p[1]));
        m_p += 2;
        if (ok)
            textBytes(char(hi));
        break;
    }
    case '\r':
    case '\n':
        flushBytes();
        endParagraph();
        break;
    default:
        break; // "\-" optional hyphen, "\:" index subentry, "\|" formula: nothing to show
    }
}

void Reader::controlWord(const QByteArray& w, bool hasParam, int n)
{
    const bool atGroupStart = m_groupStart;
    m_groupStart = false;
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    if (m_skipChars > 0 && w != "u") {
        --m_skipChars;
        return;
    }
    if (w == "bin") {
        // Raw binary data follows; never read past the end.
        const qsizetype len =
            qBound(qsizetype(0), qsizetype(hasParam ? n : 0), qsizetype(m_end - m_p));
        m_p += len;
        return;
    }

    // Destinations.
    if ((atGroupStart || ignorable) && partDestination(w))
        return;
    if (atGroupStart || ignorable) {
        // Looked up for each group's first word: a hash, not a walk of the list.
        static const QSet<QByteArray> skipped = {
            "info",          "pict",         "header",    "headerl",
            "headerr",       "headerf",      "footer",    "footerl",
            "footerr",       "footerf",      "pntext",    "nonesttables",
            "listtext",      "fldinst",      "themedata", "colorschememapping",
            "datastore",     "latentstyles", "rsidtbl",   "xmlnstbl",
            "generator",     "mmathPr",      "footnote",  "annotation",
            "atnid",         "atnauthor",    "shp",       "do",
            "objdata",       "objclass",     "objname",   "shpinst",
            "nonshppict",    "shppict",      "pgdsctbl",  "revtbl",
            "filetbl",       "private",      "bkmkstart", "bkmkend",
            "template",      "docvar",       "userprops", "ftnsep",
            "ftnsepc",       "aftnsep",      "aftnsepc",  "pnseclvl",
            "wgrffmtfilter", "xform",        "panose",    "falt",
            "fontemb",       "fontfile",     "keywords"};
        if (w == "fonttbl") {
            setDest(Dest::FontTable);
            return;
        }
        if (w == "colortbl") {
            setDest(Dest::ColorTable);
            m_colors.clear();
            return;
        }
        if (w == "pn") {
            setDest(Dest::Pn);
            return;
        }
        if (w == "listtable") {
            setDest(Dest::ListTable);
            return;
        }
        if (w == "listoverridetable") {
            setDest(Dest::ListOverrides);
            return;
        }
        if (w == "fldinst") {
            m_fieldInst.clear();
            setDest(Dest::FieldInst);
            return;
        }
        if (w == "stylesheet") {
            setDest(Dest::StyleSheet);
            return;
        }
        if (m_cur.dest == Dest::Style) {
            if (w == "cs") {
                m_style.id = n;
                m_style.character = true;
                return;
            }
            if (w == "ds" || w == "ts" || w == "tsrowd") {
                m_style.id = -1; // section and table styles: nothing the editor applies
                setDest(Dest::Skip);
                return;
            }
        }
        if (w == "nesttableprops") {
            m_cur.nestProps = true;
            return;
        }
        // Kept in part (an object's result is read) or not at all: the user is told on saving.
        if (w == "object")
            dropped("OLE objects");
        else if (w == "shp" || w == "do")
            dropped("drawing objects");
        else if (w == "formfield")
            dropped("form fields");
        else if (w == "annotation")
            dropped("comments");
        if (skipped.contains(w)) {
            setDest(Dest::Skip);
            return;
        }
        if (ignorable && w != "fldrslt" && w != "shppict") {
            setDest(Dest::Skip);
            return;
        }
    }
    if (skipping())
        return;

    CharState& ch = m_cur.ch;
    ParaState& pa = m_cur.para;
    const bool on = !hasParam || n != 0;

    if (m_cur.dest == Dest::Style) {
        // The formatting a style gives, kept to be applied where a paragraph names it.
        static const QList<QByteArray> formatting = {
            "f",   "fs",   "b",         "i",       "ul",     "uld",     "uldb",
            "ulw", "ulth", "uldash",    "ulnone",  "strike", "striked", "v",
            "cf",  "cb",   "highlight", "chcbpat", "super",  "sub",     "nosupersub",
            "up",  "dn",   "scaps",     "caps",    "expnd",  "expndtw", "ql",
            "qc",  "qr",   "qj",        "qd",      "li",     "ri",      "fi",
            "sb",  "sa",   "sl",        "slmult",  "keepn",  "pagebb",  "outlinelevel",
            "tx",  "tb"};
        if (w == "s")
            m_style.id = n;
        else if (w == "sbasedon")
            m_style.basedOn = n;
        else if (formatting.contains(w) && m_style.words.size() < 256)
            m_style.words.push_back({w, hasParam, n});
        if (w != "u" && w != "uc")
            return;
    }

    if (m_cur.dest == Dest::Pn) {
        if (w == "pnlvlblt")
            m_pnBullet = true;
        else if (w == "pnlvlbody" || w == "pndec" || w == "pnlvl")
            m_pnNumbered = true;
        else if (w == "pntxtb" || w == "pntxta")
            setDest(Dest::Skip);
        if (w == "pnucrm")
            m_pnStyle = QTextListFormat::ListUpperRoman;
        else if (w == "pnlcrm")
            m_pnStyle = QTextListFormat::ListLowerRoman;
        else if (w == "pnucltr")
            m_pnStyle = QTextListFormat::ListUpperAlpha;
        else if (w == "pnlcltr")
            m_pnStyle = QTextListFormat::ListLowerAlpha;
        return;
    }
    if (m_cur.dest == Dest::ListTable) {
        // Hostile input must not make the tables grow without bound.
        if (w == "list" && m_lists.size() < 4096)
            m_lists.emplace_back();
        else if (w == "listid" && !m_lists.empty())
            m_lists.back().id = n;
        else if (w == "listlevel" && !m_lists.empty() && m_lists.back().levels.size() < 9)
            m_lists.back().levels.push_back(0);
        else if ((w == "levelnfc" || w == "levelnfcn") && !m_lists.empty() &&
                 !m_lists.back().levels.empty())
            m_lists.back().levels.back() = n;
        return;
    }
    if (m_cur.dest == Dest::ListOverrides) {
        if (w == "listoverride")
            m_overrideList = 0;
        else if (w == "listid")
            m_overrideList = n;
        else if (w == "ls" && m_overrides.size() < 4096)
            m_overrides.insert(n, m_overrideList);
        return;
    }
    if (m_cur.dest == Dest::FontTable) {
        if (w == "f") {
            if (m_fontNum >= 0 && !m_fontName.isEmpty())
                m_fonts[m_fontNum].name = decodeBytes(m_fontName, codepageOf(m_fontNum)).trimmed();
            m_fontName.clear();
            m_fontNum = n;
            m_fonts.insert(n, Font());
        } else if (w == "fcharset" && m_fontNum >= 0) {
            m_fonts[m_fontNum].codepage = text::codepageOfCharset(n);
        } else if (w == "cpg" && m_fontNum >= 0 && n > 0) {
            m_fonts[m_fontNum].codepage = n;
        } else if (w == "u") {
            m_fontName += '?';
            m_skipChars = m_cur.uc;
        }
        return;
    }
    if (m_cur.dest == Dest::FieldInst) {
        if (w == "u") {
            text(QChar(ushort(n < 0 ? n + 65536 : n)));
            m_skipChars = m_cur.uc;
        }
        return;
    }
    if (m_cur.dest == Dest::ColorTable) {
        if (w == "red")
            m_r = n;
        else if (w == "green")
            m_g = n;
        else if (w == "blue")
            m_b = n;
        return;
    }

    if (rowWord(w, n))
        return;
    if (w == "par" || w == "sect") {
        endParagraph();
    } else if (w == "cell") {
        endCell(1);
    } else if (w == "nestcell") {
        endCell(qMax(2, pa.depth));
    } else if (w == "row") {
        endRow(1);
    } else if (w == "nestrow") {
        endRow(qMax(2, pa.depth));
    } else if (w == "intbl") {
        pa.depth = qMax(pa.depth, 1);
    } else if (w == "itap") {
        pa.depth = qBound(0, n, 1000);
    } else if (w == "page") {
        endParagraph();
        m_paras.back().pageBreak = true;
    } else if (w == "line") {
        text(QChar(QChar::LineSeparator));
    } else if (w == "chftn") {
        noteMark();
    } else if (w == "ftnalt") {
        if (m_noteDepth > 0)
            m_notes.back().endnote = true;
    } else if (w == "tab") {
        text(QLatin1Char('\t'));
    } else if (w == "u") {
        text(QChar(ushort(n < 0 ? n + 65536 : n)));
        m_skipChars = m_cur.uc;
    } else if (w == "uc") {
        m_cur.uc = qBound(0, n, 10);
    } else if (w == "emdash") {
        text(QChar(0x2014));
    } else if (w == "endash") {
        text(QChar(0x2013));
    } else if (w == "bullet") {
        text(QChar(0x2022));
    } else if (w == "lquote") {
        text(QChar(0x2018));
    } else if (w == "rquote") {
        text(QChar(0x2019));
    } else if (w == "ldblquote") {
        text(QChar(0x201C));
    } else if (w == "rdblquote") {
        text(QChar(0x201D));
    } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
        text(QLatin1Char(' '));
    } else if (w == "ansicpg") {
        if (n > 0)
            m_codepage = n;
    } else if (w == "mac") {
        m_codepage = 10000;
    } else if (w == "deff") {
        m_deff = n;
    } else if (w == "plain") {
        const int link = ch.link; // a field's result stays its link
        ch = CharState();
        ch.link = link;
    } else if (w == "f") {
        ch.font = n;
    } else if (w == "fs") {
        ch.halfPoints = hasParam ? qBound(2, n, 3276) : 24;
    } else if (w == "b") {
        ch.bold = on;
    } else if (w == "i") {
        ch.italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" ||
               w == "uldash") {
        ch.underline = on;
    } else if (w == "ulnone") {
        ch.underline = false;
    } else if (w == "strike" || w == "striked") {
        ch.strike = on;
    } else if (w == "v") {
        ch.hidden = on;
    } else if (w == "revised" || w == "deleted") {
        if (on)
            dropped("revision marks");
    } else if (w == "cf") {
        ch.fg = n;
    } else if (w == "cb" || w == "highlight" || w == "chcbpat") {
        ch.bg = n;
    } else if (w == "pard") {
        pa = ParaState();
    } else if (w == "s") {
        if (const StyleDef* st = style(n, false)) {
            Group g;
            replay(*st, 0, g);
            const ParaState old = pa;
            pa = g.para;
            // The table and list a paragraph is in are not the style's to change.
            pa.depth = old.depth;
            pa.bullet = old.bullet;
            pa.numbered = old.numbered;
            pa.ls = old.ls;
            pa.ilvl = old.ilvl;
            pa.listStyle = old.listStyle;
            const int link = ch.link;
            ch = g.ch;
            ch.link = link;
        }
        pa.style = n;
    } else if (w == "cs") {
        if (const StyleDef* st = style(n, true)) {
            Group g = m_cur;
            replay(*st, 0, g);
            ch = g.ch;
        }
    } else if (w == "outlinelevel") {
        pa.outline = n >= 0 && n < 9 ? n : -1; // 9 is body text
    } else if (w == "ql") {
        pa.align = Qt::AlignLeft;
    } else if (w == "qc") {
        pa.align = Qt::AlignHCenter;
    } else if (w == "qr") {
        pa.align = Qt::AlignRight;
    } else if (w == "qj" || w == "qd") {
        pa.align = Qt::AlignJustify;
    } else if (w == "li") {
        pa.left = n;
    } else if (w == "ri") {
        pa.right = n;
    } else if (w == "fi") {
        pa.first = n;
    } else if (w == "tx" || w == "tb") {
        if (pa.tabs.size() < 64)
            pa.tabs.append(n);
    } else if (w == "ls") {
        if (n > 0)
            pa.bullet = true;
        pa.ls = n;
    } else if (w == "ilvl") {
        pa.ilvl = qBound(0, n, 8);
    } else if (w == "pagebb") {
        pa.pageBreakBefore = on;
    } else if (w == "sb") {
        pa.before = qBound(0, n, MaxSpacing);
    } else if (w == "sa") {
        pa.after = qBound(0, n, MaxSpacing);
    } else if (w == "sl") {
        pa.lineSpacing = qBound(-MaxSpacing, n, MaxSpacing);
    } else if (w == "slmult") {
        pa.lineMultiple = n == 1;
    } else if (w == "keepn") {
        pa.keepNext = on;
    } else if (w == "super") {
        ch.script = 1;
        ch.shift = 0;
    } else if (w == "sub") {
        ch.script = -1;
        ch.shift = 0;
    } else if (w == "nosupersub") {
        ch.script = ch.shift = 0;
    } else if (w == "up" || w == "dn") {
        // "\up0" ends a shift, not a "\super" given with no shift.
        const int by = qBound(0, hasParam ? n : 6, 3276);
        if (by > 0)
            ch.script = w == "up" ? 1 : -1;
        else if (ch.shift != 0)
            ch.script = 0;
        ch.shift = w == "up" ? by : -by;
    } else if (w == "scaps") {
        ch.smallCaps = on;
    } else if (w == "caps") {
        ch.allCaps = on;
    } else if (w == "expnd") {
        // Quarter points, five twips each.
        ch.spacing = int(qBound(-MaxSpacing * 1LL, n * 5LL, MaxSpacing * 1LL));
    } else if (w == "expndtw") {
        ch.spacing = qBound(-MaxSpacing, n, MaxSpacing);
    }
}

void Reader::endCell(int level)
{
    if (m_cur.dest != Dest::Text)
        return;
    if (level > MaxTableDepth) {
        text(QLatin1Char('\t')); // too deep for a table: its cells read as text
        return;
    }
    m_paras.back().fmt = m_cur.para;
    m_paras.back().endCh = m_cur.ch;
    m_paras.back().cellEnd = level;
    m_paras.emplace_back();
}

void Reader::endRow(int level)
{
    if (m_cur.dest != Dest::Text)
        return;
    if (level > MaxTableDepth) {
        endParagraph();
        return;
    }
    // Text between the last cell and the end of the row is a cell of its own.
    if (!m_paras.back().runs.empty())
        endCell(level);
    Para& end = m_paras.back();
    end.fmt = m_cur.para;
    end.rowEnd = level;
    // Kept apart: most paragraphs end no row, and the list of them must stay small.
    end.row = int(m_rows.size());
    m_rows.push_back(m_rowDefs[size_t(level)]);
    m_rows.back().next = CellDef();
    m_paras.emplace_back();
}

// The words that define a table row and its cells; false for any other word.
bool Reader::rowWord(const QByteArray& w, int n)
{
    if (!(w.startsWith("tr") || w.startsWith("cl") || w.startsWith("brdr") || w == "cellx" ||
          w == "box"))
        return false;
    if (w == "trowd") {
        // A nested row is defined in "\nesttableprops"; any other "\trowd" is the outer one.
        const int level = m_cur.nestProps ? qMax(2, m_cur.para.depth) : 1;
        m_defLevel = level > MaxTableDepth ? 0 : level;
        rowDef() = RowDef();
        m_borderSide = -1;
        return true;
    }
    RowDef& row = rowDef();
    CellDef& cell = row.next;
    const auto length = [&] { return qBound(-MaxSpacing, n, MaxSpacing); };
    if (w == "cellx") {
        if (row.cells.size() >= size_t(MaxColumns))
            row.tooWide = true;
        else {
            cell.right = qBound(-MaxSpacing * 4, n, MaxSpacing * 4);
            row.cells.push_back(cell);
        }
        cell = CellDef();
        m_borderSide = -1;
    } else if (w == "trgaph") {
        row.gap = qBound(0, n, MaxSpacing);
    } else if (w == "trleft") {
        row.left = length();
    } else if (w == "trql") {
        row.align = Qt::AlignLeft;
    } else if (w == "trqc") {
        row.align = Qt::AlignHCenter;
    } else if (w == "trqr") {
        row.align = Qt::AlignRight;
    } else if (w == "trpaddt" || w == "trpaddl" || w == "trpaddb" || w == "trpaddr") {
        const int side = w == "trpaddt"   ? Top
                         : w == "trpaddl" ? Left
                         : w == "trpaddb" ? Bottom
                                          : Right;
        row.padding[side] = qBound(0, n, MaxSpacing);
    } else if (w == "clpadt" || w == "clpadl" || w == "clpadb" || w == "clpadr") {
        // Word writes left as "\clpadt" and top as "\clpadl", and every reader follows.
        const int side = w == "clpadt"   ? Left
                         : w == "clpadl" ? Top
                         : w == "clpadb" ? Bottom
                                         : Right;
        cell.padding[side] = qBound(0, n, MaxSpacing);
    } else if (w == "clmgf") {
        cell.hMergeFirst = true;
    } else if (w == "clmrg") {
        cell.hMerge = true;
    } else if (w == "clvmgf") {
        cell.vMergeFirst = true;
    } else if (w == "clvmrg") {
        cell.vMerge = true;
    } else if (w == "clcbpat") {
        cell.background = n;
    } else if (w == "clcfpat") {
        cell.pattern = n;
    } else if (w == "clshdng") {
        cell.shading = qBound(0, n, 10000);
    } else if (w == "clvertalt") {
        cell.valign = Qt::AlignTop;
    } else if (w == "clvertalc") {
        cell.valign = Qt::AlignVCenter;
    } else if (w == "clvertalb") {
        cell.valign = Qt::AlignBottom;
    } else if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") {
        m_borderSide = w == "clbrdrt"   ? Top
                       : w == "clbrdrl" ? Left
                       : w == "clbrdrb" ? Bottom
                                        : Right;
        m_rowBorder = false;
    } else if (w == "trbrdrt" || w == "trbrdrl" || w == "trbrdrb" || w == "trbrdrr" ||
               w == "trbrdrh" || w == "trbrdrv") {
        static const QByteArray sides[] = {"trbrdrt", "trbrdrl", "trbrdrb",
                                           "trbrdrr", "trbrdrh", "trbrdrv"};
        m_borderSide = int(std::find(std::begin(sides), std::end(sides), w) - std::begin(sides));
        m_rowBorder = true;
    } else if (w == "brdrt" || w == "brdrl" || w == "brdrb" || w == "brdrr" || w == "box" ||
               w == "brdrbtw" || w == "brdrbar") {
        m_borderSide = -1; // a paragraph's border, which the editor does not draw
    } else if (w.startsWith("brdr")) {
        if (m_borderSide < 0)
            return true;
        Border& b = m_rowBorder ? row.borders[size_t(m_borderSide)]
                                : cell.borders[size_t(qMin(m_borderSide, 3))];
        if (w == "brdrw")
            b.width = qBound(0, n, 1440);
        else if (w == "brdrcf")
            b.color = n;
        else if (w == "brdrnone" || w == "brdrnil" || w == "brdrtbl")
            b = Border();
        else if (w != "brsp" && w != "brdrframe") {
            b.set = true;
            b.style =
                w == "brdrdot" ? QTextFrameFormat::BorderStyle_Dotted
                : w == "brdrdash" || w == "brdrdashsm" || w == "brdrdashd" || w == "brdrdashdd"
                    ? QTextFrameFormat::BorderStyle_Dashed
                : w == "brdrdb" ? QTextFrameFormat::BorderStyle_Double
                                : QTextFrameFormat::BorderStyle_Solid;
        }
    } else {
        return false;
    }
    return true;
}

const StyleDef* Reader::style(int id, bool character) const
{
    const auto& styles = character ? m_charStyles : m_paraStyles;
    const auto it = styles.constFind(id);
    return it == styles.constEnd() ? nullptr : &*it;
}

// Applies a style's formatting (over that of the style it is based on) to a state.
void Reader::replay(const StyleDef& st, int depth, Group& state)
{
    if (st.basedOn >= 0 && st.basedOn != st.id && depth < 16)
        if (const StyleDef* base = style(st.basedOn, st.character))
            replay(*base, depth + 1, state);
    const Group saved = m_cur;
    const int skip = m_skipChars;
    m_cur = state;
    m_cur.dest = Dest::Text;
    m_skipChars = 0;
    for (const StyleDef::Word& w : st.words) {
        m_groupStart = m_ignorable = false;
        controlWord(w.word, w.hasParam, w.param);
    }
    state.ch = m_cur.ch;
    state.para = m_cur.para;
    m_cur = saved;
    m_skipChars = skip;
}

QColor Reader::color(int index) const
{
    if (index > 0 && index < int(m_colors.size()) && m_colors[size_t(index)].isValid())
        return m_colors[size_t(index)];
    return {};
}

QTextCharFormat Reader::charFormat(const CharState& ch) const
{
    // A document uses a handful of formats over and over: the last few made are kept.
    for (const auto& [state, format] : m_formats)
        if (state == ch)
            return format;
    QTextCharFormat f = makeCharFormat(ch);
    if (m_formats.size() >= 16)
        m_formats.erase(m_formats.begin());
    m_formats.emplace_back(ch, f);
    return f;
}

QTextCharFormat Reader::makeCharFormat(const CharState& ch) const
{
    QTextCharFormat f;
    auto font = m_fonts.constFind(ch.font < 0 ? m_deff : ch.font);
    if (font != m_fonts.constEnd() && !font->name.isEmpty())
        f.setFontFamilies({font->name});
    f.setFontPointSize(ch.halfPoints / 2.0);
    f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ch.italic);
    f.setFontUnderline(ch.underline);
    f.setFontStrikeOut(ch.strike);
    if (ch.fg > 0 && ch.fg < int(m_colors.size()) && m_colors[size_t(ch.fg)].isValid())
        f.setForeground(m_colors[size_t(ch.fg)]);
    if (ch.bg > 0 && ch.bg < int(m_colors.size()) && m_colors[size_t(ch.bg)].isValid())
        f.setBackground(m_colors[size_t(ch.bg)]);
    if (ch.script != 0)
        f.setVerticalAlignment(ch.script > 0 ? QTextCharFormat::AlignSuperScript
                                             : QTextCharFormat::AlignSubScript);
    if (ch.shift != 0)
        f.setProperty(BaselineShift, ch.shift);
    if (ch.allCaps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (ch.smallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    if (ch.spacing != 0) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(ch.spacing / TwipsPerPixel);
    }
    if (ch.footnote > 0)
        f.setProperty(FootnoteReference, ch.footnote + qMax(0, m_noteOffset));
    if (ch.link > 0) {
        f.setAnchor(true);
        f.setAnchorHref(m_links[ch.link - 1]);
        f.setFontUnderline(true);
        if (!f.hasProperty(QTextFormat::ForegroundBrush))
            f.setForeground(QColor(0, 0, 255));
    }
    if (ch.hidden) {
        // The editor cannot hide a run: hidden text is kept, marked, and shown apart
        // (Word's own look for it when marks are shown).
        f.setProperty(HiddenTextProperty, true);
        if (!ch.underline)
            f.setUnderlineStyle(QTextCharFormat::DotLine);
        f.setUnderlineColor(Qt::gray);
    }
    return f;
}

QTextBlockFormat Reader::blockFormat(const ParaState& p) const
{
    QTextBlockFormat f;
    f.setAlignment(p.align);
    if (!p.bullet) {
        f.setLeftMargin(qMax(0, p.left) / TwipsPerPixel);
        f.setTextIndent(p.first / TwipsPerPixel);
    }
    f.setRightMargin(qMax(0, p.right) / TwipsPerPixel);
    if (p.pageBreakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.before > 0)
        f.setTopMargin(p.before / TwipsPerPixel);
    if (p.after > 0)
        f.setBottomMargin(p.after / TwipsPerPixel);
    if (p.lineSpacing != 0) {
        const double pixels = std::abs(p.lineSpacing) / TwipsPerPixel;
        if (p.lineSpacing < 0)
            f.setLineHeight(pixels, QTextBlockFormat::FixedHeight);
        else if (p.lineMultiple)
            f.setLineHeight(p.lineSpacing * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
        else
            f.setLineHeight(pixels, QTextBlockFormat::MinimumHeight);
    }
    if (p.keepNext)
        f.setProperty(KeepWithNext, true);
    const StyleDef* st = p.style >= 0 ? style(p.style, false) : nullptr;
    int level = p.outline >= 0 ? p.outline + 1 : 0;
    if (st && !st->name.isEmpty()) {
        // Word's built-in heading styles, by the name every writer gives them; the writer
        // names headings so again.
        static const QRegularExpression heading(QStringLiteral("^heading ([1-9])$"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = heading.match(st->name);
        if (!m.hasMatch())
            f.setProperty(StyleName, st->name);
        else if (level == 0)
            level = m.captured(1).toInt();
    }
    if (level > 0)
        f.setHeadingLevel(level);
    if (!p.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (int t : p.tabs)
            tabs.append(QTextOption::Tab(qMax(0, t) / TwipsPerPixel, QTextOption::LeftTab));
        f.setTabPositions(tabs);
    }
    return f;
}

int Reader::listStyle(const ParaState& p) const
{
    if (p.ls > 0) {
        const auto it = m_listIndex.constFind(m_overrides.value(p.ls, -1));
        if (it != m_listIndex.constEnd() && !m_lists[*it].levels.empty()) {
            const ListDef& l = m_lists[*it];
            switch (l.levels[size_t(qMin(p.ilvl, int(l.levels.size()) - 1))]) {
            case 1:
                return QTextListFormat::ListUpperRoman;
            case 2:
                return QTextListFormat::ListLowerRoman;
            case 3:
                return QTextListFormat::ListUpperAlpha;
            case 4:
                return QTextListFormat::ListLowerAlpha;
            case 23:  // bullet
            case 255: // no number
                return QTextListFormat::ListDisc;
            default: // decimal, and the forms the editor cannot number in
                return QTextListFormat::ListDecimal;
            }
        }
    }
    if (p.listStyle != 0)
        return p.listStyle;
    return p.numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
}

// The paragraphs as a tree: the paragraphs of a table's cells go into the cell, a cell
// ends with the paragraph that "\cell" ends, a row with "\row", and a table with the
// first paragraph outside it.
std::vector<Item> Reader::tree() const
{
    struct Level {
        std::unique_ptr<Table> table = std::make_unique<Table>();
        std::vector<Cell> cells; // of the row being read
        Cell cell;               // being read
    };
    std::vector<Item> doc;
    std::vector<Level> open; // open[k] is the table of level k + 1
    const auto container = [&]() -> Cell& { return open.empty() ? doc : open.back().cell; };
    const auto close = [&] {
        Level l = std::move(open.back());
        open.pop_back();
        // A row the document never ended is a row all the same.
        if (!l.cell.empty())
            l.cells.push_back(std::move(l.cell));
        if (!l.cells.empty()) {
            const RowDef def =
                l.table->rows.empty() ? m_rowDefs[open.size() + 1] : l.table->rows.back().def;
            l.table->rows.push_back({def, std::move(l.cells)});
        }
        if (!l.table->rows.empty())
            container().push_back(Item{0, std::move(l.table)});
    };
    const auto openTo = [&](int level) {
        while (int(open.size()) > level)
            close();
        while (int(open.size()) < level)
            open.emplace_back();
    };
    for (size_t i = 0; i < m_paras.size(); ++i) {
        const Para& p = m_paras[i];
        if (p.rowEnd > 0) {
            openTo(qMin(p.rowEnd, MaxTableDepth));
            Level& l = open.back();
            if (!l.cell.empty())
                l.cells.push_back(std::move(l.cell));
            l.cell.clear();
            if (!l.cells.empty())
                l.table->rows.push_back({m_rows[size_t(p.row)], std::move(l.cells)});
            l.cells.clear();
            continue;
        }
        openTo(qMin(p.cellEnd > 0 ? p.cellEnd : p.fmt.depth, MaxTableDepth));
        container().push_back(Item{i, nullptr});
        if (p.cellEnd > 0) {
            Level& l = open.back();
            l.cells.push_back(std::move(l.cell));
            l.cell.clear();
        }
    }
    openTo(0);
    return doc;
}

void Reader::build(QTextCursor& c)
{
    c.beginEditBlock();
    if (c.hasSelection())
        c.removeSelectedText();
    for (size_t i = 0; i < m_lists.size(); ++i)
        m_listIndex.insert(m_lists[i].id, i);
    const std::vector<Item> items = tree();
    buildItems(c, {&items});
    buildNotes(c);
    c.endEditBlock();
}

// The items of one or more cells (a merged cell takes the text of all it covers) at the
// cursor; the first paragraph goes into the cursor's block.
void Reader::buildItems(QTextCursor& c, const std::vector<const Cell*>& parts, bool cell)
{
    bool fresh = true;
    for (const Cell* part : parts) {
        for (const Item& item : *part) {
            if (item.table) {
                buildTable(c, *item.table, fresh);
                fresh = true; // the block after a table is there already
                cell = false;
            } else {
                buildParagraph(c, m_paras[item.para], fresh, cell);
                fresh = cell = false;
            }
        }
    }
}

void Reader::buildParagraph(QTextCursor& c, const Para& p, bool fresh, bool cellStart)
{
    QTextBlockFormat bf = blockFormat(p.fmt);
    if (p.pageBreak)
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    const QTextCharFormat first =
        p.runs.empty() ? charFormat(p.endCh) : charFormat(p.runs.front().ch);
    if (fresh) {
        c.setBlockFormat(bf);
        // A cell keeps its own format (spans, borders, shading) where a block keeps its
        // character format: the cell's first block does without one.
        if (!cellStart)
            c.setBlockCharFormat(first);
    } else {
        c.insertBlock(bf, first);
    }
    auto& lists = m_openLists;
    if (p.fmt.bullet) {
        const auto style = QTextListFormat::Style(listStyle(p.fmt));
        const auto level = size_t(p.fmt.ilvl);
        if (m_listLs != p.fmt.ls)
            lists.fill(nullptr);
        m_listLs = p.fmt.ls;
        std::fill(lists.begin() + qsizetype(level) + 1, lists.end(), nullptr);
        if (lists[level] && lists[level]->format().style() == style) {
            lists[level]->add(c.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(style);
            lf.setIndent(int(level) + 1);
            lists[level] = c.createList(lf);
        }
    } else {
        lists.fill(nullptr);
    }
    for (const Run& r : p.runs)
        insertRun(c, r);
}

// A cell's text, its paragraphs on lines of their own, added to a paragraph: how a table
// too large to lay out is read.
void Reader::flatten(const Cell& cell, Para& into) const
{
    bool first = true;
    for (const Item& item : cell) {
        if (item.table) {
            for (const Row& row : item.table->rows)
                for (const Cell& inner : row.cells)
                    flatten(inner, into);
            continue;
        }
        const Para& p = m_paras[item.para];
        if (!first && !p.runs.empty())
            into.runs.push_back({QString(QChar::LineSeparator), p.runs.front().ch});
        first = false;
        into.runs.insert(into.runs.end(), p.runs.begin(), p.runs.end());
    }
}

void Reader::buildTable(QTextCursor& c, const Table& table, bool fresh)
{
    m_openLists.fill(nullptr);
    // Each row's cells as spans of a grid whose column edges are all the rows' cell edges.
    struct Span {
        int left = 0, right = 0; // twips
        std::vector<const Cell*> parts;
        const CellDef* def = nullptr;
        int row = 0, col = 0, rows = 1, cols = 1;
        bool covered = false; // merged into the cell above
    };
    static const CellDef plainCell;
    // The empty paragraph a merged cell holds adds nothing to the cell it is merged into.
    const auto blank = [&](const Cell& cell) {
        return std::all_of(cell.begin(), cell.end(), [&](const Item& item) {
            return !item.table && m_paras[item.para].runs.empty();
        });
    };
    std::vector<std::vector<Span>> rows;
    std::vector<int> edges;
    bool asText = table.rows.size() > size_t(MaxRows);
    for (const Row& row : table.rows) {
        if (asText)
            break;
        asText = row.def.tooWide || row.cells.size() > size_t(MaxColumns);
        std::vector<Span> spans;
        int left = row.def.left;
        const size_t n = qMax(row.def.cells.size(), row.cells.size());
        for (size_t k = 0; k < n; ++k) {
            const CellDef* def = k < row.def.cells.size() ? &row.def.cells[k] : &plainCell;
            int right = def->right;
            if (def == &plainCell || right <= left)
                right = left + 1440; // a cell with no width of its own: an inch
            const Cell* part = k < row.cells.size() ? &row.cells[k] : nullptr;
            if (def->hMerge && !def->hMergeFirst && !spans.empty()) {
                spans.back().right = right;
                if (part && !blank(*part))
                    spans.back().parts.push_back(part);
            } else {
                Span s;
                s.left = left;
                s.right = right;
                s.def = def;
                if (part)
                    s.parts.push_back(part);
                spans.push_back(std::move(s));
            }
            left = right;
        }
        for (const Span& s : spans) {
            edges.push_back(s.left);
            edges.push_back(s.right);
        }
        rows.push_back(std::move(spans));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Edges a few twips apart are one: writers round each row on its own. gridOf[k] is the
    // grid column edge k falls on.
    std::vector<int> grid, gridOf;
    for (int e : edges) {
        if (grid.empty() || e - grid.back() > 8)
            grid.push_back(e);
        gridOf.push_back(int(grid.size()) - 1);
    }
    const int columns = int(grid.size()) - 1;
    const auto column = [&](int edge) {
        return gridOf[size_t(std::lower_bound(edges.begin(), edges.end(), edge) - edges.begin())];
    };
    // A cell narrower than the rounding has no column of its own: such a grid is no table.
    for (auto& row : rows) {
        int end = 0;
        for (Span& s : row) {
            s.col = column(s.left);
            s.cols = column(s.right) - s.col;
            asText = asText || s.cols < 1 || s.col < end;
            end = s.col + s.cols;
        }
    }
    if (asText || columns < 1 || columns > MaxColumns) {
        for (const Row& row : table.rows) {
            Para line;
            for (size_t k = 0; k < row.cells.size(); ++k) {
                if (k > 0)
                    line.runs.push_back({QStringLiteral("\t"),
                                         line.runs.empty() ? CharState() : line.runs.back().ch});
                flatten(row.cells[k], line);
            }
            buildParagraph(c, line, fresh);
            fresh = false;
        }
        return;
    }
    // Spans on the grid, and cells merged down into the one above.
    std::vector<Span*> above(size_t(columns), nullptr);
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<Span*> here(size_t(columns), nullptr);
        for (Span& s : rows[r]) {
            s.row = int(r);
            Span* top = above[size_t(s.col)];
            if (s.def->vMerge && !s.def->vMergeFirst && top && top->col == s.col) {
                s.covered = true;
                top->rows = int(r) - top->row + 1;
                for (const Cell* part : s.parts)
                    if (!blank(*part))
                        top->parts.push_back(part);
                here[size_t(s.col)] = top;
            } else {
                here[size_t(s.col)] = &s;
            }
        }
        above = here;
    }

    const RowDef& first = table.rows.front().def;
    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(0);
    tf.setAlignment(first.align);
    if (first.left > 0)
        tf.setLeftMargin(first.left / TwipsPerPixel);
    tf.setProperty(TableLeft, first.left);
    QList<QTextLength> widths;
    for (int k = 0; k < columns; ++k)
        widths.append(QTextLength(QTextLength::FixedLength,
                                  (grid[size_t(k) + 1] - grid[size_t(k)]) / TwipsPerPixel));
    tf.setColumnWidthConstraints(widths);
    (void)fresh; // a table inserted at a block's end comes after it
    QTextTable* t = c.insertTable(int(rows.size()), columns, tf);
    for (size_t r = 0; r < rows.size(); ++r) {
        const RowDef& def = table.rows[r].def;
        for (size_t k = 0; k < rows[r].size(); ++k) {
            const Span& s = rows[r][k];
            if (s.covered)
                continue;
            QTextTableCell cell = t->cellAt(s.row, s.col);
            QTextTableCellFormat cf = cell.format().toTableCellFormat();
            const auto pad = [&](int side, int fallback) {
                const int own = s.def->padding[side];
                return (own >= 0                 ? own
                        : def.padding[side] >= 0 ? def.padding[side]
                                                 : fallback) /
                       TwipsPerPixel;
            };
            cf.setLeftPadding(pad(Left, def.gap));
            cf.setRightPadding(pad(Right, def.gap));
            cf.setTopPadding(pad(Top, 0));
            cf.setBottomPadding(pad(Bottom, 0));
            const bool last = k + 1 == rows[r].size();
            for (int side = Top; side <= Right; ++side) {
                Border b = s.def->borders[size_t(side)];
                if (!b.set) // the row's border for the cell's side
                    b = def.borders[size_t(side == Left    ? (k == 0 ? 1 : 5)
                                           : side == Right ? (last ? 3 : 5)
                                                           : side)];
                if (!b.set)
                    continue;
                const double w = qMax(1.0, b.width / TwipsPerPixel);
                const QColor col = color(b.color).isValid() ? color(b.color) : QColor(Qt::black);
                switch (side) {
                case Top:
                    cf.setTopBorder(w);
                    cf.setTopBorderBrush(col);
                    cf.setTopBorderStyle(b.style);
                    break;
                case Left:
                    cf.setLeftBorder(w);
                    cf.setLeftBorderBrush(col);
                    cf.setLeftBorderStyle(b.style);
                    break;
                case Bottom:
                    cf.setBottomBorder(w);
                    cf.setBottomBorderBrush(col);
                    cf.setBottomBorderStyle(b.style);
                    break;
                default:
                    cf.setRightBorder(w);
                    cf.setRightBorderBrush(col);
                    cf.setRightBorderStyle(b.style);
                }
            }
            QColor shade = color(s.def->background);
            if (s.def->shading > 0) {
                // A pattern colour laid over the background at the shading's strength.
                const QColor over =
                    color(s.def->pattern).isValid() ? color(s.def->pattern) : QColor(Qt::black);
                const QColor under = shade.isValid() ? shade : QColor(Qt::white);
                const double f = s.def->shading / 10000.0;
                shade = QColor::fromRgbF(float(under.redF() * (1 - f) + over.redF() * f),
                                         float(under.greenF() * (1 - f) + over.greenF() * f),
                                         float(under.blueF() * (1 - f) + over.blueF() * f));
            }
            if (shade.isValid())
                cf.setBackground(shade);
            if (s.def->valign == Qt::AlignVCenter)
                cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            else if (s.def->valign == Qt::AlignBottom)
                cf.setVerticalAlignment(QTextCharFormat::AlignBottom);
            cell.setFormat(cf);
        }
    }
    // Merged after the formats are set (setting a cell's format forgets its span) and
    // before the text is in (merging moves the text of the cells merged).
    for (const auto& row : rows)
        for (const Span& s : row)
            if (!s.covered && (s.rows > 1 || s.cols > 1))
                t->mergeCells(s.row, s.col, s.rows, s.cols);
    for (const auto& row : rows)
        for (const Span& s : row) {
            if (s.covered || s.parts.empty())
                continue;
            QTextCursor in = t->cellAt(s.row, s.col).firstCursorPosition();
            buildItems(in, s.parts, true);
            m_openLists.fill(nullptr);
        }
    c = t->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
}

// Pictures, headers, footers and notes.

// Against hostile input.
constexpr qsizetype MaxSectionParts = 256;
constexpr size_t MaxNotes = 10000;

bool Reader::partDestination(const QByteArray& w)
{
    // Past the nesting limit, and in what is skipped or read as a table, these are skipped.
    if (m_overflow > 0 || m_cur.dest != Dest::Text || !m_groupOpen)
        return false;
    if (w == "pict" || w == "shppict" || w == "nonshppict") {
        const char* close = groupEnd(m_groupOpen, m_end);
        // Word writes a picture twice, as a shape's and, for readers that know no shapes,
        // in a form they may draw: the second is shown only when the first cannot be.
        const bool copy = w == "nonshppict" && m_shppictPicture >= 0 &&
                          m_shppictAt == m_paras.size() &&
                          m_shppictRuns == m_paras.back().runs.size();
        if (w == "shppict")
            m_shppictPicture = -1;
        if (!copy || !m_pictures.drawable(m_shppictPicture)) {
            const char* pict = w == "pict" ? m_groupOpen : findPicture(m_groupOpen + 1, close);
            const int index = pict ? m_pictures.read(pict, groupEnd(pict, m_end), m_end) : -1;
            if (index >= 0 && copy) {
                if (m_pictures.drawable(index))
                    m_paras.back().runs.back().ch.picture = index + 1;
            } else if (index >= 0) {
                insertPicture(index);
                if (w == "shppict") {
                    m_shppictPicture = index;
                    m_shppictAt = m_paras.size();
                    m_shppictRuns = m_paras.back().runs.size();
                }
            }
        }
        if (m_pictures.overLimit())
            dropped("pictures");
        m_p = std::max(m_p, close);
        setDest(Dest::Skip);
        return true;
    }
    if (isSectionPart(w)) {
        // Kept as read, to be written back: the editor shows no headers or footers.
        const char* close = groupEnd(m_groupOpen, m_end);
        if (close < m_end && m_sectionParts.size() < MaxSectionParts) {
            const QByteArray part(m_groupOpen, close + 1 - m_groupOpen);
            if (part.startsWith("{\\header") || part.startsWith("{\\footer"))
                m_sectionParts.append(part);
        }
        m_p = std::max(m_p, close);
        setDest(Dest::Skip);
        return true;
    }
    if (w == "footnote") {
        if (m_noteDepth > 0 || m_notes.size() >= MaxNotes)
            return false; // RTF has no notes within notes
        const int n = int(m_notes.size()) + 1;
        Note note;
        std::vector<Run>& runs = m_paras.back().runs;
        if (runs.empty() || runs.back().ch.footnote != n) {
            // No automatic number before the note: the raised text right before it is the
            // note's own mark, else the note gets a number.
            const QString mark = runs.empty() ? QString() : runs.back().text.trimmed();
            if (!mark.isEmpty() && mark.size() <= 4 && runs.back().ch.script > 0 &&
                runs.back().ch.picture == 0 && runs.back().ch.footnote == 0) {
                note.mark = mark;
                runs.back().ch.footnote = n;
            } else {
                CharState ch = m_cur.ch;
                ch.script = 1;
                ch.picture = 0;
                ch.footnote = n;
                runs.push_back({QString::number(n), ch});
            }
        }
        m_notes.push_back(note);
        m_bodyParas.swap(m_paras);
        m_paras.clear();
        m_paras.emplace_back();
        m_noteDepth = int(m_stack.size());
        return true;
    }
    return false;
}

void Reader::insertPicture(int index)
{
    const CharState saved = m_cur.ch;
    m_cur.ch.picture = index + 1;
    m_cur.ch.footnote = 0;
    text(QChar(QChar::ObjectReplacementCharacter));
    m_cur.ch = saved;
}

// "\chftn": in the body, the automatic number of the note that follows.
void Reader::noteMark()
{
    if (m_noteDepth > 0 || m_notes.size() >= MaxNotes)
        return; // a note's own number is shown when the notes are built
    const CharState saved = m_cur.ch;
    m_cur.ch.footnote = int(m_notes.size()) + 1;
    m_cur.ch.picture = 0;
    for (QChar c : QString::number(m_cur.ch.footnote))
        text(c);
    m_cur.ch = saved;
}

void Reader::endNote()
{
    m_paras.back().fmt = m_cur.para;
    m_paras.back().endCh = m_cur.ch;
    if (m_paras.size() > 1 && m_paras.back().runs.empty())
        m_paras.pop_back();
    m_notes.back().paras = std::move(m_paras);
    m_paras = std::move(m_bodyParas);
    m_bodyParas.clear();
    m_noteDepth = 0;
}

void Reader::insertRun(QTextCursor& c, const Run& r)
{
    if (m_noteOffset < 0) {
        // Notes inserted into a document number on from the ones it has.
        m_noteOffset = 0;
        for (QTextBlock b = c.document()->begin(); b.isValid(); b = b.next())
            m_noteOffset = qMax(m_noteOffset, b.blockFormat().intProperty(FootnoteNumber));
    }
    if (r.ch.picture > 0) {
        const QTextImageFormat f =
            m_pictures.format(c.document(), r.ch.picture - 1, charFormat(r.ch));
        for (qsizetype i = 0; i < r.text.size(); ++i)
            c.insertImage(f);
        return;
    }
    if (r.ch.footnote > 0 && m_noteOffset > 0 && r.text == QString::number(r.ch.footnote)) {
        c.insertText(QString::number(r.ch.footnote + m_noteOffset), charFormat(r.ch));
        return;
    }
    c.insertText(r.text, charFormat(r.ch));
}

// The notes' paragraphs at the document's end, each note's first one starting with its mark.
void Reader::buildNotes(QTextCursor& cursor)
{
    if (m_notes.empty())
        return;
    QTextCursor c(cursor);
    c.movePosition(QTextCursor::End);
    for (size_t i = 0; i < m_notes.size(); ++i) {
        const Note& note = m_notes[i];
        const int n = int(i) + 1 + qMax(0, m_noteOffset);
        for (size_t k = 0; k < note.paras.size(); ++k) {
            const Para& p = note.paras[k];
            if (p.rowEnd > 0 && k > 0)
                continue; // a table in a note is read as its paragraphs
            QTextBlockFormat bf = blockFormat(p.fmt);
            bf.setProperty(FootnoteNumber, n);
            if (note.endnote)
                bf.setProperty(Endnote, true);
            const QTextCharFormat first =
                charFormat(p.runs.empty() ? CharState() : p.runs.front().ch);
            c.insertBlock(bf, first);
            size_t from = 0;
            if (k == 0) {
                QTextCharFormat label = first;
                label.setProperty(FootnoteLabel, n);
                label.clearProperty(FootnoteReference);
                QTextCharFormat space = label;
                label.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
                c.insertText(note.mark.isEmpty() ? QString::number(n) : note.mark, label);
                c.insertText(QStringLiteral(" "), space);
                // The blank after the mark is the label's, and so is a mark of its own the
                // note repeats.
                bool markSeen = note.mark.isEmpty();
                while (from < p.runs.size() && p.runs[from].ch.picture == 0) {
                    const QString t = p.runs[from].text.trimmed();
                    if (!markSeen && t == note.mark)
                        markSeen = true;
                    else if (!t.isEmpty())
                        break;
                    ++from;
                }
                if (from < p.runs.size() && p.runs[from].ch.picture == 0) {
                    Run r = p.runs[from++];
                    while (!r.text.isEmpty() && r.text.front().isSpace())
                        r.text.remove(0, 1);
                    insertRun(c, r);
                }
            }
            for (; from < p.runs.size(); ++from)
                insertRun(c, p.runs[from]);
        }
    }
}

QVariantMap Reader::sectionTables() const
{
    if (m_sectionParts.isEmpty())
        return {};
    QVariantMap fonts;
    for (auto it = m_fonts.constBegin(); it != m_fonts.constEnd(); ++it)
        fonts.insert(QString::number(it.key()), it->name);
    QVariantList colors;
    for (const QColor& c : m_colors)
        colors.append(c);
    return {{QStringLiteral("fonts"), fonts},
            {QStringLiteral("colors"), colors},
            {QStringLiteral("deff"), m_deff}};
}

} // namespace

bool isRtf(const QByteArray& bytes)
{
    return rtfStart(bytes) >= 0;
}

bool insert(const QByteArray& bytes, QTextCursor& cursor)
{
    const qsizetype start = rtfStart(bytes);
    if (start < 0)
        return false;
    Reader r(bytes, start);
    r.parse();
    r.build(cursor);
    if (QTextDocument* doc = cursor.document()) {
        QStringList unkept = unkeptContent(doc);
        for (const QString& w : r.unkept())
            if (!unkept.contains(w))
                unkept.append(w);
        doc->setProperty(UnkeptProperty, unkept);
    }
    return true;
}

bool read(const QByteArray& bytes, QTextDocument* doc)
{
    const qsizetype start = rtfStart(bytes);
    if (start < 0)
        return false;
    Reader r(bytes, start);
    r.parse();
    doc->clear();
    QTextCursor c(doc);
    r.build(c);
    doc->setProperty(UnkeptProperty, r.unkept());
    doc->setProperty(SectionPartsProperty, QVariant::fromValue(r.sectionParts()));
    doc->setProperty(SectionTablesProperty, r.sectionTables());
    return true;
}

} // namespace vumo::rtf
