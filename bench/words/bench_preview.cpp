// Print preview of a long document against Qt printing the same document to PDF.
//   bench_preview preview   lays the document out (TPreviewPrinter::PreviewRichEdit) and shows
//                           the preview window with its first page painted, as the Print
//                           Preview button does;
//   bench_preview print     prints it through printWithMargins (Print) to a PDF file;
//   bench_preview qtprint   QTextDocument::print to a PDF file (the peer).
// Each prints the pages, the milliseconds of that step (loading the document is not timed)
// and the peak resident memory up to its end.
// The document: generated paragraphs, some 300 Letter pages with one-inch margins.
#include "core/printing.h"
#include "words/previewform.h"
#include "words/previewprinter.h"
#include "words/vumorichedit.h"

#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>
#include <sys/resource.h>

using namespace vumo;

namespace
{

QString longText(int paragraphs)
{
    static const char* words[] = {"alpha",   "beta",     "gamma", "delta",  "office", "letter",
                                  "contact", "calendar", "mail",  "folder", "window", "preview"};
    QRandomGenerator rng(7);
    QStringList out;
    for (int p = 0; p < paragraphs; ++p) {
        QStringList ws;
        for (int w = 0; w < 70; ++w)
            ws << QString::fromLatin1(words[rng.bounded(12)]);
        out << ws.join(' ');
    }
    return out.join('\n');
}

std::unique_ptr<QPrinter> pdfPrinter(const QString& file)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(file);
    p->setPageSize(QPageSize(QPageSize::Letter));
    return p;
}

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("preview");
    const int paragraphs = argc > 2 ? atoi(argv[2]) : 3630;
    TvumoRichEdit editor;
    editor.setPlainText(longText(paragraphs));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    int pages = 0;
    QElapsedTimer t;
    t.start();
    if (mode == QLatin1String("preview")) {
        TPreviewPrinter preview;
        preview.setPrinter(pdfPrinter(pdf));
        preview.PreviewRichEdit(&editor);
        TPreviewForm form(&preview);
        form.show();
        QApplication::processEvents();
        form.PB1->repaint();
        pages = preview.PageCount();
    } else if (mode == QLatin1String("print")) {
        auto printer = pdfPrinter(pdf);
        printWithMargins(editor.document(), printer.get(), editor.Margins()->inches());
    } else if (mode == QLatin1String("qtprint")) {
        auto printer = pdfPrinter(pdf);
        printer->setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Inch);
        editor.document()->print(printer.get());
    } else {
        std::fprintf(stderr, "usage: bench_preview preview|print|qtprint [paragraphs]\n");
        return 2;
    }
    const qint64 ms = t.elapsed();
    const long peak = peakKb();
    if (mode != QLatin1String("preview")) {
        // The page count of what was written.
        TPreviewPrinter count;
        count.setPrinter(pdfPrinter(pdf));
        count.PreviewRichEdit(&editor);
        pages = count.PageCount();
    }
    std::printf("%s: %d pages, %lld ms, peak %ld KB\n", qPrintable(mode), pages,
                static_cast<long long>(ms), peak);
    return 0;
}
