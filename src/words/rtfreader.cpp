#include "words/rtf.h"

#include "words/textcodec.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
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

struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int fg = 0, bg = 0;
    int script = 0; // 1 superscript, -1 subscript
    int shift = 0;  // half-points up (down when negative) of "\up" and "\dn"
    bool smallCaps = false, allCaps = false;
    int spacing = 0; // twips between letters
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
};

enum class Dest { Text, FontTable, ColorTable, Pn, Skip };

struct Group {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
};

struct Run {
    QString text;
    CharState ch;
};

struct Para {
    ParaState fmt;
    std::vector<Run> runs;
    bool pageBreak = false; // a page break ended the paragraph before this one
};

struct Font {
    QString name;
    int codepage = 0; // 0: the document's code page
};

int codepageOfCharset(int charset)
{
    switch (charset) {
    case 77:
        return 10000;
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
        return 0;
    }
}

QString decodeBytes(const QByteArray& bytes, int codepage)
{
    return text::fromCodepage(bytes, codepage);
}

class Reader
{
public:
    explicit Reader(const QByteArray& bytes)
        : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size())
    {
        m_paras.emplace_back();
    }

    void parse();
    void build(QTextCursor& cursor);

private:
    void controlWord(const QByteArray& word, bool hasParam, int param);
    void controlSymbol(char c);
    void text(QChar c);
    void textBytes(char byte);
    void flushBytes();
    void endParagraph();
    void openGroup();
    void closeGroup();
    bool skipping() const { return m_cur.dest == Dest::Skip; }
    QTextCharFormat charFormat(const CharState& ch) const;
    QTextBlockFormat blockFormat(const ParaState& p) const;
    int codepageOf(int font) const;

    const char* m_p;
    const char* m_end;
    std::vector<Group> m_stack;
    int m_overflow = 0;
    Group m_cur;
    bool m_ignorable = false; // "\*" seen: an unknown destination that follows is skipped
    bool m_groupStart = false;
    int m_skipChars = 0;
    QByteArray m_bytes;
    int m_bytesFont = -1;
    int m_codepage = 1252;
    int m_deff = 0;
    QHash<int, Font> m_fonts;
    int m_fontNum = -1;
    QByteArray m_fontName;
    std::vector<QColor> m_colors;
    int m_r = -1, m_g = -1, m_b = -1;
    bool m_pnBullet = false, m_pnNumbered = false;
    std::vector<Para> m_paras;
};

void Reader::parse()
{
    while (m_p < m_end) {
        const char c = *m_p++;
        if (c == '{') {
            flushBytes();
            openGroup();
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
            if (static_cast<unsigned char>(c) >= 0x80)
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
    m_paras.back().fmt = m_cur.para;
    // Every paragraph ends with "\par", the last one too: what follows the last "\par"
    // is no paragraph unless it holds text.
    if (m_paras.size() > 1 && m_paras.back().runs.empty() && !m_paras.back().pageBreak)
        m_paras.pop_back();
}

void Reader::openGroup()
{
    m_skipChars = 0;
    if (int(m_stack.size()) >= MaxDepth || m_overflow > 0) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(m_cur);
    m_groupStart = true;
    m_ignorable = false;
}

void Reader::closeGroup()
{
    m_skipChars = 0;
    m_ignorable = false;
    m_groupStart = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.empty())
        return; // an unbalanced "}" is ignored
    const Dest leaving = m_cur.dest;
    if (leaving == Dest::FontTable && m_fontNum >= 0 && !m_fontName.isEmpty()) {
        m_fonts[m_fontNum].name = decodeBytes(m_fontName, codepageOf(m_fontNum)).trimmed();
        m_fontName.clear();
    }
    m_cur = m_stack.back();
    m_stack.pop_back();
    if (leaving == Dest::Pn && m_cur.dest != Dest::Pn && (m_pnBullet || m_pnNumbered)) {
        m_cur.para.bullet = true;
        m_cur.para.numbered = m_pnNumbered && !m_pnBullet;
        m_pnBullet = m_pnNumbered = false;
    }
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
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QByteArray bytes = m_bytes;
    m_bytes.clear();
    const int cp = m_cur.dest == Dest::FontTable ? 0 : codepageOf(m_bytesFont);
    if (m_cur.dest == Dest::FontTable) {
        m_fontName += bytes;
        return;
    }
    const QString s = decodeBytes(bytes, cp);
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
    m_paras.emplace_back();
}

void Reader::controlSymbol(char c)
{
    m_groupStart = false;
    switch (c) {
    case '\\':
    case '{':
    case '}':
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
    if (atGroupStart || ignorable) {
        static const char* const skipped[] = {"stylesheet",
                                              "info",
                                              "pict",
                                              "object",
                                              "header",
                                              "headerl",
                                              "headerr",
                                              "headerf",
                                              "footer",
                                              "footerl",
                                              "footerr",
                                              "footerf",
                                              "listtable",
                                              "listoverridetable",
                                              "pntext",
                                              "listtext",
                                              "fldinst",
                                              "themedata",
                                              "colorschememapping",
                                              "datastore",
                                              "latentstyles",
                                              "rsidtbl",
                                              "xmlnstbl",
                                              "generator",
                                              "mmathPr",
                                              "footnote",
                                              "annotation",
                                              "atnid",
                                              "atnauthor",
                                              "shp",
                                              "shpinst",
                                              "nonshppict",
                                              "shppict",
                                              "pgdsctbl",
                                              "revtbl",
                                              "filetbl",
                                              "private",
                                              "bkmkstart",
                                              "bkmkend",
                                              "template",
                                              "docvar",
                                              "userprops",
                                              "ftnsep",
                                              "ftnsepc",
                                              "aftnsep",
                                              "aftnsepc",
                                              "pnseclvl",
                                              "wgrffmtfilter",
                                              "xform",
                                              "panose",
                                              "falt",
                                              "fontemb",
                                              "fontfile",
                                              "keywords"};
        if (w == "fonttbl") {
            m_cur.dest = Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            m_cur.dest = Dest::ColorTable;
            m_colors.clear();
            return;
        }
        if (w == "pn") {
            m_cur.dest = Dest::Pn;
            return;
        }
        for (const char* s : skipped)
            if (w == s) {
                m_cur.dest = Dest::Skip;
                return;
            }
        if (ignorable && w != "fldrslt" && w != "shppict") {
            m_cur.dest = Dest::Skip;
            return;
        }
    }
    if (skipping())
        return;

    CharState& ch = m_cur.ch;
    ParaState& pa = m_cur.para;
    const bool on = !hasParam || n != 0;

    if (m_cur.dest == Dest::Pn) {
        if (w == "pnlvlblt")
            m_pnBullet = true;
        else if (w == "pnlvlbody" || w == "pndec" || w == "pnlvl")
            m_pnNumbered = true;
        else if (w == "pntxtb" || w == "pntxta")
            m_cur.dest = Dest::Skip;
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
            m_fonts[m_fontNum].codepage = codepageOfCharset(n);
        } else if (w == "cpg" && m_fontNum >= 0 && n > 0) {
            m_fonts[m_fontNum].codepage = n;
        } else if (w == "u") {
            m_fontName += '?';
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

    if (w == "par" || w == "sect" || w == "row" || w == "nestrow") {
        endParagraph();
    } else if (w == "page") {
        endParagraph();
        m_paras.back().pageBreak = true;
    } else if (w == "line") {
        text(QChar(QChar::LineSeparator));
    } else if (w == "tab" || w == "cell" || w == "nestcell") {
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
    } else if (w == "deff") {
        m_deff = n;
    } else if (w == "plain") {
        ch = CharState();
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
    } else if (w == "cf") {
        ch.fg = n;
    } else if (w == "cb" || w == "highlight" || w == "chcbpat") {
        ch.bg = n;
    } else if (w == "pard") {
        pa = ParaState();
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

QTextCharFormat Reader::charFormat(const CharState& ch) const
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
    if (!p.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (int t : p.tabs)
            tabs.append(QTextOption::Tab(qMax(0, t) / TwipsPerPixel, QTextOption::LeftTab));
        f.setTabPositions(tabs);
    }
    return f;
}

void Reader::build(QTextCursor& c)
{
    c.beginEditBlock();
    if (c.hasSelection())
        c.removeSelectedText();
    QTextList* list = nullptr;
    bool listNumbered = false;
    for (size_t i = 0; i < m_paras.size(); ++i) {
        const Para& p = m_paras[i];
        QTextBlockFormat bf = blockFormat(p.fmt);
        if (p.pageBreak)
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        const QTextCharFormat first =
            p.runs.empty() ? charFormat(m_cur.ch) : charFormat(p.runs.front().ch);
        if (i == 0) {
            c.setBlockFormat(bf);
            c.setBlockCharFormat(first);
        } else {
            c.insertBlock(bf, first);
        }
        if (p.fmt.bullet) {
            if (list && listNumbered == p.fmt.numbered) {
                list->add(c.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(p.fmt.numbered ? QTextListFormat::ListDecimal
                                           : QTextListFormat::ListDisc);
                lf.setIndent(1);
                list = c.createList(lf);
                listNumbered = p.fmt.numbered;
            }
        } else {
            list = nullptr;
        }
        for (const Run& r : p.runs)
            c.insertText(r.text, charFormat(r.ch));
    }
    c.endEditBlock();
}

} // namespace

bool isRtf(const QByteArray& bytes)
{
    qsizetype i = 0;
    // Tolerate a UTF-8 byte-order mark and leading white space.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

bool insert(const QByteArray& bytes, QTextCursor& cursor)
{
    if (!isRtf(bytes))
        return false;
    Reader r(bytes);
    r.parse();
    r.build(cursor);
    return true;
}

bool read(const QByteArray& bytes, QTextDocument* doc)
{
    if (!isRtf(bytes))
        return false;
    Reader r(bytes);
    r.parse();
    doc->clear();
    QTextCursor c(doc);
    r.build(c);
    return true;
}

} // namespace vumo::rtf
