// Print preview: the pages of a document laid out as they print (TextPages), with a header,
// a footer and page numbers of the component's own, shown in TPreviewForm and printed from
// there. The page setup is fixed by the component's properties; nothing of it is stored.
#pragma once

#include "core/textpages.h"

#include <functional>
#include <memory>
#include <QFont>
#include <QObject>
#include <QPageLayout>
#include <QString>

class QPainter;
class QPrinter;
class QTextDocument;
class QWidget;

namespace vumo
{

class TvumoRichEdit;

class TTextOptions : public QObject
{
    Q_OBJECT
public:
    enum TDrawStyle { dsStandard, dsOwnerDrawFixed, dsOwnerDrawVariable };
    enum TPageNumPos { pnBottom, pnTop, pnNone };
    Q_ENUM(TDrawStyle)
    Q_ENUM(TPageNumPos)

    explicit TTextOptions(QObject* parent = nullptr);

    TDrawStyle DrawStyle = dsStandard;
    // Page margins in the component's units.
    double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    QFont BodyFont;
    QFont HeaderFont;
    QFont FooterFont;
    QFont PageNumFont;
    QString Header, Footer;
    // The header line's distance from the page top, the footer line's from the page bottom,
    // in the component's units.
    double HeaderMargin = 0.5, FooterMargin = 0.75;
    Qt::Alignment HeaderAlign = Qt::AlignHCenter, FooterAlign = Qt::AlignHCenter;
    TPageNumPos PrintPageNumber = pnBottom;
    Qt::Alignment PageNumAlign = Qt::AlignRight;
    QString PageNumText = QStringLiteral("Page %d");
};

class TPreviewPrinter : public QObject
{
    Q_OBJECT
public:
    enum TUnits { unInches, unCentimeters };
    enum TZoomOption { zoFitToPage, zoFitToWidth, zoTwoPages, zoCustom };
    Q_ENUM(TUnits)
    Q_ENUM(TZoomOption)

    // With the values the program uses: portrait, no title, inches, no grid, fit to page,
    // 100% custom zoom, margins 0 and no page numbers.
    explicit TPreviewPrinter(QObject* parent = nullptr);
    ~TPreviewPrinter() override;

    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QString Title;
    TTextOptions* TextOptions() const { return m_options; }
    TUnits Units() const { return m_units; }
    // Converts the margin values to the new unit.
    void setUnits(TUnits u);
    bool ShowGrid = false;
    TZoomOption ZoomOption = zoFitToPage;
    int ZoomVal = 100;

    // The printer the pages are laid out for: the default printer on its default paper, or
    // with no printer set up a PDF printer on Letter paper.
    QPrinter* printer();
    // Tests and other callers may hand in a printer of their own.
    void setPrinter(std::unique_ptr<QPrinter> printer);

    // Lays the editor's document out into pages, the editor's margins inside the component's.
    void PreviewRichEdit(const TvumoRichEdit* editor);
    // The same for any document, with the given margins in inches inside the component's.
    void PreviewDocument(const QTextDocument& doc, const QMarginsF& inches);
    // Shows the pages in a preview window, modal, freed when closed.
    void ShowPreview(QWidget* parent = nullptr);

    int PageCount() const { return m_pages.count(); }
    const TextPages& pages() const { return m_pages; }
    // Draws a page as it prints, with the paper's corner at the painter's origin, in printer
    // dots; clip, when given, the part that needs drawing.
    void paintPage(QPainter* painter, int index, const QRectF& clip = QRectF()) const;

    // Prints the pages first to last (from 0) as one job. False when the job failed (the
    // caller tells the user).
    bool PrintPages(int first, int last);
    // The print dialog, pages 1 to the page count; then the chosen range (or all) once per
    // copy, each copy a job of its own. False when cancelled or a job failed.
    bool PrintDialogPages(QWidget* parent);

    // Replaceable for tests: the print dialog, and a hook called before each job starts
    // (with the job's number from 1), which may point the job at a file of its own.
    std::function<bool(QWidget* parent, QPrinter* printer, int pageCount)> printDialog;
    std::function<void(QPrinter* printer, int job)> beforeJob;

private:
    double unitsPerInch() const { return m_units == unCentimeters ? 2.54 : 1.0; }
    void layOut();
    void drawHeadersAndFooters();

    TTextOptions* m_options;
    TUnits m_units = unInches;
    std::unique_ptr<QPrinter> m_printer;
    TextPages m_pages;
    QMarginsF m_inner; // the document's own margins, inches
    int m_jobs = 0;    // print jobs started
};

} // namespace vumo
