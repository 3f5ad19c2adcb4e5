// The message codec: GMime parses and builds the MIME structure (transfer encodings,
// encoded words, parameters, charsets, dates); the header block and the uuencoded text
// form are written here in this program's own layout.
#include "mail/message.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStringDecoder>
#include <sys/stat.h>
#include <unistd.h>

namespace vumo
{

namespace
{

void ensureGMime()
{
    static const bool ready = [] {
        g_mime_init();
        return true;
    }();
    (void)ready;
}

struct GObjectUnref {
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <class T> using GRef = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFree>;

GMimeParserOptions* parserOptions()
{
    static GMimeParserOptions* options = [] {
        ensureGMime();
        GMimeParserOptions* o = g_mime_parser_options_new();
        // Raw 8-bit header text: UTF-8 when it is valid, else Latin-1 (which takes any byte).
        static const char* fallback[] = {"UTF-8", "ISO-8859-1", nullptr};
        g_mime_parser_options_set_fallback_charsets(o, fallback);
        g_mime_parser_options_set_address_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_parameter_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_rfc2047_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_allow_addresses_without_domain(o, TRUE);
        return o;
    }();
    return options;
}

GMimeFormatOptions* formatOptions()
{
    static GMimeFormatOptions* options = [] {
        ensureGMime();
        GMimeFormatOptions* o = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(o, GMIME_NEWLINE_FORMAT_DOS);
        g_mime_format_options_set_param_encoding_method(o, GMIME_PARAM_ENCODING_METHOD_RFC2231);
        return o;
    }();
    return options;
}

QString fromC(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// A decoded header value on one line: a stray CR or LF left in it (GMime unfolds only
// proper folds) would not survive writing, so it reads as the space it is written as.
QString headerText(const char* s)
{
    QString text = fromC(s);
    for (QChar& c : text) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

// Outside bytes of unknown charset: UTF-8 when valid, else Latin-1.
QString decodeUnknown(const char* data, qsizetype len)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(data, len));
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(data, len);
}

QString decodeUnknown(const QByteArray& bytes)
{
    return decodeUnknown(bytes.constData(), bytes.size());
}

QByteArray streamBytes(GMimeStream* stream)
{
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return QByteArray(reinterpret_cast<const char*>(array->data), qsizetype(array->len));
}

// Text in the given charset to Unicode; unknown or missing charsets fall back to
// UTF-8-if-valid-else-Latin-1.
QString decodeCharset(const QByteArray& bytes, const QByteArray& charset)
{
    if (bytes.isEmpty())
        return QString();
    const QByteArray cs = charset.trimmed().toLower();
    if (cs.isEmpty() || cs == "us-ascii" || cs == "ascii" || cs == "utf-8" || cs == "utf8")
        return decodeUnknown(bytes);
    iconv_t cd = g_mime_iconv_open("UTF-8", cs.constData());
    if (cd == (iconv_t)-1)
        return decodeUnknown(bytes);
    char* out = g_mime_iconv_strndup(cd, bytes.constData(), size_t(bytes.size()));
    g_mime_iconv_close(cd);
    if (!out)
        return decodeUnknown(bytes);
    const QString text = QString::fromUtf8(out);
    g_free(out);
    return text;
}

// Lines split on CR LF or LF; a final line break does not start another line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) == u'\n') {
            qsizetype end = i;
            // CRs before the line break go with it (a stray one would not survive writing).
            while (end > start && text.at(end - 1) == u'\r')
                --end;
            lines.append(text.mid(start, end - start));
            start = i + 1;
        }
    }
    if (start < n) {
        qsizetype end = n;
        while (end > start && text.at(end - 1) == u'\r')
            --end;
        lines.append(text.mid(start, end - start));
    }
    return lines;
}

// Header values never carry a line break of their own (it would start a new header),
// nor a NUL (GMime takes C strings).
QByteArray oneLine(QByteArray value)
{
    for (char& c : value) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    return value;
}

// A received file name as it is written back: on one line, without NUL, and without the
// white space around it that a MIME parameter would lose.
QString cleanFileName(QString name)
{
    for (QChar& c : name) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            c = u' ';
    }
    return name.trimmed();
}

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool validFieldName(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    for (char c : name) {
        if (c <= 32 || c >= 127 || c == ':')
            return false;
    }
    return true;
}

// Text holding "=?" would be taken for an encoded word when read back, and GMime's
// encoder leaves ASCII words as they are. Such text goes out wholly as Q-encoded words,
// every byte as =XX, cut at character boundaries so each word stays within 75 characters.
QByteArray encodeEveryByte(const QByteArray& utf8)
{
    static const char hex[] = "0123456789ABCDEF";
    constexpr qsizetype perWord = 21; // "=?UTF-8?Q?" + 21 * 3 + "?=" = 75
    QByteArray out;
    qsizetype i = 0;
    while (i < utf8.size()) {
        qsizetype end = std::min(i + perWord, utf8.size());
        // Back up to the start of a UTF-8 character.
        while (end < utf8.size() && end > i + 1 &&
               (static_cast<uchar>(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        if (!out.isEmpty())
            out += ' ';
        out += "=?UTF-8?Q?";
        for (qsizetype k = i; k < end; ++k) {
            const uchar b = static_cast<uchar>(utf8.at(k));
            out += '=';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        out += "?=";
        i = end;
    }
    return out;
}

// A display name in the form that reads back as the same name: RFC 2047 words when it
// holds non-ASCII text, a quoted string when it holds a dot, a quote or any character
// that would split or break the address.
QByteArray encodeName(const QString& name)
{
    const QByteArray utf8 = oneLine(name.trimmed().toUtf8());
    // GMime's phrase encoder leaves "=" unescaped in Q words.
    if (utf8.contains("=?") || (utf8.contains('=') && !isAscii(utf8)))
        return encodeEveryByte(utf8);
    if (!isAscii(utf8)) {
        GString_ enc(g_mime_utils_header_encode_phrase(formatOptions(), utf8.constData(), "utf-8"));
        return QByteArray(enc.get());
    }
    static const char specials[] = "()<>[]:;@\\,.\"";
    bool quote = false;
    for (char c : utf8) {
        if (std::strchr(specials, c) || static_cast<unsigned char>(c) < 32 || c == 127) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return utf8;
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (char c : utf8) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

QByteArray formatAddress(const MailAddress& a)
{
    QByteArray address = oneLine(a.address.trimmed().toUtf8());
    address.replace('<', "").replace('>', "");
    const QByteArray name = encodeName(a.name);
    if (name.isEmpty())
        return "<" + address + ">";
    return name + " <" + address + ">";
}

const QByteArray kIndent(10, ' ');

// "Label:" padded to ten characters.
QByteArray paddedLabel(const char* label)
{
    QByteArray head(label);
    head += ':';
    while (head.size() < 10)
        head += ' ';
    return head;
}

// "Label:" padded to ten characters, one address a line, a comma after all but the last.
void writeAddressLines(QByteArray& out, const char* label, const QList<MailAddress>& list)
{
    if (list.isEmpty())
        return;
    const QByteArray head = paddedLabel(label);
    for (qsizetype i = 0; i < list.size(); ++i) {
        out += (i == 0 ? head : kIndent);
        out += formatAddress(list.at(i));
        if (i + 1 < list.size())
            out += ',';
        out += "\r\n";
    }
}

// A header line folded before white space so lines stay within 78 characters where the
// text allows; a word is never cut, so unfolding gives back the same value.
QByteArray foldLine(const QByteArray& line, qsizetype valueStart)
{
    constexpr qsizetype limit = 78;
    auto isWs = [&](qsizetype i) { return line.at(i) == ' ' || line.at(i) == '\t'; };
    // A break goes before white space that follows a visible character.
    auto canBreak = [&](qsizetype i) { return i > valueStart && isWs(i) && !isWs(i - 1); };
    QByteArray out;
    qsizetype pos = 0;
    const qsizetype n = line.size();
    while (n - pos > limit) {
        qsizetype at = -1;
        for (qsizetype i = pos + limit; i > pos; --i) {
            if (canBreak(i)) {
                at = i;
                break;
            }
        }
        if (at < 0) {
            for (qsizetype i = pos + limit + 1; i < n; ++i) {
                if (canBreak(i)) {
                    at = i;
                    break;
                }
            }
        }
        if (at < 0)
            break;
        out.append(line.constData() + pos, at - pos);
        out.append("\r\n");
        pos = at;
    }
    out.append(line.constData() + pos, n - pos);
    out.append("\r\n");
    return out;
}

// "Name: value" folded at white space; non-ASCII values as RFC 2047 words.
void writeHeader(QByteArray& out, const QByteArray& name, const QString& value)
{
    QByteArray v = oneLine(value.toUtf8()).trimmed();
    if (v.contains("=?")) {
        v = encodeEveryByte(v);
    } else if (!isAscii(v)) {
        GString_ enc(g_mime_utils_header_encode_text(formatOptions(), v.constData(), "utf-8"));
        v = QByteArray(enc.get());
    }
    out += foldLine(name + ": " + v, name.size() + 1);
}

bool isOwnHeader(const QByteArray& name)
{
    static const char* own[] = {"From",
                                "To",
                                "CC",
                                "BCC",
                                "Return-Receipt-To",
                                "X-Priority",
                                "Subject",
                                "Mime-Version",
                                "Content-Type",
                                "X-Encoding",
                                "Content-Transfer-Encoding"};
    for (const char* o : own) {
        if (qstricmp(name.constData(), o) == 0)
            return true;
    }
    return false;
}

// ---- reading ----

// GMime 3.2.13 (Debian 12) decodes adjacent base64 encoded words of one charset as one
// run and stops at the first "=" padding, so "=?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IHdvcmxk?="
// reads as "Hello". Other mailers (and GMime's own encoder) write such runs for every
// long non-ASCII subject or name. Before GMime decodes a header, each base64 word is
// turned into the same bytes as a Q word, which GMime joins correctly.
QByteArray base64WordsAsQ(const QByteArray& raw)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const qsizetype n = raw.size();
    qsizetype pos = 0;
    qsizetype copied = 0;
    while (pos < n) {
        const qsizetype start = raw.indexOf("=?", pos);
        if (start < 0)
            break;
        // =?charset?B?payload?=
        const qsizetype q1 = raw.indexOf('?', start + 2);
        if (q1 < 0)
            break;
        if (q1 + 3 >= n || (raw.at(q1 + 1) != 'B' && raw.at(q1 + 1) != 'b') ||
            raw.at(q1 + 2) != '?') {
            pos = start + 2;
            continue;
        }
        bool charsetOk = q1 > start + 2;
        for (qsizetype i = start + 2; i < q1 && charsetOk; ++i) {
            const char c = raw.at(i);
            charsetOk = c > ' ' && c < 127 && c != '=';
        }
        qsizetype end = q1 + 3;
        while (end < n && (g_ascii_isalnum(raw.at(end)) || raw.at(end) == '+' ||
                           raw.at(end) == '/' || raw.at(end) == '='))
            ++end;
        if (!charsetOk || end + 1 >= n || raw.at(end) != '?' || raw.at(end + 1) != '=') {
            pos = start + 2;
            continue;
        }
        const QByteArray payload = raw.mid(q1 + 3, end - q1 - 3);
        QByteArray bytes(payload.size(), Qt::Uninitialized);
        int state = 0;
        guint32 save = 0;
        const size_t len = g_mime_encoding_base64_decode_step(
            reinterpret_cast<const unsigned char*>(payload.constData()), size_t(payload.size()),
            reinterpret_cast<unsigned char*>(bytes.data()), &state, &save);
        out.append(raw.constData() + copied, start - copied);
        out.append(raw.constData() + start, q1 - start);
        out.append("?Q?");
        for (size_t i = 0; i < len; ++i) {
            const unsigned char b = static_cast<unsigned char>(bytes.at(qsizetype(i)));
            out.append('=');
            out.append(hex[b >> 4]);
            out.append(hex[b & 15]);
        }
        out.append("?=");
        pos = copied = end + 2;
    }
    if (copied == 0)
        return raw;
    out.append(raw.constData() + copied, n - copied);
    return out;
}

// Applies the rewrite above to the headers of an object and its parts. A nested message
// is kept as its own text and read by its own load.
void fixBase64Words(GMimeObject* object)
{
    if (!object)
        return;
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    const int count = headers ? g_mime_header_list_get_count(headers) : 0;
    for (int i = 0; i < count; ++i) {
        GMimeHeader* h = g_mime_header_list_get_header_at(headers, i);
        const char* raw = g_mime_header_get_raw_value(h);
        if (!raw || (!std::strstr(raw, "?B?") && !std::strstr(raw, "?b?")))
            continue;
        const QByteArray fixed = base64WordsAsQ(QByteArray(raw));
        if (fixed != raw)
            g_mime_header_set_raw_value(h, fixed.constData());
    }
    if (GMIME_IS_MESSAGE(object)) {
        fixBase64Words(g_mime_message_get_mime_part(GMIME_MESSAGE(object)));
    } else if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* mp = GMIME_MULTIPART(object);
        const int n = g_mime_multipart_get_count(mp);
        for (int i = 0; i < n; ++i)
            fixBase64Words(g_mime_multipart_get_part(mp, i));
    }
}

QByteArray partContent(GMimePart* part)
{
    GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return QByteArray();
    GRef<GMimeStream> mem(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(wrapper, mem.get());
    return streamBytes(mem.get());
}

QString partText(GMimePart* part)
{
    const char* cs = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
    return decodeCharset(partContent(part), QByteArray(cs ? cs : ""));
}

// "type/subtype" made of the characters a media type name may hold.
bool validMediaType(const QString& type)
{
    const qsizetype slash = type.indexOf(u'/');
    if (slash <= 0 || slash + 1 >= type.size() || type.size() > 255)
        return false;
    for (qsizetype i = 0; i < type.size(); ++i) {
        const QChar c = type.at(i);
        if (i == slash)
            continue;
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !QStringView(u"!#$&^_.+-").contains(c))
            return false;
    }
    return true;
}

// The types GMime reads as a nested message.
bool isMessageType(const QByteArray& lowerType)
{
    return lowerType == "message/rfc822" || lowerType == "message/news" ||
           lowerType == "message/global";
}

QString mimeTypeOf(GMimeObject* object)
{
    GMimeContentType* ct = g_mime_object_get_content_type(object);
    if (!ct)
        return QStringLiteral("application/octet-stream");
    GString_ type(g_mime_content_type_get_mime_type(ct));
    const QString text = fromC(type.get()).toLower();
    return validMediaType(text) ? text : QStringLiteral("application/octet-stream");
}

QString fallbackName(const QString& type)
{
    if (isMessageType(type.toLatin1()))
        return QStringLiteral("message.eml");
    const QString suffix = QMimeDatabase().mimeTypeForName(type).preferredSuffix();
    return suffix.isEmpty() ? QStringLiteral("attachment") : QStringLiteral("attachment.") + suffix;
}

bool isAttachmentPart(GMimeObject* object)
{
    const char* disposition = g_mime_object_get_disposition(object);
    if (disposition && g_ascii_strcasecmp(disposition, "attachment") == 0)
        return true;
    return GMIME_IS_PART(object) && g_mime_part_get_filename(GMIME_PART(object)) != nullptr;
}

// Lines ending in CR LF, as a nested message is written (a bare LF goes out as CR LF).
QByteArray crlfLines(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '\n' && (i == 0 || text.at(i - 1) != '\r'))
            out += '\r';
        out += text.at(i);
    }
    return out;
}

// The text of a nested message as GMime writes it, brought to the form that reads and
// writes back the same: GMime drops header lines it cannot read and adds the empty line
// that ends a header block only on a second pass, and keeps empty lines at the end. So
// the text is parsed and written once more, and ends in one line break after the body
// (or in the empty line after headers alone).
QByteArray nestedMessageText(GMimeMessage* inner)
{
    auto write = [](GMimeObject* object) {
        GRef<GMimeStream> mem(g_mime_stream_mem_new());
        g_mime_object_write_to_stream(object, formatOptions(), mem.get());
        QByteArray text = crlfLines(streamBytes(mem.get()));
        while (text.endsWith('\n') || text.endsWith('\r'))
            text.chop(1);
        if (text.trimmed().isEmpty())
            return QByteArray(); // an empty part, not a message of one empty line
        return text + (text.contains("\r\n\r\n") ? "\r\n" : "\r\n\r\n");
    };
    const QByteArray first = write(GMIME_OBJECT(inner));
    GRef<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(first.constData(), size_t(first.size())));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GRef<GMimeMessage> again(g_mime_parser_construct_message(parser.get(), parserOptions()));
    return again ? write(GMIME_OBJECT(again.get())) : first;
}

// Where a boundary delimiter line "--boundary" starts in text at or after from (at the
// line break before it), or -1.
qsizetype findDelimiter(const QByteArray& text, const QByteArray& boundary, qsizetype from)
{
    const QByteArray needle = "\n--" + boundary;
    qsizetype at = from;
    while ((at = text.indexOf(needle, at)) >= 0) {
        const qsizetype after = at + needle.size();
        if (after >= text.size() || text.at(after) == '-' || text.at(after) == '\r' ||
            text.at(after) == '\n' || text.at(after) == ' ' || text.at(after) == '\t')
            return at;
        at = after;
    }
    return -1;
}

// The bytes of a nested message part as they stand in the text: from the end of the
// part's own header block to the delimiter that closes it. Null when they cannot be
// found (no header offsets, or a transfer encoding that would have to be undone).
QByteArray rawNestedMessage(GMimeObject* part, const QByteArray& text, const QByteArray& boundary)
{
    const QByteArray cte =
        QByteArray(g_mime_object_get_header(part, "Content-Transfer-Encoding")).trimmed().toLower();
    if (cte.startsWith("base64") || cte.startsWith("quoted"))
        return QByteArray();
    GMimeHeaderList* headers = g_mime_object_get_header_list(part);
    const int count = headers ? g_mime_header_list_get_count(headers) : 0;
    gint64 last = -1;
    for (int i = 0; i < count; ++i)
        last =
            std::max(last, g_mime_header_get_offset(g_mime_header_list_get_header_at(headers, i)));
    if (last < 0 || last >= text.size())
        return QByteArray();
    qsizetype limit = boundary.isEmpty() ? -1 : findDelimiter(text, boundary, last);
    if (limit < 0)
        limit = text.size();
    // The empty line that ends the part's header block.
    qsizetype start = -1;
    for (qsizetype i = text.indexOf('\n', last); i >= 0 && i < limit;
         i = text.indexOf('\n', i + 1)) {
        qsizetype next = i + 1;
        if (next < text.size() && text.at(next) == '\r')
            ++next;
        if (next < text.size() && text.at(next) == '\n') {
            start = next + 1;
            break;
        }
        if (next >= text.size())
            break;
    }
    if (start < 0 || start > limit)
        return QByteArray("", 0);
    qsizetype end = limit;
    if (!boundary.isEmpty() && end < text.size() && end > start && text.at(end - 1) == '\r')
        --end;
    if (end <= start)
        return QByteArray("", 0);
    return crlfLines(text.mid(start, end - start));
}

struct Reader {
    TmsMessage* msg = nullptr;
    const QByteArray* text = nullptr; // the text being read, for nested messages
    QList<QByteArray> boundaries;     // of the enclosing multiparts, innermost last
    bool haveBody = false;
    QString bodyText;

    void addAttachment(GMimeObject* object)
    {
        MailAttachment a;
        a.contentType = mimeTypeOf(object);
        if (GMIME_IS_MESSAGE_PART(object)) {
            // Kept as it came: GMime's rewrite of a nested message is not always the same
            // twice, and a forwarded message is best kept untouched.
            a.data = rawNestedMessage(object, *text,
                                      boundaries.isEmpty() ? QByteArray() : boundaries.last());
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            if (a.data.isNull() && inner)
                a.data = nestedMessageText(inner);
            const char* name = g_mime_object_get_content_disposition_parameter(object, "filename");
            if (!name)
                name = g_mime_object_get_content_type_parameter(object, "name");
            a.fileName = fromC(name);
        } else if (GMIME_IS_PART(object)) {
            a.data = partContent(GMIME_PART(object));
            // A nested message in a transfer encoding is decoded here; it is written as
            // it stands, so its lines end in CR LF from now on.
            if (isMessageType(a.contentType.toLatin1()))
                a.data = crlfLines(a.data);
            a.fileName = fromC(g_mime_part_get_filename(GMIME_PART(object)));
        } else {
            return;
        }
        if (a.contentType.startsWith(u"multipart/")) // a multipart GMime could not split
            a.contentType = QStringLiteral("application/octet-stream");
        a.fileName = cleanFileName(a.fileName);
        if (a.fileName.trimmed().isEmpty())
            a.fileName = fallbackName(a.contentType);
        msg->attachments.append(a);
    }

    void takeBody(GMimeObject* object, const QString& type)
    {
        haveBody = true;
        bodyText = partText(GMIME_PART(object));
        msg->contentType = type;
    }

    // The text/plain alternative, else text/html, else the first that can be shown.
    void walkAlternative(GMimeMultipart* mp)
    {
        const int n = g_mime_multipart_get_count(mp);
        GMimeObject* pick = nullptr;
        for (const char* want : {"text/plain", "text/html"}) {
            for (int i = 0; i < n && !pick; ++i) {
                GMimeObject* child = g_mime_multipart_get_part(mp, i);
                if (GMIME_IS_PART(child) && mimeTypeOf(child) == QLatin1String(want) &&
                    !isAttachmentPart(child))
                    pick = child;
            }
        }
        if (!pick && n > 0)
            pick = g_mime_multipart_get_part(mp, n - 1);
        if (pick)
            walk(pick);
    }

    void walk(GMimeObject* object)
    {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* mp = GMIME_MULTIPART(object);
            boundaries.append(QByteArray(g_mime_multipart_get_boundary(mp)));
            walkMultipart(mp);
            boundaries.removeLast();
            return;
        }
        walkLeaf(object);
    }

    void walkMultipart(GMimeMultipart* mp)
    {
        if (mimeTypeOf(GMIME_OBJECT(mp)) == u"multipart/alternative" && !haveBody) {
            walkAlternative(mp);
            return;
        }
        const int n = g_mime_multipart_get_count(mp);
        if (n == 0 && !haveBody) {
            // No part found (boundary missing or wrong): show the text as it stands.
            haveBody = true;
            bodyText = decodeUnknown(QByteArray(g_mime_multipart_get_prologue(mp)) +
                                     QByteArray(g_mime_multipart_get_epilogue(mp)));
            return;
        }
        for (int i = 0; i < n; ++i)
            walk(g_mime_multipart_get_part(mp, i));
    }

    void walkLeaf(GMimeObject* object)
    {
        const QString type = mimeTypeOf(object);
        if (GMIME_IS_PART(object) && type.startsWith(u"text/") && !isAttachmentPart(object)) {
            if (!haveBody && (type == u"text/plain" || type == u"text/html")) {
                takeBody(object, type);
                return;
            }
            if (haveBody && type == u"text/plain") {
                // A further inline text part (a list footer, say) is shown with the body.
                if (!bodyText.isEmpty() && !bodyText.endsWith(u'\n'))
                    bodyText += u'\n';
                bodyText += partText(GMIME_PART(object));
                return;
            }
        }
        addAttachment(object);
    }
};

bool isUuLine(const QString& line)
{
    if (line.isEmpty())
        return false;
    const ushort first = line.at(0).unicode();
    if (first == '`')
        return true;
    if (first < 32 || first > 32 + 45)
        return false;
    const int bytes = first - 32;
    const int chars = (bytes + 2) / 3 * 4;
    if (line.size() < 1 + chars)
        return false;
    for (int i = 1; i <= chars; ++i) {
        const ushort c = line.at(i).unicode();
        if (c < 32 || c > 96)
            return false;
    }
    return true;
}

// "begin 644 name" ... "end": returns the name, or a null string when the line opens no block.
QString uuBeginName(const QString& line)
{
    if (!line.startsWith(u"begin "))
        return QString();
    qsizetype i = 6;
    qsizetype digits = 0;
    while (i < line.size() && line.at(i) >= u'0' && line.at(i) <= u'7') {
        ++i;
        ++digits;
    }
    if (digits < 3 || digits > 4 || i >= line.size() || line.at(i) != u' ')
        return QString();
    const QString name = line.mid(i + 1);
    // A line break inside the name (a lone CR) would not survive writing.
    QString cleaned = name;
    cleaned.replace(u'\r', u' ');
    return cleaned.trimmed().isEmpty() ? QString() : cleaned;
}

QByteArray uuDecode(const QStringList& lines, qsizetype from, qsizetype to)
{
    QByteArray encoded;
    for (qsizetype i = from; i < to; ++i) {
        encoded += lines.at(i).toLatin1();
        encoded += '\n';
    }
    encoded += "end\n";
    QByteArray out(encoded.size(), Qt::Uninitialized);
    int state = GMIME_UUDECODE_STATE_BEGIN;
    guint32 save = 0;
    const size_t n = g_mime_encoding_uudecode_step(
        reinterpret_cast<const unsigned char*>(encoded.constData()), size_t(encoded.size()),
        reinterpret_cast<unsigned char*>(out.data()), &state, &save);
    out.truncate(qsizetype(n));
    return out;
}

// Moves uuencoded blocks out of the body into attachments; true when any was found.
bool extractUuBlocks(TmsMessage* msg)
{
    QStringList& lines = msg->body;
    const qsizetype n = lines.size();
    // Index of the next "end" line at or after each line, so a run of unmatched "begin"
    // lines stays linear.
    std::vector<qsizetype> nextEnd(size_t(n) + 1, -1);
    for (qsizetype i = n - 1; i >= 0; --i)
        nextEnd[size_t(i)] =
            (lines.at(i) == u"end" || lines.at(i) == u"end\r") ? i : nextEnd[size_t(i) + 1];
    QStringList kept;
    bool found = false;
    qsizetype i = 0;
    while (i < n) {
        const QString name = uuBeginName(lines.at(i));
        const qsizetype end = name.isNull() ? -1 : nextEnd[size_t(i) + 1];
        bool block = end > i;
        if (block) {
            for (qsizetype k = i + 1; k < end && block; ++k)
                block = isUuLine(lines.at(k));
        }
        if (!block) {
            kept.append(lines.at(i));
            ++i;
            continue;
        }
        MailAttachment a;
        a.fileName = cleanFileName(name);
        a.data = uuDecode(lines, i + 1, end);
        const QString type =
            QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
        a.contentType = type.isEmpty() || type == u"application/x-zerosize"
                            ? QStringLiteral("application/octet-stream")
                            : type;
        msg->attachments.append(a);
        found = true;
        i = end + 1;
    }
    if (found)
        lines = kept;
    return found;
}

// The mailboxes of a list, a group's members in its place; group set when there was one.
void flattenAddresses(InternetAddressList* list, QList<MailAddress>* out, bool* group)
{
    if (!list)
        return;
    const int n = internet_address_list_length(list);
    for (int i = 0; i < n; ++i) {
        InternetAddress* ia = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(ia)) {
            *group = true;
            flattenAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(ia)), out,
                             group);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(ia)) {
            MailAddress a;
            a.name = headerText(internet_address_get_name(ia)).trimmed();
            a.address = headerText(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)));
            out->append(a);
        }
    }
}

// The address header's text with every empty address "<>" (outside quoted strings and
// comments) given the stand-in address: GMime drops a mailbox without an address together
// with its name, and delivery reports come from "MAILER DAEMON <>". entries counts the
// header's entries, the non-blank runs between commas outside quotes, comments and angle
// brackets, so a reader can tell whether GMime took them all.
QByteArray standInEmptyAddresses(const QByteArray& raw, const QByteArray& standIn, int* entries)
{
    QByteArray out;
    out.reserve(raw.size() + standIn.size());
    bool inEntry = false;
    const qsizetype n = raw.size();
    qsizetype i = 0;
    // A quoted string, from its opening quote; an unclosed one runs to the end.
    auto copyQuoted = [&] {
        out += raw.at(i++);
        while (i < n) {
            const char c = raw.at(i++);
            out += c;
            if (c == '\\' && i < n)
                out += raw.at(i++);
            else if (c == '"')
                return;
        }
    };
    // A comment, from its opening parenthesis; comments nest.
    auto copyComment = [&] {
        int depth = 0;
        while (i < n) {
            const char c = raw.at(i++);
            out += c;
            if (c == '\\' && i < n)
                out += raw.at(i++);
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                return;
        }
    };
    while (i < n) {
        const char c = raw.at(i);
        if (c == '"' || c == '(') {
            inEntry = true;
            if (c == '"')
                copyQuoted();
            else
                copyComment();
            continue;
        }
        if (c == '<') {
            inEntry = true;
            const qsizetype close = raw.indexOf('>', i + 1);
            if (close < 0) {
                out.append(raw.constData() + i, n - i);
                break;
            }
            if (raw.mid(i + 1, close - i - 1).trimmed().isEmpty())
                out += '<' + standIn + '>';
            else
                out.append(raw.constData() + i, close + 1 - i);
            i = close + 1;
            continue;
        }
        if (c == ',') {
            if (inEntry)
                ++*entries;
            inEntry = false;
        } else if (c != ' ' && c != '\t') {
            inEntry = true;
        }
        out += c;
        ++i;
    }
    if (inEntry)
        ++*entries;
    return out;
}

// Reads the addresses of one address header (its raw text) into out; true when they are
// all there is to it: no group, and every entry read as a mailbox. A name with the empty
// address "<>" reads as that name without an address.
bool readAddressHeader(const QByteArray& raw, QList<MailAddress>* out)
{
    QByteArray standIn = "empty-address@stand-in.invalid";
    for (int k = 2; raw.contains(standIn); ++k)
        standIn = "empty-address-" + QByteArray::number(k) + "@stand-in.invalid";
    int entries = 0;
    const QByteArray text = standInEmptyAddresses(base64WordsAsQ(raw), standIn, &entries);
    GRef<InternetAddressList> list(internet_address_list_parse(parserOptions(), text.constData()));
    const qsizetype before = out->size();
    bool group = false;
    flattenAddresses(list.get(), out, &group);
    for (qsizetype i = before; i < out->size(); ++i) {
        if ((*out)[i].address == QLatin1String(standIn))
            (*out)[i].address.clear();
    }
    return !group && out->size() - before == entries;
}

// A header's raw value on one line: the line breaks of its folds taken out, trimmed.
QByteArray unfoldedRaw(const char* raw)
{
    QByteArray text(raw ? raw : "");
    text.replace('\r', "").replace('\n', "");
    return text.trimmed();
}

// Every header line of the text's header block, unfolded (the line break and the
// indentation of a continuation become one space), undecoded.
QStringList rawHeaderLines(const QByteArray& text)
{
    QStringList out;
    const char* p = text.constData();
    const qsizetype n = text.size();
    qsizetype pos = 0;
    QByteArray current;
    bool have = false;
    while (pos < n) {
        qsizetype eol = text.indexOf('\n', pos);
        if (eol < 0)
            eol = n;
        qsizetype lineEnd = eol;
        if (lineEnd > pos && p[lineEnd - 1] == '\r')
            --lineEnd;
        if (lineEnd == pos)
            break; // the empty line that ends the header block
        if ((p[pos] == ' ' || p[pos] == '\t') && have) {
            qsizetype s = pos;
            while (s < lineEnd && (p[s] == ' ' || p[s] == '\t'))
                ++s;
            current += ' ';
            current.append(p + s, lineEnd - s);
        } else {
            if (have)
                out.append(decodeUnknown(current));
            current = QByteArray(p + pos, lineEnd - pos);
            have = true;
        }
        pos = eol + 1;
    }
    if (have)
        out.append(decodeUnknown(current));
    return out;
}

// ---- writing ----

GMimeObject* textPart(const QString& type, const QStringList& lines)
{
    QByteArray text;
    bool longLines = false;
    for (const QString& line : lines) {
        const QByteArray l = line.toUtf8();
        if (l.size() > 76)
            longLines = true;
        text += l;
        text += '\n';
    }
    const QByteArray subtype = type.section(u'/', 1).toLatin1();
    GMimeTextPart* part =
        g_mime_text_part_new_with_subtype(subtype.isEmpty() ? "plain" : subtype.constData());
    // Our own bytes, always UTF-8 (set_text would pick a narrower charset of its own).
    GRef<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(text.constData(), size_t(text.size())));
    GRef<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part), wrapper.get());
    g_mime_text_part_set_charset(part, "utf-8");
    g_mime_part_set_content_encoding(GMIME_PART(part), longLines || !isAscii(text)
                                                           ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
                                                           : GMIME_CONTENT_ENCODING_7BIT);
    return GMIME_OBJECT(part);
}

GMimeObject* attachmentPart(const MailAttachment& a)
{
    QByteArray type = a.contentType.trimmed().toLower().toLatin1();
    // A multipart type would make the reader look for parts in the encoded data.
    if (!validMediaType(a.contentType.trimmed()) || type.startsWith("multipart/"))
        type = "application/octet-stream";
    if (isMessageType(type)) {
        // A nested message goes in as it stands: base64 is not allowed for it.
        GMimePart* part = g_mime_part_new_with_type("message", type.constData() + 8);
        GRef<GMimeStream> stream(
            g_mime_stream_mem_new_with_buffer(a.data.constData(), size_t(a.data.size())));
        GRef<GMimeDataWrapper> wrapper(
            g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
        g_mime_part_set_content(part, wrapper.get());
        g_mime_part_set_content_encoding(part, isAscii(a.data) ? GMIME_CONTENT_ENCODING_7BIT
                                                               : GMIME_CONTENT_ENCODING_8BIT);
        g_mime_object_set_disposition(GMIME_OBJECT(part), "attachment");
        if (!a.fileName.trimmed().isEmpty())
            g_mime_object_set_content_disposition_parameter(
                GMIME_OBJECT(part), "filename", oneLine(a.fileName.toUtf8()).trimmed().constData());
        return GMIME_OBJECT(part);
    }
    GRef<GMimeContentType> ct(g_mime_content_type_parse(parserOptions(), type.constData()));
    GMimePart* part = g_mime_part_new_with_type(g_mime_content_type_get_media_type(ct.get()),
                                                g_mime_content_type_get_media_subtype(ct.get()));
    GRef<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(a.data.constData(), size_t(a.data.size())));
    GRef<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    g_mime_object_set_disposition(GMIME_OBJECT(part), "attachment");
    if (!a.fileName.trimmed().isEmpty()) {
        g_mime_part_set_filename(part, oneLine(a.fileName.toUtf8()).trimmed().constData());
        // RFC 2231 names in UTF-8 like every other text we write.
        GMimeContentDisposition* cd = g_mime_object_get_content_disposition(GMIME_OBJECT(part));
        if (GMimeParam* p = cd ? g_mime_param_list_get_parameter(
                                     g_mime_content_disposition_get_parameters(cd), "filename")
                               : nullptr)
            g_mime_param_set_charset(p, "UTF-8");
        GMimeContentType* ct2 = g_mime_object_get_content_type(GMIME_OBJECT(part));
        if (GMimeParam* p = ct2 ? g_mime_param_list_get_parameter(
                                      g_mime_content_type_get_parameters(ct2), "name")
                                : nullptr)
            g_mime_param_set_charset(p, "UTF-8");
    }
    return GMIME_OBJECT(part);
}

QByteArray uuEncode(const QByteArray& data)
{
    QByteArray out(qsizetype(data.size()) * 2 + 256, Qt::Uninitialized);
    unsigned char uubuf[60];
    int state = 0;
    guint32 save = 0;
    const size_t n = g_mime_encoding_uuencode_close(
        reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()),
        reinterpret_cast<unsigned char*>(out.data()), uubuf, &state, &save);
    out.truncate(qsizetype(n));
    return out;
}

QByteArray objectBytes(GMimeObject* object)
{
    GRef<GMimeStream> mem(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, formatOptions(), mem.get());
    return streamBytes(mem.get());
}

} // namespace

void TmsMessage::clear()
{
    from = MailAddress();
    to.clear();
    cc.clear();
    bcc.clear();
    subject.clear();
    date.clear();
    returnReceipt = false;
    priority = Priority::Normal;
    extraHeaders.clear();
    body.clear();
    attachments.clear();
    contentType = QStringLiteral("text/plain");
    encoding = Encoding::Mime;
    m_headerLines.clear();
    m_keptFrom = m_keptTo = m_keptCc = m_keptBcc = KeptAddressHeader();
}

void TmsMessage::loadFromBytes(const QByteArray& text)
{
    clear();
    m_headerLines = rawHeaderLines(text);

    GRef<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(text.constData(), size_t(text.size())));
    GRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GRef<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), parserOptions()));
    if (!message) {
        body = splitLines(decodeUnknown(text));
        if (extractUuBlocks(this))
            encoding = Encoding::UU;
        return;
    }

    GMimeObject* top = GMIME_OBJECT(message.get());
    GMimeHeaderList* headers = g_mime_object_get_header_list(top);
    const int count = headers ? g_mime_header_list_get_count(headers) : 0;
    // The address headers as they came: read here, and kept when the fields cannot hold them.
    static const char* const addressNames[] = {"From", "To", "CC", "BCC"};
    QList<QByteArray> addressRaw[4];
    for (int i = 0; i < count; ++i) {
        GMimeHeader* h = g_mime_header_list_get_header_at(headers, i);
        for (int k = 0; k < 4; ++k) {
            if (qstricmp(g_mime_header_get_name(h), addressNames[k]) != 0)
                continue;
            // Read in the form it is stored in, should it be kept: UTF-8.
            const QByteArray raw =
                decodeUnknown(unfoldedRaw(g_mime_header_get_raw_value(h))).toUtf8();
            if (!raw.isEmpty())
                addressRaw[k].append(raw);
        }
    }
    fixBase64Words(top);
    bool uuMarked = false;
    for (int i = 0; i < count; ++i) {
        GMimeHeader* h = g_mime_header_list_get_header_at(headers, i);
        const QByteArray name(g_mime_header_get_name(h));
        const QString value = headerText(g_mime_header_get_value(h)).trimmed();
        if (qstricmp(name.constData(), "Return-Receipt-To") == 0) {
            returnReceipt = true;
        } else if (qstricmp(name.constData(), "X-Priority") == 0) {
            if (value.startsWith(u'1') || value.startsWith(u'2'))
                priority = Priority::High;
            else if (value.startsWith(u'4') || value.startsWith(u'5'))
                priority = Priority::Low;
        } else if (qstricmp(name.constData(), "X-Encoding") == 0) {
            uuMarked = value.compare(u"UU", Qt::CaseInsensitive) == 0;
        } else if (!isOwnHeader(name) && validFieldName(name)) {
            if (qstricmp(name.constData(), "Date") == 0 && date.isNull())
                date = value;
            extraHeaders.append({name, value});
        }
    }

    QList<MailAddress> senders;
    QList<MailAddress>* lists[] = {&senders, &to, &cc, &bcc};
    KeptAddressHeader* kept[] = {&m_keptFrom, &m_keptTo, &m_keptCc, &m_keptBcc};
    for (int k = 0; k < 4; ++k) {
        bool whole = true;
        for (const QByteArray& raw : std::as_const(addressRaw[k]))
            whole = readAddressHeader(raw, lists[k]) && whole;
        if (k == 0) {
            if (!senders.isEmpty())
                from = senders.first();
            // One sender is all the field holds, and "<>" without a name would be none.
            whole = whole && senders.size() <= 1 && from != MailAddress();
        }
        if (whole)
            continue;
        for (const QByteArray& raw : std::as_const(addressRaw[k]))
            kept[k]->texts.append(QString::fromUtf8(raw));
        kept[k]->read = k == 0 ? QList<MailAddress>{from} : *lists[k];
    }
    subject = headerText(g_mime_message_get_subject(message.get()));

    GMimeObject* part = g_mime_message_get_mime_part(message.get());
    Reader reader;
    reader.msg = this;
    reader.text = &text;
    if (part) {
        if (GMIME_IS_PART(part) && !GMIME_IS_MULTIPART(part) &&
            mimeTypeOf(part).startsWith(u"text/")) {
            // A one-part text message is the body whatever its disposition says.
            reader.takeBody(part, mimeTypeOf(part));
        } else {
            reader.walk(part);
        }
    }
    body = splitLines(reader.bodyText);
    const bool single = part && !GMIME_IS_MULTIPART(part);
    if (extractUuBlocks(this) && single)
        uuMarked = true;
    if (uuMarked)
        encoding = Encoding::UU;
}

bool TmsMessage::loadFromFile(const QString& path, QString* error)
{
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    loadFromBytes(text);
    return true;
}

QByteArray TmsMessage::toBytes(bool withBcc) const
{
    ensureGMime();
    QByteArray out;
    // A kept header goes out as it came, under our label.
    auto writeKept = [&out](const char* label, const KeptAddressHeader& kept,
                            const QList<MailAddress>& now) {
        if (kept.texts.isEmpty() || kept.read != now)
            return false;
        for (const QString& text : kept.texts)
            out += foldLine(paddedLabel(label) + oneLine(text.toUtf8()), qstrlen(label) + 1);
        return true;
    };
    if (!writeKept("From", m_keptFrom, {from}) && from != MailAddress())
        out += paddedLabel("From") + formatAddress(from) + "\r\n";
    if (!writeKept("To", m_keptTo, to))
        writeAddressLines(out, "To", to);
    if (!writeKept("CC", m_keptCc, cc))
        writeAddressLines(out, "CC", cc);
    if (withBcc && !writeKept("BCC", m_keptBcc, bcc))
        writeAddressLines(out, "BCC", bcc);
    if (returnReceipt)
        out += "Return-Receipt-To: <" + oneLine(from.address.trimmed().toUtf8()) + ">\r\n";
    if (priority == Priority::High)
        out += "X-Priority: 1\r\n";
    else if (priority == Priority::Low)
        out += "X-Priority: 5\r\n";

    bool dateWritten = false;
    auto writeDate = [&](const QByteArray& name, const QString& fallback, bool entry) {
        const QString value = date.isEmpty() ? fallback : date;
        if (!value.isEmpty() || entry)
            writeHeader(out, name, value);
        dateWritten = true;
    };
    bool hasDateEntry = false;
    for (const auto& h : extraHeaders) {
        if (qstricmp(h.first.constData(), "Date") == 0)
            hasDateEntry = true;
    }
    if (!hasDateEntry)
        writeDate("Date", QString(), false);
    for (const auto& h : extraHeaders) {
        if (!validFieldName(h.first) || isOwnHeader(h.first))
            continue;
        if (qstricmp(h.first.constData(), "Date") == 0 && !dateWritten) {
            writeDate(h.first, h.second, true);
            continue;
        }
        writeHeader(out, h.first, h.second);
    }
    if (!subject.isEmpty())
        writeHeader(out, "Subject", subject);

    const QString bodyType = contentType.startsWith(u"text/", Qt::CaseInsensitive)
                                 ? contentType.toLower()
                                 : QStringLiteral("text/plain");
    if (encoding == Encoding::UU) {
        out += "X-Encoding: UU\r\n";
        QByteArray text;
        for (const QString& line : body) {
            text += line.toUtf8();
            text += "\r\n";
        }
        for (const MailAttachment& a : attachments) {
            QByteArray name = oneLine(a.fileName.toUtf8()).trimmed();
            if (name.isEmpty())
                name = "attachment";
            text += "begin 644 " + name + "\r\n";
            QByteArray encoded = uuEncode(a.data);
            encoded.replace("\n", "\r\n");
            text += encoded;
            text += "end\r\n";
        }
        bool plain = isAscii(text);
        for (const QString& line : body) {
            if (line.size() > 76)
                plain = false;
        }
        if (plain) {
            out += "\r\n";
            out += text;
        } else {
            out += "Mime-Version: 1.0\r\n";
            QStringList lines;
            lines.reserve(body.size());
            for (const QByteArray& l : text.split('\n'))
                lines.append(QString::fromUtf8(l.endsWith('\r') ? l.chopped(1) : l));
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            GRef<GMimeObject> part(textPart(bodyType, lines));
            out += objectBytes(part.get());
        }
    } else {
        out += "Mime-Version: 1.0\r\n";
        GRef<GMimeObject> text(textPart(bodyType, body));
        if (attachments.isEmpty()) {
            out += objectBytes(text.get());
        } else {
            GRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
            g_mime_multipart_add(mixed.get(), text.get());
            QCryptographicHash hash(QCryptographicHash::Sha1);
            for (const QString& line : body)
                hash.addData(line.toUtf8());
            for (const MailAttachment& a : attachments) {
                GRef<GMimeObject> part(attachmentPart(a));
                g_mime_multipart_add(mixed.get(), part.get());
                hash.addData(oneLine(a.fileName.toUtf8()).trimmed());
                hash.addData(a.data);
            }
            // A boundary drawn from the content keeps a rewrite byte for byte the same.
            const QByteArray boundary = "=_vumo_" + hash.result().toHex();
            g_mime_multipart_set_boundary(mixed.get(), boundary.constData());
            out += objectBytes(GMIME_OBJECT(mixed.get()));
        }
    }
    if (withBcc)
        m_headerLines = rawHeaderLines(out);
    return out;
}

bool TmsMessage::saveToFile(const QString& path, QString* error) const
{
    const QByteArray text = toBytes(true);
    QSaveFile file(path);
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // The file holds the user's mail: owner only.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    if (file.write(text) != text.size() || !file.flush())
        return fail(file.errorString());
    if (::fsync(file.handle()) != 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The rename itself reaches the disk only with the folder.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

QStringList TmsMessage::headerLines() const
{
    return m_headerLines;
}

QDateTime TmsMessage::dateTime() const
{
    const QByteArray text = date.trimmed().toUtf8();
    if (text.isEmpty())
        return QDateTime();
    ensureGMime();
    GDateTime* parsed = g_mime_utils_header_decode_date(text.constData());
    if (!parsed)
        return QDateTime();
    const qint64 secs = g_date_time_to_unix(parsed);
    g_date_time_unref(parsed);
    return QDateTime::fromSecsSinceEpoch(secs).toLocalTime();
}

QString TmsMessage::formatDate(const QDateTime& when)
{
    if (!when.isValid())
        return QString();
    ensureGMime();
    const QDateTime local = when.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    GTimeZone* tz = g_time_zone_new_offset(local.offsetFromUtc());
    GDateTime* gdt =
        g_date_time_new(tz, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    g_time_zone_unref(tz);
    if (!gdt)
        return QString();
    GString_ text(g_mime_utils_header_format_date(gdt));
    g_date_time_unref(gdt);
    return fromC(text.get());
}

QString mailFileName(qint64 recordNum)
{
    return QString::asprintf("jm%.6lld", static_cast<long long>(recordNum));
}

} // namespace vumo
