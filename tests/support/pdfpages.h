// Reads back a PDF the program printed, with poppler-utils: the words with their boxes
// (pdftotext -bbox), the page sizes and title (pdfinfo) and the fonts (pdffonts).
#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct PdfWord {
    int page = 0; // from 0
    QRectF box;   // in points from the page's top-left corner
    QString text;
};

struct PdfInfo {
    QString title;
    int pages = 0;
    QSizeF pageSize; // of the first page, in points
};

// True when pdftotext, pdfinfo and pdffonts are installed.
bool havePoppler();

QList<PdfWord> pdfWords(const QString& pdf);
PdfInfo pdfInfo(const QString& pdf);
// The base names of the fonts the file embeds or names ("LiberationSans", ...), without the
// subset prefix.
QStringList pdfFonts(const QString& pdf);
// The text of each page (pdftotext -layout, split at the form feeds).
QStringList pdfPageTexts(const QString& pdf);

// The words of one page that make up the given text (one or more words in a row on one line);
// the box spans them. Empty box when the text is not on the page.
PdfWord findText(const QList<PdfWord>& words, const QString& text, int page = 0, int nth = 0);

enum class Edge { Left, Right };

// Where a text should be: its box's left (or right) edge and its top, in mm from the paper's
// top-left corner. Empty when the text is there within the tolerance; otherwise what is wrong,
// for the failure message.
QString misplaced(const QList<PdfWord>& words, const QString& text, double xMm, double yMm,
                  Edge edge = Edge::Left, int page = 0, int nth = 0, double toleranceMm = 0.3);

inline double mmToPt(double mm)
{
    return mm * 72.0 / 25.4;
}
