/*
 * Runs the poppler-utils tools as child processes and parses their standard output: word boxes
 * from pdftotext's XML, key lines from pdfinfo, the pdffonts table and form-feed-split layout
 * text. findText matches a phrase against consecutive words, and misplaced turns its box into
 * millimetres to compare with an expected spot.
 */
#include "pdfpages.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace
{

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A tool that does not start or finish within a minute gives an empty string, so each parser
    // below returns an empty or default result; standard error is dropped.
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

bool havePoppler()
{
    for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    return true;
}

QList<PdfWord> pdfWords(const QString& pdf)
{
    QList<PdfWord> words;
    QXmlStreamReader xml(run("pdftotext", {"-bbox", pdf, "-"}));
    // Starts at -1 so the first page element makes it 0, matching PdfWord's count from 0.
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word") {
            const auto a = xml.attributes();
            PdfWord w;
            w.page = page;
            const double x0 = a.value("xMin").toDouble();
            const double y0 = a.value("yMin").toDouble();
            w.box = QRectF(QPointF(x0, y0),
                           QPointF(a.value("xMax").toDouble(), a.value("yMax").toDouble()));
            w.text = xml.readElementText();
            words.append(w);
        }
    }
    return words;
}

PdfInfo pdfInfo(const QString& pdf)
{
    PdfInfo info;
    const QString out = run("pdfinfo", {pdf});
    for (const QString& line : out.split('\n')) {
        // "Title:" and "Pages:" are both six characters, so mid(6) starts right after the colon.
        if (line.startsWith("Title:"))
            info.title = line.mid(6).trimmed();
        else if (line.startsWith("Pages:"))
            info.pages = line.mid(6).trimmed().toInt();
        // Matches lines like "Page size:   595.28 x 841.89 pts", ignoring anything after "pts".
        const auto m = QRegularExpression("^Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(line);
        if (m.hasMatch())
            info.pageSize = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return info;
}

QStringList pdfFonts(const QString& pdf)
{
    QStringList fonts;
    const QStringList lines = run("pdffonts", {pdf}).split('\n');
    // Starting at 2 skips the heading and the dashed rule; the first space-separated field of each
    // row is the font name.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QString name = lines[i].section(' ', 0, 0, QString::SectionSkipEmpty);
        if (name.isEmpty())
            continue;
        // A subset prefix is six characters and '+', so "ABCDEF+LiberationSans" becomes
        // "LiberationSans".
        if (name.size() > 7 && name[6] == '+')
            name = name.mid(7);
        fonts.append(name);
    }
    return fonts;
}

QStringList pdfPageTexts(const QString& pdf)
{
    QStringList pages = run("pdftotext", {"-layout", pdf, "-"}).split('\f');
    // Output ending in a form feed leaves a blank last piece after the split, which is dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

PdfWord findText(const QList<PdfWord>& words, const QString& text, int page, int nth)
{
    const QStringList parts = text.split(' ', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    // Tries each start word in turn: every part must equal the next word exactly, lie on the page
    // and have a top within 1 pt of the first word's. nth counts matches down, so nth 1 returns
    // the second match.
    for (qsizetype i = 0; i + parts.size() <= words.size(); ++i) {
        if (words[i].page != page)
            continue;
        bool all = true;
        QRectF box;
        for (qsizetype k = 0; k < parts.size() && all; ++k) {
            const PdfWord& w = words[i + k];
            all = w.page == page && w.text == parts[k] &&
                  (k == 0 || qAbs(w.box.top() - words[i].box.top()) < 1.0);
            box = k == 0 ? w.box : box.united(w.box);
        }
        if (all && nth-- == 0)
            return {page, box, text};
    }
    return {};
}

QString misplaced(const QList<PdfWord>& words, const QString& text, double xMm, double yMm,
                  Edge edge, int page, int nth, double toleranceMm)
{
    const PdfWord w = findText(words, text, page, nth);
    if (w.text.isEmpty())
        return QStringLiteral("\"%1\" is not on page %2").arg(text).arg(page + 1);
    // 72 points to the inch and 25.4 mm to the inch, so a box at 72 pt lies at 25.4 mm.
    const double x = (edge == Edge::Left ? w.box.left() : w.box.right()) * 25.4 / 72.0;
    const double y = w.box.top() * 25.4 / 72.0;
    // Both axes must be strictly inside the tolerance; off by 0.3 mm on either fails with the
    // default.
    if (qAbs(x - xMm) < toleranceMm && qAbs(y - yMm) < toleranceMm)
        return {};
    return QStringLiteral("\"%1\" %2 at %3, %4 mm, not at %5, %6 mm")
        .arg(text, edge == Edge::Left ? QStringLiteral("starts") : QStringLiteral("ends"))
        .arg(x, 0, 'f', 2)
        .arg(y, 0, 'f', 2)
        .arg(xMm, 0, 'f', 2)
        .arg(yMm, 0, 'f', 2);
}
