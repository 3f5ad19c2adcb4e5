// The report renderer, printed to PDF and read back with poppler: texts where the layout
// puts them, pages that break between bands, wrapping that stays on the paper.
#include "core/categorylist.h"
#include "core/messages.h"
#include "core/report.h"
#include "pdfpages.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace vumo;

namespace
{

// A layout like the printed lists': a header, a heading and detail and sub-detail bands.
ReportLayout sampleLayout(bool letter)
{
    ReportLayout l;
    l.name = letter ? "Letter" : "Half";
    l.title = "Sample Report";
    if (letter) {
        l.paper = QPageSize(QPageSize::Letter);
        l.margins = QMarginsF(20.3, 20.3, 20.3, 20.3);
    } else {
        l.paper = QPageSize(QSizeF(139.7, 215.9), QPageSize::Millimeter, "Half Letter");
        l.margins = QMarginsF(7.6, 0, 12.7, 7.6);
    }
    l.font.points = letter ? 10 : 8;
    l.pageHeader.height = 8.5;
    l.pageHeader.elements = {ReportElement::label("Vumo Office", 1.1, 2.1),
                             ReportElement::label("Sample Title", 65.6, 2.1).withFont(12, true),
                             ReportElement::pageNumber(100, 2.1)};
    ReportBand heading{ReportBand::Kind::Heading, 7.9, {ReportElement::label("Heading", 0, 2.1)}};
    ReportBand detail{ReportBand::Kind::Detail, 28.3, {}};
    detail.elements = {ReportElement::label(QString(121, '-'), 2.1, 2.1).noWrap(),
                       ReportElement::field("Name", 1.1, 6.3),
                       ReportElement::label("Phone:", 41.9, 6.3).alignedRight(),
                       ReportElement::field("Phone", 54.6, 6.3),
                       ReportElement::field("Date", 6.3, 14.8).alignedRight(19.2),
                       ReportElement::field("Note", 26.5, 14.8),
                       ReportElement::field("Last", 1.1, 23.3)};
    ReportBand line{ReportBand::Kind::SubDetail, 4.2, {ReportElement::field("Text", 26.5, 0)}};
    l.bands = {heading, detail, line};
    return l;
}

// Turns a list of rows into a ReportSource that hands out one row per call and returns false once
// the list is used up. The position lives in a shared_ptr so the non-mutable lambda can advance
// it, and every copy of the source shares one position.
ReportSource rowsOf(const QList<ReportRow>& rows)
{
    auto at = std::make_shared<qsizetype>(0);
    return [rows, at](ReportRow& row) {
        if (*at >= rows.size())
            return false;
        row = rows[(*at)++];
        return true;
    };
}

// In these tests rows numbered 0, 1 and 2 go with the heading, detail and sub-detail bands. This
// detail row's keys match the detail band's field names, and "Last" is derived from the name so a
// test can find the band's final text for that contact.
ReportRow detailRow(const QString& name, const QString& note = "short note")
{
    return {1,
            {{"Name", name},
             {"Phone", "555-0100"},
             {"Date", "6/10/2024"},
             {"Note", note},
             {"Last", "last-" + name}}};
}

// Prints to a PDF file; the result of the renderer.
ReportRenderer::Result printPdf(const ReportLayout& layout, const QList<ReportRow>& rows,
                                const QString& pdf, int* pages = nullptr)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // preparePrinter runs before print, and nothing else sets page size or title on this printer.
    // So the PDF's size and title checked later come through the renderer from the layout.
    // pagesPrinted is read only after print has returned.
    ReportRenderer r(layout);
    r.preparePrinter(&printer);
    const auto result = r.print(&printer, rowsOf(rows));
    if (pages)
        *pages = r.pagesPrinted();
    return result;
}

} // namespace

class TstReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void textsAtTheirPositions_data();
    void textsAtTheirPositions();
    void bandsNeverSplitAcrossPages();
    void longTextsWrapInsideThePaper();
    void bandTallerThanAPageBreaksBetweenLines();
    void headingsAloneSendNoJob();
    void printerFailureIsReported();
    void categoryListSortsAndGivesWholeNames();

private:
    // One temporary folder holds every PDF of the run; each test writes under its own file name,
    // and the folder goes away with the test object.
    QTemporaryDir m_dir;
};

void TstReport::initTestCase()
{
    // Every check reads the PDF back through the poppler tools, so without them the whole test
    // case is skipped instead of failing.
    if (!havePoppler())
        QSKIP("pdftotext, pdfinfo and pdffonts (poppler-utils) are not installed");
}

void TstReport::textsAtTheirPositions_data()
{
    QTest::addColumn<bool>("letter");
    QTest::addColumn<QSizeF>("paperPts");
    // Paper sizes in points at 72 per inch: Letter, 8.5 × 11 in, gives 612 × 792. Half Letter,
    // 139.7 × 215.9 mm or 5.5 × 8.5 in, gives 396 × 612.
    QTest::newRow("letter") << true << QSizeF(612, 792);
    QTest::newRow("half letter") << false << QSizeF(396, 612);
}

void TstReport::textsAtTheirPositions()
{
    QFETCH(bool, letter);
    QFETCH(QSizeF, paperPts);
    const ReportLayout layout = sampleLayout(letter);
    const QString pdf = m_dir.filePath(layout.name + ".pdf");
    // Three rows: a heading with no fields, one detail band and one sub-detail line. All must fit
    // on a single page.
    QCOMPARE(printPdf(layout, {{0, {}}, detailRow("Ann Lee"), {2, {{"Text", "a note line"}}}}, pdf),
             ReportRenderer::Result::Printed);

    const PdfInfo info = pdfInfo(pdf);
    QCOMPARE(info.title, QString("Sample Report"));
    QCOMPARE(info.pages, 1);
    QVERIFY2(qAbs(info.pageSize.width() - paperPts.width()) < 0.5 &&
                 qAbs(info.pageSize.height() - paperPts.height()) < 0.5,
             qPrintable(QString("%1 x %2").arg(info.pageSize.width()).arg(info.pageSize.height())));
    // Arial is Liberation Sans here; a fallback font would move every position.
    const QStringList fonts = pdfFonts(pdf);
    QVERIFY2(fonts.contains("LiberationSans") && fonts.contains("LiberationSans-Bold"),
             qPrintable(fonts.join(',')));

    // Expected positions add the band heights in print order. For example, on Letter the contact
    // name sits at 20.3 top margin + 8.5 header + 7.9 heading + 6.3 inside the detail band = 43.0
    // mm from the top edge. The sub-detail line starts right where the 28.3 mm detail band ends.
    const double left = layout.margins.left(), top = layout.margins.top();
    const double header = 8.5, heading = 7.9, detail = 28.3;
    const auto words = pdfWords(pdf);
    struct Expect {
        QString text;
        double x, y; // mm from the paper's edge
    };
    const QList<Expect> starts = {
        {"Vumo Office", left + 1.1, top + 2.1},
        {"Sample Title", left + 65.6, top + 2.1},
        {"Page 1", left + 100, top + 2.1},
        {"Heading", left, top + header + 2.1},
        {QString(121, '-'), left + 2.1, top + header + heading + 2.1},
        {"Ann Lee", left + 1.1, top + header + heading + 6.3},
        // A label aligned right in a box as wide as itself starts at its position.
        {"Phone:", left + 41.9, top + header + heading + 6.3},
        {"555-0100", left + 54.6, top + header + heading + 6.3},
        {"short note", left + 26.5, top + header + heading + 14.8},
        {"a note line", left + 26.5, top + header + heading + detail},
    };
    for (const Expect& e : starts) {
        // misplaced returns an empty text when the word starts at the expected spot; otherwise its
        // text becomes the failure message.
        const QString wrong = misplaced(words, e.text, e.x, e.y);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    // A right-aligned field ends at its box's right edge.
    const QString wrong = misplaced(words, "6/10/2024", left + 6.3 + 19.2,
                                    top + header + heading + 14.8, Edge::Right);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The date's left edge lies right of the box's left edge. So the text is narrower than the
    // 19.2 mm box and really was pushed toward its right end.
    QVERIFY(findText(words, "6/10/2024").box.left() > mmToPt(left + 6.3));
}

void TstReport::bandsNeverSplitAcrossPages()
{
    const ReportLayout layout = sampleLayout(true);
    // 28.3 mm detail bands with two 4.2 mm lines each: seven contacts a page on Letter.
    QList<ReportRow> rows;
    for (int i = 0; i < 18; ++i) {
        // Each contact is one detail row followed by two sub-detail lines, 18 contacts in all,
        // named Name00 to Name17.
        rows << detailRow(QString("Name%1").arg(i, 2, 10, QChar('0')));
        rows << ReportRow{2, {{"Text", QString("line%1a").arg(i)}}};
        rows << ReportRow{2, {{"Text", QString("line%1b").arg(i)}}};
    }
    const QString pdf = m_dir.filePath("pages.pdf");
    int pages = 0;
    QCOMPARE(printPdf(layout, rows, pdf, &pages), ReportRenderer::Result::Printed);
    QCOMPARE(pages, 3);
    const QStringList texts = pdfPageTexts(pdf);
    QCOMPARE(texts.size(), 3);
    for (int p = 0; p < 3; ++p) {
        QVERIFY2(texts[p].contains("Vumo Office") && texts[p].contains("Sample Title"),
                 qPrintable(texts[p]));
        QVERIFY2(texts[p].contains(QString("Page %1").arg(p + 1)), qPrintable(texts[p]));
    }
    const auto words = pdfWords(pdf);
    // Letter is 279.4 mm tall, so its printable area ends 20.3 mm higher, at 259.1 mm. The value
    // is turned into points to compare with poppler's word boxes.
    const double bottom = mmToPt(279.4 - 20.3);
    int lastPage = 0;
    double lastTop = 0;
    for (int i = 0; i < 18; ++i) {
        const QString name = QString("Name%1").arg(i, 2, 10, QChar('0'));
        // The whole band on one page: its first and its last text.
        int page = -1;
        // Find the first page that shows the contact's name. Its "last-" text must then be on that
        // same page, or the band was split.
        for (int p = 0; p < 3 && page < 0; ++p)
            if (!findText(words, name, p).text.isEmpty())
                page = p;
        QVERIFY2(page >= 0, qPrintable(name));
        const PdfWord last = findText(words, "last-" + name, page);
        QVERIFY2(!last.text.isEmpty(), qPrintable(name + " is split"));
        QVERIFY(last.box.bottom() <= bottom);
        // In order, and the note lines after their contact (on the next page if need be).
        const PdfWord first = findText(words, name, page);
        // Contacts print in order: each starts on a later page than the previous contact's second
        // note line, or lower on the same page.
        QVERIFY(page > lastPage || first.box.top() > lastTop);
        // Note lines may move to the following page, so the second line is searched from the
        // contact's page onward.
        const PdfWord lineB = [&] {
            for (int p = page; p < 3; ++p)
                if (auto w = findText(words, QString("line%1b").arg(i), p); !w.text.isEmpty())
                    return w;
            return PdfWord{};
        }();
        QVERIFY2(!lineB.text.isEmpty(), qPrintable(name));
        QVERIFY(lineB.page > page || lineB.box.top() > last.box.top());
        lastPage = lineB.page;
        lastTop = lineB.box.top();
    }
}

void TstReport::longTextsWrapInsideThePaper()
{
    const ReportLayout layout = sampleLayout(false);
    // Sixty repetitions of "word " are far wider than the note field, so the note must wrap. The
    // newline starts a second paragraph that must begin again at the field's left edge.
    const QString longNote = QString("word ").repeated(60) + "\nsecond paragraph";
    const QString unbroken = QString(300, QChar(0x0416)); // no blank to break at, not Latin
    const QString pdf = m_dir.filePath("wrap.pdf");
    ReportRow wide = detailRow(unbroken);
    // Setting Last to "x" keeps that field from holding "last-" plus 300 letters. Its wrapped
    // lines would start with the same letter and be counted below, giving more than 300.
    wide.values["Last"] = "x";
    QCOMPARE(printPdf(layout, {detailRow("Ann", longNote), wide, detailRow("Bob")}, pdf),
             ReportRenderer::Result::Printed);
    const auto words = pdfWords(pdf);
    // Half Letter is 139.7 mm wide and the right margin is 12.7 mm, so nothing may end past 127
    // mm, with 0.5 pt of slack.
    const double right = mmToPt(139.7 - 12.7) + 0.5;
    // The hyphen rule prints whole and may reach into the margin; nothing else does.
    for (const PdfWord& w : words)
        if (!w.text.startsWith("---"))
            QVERIFY2(w.box.right() <= right, qPrintable(w.text.left(20)));
    const PdfWord second = findText(words, "second paragraph");
    QVERIFY(!second.text.isEmpty());
    // 7.6 mm left margin + 26.5 mm field position = 34.1 mm, allowed to be off by 0.3 mm.
    QVERIFY2(qAbs(second.box.left() - mmToPt(7.6 + 26.5)) < mmToPt(0.3),
             qPrintable(QString::number(second.box.left())));
    // The wrapped note pushed what lies below it down, and the next band after that.
    const PdfWord last = findText(words, "last-Ann");
    QVERIFY(last.box.top() > second.box.bottom() - 0.5);
    const PdfWord next = findText(words, "last-Bob");
    QVERIFY(!next.text.isEmpty());
    const PdfWord nextName = findText(words, "Bob");
    // Bob's band begins below the last text of Ann's band, unless it moved to a later page.
    QVERIFY(next.page > 0 || nextName.box.top() > last.box.bottom());
    // Every letter of the unbroken name printed, over several lines.
    int letters = 0;
    for (const PdfWord& w : words)
        if (w.text.startsWith(QChar(0x0416)))
            letters += int(w.text.size());
    QCOMPARE(letters, 300);
}

void TstReport::bandTallerThanAPageBreaksBetweenLines()
{
    const ReportLayout layout = sampleLayout(true);
    QStringList lines;
    // 150 lines in one note make this detail band far taller than a Letter page, so the renderer
    // has to break inside it.
    for (int i = 0; i < 150; ++i)
        lines << QString("row%1").arg(i);
    const QString pdf = m_dir.filePath("tall.pdf");
    int pages = 0;
    QCOMPARE(
        printPdf(layout, {detailRow("Tall", lines.join('\n')), detailRow("After")}, pdf, &pages),
        ReportRenderer::Result::Printed);
    QVERIFY(pages >= 2);
    const auto words = pdfWords(pdf);
    const double bottom = mmToPt(279.4 - 20.3) + 0.5;
    QSet<QString> seen;
    for (const PdfWord& w : words) {
        // Every word stays between the 20.3 mm top margin and the 259.1 mm bottom edge, with 0.5
        // pt of slack. Collecting the row texts shows that no line was lost at a page break.
        QVERIFY2(w.box.bottom() <= bottom && w.box.top() >= mmToPt(20.3) - 0.5, qPrintable(w.text));
        if (w.text.startsWith("row"))
            seen.insert(w.text);
    }
    QCOMPARE(seen.size(), 150);
    // The band after the tall one ends on the final page.
    QVERIFY(!findText(words, "last-After", pages - 1).text.isEmpty());
}

void TstReport::headingsAloneSendNoJob()
{
    const ReportLayout layout = sampleLayout(true);
    const QString pdf = m_dir.filePath("empty.pdf");
    // An empty source and a source with only headings both give NoRows. Neither call leaves a PDF
    // file behind.
    QCOMPARE(printPdf(layout, {}, pdf), ReportRenderer::Result::NoRows);
    QCOMPARE(printPdf(layout, {{0, {}}, {0, {}}}, pdf), ReportRenderer::Result::NoRows);
    QVERIFY(!QFile::exists(pdf));
}

void TstReport::printerFailureIsReported()
{
    QList<msg::Kind> kinds;
    QStringList texts;
    // The handler stands in for message boxes: it records each box's kind and text and answers Ok,
    // so no dialog waits for a user.
    msg::setHandler([&](QWidget*, msg::Kind k, const QString&, const QString& t, msg::Buttons) {
        kinds << k;
        texts << t;
        return QMessageBox::Ok;
    });
    // The guard restores the default handler even when a failed check returns from the test early.
    const auto restore = qScopeGuard([] { msg::setHandler({}); });
    // The folder in this path does not exist, so writing the PDF fails.
    const QString pdf = m_dir.filePath("no such folder/report.pdf");
    const PrinterSetup toFile = [&](QWidget*, QPrinter* p) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return true;
    };
    const ReportLayout layout = sampleLayout(true);
    // The failed print makes printReport return false and show exactly one error whose text names
    // the output path.
    QVERIFY(!printReport(nullptr, layout, rowsOf({detailRow("Ann")}), toFile));
    QCOMPARE(kinds, QList<msg::Kind>{msg::Kind::Error});
    QVERIFY2(texts.first().contains(pdf), qPrintable(texts.first()));
    // Nothing to print: an information box, and the printer is not even asked for.
    kinds.clear();
    texts.clear();
    bool asked = false;
    // The setup callback only records that it ran. A source with only a heading must end in a
    // message before the printer would be set up.
    QVERIFY(!printReport(nullptr, layout, rowsOf({{0, {}}}),
                         [&](QWidget*, QPrinter*) { return asked = true; }));
    QVERIFY(!asked);
    QCOMPARE(kinds, QList<msg::Kind>{msg::Kind::Information});
    QCOMPARE(texts, QStringList{nothingToPrintText()});
}

void TstReport::categoryListSortsAndGivesWholeNames()
{
    CategoryCheckList list;
    // The names include case-only duplicates, an empty name, accented names and a forty-character
    // name.
    for (const QString c : {"work", "Family", "", "Work", "Émile", "family", "école",
                            "A category of forty characters, all kept"})
        list.addCategory(c);
    // Adding "Work" a second time adds no item: the expected list holds it once.
    list.addCategory("Work");
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    // The store's order: equal names in the order they came, letters beyond ASCII after it.
    QCOMPARE(items, QStringList({"  ", "  A category of forty characters, all kept", "  Family",
                                 "  family", "  work", "  Work", "  école", "  Émile"}));
    // A new list starts with nothing checked.
    QVERIFY(list.checkedCategories().isEmpty());
    list.itemOf("")->setCheckState(Qt::Checked);
    list.itemOf("A category of forty characters, all kept")->setCheckState(Qt::Checked);
    list.itemOf("Work")->setCheckState(Qt::Checked);
    // checkedCategories returns the whole names without the two-space indent, in list order,
    // including the empty one.
    QCOMPARE(list.checkedCategories(),
             QStringList({"", "A category of forty characters, all kept", "Work"}));
}

QTEST_MAIN(TstReport)
#include "tst_report.moc"
