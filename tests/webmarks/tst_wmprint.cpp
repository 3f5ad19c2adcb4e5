// The webmark list's print window: categories offered and chosen, the lines it writes, the
// scratch editor put back, and the printed page read back from PDF.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "core/categorylist.h"
#include "core/dataset.h"
#include "core/printing.h"
#include "core/store.h"
#include "cupsfixture.h"
#include "messagerecorder.h"
#include "modals.h"
#include "pages.h"
#include "pdfpages.h"
#include "storefixture.h"
#include "webmarks/webmarkspage.h"
#include "webmarks/wmprtform.h"
#include "words/documents.h"
#include "words/vumorichedit.h"
#include "words/wordspage.h"

#include <memory>
#include <QCheckBox>
#include <QPrinter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

using namespace vumo;

namespace
{

const QString kThirty = "Thirty characters of category"; // 29 + 1 below
const QString kApostrophe = "Bob's links";

// Each test builds its own Window: a fresh store seeded with eight webmarks, and a print form over
// it whose printer only records the job title and the document's plain text. Members are destroyed
// in reverse order, so the form goes before the scratch editor it was lent and before the store.
struct Window {
    test::StoreFixture store;
    TvumoRichEdit scratch;
    std::unique_ptr<TWmPrtForm> form;
    QStringList titles; // of the jobs printed
    QString text;       // the document printed, as plain text
    // The recording printer returns this only when it is asked for one-inch margins; setting it to
    // false makes a print fail while the text is still captured.
    bool printerSays = true;

    Window()
    {
        // The rows mix upper and lower case ("beta", "work" beside "Work"), an empty category, an
        // apostrophe and a thirty-character category, so sorting, matching and quoting can each be
        // checked; each row's notes are "about " plus its name.
        for (const auto& [name, url, category] :
             std::initializer_list<std::tuple<QString, QString, QString>>{
                 {"Zoo", "zoo.example", "Family"},
                 {"Alpha", "alpha.example", "Work"},
                 {"beta", "beta.example", "Work"},
                 {"Grandma", "grandma.example", "Family"},
                 {"Loose", "loose.example", ""},
                 {"Long", "long.example", kThirty + "s"},
                 {"Quote", "quote.example", kApostrophe},
                 {"Lower", "lower.example", "work"}})
            store.exec("INSERT INTO webmarks (Name, URL, Category, Notes) VALUES (?, ?, ?, ?)",
                       {name, url, category, "about " + name});
        auto table = std::make_unique<Dataset>(store.db(), "webmarks");
        table->open();
        // The form takes ownership of the opened table; the scratch editor is only lent by
        // address.
        form = std::make_unique<TWmPrtForm>(std::move(table), &scratch);
        form->printer = [this](QWidget*, const QTextDocument& doc, const QString& title,
                               double inches) {
            titles << title;
            text = doc.toPlainText();
            // Any margin other than exactly 1.0 inch reports failure, so the tests also pin the
            // margin the form asks for.
            return inches == 1.0 && printerSays;
        };
        form->show();
    }
    // An empty list means all categories: "All Categories" starts checked, so nothing is clicked.
    void choose(const QStringList& categories)
    {
        if (categories.isEmpty())
            return;
        // The click unchecks "All Categories" and enables the list, so the items set below are the
        // only ones checked.
        form->CkBxAllCats->click();
        for (const QString& c : categories)
            form->CkLstCategories->itemOf(c)->setCheckState(Qt::Checked);
    }
    // The names printed, in order.
    QStringList names() const
    {
        QStringList out;
        // The 13 skipped characters are the Name label and its padding, and the section ends at
        // the tab before the URL column, so "      Name:  Quote\t   URL:  quote.example" yields
        // "Quote".
        for (const QString& line : text.split('\n'))
            if (line.startsWith("      Name:  "))
                out << line.mid(13).section('\t', 0, 0);
        return out;
    }
};

} // namespace

class TstWmPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void categoriesOffered();
    void choicesPrintTheirEntries_data();
    void choicesPrintTheirEntries();
    void entryLinesExactly();
    void nothingCheckedStaysOpen();
    void scratchEditorPutBack_data();
    void scratchEditorPutBack();
    void printedPageReadsBack();
    void straightToTheDefaultPrinter();
    void opensFromTheWebmarksTab();

private:
    // Stays null when no print server could be started; m_noCups then holds the reason, which
    // becomes the skip message.
    std::unique_ptr<CupsFixture> m_cups;
    QString m_noCups;
};

void TstWmPrint::initTestCase()
{
    // Before anything prints: the process keeps the first print server it talks to.
    if (CupsFixture::available(&m_noCups)) {
        m_cups = std::make_unique<CupsFixture>();
        // A server that fails to start is dropped, so straightToTheDefaultPrinter skips instead of
        // failing.
        if (!m_cups->start(&m_noCups))
            m_cups.reset();
    }
}

void TstWmPrint::categoriesOffered()
{
    Window w;
    QCOMPARE(w.form->windowTitle(), QString("  Print Webmarks"));
    QVERIFY(w.form->CkBxAllCats->isChecked());
    QVERIFY(!w.form->CkLstCategories->isEnabled());
    QStringList items;
    for (int i = 0; i < w.form->CkLstCategories->count(); ++i)
        items << w.form->CkLstCategories->item(i)->text();
    // Categories are listed once each, with two leading spaces, the empty category as "  ", and
    // upper-case letters before lower-case, so "Work" precedes "work".
    QCOMPARE(items, QStringList({"  ", "  " + kApostrophe, "  Family", "  " + kThirty + "s",
                                 "  Work", "  work"}));
    // Unchecking "All Categories" is what enables the list.
    w.form->CkBxAllCats->click();
    QVERIFY(w.form->CkLstCategories->isEnabled());
}

void TstWmPrint::choicesPrintTheirEntries_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("names");
    // With no choice, every entry prints in name order regardless of case: "beta" falls between
    // "Alpha" and "Grandma".
    QTest::newRow("all, by name") << QStringList()
                                  << QStringList{"Alpha", "beta",  "Grandma", "Long",
                                                 "Loose", "Lower", "Quote",   "Zoo"};
    // Checked categories in list order, each by name; "work" is another category.
    QTest::newRow("two categories")
        << QStringList{"Work", "Family"} << QStringList{"Grandma", "Zoo", "Alpha", "beta"};
    QTest::newRow("thirty characters, whole") << QStringList{kThirty + "s"} << QStringList{"Long"};
    QTest::newRow("an apostrophe") << QStringList{kApostrophe} << QStringList{"Quote"};
    // The empty string checks the "  " item, which stands for entries without a category.
    QTest::newRow("no category") << QStringList{""} << QStringList{"Loose"};
}

void TstWmPrint::choicesPrintTheirEntries()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, names);
    Window w;
    w.choose(categories);
    // Any message box raised by OK is recorded; none is expected on success.
    test::MessageRecorder boxes;
    w.form->BtnOK->click();
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join('|')));
    QCOMPARE(w.titles, QStringList{"Webmarks"});
    QCOMPARE(w.names(), names);
    // A successful print closes the form.
    QVERIFY(!w.form->isVisible());
}

void TstWmPrint::entryLinesExactly()
{
    Window w;
    w.choose({kApostrophe});
    w.form->BtnOK->click();
    // The page is a tab-separated header and a blank line, then per entry a Name/URL line, a
    // Category/Notes line with right-aligned labels, and a blank line; the apostrophe comes
    // through unescaped.
    QCOMPARE(w.text, QString("Vumo Office\tWebmarks List\n\n"
                             "      Name:  Quote\t   URL:  quote.example\n"
                             " Category:  Bob's links\t Notes:  about Quote\n\n"));
}

void TstWmPrint::nothingCheckedStaysOpen()
{
    Window w;
    // Unchecking "All Categories" without checking any item leaves nothing chosen.
    w.form->CkBxAllCats->click();
    test::MessageRecorder boxes;
    w.form->BtnOK->click();
    QCOMPARE(boxes.texts(),
             QStringList{"Must Check at least one Category\nor Check \"All Categories\""});
    QVERIFY(w.titles.isEmpty());
    // The refusal prints nothing and keeps the form open for another choice.
    QVERIFY(w.form->isVisible());
}

void TstWmPrint::scratchEditorPutBack_data()
{
    QTest::addColumn<bool>("printed");
    QTest::newRow("printed") << true;
    QTest::newRow("printing failed") << false;
}

// Whether or not the printer succeeds, the scratch editor must end with zero margins and 8-point
// Times New Roman; only the form's visibility depends on the result.
void TstWmPrint::scratchEditorPutBack()
{
    QFETCH(bool, printed);
    Window w;
    w.printerSays = printed;
    w.form->BtnOK->click();
    QCOMPARE(w.titles.size(), 1);
    QCOMPARE(w.form->isVisible(), !printed);
    TMargin* m = w.scratch.Margins();
    QCOMPARE(QList<int>({m->Top(), m->Left(), m->Right(), m->Bottom()}), QList<int>({0, 0, 0, 0}));
    QCOMPARE(w.scratch.font().family(), QString("Times New Roman"));
    QCOMPARE(w.scratch.font().pointSize(), 8);
}

void TstWmPrint::printedPageReadsBack()
{
    if (!havePoppler())
        QSKIP("pdftotext, pdfinfo and pdffonts (poppler-utils) are not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("webmarks.pdf");
    Window w;
    // Replaces the recorder with a real Letter-size PDF, so positions and fonts can be read back
    // from the page.
    w.form->printer = [&](QWidget*, const QTextDocument& doc, const QString& title, double inches) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setDocName(title);
        printWithMargins(&doc, &printer, QMarginsF(inches, inches, inches, inches));
        return true;
    };
    w.choose({"Work", "Family"});
    w.form->BtnOK->click();
    QCOMPARE(pdfInfo(pdf).title, QString("Webmarks"));
    const QStringList fonts = pdfFonts(pdf);
    QVERIFY2(fonts.contains("LiberationSans") && fonts.contains("LiberationSans-Bold"),
             qPrintable(fonts.join(',')));
    const auto words = pdfWords(pdf);
    // One inch in; the second column 200 points further.
    const PdfWord head = findText(words, "Vumo Office");
    // PDF units are points, 72 to the inch, so the one-inch margin puts the header's left edge at
    // 72, within a point.
    QVERIFY2(qAbs(head.box.left() - 72) < 1, qPrintable(QString::number(head.box.left())));
    const PdfWord list = findText(words, "Webmarks List");
    QVERIFY2(qAbs(list.box.left() - 272) < 1, qPrintable(QString::number(list.box.left())));
    const PdfWord url = findText(words, "URL: alpha.example");
    // The URL label is padded, so its text starts a little right of the column's edge at 272,
    // under 12 points in.
    QVERIFY2(url.box.left() > 272 && url.box.left() < 272 + 12,
             qPrintable(QString::number(url.box.left())));
    // Family's entries, then Work's, each by name (the names in the first column).
    QStringList order;
    // Words left of 272 are in the first column; collecting only the four names gives their
    // printed order.
    for (const PdfWord& word : words)
        if (word.box.left() < 272 &&
            QStringList{"Grandma", "Zoo", "Alpha", "beta"}.contains(word.text))
            order << word.text;
    QCOMPARE(order, QStringList({"Grandma", "Zoo", "Alpha", "beta"}));
}

void TstWmPrint::straightToTheDefaultPrinter()
{
    if (!havePoppler())
        QSKIP("pdftotext, pdfinfo and pdffonts (poppler-utils) are not installed");
    if (!m_cups)
        QSKIP(qPrintable(m_noCups));
    QVERIFY2(m_cups->addDefaultQueue(), qPrintable(m_cups->error()));
    // The queue is removed when the test leaves, including when a later check fails and returns
    // early.
    const auto noQueue = qScopeGuard([this] { m_cups->removeQueues(); });
    Window w;
    w.form->printer = printOnDefaultPrinter;
    test::MessageRecorder boxes;
    w.form->BtnOK->click();
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join('|')));
    // An empty path means no job file arrived in time; the print server's log is shown instead.
    const QString job = m_cups->waitForJobFile();
    QVERIFY2(!job.isEmpty(), qPrintable(m_cups->log()));
    QCOMPARE(m_cups->jobCount(), 1);
    QCOMPARE(pdfInfo(job).title, QString("Webmarks"));
    // With no category chosen, every entry prints, so Grandma's line must be on the job's page.
    QVERIFY(!findText(pdfWords(job), "Name: Grandma").text.isEmpty());
}

void TstWmPrint::opensFromTheWebmarksTab()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    // A session needs an existing store, created here under Data in the temporary folder.
    Store::createFresh(folder + "Data");
    test::MessageRecorder boxes;
    VumoSession s(folder);
    QVERIFY(s.start());
    QSqlQuery q(s.dm->database());
    QVERIFY(q.exec("INSERT INTO webmarks (Name, URL, Category, Notes) "
                   "VALUES ('Tab', 'tab.example', 'Work', '')"));
    s.form->show();
    auto* page = showPage<WebmarksPage>(s.form);
    QVERIFY(page->WmBtnPrint->isEnabled());
    QString caption, printed;
    Modals modals;
    // Runs when the print form opens modally: it records the caption, swaps in a recording printer
    // and presses OK, so the modal loop ends.
    modals.expect("vumo::TWmPrtForm", [&](QWidget* w) {
        auto* prt = static_cast<TWmPrtForm*>(w);
        caption = prt->windowTitle();
        prt->printer = [&](QWidget*, const QTextDocument& doc, const QString&, double) {
            printed = doc.toPlainText();
            return true;
        };
        prt->BtnOK->click();
    });
    page->WmBtnPrint->click();
    // Fails if the print form never opened.
    QVERIFY(modals.done());
    QCOMPARE(caption, QString("  Print Webmarks"));
    QVERIFY2(printed.contains("      Name:  Tab\t   URL:  tab.example"), qPrintable(printed));
    // The word processor's scratch editor has its margins and font back.
    TvumoRichEdit* scratch = s.form->page<WordsPage>()->documents->richEditLoad();
    QCOMPARE(scratch->Margins()->Left(), 0);
    QCOMPARE(scratch->font().family(), QString("Times New Roman"));
    // Neither starting the session nor printing raised a message box.
    QVERIFY(boxes.texts().isEmpty());
}

QTEST_MAIN(TstWmPrint)
#include "tst_wmprint.moc"
