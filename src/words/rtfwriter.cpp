#include "words/rtf.h"

#include <cmath>
#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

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
    QByteArray fieldArgument(const QString& address);
    QString family(const QTextCharFormat& f) const;

    const QTextDocument* m_doc;
    QStringList m_fonts;
    QList<QColor> m_colors;
    QByteArray m_body;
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
    const QByteArray save = m_body;
    m_body.clear();
    text(arg);
    const QByteArray out = m_body;
    m_body = save;
    return out;
}

QByteArray Writer::run()
{
    const QFont base = m_doc->defaultFont();
    fontIndex(base.family());
    const int symbol = fontIndex(QStringLiteral("Symbol"));

    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        m_body += "\\pard";
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            m_body += "\\pagebb";
        if (bf.boolProperty(KeepWithNext))
            m_body += "\\keepn";
        if (bf.topMargin() > 0)
            m_body += "\\sb" + QByteArray::number(twips(bf.topMargin()));
        if (bf.bottomMargin() > 0)
            m_body += "\\sa" + QByteArray::number(twips(bf.bottomMargin()));
        m_body += lineSpacing(bf);
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            m_body += "\\qc";
        else if (a & Qt::AlignRight)
            m_body += "\\qr";
        else if (a & Qt::AlignJustify)
            m_body += "\\qj";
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
                m_body += "{\\pntext " + list->itemText(b).toLatin1() +
                          "\\tab}{\\*\\pn\\pnlvlbody" + kind +
                          "\\pnstart1\\pnindent360{\\pntxta .}}";
            } else
                m_body += "{\\pntext\\f" + QByteArray::number(symbol) +
                          "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + QByteArray::number(symbol) +
                          "\\pnindent360{\\pntxtb\\'B7}}";
        } else {
            if (bf.leftMargin() > 0)
                m_body += "\\li" + QByteArray::number(twips(bf.leftMargin()));
            if (bf.textIndent() != 0)
                m_body += "\\fi" + QByteArray::number(twips(bf.textIndent()));
        }
        if (bf.rightMargin() > 0)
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
            const QString href = f.isAnchor() ? f.anchorHref() : QString();
            if (href != link) {
                if (!link.isEmpty())
                    m_body += "}}";
                link = href;
                if (!link.isEmpty())
                    m_body +=
                        "{\\field{\\*\\fldinst HYPERLINK " + fieldArgument(link) + "}{\\fldrslt ";
            }
            m_body += "{\\f" + QByteArray::number(fontIndex(family(f)));
            double pt = f.fontPointSize();
            if (pt <= 0)
                pt = base.pointSizeF() > 0 ? base.pointSizeF() : 12;
            m_body += "\\fs" + QByteArray::number(qMax(2, int(std::lround(pt * 2))));
            if (f.fontWeight() >= QFont::DemiBold)
                m_body += "\\b";
            if (f.fontItalic())
                m_body += "\\i";
            if (f.fontUnderline())
                m_body += "\\ul";
            if (f.fontStrikeOut())
                m_body += "\\strike";
            m_body += characterLayout(f);
            if (f.boolProperty(HiddenTextProperty))
                m_body += "\\v";
            if (f.hasProperty(QTextFormat::ForegroundBrush) &&
                f.foreground().style() != Qt::NoBrush)
                m_body += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
            if (f.hasProperty(QTextFormat::BackgroundBrush) &&
                f.background().style() != Qt::NoBrush) {
                const QByteArray n = QByteArray::number(colorIndex(f.background().color()));
                // Word reads the highlight, LibreOffice the character shading.
                m_body += "\\chcbpat" + n + "\\highlight" + n;
            }
            m_body += ' ';
            text(frag.text());
            m_body += '}';
        }
        if (!link.isEmpty())
            m_body += "}}";
        if (!any) {
            // An empty paragraph keeps its height.
            const QTextCharFormat f = b.charFormat();
            double pt = f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF();
            if (pt <= 0)
                pt = 12;
            m_body += "\\fs" + QByteArray::number(int(std::lround(pt * 2))) + ' ';
        }
        m_body += "\\par\n";
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i);
        out += i == symbol ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset0 ";
        QString name = m_fonts[i];
        name.remove(QLatin1Char(';')).remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        name.remove(QLatin1Char('\\'));
        const QByteArray save = m_body;
        m_body.clear();
        text(name);
        out += m_body + ";}";
        m_body = save;
    }
    out += "}\n{\\colortbl ;";
    for (const QColor& c : m_colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
               "\\blue" + QByteArray::number(c.blue()) + ';';
    out += "}\n\\viewkind4\n";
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
