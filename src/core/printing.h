// Printing: a text document on a page with margins of the caller's choosing, and the path
// every job takes that goes straight to the printer with no dialog.
#pragma once

#include <functional>
#include <QMarginsF>
#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

namespace vumo
{

// Prints the document with the given margins, in inches, measured from the paper's edge; where
// the printer cannot print that close to an edge, its unprintable border is the margin. Laid
// out as the print preview lays it out (TextPages), on the printer's own paper; the printer's
// page range is kept. The document itself is not changed. False when the job failed.
bool printWithMargins(const QTextDocument* doc, QPrinter* printer, const QMarginsF& inches);

// "No default printer is set up"
QString noDefaultPrinterText();

// Points the printer at the system's default printer; false when none is set up.
bool selectDefaultPrinter(QPrinter* printer);

// The save dialog that asks for a PDF file ("*.pdf"); empty when the user cancels.
QString askPdfFileName(QWidget* parent, const QString& suggestedName);

// Readies the printer for a job that goes straight to the default printer. With no printer
// set up (common on a desktop without CUPS queues) it says so in the standard error box and
// offers to save the job as a PDF file instead; false when the user declines, and then
// nothing is to be printed.
bool defaultPrinterOrPdf(QWidget* parent, QPrinter* printer, const QString& jobTitle);

// How a window readies its printer; tests replace the default with a PDF file of their own.
using PrinterSetup = std::function<bool(QWidget* parent, QPrinter* printer)>;

// After a job: false, with the standard error box, when the printer reported an error.
bool reportPrinterError(QWidget* parent, const QPrinter& printer);

} // namespace vumo
