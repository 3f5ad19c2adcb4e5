// Pages of a text document as the printer will print them: the document laid out on the
// printer's paper (the printer is the layout's paint device, so fonts are measured as they
// print), with margins measured from the paper's edge. The same pages are painted into a
// preview and printed, so what the preview shows is what prints.
#pragma once

#include <memory>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

class QPainter;
class QPrinter;
class QTextDocument;

namespace vumo
{

// A line of text drawn on a page besides the document's own (a header, a footer, a page
// number), its top-left corner in printer dots from the paper's corner.
struct PageText {
    QPointF topLeft;
    QFont font;
    QString text;
};

class TextPages
{
public:
    TextPages();
    ~TextPages();
    TextPages(const TextPages&) = delete;
    TextPages& operator=(const TextPages&) = delete;

    // Takes a copy of the document to lay out; the original is never changed.
    void setDocument(const QTextDocument& doc);
    bool hasDocument() const { return bool(m_doc); }

    // Lays the copy out on the printer's paper with the margins, in inches from the paper's
    // edge; where the printer cannot print that close to an edge the margin is its
    // unprintable border instead. Page breaks of the document are kept; a last page with
    // nothing on it is dropped; an empty document is one page. The printer is kept as the
    // layout's device and must outlive the pages. Extra texts are dropped.
    void layOut(QPrinter* printer, const QMarginsF& inches);

    // Whether the pages were laid out for this printer as it is now set (paper, orientation,
    // resolution, printable area); when not, lay out again before printing.
    bool fits(const QPrinter* printer) const;

    int count() const { return m_count; }
    // The paper in printer dots, and the printer's resolution (dots per inch).
    QSizeF paperSize() const { return m_paper; }
    double dpiX() const { return m_dpiX; }
    double dpiY() const { return m_dpiY; }
    // Where the document's text goes on every page, in dots from the paper's corner.
    QRectF textRect() const { return m_text; }

    // The width of a text in the font, in dots, as it prints.
    double textWidth(const QFont& font, const QString& text) const;
    void addText(int page, const PageText& text);
    void clearTexts();

    // Draws the page (from 0) with the paper's corner at the painter's origin, one unit a
    // printer dot; clip, when given, is the part that needs drawing, in dots.
    void paint(QPainter* painter, int page, const QRectF& clip = QRectF()) const;

    // Prints the pages (from 0, in the order given) as one job, a new sheet between pages.
    // False when the job could not start or the printer reported an error.
    bool print(QPrinter* printer, const QList<int>& pages) const;
    // The pages a printer's own page range asks for (all of them when it names none).
    QList<int> pagesOf(const QPrinter* printer) const;

private:
    struct Geometry {
        QSizeF paper;
        QMarginsF least;
        int resolution = 0;
        int orientation = 0;
        bool operator==(const Geometry&) const = default;
    };
    static Geometry geometryOf(const QPrinter* printer);
    void countPages();

    std::unique_ptr<QTextDocument> m_doc;
    QPrinter* m_device = nullptr;
    Geometry m_geometry;
    QSizeF m_paper;
    QRectF m_text;
    double m_dpiX = 72, m_dpiY = 72;
    int m_count = 1;
    std::vector<std::vector<PageText>> m_texts;
};

} // namespace vumo
