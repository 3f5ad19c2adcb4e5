#include "core/printing.h"

#include "core/messages.h"

#include <memory>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>

namespace vumo
{

void printWithMargins(const QTextDocument* doc, QPrinter* printer, const QMarginsF& inches)
{
    const QMarginsF least = printer->pageLayout().minimumMargins();
    const QPageLayout::Unit unit = printer->pageLayout().units();
    const double perInch = unit == QPageLayout::Millimeter ? 25.4
                           : unit == QPageLayout::Inch     ? 1.0
                           : unit == QPageLayout::Pica     ? 6.0
                           : unit == QPageLayout::Didot    ? 67.54
                           : unit == QPageLayout::Cicero   ? 5.63
                                                           : 72.0;
    printer->setPageMargins(least + inches * perInch, unit);
    // A copy laid out on a page of the printable size, with no margin of its own: without
    // a page size QTextDocument::print adds a 2 cm margin of its own to ours.
    std::unique_ptr<QTextDocument> copy(doc->clone());
    const QRectF page = printer->pageLayout().paintRect(QPageLayout::Point);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    copy->setPageSize(page.size() * dpi / 72.0);
    copy->setDocumentMargin(0);
    copy->print(printer);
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
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    return name;
}

bool defaultPrinterOrPdf(QWidget* parent, QPrinter* printer, const QString& jobTitle)
{
    printer->setDocName(jobTitle);
    if (selectDefaultPrinter(printer))
        return true;
    msg::standardError(parent, noDefaultPrinterText());
    QString base = jobTitle;
    base.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral(" "));
    const QString name =
        askPdfFileName(parent, QDir(QDir::homePath()).filePath(base.trimmed() + ".pdf"));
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
    const QString where = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                        : printer.printerName();
    msg::standardError(parent, QStringLiteral("The printer %1 reported an error").arg(where));
    return false;
}

} // namespace vumo
