#include "words/vumorichedit.h"

#include "core/messages.h"
#include "core/printing.h"
#include "words/rtf.h"
#include "words/textcodec.h"

#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QUrl>

#include <memory>

namespace vumo
{

TMargin::TMargin(QObject* parent) : QObject(parent) {}

void TMargin::recompute()
{
    const int v[4] = {m_top, m_bottom, m_left, m_right};
    for (int i = 0; i < 4; ++i)
        m_twips[i] =
            m_units == muInches ? int(qint64(v[i]) * 1440 / 1000) : int(qint64(v[i]) * 57 / 100);
}

void TMargin::setTop(int v)
{
    m_top = v;
    recompute();
}
void TMargin::setBottom(int v)
{
    m_bottom = v;
    recompute();
}
void TMargin::setLeft(int v)
{
    m_left = v;
    recompute();
}
void TMargin::setRight(int v)
{
    m_right = v;
    recompute();
}

void TMargin::setUnits(TMeasurementUnits u)
{
    if (u == m_units)
        return;
    auto conv = [u](int v) {
        return u == muMillimeters ? int(qint64(v) * 254 / 100) : int(qint64(v) * 100 / 254);
    };
    m_top = conv(m_top);
    m_bottom = conv(m_bottom);
    m_left = conv(m_left);
    m_right = conv(m_right);
    m_units = u;
}

QMarginsF TMargin::inches() const
{
    return QMarginsF(m_twips[2], m_twips[0], m_twips[3], m_twips[1]) / 1440.0;
}

bool printWithMargins(const QTextDocument* doc, QPrinter* printer, const TMargin* margins)
{
    return printWithMargins(doc, printer, margins->inches());
}

bool printOnDefaultPrinter(QWidget* parent, const QTextDocument& doc, const QString& jobTitle,
                           double inches)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!defaultPrinterOrPdf(parent, &printer, jobTitle))
        return false;
    printWithMargins(&doc, &printer, QMarginsF(inches, inches, inches, inches));
    return reportPrinterError(parent, printer);
}

TvumoRichEdit::TvumoRichEdit(QWidget* parent) : QTextEdit(parent), m_margins(new TMargin(this))
{
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);
    setAcceptRichText(true);
    // Empty, the document holds no right-to-left text (see layoutHints).
    QTextOption o = document()->defaultTextOption();
    o.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(o);
    connect(document(), &QTextDocument::contentsChange, this, &TvumoRichEdit::layoutHints);
}

namespace
{

// Whether the text holds a character that makes a paragraph right-to-left when it is the
// first letter (what QTextBlock::textDirection() looks for).
bool holdsRightToLeft(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (c < 0x0590)
            continue; // no right-to-left letter comes before Hebrew
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        const QChar::Direction d = QChar::direction(c);
        if (d == QChar::DirR || d == QChar::DirAL)
            return true;
    }
    return false;
}

} // namespace

void TvumoRichEdit::layoutHints(int from, int, int added)
{
    if (m_reading)
        return;
    // A paragraph's layout forgets its shaping once laid out, so drawing the caret, moving it
    // or asking for its line shapes the whole paragraph again: a long one keeps it (at some 30
    // bytes a character) until its text changes.
    constexpr int Long = 4000;
    // Every change lays its whole paragraph out again, and most of that time goes on
    // shaping; past this length the document is drawn unshaped (no ligatures, kerning from
    // the font's kerning table only), which halves the time a key press takes.
    constexpr int VeryLong = 50000;
    // Every change also moves each paragraph after it, asking each for its direction: with
    // no right-to-left letter anywhere every answer is left to right, and saying so for the
    // whole document spares the search of each paragraph's text.
    QTextDocument* doc = document();
    bool veryLong = false;
    const QTextBlock last = doc->findBlock(from + added);
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
        if (b.length() > Long && !b.layout()->cacheEnabled())
            b.layout()->setCacheEnabled(true);
        veryLong = veryLong || b.length() > VeryLong;
        if (b == last)
            break;
    }
    const bool whole = from == 0 && from + added >= doc->characterCount() - 1;
    bool rightToLeft = false;
    if (!m_autoDirection || whole) {
        // What a key press adds is read a character at a time; more, with the whole text in
        // one copy (a cursor's selected text costs several).
        constexpr int FewCharacters = 64;
        if (added > FewCharacters) {
            rightToLeft = holdsRightToLeft(doc->toRawText());
        } else {
            QString typed;
            for (int i = from; i < from + added; ++i)
                typed += doc->characterAt(i);
            rightToLeft = holdsRightToLeft(typed);
        }
    }
    // A document read or cleared as a whole is looked at anew; otherwise a hint, once
    // needed, stays.
    const bool unshaped = veryLong || (m_unshaped && !whole);
    const bool autoDirection = rightToLeft || (m_autoDirection && !whole);
    if (unshaped == m_unshaped && autoDirection == m_autoDirection)
        return;
    m_unshaped = unshaped;
    m_autoDirection = autoDirection;
    // Not while the document is telling of its change: both lay it all out again.
    QMetaObject::invokeMethod(this, &TvumoRichEdit::applyLayoutHints, Qt::QueuedConnection);
}

void TvumoRichEdit::applyLayoutHints()
{
    QFont f = font();
    const int others = f.styleStrategy() & ~QFont::PreferNoShaping;
    f.setStyleStrategy(QFont::StyleStrategy(m_unshaped ? others | QFont::PreferNoShaping : others));
    if (f.styleStrategy() != font().styleStrategy())
        setFont(f);
    QTextOption o = document()->defaultTextOption();
    const Qt::LayoutDirection d = m_autoDirection ? Qt::LayoutDirectionAuto : Qt::LeftToRight;
    if (o.textDirection() != d) {
        o.setTextDirection(d);
        document()->setDefaultTextOption(o);
    }
}

bool TvumoRichEdit::isModified() const
{
    return document()->isModified();
}
void TvumoRichEdit::setModified(bool on)
{
    document()->setModified(on);
}
bool TvumoRichEdit::isEmpty() const
{
    return document()->isEmpty();
}
void TvumoRichEdit::clearDocument()
{
    clear();
    document()->setProperty(rtf::UnkeptProperty, QVariant());
    document()->setProperty(rtf::SectionPartsProperty, QVariant());
}

int TvumoRichEdit::length() const
{
    return document()->characterCount() - 1;
}

QByteArray TvumoRichEdit::saveToBytes() const
{
    if (m_plain)
        return text::encodeText(toPlainText());
    return rtf::write(document());
}

void TvumoRichEdit::loadFromBytes(const QByteArray& bytes)
{
    const QFont font = currentFont();
    m_reading = true;
    if (m_plain || !rtf::read(bytes, document())) {
        clearDocument();
        QString t = text::decodeText(bytes);
        t.truncate(MaxLength);
        QTextCursor c(document());
        QTextCharFormat f;
        f.setFont(font);
        c.insertText(t, f);
    }
    if (length() > MaxLength) {
        QTextCursor c(document());
        c.setPosition(MaxLength);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    // One look at the whole document read, rather than one at each piece the reader adds.
    m_reading = false;
    layoutHints(0, 0, document()->characterCount() - 1);
    moveCursor(QTextCursor::Start);
    document()->clearUndoRedoStacks();
}

namespace
{

bool writeFile(const QString& path, const QByteArray& bytes, QString* errorText)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0 || !f.commit()) {
        if (errorText)
            *errorText = f.errorString();
        return false;
    }
    return true;
}

// The clipboard forms of rich text, most wanted first.
constexpr const char* RtfForms[] = {"text/rtf", "application/rtf", "text/richtext"};

// Qt's own forms of a selection and its RTF, each made only when asked for: a copy or a
// drag need not write all of them.
class SelectionMimeData : public QMimeData
{
public:
    SelectionMimeData(QMimeData* own, const QTextDocumentFragment& fragment,
                      const QTextDocument* source)
        : m_own(own), m_fragment(fragment), m_font(source->defaultFont()), m_source(source)
    {
    }

    QStringList formats() const override
    {
        QStringList out = m_own ? m_own->formats() : QStringList();
        if (!m_fragment.isEmpty())
            out << QLatin1String(RtfForms[0]);
        return out;
    }

protected:
    QVariant retrieveData(const QString& form, QMetaType type) const override
    {
        if (form == QLatin1String(RtfForms[0]) && !m_fragment.isEmpty()) {
            QTextDocument scratch;
            scratch.setDefaultFont(m_font);
            QTextCursor(&scratch).insertFragment(m_fragment);
            // The pictures stay with the editor's document, while it is there.
            if (m_source)
                rtf::copyPictures(m_source, &scratch);
            return rtf::write(&scratch);
        }
        if (m_own && m_own->hasFormat(form))
            return m_own->data(form);
        return QMimeData::retrieveData(form, type);
    }

private:
    std::unique_ptr<QMimeData> m_own;
    QTextDocumentFragment m_fragment;
    QFont m_font;
    QPointer<const QTextDocument> m_source;
};

} // namespace

bool TvumoRichEdit::saveToFile(const QString& path, QString* errorText) const
{
    return writeFile(path, saveToBytes(), errorText);
}

bool TvumoRichEdit::saveBackupToFile(const QString& path, QString* errorText) const
{
    const bool rich = m_plain && !rtf::plainTextLosses(document()).isEmpty();
    return writeFile(path, rich ? rtf::write(document()) : saveToBytes(), errorText);
}

bool TvumoRichEdit::loadFromFile(const QString& path, QString* errorText)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = f.errorString();
        return false;
    }
    loadFromBytes(f.readAll());
    return true;
}

void TvumoRichEdit::insertBytes(const QByteArray& bytes)
{
    if (!insertRtf(bytes)) {
        QString t = text::decodeText(bytes);
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        insertPlain(t);
    }
}

bool TvumoRichEdit::insertRtf(const QByteArray& bytes)
{
    if (!rtf::isRtf(bytes))
        return false;
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    c.beginEditBlock();
    rtf::insert(bytes, c);
    const int over = length() - MaxLength;
    if (over > 0) {
        // The end of what came in goes, never text that was there before.
        c.setPosition(qMax(start, c.position() - over), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.endEditBlock();
    setTextCursor(c);
    return true;
}

void TvumoRichEdit::insertPlain(QString text)
{
    QTextCursor c = textCursor();
    const int room = MaxLength - length() + int(c.selectionEnd() - c.selectionStart());
    text.truncate(qMax(0, room));
    c.insertText(text);
    setTextCursor(c);
}

int TvumoRichEdit::lineCount() const
{
    int n = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        n += qMax(1, b.layout() ? b.layout()->lineCount() : 1);
    return n;
}

int TvumoRichEdit::lineOfPosition(int pos) const
{
    // Runs on every change for the status bar: the paragraph is looked up once, since asking
    // each paragraph for its position costs a search of its own.
    QTextBlock at = document()->findBlock(pos);
    if (!at.isValid())
        at = document()->lastBlock();
    int n = 0;
    for (QTextBlock b = document()->begin(); b.isValid() && b != at; b = b.next())
        n += qMax(1, b.layout() ? b.layout()->lineCount() : 1);
    if (at.layout() && at.layout()->lineCount() > 0)
        n += qMax(0, at.layout()->lineForTextPosition(pos - at.position()).lineNumber());
    return n;
}

int TvumoRichEdit::lineStart(int line) const
{
    int n = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const int lines = qMax(1, b.layout() ? b.layout()->lineCount() : 1);
        if (line < n + lines) {
            if (b.layout() && b.layout()->lineCount() > 0)
                return b.position() + b.layout()->lineAt(line - n).textStart();
            return b.position();
        }
        n += lines;
    }
    return length();
}

void TvumoRichEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Insert && e->modifiers() == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        e->accept();
        return;
    }
    // Nothing more is taken once the document holds its maximum.
    if (!e->text().isEmpty() && length() >= MaxLength && !textCursor().hasSelection() &&
        e->key() != Qt::Key_Backspace && e->key() != Qt::Key_Delete) {
        e->accept();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

bool TvumoRichEdit::openLink(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                      scheme == QLatin1String("ftp")) &&
                     !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
    if (!url.isValid() || !(web || mail)) {
        msg::show(this, msg::Kind::Warning,
                  QStringLiteral("Cannot open %1\nOnly http, https, ftp and mailto addresses "
                                 "are opened.")
                      .arg(address));
        return false;
    }
    QDesktopServices::openUrl(url);
    return true;
}

void TvumoRichEdit::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier)) {
        const QString href = anchorAt(e->position().toPoint());
        if (!href.isEmpty()) {
            e->accept();
            openLink(href);
            return;
        }
    }
    QTextEdit::mousePressEvent(e);
}

bool TvumoRichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    for (const char* form : RtfForms)
        if (source->hasFormat(QLatin1String(form)))
            return true;
    return QTextEdit::canInsertFromMimeData(source);
}

void TvumoRichEdit::insertFromMimeData(const QMimeData* source)
{
    QByteArray rich;
    for (const char* form : RtfForms)
        if (rich.isEmpty() && source->hasFormat(QLatin1String(form)))
            rich = source->data(QLatin1String(form));
    if (m_plain) {
        if (source->hasText()) {
            insertPlain(source->text());
        } else if (rtf::isRtf(rich)) {
            QTextDocument scratch;
            rtf::read(rich, &scratch);
            insertPlain(scratch.toPlainText());
        }
        return;
    }
    if (insertRtf(rich))
        return;
    const int room = MaxLength - length() + textCursor().selectedText().size();
    if (source->hasText() && source->text().size() > room) {
        insertPlain(source->text());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

QMimeData* TvumoRichEdit::createMimeDataFromSelection() const
{
    return new SelectionMimeData(QTextEdit::createMimeDataFromSelection(), textCursor().selection(),
                                 document());
}

} // namespace vumo
