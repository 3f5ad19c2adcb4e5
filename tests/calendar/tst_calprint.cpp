// The Calendar tab's print window: its start state, the end date's limits, which tasks and
// appointments print, and where they land on both paper sizes (printed to PDF and read back
// with poppler).
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "calendar/calendarpage.h"
#include "calendar/calendarreport.h"
#include "calendar/calprtform.h"
#include "core/dataset.h"
#include "core/formats.h"
#include "core/report.h"
#include "core/store.h"
#include "cupsfixture.h"
#include "messagerecorder.h"
#include "modals.h"
#include "pages.h"
#include "pdfpages.h"
#include "storefixture.h"

#include <memory>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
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

// "yyyy-MM-dd HH:mm text" into calappts.
void addAppt(test::StoreFixture& store, const QString& row)
{
    // The row is split at spaces: the first part is the date, the second the time with ":00" added
    // for seconds, and everything after the second space is the text. For example, "2031-12-28
    // 12:59 Year end review" becomes '2031-12-28', '12:59:00' and 'Year end review'.
    store.exec("INSERT INTO calappts (CalDate, CalTime, Appt) VALUES (?, ?, ?)",
               {row.section(' ', 0, 0), row.section(' ', 1, 1) + ":00", row.section(' ', 2)});
}

// Only the Task column is given, so any other column of the row takes the table's default.
void addTask(test::StoreFixture& store, const QString& text)
{
    store.exec("INSERT INTO caltasks (Task) VALUES (?)", {text});
}

// Readies the printer as a PDF file, as a user choosing one would.
PrinterSetup pdfTo(const QString& file)
{
    // The file name is captured by value, so the returned setup stays usable after the caller's
    // string is gone. Returning true tells the form the printer is ready; nothingSent gives a
    // setup that returns false instead.
    return [file](QWidget*, QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        return true;
    };
}

// Looks the widget up by object name. A missing one is reported with a warning naming it and comes
// back as nullptr, so the test output shows which name was not found.
template <class W> W* child(QWidget* form, const char* name)
{
    W* w = form->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no %s", name);
    return w;
}

// Sends a real left-button click, so the button's own click handling runs, not just the form's
// slot.
void click(QWidget* form, const char* button)
{
    QTest::mouseClick(child<QPushButton>(form, button), Qt::LeftButton);
}

// The print window on a store of its own, as the Calendar tab opens it.
struct PrintWindow {
    // Each window has its own store, so rows added in one test function never reach another.
    test::StoreFixture store;
    // Holds the PDF the form writes; the folder and its file go away with the window.
    QTemporaryDir dir;
    test::MessageRecorder boxes; // answered, so that a box never waits for a user
    // Declared last, so it is destroyed first, before the recorder, the folder and the store whose
    // database its tables read. Each call to open replaces it.
    std::unique_ptr<TCalPrtForm> form;

    // The same path is given to pdfTo in open, so it is where the form writes and where printed()
    // reads.
    QString pdf() const { return dir.filePath("calendar.pdf"); }

    // The index is set before open() so the rows come back in that index's order; an empty name
    // opens the table without one.
    std::unique_ptr<Dataset> table(const QString& name, const QString& index = {})
    {
        auto t = std::make_unique<Dataset>(store.db(), name);
        if (!index.isEmpty())
            t->setIndexName(index);
        t->open();
        return t;
    }
    TCalPrtForm* open(const QDate& start)
    {
        // The form takes ownership of both tables. Appointments are read through "datetimeidx" and
        // tasks in plain table order.
        form = std::make_unique<TCalPrtForm>(table("calappts", "datetimeidx"), table("caltasks"));
        form->setStartDate(start);
        form->printerSetup = pdfTo(pdf());
        // show() rather than exec(), so the call returns and the test can set the widgets and
        // press the buttons itself.
        form->show();
        return form.get();
    }
    QDateEdit* startEdit() const { return child<QDateEdit>(form.get(), "DateEditStart"); }
    QDateEdit* endEdit() const { return child<QDateEdit>(form.get(), "DateEditEnd"); }
    // Prints with the given range and paper; true when the window closed after the job.
    bool print(const QDate& end, bool letter = true, bool tasks = true)
    {
        // The end date is set before the paper and tasks choices, then the print button is pressed
        // with all three in place.
        endEdit()->setDate(end);
        child<QRadioButton>(form.get(), letter ? "RadBtnLetter" : "RadBtnHalf")->setChecked(true);
        child<QCheckBox>(form.get(), "CkBxTasks")->setChecked(tasks);
        click(form.get(), "BtnPrint");
        // Both conditions are needed: a window that is still open, or one closed by rejecting,
        // does not count as a finished job.
        const bool closed = !form->isVisible() && form->result() == QDialog::Accepted;
        // When the job did not go out and a message box was answered, its text is logged to
        // explain the failure.
        if (!closed && !boxes.boxes().isEmpty())
            qWarning("told: %s", qPrintable(boxes.texts().join(" | ")));
        return closed;
    }
    // The printed text, all pages in one.
    QString printed() const { return pdfPageTexts(pdf()).join('\f'); }
};

// The lines of the printed text that hold anything, blanks between words squeezed.
QStringList lines(const QString& text)
{
    // Each line is split off at '\n' and lines holding only blanks are dropped. simplified() trims
    // the ends and turns every run of blanks into one space, so "  09:00   am  Dentist" becomes
    // "09:00 am Dentist".
    QStringList out;
    for (const QString& l : text.split('\n'))
        if (!l.trimmed().isEmpty())
            out << l.simplified();
    return out;
}

} // namespace

// QtTest runs the private slots in declaration order, and each one with a _data partner runs once
// per row that partner adds.
class TstCalPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void opensFromTheCalendarTab();
    void endDateLimits_data();
    void endDateLimits();
    void printsTheRange_data();
    void printsTheRange();
    void tasksLeftOut_data();
    void tasksLeftOut();
    void nothingSent_data();
    void nothingSent();
    void positions_data();
    void positions();
    void pageBreak();

private:
    // Started before anything prints: the process keeps the first print server it talks to.
    std::unique_ptr<CupsFixture> m_cups;
    // Filled with the reason when no CUPS server is available or it fails to start; positions()
    // uses it as its skip message.
    QString m_noCups;
};

void TstCalPrint::initTestCase()
{
    // Every check reads the printed PDF back with these tools, so without them the whole test case
    // is skipped.
    if (!havePoppler())
        QSKIP("pdftotext, pdfinfo and pdffonts (poppler-utils) are not installed");
    // If the server fails to start, m_cups is reset to null, and the printer rows of positions()
    // then skip with the reason in m_noCups.
    if (CupsFixture::available(&m_noCups)) {
        m_cups = std::make_unique<CupsFixture>();
        if (!m_cups->start(&m_noCups))
            m_cups.reset();
    }
}

// The tab's print button opens the window on the selected date, over the main window's
// store: what it prints comes from there.
void TstCalPrint::opensFromTheCalendarTab()
{
    // A fresh store in a temporary folder, run through a full session, so the window is opened by
    // the real Calendar tab.
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    Store::createFresh(folder + "Data");
    VumoSession s(folder);
    QVERIFY(s.start());
    CalendarPage* page = showPage<CalendarPage>(s.form);
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form));
    // Rows go straight into the session's database once the page is shown; the print window reads
    // them when it opens.
    QSqlQuery q(s.dm->database());
    QVERIFY(q.exec("INSERT INTO calappts (CalDate, CalTime, Appt) VALUES "
                   "('2031-06-10', '09:00:00', 'Dentist'), ('2031-06-09', '09:00:00', 'Early')"));
    QVERIFY(q.exec("INSERT INTO caltasks (Task) VALUES ('Buy stamps')"));
    // The selected date becomes the window's start date. The end date is expected at that year's
    // last day.
    page->ClCalendar->setSelectedDate(QDate(2031, 6, 10));
    QVERIFY(page->ClBtnPrint->isEnabled());

    const QString pdf = dir.filePath("tab.pdf");
    test::MessageRecorder boxes;
    Modals modals;
    modals.expect("vumo::TCalPrtForm", [&](QWidget* w) {
        auto* form = static_cast<TCalPrtForm*>(w);
        QCOMPARE(form->windowTitle(), QString("  Print Calendar"));
        QCOMPARE(child<QDateEdit>(w, "DateEditStart")->date(), QDate(2031, 6, 10));
        QCOMPARE(child<QDateEdit>(w, "DateEditEnd")->date(), QDate(2031, 12, 31));
        QCOMPARE(child<QDateEdit>(w, "DateEditStart")->displayFormat(), shortDateFormat());
        QCOMPARE(child<QDateEdit>(w, "DateEditEnd")->displayFormat(), shortDateFormat());
        QCOMPARE(child<QGroupBox>(w, "GroupPaper")->title(), QString("Paper Size"));
        QCOMPARE(child<QRadioButton>(w, "RadBtnLetter")->text(), QString("8.5  x  11"));
        QVERIFY(child<QRadioButton>(w, "RadBtnLetter")->isChecked());
        QCOMPARE(child<QRadioButton>(w, "RadBtnHalf")->text(), QString("5.5 x 8.5"));
        QVERIFY(!child<QRadioButton>(w, "RadBtnHalf")->isChecked());
        QCOMPARE(child<QCheckBox>(w, "CkBxTasks")->text(), QString("Include Tasks"));
        QVERIFY(child<QCheckBox>(w, "CkBxTasks")->isChecked());
        QCOMPARE(child<QPushButton>(w, "BtnPrint")->text(), QString("OK"));
        QCOMPARE(child<QPushButton>(w, "BtnCancel")->text(), QString("Cancel"));
        // The client area has to be at least 266 by 200.
        QVERIFY(form->clientArea()->width() >= 266 && form->clientArea()->height() >= 200);
        form->printerSetup = pdfTo(pdf);
        // The print button is pressed from inside the modal handler, because the tab's click does
        // not return while the window is open.
        click(w, "BtnPrint");
    });
    // This click opens the window modally; modals runs the handler above on it, and done()
    // confirms it was seen.
    QTest::mouseClick(page->ClBtnPrint, Qt::LeftButton);
    QVERIFY(modals.done());
    // mid(1) drops the page header line. 'Early', on the day before the start date, must not
    // print, and 09:00 prints in 12-hour form as "09:00 am".
    QCOMPARE(lines(pdfPageTexts(pdf).value(0)).mid(1),
             QStringList({"Tasks", "Buy stamps", "Appointments",
                          shortDate(QDate(2031, 6, 10)) + " 09:00 am Dentist"}));

    // Cancel closes without printing.
    QFile::remove(pdf);
    modals.expect("vumo::TCalPrtForm", [&](QWidget* w) {
        static_cast<TCalPrtForm*>(w)->printerSetup = pdfTo(pdf);
        click(w, "BtnCancel");
    });
    QTest::mouseClick(page->ClBtnPrint, Qt::LeftButton);
    QVERIFY(modals.done());
    // No file means Cancel never ran the printer setup's job.
    QVERIFY(!QFile::exists(pdf));
    // Nothing modal may be left open once Cancel is pressed.
    QVERIFY(!QApplication::activeModalWidget());
    // Neither the printed run nor the cancelled one may show a message box.
    QCOMPARE(boxes.texts(), QStringList());
}

void TstCalPrint::endDateLimits_data()
{
    QTest::addColumn<QDate>("start");    // the window opens with it
    QTest::addColumn<QDate>("newStart"); // then typed into "Start Date" (invalid: not)
    QTest::addColumn<QDate>("newEnd");   // then into "End Date" (invalid: not)
    QTest::addColumn<QDate>("end");

    // An invalid QDate marks a step that is skipped. The rows expect the end date never to fall
    // below the start and never to pass 2099-12-31. For example, an end of 2031-06-09 typed
    // against a start of 2031-06-10 reads back as 2031-06-10.
    const QDate none;
    QTest::newRow("opens at the year's end")
        << QDate(2031, 6, 10) << none << none << QDate(2031, 12, 31);
    QTest::newRow("start after end moves it up")
        << QDate(2031, 6, 10) << QDate(2032, 2, 1) << none << QDate(2032, 2, 1);
    QTest::newRow("earlier start leaves it")
        << QDate(2031, 6, 10) << QDate(2031, 1, 5) << none << QDate(2031, 12, 31);
    QTest::newRow("end below start")
        << QDate(2031, 6, 10) << none << QDate(2031, 6, 9) << QDate(2031, 6, 10);
    QTest::newRow("end below a moved start")
        << QDate(2031, 6, 10) << QDate(2031, 3, 1) << QDate(2031, 2, 27) << QDate(2031, 3, 1);
    QTest::newRow("end on start") << QDate(2031, 6, 10) << none << QDate(2031, 6, 10)
                                  << QDate(2031, 6, 10);
    QTest::newRow("end past 2099")
        << QDate(2031, 6, 10) << none << QDate(2100, 1, 1) << QDate(2099, 12, 31);
    QTest::newRow("end long after 2005")
        << QDate(2031, 6, 10) << none << QDate(2099, 12, 31) << QDate(2099, 12, 31);
    QTest::newRow("start before 1998")
        << QDate(1995, 3, 1) << none << QDate(1995, 2, 1) << QDate(1995, 3, 1);
}

void TstCalPrint::endDateLimits()
{
    QFETCH(QDate, start);
    QFETCH(QDate, newStart);
    QFETCH(QDate, newEnd);
    QFETCH(QDate, end);
    PrintWindow w;
    w.open(start);
    // The start date is typed before the end date, so the end date's lower limit is the new start.
    if (newStart.isValid())
        w.startEdit()->setDate(newStart);
    if (newEnd.isValid())
        w.endEdit()->setDate(newEnd);
    QCOMPARE(w.endEdit()->date(), end);
    // Changing the end date never moves the start date.
    QCOMPARE(w.startEdit()->date(), newStart.isValid() ? newStart : start);
}

void TstCalPrint::printsTheRange_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QStringList>("appts"); // "yyyy-MM-dd HH:mm text"
    QTest::addColumn<QStringList>("printed");

    // The rows are listed out of order, so the printed order has to come from the date-time index,
    // not from insertion order. DayBefore at 23:59 and DayAfter sit just outside the range, while
    // every time on either end day falls inside it.
    const QStringList june = {"2031-06-21 09:00 DayAfter",     "2031-06-20 17:00 OnEndLate",
                              "2031-06-10 13:30 OnStartLater", "2031-06-09 23:59 DayBefore",
                              "2031-06-10 08:15 OnStart",      "2031-06-20 07:00 OnEnd"};
    QTest::newRow("both ends, in date and time order")
        << QDate(2031, 6, 10) << QDate(2031, 6, 20) << june
        << QStringList{"OnStart", "OnStartLater", "OnEnd", "OnEndLate"};
    QTest::newRow("one day") << QDate(2031, 6, 10) << QDate(2031, 6, 10) << june
                             << QStringList{"OnStart", "OnStartLater"};
    // 2049-12-31 is one day before the start and must not print; both ends of the range at
    // 2050-01-01 00:00 and 2099-12-31 23:00 must.
    QTest::newRow("after 2005") << QDate(2050, 1, 1) << QDate(2099, 12, 31)
                                << QStringList{"2099-12-31 23:00 LastDay", "2049-12-31 10:00 Old",
                                               "2050-01-01 00:00 FirstDay"}
                                << QStringList{"FirstDay", "LastDay"};
}

void TstCalPrint::printsTheRange()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QStringList, appts);
    QFETCH(QStringList, printed);
    PrintWindow w;
    for (const QString& a : appts)
        addAppt(w.store, a);
    w.open(start);
    QVERIFY(w.print(end));
    QStringList texts;
    const QStringList got = lines(w.printed());
    // Only the lines after the "Appointments" heading are kept. The last word of each is the
    // one-word text. If the heading were missing, indexOf gives -1, and +1 makes this take every
    // line.
    for (const QString& l : got.mid(got.indexOf("Appointments") + 1))
        texts << l.section(' ', -1);
    QCOMPARE(texts, printed);
}

void TstCalPrint::tasksLeftOut_data()
{
    QTest::addColumn<bool>("include");
    QTest::addColumn<QStringList>("printed");
    // 14:05 is expected in 12-hour form as "02:05 pm", after the date in the short format.
    const QString appt = shortDate(QDate(2031, 6, 10)) + " 02:05 pm Review";
    QTest::newRow("included") << true
                              << QStringList{"Tasks", "First task", "Second task", "Appointments",
                                             appt};
    QTest::newRow("left out") << false << QStringList{"Appointments", appt};
}

void TstCalPrint::tasksLeftOut()
{
    QFETCH(bool, include);
    QFETCH(QStringList, printed);
    PrintWindow w;
    addTask(w.store, "First task");
    addTask(w.store, "Second task");
    addAppt(w.store, "2031-06-10 14:05 Review");
    w.open(QDate(2031, 6, 10));
    QVERIFY(w.print(QDate(2031, 6, 30), true, include));
    // mid(1) skips the page header, so the rest must match the headings and rows exactly, with
    // nothing extra.
    QCOMPARE(lines(w.printed()).mid(1), printed);
}

void TstCalPrint::nothingSent_data()
{
    QTest::addColumn<bool>("tasks");        // "Include Tasks"
    QTest::addColumn<bool>("printerReady"); // false: the PDF offer declined
    QTest::addColumn<QStringList>("boxes"); // what the user was told

    // In the first row a task exists but is left out; in the second, tasks are wanted but none
    // exist. In both, the only appointment is in July, outside the range, so a message box
    // appears. In the third row there is something to print, but the setup declines, and no box is
    // shown.
    const QStringList nothing{"There is nothing to print."};
    QTest::newRow("no appointments, tasks left out") << false << true << nothing;
    QTest::newRow("no appointments, no tasks") << true << true << nothing;
    QTest::newRow("printer not readied") << true << false << QStringList();
}

// A job that is not sent leaves the window open, to choose again.
void TstCalPrint::nothingSent()
{
    QFETCH(bool, tasks);
    QFETCH(bool, printerReady);
    QFETCH(QStringList, boxes);
    PrintWindow w;
    // The task is added only when tasks are left out, so that it is the choice, not an empty
    // table, that leaves it off.
    if (!tasks)
        addTask(w.store, "A task that is not wanted");
    // An appointment in range exists only when the printer is declined, so there the job fails
    // because of the printer alone.
    if (!printerReady)
        addAppt(w.store, "2031-06-12 10:00 Meeting");
    // Present in every row, so "nothing to print" comes from the date range and not from an empty
    // table.
    addAppt(w.store, "2031-07-01 10:00 Later");
    w.open(QDate(2031, 6, 10));
    if (!printerReady)
        w.form->printerSetup = [](QWidget*, QPrinter*) { return false; };
    QVERIFY(!w.print(QDate(2031, 6, 30), true, tasks));
    QCOMPARE(w.boxes.texts(), boxes);
    if (!boxes.isEmpty())
        QCOMPARE(w.boxes.boxes().first().kind, msg::Kind::Information);
    QVERIFY(w.form->isVisible());
    // A job that is not sent writes no file at all.
    QVERIFY(!QFile::exists(w.pdf()));
}

void TstCalPrint::positions_data()
{
    // Positions and sizes are in millimetres from the paper's edge, but paperPts is in PDF points.
    QTest::addColumn<bool>("letter");
    QTest::addColumn<QSizeF>("paperPts");
    QTest::addColumn<QMarginsF>("margins"); // left, top, right, bottom
    QTest::addColumn<double>("header");
    QTest::addColumn<double>("line");
    QTest::addColumn<QPointF>("label");
    QTest::addColumn<QPointF>("title");
    QTest::addColumn<QPointF>("pageNo");
    QTest::addColumn<double>("dateX");
    QTest::addColumn<double>("timeX");
    QTest::addColumn<QString>("titleFont");
    QTest::addColumn<bool>("toPrinter"); // the default printer of a private CUPS server

    // 612 by 792 points is 8.5 by 11 inches at 72 points per inch; 396 by 612 is 5.5 by 8.5
    // inches.
    QTest::newRow("letter") << true << QSizeF(612, 792) << QMarginsF(20.3, 20.3, 20.3, 20.3) << 8.7
                            << 4.8 << QPointF(0, 2.1) << QPointF(56.1, 2.1) << QPointF(146.1, 2.1)
                            << 3.2 << 19.1 << "LiberationSans" << false;
    QTest::newRow("half letter") << false << QSizeF(396, 612) << QMarginsF(7.6, 0, 12.7, 7.6) << 5.3
                                 << 4.2 << QPointF(0, 0) << QPointF(39.7, 0) << QPointF(104.8, 0)
                                 << 5.6 << 20.6 << "LiberationSans-Bold" << false;
    QTest::newRow("letter to the printer")
        << true << QSizeF(612, 792) << QMarginsF(20.3, 20.3, 20.3, 20.3) << 8.7 << 4.8
        << QPointF(0, 2.1) << QPointF(56.1, 2.1) << QPointF(146.1, 2.1) << 3.2 << 19.1
        << "LiberationSans" << true;
    QTest::newRow("half letter to the printer")
        << false << QSizeF(396, 612) << QMarginsF(7.6, 0, 12.7, 7.6) << 5.3 << 4.2 << QPointF(0, 0)
        << QPointF(39.7, 0) << QPointF(104.8, 0) << 5.6 << 20.6 << "LiberationSans-Bold" << true;
}

void TstCalPrint::positions()
{
    QFETCH(bool, letter);
    QFETCH(QSizeF, paperPts);
    QFETCH(QMarginsF, margins);
    QFETCH(double, header);
    QFETCH(double, line);
    QFETCH(QPointF, label);
    QFETCH(QPointF, title);
    QFETCH(QPointF, pageNo);
    QFETCH(double, dateX);
    QFETCH(double, timeX);
    QFETCH(QString, titleFont);
    QFETCH(bool, toPrinter);
    // The printer rows need the CUPS server from initTestCase; without it they skip with its
    // reason.
    if (toPrinter && !m_cups)
        QSKIP(qPrintable(m_noCups));
    if (toPrinter)
        QVERIFY2(m_cups->addDefaultQueue(), qPrintable(m_cups->error()));
    // The guard also removes the queue when a check fails, since QVERIFY returns early, so later
    // rows start with no queue.
    const auto noQueue = qScopeGuard([&] {
        if (toPrinter)
            m_cups->removeQueues();
    });

    PrintWindow w;
    addTask(w.store, "Call the bank");
    // The widest date and time there are, and narrower ones.
    addAppt(w.store, "2031-12-28 12:59 Year end review");
    addAppt(w.store, "2031-01-01 01:01 Early");
    w.open(QDate(2031, 1, 1));
    // An empty printerSetup leaves the form to its default printer, here the private CUPS queue,
    // instead of a PDF file.
    if (toPrinter)
        w.form->printerSetup = {};
    QVERIFY(w.print(QDate(2031, 12, 31), letter));
    // Straight to the printer: one job, no dialog, no box.
    QVERIFY2(w.boxes.boxes().isEmpty(), qPrintable(w.boxes.texts().join('|')));
    // For the printer, the job file CUPS kept is read back in place of the form's own PDF.
    const QString pdf = toPrinter ? m_cups->waitForJobFile() : w.pdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(m_cups ? m_cups->log() : QString()));
    if (toPrinter)
        QCOMPARE(m_cups->jobCount(), 1);

    const PdfInfo info = pdfInfo(pdf);
    QCOMPARE(info.title, QString("Calendar Tasks & Appointments"));
    QCOMPARE(info.pages, 1);
    // The page size must be within half a point of the chosen paper in both directions.
    QVERIFY2(qAbs(info.pageSize.width() - paperPts.width()) < 0.5 &&
                 qAbs(info.pageSize.height() - paperPts.height()) < 0.5,
             qPrintable(QString("%1 x %2").arg(info.pageSize.width()).arg(info.pageSize.height())));
    // Arial is Liberation Sans here; a fallback font would move every position.
    const QStringList fonts = pdfFonts(pdf);
    QVERIFY2(fonts.contains("LiberationSans") && fonts.contains(titleFont),
             qPrintable(fonts.join(',')));
    // The bold face appears only on half letter, where the title uses it; on Letter it must be
    // absent.
    QVERIFY2(letter == !fonts.contains("LiberationSans-Bold"), qPrintable(fonts.join(',')));

    // With Letter numbers, top 20.3 plus header 8.7 puts tasksTop at 29.0 mm. Then 7.9 for the
    // Tasks heading, 4.8 for the one task line and 7.9 for the Appointments heading put apptsTop
    // at 49.6 mm.
    const double left = margins.left(), top = margins.top();
    const double heading = 7.9;
    const double tasksTop = top + header;
    const double apptsTop = tasksTop + heading + line + heading;
    struct Expect {
        QString text;
        double x, y; // mm from the paper's edge
        int nth = 0; // the headings' words are in the title too
    };
    // Headings sit 2.1 mm below the top of their band, task text is indented 7.4 mm, and
    // appointment text starts 34.9 mm from the left margin.
    const QList<Expect> starts = {
        {"Vumo Office", left + label.x(), top + label.y()},
        {"Calendar Tasks & Appointments", left + title.x(), top + title.y()},
        {"Page 1", left + pageNo.x(), top + pageNo.y()},
        {"Tasks", left, tasksTop + 2.1, 1},
        {"Call the bank", left + 7.4, tasksTop + heading},
        {"Appointments", left, tasksTop + heading + line + 2.1, 1},
        {"Early", left + 34.9, apptsTop},
        {"Year end review", left + 34.9, apptsTop + line},
    };
    const auto words = pdfWords(pdf);
    for (const Expect& e : starts) {
        // Left edges are checked. A non-empty result is the failure message giving where the text
        // was actually found.
        const QString wrong = misplaced(words, e.text, e.x, e.y, Edge::Left, 0, e.nth);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    // Dates and times, narrow and wide, end at their boxes' right edges, 1 mm before what
    // follows them; a date wider than its box prints whole.
    const QList<Expect> ends = {
        {shortDate(QDate(2031, 1, 1)), left + timeX - 1, apptsTop},
        {timeAmPm(QTime(1, 1)), left + 34.9 - 1, apptsTop},
        {shortDate(QDate(2031, 12, 28)), left + timeX - 1, apptsTop + line},
        {timeAmPm(QTime(12, 59)), left + 34.9 - 1, apptsTop + line},
    };
    // Right edges are checked: a date ends at timeX - 1 and a time at 34.9 - 1. On Letter a date
    // therefore ends at 20.3 + 19.1 - 1 = 38.4 mm.
    for (const Expect& e : ends) {
        const QString wrong = misplaced(words, e.text, e.x, e.y, Edge::Right);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    // A date narrower than its box starts inside it (in most locales the first of January).
    const PdfWord narrow = findText(words, shortDate(QDate(2031, 1, 1)));
    // The box runs from dateX to timeX - 1, which is 14.9 mm on Letter. Only a date narrower than
    // that is checked, with half a point of slack.
    if (narrow.box.width() < mmToPt(timeX - 1 - dateX))
        QVERIFY2(narrow.box.left() >= mmToPt(left + dateX) - 0.5,
                 qPrintable(QString::number(narrow.box.left())));
}

void TstCalPrint::pageBreak()
{
    PrintWindow w;
    // 4.8 mm a line: about 48 lines below the header of a Letter page.
    for (int i = 0; i < 70; ++i)
        addAppt(w.store, QString("2031-06-%1 %2:%3 Item%4")
                             .arg(10 + i / 24, 2, 10, QChar('0'))
                             .arg(i % 24, 2, 10, QChar('0'))
                             .arg(i % 60, 2, 10, QChar('0'))
                             .arg(i, 2, 10, QChar('0')));
    // i / 24 gives days 10 to 12, with hours i % 24 and minutes i % 60. Date and time therefore
    // rise with i (Item00 on the 10th at 00:00, Item24 on the 11th at 00:24, Item69 on the 12th at
    // 21:09), so the printed order must be Item00 to Item69.
    w.open(QDate(2031, 6, 10));
    // Tasks are left out, so only appointments fill the Letter pages.
    QVERIFY(w.print(QDate(2031, 6, 30), true, false));
    // Seventy lines are more than one page holds and fewer than two pages hold.
    QCOMPARE(pdfInfo(w.pdf()).pages, 2);
    const QStringList pages = pdfPageTexts(w.pdf());
    QCOMPARE(pages.size(), 2);
    for (int p = 0; p < 2; ++p) {
        const QStringList l = lines(pages[p]);
        QVERIFY(!l.isEmpty());
        // Each page repeats the full header line with its own page number.
        QCOMPARE(l.first(),
                 QString("Vumo Office Calendar Tasks & Appointments Page %1").arg(p + 1));
    }
    // Every item once, in order, across both pages.
    QStringList items;
    // Header and other lines are skipped because their last word does not start with "Item".
    for (const QString& page : pages)
        for (const QString& l : lines(page))
            if (l.section(' ', -1).startsWith("Item"))
                items << l.section(' ', -1);
    QCOMPARE(items.size(), 70);
    for (int i = 0; i < 70; ++i)
        QCOMPARE(items[i], QString("Item%1").arg(i, 2, 10, QChar('0')));
    // The last item must land on the second page, so the break is not after it.
    QVERIFY(pages[1].contains("Item69") && !pages[0].contains("Item69"));
}

// QTEST_MAIN creates the application object the widgets need and runs the slots above in order.
QTEST_MAIN(TstCalPrint)
#include "tst_calprint.moc"
