#include "words/findreplace.h"

#include "core/messages.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <vector>

namespace vumo
{

namespace
{

// Without Match Case every character is compared by its simple case folding, one UTF-16
// character (or surrogate pair) for one, so positions in the folded text are document
// positions. A character whose folding would need another length is compared as it is.
QString folded(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    QChar* d = out.data();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i].unicode();
        if (u < 0x80) {
            d[i] = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && s[i + 1].isLowSurrogate()) {
            const char32_t f = QChar::toCaseFolded(QChar::surrogateToUcs4(u, s[i + 1].unicode()));
            const bool pair = QChar::requiresSurrogates(f);
            d[i] = pair ? QChar(QChar::highSurrogate(f)) : s[i];
            d[i + 1] = pair ? QChar(QChar::lowSurrogate(f)) : s[i + 1];
            ++i;
        } else {
            const char32_t f = QChar::toCaseFolded(char32_t(u));
            d[i] = QChar::requiresSurrogates(f) ? s[i] : QChar(char16_t(f));
        }
    }
    return out;
}

// The text as compared: folded without Match Case.
QString comparable(const QString& s, const FindOptions& o)
{
    return o.matchCase ? s : folded(s);
}

bool endsWord(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case 0x2029: // paragraph separator in the document text
    case 0x2028: // line break
    case u'\n':
    case u'\r':
    case 0xfdd0: // a frame (table) begins or ends: a new paragraph follows
    case 0xfdd1:
        return true;
    default:
        return false;
    }
}

// Finds occurrences in the whole text. A Replace All runs on the text as it was before any
// replacement; `before`/`after` then say what a replacement left next to a position.
class Finder
{
public:
    struct Edge {
        qsizetype pos = -1;
        bool boundary = false;
    };

    // `text` and `needle` as compared (see comparable()).
    Finder(QStringView text, QStringView needle, const FindOptions& o)
        : m_text(text), m_needle(needle), m_whole(o.wholeWord)
    {
    }

    // The first occurrence starting at or after `from`, or -1.
    qsizetype down(qsizetype from) const
    {
        for (qsizetype i = from; i <= m_text.size();) {
            i = m_text.indexOf(m_needle, i);
            if (i < 0)
                return -1;
            if (isWord(i))
                return i;
            ++i;
        }
        return -1;
    }

    // The last occurrence ending at or before `end`, or -1.
    qsizetype up(qsizetype end) const
    {
        for (qsizetype from = end - m_needle.size(); from >= 0;) {
            const qsizetype i = m_text.lastIndexOf(m_needle, from);
            if (i < 0)
                return -1;
            if (isWord(i))
                return i;
            from = i - 1;
        }
        return -1;
    }

    bool boundaryBefore(qsizetype start) const
    {
        if (start == before.pos)
            return before.boundary;
        return start == 0 || endsWord(m_text[start - 1]);
    }

    bool boundaryAfter(qsizetype end) const
    {
        if (end == after.pos)
            return after.boundary;
        return end == m_text.size() || endsWord(m_text[end]);
    }

    Edge before;
    Edge after;

private:
    bool isWord(qsizetype start) const
    {
        return !m_whole || (boundaryBefore(start) && boundaryAfter(start + m_needle.size()));
    }

    QStringView m_text;
    QStringView m_needle;
    bool m_whole;
};

QWidget* parentFor(QTextEdit* editor, QWidget* messageParent)
{
    return messageParent ? messageParent : editor;
}

void showNotFound(QTextEdit* editor, const QString& findText, const FindOptions& options,
                  QWidget* messageParent)
{
    msg::message(parentFor(editor, messageParent), notFoundText(findText, options));
    if (options.searchUp)
        editor->setFocus();
}

void selectMatch(QTextEdit* editor, QTextCursor& c, qsizetype start, qsizetype length)
{
    c.setPosition(int(start));
    c.setPosition(int(start + length), QTextCursor::KeepAnchor);
    editor->setFocus();
    editor->setTextCursor(c);
    editor->ensureCursorVisible();
}

// Step 1: "Start at Top" puts the caret at the top, once.
void applyStartAtTop(QTextCursor& c, FindOptions& options)
{
    if (options.startAtTop) {
        c.setPosition(0);
        options.startAtTop = false;
    }
}

} // namespace

bool sameFindText(const QString& a, const QString& b, const FindOptions& options)
{
    return a.size() == b.size() && comparable(a, options) == comparable(b, options);
}

QString notFoundText(const QString& findText, const FindOptions& options)
{
    const QString shown = options.matchCase ? findText : findText.toLower();
    return QLatin1Char('"') + shown +
           (options.searchUp ? QStringLiteral("\" not found")
                             : QStringLiteral("\" cannot be found"));
}

bool findStep(QTextEdit* editor, const QString& findText, const QString* replacement,
              FindOptions& options, QWidget* messageParent)
{
    if (findText.isEmpty())
        return false;
    QTextCursor c = editor->textCursor();
    applyStartAtTop(c, options);

    qsizetype from = c.selectionStart();
    const bool isOccurrence = c.hasSelection() && sameFindText(c.selectedText(), findText, options);
    if (replacement && isOccurrence) {
        c.insertText(*replacement);
        // Down goes on after the replacement, up before it.
        from = options.searchUp ? from : c.position();
    } else if (!options.searchUp && isOccurrence) {
        from = c.selectionEnd();
        c.clearSelection();
        c.setPosition(int(from));
    }

    const QString text = comparable(editor->document()->toRawText(), options);
    const QString needle = comparable(findText, options);
    const Finder finder(text, needle, options);
    const qsizetype at = options.searchUp ? finder.up(from) : finder.down(from);
    if (at < 0) {
        editor->setTextCursor(c);
        showNotFound(editor, findText, options, messageParent);
        return false;
    }
    selectMatch(editor, c, at, findText.size());
    return true;
}

int replaceAll(QTextEdit* editor, const QString& findText, const QString& replaceText,
               FindOptions& options, QWidget* messageParent)
{
    if (findText.isEmpty())
        return 0;
    QTextCursor c = editor->textCursor();
    applyStartAtTop(c, options);

    // Where the repeated steps would replace, worked out on the text before any change: each
    // step searches from the edge of its replacement away from it, so the text it searches is
    // the original one; only a whole-word test next to that edge sees the replacement.
    const QString text = comparable(editor->document()->toRawText(), options);
    const QString needle = comparable(findText, options);
    Finder finder(text, needle, options);
    const qsizetype n = findText.size();
    const bool up = options.searchUp;
    std::vector<qsizetype> starts;
    auto replacedAt = [&](qsizetype start) {
        starts.push_back(start);
        if (up) {
            const bool b = replaceText.isEmpty() ? finder.boundaryAfter(start + n)
                                                 : endsWord(replaceText.front());
            finder.after = {start, b};
        } else {
            const bool b =
                replaceText.isEmpty() ? finder.boundaryBefore(start) : endsWord(replaceText.back());
            finder.before = {start + n, b};
        }
    };

    qsizetype from = c.selectionStart();
    if (c.hasSelection() && sameFindText(c.selectedText(), findText, options)) {
        replacedAt(from);
        from = up ? from : from + n;
    }
    for (;;) {
        const qsizetype at = up ? finder.up(from) : finder.down(from);
        if (at < 0)
            break;
        replacedAt(at);
        from = up ? at : at + n;
    }

    if (!starts.empty()) {
        // From the end of the document backwards, so the positions still to do stay valid.
        c.beginEditBlock();
        const auto replaceOne = [&](qsizetype start) {
            c.setPosition(int(start));
            c.setPosition(int(start + n), QTextCursor::KeepAnchor);
            c.insertText(replaceText);
        };
        if (up) {
            for (const qsizetype s : starts)
                replaceOne(s);
        } else {
            for (auto it = starts.rbegin(); it != starts.rend(); ++it)
                replaceOne(*it);
        }
        c.endEditBlock();
        // The caret ends where the last step left it: after its replacement. Going down the
        // replacements before it have moved it; going up it is the first one.
        const qsizetype grow = replaceText.size() - n;
        const qsizetype last = starts.back();
        const qsizetype moved = up ? 0 : grow * qsizetype(starts.size() - 1);
        c.setPosition(int(last + moved + replaceText.size()));
    }
    editor->setTextCursor(c);
    showNotFound(editor, findText, options, messageParent);
    return int(starts.size());
}

} // namespace vumo
