// Print preview: pages laid out as they print (read back from the PDF they print to), the
// preview window's zoom, layout and paging, printing page ranges and copies, and Print with
// margins measured from the paper's edge.
#include "app/mnform.h"
#include "app/startup.h"
#include "core/printing.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "modals.h"
#include "pdfpages.h"
#include "words/documents.h"
#include "words/previewform.h"
#include "words/previewprinter.h"
#include "words/vumorichedit.h"
#include "words/wordspage.h"

#include <algorithm>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

using namespace vumo;

namespace
{

// Four pages, one word each, split by RTF page breaks.
const QByteArray fourPages = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 "
                             "Alpha first\\page Bravo second\\page Charlie third\\page "
                             "Delta fourth\\par}";

// Builds a high-resolution PDF printer that writes to the given file on the given paper; the
// caller owns it, and Preview and the tests hand it on to setPrinter or use it directly.
std::unique_ptr<QPrinter> pdfPrinter(const QString& file, QPageSize::PageSizeId paper)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(file);
    p->setPageSize(QPageSize(paper));
    return p;
}

QString lines(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("Line %1 of the long document").arg(i);
    return l.join('\n');
}

// Where a word's box is, for failure messages.
QString where(const PdfWord& w)
{
    // The page is shown counting from 1, since PdfWord::page counts from 0 (the tests ask findText
    // for pages 0 to 3).
    return QStringLiteral("%1 at %2, %3 pt on page %4")
        .arg(w.text)
        .arg(w.box.left())
        .arg(w.box.top())
        .arg(w.page + 1);
}

// Members are built in declaration order before the constructor body runs, so pdf() can already
// name a path inside dir. The body loads the RTF, gives the preview a PDF printer writing to
// dir/out.pdf, then lays the pages out. Tests that later change the printer or the text options
// call PreviewRichEdit again, so the new settings reach the pages.
struct Preview {
    TvumoRichEdit editor;
    TPreviewPrinter preview;
    QTemporaryDir dir;
    explicit Preview(const QByteArray& rtf, QPageSize::PageSizeId paper = QPageSize::Letter)
    {
        editor.loadFromBytes(rtf);
        preview.setPrinter(pdfPrinter(pdf(), paper));
        preview.PreviewRichEdit(&editor);
    }
    // The same path on each call; tests read it back after printing, or check that it does not
    // exist when nothing was printed.
    QString pdf() const { return dir.filePath("out.pdf"); }
};

} // namespace

// QTest runs each private slot as a test function; a slot ending in _data supplies the rows its
// partner is run with.
class TestPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programValues();
    void pageCounts_data();
    void pageCounts();
    void printedPagesMatchPreview_data();
    void printedPagesMatchPreview();
    void paragraphAcrossPages();
    void neverInsideUnprintableBorder();
    void printUsesTheSameLayout();
    void headerFooterPageNumber_data();
    void headerFooterPageNumber();
    void rangeAndCopies();
    void otherPaperInDialog();
    void printDialogOffersThePages();
    void controls();
    void zoom_data();
    void zoom();
    void twoPagesThenFiftyPercent();
    void navigation();
    void goToPage_data();
    void goToPage();
    void emptyDocument();
    void handToolPans();
    void previewButton();
};

void TestPreview::programValues()
{
    TPreviewPrinter p;
    QCOMPARE(p.Orientation, QPageLayout::Portrait);
    QCOMPARE(p.Title, QString());
    QCOMPARE(p.Units(), TPreviewPrinter::unInches);
    QCOMPARE(p.ShowGrid, false);
    QCOMPARE(p.ZoomOption, TPreviewPrinter::zoFitToPage);
    QCOMPARE(p.ZoomVal, 100);
    const TTextOptions* o = p.TextOptions();
    QCOMPARE(o->PrintPageNumber, TTextOptions::pnNone);
    // One comparison for all four margins: the sum is 0.0 when each of them is 0.
    QCOMPARE(o->MarginLeft + o->MarginTop + o->MarginRight + o->MarginBottom, 0.0);
    QCOMPARE(o->PageNumText, QString("Page %d"));
    QCOMPARE(o->HeaderFont.family(), QString("Times New Roman"));
    QCOMPARE(o->HeaderFont.pointSize(), 18);
    QVERIFY(o->HeaderFont.bold());
    QVERIFY(o->FooterFont.italic() && o->PageNumFont.italic());
    QCOMPARE(o->BodyFont.family(), QString("Arial"));
    // Centimetres convert the margins; back to inches they are as they were.
    p.setUnits(TPreviewPrinter::unCentimeters);
    // 0.5 inch is 1.27 cm, compared exactly, so the conversion must give exactly 0.5 * 2.54.
    QCOMPARE(o->HeaderMargin, 0.5 * 2.54);
    p.setUnits(TPreviewPrinter::unInches);
    // Converting back may not return exactly the starting double, so the footer margin is checked
    // within 1e-9 of 0.75 inch.
    QVERIFY(qAbs(o->FooterMargin - 0.75) < 1e-9);
}

void TestPreview::pageCounts_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("pages");
    // An empty document still has one page.
    QTest::newRow("empty") << QByteArray("{\\rtf1 }") << 1;
    QTest::newRow("page breaks") << fourPages << 4;
    // A page break followed only by empty paragraphs adds no page.
    QTest::newRow("break at the end") << QByteArray("{\\rtf1 One\\page\\par\\par}") << 1;
    QTest::newRow("trailing empty paragraphs")
        << QByteArray("{\\rtf1 One\\par\\par\\par\\par}") << 1;
    // 46 lines of 12 points fill most of a Letter page inside one-inch margins.
    QTest::newRow("a page of lines")
        << ("{\\rtf1\\fs24 " + lines(40).replace('\n', "\\par ").toLatin1() + "\\par}") << 1;
    // \fs24 is 24 half-points, so 12-point text; 80 lines are more than one Letter page holds
    // inside the margins but fit on two.
    QTest::newRow("two pages of lines")
        << ("{\\rtf1\\fs24 " + lines(80).replace('\n', "\\par ").toLatin1() + "\\par}") << 2;
}

void TestPreview::pageCounts()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, pages);
    Preview p(rtf);
    // The layout was done in Preview's constructor, so the count is ready without showing
    // anything.
    QCOMPARE(p.preview.PageCount(), pages);
}

void TestPreview::printedPagesMatchPreview_data()
{
    // Kept as int and cast back to QPageSize::PageSizeId when the Preview is built; points are the
    // paper at 72 per inch, Letter 8.5 x 11 in giving 612 x 792.
    QTest::addColumn<int>("paper");
    QTest::addColumn<QSizeF>("points");
    QTest::newRow("Letter") << int(QPageSize::Letter) << QSizeF(612, 792);
    QTest::newRow("A4") << int(QPageSize::A4) << QSizeF(595, 842);
}

// Printed from the preview: as many pages as it shows, each word on its page, the first line
// one inch from the paper's left and top edges.
void TestPreview::printedPagesMatchPreview()
{
    QFETCH(int, paper);
    QFETCH(QSizeF, points);
    // The PDF checks read the printed file through poppler-utils, so without those tools the test
    // is skipped rather than failed.
    if (!havePoppler())
        QSKIP("poppler-utils is not installed");
    Preview p(fourPages, QPageSize::PageSizeId(paper));
    QCOMPARE(p.preview.PageCount(), 4);
    // The range is zero-based and inclusive: with four pages, 0 to 3 prints them all.
    QVERIFY(p.preview.PrintPages(0, p.preview.PageCount() - 1));
    const PdfInfo info = pdfInfo(p.pdf());
    QCOMPARE(info.pages, p.preview.PageCount());
    // A 1-point tolerance, since A4 in points is not a whole number (about 595.3 x 841.9).
    QVERIFY2(qAbs(info.pageSize.width() - points.width()) < 1 &&
                 qAbs(info.pageSize.height() - points.height()) < 1,
             qPrintable(QString("%1 x %2").arg(info.pageSize.width()).arg(info.pageSize.height())));
    const QList<PdfWord> words = pdfWords(p.pdf());
    const QStringList marks = {"Alpha", "Bravo", "Charlie", "Delta"};
    for (int page = 0; page < 4; ++page) {
        const PdfWord w = findText(words, marks[page], page);
        QVERIFY2(!w.box.isEmpty(), qPrintable(marks[page]));
        // 72 pt is one inch from the paper's left edge; each page's mark word must start there
        // within 1.5 pt.
        QVERIFY2(qAbs(w.box.left() - 72) < 1.5, qPrintable(where(w)));
        // The box top may lie half a point above, and up to 4 pt below, the one-inch line at 72
        // pt.
        QVERIFY2(w.box.top() >= 71.5 && w.box.top() < 76, qPrintable(where(w)));
    }
}

// A paragraph that runs over three pages: every word once, each page's first line at the top
// margin, nothing above or below the text area (a PDF holds text drawn outside the page's
// clip, unseen but found by a search).
void TestPreview::paragraphAcrossPages()
{
    if (!havePoppler())
        QSKIP("poppler-utils is not installed");
    // 2400 distinct words "w0" to "w2399" in one paragraph, together with "Start", "Next" and
    // "paragraph", make 2403 printed words.
    QStringList words;
    for (int i = 0; i < 2400; ++i)
        words << QStringLiteral("w%1").arg(i);
    Preview p(("{\\rtf1\\fs24 Start " + words.join(' ') + "\\par Next paragraph\\par}").toLatin1());
    // The long paragraph must run past at least two page breaks for the check to mean anything.
    QVERIFY(p.preview.PageCount() >= 3);
    QVERIFY(p.preview.PrintPages(0, p.preview.PageCount() - 1));
    const QList<PdfWord> printed = pdfWords(p.pdf());
    QStringList seen;
    for (const PdfWord& w : printed) {
        // On Letter the text area ends at 792 - 72 = 720 pt; 2 pt of slack is allowed below it and
        // half a point above the top margin.
        QVERIFY2(w.box.top() >= 71.5 && w.box.bottom() <= 792 - 72 + 2, qPrintable(where(w)));
        seen << w.text;
    }
    // A line printed on two pages, once inside the clip and once outside, would raise the count
    // above 2403.
    QCOMPARE(seen.size(), words.size() + 3);
    // From the second page on, the first word listed for each page must sit at the top margin, so
    // no page begins partway down.
    for (int page = 1; page < p.preview.PageCount(); ++page) {
        const auto first = std::find_if(printed.begin(), printed.end(),
                                        [page](const PdfWord& w) { return w.page == page; });
        QVERIFY(first != printed.end());
        QVERIFY2(first->box.top() < 76, qPrintable(where(*first)));
    }
}

// A printer that cannot print within 1.25 inches of the edges: the text starts there, not at
// the one inch the editor asks for.
void TestPreview::neverInsideUnprintableBorder()
{
    if (!havePoppler())
        QSKIP("poppler-utils is not installed");
    Preview p(fourPages);
    QPrinter* printer = p.preview.printer();
    // 90 pt is 1.25 inch; the minimum margins passed as the last argument are the printer's
    // unprintable border.
    QPageLayout wide(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(90, 90, 90, 90),
                     QPageLayout::Point, QMarginsF(90, 90, 90, 90));
    printer->setPageLayout(wide);
    // The test only means something if the printer keeps that border; otherwise it is skipped.
    if (printer->pageLayout().minimumMargins().left() < 89)
        QSKIP("the PDF printer takes no unprintable border");
    // Laid out again so the pages use the new page layout.
    p.preview.PreviewRichEdit(&p.editor);
    QVERIFY(p.preview.PrintPages(0, 0));
    const PdfWord w = findText(pdfWords(p.pdf()), "Alpha");
    // The text starts at the 90-pt border, not at the 72 pt the editor's one-inch margin would
    // give.
    QVERIFY2(qAbs(w.box.left() - 90) < 1.5 && w.box.top() >= 89.5 && w.box.top() < 94,
             qPrintable(where(w)));
}

// Print (the word processor's button) and printWithMargins lay the text out as the preview
// does: the same page breaks, the text one inch from the paper's edge.
void TestPreview::printUsesTheSameLayout()
{
    if (!havePoppler())
        QSKIP("poppler-utils is not installed");
    // Both files go in the same temporary directory, so they are compared side by side and removed
    // together.
    QTemporaryDir dir;
    TvumoRichEdit editor;
    editor.setPlainText(lines(200));
    TPreviewPrinter preview;
    preview.setPrinter(pdfPrinter(dir.filePath("preview.pdf"), QPageSize::A4));
    preview.PreviewRichEdit(&editor);
    // 200 lines must fill at least three A4 pages, so there are page breaks to compare.
    QVERIFY(preview.PageCount() >= 3);
    QVERIFY(preview.PrintPages(0, preview.PageCount() - 1));

    auto printer = pdfPrinter(dir.filePath("print.pdf"), QPageSize::A4);
    QVERIFY(printWithMargins(editor.document(), printer.get(), editor.Margins()));
    QCOMPARE(pdfInfo(dir.filePath("print.pdf")).pages, preview.PageCount());
    // Comparing the text page by page shows both outputs broke the pages at the same lines.
    QCOMPARE(pdfPageTexts(dir.filePath("print.pdf")), pdfPageTexts(dir.filePath("preview.pdf")));
    const PdfWord w = findText(pdfWords(dir.filePath("print.pdf")), "Line 1 of");
    QVERIFY2(qAbs(w.box.left() - 72) < 1.5 && w.box.top() >= 71.5 && w.box.top() < 76,
             qPrintable(where(w)));
}

void TestPreview::headerFooterPageNumber_data()
{
    // Kept as int and cast to TTextOptions::TPageNumPos where it is used.
    QTest::addColumn<int>("position");
    QTest::newRow("number at the bottom") << int(TTextOptions::pnBottom);
    QTest::newRow("number at the top") << int(TTextOptions::pnTop);
    QTest::newRow("no number") << int(TTextOptions::pnNone);
}

// The component's own header, footer and page numbers (the program uses none of them).
void TestPreview::headerFooterPageNumber()
{
    QFETCH(int, position);
    if (!havePoppler())
        QSKIP("poppler-utils is not installed");
    Preview p(fourPages);
    TTextOptions* o = p.preview.TextOptions();
    // These options only reach the pages after PreviewRichEdit runs again below.
    o->Header = "Quarterly";
    o->Footer = "Confidential";
    o->HeaderAlign = Qt::AlignLeft;
    o->MarginLeft = 0.5;
    o->MarginRight = 0.5;
    o->PrintPageNumber = TTextOptions::TPageNumPos(position);
    o->PageNumText = "Sheet %d";
    p.preview.PreviewRichEdit(&p.editor);
    QVERIFY(p.preview.PrintPages(0, 3));
    const QList<PdfWord> words = pdfWords(p.pdf());
    for (int page = 0; page < 4; ++page) {
        const PdfWord h = findText(words, "Quarterly", page);
        const PdfWord f = findText(words, "Confidential", page);
        // The header left at the left margin, its top half an inch down; the footer centred,
        // three quarters of an inch above the bottom.
        QVERIFY2(qAbs(h.box.left() - 36) < 1.5 && h.box.top() > 35 && h.box.top() < 42,
                 qPrintable(where(h)));
        // 306 pt is the centre of the 612-pt Letter width; 738 pt is 792 - 54, three quarters of
        // an inch (the default FooterMargin) above the bottom.
        QVERIFY2(qAbs(f.box.center().x() - 306) < 2 && f.box.top() > 738 - 1 &&
                     f.box.top() < 738 + 5,
                 qPrintable(where(f)));
        // The text moves in by the component's margins too.
        const PdfWord body =
            findText(words, QStringList{"Alpha", "Bravo", "Charlie", "Delta"}[page], page);
        // 108 pt is the editor's one-inch margin (72) plus the component's half inch (36).
        QVERIFY2(qAbs(body.box.left() - 108) < 1.5, qPrintable(where(body)));
        // "Sheet %d" is filled with the page number counted from 1, so the four pages show "Sheet
        // 1" to "Sheet 4".
        const PdfWord n = findText(words, QString("Sheet %1").arg(page + 1), page);
        if (position == TTextOptions::pnNone) {
            // With no page number, findText finds nothing and returns an empty box.
            QVERIFY(n.box.isEmpty());
            continue;
        }
        // The number ends at 576 pt, the 612-pt width less the 36-pt right margin.
        QVERIFY2(qAbs(n.box.right() - 576) < 1.5, qPrintable(where(n)));
        const double line = position == TTextOptions::pnTop ? 36 : 738;
        QVERIFY2(n.box.top() > line - 1 && n.box.top() < line + 5, qPrintable(where(n)));
    }
}

// Pages 2 to 3, two copies: two jobs of two pages each.
void TestPreview::rangeAndCopies()
{
    if (!havePoppler())
        QSKIP("poppler-utils is not installed");
    Preview p(fourPages);
    int offered = 0;
    // The printDialog hook stands in for the dialog: it receives the printer and the page count,
    // may change the printer, and its return value means accepted (true) or cancelled (false).
    // Here QPrinter's one-based range 2 to 3 and two copies are chosen.
    p.preview.printDialog = [&](QWidget*, QPrinter* printer, int pages) {
        offered = pages;
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(2, 3);
        printer->setCopyCount(2);
        return true;
    };
    QStringList jobs;
    // beforeJob runs once for each job with its index; each job is sent to its own file so every
    // copy can be read back.
    p.preview.beforeJob = [&](QPrinter* printer, int job) {
        jobs << p.dir.filePath(QString("job%1.pdf").arg(job));
        printer->setOutputFileName(jobs.last());
    };
    QVERIFY(p.preview.PrintDialogPages(nullptr));
    QCOMPARE(offered, 4);
    // Two copies give two separate jobs, each holding only pages 2 and 3.
    QCOMPARE(jobs.size(), 2);
    for (const QString& job : jobs) {
        QCOMPARE(pdfInfo(job).pages, 2);
        const QStringList texts = pdfPageTexts(job);
        QVERIFY2(texts.value(0).contains("Bravo second"), qPrintable(texts.join('|')));
        QVERIFY2(texts.value(1).contains("Charlie third"), qPrintable(texts.join('|')));
    }

    // "All" prints every page once more, one job.
    p.preview.printDialog = [](QWidget*, QPrinter*, int) { return true; };
    jobs.clear();
    QVERIFY(p.preview.PrintDialogPages(nullptr));
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(pdfInfo(jobs.first()).pages, 4);

    // Cancel: no job.
    p.preview.printDialog = [](QWidget*, QPrinter*, int) { return false; };
    jobs.clear();
    // A cancelled dialog makes PrintDialogPages return false, and beforeJob is never called.
    QVERIFY(!p.preview.PrintDialogPages(nullptr));
    QVERIFY(jobs.isEmpty());
}

// A4 chosen in the dialog for pages laid out on Letter: laid out again first.
void TestPreview::otherPaperInDialog()
{
    if (!havePoppler())
        QSKIP("poppler-utils is not installed");
    TvumoRichEdit editor;
    editor.setPlainText(lines(200));
    TPreviewPrinter preview;
    QTemporaryDir dir;
    preview.setPrinter(pdfPrinter(dir.filePath("out.pdf"), QPageSize::Letter));
    preview.PreviewRichEdit(&editor);
    const int letterPages = preview.PageCount();
    // The dialog switches the paper to A5, 148 mm wide, which is 420 pt.
    preview.printDialog = [](QWidget*, QPrinter* printer, int) {
        printer->setPageSize(QPageSize(QPageSize::A5));
        return true;
    };
    QVERIFY(preview.PrintDialogPages(nullptr));
    const PdfInfo info = pdfInfo(dir.filePath("out.pdf"));
    QVERIFY2(qAbs(info.pageSize.width() - 420) < 1,
             qPrintable(QString::number(info.pageSize.width())));
    QCOMPARE(info.pages, preview.PageCount());
    // More pages than on Letter shows the pages were laid out again on the smaller paper before
    // printing.
    QVERIFY(preview.PageCount() > letterPages);
    const QList<PdfWord> words = pdfWords(dir.filePath("out.pdf"));
    const PdfWord w = findText(words, "Line 1 of");
    QVERIFY2(qAbs(w.box.left() - 72) < 1.5 && w.box.top() >= 71.5 && w.box.top() < 76,
             qPrintable(where(w)));
    // No line is cut at the page's bottom margin.
    for (const PdfWord& word : words)
        QVERIFY2(word.box.bottom() <= info.pageSize.height() - 72 + 1, qPrintable(where(word)));
}

// The real dialog offers pages 1 to the page count; Cancel prints nothing.
void TestPreview::printDialogOffersThePages()
{
    Preview p(fourPages);
    int minPage = -1, maxPage = -1;
    // Modals waits for the real QPrintDialog to open and runs the callback on it. reject is queued
    // so that it arrives once the dialog's own event loop is running.
    Modals modals;
    modals.expect("QPrintDialog", [&](QWidget* w) {
        auto* d = static_cast<QPrintDialog*>(w);
        minPage = d->minPage();
        maxPage = d->maxPage();
        QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
    });
    int jobs = 0;
    p.preview.beforeJob = [&](QPrinter*, int) { ++jobs; };
    QVERIFY(!p.preview.PrintDialogPages(nullptr));
    QVERIFY(modals.done());
    QCOMPARE(minPage, 1);
    QCOMPARE(maxPage, 4);
    QCOMPARE(jobs, 0);
    // No job and no PDF file after Cancel.
    QVERIFY(!QFile::exists(p.pdf()));
}

void TestPreview::controls()
{
    Preview p(fourPages);
    TPreviewForm f(&p.preview);
    // Compared exactly, the two leading spaces included.
    QCOMPARE(f.windowTitle(), QString("  Vumo Office Print Preview"));
    // The tooltips say what each button does: BtnLastPage goes to the first page, and navigation()
    // uses it that way.
    const QList<QPair<const char*, const char*>> hints = {
        {"GridBut", "Turns Grid On/Off"},
        {"ZoomCursorBut", "Selects the Zoom Tool to zoom in or out"},
        {"HandCursorBut", "Selects the Hand Tool to pan across the Page"},
        {"OnePageBut", "Display One page at a time"},
        {"TwoPageBut", "Display Two pages side by side"},
        {"FitPageBut", "Fit to Page"},
        {"FitWidthBut", "Fit to Width"},
        {"BtnLastPage", "Go to First Page in Document"},
        {"BtnPriorPage", "Move to Previous Page in Document"},
        {"NextPageSpeed", "Advance to Next Page in Document"},
        {"LastPageSpeed", "Go to Last Page in Document"},
        {"PageNumSpeed", "Go to Page by Page Number"},
        {"CurPageLabel", "Displays the Current Page of the Document"},
        {"ZoomLabel", "Displays the Current Zoom Level (100% = normal)"},
        {"BtnPrint", "Print the Current Document"},
        {"BtnExit", "Close the Print Preview window"},
        {"PB1", "Page View.  With Zoom Tool, left or right click to zoom in/out.  Click && drag "
                "with Hand Tool to pan."},
        {"PB2", "Page View.  With Zoom Tool, left or right click to zoom in/out.  Click && drag "
                "with Hand Tool to pan."}};
    // QVERIFY2 stops the test on a missing widget before its tooltip is read.
    for (const auto& [name, hint] : hints) {
        QWidget* w = f.findChild<QWidget*>(name);
        QVERIFY2(w, name);
        QCOMPARE(w->toolTip(), QString(hint));
    }
    // The '&' marks the keyboard mnemonic, so 1 and 2 are the shortcut keys.
    QCOMPARE(f.findChild<QToolButton*>("OnePageBut")->text(), QString("&1"));
    QCOMPARE(f.findChild<QToolButton*>("TwoPageBut")->text(), QString("&2"));
    auto* box = f.findChild<QComboBox*>("ZoomBox");
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    // All twelve entries, in this order.
    QCOMPARE(entries, (QStringList{"Fit Page", "Fit Width", "No Change", "25%", "50%", "75%",
                                   "100%", "125%", "150%", "200%", "300%", "400%"}));
    for (const char* n : {"ScrollBox1", "ContainPanel", "PagePanel", "PagePanel2"})
        QVERIFY2(f.findChild<QWidget*>(n), n);
    // At the start: the zoom tool, one page, fit to page, no grid.
    QVERIFY(f.findChild<QToolButton*>("ZoomCursorBut")->isChecked());
    QVERIFY(f.findChild<QToolButton*>("FitPageBut")->isChecked());
    QVERIFY(!f.findChild<QToolButton*>("GridBut")->isChecked());
    QCOMPARE(box->currentText(), QString("Fit Page"));
}

void TestPreview::zoom_data()
{
    QTest::addColumn<QString>("entry");
    // Each character is one click on the page at (20, 20): L zooms in, R zooms out.
    QTest::addColumn<QString>("clicks"); // L left, R right, with the zoom tool
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("label");
    QTest::newRow("25%") << "25%"
                         << "" << 0.25 << "25%";
    QTest::newRow("400%") << "400%"
                          << "" << 4.0 << "400%";
    // A left click multiplies the zoom by 1.5, so 100% becomes 150%.
    QTest::newRow("100%, left click") << "100%"
                                      << "L" << 1.5 << "150%";
    // A right click divides by 1.5: 100% becomes 66.67%, shown rounded as "67%".
    QTest::newRow("100%, right click") << "100%"
                                       << "R" << 2.0 / 3 << "67%";
    QTest::newRow("150%, left then right") << "150%"
                                           << "LR" << 1.5 << "150%";
    // 400% goes to 600%, then 900%, then stops at the 1000% bound; the label groups the digits as
    // "1,000%".
    QTest::newRow("400%, up to the bound") << "400%"
                                           << "LLLL" << 10.0 << "1,000%";
    // 25% goes to 16.7%, then 11.1%, then stops at the 10% bound.
    QTest::newRow("25%, down to the bound") << "25%"
                                            << "RRRR" << 0.1 << "10%";
    // -1 stands for "keep the zoom that fit to page gave"; its value and label are filled in at
    // run time.
    QTest::newRow("No Change keeps the zoom") << "No Change"
                                              << "" << -1.0 << "";
}

void TestPreview::zoom()
{
    QFETCH(QString, entry);
    QFETCH(QString, clicks);
    QFETCH(double, zoom);
    QFETCH(QString, label);
    Preview p(fourPages);
    TPreviewForm f(&p.preview);
    f.resize(1000, 800);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* box = f.findChild<QComboBox*>("ZoomBox");
    // Read before the box changes: the form opens on fit to page.
    const double fit = f.zoom();
    box->setCurrentIndex(box->findText(entry));
    QWidget* pb = f.findChild<QWidget*>("PB1");
    for (QChar c : clicks)
        QTest::mouseClick(pb, c == 'L' ? Qt::LeftButton : Qt::RightButton, {}, QPoint(20, 20));
    // The expected label is the fit zoom as a rounded percentage.
    if (zoom < 0) {
        zoom = fit;
        label = QString::number(qRound(fit * 100)) + '%';
    }
    QVERIFY2(qAbs(f.zoom() - zoom) < 1e-9, qPrintable(QString::number(f.zoom())));
    QCOMPARE(f.findChild<QLabel*>("ZoomLabel")->text(), label);
    // Any click with the zoom tool moves the box to "No Change".
    if (!clicks.isEmpty())
        QCOMPARE(box->currentText(), QString("No Change"));
    // The page panel is the page at that zoom on the screen.
    const double pageH = p.preview.pages().paperSize().height() / p.preview.pages().dpiY();
    QCOMPARE(f.findChild<QFrame*>("PagePanel")->height(), int(f.logicalDpiY() * f.zoom() * pageH));
    QCOMPARE(f.findChild<QWidget*>("PB1")->size(), f.findChild<QFrame*>("PagePanel")->size());
}

// "200%", then the two-page button: fit to page, two pages side by side; "50%" goes back to
// one page. Fit to page and fit to width follow the scroll box's size.
void TestPreview::twoPagesThenFiftyPercent()
{
    Preview p(fourPages);
    TPreviewForm f(&p.preview);
    f.resize(1000, 800);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* box = f.findChild<QComboBox*>("ZoomBox");
    auto* scroll = f.findChild<QScrollArea*>("ScrollBox1");
    auto* one = f.findChild<QFrame*>("PagePanel");
    auto* two = f.findChild<QFrame*>("PagePanel2");
    box->setCurrentIndex(box->findText("200%"));
    QVERIFY(!two->isVisible());
    QVERIFY(!f.findChild<QToolButton*>("FitPageBut")->isChecked());
    f.findChild<QToolButton*>("TwoPageBut")->click();
    QCOMPARE(box->currentText(), QString("Fit Page"));
    QVERIFY(two->isVisible());
    QVERIFY(f.findChild<QToolButton*>("FitPageBut")->isChecked());
    QCOMPARE(two->size(), one->size());
    QCOMPARE(two->x(), one->x() + one->width() + 20);
    QCOMPARE(two->y(), one->y());
    // A Letter page is 11 inches high.
    const double pageH = 11.0;
    // Fit to page leaves 20 pixels of the viewport's height free, e.g. 700 - 20 = 680 pixels at 96
    // dpi over 11 in gives a zoom of about 0.644.
    QVERIFY(qAbs(f.zoom() - (scroll->viewport()->height() - 20) / double(f.logicalDpiY()) / pageH) <
            1e-9);
    box->setCurrentIndex(box->findText("50%"));
    QVERIFY(!two->isVisible());
    QVERIFY(f.findChild<QToolButton*>("OnePageBut")->isChecked());
    f.findChild<QToolButton*>("FitWidthBut")->click();
    QVERIFY(f.findChild<QToolButton*>("FitWidthBut")->isChecked());
    // Fit to width does the same with the viewport's width, 20 pixels less, over the page's 8.5
    // inches.
    QVERIFY(qAbs(f.zoom() - (scroll->viewport()->width() - 20) / double(f.logicalDpiX()) / 8.5) <
            1e-9);
}

void TestPreview::navigation()
{
    Preview p(fourPages);
    TPreviewForm f(&p.preview);
    f.show();
    auto* label = f.findChild<QLabel*>("CurPageLabel");
    auto* first = f.findChild<QToolButton*>("BtnLastPage");
    auto* prior = f.findChild<QToolButton*>("BtnPriorPage");
    auto* next = f.findChild<QToolButton*>("NextPageSpeed");
    auto* last = f.findChild<QToolButton*>("LastPageSpeed");
    // The label, then 1 or 0 for whether first, prior, next and last are enabled, in that order.
    auto state = [&] {
        return QStringList{label->text(), QString::number(first->isEnabled()),
                           QString::number(prior->isEnabled()), QString::number(next->isEnabled()),
                           QString::number(last->isEnabled())}
            .join(' ');
    };
    // On the first page only next and last can be used.
    QCOMPARE(state(), QString("Page 1 of 4 0 0 1 1"));
    next->click();
    QCOMPARE(state(), QString("Page 2 of 4 1 1 1 1"));
    last->click();
    QCOMPARE(state(), QString("Page 4 of 4 1 1 0 0"));
    prior->click();
    QCOMPARE(state(), QString("Page 3 of 4 1 1 1 1"));
    first->click();
    QCOMPARE(state(), QString("Page 1 of 4 0 0 1 1"));
    QVERIFY(f.findChild<QToolButton*>("PageNumSpeed")->isEnabled());
}

void TestPreview::goToPage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page"); // shown afterwards, from 1
    // The text of a message box shown, or empty when none is expected.
    QTest::addColumn<QString>("message");
    QTest::newRow("3") << "3" << 3 << "";
    QTest::newRow("spaces around") << " 4 " << 4 << "";
    // Any rejected input leaves the form on page 2, where the Next click put it.
    QTest::newRow("above the count") << "5" << 2 << "This document only has 4 pages!";
    QTest::newRow("0") << "0" << 2 << "Cannot be less than page 1!";
    QTest::newRow("negative") << "-7" << 2 << "Cannot be less than page 1!";
    QTest::newRow("letters") << "two" << 2 << "Must enter a valid number";
    QTest::newRow("empty") << "" << 2 << "Must enter a valid number";
    QTest::newRow("fraction") << "2.5" << 2 << "Must enter a valid number";
    // Too large for an int, so it is treated as not a number.
    QTest::newRow("huge") << "99999999999999999999999" << 2 << "Must enter a valid number";
}

void TestPreview::goToPage()
{
    QFETCH(QString, typed);
    QFETCH(int, page);
    QFETCH(QString, message);
    Preview p(fourPages);
    TPreviewForm f(&p.preview);
    f.show();
    f.findChild<QToolButton*>("NextPageSpeed")->click();
    QString prompt;
    // pageNumberInput stands in for the input dialog: it records the prompt and answers with the
    // typed text.
    f.pageNumberInput = [&](QWidget*, const QString& text) {
        prompt = text;
        return std::optional<QString>(typed);
    };
    // Collects the text of each message box shown while it exists.
    test::MessageRecorder boxes;
    f.findChild<QToolButton*>("PageNumSpeed")->click();
    QCOMPARE(prompt, QString("Enter page number from 1 to 4"));
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // currentPage() counts from 0.
    QCOMPARE(f.currentPage() + 1, page);
    QCOMPARE(f.findChild<QLabel*>("CurPageLabel")->text(), QString("Page %1 of 4").arg(page));
}

void TestPreview::emptyDocument()
{
    // An empty document still makes one page, so every navigation button, page-number entry
    // included, is disabled.
    Preview p("{\\rtf1 }");
    TPreviewForm f(&p.preview);
    f.show();
    QCOMPARE(f.findChild<QLabel*>("CurPageLabel")->text(), QString("Page 1 of 1"));
    for (const char* n :
         {"BtnLastPage", "BtnPriorPage", "NextPageSpeed", "LastPageSpeed", "PageNumSpeed"})
        QVERIFY2(!f.findChild<QToolButton*>(n)->isEnabled(), n);
    // The page paints (white) with nothing on it.
    const QImage shot = f.findChild<QWidget*>("PB1")->grab().toImage();
    QVERIFY(!shot.isNull());
    // The centre pixel of the page view is white.
    QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::white));
}

// The hand tool drags the page; the grid draws grey lines at every inch.
void TestPreview::handToolPans()
{
    Preview p(fourPages);
    TPreviewForm f(&p.preview);
    f.resize(800, 600);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* box = f.findChild<QComboBox*>("ZoomBox");
    box->setCurrentIndex(box->findText("200%"));
    auto* scroll = f.findChild<QScrollArea*>("ScrollBox1");
    QWidget* pb = f.findChild<QWidget*>("PB1");
    f.findChild<QToolButton*>("HandCursorBut")->click();
    QCOMPARE(pb->cursor().shape(), Qt::PointingHandCursor);
    // At 200% the page is larger than the viewport, so both scroll bars have room to move.
    scroll->horizontalScrollBar()->setValue(100);
    scroll->verticalScrollBar()->setValue(100);
    QTest::mousePress(pb, Qt::LeftButton, {}, QPoint(300, 300));
    // QTest::mouseMove takes no button state, so the move is built by hand with the left button
    // held.
    QMouseEvent move(QEvent::MouseMove, QPointF(260, 250), pb->mapToGlobal(QPointF(260, 250)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(pb, &move);
    QTest::mouseRelease(pb, Qt::LeftButton, {}, QPoint(260, 250));
    // The drag went 40 left and 50 up, so the page scrolls by that much: 100 + 40 = 140 and 100 +
    // 50 = 150.
    QCOMPARE(scroll->horizontalScrollBar()->value(), 140);
    QCOMPARE(scroll->verticalScrollBar()->value(), 150);
    QCOMPARE(f.zoom(), 2.0); // the hand tool does not zoom

    // The grid: a grey line one inch from the page's left edge.
    box->setCurrentIndex(box->findText("100%"));
    // At 100% one inch from the page's left edge is logicalDpiX pixels into PB1; halfway down,
    // that spot is blank paper.
    const int x = f.logicalDpiX();
    const int y = pb->height() / 2;
    auto column = [&] {
        // A 5 x 5 grab centred on the spot; pixel (2, 2) is the spot itself.
        const QImage img = pb->grab(QRect(x - 2, y - 2, 5, 5)).toImage();
        return img.pixelColor(2, 2);
    };
    QCOMPARE(column(), QColor(Qt::white));
    f.findChild<QToolButton*>("GridBut")->click();
    QVERIFY2(column() != QColor(Qt::white), qPrintable(column().name()));
}

// The button on the "Vumo Words" page previews the current document.
void TestPreview::previewButton()
{
    QTemporaryDir dir;
    const QString path = dir.path() + '/';
    // A new, empty data store in the temporary directory for the session to open.
    Store::createFresh(path + "Data");
    VumoSession s(path);
    QVERIFY(s.start());
    s.form->show();
    s.form->showTab(MnTab::Words);
    auto* page = s.form->page<WordsPage>();
    QVERIFY(page->BtnPrtPrev->isEnabled());
    page->documents->current()->loadFromBytes(fourPages);
    // The program's preview component, found by its object name.
    auto* preview = s.form->findChild<TPreviewPrinter*>("Preview");
    QVERIFY(preview);
    QString shown;
    Modals modals;
    // Runs when the preview form opens: records its page label, checks that the window is
    // maximised and closes it with Exit.
    modals.expect("vumo::TPreviewForm", [&](QWidget* w) {
        shown = w->findChild<QLabel*>("CurPageLabel")->text();
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        w->findChild<QToolButton*>("BtnExit")->click();
    });
    page->BtnPrtPrev->click();
    QVERIFY(modals.done());
    QCOMPARE(shown, QString("Page 1 of 4"));
    // The component keeps the four pages laid out after the window is closed.
    QCOMPARE(preview->PageCount(), 4);
}

// Creates the application and runs the slots; the .moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
