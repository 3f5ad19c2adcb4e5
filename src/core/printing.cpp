/*
 * Helpers for sending a job to a printer. Text documents are laid out and printed through
 * TextPages. A job bound for the default printer either gets that printer or, when there is none,
 * shows the standard error and falls back to a PDF file the user names. After a job, errors are
 * read from the printer's state.
 */
#include "core/printing.h"

#include "core/messages.h"
#include "core/textpages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace vumo
{

bool printWithMargins(const QTextDocument* doc, QPrinter* printer, const QMarginsF& inches)
{
    TextPages pages;
    pages.setDocument(*doc);
    pages.layOut(printer, inches);
    return pages.print(printer, pages.pagesOf(printer));
}

QString noDefaultPrinterText()
{
    return QStringLiteral("No default printer is set up");
}

bool selectDefaultPrinter(QPrinter* printer)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    printer->setOutputFormat(QPrinter::NativeFormat);
    printer->setPrinterName(info.printerName());
    return true;
}

QString askPdfFileName(QWidget* parent, const QString& suggestedName)
{
    QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("  Save as PDF"),
                                                suggestedName, QStringLiteral("PDF (*.pdf)"));
    // A name typed without an extension gets ".pdf"; a name with any other extension is kept as
    // typed.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    return name;
}

bool defaultPrinterOrPdf(QWidget* parent, QPrinter* printer, const QString& jobTitle)
{
    printer->setDocName(jobTitle);
    // The document name is set first, so both the printer path and the PDF path carry the job
    // title.
    if (selectDefaultPrinter(printer))
        return true;
    msg::standardError(parent, noDefaultPrinterText());
    QString base = jobTitle;
    // Characters that many file systems reject become spaces; a title such as "A/B" suggests "A
    // B.pdf" in the home folder.
    base.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral(" "));
    const QString name =
        askPdfFileName(parent, QDir(QDir::homePath()).filePath(base.trimmed() + ".pdf"));
    // A cancelled dialog leaves the printer unchanged, and nothing is printed.
    if (name.isEmpty())
        return false;
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(name);
    return true;
}

bool reportPrinterError(QWidget* parent, const QPrinter& printer)
{
    if (printer.printerState() != QPrinter::Error)
        return true;
    // The message names the PDF file or the printer, whichever the job was sent to.
    const QString where = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                        : printer.printerName();
    msg::standardError(parent, QStringLiteral("The printer %1 reported an error").arg(where));
    return false;
}

} // namespace vumo
