#include "core/printing.h"

#include <memory>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>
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

} // namespace vumo
