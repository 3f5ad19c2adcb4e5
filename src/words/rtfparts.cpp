/*
 * Low-level RTF scanning shared by the reader and writer, plus the writer's handling of kept
 * header and footer groups and of footnotes. controlWord, binLength and groupEnd read control
 * words, "\bin" data and group extents one way, so findPicture and writeSectionParts skip the same
 * bytes the reader does. writeSectionParts writes the kept groups again with their font and colour
 * numbers mapped onto the writer's tables. NoteWriter gathers note blocks through Scope while the
 * body is written and leaves a tagged marker at each reference. place swaps each marker for its
 * note's group once all blocks are written.
 */
#include "words/rtfparts.h"

#include "words/rtf.h"

#include <cstring>
#include <QTextBlock>
#include <QTextDocument>
#include <QVariant>

namespace vumo::rtf
{

namespace
{

// Only ASCII letters count, as RTF control words allow.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isFontWord(const QByteArray& w)
{
    // Words whose parameter is a font-table number, renumbered in kept parts.
    return w == "f" || w == "af" || w == "pnf";
}

bool isStyleWord(const QByteArray& w)
{
    // Words whose parameter is a style number, dropped from kept parts.
    return w == "s" || w == "cs" || w == "ds" || w == "ts" || w == "ls";
}

bool isColorWord(const QByteArray& w)
{
    // Words whose parameter is a colour-table index, renumbered in kept parts.
    static const char* const words[] = {
        "cf",      "cb",    "highlight",  "chcbpat",    "chcfpat",     "brdrcf",
        "cbpat",   "cfpat", "ulc",        "trcbpat",    "trcfpat",     "clcbpat",
        "clcfpat", "pncf",  "clcbpatraw", "clcfpatraw", "tscellcbpat", "tscellcfpat"};
    for (const char* s : words)
        if (w == s)
            return true;
    return false;
}

// reference appends this marker, the note number and a '\x03' byte to the body, and place searches
// for it.
const QByteArray NoteTag("\x01\x02note");

} // namespace

ControlWord controlWord(const char* p, const char* end)
{
    ControlWord w;
    const char* start = p;
    while (p < end && isLetter(*p))
        ++p;
    // Only the first 32 letters are kept as the word, but p has already passed all of them, so a
    // longer run is still skipped whole.
    w.word = QByteArray(start, qMin<qsizetype>(p - start, 32));
    bool negative = false;
    // A minus counts only when a digit follows it. Otherwise it stays behind as text.
    if (p < end && *p == '-' && p + 1 < end && isDigit(p[1])) {
        negative = true;
        ++p;
    }
    while (p < end && isDigit(*p)) {
        w.hasParam = true;
        // The value stops growing past 10^11 so a long digit run cannot overflow, but its digits
        // are still consumed. The clamp then gives at most ±2147483647, so "\fs99999999999999"
        // reads as 2147483647.
        if (w.param < 100000000000LL)
            w.param = w.param * 10 + (*p - '0');
        ++p;
    }
    w.param = qBound(-2147483647LL, negative ? -w.param : w.param, 2147483647LL);
    w.paramEnd = p;
    // One space delimits the word and is consumed. It falls between paramEnd and end, which lets
    // writeSectionParts copy it back separately.
    if (p < end && *p == ' ')
        ++p;
    w.end = p;
    return w;
}

qsizetype binLength(const ControlWord& w, const char* end)
{
    // A missing or negative count gives 0, and a count past the data gives what remains: "\bin100"
    // with 40 bytes left gives 40.
    return qBound(qsizetype(0), qsizetype(w.hasParam ? w.param : 0), qsizetype(end - w.end));
}

const char* groupEnd(const char* open, const char* end)
{
    const char* p = open + 1;
    // depth counts groups nested inside open, and a '}' at depth 0 is the one that closes it.
    int depth = 0;
    while (p < end) {
        const char c = *p++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 0)
                return p - 1;
            --depth;
        } else if (c == '\\') {
            // A backslash as the last byte ends the scan, and end is returned.
            if (p >= end)
                break;
            if (isLetter(*p)) {
                const ControlWord w = controlWord(p, end);
                p = w.end;
                // Raw "\bin" bytes may contain braces, so they are skipped unread.
                if (w.word == "bin")
                    p += binLength(w, end);
            } else if (*p == '\'') {
                // "\'hh" skips its two hex digits when both are present.
                ++p;
                if (end - p >= 2)
                    p += 2;
            } else {
                // A control symbol such as "\{" or "\}" skips its one character, so escaped braces
                // never change depth.
                ++p;
            }
        }
    }
    return end;
}

const char* findPicture(const char* from, const char* to)
{
    static const char tag[] = "{\\pict";
    const qsizetype n = sizeof(tag) - 1;
    // memchr jumps to the next '{'. The loop keeps room for the tag plus one byte, so p[n] can be
    // read to reject a longer word that starts with "pict".
    for (const char* p = from; to - p > n; ++p) {
        p = static_cast<const char*>(std::memchr(p, '{', size_t(to - p)));
        if (!p || to - p <= n)
            return nullptr;
        if (std::memcmp(p, tag, size_t(n)) == 0 && !isLetter(p[n]))
            return p;
    }
    return nullptr;
}

bool isSectionPart(const QByteArray& w)
{
    return w == "header" || w == "headerl" || w == "headerr" || w == "headerf" || w == "footer" ||
           w == "footerl" || w == "footerr" || w == "footerf";
}

QByteArray writeSectionParts(const QTextDocument* doc,
                             const std::function<int(const QString&)>& font,
                             const std::function<int(const QColor&)>& color)
{
    const auto parts = doc->property(SectionPartsProperty).value<QList<QByteArray>>();
    if (parts.isEmpty())
        return {};
    const QVariantMap tables = doc->property(SectionTablesProperty).toMap();
    const QVariantMap fonts = tables.value(QStringLiteral("fonts")).toMap();
    const QVariantList colors = tables.value(QStringLiteral("colors")).toList();
    // deff is the source font table's name for its default font number, or empty when that number
    // has no entry.
    const QString deff =
        fonts.value(QString::number(tables.value(QStringLiteral("deff")).toInt())).toString();
    // A number missing from the source table falls back to the default font's name. With no name
    // at all, the number becomes 0.
    const auto fontNumber = [&](long long n) {
        const QString name = fonts.value(QString::number(n), deff).toString();
        return name.isEmpty() ? 0 : font(name);
    };
    const auto colorNumber = [&](long long n) {
        // Index 0, anything out of range and an invalid (auto) colour all map to 0.
        if (n <= 0 || n >= colors.size())
            return 0;
        const QColor c = colors[qsizetype(n)].value<QColor>();
        return c.isValid() ? color(c) : 0;
    };

    QByteArray out;
    for (const QByteArray& part : parts) {
        const char* p = part.constData();
        const char* end = p + part.size();
        bool first = true;
        while (p < end) {
            if (*p != '\\') {
                out += *p++;
                continue;
            }
            const char* start = p++;
            if (p >= end) {
                out += '\\';
                break;
            }
            if (!isLetter(*p)) {
                // "\'hh" or a control symbol.
                const qsizetype n = *p == '\'' ? qMin<qsizetype>(3, end - p) : 1;
                out.append(start, n + 1);
                p += n;
                continue;
            }
            const ControlWord w = controlWord(p, end);
            // The "\bin" word and its raw bytes are copied unchanged.
            if (w.word == "bin") {
                const qsizetype n = binLength(w, end);
                out.append(start, w.end - start + n);
                p = w.end + n;
                continue;
            }
            if (w.hasParam && isStyleWord(w.word)) {
                // The document's styles are numbered anew: the part keeps its own formatting.
                p = w.end;
                continue;
            }
            // A source "\f2" that names Arial becomes "\f" followed by whatever font("Arial")
            // returns for the writer's table.
            if (w.hasParam && isFontWord(w.word))
                out += '\\' + w.word + QByteArray::number(fontNumber(w.param));
            else if (w.hasParam && isColorWord(w.word))
                out += '\\' + w.word + QByteArray::number(colorNumber(w.param));
            else
                out.append(start, w.paramEnd - start);
            // This happens only after a part's first control word, so "{\header \pard" becomes
            // "{\header\fN \pard", with N the writer's number for the default font.
            if (first && !deff.isEmpty()) {
                // Text that names no font is in the default font of the document it came from.
                out += "\\f" + QByteArray::number(font(deff));
            }
            first = false;
            // The delimiting space goes after any added word, so the following text stays apart
            // from the number.
            out.append(w.paramEnd, w.end - w.paramEnd);
            p = w.end;
        }
        // Each part ends with a line break.
        out += '\n';
    }
    return out;
}

NoteWriter::Scope::Scope(NoteWriter& notes, const QTextBlock& block, QByteArray& body)
    : m_body(body)
{
    const QTextBlockFormat f = block.blockFormat();
    const int n = f.intProperty(FootnoteNumber);
    // Blocks with no positive note number write to the body. m_note stays null, so the destructor
    // does nothing.
    if (n <= 0)
        return;
    // operator[] creates the note's entry when reference has not made it yet.
    Note& note = notes.m_notes[n];
    note.endnote = f.boolProperty(Endnote);
    m_note = &note.text;
    // After the swap, the caller's body buffer holds the note's text so far and keeps growing
    // there. The destructor swaps back, storing the grown text in the note and restoring the body,
    // so several blocks of one note append in turn.
    std::swap(*m_note, m_body);
    // While the flag is set, reference returns only the superscript mark.
    m_inNote = &notes.m_inNote;
    *m_inNote = true;
}

NoteWriter::Scope::~Scope()
{
    if (!m_note)
        return;
    std::swap(*m_note, m_body);
    *m_inNote = false;
}

QByteArray NoteWriter::reference(int n, const QByteArray& mark)
{
    // A control-word mark follows "\super" directly. A text mark gets a space first, so "*" gives
    // "{\super *}".
    const QByteArray shown = "{\\super" + (mark.startsWith('\\') ? mark : ' ' + mark) + '}';
    if (m_inNote)
        return shown; // RTF has no notes within notes
    // The mark is stored for place. For note 3 the body receives the superscript, the tag, "3" and
    // '\x03'.
    m_notes[n].mark = mark;
    return shown + NoteTag + QByteArray::number(n) + '\x03';
}

QByteArray NoteWriter::place(const QByteArray& body) const
{
    QByteArray out;
    qsizetype i = 0;
    for (;;) {
        const qsizetype at = body.indexOf(NoteTag, i);
        // A tag with no terminator ends the search, and the rest of the body is copied unchanged.
        const qsizetype close = at < 0 ? -1 : body.indexOf('\x03', at);
        if (close < 0)
            break;
        out += body.mid(i, at - i);
        i = close + 1;
        const int n = body.mid(at + NoteTag.size(), close - at - NoteTag.size()).toInt();
        const auto it = m_notes.find(n);
        // A number with no recorded note drops the tag and inserts nothing.
        if (it == m_notes.end())
            continue;
        QByteArray text = it->second.text;
        // The last paragraph keeps its "\par": LibreOffice drops the format of a note's
        // paragraph that has none.
        if (text.endsWith('\n'))
            text.chop(1);
        const QByteArray& mark = it->second.mark;
        out += "{\\footnote";
        if (it->second.endnote)
            out += "\\ftnalt";
        // The mark goes after the first paragraph's properties: LibreOffice takes a note's
        // paragraph format from before its mark only.
        const qsizetype run = text.startsWith("\\pard") ? text.indexOf('{') : -1;
        // When the text starts with "\pard", everything before its first '{' is taken as the
        // paragraph properties. For example, "\pard\ql{\b x}\par" splits into "\pard\ql" and "{\b
        // x}\par". Otherwise "\pard\plain" is put first.
        const QByteArray props = run > 0 ? text.left(run) : QByteArray("\\pard\\plain");
        out += props + "{\\super" + (mark.startsWith('\\') ? mark : ' ' + mark) + '}' +
               (run > 0 ? text.mid(run) : text) + '}';
    }
    out += body.mid(i);
    return out;
}

} // namespace vumo::rtf
