// Printing a text document on a page with margins of the caller's choosing.
#pragma once

#include <QMarginsF>

class QPrinter;
class QTextDocument;

namespace vumo
{

// Prints the document with every edge the given margins, in inches, inside the printable
// area. The document itself is not changed.
void printWithMargins(const QTextDocument* doc, QPrinter* printer, const QMarginsF& inches);

} // namespace vumo
