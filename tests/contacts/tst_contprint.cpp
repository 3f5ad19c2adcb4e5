// The printed contact list: the print window's choices, the rows they print, the layouts'
// positions on both papers, and pages that break between contacts.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "contacts/contactreport.h"
#include "contacts/contactspage.h"
#include "contacts/contprtform.h"
#include "core/categorylist.h"
#include "core/dataset.h"
#include "core/formats.h"
#include "core/store.h"
#include "cupsfixture.h"
#include "messagerecorder.h"
#include "modals.h"
#include "pages.h"
#include "pdfpages.h"

#include <memory>
#include <QCheckBox>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vumo;

namespace
{

struct Contact {
    QString first, last, company, category;
    QStringList notes;
};

class Book
{
public:
    // Builds an empty data store in the temporary folder and starts a session on it; the caller
    // must check the result before using dm().
    bool start()
    {
        Store::createFresh(dir.path() + "/Data");
        session = std::make_unique<VumoSession>(dir.path() + '/');
        return session->start();
    }
    TDataMod* dm() const { return session->dm; }

    // Inserts the contact with raw SQL, filling every other column from its record number and last
    // name, then adds one note row per text, with dates one day apart.
    void add(const Contact& c)
    {
        QSqlQuery q(dm()->database());
        q.prepare("INSERT INTO contacts (RecordNumber, FirstName, LastName, CompanyName, "
                  "Category, PhoneNumber, FaxNumber, Address1, Address2, Address3, "
                  "EMailAddress, PGPIdentity, Notes) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        const int n = ++count;
        for (const QVariant& v :
             QVariantList{n, c.first, c.last, c.company, c.category, "555-01" + QString::number(n),
                          "555-02", "1 Main St", "Springfield", "USA", c.last + "@example.org",
                          "0x" + c.last, "about " + c.last})
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(c.last));
        int day = 1;
        for (const QString& text : c.notes) {
            QSqlQuery nq(dm()->database());
            nq.prepare("INSERT INTO cbnotes (RecordNumber, NoteDate, Notes) VALUES (?, ?, ?)");
            nq.addBindValue(n);
            nq.addBindValue(QDate(2024, 5, day++).toString(Qt::ISODate));
            nq.addBindValue(text);
            QVERIFY(nq.exec());
        }
        // The rows went in through SQL rather than through the dataset, so the shared contacts
        // dataset is refreshed to include them.
        dm()->CbContTbl->refresh();
    }

    // Gives the window its own private tables on the contacts (by lastname.idx) and on the notes,
    // and replaces the printer setup hook so that printing writes pdf() as a PDF and reports
    // success without a dialog.
    std::unique_ptr<TContPrtForm> window()
    {
        auto w = std::make_unique<TContPrtForm>(dm()->privateTable("contacts", "lastname.idx"),
                                                dm()->privateTable("cbnotes", "RecordNumber"));
        w->printerSetup = [this](QWidget*, QPrinter* p) {
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf());
            return true;
        };
        return w;
    }
    QString pdf() const { return dir.path() + "/list.pdf"; }

    // Declared before session, so it is destroyed after it: the session is torn down while its
    // data folder still exists.
    QTemporaryDir dir;
    std::unique_ptr<VumoSession> session;
    // Record numbers start at 1 in each fresh Book and rise by one for each add, so the first
    // contact's phone is "555-01" followed by "1", which gives the "555-011" that the layout test
    // looks for.
    int count = 0;
};

// The three-contact book of the category cases.
void addFamilyAndWork(Book& b)
{
    b.add({"Ann", "Lee", "Zeta Corp", "Work", {"called Ann"}});
    b.add({"", "Smith", "Acme", "Family", {"Smith note"}});
    b.add({"Bob", "Adams", "Mid Ltd", "", {}});
    b.add({"Cy", "Brown", "Beta Inc", "work", {}});
}

} // namespace

class TstContPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void categoryItemsAndEnabling();
    void choicesPrintTheirRows_data();
    void choicesPrintTheirRows();
    void noCategoryCheckedStaysOpen();
    void emptyBookPrintsNothing();
    void positionsOnBothPapers_data();
    void positionsOnBothPapers();
    void pagesBreakBetweenContacts();
    void buttonOpensTheWindowAndLeavesTheCurrentContact();

private:
    std::unique_ptr<Book> m_book;
    // Started before anything prints: the process keeps the first print server it talks to.
    std::unique_ptr<CupsFixture> m_cups;
    QString m_noCups;
};

// Leaves m_cups null, with the reason in m_noCups, when a private print server cannot be had; only
// the printer rows of positionsOnBothPapers need it, and they skip with that reason.
void TstContPrint::initTestCase()
{
    if (!CupsFixture::available(&m_noCups))
        return;
    m_cups = std::make_unique<CupsFixture>();
    if (!m_cups->start(&m_noCups))
        m_cups.reset();
}

// Skips before creating any data when the PDF tools are missing, so every test that runs gets a
// fresh Book and session.
void TstContPrint::init()
{
    if (!havePoppler())
        QSKIP("pdftotext, pdfinfo and pdffonts (poppler-utils) are not installed");
    m_book = std::make_unique<Book>();
    QVERIFY(m_book->start());
}

void TstContPrint::cleanup()
{
    m_book.reset();
}

// Checks the defaults and the category list: one item per distinct category, case kept apart
// ("work" and "Work"), the empty category included, each item prefixed by two spaces.
void TstContPrint::categoryItemsAndEnabling()
{
    addFamilyAndWork(*m_book);
    auto w = m_book->window();
    w->show();
    QCOMPARE(w->windowTitle(), QString("  Print Contact Book"));
    QCOMPARE(w->RadBtnLetter->text(), QString("8.5  x  11"));
    QVERIFY(w->RadBtnLetter->isChecked() && w->RadBtnLastName->isChecked());
    QVERIFY(w->CkBxNotes->isChecked() && w->CkBxAllCats->isChecked());
    QStringList items;
    for (int i = 0; i < w->CkLstCategories->count(); ++i)
        items << w->CkLstCategories->item(i)->text();
    // The test expects lowercase "work" to be listed before "Work".
    QCOMPARE(items, QStringList({"  ", "  Family", "  work", "  Work"}));
    // With "All Categories" checked the list is disabled; each click on the box's left edge
    // toggles the box and the list's enabled state together.
    QVERIFY(!w->CkLstCategories->isEnabled());
    QTest::mouseClick(w->CkBxAllCats, Qt::LeftButton, {}, QPoint(5, w->CkBxAllCats->height() / 2));
    QVERIFY(!w->CkBxAllCats->isChecked());
    QVERIFY(w->CkLstCategories->isEnabled());
    QTest::mouseClick(w->CkBxAllCats, Qt::LeftButton, {}, QPoint(5, w->CkBxAllCats->height() / 2));
    QVERIFY(!w->CkLstCategories->isEnabled());
}

void TstContPrint::choicesPrintTheirRows_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QStringList>("categories"); // empty: all
    QTest::addColumn<bool>("notes");
    QTest::addColumn<QStringList>("names");
    // Sorted by last name the order is Adams, Brown, Lee, Smith; by company it follows Acme, Beta
    // Inc, Mid Ltd, Zeta Corp.
    QTest::newRow("all by last name") << "RadBtnLastName" << QStringList() << true
                                      << QStringList{"Bob Adams", "Cy Brown", "Ann Lee", "Smith"};
    QTest::newRow("all by company") << "RadBtnCompany" << QStringList() << true
                                    << QStringList{"Smith", "Cy Brown", "Bob Adams", "Ann Lee"};
    // The category order expected here is the empty category, then Family, Work, work: Lee's
    // "Work" comes before Brown's "work", unlike their order in the list.
    QTest::newRow("all by category") << "RadBtnCategory" << QStringList() << false
                                     << QStringList{"Bob Adams", "Smith", "Ann Lee", "Cy Brown"};
    // Exactly "Work": not "work".
    QTest::newRow("Work only") << "RadBtnLastName" << QStringList{"Work"} << true
                               << QStringList{"Ann Lee"};
    QTest::newRow("the empty category and Family") << "RadBtnCompany" << QStringList{"", "Family"}
                                                   << true << QStringList{"Smith", "Bob Adams"};
}

void TstContPrint::choicesPrintTheirRows()
{
    QFETCH(QString, sort);
    QFETCH(QStringList, categories);
    QFETCH(bool, notes);
    QFETCH(QStringList, names);
    addFamilyAndWork(*m_book);
    auto w = m_book->window();
    w->show();
    w->findChild<QRadioButton*>(sort)->setChecked(true);
    w->CkBxNotes->setChecked(notes);
    // "All Categories" starts checked, so one click clears it and enables the list before the
    // wanted items are checked.
    if (!categories.isEmpty()) {
        w->CkBxAllCats->click();
        for (const QString& c : categories)
            w->CkLstCategories->itemOf(c)->setCheckState(Qt::Checked);
    }
    test::MessageRecorder boxes;
    w->BtnPreview->click();
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join('|')));
    QVERIFY(!w->isVisible());
    // chosenCategories() is expected to be empty when all categories are printed, and otherwise to
    // hold exactly the ticked names.
    QCOMPARE(w->chosenCategories(), categories);

    const QString text = pdfPageTexts(m_book->pdf()).join('\f');
    QStringList printed;
    // A contact's heading line is recognised when it is the name alone, or the name followed by
    // two spaces or by the phone label; the names are collected in page order and compared with
    // the expected sort.
    for (const QString& line : text.split('\n')) {
        const QString t = line.trimmed();
        for (const QString n : {"Ann Lee", "Smith", "Bob Adams", "Cy Brown"})
            if (t == n || t.startsWith(n + "  ") || t.startsWith(n + " Phone"))
                printed << n;
    }
    QCOMPARE(printed, names);
    // No first name: a blank and the last name.
    if (names.contains("Smith")) {
        const auto words = pdfWords(m_book->pdf());
        const PdfWord smith = findText(words, "Smith");
        QVERIFY(!smith.text.isEmpty());
    }
    // A note's text appears only when notes are on and a contact that has notes (Ann Lee or Smith)
    // is among those printed.
    QCOMPARE(text.contains("called Ann") || text.contains("Smith note"),
             notes && (names.contains("Ann Lee") || names.contains("Smith")));
    // The "about ..." text comes from each contact's Notes column, so it prints whatever the notes
    // box says.
    QVERIFY(text.contains("about "));
}

// With "All Categories" cleared and no item ticked, Preview shows the warning, keeps the window
// open and writes no PDF.
void TstContPrint::noCategoryCheckedStaysOpen()
{
    addFamilyAndWork(*m_book);
    auto w = m_book->window();
    w->show();
    w->CkBxAllCats->click();
    test::MessageRecorder boxes;
    w->BtnPreview->click();
    QCOMPARE(boxes.texts(),
             QStringList{"Must Check at least one Category\nor Check \"All Categories\""});
    QVERIFY(w->isVisible());
    QVERIFY(!QFile::exists(m_book->pdf()));
}

// A book with no contacts has no categories; Preview then gives an information box and writes
// nothing.
void TstContPrint::emptyBookPrintsNothing()
{
    auto w = m_book->window();
    w->show();
    QCOMPARE(w->CkLstCategories->count(), 0);
    test::MessageRecorder boxes;
    w->BtnPreview->click();
    QCOMPARE(boxes.texts(), QStringList{nothingToPrintText()});
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Information);
    QVERIFY(w->isVisible());
    QVERIFY(!QFile::exists(m_book->pdf()));
}

void TstContPrint::positionsOnBothPapers_data()
{
    QTest::addColumn<bool>("letter");
    QTest::addColumn<bool>("toPrinter"); // the default printer of a private CUPS server
    QTest::newRow("CbQrList to PDF") << true << false;
    QTest::newRow("CbQrList3 to PDF") << false << false;
    QTest::newRow("CbQrList to the printer") << true << true;
    QTest::newRow("CbQrList3 to the printer") << false << true;
}

void TstContPrint::positionsOnBothPapers()
{
    QFETCH(bool, letter);
    QFETCH(bool, toPrinter);
    // cups stays null for the PDF rows, which is also what the scope guard tests before removing
    // any queues.
    CupsFixture* cups = toPrinter ? m_cups.get() : nullptr;
    if (toPrinter) {
        if (!cups)
            QSKIP(qPrintable(m_noCups));
        QVERIFY2(cups->addDefaultQueue(), qPrintable(cups->error()));
    }
    // The guard removes the default queue however the test leaves, including through a failed
    // check.
    const auto noQueue = qScopeGuard([cups] {
        if (cups)
            cups->removeQueues();
    });
    m_book->add({"Ann", "Lee", "Zeta Corp", "Work", {"called Ann", "wrote back"}});
    auto w = m_book->window();
    // Clearing the hook leaves the window to choose the printer itself, which here must be the
    // private server's default queue.
    if (toPrinter)
        w->printerSetup = {};
    w->show();
    (letter ? w->RadBtnLetter : w->RadBtnHalf)->setChecked(true);
    // Straight to the printer: no dialog, no box.
    test::MessageRecorder boxes;
    w->BtnPreview->click();
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join('|')));
    QVERIFY(!w->isVisible());
    // For a printer job, the PDF is the file the server receives, and the job count must be
    // exactly one.
    const QString pdf = toPrinter ? cups->waitForJobFile() : m_book->pdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(cups ? cups->log() : QString()));
    if (toPrinter)
        QCOMPARE(cups->jobCount(), 1);
    const PdfInfo info = pdfInfo(pdf);
    QCOMPARE(info.title, QString("Contact Book List"));
    // Page sizes are in points at 72 to the inch: 612 by 792 is 8.5 by 11 inches, and 396 by 612
    // is 5.5 by 8.5.
    QCOMPARE(info.pageSize, letter ? QSizeF(612, 792) : QSizeF(396, 612));
    const QStringList fonts = pdfFonts(pdf);
    QVERIFY2(fonts.contains("LiberationSans") && fonts.contains("LiberationSans-Bold"),
             qPrintable(fonts.join(',')));

    // Paper offsets in mm. On Letter the detail band starts at 20.3 + 8.5 = 28.8 mm and the notes
    // at 28.8 + 28.3 = 57.1 mm; on the half page, at 5.3 and 33.6.
    const double left = letter ? 20.3 : 7.6;
    const double top = letter ? 20.3 : 0;
    const double band = top + (letter ? 8.5 : 5.3);
    const double note = band + 28.3;
    struct At {
        QString text;
        double x, y; // mm from the band's top-left, as the layout gives them
        double y0;   // the band's top on the paper
    };
    const QList<At> starts =
        letter
            ? QList<At>{{"Vumo Office", 1.1, 2.1, top},     {"Contact Book List", 65.6, 2.1, top},
                        {"Page 1", 156.6, 2.1, top},        {QString(151, '-'), 2.1, 2.1, band},
                        {"Ann Lee", 1.1, 6.3, band},        {"Zeta Corp", 1.1, 10.6, band},
                        {"Phone:", 51.9, 6.3, band},        {"555-011", 64.6, 6.3, band},
                        {"Fax:", 55.6, 10.6, band},         {"1 Main St", 104.8, 6.3, band},
                        {"Springfield", 104.8, 10.6, band}, {"USA", 104.8, 14.8, band},
                        {"Email:", 3.2, 14.8, band},        {"Lee@example.org", 14.8, 14.8, band},
                        {"PGP ID:", 0.5, 19.1, band},       {"0xLee", 14.8, 19.1, band},
                        {"Note:", 5.3, 23.3, band},         {"about Lee", 15.9, 23.3, band},
                        {"called Ann", 26.5, 0, note},      {"wrote back", 26.5, 4.2, note}}
            : QList<At>{{"Vumo Office", 1.1, 0, top},
                        {"Contact Book List", 43.9, 0, top},
                        {"Page 1", 104.8, 0, top},
                        {QString(121, '-'), 2.1, 2.1, band},
                        {"Ann Lee", 0, 6.3, band},
                        {"Phone", 46.6, 6.3, band},
                        {"555-011", 57.1, 6.3, band},
                        {"Fax", 51.1, 10.6, band},
                        {"USA", 87.3, 14.8, band},
                        {"Email:", 1.9, 14.8, band},
                        {"Lee@example.org", 11.6, 14.8, band},
                        {"PGP ID:", 0.3, 19.1, band},
                        {"Note:", 2.9, 23.3, band},
                        {"about Lee", 11.6, 23.3, band},
                        {"called Ann", 13.0, 0, note},
                        {"wrote back", 13.0, 3.7, note}};
    const auto words = pdfWords(pdf);
    // Each expected text must start at the margin plus the layout's x, and at its band's top plus
    // the layout's y.
    for (const At& a : starts) {
        const QString wrong = misplaced(words, a.text, left + a.x, a.y0 + a.y);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    // Labels end before their values; the note's date ends a millimetre before its text.
    for (const auto& [label, value] : {std::pair{"Phone", "555-011"},
                                       {"Fax", "555-02"},
                                       {"PGP ID:", "0xLee"},
                                       {"Note:", "about Lee"}}) {
        const PdfWord l = findText(words, label), v = findText(words, value);
        QVERIFY2(l.box.right() < v.box.left(), label);
    }
    // The first note's date is right-aligned so that it ends 1 mm before the note column: 25.5 mm
    // on Letter and 12.0 mm on the half page, from the left offset.
    const double dateEnd = letter ? 26.5 - 1 : 13.0 - 1;
    const QString wrong =
        misplaced(words, shortDate(QDate(2024, 5, 1)), left + dateEnd, note, Edge::Right);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TstContPrint::pagesBreakBetweenContacts()
{
    // 28.3 mm a contact and 4.2 mm a note: six contacts with two notes each fill a Letter page.
    QStringList expected;
    // Letters A to O give fifteen contacts, NameA to NameO, each in category "Work"; at six a page
    // that is 6 + 6 + 3, so three pages.
    for (int i = 0; i < 15; ++i) {
        const QString last = QString("Name%1").arg(QChar('A' + i));
        m_book->add({"F", last, "Co", "Work", {last + " one", last + " two"}});
        expected << last;
    }
    auto w = m_book->window();
    w->show();
    w->BtnPreview->click();
    const QStringList pages = pdfPageTexts(m_book->pdf());
    QCOMPARE(pages.size(), 3);
    const auto words = pdfWords(m_book->pdf());
    QStringList order;
    for (int p = 0; p < 3; ++p) {
        // Every page repeats the header with its own page number.
        QVERIFY2(pages[p].contains(QString("Page %1").arg(p + 1)), qPrintable(pages[p]));
        QVERIFY(pages[p].contains("Vumo Office") && pages[p].contains("Contact Book List"));
        // Only words within 25.3 mm of the page edge are kept, which takes the name lines and
        // leaves out the note lines such as "NameA one", since on Letter those start at the 26.5
        // mm note column plus the margin.
        for (const PdfWord& w : words)
            if (w.page == p && w.text.startsWith("Name") && w.box.left() < mmToPt(20.3 + 5))
                order << w.text;
    }
    QCOMPARE(order, expected);
    for (const QString& last : expected) {
        // A contact's band on one page: its name and its last line ("about ...").
        int page = -1;
        // Finds the page holding the contact's name line; the "about" line, the band's last, must
        // be on that same page, so no band is split across pages.
        for (int p = 0; p < 3 && page < 0; ++p)
            if (!findText(words, "F " + last, p).text.isEmpty())
                page = p;
        QVERIFY2(page >= 0, qPrintable(last));
        QVERIFY2(!findText(words, "about " + last, page).text.isEmpty(), qPrintable(last));
        // Its notes after it, on its page or the next.
        const PdfWord name = findText(words, "F " + last, page);
        // The second note may spill onto the following page; on the same page it must lie below
        // the name.
        const PdfWord two = findText(words, last + " two", page).text.isEmpty()
                                ? findText(words, last + " two", page + 1)
                                : findText(words, last + " two", page);
        QVERIFY2(!two.text.isEmpty(), qPrintable(last));
        // Boxes are compared on their tops: a larger top means lower on the page in the
        // coordinates pdfWords gives.
        QVERIFY(two.page > page || two.box.top() > name.box.top());
    }
}

// Opens the print window from the contacts page's print button, with the shared dataset positioned
// on Lee beforehand.
void TstContPrint::buttonOpensTheWindowAndLeavesTheCurrentContact()
{
    addFamilyAndWork(*m_book);
    TMnForm* form = m_book->session->form;
    form->show();
    auto* page = showPage<ContactsPage>(form);
    Dataset* shared = m_book->dm()->CbContTbl;
    QVERIFY(shared->locate("LastName", "Lee"));
    QVERIFY(page->CbBtnPrint->isEnabled());
    Modals modals;
    QString caption;
    // The window is modal, so it is handled inside the callback: the hook redirects to the PDF and
    // printing starts by category, which the last-name index of the shared dataset does not use.
    modals.expect("vumo::TContPrtForm", [&](QWidget* w) {
        auto* prt = static_cast<TContPrtForm*>(w);
        caption = prt->windowTitle();
        prt->printerSetup = [&](QWidget*, QPrinter* p) {
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(m_book->pdf());
            return true;
        };
        prt->RadBtnCategory->setChecked(true);
        prt->BtnPreview->click();
    });
    page->CbBtnPrint->click();
    QVERIFY(modals.done());
    QCOMPARE(caption, QString("  Print Contact Book"));
    QVERIFY(QFile::exists(m_book->pdf()));
    // After printing, the shared dataset is still on Lee and on lastname.idx, since the window
    // printed from its private tables, and no print window is left under the main form.
    QCOMPARE(shared->text("LastName"), QString("Lee"));
    QCOMPARE(shared->indexName(), QString("lastname.idx"));
    QVERIFY(!form->findChild<TContPrtForm*>());
}

QTEST_MAIN(TstContPrint)
#include "tst_contprint.moc"
