/*
 * Prints a banded report. A ReportLayout gives the paper, margins, a default font and bands of
 * positioned elements, and a ReportSource hands out rows that each name a band and carry field
 * values. Lookahead reads rows until one belongs to a Detail or SubDetail band, so an empty report
 * is known before any job starts. printRows lays each row's band out with Painter, which measures
 * text in printer pixels, wraps and stacks it, and places it on the page. Painter starts a new
 * page, with its header, when a band does not fit. ReportRenderer and printReport are the two
 * entry points; printReport also chooses the printer and shows errors.
 */
#include "core/report.h"

#include "core/messages.h"

#include <algorithm>
#include <deque>
#include <map>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <tuple>

namespace vumo
{

ReportElement ReportElement::label(const QString& text, double x, double y)
{
    // The builders return a value that the chained setters modify, e.g. label(...).withFont(12,
    // true).alignedRight(30).
    ReportElement e;
    e.kind = Kind::Text;
    e.text = text;
    e.x = x;
    e.y = y;
    return e;
}

ReportElement ReportElement::field(const QString& name, double x, double y)
{
    // A field keeps the field name in text; layOut later looks the value up in the row by that
    // name.
    ReportElement e = label(name, x, y);
    e.kind = Kind::Field;
    return e;
}

ReportElement ReportElement::pageNumber(double x, double y)
{
    // The text stays empty; layOut builds "Page n" from the current page number.
    ReportElement e = label({}, x, y);
    e.kind = Kind::PageNumber;
    return e;
}

ReportElement& ReportElement::withFont(double points, bool bold, const QString& family)
{
    hasFont = true;
    font.points = points;
    font.bold = bold;
    // An empty family leaves font.family as it was.
    if (!family.isEmpty())
        font.family = family;
    return *this;
}

ReportElement& ReportElement::alignedRight(double boxWidth)
{
    rightAligned = true;
    // A width of 0 or less makes right-aligned lines align to the widest of them, as addLines
    // shows.
    width = boxWidth;
    return *this;
}

ReportElement& ReportElement::noWrap()
{
    wraps = false;
    return *this;
}

QString nothingToPrintText()
{
    return QStringLiteral("There is nothing to print.");
}

namespace
{

// A font as the printer measures it.
struct MeasuredFont {
    QFont font;
    QFontMetricsF metrics;
};

// One line of text at its place in a band, in device pixels from the band's top-left corner
// (x from the paper's left edge).
struct Piece {
    const MeasuredFont* font;
    QString text;
    double x;
    double y; // top of the line
};

// A band laid out for one row: its pieces in order of their tops, and its height.
struct LaidBand {
    std::vector<Piece> pieces;
    double height = 0;
};

class Painter
{
public:
    Painter(const ReportLayout& layout, QPrinter* printer) : m_layout(layout), m_printer(printer)
    {
        const double dpi = printer->resolution();
        m_perMm = dpi / 25.4;
        const QPageLayout pl = printer->pageLayout();
        const QSizeF paper = pl.fullRect(QPageLayout::Millimeter).size();
        // Where the printer cannot print as close to the edge as a margin asks, the content
        // moves inward by the difference rather than being cut off.
        const QMarginsF least = pl.minimumMargins() * unitsToMm(pl.units());
        const QMarginsF& m = layout.margins;
        // Each edge uses the larger of the requested margin and the printer's minimum; e.g. a 5 mm
        // left margin on a printer that needs 6.35 mm starts text at 6.35 mm.
        m_left = px(std::max(m.left(), least.left()));
        // The printer's own limit, not the report margin, is how far left a right-aligned text may
        // grow.
        m_printableLeft = px(least.left());
        m_top = px(std::max(m.top(), least.top()));
        // m_right and m_bottom are positions measured from the paper's top-left corner, not margin
        // widths.
        m_right = px(paper.width() - std::max(m.right(), least.right()));
        m_bottom = px(paper.height() - std::max(m.bottom(), least.bottom()));
    }

    double px(double mm) const { return mm * m_perMm; }

    static double unitsToMm(QPageLayout::Unit u)
    {
        switch (u) {
        case QPageLayout::Millimeter:
            return 1.0;
        case QPageLayout::Point:
            return 25.4 / 72.0;
        case QPageLayout::Inch:
            return 25.4;
        case QPageLayout::Pica:
            return 25.4 / 6.0;
        case QPageLayout::Didot:
            return 0.376;
        case QPageLayout::Cicero:
            return 4.512;
        }
        // Reached only for a unit the switch does not list; such values are treated as
        // millimetres.
        return 1.0;
    }

    const MeasuredFont* fontOf(const ReportElement& e)
    {
        const ReportFont& f = e.hasFont ? e.font : m_layout.font;
        // Fonts are cached by family, size and weight, so each distinct font is built and measured
        // once per Painter. std::map keeps entries at fixed addresses, so Pieces can point at them
        // safely.
        const auto key = std::make_tuple(f.family, f.points, f.bold);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont font(f.family);
            font.setPointSizeF(f.points);
            font.setBold(f.bold);
            font.setStyleStrategy(QFont::PreferOutline);
            // Rebinding the font to the printer makes its metrics follow the printer's resolution
            // rather than the screen's.
            font = QFont(font, m_printer);
            it = m_fonts.emplace(key, MeasuredFont{font, QFontMetricsF(font, m_printer)}).first;
        }
        return &it->second;
    }

    LaidBand layOut(const ReportBand& band, const QHash<QString, QString>& values, int page)
    {
        LaidBand out;
        // Elements in order of their tops: a text that wraps pushes those below it down.
        std::vector<const ReportElement*> order;
        order.reserve(band.elements.size());
        for (const ReportElement& e : band.elements)
            order.push_back(&e);
        // The stable sort keeps elements that share a top in the order the band lists them.
        std::stable_sort(
            order.begin(), order.end(),
            [](const ReportElement* a, const ReportElement* b) { return a->y < b->y; });
        double bottom = px(band.height);
        double shift = 0;       // growth of the elements above the current top
        double growthAtTop = 0; // growth of the elements at the current top
        double currentTop = -1;
        // Example: if the element at y 10 wraps to three lines, every element with a greater y
        // moves down two line heights. Elements sharing y 10 do not push each other, and only the
        // tallest of them counts.
        for (const ReportElement* e : order) {
            if (e->y != currentTop) {
                shift += growthAtTop;
                growthAtTop = 0;
                currentTop = e->y;
            }
            QString text;
            switch (e->kind) {
            case ReportElement::Kind::Text:
                text = e->text;
                break;
            case ReportElement::Kind::Field:
                text = values.value(e->text);
                break;
            case ReportElement::Kind::PageNumber:
                text = QStringLiteral("Page ") + QString::number(page);
                break;
            }
            // An empty text, such as a missing field value, draws nothing and adds no growth.
            if (text.isEmpty())
                continue;
            const MeasuredFont* f = fontOf(*e);
            const double top = px(e->y) + shift;
            const double lineHeight = f->metrics.lineSpacing();
            const int lines = addLines(out, *e, f, text, top);
            growthAtTop = std::max(growthAtTop, (lines - 1) * lineHeight);
            bottom = std::max(bottom, top + lines * lineHeight);
        }
        // A band never shrinks below its declared height; it grows to the lowest line or to its
        // height plus all the growth, whichever is more.
        out.height = std::max(bottom, px(band.height) + shift + growthAtTop);
        // Pieces are sorted by top so that place can split a band taller than a page in reading
        // order.
        std::stable_sort(out.pieces.begin(), out.pieces.end(),
                         [](const Piece& a, const Piece& b) { return a.y < b.y; });
        return out;
    }

    // Breaks the element's text into lines that fit and adds them; returns their number.
    int addLines(LaidBand& out, const ReportElement& e, const MeasuredFont* f, QString text,
                 double top)
    {
        // CRLF and lone CR both become line breaks, so text from any source splits the same way.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const double x0 = m_left + px(e.x);
        // A text aligned right in its box grows to the left, into the margin if need be (a
        // long date in the first column); any other grows to the right, as far as the right
        // margin.
        const double room = e.rightAligned && e.width > 0
                                ? std::max(x0 + px(e.width) - m_printableLeft, px(e.width))
                                : std::max(m_right - x0, px(5));
        struct Line {
            QString text;
            double width;
        };
        std::vector<Line> lines;
        for (const QString& para : text.split(QLatin1Char('\n'))) {
            const double w = f->metrics.horizontalAdvance(para);
            // Lines that fit, and every line of an element set with noWrap, are kept whole, even
            // if they run past the room.
            if (w <= room || !e.wraps) {
                lines.push_back({para, w});
                continue;
            }
            QTextLayout tl(para, f->font, m_printer);
            QTextOption opt;
            // Breaks at word boundaries, and inside a word only when that word alone is wider than
            // the room.
            opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            tl.setTextOption(opt);
            tl.beginLayout();
            for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
                line.setLineWidth(room);
                QString part = para.mid(line.textStart(), line.textLength());
                // Trailing spaces are dropped, so a right-aligned line ends at its last visible
                // character and its width is measured without them.
                while (part.endsWith(QLatin1Char(' ')))
                    part.chop(1);
                lines.push_back({part, f->metrics.horizontalAdvance(part)});
            }
            tl.endLayout();
        }
        double boxRight = x0 + (e.width > 0 ? px(e.width) : 0);
        if (e.rightAligned && e.width <= 0)
            for (const Line& l : lines)
                boxRight = std::max(boxRight, x0 + l.width);
        const double lineHeight = f->metrics.lineSpacing();
        for (size_t i = 0; i < lines.size(); ++i) {
            // An empty line draws nothing but still counts in the line total, so a blank line
            // keeps its height.
            if (lines[i].text.isEmpty())
                continue;
            const double x = e.rightAligned ? boxRight - lines[i].width : x0;
            out.pieces.push_back({f, lines[i].text, x, top + double(i) * lineHeight});
        }
        return int(lines.size());
    }

    bool begin()
    {
        if (!m_painter.begin(m_printer))
            return false;
        startPage();
        return true;
    }

    bool end() { return m_painter.end(); }

    bool newPage()
    {
        if (!m_printer->newPage())
            return false;
        startPage();
        return true;
    }

    // Each page begins with its header, laid out with the new page number and no field values, so
    // only texts and page numbers appear there.
    void startPage()
    {
        ++m_page;
        const LaidBand header = layOut(m_layout.pageHeader, {}, m_page);
        draw(header, m_top);
        m_cursor = m_top + header.height;
        // The first position below the header; place uses it to tell whether a band could fit on a
        // fresh page.
        m_bodyTop = m_cursor;
    }

    // Places a band after the previous one: one that does not fit what is left of the page
    // starts the next page. Only a band taller than a whole page is split, between lines.
    bool place(const LaidBand& band)
    {
        if (m_cursor + band.height <= m_bottom) {
            draw(band, m_cursor);
            m_cursor += band.height;
            return true;
        }
        // A band that fits an empty page body moves whole to the next page instead of being split.
        if (band.height <= m_bottom - m_bodyTop) {
            if (!newPage())
                return false;
            draw(band, m_cursor);
            m_cursor += band.height;
            return true;
        }
        // Splitting starts on a fresh page, unless the cursor is already at the body top.
        if (m_cursor > m_bodyTop && !newPage())
            return false;
        // Taller than a page: line by line, a new page where the next line would not fit.
        double offset = m_cursor;
        for (const Piece& p : band.pieces) {
            const double h = p.font->metrics.height();
            // A line moves to a new page when its bottom would pass m_bottom, unless it already
            // starts at the body top, where a new page would not help.
            if (offset + p.y + h > m_bottom && offset + p.y > m_bodyTop) {
                if (!newPage())
                    return false;
                // The new offset places this line at the new page's cursor; the lines after it
                // keep their spacing from it.
                offset = m_cursor - p.y;
            }
            drawPiece(p, offset);
        }
        // The cursor is clamped to the bottom, so the next band starts on a new page.
        m_cursor = std::min(m_bottom, offset + band.height);
        return true;
    }

    void draw(const LaidBand& band, double top)
    {
        for (const Piece& p : band.pieces)
            drawPiece(p, top);
    }

    void drawPiece(const Piece& p, double top)
    {
        // Consecutive lines usually share a font, so the painter's font changes only when the font
        // pointer does.
        if (m_lastFont != p.font) {
            m_painter.setFont(p.font->font);
            m_lastFont = p.font;
        }
        // drawText expects the baseline, hence the ascent added to the line's top.
        m_painter.drawText(QPointF(p.x, top + p.y + p.font->metrics.ascent()), p.text);
    }

    int pages() const { return m_page; }

private:
    const ReportLayout& m_layout;
    QPrinter* m_printer;
    QPainter m_painter;
    double m_perMm = 1;
    double m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    double m_printableLeft = 0;
    double m_cursor = 0, m_bodyTop = 0;
    int m_page = 0;
    const MeasuredFont* m_lastFont = nullptr;
    std::map<std::tuple<QString, double, bool>, MeasuredFont> m_fonts;
};

bool isDataRow(const ReportLayout& layout, const ReportRow& row)
{
    // A row that names no band of the layout is never data; printRows skips such rows too.
    if (row.band < 0 || size_t(row.band) >= layout.bands.size())
        return false;
    const ReportBand::Kind k = layout.bands[size_t(row.band)].kind;
    return k == ReportBand::Kind::Detail || k == ReportBand::Kind::SubDetail;
}

// Reads rows ahead until one holds data, so that a report of headings alone is known to be
// empty before a job starts; then hands out the rows read and the rest.
class Lookahead
{
public:
    Lookahead(const ReportLayout& layout, const ReportSource& source) : m_source(source)
    {
        ReportRow row;
        // Reading stops at the first data row, and the heading rows before it are buffered with
        // it. With no data row, the source is read to its end and hasData stays false.
        while (m_source && m_source(row)) {
            m_buffer.push_back(row);
            if (isDataRow(layout, row)) {
                m_hasData = true;
                break;
            }
        }
    }
    bool hasData() const { return m_hasData; }
    bool next(ReportRow& row)
    {
        if (!m_buffer.empty()) {
            row = std::move(m_buffer.front());
            m_buffer.pop_front();
            return true;
        }
        // Once the buffer is empty, later rows come straight from the source. With no data found,
        // the source was already exhausted or empty, so it is not called again.
        return m_hasData && m_source(row);
    }

private:
    // Only a reference is held, so the source must outlive this Lookahead.
    const ReportSource& m_source;
    std::deque<ReportRow> m_buffer;
    bool m_hasData = false;
};

ReportRenderer::Result printRows(const ReportLayout& layout, QPrinter* printer, Lookahead& rows,
                                 QString* error, int* pages)
{
    // An empty report returns before the printer is touched.
    if (!rows.hasData())
        return ReportRenderer::Result::NoRows;
    const QString where = printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName()
                                                                         : printer->printerName();
    Painter painter(layout, printer);
    if (!painter.begin()) {
        *error = QStringLiteral("The printer %1 could not start the job").arg(where);
        return ReportRenderer::Result::PrinterFailed;
    }
    ReportRow row;
    bool ok = true;
    // A failed placement stops the loop, and the rows still unread are left in the source.
    while (ok && rows.next(row)) {
        if (row.band < 0 || size_t(row.band) >= layout.bands.size())
            continue;
        ok = painter.place(
            painter.layOut(layout.bands[size_t(row.band)], row.values, painter.pages()));
    }
    // end is called even after a failure so the painter releases the printer; both results must
    // succeed.
    ok = painter.end() && ok;
    *pages = painter.pages();
    if (!ok || printer->printerState() == QPrinter::Error) {
        *error = QStringLiteral("The printer %1 reported an error").arg(where);
        return ReportRenderer::Result::PrinterFailed;
    }
    return ReportRenderer::Result::Printed;
}

} // namespace

ReportRenderer::ReportRenderer(const ReportLayout& layout) : m_layout(layout) {}

void ReportRenderer::preparePrinter(QPrinter* printer) const
{
    // Full-page mode with zero margins measures coordinates from the paper's edge, so Painter
    // applies the report's margins itself.
    printer->setFullPage(true);
    printer->setPageLayout(
        QPageLayout(m_layout.paper, m_layout.orientation, QMarginsF(), QPageLayout::Millimeter));
    printer->setDocName(m_layout.title);
}

ReportRenderer::Result ReportRenderer::print(QPrinter* printer, const ReportSource& rows)
{
    // Both are reset so that error() and pages() describe only this job.
    m_error.clear();
    m_pages = 0;
    Lookahead ahead(m_layout, rows);
    return printRows(m_layout, printer, ahead, &m_error, &m_pages);
}

bool printReport(QWidget* parent, const ReportLayout& layout, const ReportSource& rows,
                 const PrinterSetup& setup)
{
    // The lookahead comes before printer setup, so an empty report shows its information box
    // without asking for a printer or a PDF file.
    Lookahead ahead(layout, rows);
    if (!ahead.hasData()) {
        msg::show(parent, msg::Kind::Information, nothingToPrintText());
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    const bool ready =
        setup ? setup(parent, &printer) : defaultPrinterOrPdf(parent, &printer, layout.title);
    if (!ready)
        return false;
    // Applied after setup, so the report's paper, orientation and title replace whatever the setup
    // chose.
    ReportRenderer(layout).preparePrinter(&printer);
    QString error;
    int pages = 0;
    // The wait cursor is restored before any error box is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto result = printRows(layout, &printer, ahead, &error, &pages);
    QApplication::restoreOverrideCursor();
    if (result != ReportRenderer::Result::Printed) {
        msg::standardError(parent, error);
        return false;
    }
    return true;
}

} // namespace vumo
