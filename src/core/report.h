// A small report renderer: texts placed at millimetre positions on the page, in bands (page
// header, headings, detail and sub-detail lines) laid out as data, printed straight onto a
// QPrinter.
#pragma once

#include "core/printing.h"

#include <functional>
#include <QHash>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <vector>

class QPrinter;
class QWidget;

namespace vumo
{

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double points = 10;
    bool bold = false;
};

struct ReportElement {
    enum class Kind { Text, Field, PageNumber };
    Kind kind = Kind::Text;
    QString text; // Text: what prints; Field: the field's name
    double x = 0; // mm from the band's left edge
    double y = 0; // mm from the band's top
    // Right-aligned: the box starts at x and the text ends at its right edge. A box of no
    // width is as wide as the text, so the text starts at x.
    bool rightAligned = false;
    double width = 0; // mm
    // A text too long for the room left before the right margin wraps and the band grows;
    // one that must not wrap prints whole, past the margin if need be.
    bool wraps = true;
    bool hasFont = false;
    ReportFont font; // when hasFont; else the report's font

    static ReportElement label(const QString& text, double x, double y);
    static ReportElement field(const QString& name, double x, double y);
    static ReportElement pageNumber(double x, double y);
    ReportElement& withFont(double points, bool bold = false, const QString& family = {});
    ReportElement& alignedRight(double boxWidth = 0);
    ReportElement& noWrap();
};

struct ReportBand {
    enum class Kind { PageHeader, Heading, Detail, SubDetail };
    Kind kind = Kind::Detail;
    double height = 0; // mm, at least; wrapped texts make it taller
    std::vector<ReportElement> elements;
};

struct ReportLayout {
    QString name;  // "CbQrList"
    QString title; // the print job's title
    QPageSize paper = QPageSize(QPageSize::Letter);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins; // mm: left, top, right, bottom
    ReportFont font;
    ReportBand pageHeader{ReportBand::Kind::PageHeader, 0, {}};
    std::vector<ReportBand> bands; // the bands rows name by index
};

// One band to print and the values of its fields.
struct ReportRow {
    int band = 0;
    QHash<QString, QString> values;
};

// Hands out the rows in print order; false when there are no more.
using ReportSource = std::function<bool(ReportRow& row)>;

class ReportRenderer
{
public:
    explicit ReportRenderer(const ReportLayout& layout);

    // Sets the printer's paper, orientation, full-page mode and job title for this layout.
    void preparePrinter(QPrinter* printer) const;

    enum class Result { Printed, NoRows, PrinterFailed };
    // Prints every row on the printer (readied by preparePrinter()). A report without a
    // detail or sub-detail row sends no job at all. lastError() says why a job failed.
    Result print(QPrinter* printer, const ReportSource& rows);
    QString lastError() const { return m_error; }
    int pagesPrinted() const { return m_pages; }

private:
    const ReportLayout& m_layout;
    QString m_error;
    int m_pages = 0;
};

// The print windows' path: readies the printer (setup, or the default printer with its PDF
// offer), prints, and reports to the user: an information box when there is nothing to
// print, the standard error box when the printer fails. True when the job was sent.
bool printReport(QWidget* parent, const ReportLayout& layout, const ReportSource& rows,
                 const PrinterSetup& setup = {});

// "There is nothing to print."
QString nothingToPrintText();

} // namespace vumo
