/*
 * Lays a document out into printer pages through TextPages, adds header, footer and page-number
 * texts to every page, and previews or prints them. PreviewDocument stores the document's own
 * margins and calls layOut, which adds them to the option margins converted to inches and then
 * redraws the headers and footers. PrintPages and PrintDialogPages ask whether the layout still
 * fits the current printer and lay the pages out again when it does not. The printer is made on
 * first use, and replacing it drops the laid-out pages.
 */
#include "words/previewprinter.h"

#include "core/messages.h"
#include "core/printing.h"
#include "words/previewform.h"
#include "words/vumorichedit.h"

#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

namespace vumo
{

namespace
{

// The hourglass for the length of a scope, also when it is left early.
struct WaitCursor {
    // Every constructor call pushes one override cursor, and the destructor pops exactly that one
    // on any exit from the scope.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is deleted because a copy would restore the cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QFont font(const QString& family, int points, bool bold = false, bool italic = false)
{
    QFont f(family, points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

bool defaultPrintDialog(QWidget* parent, QPrinter* printer, int pageCount)
{
    QPrintDialog dlg(printer, parent);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    // The bounds never go below 1, so a layout with 0 pages still offers page 1 to 1.
    dlg.setMinMax(1, std::max(1, pageCount));
    dlg.setFromTo(1, std::max(1, pageCount));
    // The printer object takes the user's choices of printer, range and copies, and the caller
    // reads them from it.
    return dlg.exec() == QDialog::Accepted;
}

} // namespace

// PageNumFont can copy FooterFont because members are initialised in declaration order, and
// FooterFont is declared before PageNumFont.
TTextOptions::TTextOptions(QObject* parent)
    : QObject(parent), BodyFont(font(QStringLiteral("Arial"), 10)),
      HeaderFont(font(QStringLiteral("Times New Roman"), 18, true)),
      FooterFont(font(QStringLiteral("Times New Roman"), 10, false, true)), PageNumFont(FooterFont)
{
    setObjectName(QStringLiteral("TextOptions"));
}

TPreviewPrinter::TPreviewPrinter(QObject* parent)
    : QObject(parent), m_options(new TTextOptions(this))
{
    // The program prints no page numbers.
    m_options->PrintPageNumber = TTextOptions::pnNone;
    // The dialog is a replaceable function, so callers can swap in their own without showing a
    // real dialog.
    printDialog = defaultPrintDialog;
}

TPreviewPrinter::~TPreviewPrinter() = default;

void TPreviewPrinter::setUnits(TUnits u)
{
    // The early return matters: with an unchanged unit, the factor below would still scale the
    // margins.
    if (u == m_units)
        return;
    // Centimetres multiply by 2.54 and inches divide by it. For example, a 1 inch margin becomes
    // 2.54 and converts back to 1.
    const double f = u == unCentimeters ? 2.54 : 1 / 2.54;
    for (double* v : {&m_options->MarginLeft, &m_options->MarginTop, &m_options->MarginRight,
                      &m_options->MarginBottom, &m_options->HeaderMargin, &m_options->FooterMargin})
        *v *= f;
    m_units = u;
}

QPrinter* TPreviewPrinter::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // When selectDefaultPrinter returns false, output goes to PDF on Letter paper.
        if (!selectDefaultPrinter(m_printer.get())) {
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setPageSize(QPageSize(QPageSize::Letter));
        }
    }
    return m_printer.get();
}

void TPreviewPrinter::setPrinter(std::unique_ptr<QPrinter> printer)
{
    // The pages were laid out on the old printer.
    m_pages.setDocument(QTextDocument());
    m_printer = std::move(printer);
}

void TPreviewPrinter::PreviewRichEdit(const TvumoRichEdit* editor)
{
    PreviewDocument(*editor->document(), editor->Margins()->inches());
}

void TPreviewPrinter::PreviewDocument(const QTextDocument& doc, const QMarginsF& inches)
{
    WaitCursor wait;
    m_pages.setDocument(doc);
    // m_inner is kept so a later re-layout for another printer uses the same inner margins.
    m_inner = inches;
    layOut();
}

void TPreviewPrinter::layOut()
{
    QPrinter* p = printer();
    // Orientation is set before layout so the pages take the current page shape.
    p->setPageOrientation(Orientation);
    const double u = unitsPerInch();
    // Option margins are in the component's units. Dividing by unitsPerInch gives inches (2.54 cm
    // / 2.54 = 1 in), and m_inner is then added on top.
    const QMarginsF own(m_options->MarginLeft / u, m_options->MarginTop / u,
                        m_options->MarginRight / u, m_options->MarginBottom / u);
    m_pages.layOut(p, own + m_inner);
    // Text positions depend on the paper size and the page count, so they are rebuilt after every
    // layout.
    drawHeadersAndFooters();
}

void TPreviewPrinter::drawHeadersAndFooters()
{
    const TTextOptions& o = *m_options;
    const double u = unitsPerInch();
    const QSizeF paper = m_pages.paperSize();
    // Units go to inches and then to dots. For example, a 0.5 in header at 600 dpi sits 300 dots
    // from the top, and a 0.75 in footer on paper 6600 dots high sits at 6150.
    const double headerY = m_pages.dpiY() * o.HeaderMargin / u;
    const double footerY = paper.height() - m_pages.dpiY() * o.FooterMargin / u;
    auto x = [&](Qt::Alignment align, const QFont& f, const QString& text) {
        const double w = m_pages.textWidth(f, text);
        // Left text starts at the left margin, and right text ends at the right margin by
        // subtracting its width. Anything else is centred in whole dots: paper 5100 wide and text
        // 301 wide gives 2550 - 150 = 2400.
        if (align & Qt::AlignLeft)
            return m_pages.dpiX() * o.MarginLeft / u;
        if (align & Qt::AlignRight)
            return paper.width() - m_pages.dpiX() * o.MarginRight / u - w;
        return double(int(paper.width()) / 2 - int(w) / 2);
    };
    auto put = [&](int page, double y, Qt::Alignment align, const QFont& f, const QString& text) {
        if (!text.isEmpty())
            m_pages.addText(page, {QPointF(x(align, f, text), y), f, text});
    };
    // Earlier texts are cleared first, or a re-layout would add a second copy of each.
    m_pages.clearTexts();
    for (int i = 0; i < m_pages.count(); ++i) {
        put(i, headerY, o.HeaderAlign, o.HeaderFont, o.Header);
        put(i, footerY, o.FooterAlign, o.FooterFont, o.Footer);
        if (o.PrintPageNumber == TTextOptions::pnNone)
            continue;
        QString number = o.PageNumText;
        // Every "%d" becomes the page number counted from 1, so "Page %d" on index 2 gives "Page
        // 3".
        number.replace(QLatin1String("%d"), QString::number(i + 1));
        put(i, o.PrintPageNumber == TTextOptions::pnTop ? headerY : footerY, o.PageNumAlign,
            o.PageNumFont, number);
    }
}

void TPreviewPrinter::ShowPreview(QWidget* parent)
{
    // The form lives on the stack and runs modal, so it is destroyed when exec returns.
    TPreviewForm form(this, parent);
    form.exec();
}

void TPreviewPrinter::paintPage(QPainter* painter, int index, const QRectF& clip) const
{
    m_pages.paint(painter, index, clip);
}

bool TPreviewPrinter::PrintPages(int first, int last)
{
    WaitCursor wait;
    QPrinter* p = printer();
    p->setPageOrientation(Orientation);
    // Orientation was set just before, so a changed Orientation also counts when testing fits.
    if (!m_pages.fits(p))
        layOut();
    p->setDocName(Title);
    // m_jobs counts every job since construction. With one earlier job, three copies show
    // beforeJob the numbers 2, 3 and 4.
    ++m_jobs;
    if (beforeJob)
        beforeJob(p, m_jobs);
    QList<int> pages;
    // The range is clipped to existing pages: first -5 and last 99 with 4 pages gives 0 to 3. When
    // first is past last, the list stays empty.
    for (int i = std::max(0, first); i <= std::min(last, m_pages.count() - 1); ++i)
        pages.append(i);
    return m_pages.print(p, pages);
}

bool TPreviewPrinter::PrintDialogPages(QWidget* parent)
{
    QPrinter* p = printer();
    // A PDF printer with no file name gets "<Title>.pdf" in the home directory, or "document.pdf"
    // when Title is empty.
    if (p->outputFormat() == QPrinter::PdfFormat && p->outputFileName().isEmpty()) {
        const QString name = Title.isEmpty() ? QStringLiteral("document") : Title;
        p->setOutputFileName(QDir(QDir::homePath()).filePath(name + QStringLiteral(".pdf")));
    }
    // The range and copy count are reset so the dialog opens on all pages and one copy, not on the
    // last job's choices.
    p->setPrintRange(QPrinter::AllPages);
    p->setCopyCount(1);
    if (!printDialog(parent, p, m_pages.count()))
        return false;
    // Another printer or paper: the pages as that one prints them.
    if (!m_pages.fits(p))
        layOut();
    const int count = m_pages.count();
    int from = 1, to = count;
    // From is clamped into 1..count, and to into from..count. With 5 pages, 3 to 1 gives 3..3, and
    // 9 to 12 gives 5..5.
    if (p->printRange() == QPrinter::PageRange && p->fromPage() > 0) {
        from = std::clamp(p->fromPage(), 1, count);
        to = std::clamp(std::max(p->toPage(), p->fromPage()), from, count);
    }
    const int copies = std::max(1, p->copyCount());
    // The printer is set to one copy and the loop repeats the job instead, so each copy is a job
    // of its own that beforeJob sees.
    p->setCopyCount(1);
    for (int c = 0; c < copies; ++c) {
        if (!PrintPages(from - 1, to - 1)) {
            // The message names the PDF file or the printer. Copies after a failed one are not
            // printed.
            const QString where =
                p->outputFormat() == QPrinter::PdfFormat ? p->outputFileName() : p->printerName();
            msg::standardError(parent,
                               QStringLiteral("The printer %1 reported an error").arg(where));
            return false;
        }
    }
    return true;
}

} // namespace vumo
