#include "core/textpages.h"

#include <algorithm>
#include <cmath>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace vumo
{

TextPages::TextPages() = default;
TextPages::~TextPages() = default;

void TextPages::setDocument(const QTextDocument& doc)
{
    m_doc.reset(doc.clone());
    m_device = nullptr;
    m_count = 1;
    m_texts.assign(1, {});
}

TextPages::Geometry TextPages::geometryOf(const QPrinter* printer)
{
    QPageLayout pl = printer->pageLayout();
    pl.setUnits(QPageLayout::Point);
    Geometry g;
    g.paper = printer->paperRect(QPrinter::DevicePixel).size();
    g.least = pl.minimumMargins();
    g.resolution = printer->resolution();
    g.orientation = int(pl.orientation());
    return g;
}

bool TextPages::fits(const QPrinter* printer) const
{
    return m_device && geometryOf(printer) == m_geometry;
}

void TextPages::layOut(QPrinter* printer, const QMarginsF& inches)
{
    if (!m_doc)
        m_doc = std::make_unique<QTextDocument>();
    m_device = printer;
    m_geometry = geometryOf(printer);
    m_dpiX = printer->logicalDpiX();
    m_dpiY = printer->logicalDpiY();
    m_paper = m_geometry.paper;

    // Margins from the paper's edge, but never inside what the printer cannot reach.
    const QMarginsF least(
        m_geometry.least.left() * m_dpiX / 72, m_geometry.least.top() * m_dpiY / 72,
        m_geometry.least.right() * m_dpiX / 72, m_geometry.least.bottom() * m_dpiY / 72);
    const double left = std::max(inches.left() * m_dpiX, least.left());
    const double top = std::max(inches.top() * m_dpiY, least.top());
    const double right = std::max(inches.right() * m_dpiX, least.right());
    const double bottom = std::max(inches.bottom() * m_dpiY, least.bottom());
    m_text = QRectF(left, top, m_paper.width() - left - right, m_paper.height() - top - bottom);
    if (m_text.width() < m_dpiX / 4 || m_text.height() < m_dpiY / 4) {
        // Margins that leave no room for text: the printable area instead.
        m_text =
            QRectF(QPointF(least.left(), least.top()),
                   QPointF(m_paper.width() - least.right(), m_paper.height() - least.bottom()));
    }

    // The copy's page is the text area, in printer dots (a page size is not scaled by the
    // layout, frame margins would be), so page n holds the band n * height to (n + 1) * height
    // and a line never straddles two pages.
    m_doc->documentLayout()->setPaintDevice(printer);
    m_doc->setDocumentMargin(0);
    m_doc->setPageSize(m_text.size()); // lays the copy out again
    countPages();
}

void TextPages::countPages()
{
    QAbstractTextDocumentLayout* lay = m_doc->documentLayout();
    lay->documentSize(); // the whole layout, not only its first steps
    // The bottom of the last thing drawn: the last block with text, or the table or frame
    // that ends the document. Empty paragraphs at the end draw nothing.
    double bottom = 0;
    for (QTextBlock b = m_doc->lastBlock(); b.isValid(); b = b.previous()) {
        QTextFrame* f = QTextCursor(b).currentFrame();
        if (f && f != m_doc->rootFrame()) {
            while (f->parentFrame() && f->parentFrame() != m_doc->rootFrame())
                f = f->parentFrame();
            bottom = lay->frameBoundingRect(f).bottom();
            break;
        }
        const QTextLayout* tl = b.layout();
        if (b.length() > 1 && tl && tl->lineCount() > 0) {
            const QTextLine l = tl->lineAt(tl->lineCount() - 1);
            bottom = tl->position().y() + l.y() + l.height();
            break;
        }
    }
    const double h = m_text.height();
    m_count = std::max(1, int(std::ceil((bottom - 0.5) / h)));
    m_texts.assign(size_t(m_count), {});
}

double TextPages::textWidth(const QFont& font, const QString& text) const
{
    return QFontMetricsF(font, m_device).horizontalAdvance(text);
}

void TextPages::addText(int page, const PageText& text)
{
    if (page >= 0 && page < m_count)
        m_texts[size_t(page)].push_back(text);
}

void TextPages::clearTexts()
{
    m_texts.assign(size_t(m_count), {});
}

void TextPages::paint(QPainter* painter, int page, const QRectF& clip) const
{
    if (!m_doc || !m_device || page < 0 || page >= m_count)
        return;
    const double h = m_text.height();
    // Wide tables and pictures may reach into the side margins; the top and bottom margins
    // stay clear.
    QRectF band(0, m_text.top(), m_paper.width(), h);
    if (clip.isValid())
        band = band.intersected(clip);
    painter->save();
    painter->setPen(Qt::black);
    if (!band.isEmpty()) {
        painter->save();
        painter->setClipRect(band, Qt::IntersectClip);
        painter->translate(m_text.left(), m_text.top() - page * h);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        // What is drawn outside the clip still goes into a PDF, unseen, and a search of the
        // file finds that text twice. The layout draws a line that touches the clip's edge
        // (half a dot in from both page edges leaves it out), and of a paragraph that began
        // on an earlier page it draws the last line before the clip too: that paragraph's
        // lines on this page are drawn one by one, the rest of the page below it.
        QRectF onPage(-m_text.left(), page * h + 0.5, m_paper.width(), h - 1);
        const double pageTop = page * h, pageEnd = (page + 1) * h;
        const QTextBlock first = m_doc->findBlock(
            m_doc->documentLayout()->hitTest(QPointF(0, pageTop + 1), Qt::FuzzyHit));
        const QTextLayout* tl = first.isValid() ? first.layout() : nullptr;
        if (tl && tl->position().y() < pageTop &&
            QTextCursor(first).currentFrame() == m_doc->rootFrame()) {
            for (int i = 0; i < tl->lineCount(); ++i) {
                const QTextLine l = tl->lineAt(i);
                const double y = tl->position().y() + l.y();
                if (y >= pageTop - 0.5 && y + l.height() <= pageEnd + 0.5)
                    l.draw(painter, tl->position());
            }
            const double below = m_doc->documentLayout()->blockBoundingRect(first).bottom();
            onPage.setTop(std::max(onPage.top(), below + 0.01));
        }
        ctx.clip = band.translated(-m_text.left(), page * h - m_text.top()).intersected(onPage);
        if (onPage.height() > 0 && !ctx.clip.isEmpty())
            m_doc->documentLayout()->draw(painter, ctx);
        painter->restore();
    }
    for (const PageText& t : m_texts[size_t(page)]) {
        QTextLayout line(t.text, t.font, m_device);
        line.beginLayout();
        QTextLine l = line.createLine();
        if (l.isValid())
            l.setLineWidth(m_paper.width() * 2);
        line.endLayout();
        line.draw(painter, t.topLeft);
    }
    painter->restore();
}

bool TextPages::print(QPrinter* printer, const QList<int>& pages) const
{
    if (pages.isEmpty())
        return true;
    // The pages' origin is the paper's corner.
    printer->setFullPage(true);
    QPainter p;
    if (!p.begin(printer))
        return false;
    // Laid out for another resolution: scaled, though the caller lays out again first.
    const double sx = printer->logicalDpiX() / m_dpiX, sy = printer->logicalDpiY() / m_dpiY;
    bool first = true;
    for (int i : pages) {
        if (i < 0 || i >= m_count)
            continue;
        if (!first && !printer->newPage()) {
            p.end();
            return false;
        }
        first = false;
        p.save();
        p.scale(sx, sy);
        paint(&p, i);
        p.restore();
    }
    const bool ended = p.end();
    return ended && printer->printerState() != QPrinter::Error;
}

QList<int> TextPages::pagesOf(const QPrinter* printer) const
{
    const QPageRanges ranges = printer->pageRanges();
    QList<int> pages;
    for (int i = 0; i < m_count; ++i)
        if (ranges.isEmpty() || ranges.contains(i + 1))
            pages.append(i);
    return pages;
}

} // namespace vumo
