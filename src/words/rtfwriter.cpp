#include "words/rtf.h"

#include "words/rtfparts.h"
#include "words/rtfpicture.h"

#include <cmath>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace vumo::rtf
{

namespace
{

constexpr double TwipsPerPixel = 15.0;

int twips(double pixels)
{
    return int(std::lround(pixels * TwipsPerPixel));
}

class Writer
{
public:
    explicit Writer(const QTextDocument* doc) : m_doc(doc) {}
    QByteArray run();

private:
    int fontIndex(const QString& family);
    int colorIndex(const QColor& c);
    void text(const QString& s);
    QByteArray encoded(const QString& s);
    QByteArray fieldArgument(const QString& address);
    QString family(const QTextCharFormat& f) const;
    QByteArray charWords(const QTextCharFormat& f, const QTextCharFormat& style = {});
    int styleIndex(const QTextBlock& b);
    QByteArray escaped(QString name);

    // The paragraph styles the document's paragraphs name, in the order met: style N + 1.
    struct Style {
        QString name;
        int level = 0; // heading level, 0 for none
        QByteArray words;
        QTextCharFormat format; // the character format the words give
    };
    std::vector<Style> m_styles;
    QHash<qint64, QByteArray> m_words; // by character format and style
    void frame(QTextFrame::iterator it, int depth);
    void block(const QTextBlock& b, int depth, const char* end);
    void picture(const QTextImageFormat& f, qsizetype count);
    void footnote(const QTextFragment& frag);
    void table(const QTextTable* t, int depth);
    QByteArray rowDefinition(const QTextTable* t, int row);

    QFont m_base;
    int m_symbol = 0;

    const QTextDocument* m_doc;
    QStringList m_fonts;
    QList<QColor> m_colors;
    QByteArray m_body;
    NoteWriter m_notes;
};

// "\sl" in twips (negative: exactly) or 240ths of a line with "\slmult1".
QByteArray lineSpacing(const QTextBlockFormat& f)
{
    const double h = f.lineHeight();
    switch (f.lineHeightType()) {
    case QTextBlockFormat::FixedHeight:
        return h > 0 ? "\\sl-" + QByteArray::number(twips(h)) + "\\slmult0" : QByteArray();
    case QTextBlockFormat::MinimumHeight:
        return h > 0 ? "\\sl" + QByteArray::number(twips(h)) + "\\slmult0" : QByteArray();
    case QTextBlockFormat::ProportionalHeight:
        return h > 0 ? "\\sl" + QByteArray::number(std::lround(h * 2.4)) + "\\slmult1"
                     : QByteArray();
    default:
        return {}; // single spacing, or a distance between lines that RTF cannot say
    }
}

// A paragraph's spacing and alignment as control words.
// With full, what is off or zero is said too, so that nothing comes from a style.
QByteArray paragraphWords(const QTextBlockFormat& bf, bool full = false)
{
    QByteArray out;
    if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        out += "\\pagebb";
    else if (full)
        out += "\\pagebb0";
    if (bf.boolProperty(KeepWithNext))
        out += "\\keepn";
    else if (full)
        out += "\\keepn0";
    if (bf.topMargin() > 0 || full)
        out += "\\sb" + QByteArray::number(twips(qMax(0.0, bf.topMargin())));
    if (bf.bottomMargin() > 0 || full)
        out += "\\sa" + QByteArray::number(twips(qMax(0.0, bf.bottomMargin())));
    const QByteArray spacing = lineSpacing(bf);
    out += spacing.isEmpty() && full ? QByteArray("\\sl0\\slmult0") : spacing;
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        out += "\\qc";
    else if (a & Qt::AlignRight)
        out += "\\qr";
    else if (a & Qt::AlignJustify)
        out += "\\qj";
    else if (full)
        out += "\\ql";
    return out;
}

// Raised and lowered text, capitals and the space between letters.
QByteArray characterLayout(const QTextCharFormat& f)
{
    QByteArray out;
    const int shift = f.intProperty(BaselineShift);
    if (shift > 0)
        out += "\\up" + QByteArray::number(shift);
    else if (shift < 0)
        out += "\\dn" + QByteArray::number(-shift);
    else if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out += "\\super";
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out += "\\sub";
    if (f.fontCapitalization() == QFont::AllUppercase)
        out += "\\caps";
    else if (f.fontCapitalization() == QFont::SmallCaps)
        out += "\\scaps";
    if (f.fontLetterSpacingType() == QFont::AbsoluteSpacing && f.fontLetterSpacing() != 0) {
        const int tw = twips(f.fontLetterSpacing());
        // Quarter points first for readers that know no twips.
        out += "\\expnd" + QByteArray::number(tw / 5) + "\\expndtw" + QByteArray::number(tw);
    }
    return out;
}

int Writer::fontIndex(const QString& family)
{
    qsizetype i = m_fonts.indexOf(family);
    if (i < 0) {
        m_fonts.append(family);
        i = m_fonts.size() - 1;
    }
    return int(i);
}

int Writer::colorIndex(const QColor& c)
{
    const QColor rgb = c.toRgb();
    for (qsizetype i = 0; i < m_colors.size(); ++i)
        if (m_colors[i].rgb() == rgb.rgb())
            return int(i) + 1;
    m_colors.append(rgb);
    return int(m_colors.size());
}

QString Writer::family(const QTextCharFormat& f) const
{
    const QStringList fams = f.fontFamilies().toStringList();
    if (!fams.isEmpty() && !fams.first().isEmpty())
        return fams.first();
    return m_doc->defaultFont().family();
}

void Writer::text(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        switch (c) {
        case '\\':
            m_body += "\\\\";
            break;
        case '{':
            m_body += "\\{";
            break;
        case '}':
            m_body += "\\}";
            break;
        case '\t':
            m_body += "\\tab ";
            break;
        case 0x2028:
            m_body += "\\line ";
            break;
        case 0x00A0:
            m_body += "\\~";
            break;
        case '\r':
        case '\n':
        case 0x2029:
            m_body += "\\line ";
            break;
        default:
            if (c >= 0x20 && c < 0x80) {
                m_body += char(c);
            } else if (c < 0x20) {
                // Other control characters a document read from outside may hold: kept as
                // bytes, so saving never drops text the editor has.
                m_body += "\\'" + QByteArray::number(int(c), 16).rightJustified(2, '0');
            } else if (c >= 0x80) {
                // Unicode, with "?" for readers that know no \u. The "?" is escaped: pandoc
                // skips the character after a literal one too.
                m_body += "\\u" + QByteArray::number(c > 32767 ? int(c) - 65536 : int(c)) + "\\'3f";
            }
        }
    }
}

// Text as RTF, apart from the body being written.
QByteArray Writer::encoded(const QString& s)
{
    QByteArray out;
    std::swap(out, m_body);
    text(s);
    std::swap(out, m_body);
    return out;
}

// A link's address as the HYPERLINK field takes it: "\l" and the bookmark for an address
// within the document, else the address quoted, with a backslash before a quote or backslash.
QByteArray Writer::fieldArgument(const QString& address)
{
    QString arg;
    QString value = address;
    if (address.startsWith(QLatin1Char('#'))) {
        arg = QStringLiteral("\\l ");
        value = address.mid(1);
    }
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('"'), QLatin1String("\\\""));
    arg += QLatin1Char('"') + value + QLatin1Char('"');
    return encoded(arg);
}

// The content of a frame or a table cell, from it to its end.
void Writer::frame(QTextFrame::iterator it, int depth)
{
    for (bool first = true; !it.atEnd(); ++it, first = false) {
        if (const auto* t = qobject_cast<const QTextTable*>(it.currentFrame())) {
            table(t, depth + 1);
            continue;
        }
        if (QTextFrame* f = it.currentFrame()) {
            frame(f->begin(), depth);
            continue;
        }
        const QTextBlock b = it.currentBlock();
        QTextFrame::iterator next = it;
        ++next;
        // The editor keeps an empty paragraph before a table that starts a document or a
        // cell: it was never in the document that was read.
        if (b.length() == 1 && first && !next.atEnd() &&
            qobject_cast<const QTextTable*>(next.currentFrame()))
            continue;
        // A cell's last paragraph ends the cell.
        const char* end = "\\par";
        if (depth > 0 && next.atEnd())
            end = depth == 1 ? "\\cell" : "\\nestcell";
        block(b, depth, end);
    }
}

// A run's character format as control words.
QByteArray Writer::charWords(const QTextCharFormat& f, const QTextCharFormat& style)
{
    QByteArray out;
    // What the paragraph's style turns on and the run does not have is turned off.
    if (style.fontWeight() >= QFont::DemiBold && f.fontWeight() < QFont::DemiBold)
        out += "\\b0";
    if (style.fontItalic() && !f.fontItalic())
        out += "\\i0";
    if (style.fontUnderline() && !f.fontUnderline())
        out += "\\ulnone";
    if (style.fontStrikeOut() && !f.fontStrikeOut())
        out += "\\strike0";
    if (style.fontCapitalization() != QFont::MixedCase &&
        f.fontCapitalization() == QFont::MixedCase)
        out += "\\caps0\\scaps0";
    if (style.verticalAlignment() != QTextCharFormat::AlignNormal &&
        f.verticalAlignment() == QTextCharFormat::AlignNormal)
        out += "\\nosupersub";
    if (style.boolProperty(HiddenTextProperty) && !f.boolProperty(HiddenTextProperty))
        out += "\\v0";
    if (style.hasProperty(QTextFormat::ForegroundBrush) &&
        !f.hasProperty(QTextFormat::ForegroundBrush))
        out += "\\cf0";
    out += "\\f" + QByteArray::number(fontIndex(family(f)));
    double pt = f.fontPointSize();
    if (pt <= 0)
        pt = m_base.pointSizeF() > 0 ? m_base.pointSizeF() : 12;
    out += "\\fs" + QByteArray::number(qMax(2, int(std::lround(pt * 2))));
    if (f.fontWeight() >= QFont::DemiBold)
        out += "\\b";
    if (f.fontItalic())
        out += "\\i";
    if (f.fontUnderline())
        out += "\\ul";
    if (f.fontStrikeOut())
        out += "\\strike";
    out += characterLayout(f);
    if (f.boolProperty(HiddenTextProperty))
        out += "\\v";
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        out += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush) {
        const QByteArray n = QByteArray::number(colorIndex(f.background().color()));
        // Word reads the highlight, LibreOffice the character shading.
        out += "\\chcbpat" + n + "\\highlight" + n;
    }
    return out;
}

void Writer::block(const QTextBlock& b, int depth, const char* end)
{
    const NoteWriter::Scope note(m_notes, b, m_body);
    const QTextBlockFormat bf = b.blockFormat();
    const int sheet = styleIndex(b);
    // Each run gives its whole format: none comes from a style or the paragraph before.
    // (pandoc reads a "\plain" after "\intbl" as the end of the table.)
    m_body += "\\pard\\plain";
    if (depth > 0)
        m_body += "\\intbl";
    if (depth > 1)
        m_body += "\\itap" + QByteArray::number(depth);
    if (sheet >= 0)
        m_body += "\\s" + QByteArray::number(sheet);
    if (bf.headingLevel() > 0)
        m_body += "\\outlinelevel" + QByteArray::number(qMin(bf.headingLevel(), 9) - 1);
    m_body += paragraphWords(bf, sheet > 0);
    QTextList* list = b.textList();
    if (list) {
        const bool numbered = list->format().style() != QTextListFormat::ListDisc &&
                              list->format().style() != QTextListFormat::ListCircle &&
                              list->format().style() != QTextListFormat::ListSquare;
        m_body += "\\fi-360\\li720";
        if (numbered) {
            const QTextListFormat::Style style = list->format().style();
            const QByteArray kind = style == QTextListFormat::ListUpperRoman   ? "\\pnucrm"
                                    : style == QTextListFormat::ListLowerRoman ? "\\pnlcrm"
                                    : style == QTextListFormat::ListUpperAlpha ? "\\pnucltr"
                                    : style == QTextListFormat::ListLowerAlpha ? "\\pnlcltr"
                                                                               : "\\pndec";
            m_body += "{\\pntext " + list->itemText(b).toLatin1() + "\\tab}{\\*\\pn\\pnlvlbody" +
                      kind + "\\pnstart1\\pnindent360{\\pntxta .}}";
        } else
            m_body += "{\\pntext\\f" + QByteArray::number(m_symbol) +
                      "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + QByteArray::number(m_symbol) +
                      "\\pnindent360{\\pntxtb\\'B7}}";
    } else {
        if (bf.leftMargin() > 0 || sheet > 0)
            m_body += "\\li" + QByteArray::number(twips(bf.leftMargin()));
        if (bf.textIndent() != 0 || sheet > 0)
            m_body += "\\fi" + QByteArray::number(twips(bf.textIndent()));
    }
    if (bf.rightMargin() > 0 || sheet > 0)
        m_body += "\\ri" + QByteArray::number(twips(bf.rightMargin()));
    for (const QTextOption::Tab& t : bf.tabPositions())
        m_body += "\\tx" + QByteArray::number(twips(t.position));
    // A blank ends a control word; after a group it would be text.
    if (!m_body.endsWith('}'))
        m_body += ' ';

    bool any = false;
    QString link; // the address of the field open around the runs, empty when none
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        any = true;
        const QTextCharFormat f = frag.charFormat();
        if (f.hasProperty(FootnoteLabel))
            continue; // a note's group gives its own mark
        const QString href = f.isAnchor() ? f.anchorHref() : QString();
        if (href != link) {
            if (!link.isEmpty())
                m_body += "}}";
            link = href;
            if (!link.isEmpty())
                // The instruction in a group of its own: pandoc drops the link otherwise.
                m_body +=
                    "{\\field{\\*\\fldinst{HYPERLINK " + fieldArgument(link) + "}}{\\fldrslt ";
        }
        if (f.isImageFormat()) {
            picture(f.toImageFormat(), frag.length());
            continue;
        }
        if (f.hasProperty(FootnoteReference)) {
            footnote(frag);
            continue;
        }
        // Documents hold few formats in many runs: each format's words are made once.
        const qint64 key = qint64(frag.charFormatIndex()) << 20 | qMax(0, sheet);
        auto words = m_words.constFind(key);
        if (words == m_words.constEnd())
            words = m_words.insert(key, charWords(f, sheet > 0 ? m_styles[size_t(sheet) - 1].format
                                                               : QTextCharFormat()));
        m_body += '{' + *words;
        m_body += ' ';
        text(frag.text());
        m_body += '}';
    }
    if (!link.isEmpty())
        m_body += "}}";
    if (!any) {
        // An empty paragraph keeps its height.
        const QTextCharFormat f = b.charFormat();
        double pt = f.fontPointSize() > 0 ? f.fontPointSize() : m_base.pointSizeF();
        if (pt <= 0)
            pt = 12;
        m_body += "\\fs" + QByteArray::number(int(std::lround(pt * 2))) + ' ';
    }
    m_body += end;
    m_body += '\n';
}

// A table's rows, each defined before its cells ("\trowd" ... "\row"); a nested row is
// defined after them ("\nesttableprops"), as Word writes it.
void Writer::table(const QTextTable* t, int depth)
{
    for (int r = 0; r < t->rows(); ++r) {
        const QByteArray def = rowDefinition(t, r);
        if (depth == 1)
            m_body += def + '\n';
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.column() != c)
                continue; // within a cell spanning columns
            if (cell.row() != r) {
                // Merged into the cell above: an empty cell that says so.
                m_body += "\\pard\\intbl";
                if (depth > 1)
                    m_body += "\\itap" + QByteArray::number(depth);
                m_body += depth == 1 ? "\\cell\n" : "\\nestcell\n";
                continue;
            }
            frame(cell.begin(), depth);
        }
        if (depth == 1)
            m_body += "\\row\n";
        else
            m_body += "{\\*\\nesttableprops" + def + "\\nestrow}{\\nonesttables\\par}\n";
    }
}

// The column widths of a table in twips: fixed widths as they are, percentages of a
// page's text width, the rest sharing what is left.
std::vector<int> columnWidths(const QTextTable* t)
{
    constexpr int TextWidth = 9360; // 6.5 inches: a Letter or A4 page's text
    const QList<QTextLength> lengths = t->format().columnWidthConstraints();
    std::vector<int> widths(size_t(t->columns()), -1);
    int used = 0, open = 0;
    for (size_t c = 0; c < widths.size(); ++c) {
        const QTextLength l = c < size_t(lengths.size()) ? lengths[qsizetype(c)] : QTextLength();
        if (l.type() == QTextLength::FixedLength)
            widths[c] = qMax(1, twips(l.rawValue()));
        else if (l.type() == QTextLength::PercentageLength)
            widths[c] = qMax(1, int(std::lround(TextWidth * l.rawValue() / 100)));
        else
            ++open;
        if (widths[c] > 0)
            used += widths[c];
    }
    for (int& w : widths)
        if (w < 0)
            w = qMax(360, (TextWidth - used) / qMax(1, open));
    return widths;
}

QByteArray Writer::rowDefinition(const QTextTable* t, int row)
{
    const QTextTableFormat tf = t->format();
    const std::vector<int> widths = columnWidths(t);
    const int left = tf.hasProperty(TableLeft) ? tf.intProperty(TableLeft) : twips(tf.leftMargin());
    const QTextTableCellFormat lead = t->cellAt(row, 0).format().toTableCellFormat();
    const auto padding = [&](QTextFormat::Property p) {
        return twips(lead.hasProperty(p) ? lead.doubleProperty(p) : tf.cellPadding());
    };
    QByteArray out = "\\trowd\\trgaph" +
                     QByteArray::number(padding(QTextFormat::TableCellLeftPadding)) + "\\trleft" +
                     QByteArray::number(left);
    const Qt::Alignment a = tf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        out += "\\trqc";
    else if (a & Qt::AlignRight)
        out += "\\trqr";
    const std::pair<const char*, QTextFormat::Property> pads[] = {
        {"l", QTextFormat::TableCellLeftPadding},
        {"r", QTextFormat::TableCellRightPadding},
        {"t", QTextFormat::TableCellTopPadding},
        {"b", QTextFormat::TableCellBottomPadding}};
    for (const auto& [side, property] : pads)
        out += QByteArray("\\trpadd") + side + QByteArray::number(padding(property)) + "\\trpaddf" +
               side + '3';
    int right = left;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        right += widths[size_t(c)];
        if (cell.column() + cell.columnSpan() - 1 != c)
            continue; // the cell goes on to the right
        const QTextTableCellFormat cf = cell.format().toTableCellFormat();
        if (cell.rowSpan() > 1)
            out += cell.row() == row ? "\\clvmgf" : "\\clvmrg";
        if (cf.verticalAlignment() == QTextCharFormat::AlignMiddle)
            out += "\\clvertalc";
        else if (cf.verticalAlignment() == QTextCharFormat::AlignBottom)
            out += "\\clvertalb";
        struct Side {
            const char* word;
            QTextFormat::Property width, brush, style;
        };
        static const Side sides[] = {
            {"t", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderBrush,
             QTextFormat::TableCellTopBorderStyle},
            {"l", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderBrush,
             QTextFormat::TableCellLeftBorderStyle},
            {"b", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderBrush,
             QTextFormat::TableCellBottomBorderStyle},
            {"r", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderBrush,
             QTextFormat::TableCellRightBorderStyle}};
        for (const Side& side : sides) {
            // A table from elsewhere (pasted from a web page) draws one border round all.
            double width = cf.hasProperty(side.width) ? cf.doubleProperty(side.width) : tf.border();
            QBrush brush =
                cf.hasProperty(side.brush) ? cf.brushProperty(side.brush) : tf.borderBrush();
            const int style =
                cf.hasProperty(side.style) ? cf.intProperty(side.style) : int(tf.borderStyle());
            if (width <= 0 || style == QTextFrameFormat::BorderStyle_None)
                continue;
            out += QByteArray("\\clbrdr") + side.word;
            out += style == QTextFrameFormat::BorderStyle_Dotted   ? "\\brdrdot"
                   : style == QTextFrameFormat::BorderStyle_Dashed ? "\\brdrdash"
                   : style == QTextFrameFormat::BorderStyle_Double ? "\\brdrdb"
                                                                   : "\\brdrs";
            out += "\\brdrw" + QByteArray::number(qBound(1, twips(width), 1440));
            if (brush.style() != Qt::NoBrush)
                out += "\\brdrcf" + QByteArray::number(colorIndex(brush.color()));
        }
        // Left as "\clpadt" and top as "\clpadl", as Word writes them and readers read them.
        const std::pair<const char*, QTextFormat::Property> cellPads[] = {
            {"t", QTextFormat::TableCellLeftPadding},
            {"l", QTextFormat::TableCellTopPadding},
            {"b", QTextFormat::TableCellBottomPadding},
            {"r", QTextFormat::TableCellRightPadding}};
        for (const auto& [side, property] : cellPads)
            if (cf.hasProperty(property))
                out += QByteArray("\\clpadf") + side + "3\\clpad" + side +
                       QByteArray::number(twips(cf.doubleProperty(property)));
        if (cf.background().style() != Qt::NoBrush)
            out += "\\clcbpat" + QByteArray::number(colorIndex(cf.background().color()));
        out += "\\cellx" + QByteArray::number(right);
    }
    return out;
}

// The number of the paragraph's style in the style sheet, -1 for none. A heading without a
// style name is given Word's; the first paragraph of a style lends it its formatting.
int Writer::styleIndex(const QTextBlock& b)
{
    const QTextBlockFormat bf = b.blockFormat();
    const int level = qBound(0, bf.headingLevel(), 9);
    QString name = bf.stringProperty(StyleName);
    if (name.isEmpty() && level > 0)
        name = QStringLiteral("heading %1").arg(level);
    if (name.isEmpty())
        return -1;
    if (level == 0 && name.compare(QLatin1String("Normal"), Qt::CaseInsensitive) == 0)
        return 0;
    for (size_t i = 0; i < m_styles.size(); ++i)
        if (m_styles[i].name == name && m_styles[i].level == level)
            return int(i) + 1;
    QByteArray words = paragraphWords(bf);
    if (level > 0)
        words += "\\outlinelevel" + QByteArray::number(level - 1);
    auto first = b.begin();
    const QTextCharFormat format = first.atEnd() ? b.charFormat() : first.fragment().charFormat();
    words += charWords(format);
    m_styles.push_back({name, level, words, format});
    return int(m_styles.size());
}

// A font or style name as the tables hold it: no character that ends or opens a group.
QByteArray Writer::escaped(QString name)
{
    name.remove(QLatin1Char(';')).remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    name.remove(QLatin1Char('\\'));
    return encoded(name);
}

// A document image; an image repeated in one fragment is written as often.
void Writer::picture(const QTextImageFormat& f, qsizetype count)
{
    const QByteArray pict = writePicture(m_doc, f);
    for (qsizetype i = 0; i < count; ++i)
        m_body += pict;
}

// The mark of a note, followed by the note as RTF keeps it (placed by NoteWriter).
void Writer::footnote(const QTextFragment& frag)
{
    const int n = frag.charFormat().intProperty(FootnoteReference);
    QByteArray mark = "\\chftn";
    if (frag.text() != QString::number(n)) {
        mark = encoded(frag.text());
    }
    m_body += m_notes.reference(n, mark);
}

QByteArray Writer::run()
{
    m_body.reserve(qsizetype(m_doc->characterCount()) * 2);
    m_base = m_doc->defaultFont();
    fontIndex(m_base.family());
    m_symbol = fontIndex(QStringLiteral("Symbol"));
    frame(m_doc->rootFrame()->begin(), 0);
    m_body = m_notes.place(m_body);
    const QByteArray parts = writeSectionParts(
        m_doc, [this](const QString& f) { return fontIndex(f); },
        [this](const QColor& c) { return colorIndex(c); });

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i);
        out += i == m_symbol ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset0 ";
        out += escaped(m_fonts[i]) + ";}";
    }
    out += "}\n{\\colortbl ;";
    for (const QColor& c : m_colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
               "\\blue" + QByteArray::number(c.blue()) + ';';
    out += "}\n";
    if (!m_styles.empty()) {
        out += "{\\stylesheet{\\s0\\snext0 Normal;}";
        for (size_t i = 0; i < m_styles.size(); ++i)
            out += "{\\s" + QByteArray::number(i + 1) + "\\sbasedon0\\snext0" + m_styles[i].words +
                   ' ' + escaped(m_styles[i].name) + ";}";
        out += "}\n";
    }
    out += "\\viewkind4\n";
    out += parts;
    out += m_body;
    out += "}\n";
    return out;
}

} // namespace

QByteArray write(const QTextDocument* doc)
{
    return Writer(doc).run();
}

} // namespace vumo::rtf
