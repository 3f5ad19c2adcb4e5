#include "webmarks/bookmarkfile.h"

#include "core/schema.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <limits>
#include <mutex>
#include <optional>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <thread>
#include <vector>

namespace vumo::bookmarks
{

namespace
{

// ---- Encodings ----------------------------------------------------------------------------

// Valid UTF-8 without NUL bytes, which no text file holds.
bool isCleanUtf8(const QByteArray& bytes)
{
    constexpr quint64 Ones = 0x0101010101010101ULL, Highs = 0x8080808080808080ULL;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* const end = p + bytes.size();
    while (p < end) {
        // Most of a bookmark file is ASCII: eight bytes at a time, while none is high or NUL.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if ((word | ((word - Ones) & ~word)) & Highs)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c == 0)
            return false;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                lo = 0xA0; // no overlong forms
            else if (c == 0xED)
                hi = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        if (end - p <= more || p[1] < lo || p[1] > hi)
            return false;
        for (int i = 2; i <= more; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += more + 1;
    }
    return true;
}

// Windows-1252's characters for 0x80 to 0x9F; the five bytes it leaves undefined stand for
// the control characters of the same number, as browsers read them.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QByteArray fromWindows1252(QByteArrayView in)
{
    QByteArray out;
    out.reserve(in.size() + in.size() / 4);
    for (const char ch : in) {
        const auto b = static_cast<unsigned char>(ch);
        const char16_t u = b < 0x80 ? b : (b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
        if (u < 0x80) {
            out.append(char(u));
        } else if (u < 0x800) {
            out.append(char(0xC0 | (u >> 6)));
            out.append(char(0x80 | (u & 0x3F)));
        } else {
            out.append(char(0xE0 | (u >> 12)));
            out.append(char(0x80 | ((u >> 6) & 0x3F)));
            out.append(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// The charset a META tag near the top declares, in lower case; empty when none does.
QByteArray declaredCharset(const QByteArray& bytes)
{
    // Browsers write the META line among the first lines; a declaration further down would
    // come after text already read in some encoding.
    const QByteArray head = bytes.left(4096).toLower();
    qsizetype at = 0;
    while ((at = head.indexOf("<meta", at)) >= 0) {
        qsizetype end = head.indexOf('>', at);
        if (end < 0)
            end = head.size();
        const QByteArray tag = head.mid(at, end - at);
        at = end;
        qsizetype i = tag.indexOf("charset");
        if (i < 0)
            continue;
        i += 7;
        auto skipBlanks = [&] {
            while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' ||
                                      tag[i] == '\r' || tag[i] == '\f'))
                ++i;
        };
        skipBlanks();
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        skipBlanks();
        while (i < tag.size() && (tag[i] == '"' || tag[i] == '\''))
            ++i;
        const qsizetype from = i;
        while (i < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[i])) ||
                                  tag[i] == '-' || tag[i] == '_' || tag[i] == '.' || tag[i] == ':'))
            ++i;
        if (i > from)
            return tag.mid(from, i - from);
    }
    return {};
}

bool isLabelOf(const QByteArray& label, std::initializer_list<const char*> labels)
{
    return std::any_of(labels.begin(), labels.end(),
                       [&](const char* l) { return label == QByteArrayView(l); });
}

// The file's text as UTF-8, which is what the HTML parser is then told it reads; nothing for
// a file with NUL bytes. libxml2 guesses on its own otherwise: it reads UTF-8 until the first
// byte that isn't, then the rest as Latin-1 (not Windows-1252), and stops at bytes its
// Windows-1252 converter has no character for. So every file is converted here, whatever it
// declares.
std::optional<QByteArray> toUtf8(QByteArray bytes)
{
    auto checked = [](QByteArray text) -> std::optional<QByteArray> {
        if (text.contains('\0'))
            return std::nullopt;
        return text;
    };
    auto utf8 = [&](QByteArray b) {
        // Invalid sequences become U+FFFD.
        return isCleanUtf8(b) ? std::optional(b) : checked(QString::fromUtf8(b).toUtf8());
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return utf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                      : QStringDecoder::Utf16BE);
        return checked(QString(d.decode(QByteArrayView(bytes).sliced(2))).toUtf8());
    }
    const QByteArray label = declaredCharset(bytes);
    if (!label.isEmpty()) {
        // A META line that names UTF-16 was itself read as ASCII, so the file is not UTF-16.
        if (isLabelOf(label,
                      {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8",
                       "x-unicode20utf8", "utf-16", "utf-16le", "utf-16be", "unicode", "ucs-2",
                       "csunicode", "unicodefeff", "unicodefffe", "iso-10646-ucs-2"}))
            return utf8(std::move(bytes));
        // What browsers read for these names.
        if (isLabelOf(label,
                      {"windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "iso88591",
                       "iso_8859-1", "iso_8859-1:1987", "iso-ir-100", "latin1", "l1", "cp819",
                       "ibm819", "csisolatin1", "us-ascii", "ascii", "ansi_x3.4-1968"}))
            return checked(fromWindows1252(bytes));
        QStringDecoder d(label.constData());
        if (d.isValid())
            return checked(QString(d.decode(bytes)).toUtf8());
        // A name nobody knows: as if nothing were declared.
    }
    if (isCleanUtf8(bytes))
        return bytes;
    return checked(fromWindows1252(bytes));
}

// ---- Reading ------------------------------------------------------------------------------

// Put after the file's bytes. It is read as an element only when the file ends outside any
// tag, comment or quoted value; the lists still open at that point were never closed.
constexpr char EndTag[] = "<vumo-end-of-file>";
constexpr char EndTagName[] = "vumo-end-of-file";
constexpr qsizetype ParseRoom = sizeof(EndTag);

// HTML text as a browser shows it: runs of blanks as one space, none at the ends.
template <class Text> Text collapsedText(const Text& text)
{
    Text out;
    out.reserve(text.size());
    bool blank = false;
    for (const auto c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty())
            out.append(' ');
        blank = false;
        out.append(c);
    }
    return out;
}

// UTF-8 to text, keeping a U+FEFF at the start (QString::fromUtf8 drops it as a byte order
// mark, so a text beginning with it would change from one read to the next).
QString fromUtf8(const QByteArray& bytes)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return d.decode(bytes);
}

QString collapsed(const QByteArray& text)
{
    return fromUtf8(collapsedText(text));
}

// Takes the bookmarks read, in order and in batches; false stops the reading.
using BatchSink = std::function<bool(QList<Bookmark>&&)>;

// Walks the parser's events in document order. The folders are taken from the DL elements
// alone: libxml2 nests what follows an unclosed DD inside it (a folder's list ends up inside
// the folder's description), but it closes every DL at its own end tag, so a folder stack
// kept per DL matches the file.
class Walker
{
public:
    Walker(htmlParserCtxtPtr ctxt, const BatchSink& sink) : m_ctxt(ctxt), m_sink(sink) {}

    void doctype(const char* name)
    {
        m_doctype = name && qstrnicmp(name, "netscape-bookmark-file", 22) == 0;
    }

    void start(const char* name, const xmlChar** atts)
    {
        if (std::strcmp(name, EndTagName) == 0) {
            finish();
            m_endReached = m_open.empty();
            return;
        }
        m_endReached = false;
        if (std::strcmp(name, "a") == 0) {
            finish();
            m_pendingFolder = -1;
            m_lastBookmark = -1;
            // Every bookmark read so far is complete (its description came before this).
            if (m_bookmarks.size() >= BatchSize)
                handOver();
            m_href.clear();
            for (const xmlChar** a = atts; a && a[0]; a += 2)
                if (qstricmp(reinterpret_cast<const char*>(a[0]), "href") == 0) {
                    m_href = QByteArray(reinterpret_cast<const char*>(a[1] ? a[1] : BAD_CAST ""));
                    break;
                }
            m_into = Into::Link;
        } else if (std::strcmp(name, "h3") == 0) {
            finish();
            m_lastBookmark = -1;
            m_into = Into::Folder;
        } else if (std::strcmp(name, "dd") == 0) {
            finish();
            // A description of a bookmark; one of a folder is not kept.
            if (m_lastBookmark >= 0)
                m_into = Into::Notes;
        } else if (std::strcmp(name, "dt") == 0) {
            finish();
            m_lastBookmark = -1;
        } else if (std::strcmp(name, "dl") == 0) {
            finish();
            // The list of the folder named just before it; any other list stays in the
            // folder around it.
            m_open.push_back(m_pendingFolder >= 0 ? m_pendingFolder
                                                  : (m_open.empty() ? 0 : m_open.back()));
            m_pendingFolder = -1;
            m_lastBookmark = -1;
            m_sawList = true;
        } else if (std::strcmp(name, "br") == 0) {
            if (m_into != Into::Nothing)
                m_text.append(' ');
        } else if (std::strcmp(name, "hr") == 0) {
            if (m_into == Into::Notes)
                finish();
        }
    }

    void end(const char* name)
    {
        if ((std::strcmp(name, "a") == 0 && m_into == Into::Link) ||
            (std::strcmp(name, "h3") == 0 && m_into == Into::Folder) ||
            (std::strcmp(name, "dd") == 0 && m_into == Into::Notes)) {
            finish();
        } else if (std::strcmp(name, "dl") == 0) {
            finish();
            if (!m_open.empty())
                m_open.pop_back();
            m_pendingFolder = -1;
            m_lastBookmark = -1;
        }
    }

    void text(const xmlChar* s, int len)
    {
        if (m_into != Into::Nothing)
            m_text.append(reinterpret_cast<const char*>(s), len);
    }

    ParsedFile::Status finishFile()
    {
        finish();
        if (!m_bookmarks.isEmpty())
            handOver();
        if (!m_sawList || (!m_doctype && !m_linkInList))
            return ParsedFile::Status::NotBookmarkFile;
        if (!m_endReached)
            return ParsedFile::Status::Incomplete;
        return ParsedFile::Status::Ok;
    }

private:
    enum class Into { Nothing, Link, Folder, Notes };

    void handOver()
    {
        if (!m_stopped && !m_sink(std::move(m_bookmarks))) {
            m_stopped = true;
            xmlStopParser(m_ctxt);
        }
        m_bookmarks = {};
        m_lastBookmark = -1;
    }

    // Ends the text being collected and files it where it belongs.
    void finish()
    {
        switch (m_into) {
        case Into::Nothing:
            break;
        case Into::Link:
            // Only the items of a list are bookmarks.
            if (!m_open.empty()) {
                m_linkInList = true;
                m_bookmarks.append(
                    {collapsed(m_text), fromUtf8(m_href), m_folders[m_open.back()], QString()});
                m_lastBookmark = m_bookmarks.size() - 1;
            }
            break;
        case Into::Folder:
            m_folders.append(collapsed(m_text));
            m_pendingFolder = int(m_folders.size() - 1);
            break;
        case Into::Notes:
            m_bookmarks[m_lastBookmark].notes = collapsed(m_text);
            m_lastBookmark = -1;
            break;
        }
        m_into = Into::Nothing;
        m_text.clear();
    }

    static constexpr qsizetype BatchSize = 1000;
    htmlParserCtxtPtr m_ctxt;
    const BatchSink& m_sink;
    bool m_stopped = false;
    Into m_into = Into::Nothing;
    QByteArray m_text, m_href;
    QStringList m_folders{QString()}; // 0: the top level
    std::vector<int> m_open;          // for each open DL, its folder in m_folders
    int m_pendingFolder = -1;         // named by the last H3, its list not yet open
    qsizetype m_lastBookmark = -1;    // the bookmark a DD now would describe
    QList<Bookmark> m_bookmarks;
    bool m_doctype = false, m_sawList = false, m_linkInList = false, m_endReached = false;
};

Walker* walkerOf(void* ctx)
{
    return static_cast<Walker*>(static_cast<htmlParserCtxtPtr>(ctx)->_private);
}

// ---- Fitting to the table -----------------------------------------------------------------

int widthOf(const char* field)
{
    return Schema::table(QStringLiteral("webmarks")).field(QLatin1String(field))->size;
}

// Length in characters, as the store counts them: a surrogate pair is one.
qsizetype characters(const QString& s)
{
    qsizetype n = s.size();
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (s[i].isHighSurrogate() && s[i + 1].isLowSurrogate())
            --n, ++i;
    return n;
}

// Cuts s to at most width characters, never between the halves of a surrogate pair.
bool cut(QString& s, int width)
{
    if (s.size() <= width)
        return false;
    qsizetype i = 0;
    for (int n = 0; n < width && i < s.size(); ++n)
        i += (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
    if (i >= s.size())
        return false;
    // A blank the cut left at the end would be lost on the next read of the text anyway.
    while (i > 0 && s[i - 1] == QLatin1Char(' '))
        --i;
    s.truncate(i);
    return true;
}

// The address as browsers take it: tabs and line breaks anywhere dropped, and control
// characters and blanks at the ends.
QString cleanAddress(QString url)
{
    url.remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    qsizetype from = 0, to = url.size();
    while (from < to && url[from].unicode() <= 0x20)
        ++from;
    while (to > from && url[to - 1].unicode() <= 0x20)
        --to;
    return url.mid(from, to - from);
}

bool isUnsupported(const QString& url)
{
    for (const char* scheme : {"javascript:", "data:", "place:"})
        if (url.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    return url.isEmpty();
}

QString keyOf(const QString& name, const QString& url, const QString& category)
{
    // Lengths first, so no text can run into the next.
    return QString::number(name.size()) + QLatin1Char(':') + QString::number(url.size()) +
           QLatin1Char(':') + name + url + category;
}

// ---- Writing ------------------------------------------------------------------------------

QByteArray escaped(const QString& s)
{
    QByteArray out;
    const QByteArray in = s.toUtf8();
    out.reserve(in.size());
    for (const char c : in) {
        switch (c) {
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        case '"':
            out.append("&quot;");
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

void writeItems(QByteArray& out, const QList<Bookmark>& items, const QByteArray& indent)
{
    for (const Bookmark& b : items) {
        out += indent + "<DT><A HREF=\"" + escaped(b.url) + "\">" + escaped(b.name) + "</A>\n";
        if (!b.notes.isEmpty())
            out += indent + "<DD>" + escaped(b.notes) + '\n';
    }
}

// Reads the bytes of a bookmark file, handing its bookmarks to sink as they are read.
ParsedFile::Status parseInto(QByteArray bytes, const BatchSink& sink)
{
    constexpr auto NotBookmarkFile = ParsedFile::Status::NotBookmarkFile;
    std::optional<QByteArray> utf8 = toUtf8(std::move(bytes));
    if (!utf8)
        return NotBookmarkFile;
    QByteArray text = std::move(*utf8);
    text.append(EndTag);
    if (text.size() > std::numeric_limits<int>::max())
        return NotBookmarkFile;

    static const bool initialized = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialized;

    htmlParserCtxtPtr ctxt = htmlCreateMemoryParserCtxt(text.constData(), int(text.size()));
    if (!ctxt)
        return NotBookmarkFile;
    Walker walker(ctxt, sink);
    std::memset(ctxt->sax, 0, sizeof(htmlSAXHandler));
    ctxt->sax->internalSubset = [](void* c, const xmlChar* name, const xmlChar*, const xmlChar*) {
        walkerOf(c)->doctype(reinterpret_cast<const char*>(name));
    };
    ctxt->sax->startElement = [](void* c, const xmlChar* name, const xmlChar** atts) {
        walkerOf(c)->start(reinterpret_cast<const char*>(name), atts);
    };
    ctxt->sax->endElement = [](void* c, const xmlChar* name) {
        walkerOf(c)->end(reinterpret_cast<const char*>(name));
    };
    ctxt->sax->characters = [](void* c, const xmlChar* s, int len) { walkerOf(c)->text(s, len); };
    ctxt->sax->ignorableWhitespace = ctxt->sax->characters;
    ctxt->_private = &walker;
    // The callbacks get the context itself, which carries the walker.
    ctxt->userData = ctxt;
    // Recover from what browsers write (unclosed DT and P); never fetch anything.
    htmlCtxtUseOptions(ctxt, HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                 HTML_PARSE_NOWARNING | HTML_PARSE_NOIMPLIED |
                                 HTML_PARSE_IGNORE_ENC);
    // The text is UTF-8 (toUtf8), whatever its META line says: told so, it is read as it is.
    // (Naming "UTF-8" to htmlCtxtReadMemory instead puts a converter in that copies the whole
    // text again.)
    xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
    htmlParseDocument(ctxt);
    if (ctxt->myDoc)
        xmlFreeDoc(ctxt->myDoc);
    htmlFreeParserCtxt(ctxt);
    return walker.finishFile();
}

} // namespace

ParsedFile parse(QByteArray bytes)
{
    ParsedFile r;
    r.status = parseInto(std::move(bytes), [&](QList<Bookmark>&& batch) {
        r.bookmarks.append(std::move(batch));
        return true;
    });
    return r;
}

QList<Bookmark> fitToTable(const QList<Bookmark>& parsed, ImportCounts& counts)
{
    static const int nameWidth = widthOf("Name"), urlWidth = widthOf("URL"),
                     categoryWidth = widthOf("Category"), notesWidth = widthOf("Notes");
    QList<Bookmark> out;
    out.reserve(parsed.size());
    for (Bookmark b : parsed) {
        b.url = cleanAddress(b.url);
        if (isUnsupported(b.url)) {
            ++counts.unsupported;
            continue;
        }
        if (characters(b.url) > urlWidth) {
            ++counts.addressTooLong;
            continue;
        }
        if (b.name.isEmpty()) {
            // Shown as a link text would be: blanks collapsed, and without the control
            // characters HTML text can't hold (an address may).
            QString text = b.url;
            text.removeIf([](QChar c) {
                return (c.unicode() < 0x20 && c != QLatin1Char('\f')) || c.unicode() == 0xFFFE ||
                       c.unicode() == 0xFFFF;
            });
            b.name = collapsedText(text);
        }
        const bool shortened =
            cut(b.name, nameWidth) | cut(b.category, categoryWidth) | cut(b.notes, notesWidth);
        if (shortened)
            ++counts.shortened;
        out.append(std::move(b));
    }
    return out;
}

ImportResult importFile(QSqlDatabase db, const QString& path, qint64 maxBytes)
{
    ImportResult r;
    r.maxBytes = maxBytes;
    QFile f(path);
    if (QFileInfo(path).isDir()) {
        r.status = ImportResult::Status::Unreadable;
        r.detail = QStringLiteral("It is a folder.");
        return r;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        r.status = ImportResult::Status::Unreadable;
        r.detail = f.errorString();
        return r;
    }
    const qint64 size = f.size();
    if (size > maxBytes) {
        r.status = ImportResult::Status::TooLarge;
        return r;
    }
    // Read with room for what parse() puts after the text, so a large file isn't copied.
    QByteArray bytes;
    bytes.reserve(size + ParseRoom);
    bytes.resize(size);
    qint64 got = size > 0 ? f.read(bytes.data(), size) : 0;
    if (got >= 0) {
        bytes.resize(got);
        // A file that grew meanwhile, or a device without a size: on to one byte over.
        char more[65536];
        while (bytes.size() <= maxBytes &&
               (got = f.read(more, std::min<qint64>(sizeof more, maxBytes + 1 - bytes.size()))) > 0)
            bytes.append(more, got);
    }
    if (got < 0) {
        r.status = ImportResult::Status::Unreadable;
        r.detail = f.errorString();
        return r;
    }
    if (bytes.size() > maxBytes) {
        r.status = ImportResult::Status::TooLarge;
        return r;
    }
    // The file is read on a thread of its own while the rows go into the store here: with
    // a large file, each takes about as long as the other.
    struct Handover {
        std::mutex m;
        std::condition_variable cv;
        std::deque<QList<Bookmark>> batches;
        bool done = false, stop = false;
        ParsedFile::Status status = ParsedFile::Status::NotBookmarkFile;
    } h;
    std::thread reader([&h, bytes = std::move(bytes)]() mutable {
        const ParsedFile::Status status =
            parseInto(std::move(bytes), [&h](QList<Bookmark>&& batch) {
                std::lock_guard lock(h.m);
                if (h.stop)
                    return false;
                h.batches.push_back(std::move(batch));
                h.cv.notify_one();
                return true;
            });
        std::lock_guard lock(h.m);
        h.status = status;
        h.done = true;
        h.cv.notify_one();
    });
    // On every way out: the reader stops at its next batch, and is waited for.
    struct StopReader {
        Handover& h;
        std::thread& t;
        ~StopReader()
        {
            {
                std::lock_guard lock(h.m);
                h.stop = true;
            }
            t.join();
        }
    } stopReader{h, reader};

    auto failed = [&](const QSqlError& e) {
        db.rollback();
        r.status = ImportResult::Status::StoreFailed;
        r.detail = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        return r;
    };
    ImportCounts counts;
    if (!db.transaction())
        return failed(db.lastError());
    QSet<QString> stored;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT Name, URL, Category FROM webmarks")))
            return failed(q.lastError());
        while (q.next())
            stored.insert(
                keyOf(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
    }
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral(
            "INSERT INTO webmarks (Name, URL, Category, Notes) VALUES (?, ?, ?, ?)")))
        return failed(insert.lastError());
    const QString empty(QLatin1String(""));
    for (;;) {
        QList<Bookmark> batch;
        {
            std::unique_lock lock(h.m);
            h.cv.wait(lock, [&] { return !h.batches.empty() || h.done; });
            if (h.batches.empty())
                break;
            batch = std::move(h.batches.front());
            h.batches.pop_front();
        }
        for (const Bookmark& b : fitToTable(batch, counts)) {
            const QString key = keyOf(b.name, b.url, b.category);
            if (stored.contains(key)) {
                ++counts.alreadyStored;
                continue;
            }
            // A null string would be bound as NULL, which the table refuses.
            insert.bindValue(0, b.name.isNull() ? empty : b.name);
            insert.bindValue(1, b.url);
            insert.bindValue(2, b.category.isNull() ? empty : b.category);
            insert.bindValue(3, b.notes.isNull() ? empty : b.notes);
            if (!insert.exec())
                return failed(insert.lastError());
            stored.insert(key);
            ++counts.added;
        }
    }
    // The reader is done: what it found decides whether anything is kept.
    if (h.status != ParsedFile::Status::Ok) {
        db.rollback();
        r.status = h.status == ParsedFile::Status::Incomplete
                       ? ImportResult::Status::Incomplete
                       : ImportResult::Status::NotBookmarkFile;
        return r;
    }
    insert.finish();
    if (!db.commit())
        return failed(db.lastError());
    r.counts = counts;
    return r;
}

QString ImportResult::summary(const QString& fileName) const
{
    const QString file = QLatin1Char('"') + fileName + QLatin1Char('"');
    switch (status) {
    case Status::Unreadable:
        return QStringLiteral("Could not read %1: %2\nNothing was imported.").arg(file, detail);
    case Status::TooLarge:
        return QStringLiteral("%1 is larger than %2, too large for a bookmark file.\n"
                              "Nothing was imported.")
            .arg(file, maxBytes % (1024 * 1024) == 0
                           ? QString::number(maxBytes / (1024 * 1024)) + QLatin1String(" MB")
                           : QString::number(maxBytes) + QLatin1String(" bytes"));
    case Status::NotBookmarkFile:
        return QStringLiteral("%1 is not a browser bookmark file (bookmarks exported as "
                              "HTML).\nNothing was imported.")
            .arg(file);
    case Status::Incomplete:
        return QStringLiteral("%1 ends before its bookmark lists do: the file is not "
                              "complete.\nNothing was imported.")
            .arg(file);
    case Status::StoreFailed:
        return QStringLiteral("The webmarks could not be stored: %1\nNothing was imported.")
            .arg(detail);
    case Status::Ok:
        break;
    }
    auto count = [](int n, const char* one, const char* many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    QStringList lines;
    lines << count(counts.added, "webmark", "webmarks") + QLatin1String(" added from ") + file +
                 QLatin1Char('.');
    if (counts.alreadyStored)
        lines << count(counts.alreadyStored, "webmark was", "webmarks were") +
                     QLatin1String(" already stored: skipped.");
    if (counts.unsupported)
        lines << count(counts.unsupported, "link", "links") +
                     QLatin1String(" with a javascript:, data:, place: or no address: skipped.");
    if (counts.addressTooLong)
        lines << count(counts.addressTooLong, "address", "addresses") +
                     QStringLiteral(" longer than %1 characters: skipped.").arg(widthOf("URL"));
    if (counts.shortened)
        lines << count(counts.shortened, "webmark", "webmarks") +
                     QStringLiteral(" added with a name, category or notes cut to fit (%1, %2 "
                                    "and %3 characters).")
                         .arg(widthOf("Name"))
                         .arg(widthOf("Category"))
                         .arg(widthOf("Notes"));
    return lines.join(QLatin1Char('\n'));
}

QByteArray toHtml(QList<Bookmark> bookmarks)
{
    std::stable_sort(bookmarks.begin(), bookmarks.end(), [](const Bookmark& a, const Bookmark& b) {
        // The top level first, then the folders by name; by name within each.
        if (a.category.isEmpty() != b.category.isEmpty())
            return a.category.isEmpty();
        if (const int c = a.category.compare(b.category, Qt::CaseInsensitive))
            return c < 0;
        if (a.category != b.category)
            return a.category < b.category;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    QByteArray out;
    out.reserve(bookmarks.size() * 120 + 400);
    out += "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
           "<!-- This is an automatically generated file.\n"
           "     It will be read and overwritten.\n"
           "     DO NOT EDIT! -->\n"
           "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
           "<TITLE>Bookmarks</TITLE>\n"
           "<H1>Bookmarks</H1>\n"
           "<DL><p>\n";
    qsizetype i = 0;
    while (i < bookmarks.size()) {
        qsizetype j = i;
        while (j < bookmarks.size() && bookmarks[j].category == bookmarks[i].category)
            ++j;
        const QList<Bookmark> items = bookmarks.mid(i, j - i);
        if (bookmarks[i].category.isEmpty()) {
            writeItems(out, items, "    ");
        } else {
            out += "    <DT><H3>" + escaped(bookmarks[i].category) + "</H3>\n    <DL><p>\n";
            writeItems(out, items, "        ");
            out += "    </DL><p>\n";
        }
        i = j;
    }
    out += "</DL><p>\n";
    return out;
}

ExportResult exportFile(QSqlDatabase db, const QString& path)
{
    ExportResult r;
    QList<Bookmark> all;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Name, URL, Category, Notes FROM webmarks"))) {
        r.error = q.lastError().text();
        return r;
    }
    while (q.next())
        all.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString()});
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        r.error = f.errorString();
        return r;
    }
    const QByteArray html = toHtml(all);
    if (f.write(html) != html.size() || !f.commit()) {
        r.error = f.errorString();
        return r;
    }
    r.ok = true;
    r.count = int(all.size());
    return r;
}

} // namespace vumo::bookmarks
