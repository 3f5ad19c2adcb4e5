// The Calendar tab driven through the main window: the date view and its highlight, the
// month and year arrows and lists, search mode, adding and deleting appointments and
// tasks, the contact history note, and the tray items.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "app/traymenu.h"
#include "calendar/calendarpage.h"
#include "calendar/calendartab.h"
#include "calendar/clapptsform.h"
#include "core/formats.h"
#include "core/gridlink.h"
#include "core/store.h"
#include "gridcells.h"
#include "messagerecorder.h"
#include "pages.h"

#include <functional>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

using namespace vumo;

namespace
{

// Types text as key presses, letters beyond ASCII included.
void typeText(QWidget* w, const QString& text)
{
    // Characters below 128 go through keyClick as a plain char; any other character is sent as a
    // key event with Qt::Key_unknown and the character as its text, so a line edit still inserts
    // it. For "ärzt", 'ä' takes the second path and "rzt" the first.
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The main window on a fresh store, showing the Calendar tab.
struct Session {
    // Declared before s, so it is destroyed after s: the session is torn down before the temporary
    // folder and its store are removed.
    QTemporaryDir dir;
    std::unique_ptr<VumoSession> s;

    // The store has to exist in folder + "Data" before the session opens the folder. Returns false
    // if the session fails to start. Otherwise it waits until the window is exposed, so the mouse
    // clicks in the tests land on mapped widgets.
    bool start()
    {
        const QString folder = dir.path() + '/';
        Store::createFresh(folder + "Data");
        s = std::make_unique<VumoSession>(folder);
        if (!s->start())
            return false;
        showPage<CalendarPage>(s->form);
        s->form->show();
        return QTest::qWaitForWindowExposed(s->form);
    }
    // ui() and tab() look the page up on every call rather than caching a pointer.
    CalendarPage& ui() const { return *s->form->page<CalendarPage>(); }
    TDataMod* dm() const { return s->dm; }
    CalendarTab* tab() const { return s->form->page<CalendarPage>()->tab; }
    // The tests expect the data module's calendarDate() and the appointment grid to follow this
    // change of the calendar widget.
    void select(const QDate& d) const { ui().ClCalendar->setSelectedDate(d); }

    // "yyyy-MM-dd HH:mm text"
    void addAppt(const QString& spec)
    {
        // Writes straight into the table with SQL and bypasses the appointment form. "2031-03-10
        // 14:00 Dentist" binds "2031-03-10", "14:00:00" and "Dentist". section(' ', 2) runs to the
        // end of the string, so the text may hold spaces.
        QSqlQuery q(dm()->database());
        q.prepare("INSERT INTO calappts (CalDate, CalTime, Appt) VALUES (?, ?, ?)");
        q.addBindValue(spec.section(' ', 0, 0));
        q.addBindValue(spec.section(' ', 1, 1) + ":00");
        q.addBindValue(spec.section(' ', 2));
        // On failure QVERIFY2 returns only from this helper: the test is marked failed but its
        // caller keeps running.
        QVERIFY2(q.exec(), qPrintable(spec));
        // Without the refresh the dataset behind the grid would not see the row just inserted.
        dm()->ClApptsTbl->refresh();
    }
    void addAppts(const QStringList& specs)
    {
        for (const QString& a : specs)
            addAppt(a);
    }
    void addContact(int number, const QString& first, const QString& last,
                    const QString& company = "", const QString& category = "")
    {
        // Contacts go in through the dataset's append/setField/post path rather than SQL. Company
        // and category default to empty strings.
        Dataset* c = dm()->CbContTbl;
        c->append();
        c->setField("RecordNumber", number);
        c->setField("FirstName", first);
        c->setField("LastName", last);
        c->setField("CompanyName", company);
        c->setField("Category", category);
        QVERIFY(c->post());
    }
    // Joins each result row's columns with '|'. For example, a cbnotes row becomes
    // "8|2031-03-10|10:30 am Appt - Dentist". If the SQL fails, the result is a single "<error
    // text>" entry, so the comparison fails and shows the error.
    QStringList stored(const QString& sql) const
    {
        QSqlQuery q(dm()->database());
        QStringList out;
        if (!q.exec(sql))
            return {"<" + q.lastError().text() + ">"};
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row.join('|');
        }
        return out;
    }
    // substr(CalTime, 1, 5) drops the seconds that addAppt appends, so "10:30:00" reads back as
    // "10:30". Rows are ordered by date, then time.
    QStringList storedAppts() const
    {
        return stored("SELECT CalDate, substr(CalTime, 1, 5), Appt FROM calappts "
                      "ORDER BY CalDate, CalTime");
    }
    // The appointment grid's rows as "yyyy-MM-dd HH:mm text".
    QStringList gridRows() const
    {
        QAbstractItemModel* m = ui().ClDBGridAppts->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toDate().toString("yyyy-MM-dd") + ' ' +
                       m->index(r, 1).data().toTime().toString("HH:mm") + ' ' +
                       m->index(r, 2).data().toString();
        return out;
    }
    QStringList gridTexts() const
    {
        QStringList out;
        // section(' ', 2) drops the date and the time and keeps the whole text, spaces included.
        for (const QString& r : gridRows())
            out << r.section(' ', 2);
        return out;
    }
    // Tells which dataset the appointment grid is showing. The tests expect ClApptsTbl in the date
    // view and ClQuery in search mode.
    Dataset* gridDataset() const
    {
        return qobject_cast<DatasetColumns*>(ui().ClDBGridAppts->model())->dataset();
    }
    // The box is clicked only when unchecked, so calling search twice does not switch search mode
    // off again. The click lands near the left edge, in the vertical middle. The edit is cleared
    // before typing, and Return starts the search.
    void search(const QString& text) const
    {
        if (!ui().ClCheckBoxSearch->isChecked())
            QTest::mouseClick(ui().ClCheckBoxSearch, Qt::LeftButton, {},
                              QPoint(4, ui().ClCheckBoxSearch->height() / 2));
        ui().ClEditSearch->clear();
        typeText(ui().ClEditSearch, text);
        QTest::keyClick(ui().ClEditSearch, Qt::Key_Return);
    }
    void doubleClickRow(QTableView* grid, int row) const
    {
        // visualRect is in viewport coordinates, so the double click goes to the viewport at the
        // centre of the row's first cell. The row must exist in the model.
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    void clickRow(QTableView* grid, int row) const
    {
        // Clicking a row makes it the grid's current row, which the delete actions then act on.
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
};

// Runs a script on the modal window of the given objectName once it is active; closes the
// window afterwards if the script left it open, so a faulty test cannot hang.
class OnModal
{
public:
    // Polls every 10 ms. Create it before the click that opens the window: the window's modal loop
    // blocks that click until it closes, and the timer fires inside that loop. The lambda captures
    // this, so the object must stay in place while the timer runs.
    OnModal(const QString& name, std::function<void(QWidget*)> script) : m_script(std::move(script))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, name] {
            // Any modal window that is not the named one, is hidden or is not yet active is
            // skipped, and the poll tries again 10 ms later.
            QWidget* w = QApplication::activeModalWidget();
            // Shown and active: the focus has arrived in the window.
            if (!w || !w->isVisible() || w->objectName() != name || !w->isActiveWindow())
                return;
            // The timer stops before the script runs. A script that opens a message box spins
            // another event loop, and without this the lambda could fire again and run the script
            // a second time.
            m_timer.stop();
            m_ran = true;
            m_script(w);
            // If a QCOMPARE fails inside the script, it returns early and the window may still be
            // open. Closing it here ends the modal loop, and leftOpen() reports what happened.
            if (w->isVisible()) {
                m_leftOpen = true;
                w->close();
            }
        });
        m_timer.start(10);
    }
    bool ran() const { return m_ran; }
    bool leftOpen() const { return m_leftOpen; }

private:
    // Script to run on the window. Its captures must outlive the window's modal loop.
    std::function<void(QWidget*)> m_script;
    // Owned by this object, so the polling stops when the OnModal is destroyed.
    QTimer m_timer;
    // Set once the named window was found and the script started.
    bool m_ran = false;
    // Set when the script returned with the window still visible.
    bool m_leftOpen = false;
};

// findChild searches all descendants by objectName and returns null when none matches.
template <class T> T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

// A missing button fails the test with its name as the message. The failure returns only from
// click.
void click(QWidget* w, const char* name)
{
    auto* b = child<QAbstractButton>(w, name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Builds the expected delete confirmation with the same timeAmPm and shortDate functions the
// application uses, so the test follows their format and locale.
QString apptPrompt(const QTime& t, const QDate& d)
{
    return "Are you sure you want to delete this Appointment\nfor " + timeAmPm(t) + ", " +
           shortDate(d) + " ?";
}

} // namespace

// QTest runs these slots in declaration order. Each _data slot feeds rows to the slot of the same
// name. Every test builds its own Session, so no test sees another's store.
class TestCalendar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startsOnToday();
    void dateViewAndHighlight_data();
    void dateViewAndHighlight();
    void arrowsAndLists_data();
    void arrowsAndLists();
    void search_data();
    void search();
    void searchModeSwitchesControls();
    void deleteAppointment_data();
    void deleteAppointment();
    void addAppointment_data();
    void addAppointment();
    void appointmentDateRange_data();
    void appointmentDateRange();
    void contactHistory_data();
    void contactHistory();
    void addTask_data();
    void addTask();
    void deleteTask_data();
    void deleteTask();
    void gridsReadAsShown_data();
    void gridsReadAsShown();
    void trayItemsAndButtons_data();
    void trayItemsAndButtons();
};

// Runs once, before every other test, so all of them share this locale.
void TestCalendar::initTestCase()
{
    // Month, day, year: the order the date field is typed in below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestCalendar::startsOnToday()
{
    // On a fresh store the calendar opens on the current date.
    Session t;
    QVERIFY(t.start());
    const QDate today = QDate::currentDate();
    QCOMPARE(t.ui().ClCalendar->selectedDate(), today);
    QCOMPARE(t.ui().ClCalendar->firstDayOfWeek(), Qt::Sunday);
    QCOMPARE(t.ui().ClComboBoxMonth->currentIndex(), today.month() - 1);
    QCOMPARE(t.ui().ClComboBoxYear->currentText(), QString::number(today.year()));
    // The year list runs from 1998 to 2099, the same bounds the year arrows and the appointment
    // date check keep.
    QCOMPARE(t.ui().ClComboBoxYear->itemText(0), QString("1998"));
    QCOMPARE(t.ui().ClComboBoxYear->itemText(t.ui().ClComboBoxYear->count() - 1), QString("2099"));
    QCOMPARE(t.dm()->calendarDate(), today);
    // Outside search mode the grid shows the appointment table, not the search query.
    QCOMPARE(t.gridDataset(), t.dm()->ClApptsTbl);
    // The search edit and its button stay disabled until search mode is switched on.
    QVERIFY(!t.ui().ClEditSearch->isEnabled());
    QVERIFY(!t.ui().ClBtnSearch->isEnabled());
    QVERIFY(t.ui().ClBtnPrint->isEnabled());
    QAbstractItemModel* m = t.ui().ClDBGridAppts->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString("Date"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QString("Time"));
    // The two leading spaces in the header text are part of the comparison.
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QString("  Appointment"));
}

// The rows show that the date view lists appointments on or after the selected date, in date and
// time order. Only rows on the selected date are highlighted. On 15 March only the 20th remains.
// On 28 February all four March rows show and none is highlighted.
void TestCalendar::dateViewAndHighlight_data()
{
    QTest::addColumn<QDate>("selected");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<bool>>("highlighted");

    // Appointments on the 3rd, 10th (two) and 20th of March 2031.
    QTest::newRow("the 10th") << QDate(2031, 3, 10)
                              << QStringList{"2031-03-10 08:30 Standup", "2031-03-10 14:00 Dentist",
                                             "2031-03-20 10:00 Review"}
                              << QList<bool>{true, true, false};
    QTest::newRow("the 3rd") << QDate(2031, 3, 3)
                             << QStringList{"2031-03-03 09:00 Call", "2031-03-10 08:30 Standup",
                                            "2031-03-10 14:00 Dentist", "2031-03-20 10:00 Review"}
                             << QList<bool>{true, false, false, false};
    QTest::newRow("a free day") << QDate(2031, 3, 15) << QStringList{"2031-03-20 10:00 Review"}
                                << QList<bool>{false};
    QTest::newRow("after the last") << QDate(2031, 3, 21) << QStringList{} << QList<bool>{};
    QTest::newRow("month before") << QDate(2031, 2, 28)
                                  << QStringList{"2031-03-03 09:00 Call",
                                                 "2031-03-10 08:30 Standup",
                                                 "2031-03-10 14:00 Dentist",
                                                 "2031-03-20 10:00 Review"}
                                  << QList<bool>{false, false, false, false};
}

// The appointments are inserted out of order, so the expected rows also show that the grid sorts
// them.
void TestCalendar::dateViewAndHighlight()
{
    QFETCH(QDate, selected);
    QFETCH(QStringList, rows);
    QFETCH(QList<bool>, highlighted);

    Session t;
    QVERIFY(t.start());
    t.addAppts({"2031-03-20 10:00 Review", "2031-03-10 14:00 Dentist", "2031-03-03 09:00 Call",
                "2031-03-10 08:30 Standup"});
    // Start somewhere else and move the current record off the first row.
    t.select(QDate(2031, 3, 1));
    // Row 2 becomes current first, so the recNo check below shows that a change of date puts the
    // current record back on row 0, or on -1 when nothing is shown.
    t.clickRow(t.ui().ClDBGridAppts, 2);
    t.select(selected);
    QApplication::processEvents();

    QCOMPARE(t.dm()->calendarDate(), selected);
    QCOMPARE(t.gridRows(), rows);
    QCOMPARE(t.dm()->ClApptsTbl->recNo(), rows.isEmpty() ? -1 : 0);

    QTableView* grid = t.ui().ClDBGridAppts;
    // grab() gives an image in device pixels while visualRect is logical, so the spot is scaled by
    // devicePixelRatio: on a ratio of 2, the point (100, 10) is read at (200, 20).
    const QImage shot = grid->viewport()->grab().toImage();
    // Compared for exact equality, so any other shade counts as not highlighted.
    const QColor highlight(221, 215, 176);
    for (int r = 0; r < rows.size(); ++r) {
        // A blank spot at the end of the text column, inside any selection frame.
        const QRect cell = grid->visualRect(grid->model()->index(r, 2));
        // Six pixels in from the right edge of the text column, at the row's vertical centre.
        const QPoint spot(cell.right() - 6, cell.center().y());
        const QColor seen = shot.pixelColor(spot * shot.devicePixelRatio());
        QVERIFY2((seen == highlight) == highlighted[r],
                 qPrintable(QString("row %1: %2").arg(r).arg(seen.name())));
    }
}

// The month arrows do not wrap past January or December, and the day is clamped to the month's
// length: 31 January 2024 goes up to 29 February. Going down twice from 31 March gives 29 February
// and then 29 January, because the clamped day is carried on. The year arrows stop at 1998 and
// 2099, and 29 February 2024 goes up to 28 February 2025.
void TestCalendar::arrowsAndLists_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QStringList>("steps"); // a button's name, or "month:" / "year:" + text
    QTest::addColumn<QDate>("expected");

    QTest::newRow("month down in January")
        << QDate(2024, 1, 15) << QStringList{"ClBtnMonthDown"} << QDate(2024, 1, 15);
    QTest::newRow("month up in December")
        << QDate(2024, 12, 15) << QStringList{"ClBtnMonthUp"} << QDate(2024, 12, 15);
    QTest::newRow("month up from the 31st")
        << QDate(2024, 1, 31) << QStringList{"ClBtnMonthUp"} << QDate(2024, 2, 29);
    QTest::newRow("month down twice")
        << QDate(2024, 3, 31) << QStringList{"ClBtnMonthDown", "ClBtnMonthDown"}
        << QDate(2024, 1, 29);
    QTest::newRow("year up at 2099")
        << QDate(2099, 6, 1) << QStringList{"ClBtnYearUp"} << QDate(2099, 6, 1);
    QTest::newRow("year down at 1998")
        << QDate(1998, 6, 1) << QStringList{"ClBtnYearDown"} << QDate(1998, 6, 1);
    QTest::newRow("year up from a leap day")
        << QDate(2024, 2, 29) << QStringList{"ClBtnYearUp"} << QDate(2025, 2, 28);
    QTest::newRow("year down twice")
        << QDate(2024, 5, 5) << QStringList{"ClBtnYearDown", "ClBtnYearDown"} << QDate(2022, 5, 5);
    // Picking June from the list clamps 31 May to 30 June, as the arrows do.
    QTest::newRow("month list") << QDate(2024, 5, 31) << QStringList{"month:June"}
                                << QDate(2024, 6, 30);
    QTest::newRow("year list") << QDate(2024, 5, 31) << QStringList{"year:2030"}
                               << QDate(2030, 5, 31);
}

void TestCalendar::arrowsAndLists()
{
    QFETCH(QDate, start);
    QFETCH(QStringList, steps);
    QFETCH(QDate, expected);

    Session t;
    QVERIFY(t.start());
    t.select(start);
    for (const QString& step : steps) {
        if (step.startsWith("month:") || step.startsWith("year:")) {
            QComboBox* list =
                step.startsWith("month:") ? t.ui().ClComboBoxMonth : t.ui().ClComboBoxYear;
            // With the focus on the combo box, typing the item's text lets its keyboard search
            // select the matching entry, as a user would.
            list->setFocus();
            QTest::keyClicks(list, step.section(':', 1));
        } else {
            // Buttons are found by objectName among the main window's tool buttons.
            QTest::mouseClick(t.s->form->findChild<QToolButton*>(step), Qt::LeftButton);
        }
    }
    // The calendar selection, the month and year it shows, both lists and the data module's date
    // must all agree after every step.
    QCOMPARE(t.ui().ClCalendar->selectedDate(), expected);
    QCOMPARE(t.ui().ClCalendar->monthShown(), expected.month());
    QCOMPARE(t.ui().ClCalendar->yearShown(), expected.year());
    QCOMPARE(t.ui().ClComboBoxMonth->currentIndex(), expected.month() - 1);
    QCOMPARE(t.ui().ClComboBoxYear->currentText(), QString::number(expected.year()));
    QCOMPARE(t.dm()->calendarDate(), expected);
}

void TestCalendar::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("lower case finds any case") << "dent" << QStringList{"DENTAL CHECK", "Dentist"};
    QTest::newRow("non-ASCII, lower") << "ärzt" << QStringList{"Zahnärztin", "ÄRZTEKAMMER"};
    QTest::newRow("non-ASCII, upper") << "ÄRZT" << QStringList{"Zahnärztin", "ÄRZTEKAMMER"};
    QTest::newRow("percent sign") << "%" << QStringList{"50% off sale"};
    QTest::newRow("digits and percent") << "50%" << QStringList{"50% off sale"};
    QTest::newRow("underscore") << "r_s" << QStringList{"under_score"};
    QTest::newRow("backslash") << "a\\b" << QStringList{"path a\\b"};
    QTest::newRow("apostrophe") << "o'c" << QStringList{"o'clock"};
    QTest::newRow("nothing") << "xyz" << QStringList{};
}

void TestCalendar::search()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);

    Session t;
    QVERIFY(t.start());
    t.addAppts({"2020-01-05 09:00 Dentist", "2031-06-01 10:00 DENTAL CHECK",
                "2025-02-02 11:00 Zahnärztin", "2026-01-01 12:00 ÄRZTEKAMMER",
                "2030-01-01 08:00 50% off sale", "2030-01-02 08:00 5000 items",
                "2030-01-03 08:00 under_score", "2030-01-04 08:00 underXscore",
                "2030-01-05 08:00 path a\\b", "2030-01-06 08:00 path ab",
                "2030-01-07 08:00 o'clock"});
    // Every appointment lies before the selected date: the search is not limited by it.
    t.select(QDate(2040, 1, 1));
    // The selected date lies after every appointment, so the date view is empty and any rows after
    // searching come from the search.
    QCOMPARE(t.gridRows(), QStringList());

    test::MessageRecorder boxes;
    t.search(typed);
    // The search must finish without any message box.
    QCOMPARE(boxes.texts(), QStringList());
    QStringList texts = t.gridTexts();
    texts.sort();
    QCOMPARE(texts, found);
    // In search mode the grid shows the query's results, not the appointment table.
    QCOMPARE(t.gridDataset(), t.dm()->ClQuery);
}

void TestCalendar::searchModeSwitchesControls()
{
    Session t;
    QVERIFY(t.start());
    t.addAppts({"2031-03-10 10:00 Dentist"});
    t.select(QDate(2031, 3, 1));
    CalendarPage& ui = t.ui();
    // These controls act on the calendar's date and are disabled while search mode is on.
    const QList<QWidget*> dateControls = {ui.ClBtnApptAdd,    ui.ClBtnApptDelete, ui.ClBtnMonthDown,
                                          ui.ClBtnMonthUp,    ui.ClBtnYearDown,   ui.ClBtnYearUp,
                                          ui.ClComboBoxMonth, ui.ClComboBoxYear,  ui.ClCalendar};
    // These stay enabled in both modes.
    const QList<QWidget*> always = {ui.ClBtnTaskAdd,    ui.ClBtnTaskDelete, ui.ClBtnPrint,
                                    ui.BtnYearCal,      ui.ClDBGridAppts,   ui.ClDBGridTasks,
                                    ui.ClCheckBoxSearch};
    for (QWidget* w : dateControls + always)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));

    test::MessageRecorder boxes;
    QTest::mouseClick(ui.ClCheckBoxSearch, Qt::LeftButton, {},
                      QPoint(4, ui.ClCheckBoxSearch->height() / 2));
    QVERIFY(ui.ClCheckBoxSearch->isChecked());
    for (QWidget* w : dateControls)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    for (QWidget* w : always)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(ui.ClEditSearch->isEnabled());
    QVERIFY(ui.ClBtnSearch->isEnabled());
    // Switching search mode on moves the focus into the search edit.
    QCOMPARE(QApplication::focusWidget(), ui.ClEditSearch);
    QCOMPARE(t.gridDataset(), t.dm()->ClQuery);

    // Nothing to search for: told so, and back in the edit.
    t.s->form->ui.MnPageControl->setFocus();
    // The focus is moved away first, so the check that it comes back to the edit proves the empty
    // search puts it there.
    QTest::mouseClick(ui.ClBtnSearch, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{"Must enter something to search for!"});
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Information);
    QCOMPARE(QApplication::focusWidget(), ui.ClEditSearch);

    // The calendar's date is still compared with: the found row of that date is highlighted.
    t.select(QDate(2031, 3, 10));
    t.search("dent");
    QCOMPARE(t.gridTexts(), QStringList{"Dentist"});
    // The delegate still compares rows with the calendar's date in search mode, so the 10 March
    // row found here is highlighted.
    QVERIFY(t.tab()->apptDelegate()->highlighted(ui.ClDBGridAppts->model()->index(0, 0)));

    QTest::mouseClick(ui.ClCheckBoxSearch, Qt::LeftButton, {},
                      QPoint(4, ui.ClCheckBoxSearch->height() / 2));
    for (QWidget* w : dateControls + always)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!ui.ClEditSearch->isEnabled());
    QVERIFY(!ui.ClBtnSearch->isEnabled());
    // Leaving search mode clears the search text and brings the appointment table back to the
    // grid. Dentist is still shown because it falls on the selected date.
    QCOMPARE(ui.ClEditSearch->text(), QString());
    QCOMPARE(t.gridDataset(), t.dm()->ClApptsTbl);
    QCOMPARE(t.gridTexts(), QStringList{"Dentist"});
}

// row counts in the grid as shown after the optional search. remaining uses the storedAppts form.
// For "found, Delete key", "dent" finds Dentist on row 0 and Dental floss on row 1. Deleting row 1
// removes the appointment of the 12th, so Dentist and Lunch stay stored and only Dentist is shown.
void TestCalendar::deleteAppointment_data()
{
    QTest::addColumn<QString>("search");  // empty: the date view
    QTest::addColumn<QString>("trigger"); // button, key, double
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("prompt"); // "HH:mm yyyy-MM-dd" of the prompted appointment
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QStringList>("shown");

    const QStringList all = {"2031-03-10|10:30|Dentist", "2031-03-10|12:00|Lunch",
                             "2031-03-12|09:00|Dental floss"};
    // On 10 March the date view shows all three rows, because the 12th comes after the selected
    // date.
    QTest::newRow("button, yes") << ""
                                 << "button" << 0 << true << "10:30 2031-03-10"
                                 << QStringList{all[1], all[2]}
                                 << QStringList{"Lunch", "Dental floss"};
    QTest::newRow("Delete key, cancel") << ""
                                        << "key" << 0 << false << "10:30 2031-03-10" << all
                                        << QStringList{"Dentist", "Lunch", "Dental floss"};
    QTest::newRow("double click, yes")
        << ""
        << "double" << 1 << true << "12:00 2031-03-10" << QStringList{all[0], all[2]}
        << QStringList{"Dentist", "Dental floss"};
    QTest::newRow("found, Delete key") << "dent"
                                       << "key" << 1 << true << "09:00 2031-03-12"
                                       << QStringList{all[0], all[1]} << QStringList{"Dentist"};
    QTest::newRow("found, double click")
        << "dent"
        << "double" << 0 << true << "10:30 2031-03-10" << QStringList{all[1], all[2]}
        << QStringList{"Dental floss"};
    QTest::newRow("found, cancel") << "dent"
                                   << "double" << 0 << false << "10:30 2031-03-10" << all
                                   << QStringList{"Dentist", "Dental floss"};
}

void TestCalendar::deleteAppointment()
{
    QFETCH(QString, search);
    QFETCH(QString, trigger);
    QFETCH(int, row);
    QFETCH(bool, yes);
    QFETCH(QString, prompt);
    QFETCH(QStringList, remaining);
    QFETCH(QStringList, shown);

    Session t;
    QVERIFY(t.start());
    t.addAppts(
        {"2031-03-10 10:30 Dentist", "2031-03-12 09:00 Dental floss", "2031-03-10 12:00 Lunch"});
    t.select(QDate(2031, 3, 10));
    if (!search.isEmpty())
        t.search(search);
    QTableView* grid = t.ui().ClDBGridAppts;
    t.clickRow(grid, row);

    // Every box this test raises is answered with Yes, or with Cancel for rows that decline.
    test::MessageRecorder boxes(yes ? QMessageBox::Yes : QMessageBox::Cancel);
    if (trigger == "button")
        QTest::mouseClick(t.ui().ClBtnApptDelete, Qt::LeftButton);
    else if (trigger == "key")
        QTest::keyClick(grid, Qt::Key_Delete);
    else
        t.doubleClickRow(grid, row);

    // Splits the prompt column, such as "10:30 2031-03-10", into the time and date that the
    // confirmation must name.
    const QTime time = QTime::fromString(prompt.section(' ', 0, 0), "HH:mm");
    const QDate date = QDate::fromString(prompt.section(' ', 1, 1), "yyyy-MM-dd");
    QCOMPARE(boxes.texts(), QStringList{apptPrompt(time, date)});
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Confirmation);
    // After a Cancel, all three appointments are still stored.
    QCOMPARE(t.storedAppts(), remaining);
    QCOMPARE(t.gridTexts(), shown);
}

void TestCalendar::addAppointment_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("close"); // OK, Cancel, Escape
    QTest::addColumn<QStringList>("stored");

    // Cancel and Escape store nothing. OK with empty text is refused and keeps the form open,
    // after which the script cancels it.
    QTest::newRow("OK") << "Dentist"
                        << "OK" << QStringList{"2031-03-10|10:30|Dentist"};
    QTest::newRow("Cancel") << "Dentist"
                            << "Cancel" << QStringList{};
    QTest::newRow("Escape") << "Dentist"
                            << "Escape" << QStringList{};
    QTest::newRow("nothing typed") << ""
                                   << "OK" << QStringList{};
}

void TestCalendar::addAppointment()
{
    QFETCH(QString, typed);
    QFETCH(QString, close);
    QFETCH(QStringList, stored);

    Session t;
    QVERIFY(t.start());
    t.select(QDate(2031, 3, 10));
    test::MessageRecorder boxes;
    // The script captures t and boxes by reference. It runs inside the mouse click below, while
    // both are still alive.
    OnModal form("ClApptsForm", [&](QWidget* w) {
        QCOMPARE(w->windowTitle(), QString("  Add Appointment"));
        auto* date = child<QLineEdit>(w, "ApptDate");
        auto* time = child<QTimeEdit>(w, "ApptTime");
        auto* text = child<QLineEdit>(w, "ApptText");
        // The form opens on the selected date, shown month first in the US locale, with the time
        // preset to 08:00.
        QCOMPARE(date->text(), QString("03/10/2031"));
        QCOMPARE(static_cast<TClApptsForm*>(w)->date(), QDate(2031, 3, 10));
        QCOMPARE(time->time(), QTime(8, 0));
        // The appointment table stays in Insert state while the form is open and must be back in
        // Browse once it closes.
        QCOMPARE(t.dm()->ClApptsTbl->state(), Dataset::State::Insert);
        // Enter moves from field to field.
        QCOMPARE(QApplication::focusWidget(), date);
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), time);
        QTest::keyClick(time, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), text);
        // The time is set directly, after Return has moved the focus along.
        time->setTime(QTime(10, 30));
        QTest::keyClicks(text, typed);
        if (close == "OK")
            click(w, "BtnOK");
        else if (close == "Cancel")
            click(w, "BtnCancel");
        else
            QTest::keyClick(w, Qt::Key_Escape);
        // An empty text raises an information box. The form stays open with the focus back in the
        // text field, so the script gives up with Cancel.
        if (typed.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList{"No Appointment was entered!"});
            QCOMPARE(boxes.boxes().first().kind, msg::Kind::Information);
            QVERIFY(w->isVisible());
            QCOMPARE(QApplication::focusWidget(), text);
            click(w, "BtnCancel");
        }
        QVERIFY(!w->isVisible());
    });
    QTest::mouseClick(t.ui().ClBtnApptAdd, Qt::LeftButton);
    QVERIFY(form.ran());
    // A failed QCOMPARE in the script would leave the form open for OnModal to close. This check
    // catches that case.
    QVERIFY(!form.leftOpen());
    QCOMPARE(t.storedAppts(), stored);
    QCOMPARE(t.dm()->ClApptsTbl->state(), Dataset::State::Browse);
    // The new appointment falls on the selected date, so the grid gains exactly as many rows as
    // were stored.
    QCOMPARE(t.gridRows().size(), stored.size());
}

void TestCalendar::appointmentDateRange_data()
{
    // The accepted range is 1 February 1998 to 31 December 2099. It is built with shortDate, so
    // the expected text follows the application's date format.
    const QString range = "The date must be between " + shortDate(QDate(1998, 2, 1)) + " and " +
                          shortDate(QDate(2099, 12, 31)) + ".";
    QTest::addColumn<QString>("digits");  // month, day, year
    QTest::addColumn<QDate>("stored");    // invalid: refused, nothing stored
    QTest::addColumn<QString>("refusal"); // the error box's text

    // Digits are typed month, day, year with no separators. The refusal for 30 February quotes the
    // date as "02/30/2031".
    QTest::newRow("first day") << "02011998" << QDate(1998, 2, 1) << "";
    QTest::newRow("last day") << "12312099" << QDate(2099, 12, 31) << "";
    QTest::newRow("this century") << "07042026" << QDate(2026, 7, 4) << "";
    QTest::newRow("before the first day") << "01311998" << QDate() << range;
    QTest::newRow("after the last day") << "01012100" << QDate() << range;
    QTest::newRow("no such day") << "02302031" << QDate() << "\"02/30/2031\" is not a valid date.";
}

void TestCalendar::appointmentDateRange()
{
    QFETCH(QString, digits);
    QFETCH(QDate, stored);
    QFETCH(QString, refusal);

    Session t;
    QVERIFY(t.start());
    t.select(QDate(2031, 3, 10));
    test::MessageRecorder boxes;
    OnModal form("ClApptsForm", [&](QWidget* w) {
        auto* date = child<QLineEdit>(w, "ApptDate");
        auto* text = child<QLineEdit>(w, "ApptText");
        QCOMPARE(QApplication::focusWidget(), date);
        QTest::keyClicks(date, digits);
        // Leaving the field checks it; a refused date keeps the focus.
        QTest::keyClick(date, Qt::Key_Tab);
        QApplication::processEvents();
        // A refused date raises exactly one box here and keeps the focus in the date field. An
        // accepted one moves the focus on to the time.
        const QStringList once = refusal.isEmpty() ? QStringList() : QStringList{refusal};
        QCOMPARE(boxes.texts(), once);
        QWidget* next = child<QTimeEdit>(w, "ApptTime");
        QCOMPARE(QApplication::focusWidget(), refusal.isEmpty() ? next : date);
        QTest::keyClicks(text, "Check");
        click(w, "BtnOK");
        // OK refuses too, and the window stays until the date is mended or given up.
        if (!refusal.isEmpty()) {
            // OK checks the date again and raises a second box of the Error kind. Cancel then
            // closes the form without a third.
            QCOMPARE(boxes.texts(), once + once);
            QCOMPARE(boxes.boxes().last().kind, msg::Kind::Error);
            QVERIFY(w->isVisible());
            click(w, "BtnCancel");
            QApplication::processEvents();
            QCOMPARE(boxes.texts(), once + once);
        }
        QVERIFY(!w->isVisible());
    });
    QTest::mouseClick(t.ui().ClBtnApptAdd, Qt::LeftButton);
    QVERIFY(form.ran());
    // An accepted date is stored with the preset time 08:00 and the typed text "Check".
    QCOMPARE(t.storedAppts(), stored.isValid()
                                  ? QStringList{stored.toString("yyyy-MM-dd") + "|08:00|Check"}
                                  : QStringList());
}

void TestCalendar::contactHistory_data()
{
    // sortBy is the index in the sort list: 0 last name, 1 company, 2 category. By company, Acme
    // puts Young first. By category, Family puts Mills first. The note is stored under the record
    // number of the chosen contact, 7 to 9 as added below.
    QTest::addColumn<bool>("withContacts");
    QTest::addColumn<int>("sortBy");
    QTest::addColumn<QString>("firstRow"); // last name at the top in that order
    QTest::addColumn<QString>("pick");     // last name to choose
    QTest::addColumn<QString>("close");    // OK, double, Cancel
    QTest::addColumn<QStringList>("notes");

    const QString note = "10:30 am Appt - Dentist";
    QTest::newRow("OK, by last name") << true << 0 << "Adams"
                                      << "Young"
                                      << "OK" << QStringList{"8|2031-03-10|" + note};
    QTest::newRow("double click, by company") << true << 1 << "Young"
                                              << "Adams"
                                              << "double" << QStringList{"7|2031-03-10|" + note};
    QTest::newRow("by category") << true << 2 << "Mills"
                                 << "Mills"
                                 << "OK" << QStringList{"9|2031-03-10|" + note};
    QTest::newRow("Cancel") << true << 0 << "Adams"
                            << "Young"
                            << "Cancel" << QStringList{};
    // With no contacts the selection window still opens, but neither a note nor a message results.
    QTest::newRow("empty contact book") << false << 0 << ""
                                        << ""
                                        << "OK" << QStringList{};
}

void TestCalendar::contactHistory()
{
    QFETCH(bool, withContacts);
    QFETCH(int, sortBy);
    QFETCH(QString, firstRow);
    QFETCH(QString, pick);
    QFETCH(QString, close);
    QFETCH(QStringList, notes);

    Session t;
    QVERIFY(t.start());
    if (withContacts) {
        t.addContact(7, "Ann", "Adams", "Zeta Corp", "Work");
        t.addContact(8, "Bob", "Young", "Acme", "Golf");
        t.addContact(9, "Cy", "Mills", "Mid Inc", "Family");
    }
    t.select(QDate(2031, 3, 10));
    test::MessageRecorder boxes;

    // Both OnModal pollers run at once, and each waits for its own window. Ticking the history box
    // and pressing OK on the appointment form leads on to the contact selection.
    OnModal select("SelectContactForm", [&](QWidget* w) {
        QCOMPARE(w->windowTitle(), QString("  Select Contact"));
        auto* sort = child<QComboBox>(w, "CmBxSortBy");
        auto* grid = child<QTableView>(w, "DBGridContacts");
        QCOMPARE(sort->currentText(), QString("Last Name"));
        sort->setCurrentIndex(sortBy);
        const char* indexes[] = {"lastname.idx", "compname.idx", "category.idx"};
        // Each sort order switches the contact table to its own index. The last check below shows
        // it goes back to lastname.idx afterwards.
        QCOMPARE(t.dm()->CbContTbl->indexName(), QString(indexes[sortBy]));
        QAbstractItemModel* m = grid->model();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString("First Name"));
        QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QString("Category"));
        QCOMPARE(m->rowCount() > 0 ? m->index(0, 1).data().toString() : QString(), firstRow);
        // If the wanted last name is not in the grid, row 0 is used.
        int row = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toString() == pick)
                row = r;
        if (m->rowCount() > 0) {
            const QRect cell = grid->visualRect(m->index(row, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            // The first click selects the row. The double click then closes the window on its own,
            // with no OK button pressed.
            if (close == "double")
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
        if (close == "OK")
            click(w, "BtnOK");
        else if (close == "Cancel")
            click(w, "BtnCancel");
        QVERIFY(!w->isVisible());
    });
    OnModal appt("ClApptsForm", [&](QWidget* w) {
        child<QTimeEdit>(w, "ApptTime")->setTime(QTime(10, 30));
        QTest::keyClicks(child<QLineEdit>(w, "ApptText"), "Dentist");
        QTest::mouseClick(child<QCheckBox>(w, "CkBxContHistory"), Qt::LeftButton, {}, QPoint(4, 4));
        click(w, "BtnOK");
    });
    QTest::mouseClick(t.ui().ClBtnApptAdd, Qt::LeftButton);
    QVERIFY(appt.ran());
    QVERIFY(select.ran());
    QVERIFY(!select.leftOpen());
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(t.storedAppts(), QStringList{"2031-03-10|10:30|Dentist"});
    // The note holds the contact's record number, the appointment's date and a text built from the
    // time and the appointment.
    QCOMPARE(t.stored("SELECT RecordNumber, NoteDate, Notes FROM cbnotes"), notes);
    QCOMPARE(t.dm()->CbContTbl->indexName(), QString("lastname.idx"));
}

void TestCalendar::addTask_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("close"); // Enter, Cancel
    QTest::addColumn<QStringList>("stored");

    // Return in the task field acts as the OK button. Non-ASCII text goes through typeText.
    QTest::newRow("Enter presses OK") << "Buy milk"
                                      << "Enter" << QStringList{"Buy milk"};
    QTest::newRow("non-ASCII") << "Fahrrad zur Werkstätte"
                               << "Enter" << QStringList{"Fahrrad zur Werkstätte"};
    QTest::newRow("Cancel") << "Buy milk"
                            << "Cancel" << QStringList{};
    QTest::newRow("nothing typed") << ""
                                   << "Enter" << QStringList{};
}

void TestCalendar::addTask()
{
    QFETCH(QString, typed);
    QFETCH(QString, close);
    QFETCH(QStringList, stored);

    Session t;
    QVERIFY(t.start());
    test::MessageRecorder boxes;
    OnModal form("ClTasksForm", [&](QWidget* w) {
        QCOMPARE(w->windowTitle(), QString("  Add new Task"));
        auto* text = child<QLineEdit>(w, "TaskText");
        typeText(text, typed);
        if (close == "Enter")
            QTest::keyClick(text, Qt::Key_Return);
        else
            click(w, "BtnCancel");
        // An empty task raises "No Task was entered!" and keeps the window open with the focus in
        // the field. Cancel then closes it.
        if (typed.isEmpty()) {
            QCOMPARE(boxes.texts(), QStringList{"No Task was entered!"});
            QVERIFY(w->isVisible());
            QCOMPARE(QApplication::focusWidget(), text);
            click(w, "BtnCancel");
        }
        QVERIFY(!w->isVisible());
    });
    QTest::mouseClick(t.ui().ClBtnTaskAdd, Qt::LeftButton);
    QVERIFY(form.ran());
    QCOMPARE(t.stored("SELECT Task FROM caltasks"), stored);
    QAbstractItemModel* m = t.ui().ClDBGridTasks->model();
    // The task grid must show as many rows as were stored, and its first row is the new task.
    QCOMPARE(m->rowCount(), stored.size());
    if (!stored.isEmpty())
        QCOMPARE(m->index(0, 0).data().toString(), stored[0]);
}

void TestCalendar::deleteTask_data()
{
    QTest::addColumn<QString>("trigger"); // button, key, double
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("remaining");

    // row indexes the task list inserted below. remaining is in TaskRecord order, which here is
    // the order of insertion.
    QTest::newRow("double click asks")
        << "double" << 1 << true << QStringList{"Buy milk", "Tax return"};
    QTest::newRow("Delete key") << "key" << 0 << true << QStringList{"Call \"Bob\"", "Tax return"};
    QTest::newRow("button, cancel")
        << "button" << 2 << false << QStringList{"Buy milk", "Call \"Bob\"", "Tax return"};
}

void TestCalendar::deleteTask()
{
    QFETCH(QString, trigger);
    QFETCH(int, row);
    QFETCH(bool, yes);
    QFETCH(QStringList, remaining);

    Session t;
    QVERIFY(t.start());
    test::MessageRecorder boxes(yes ? QMessageBox::Yes : QMessageBox::Cancel);
    // With no task: told so.
    QTest::mouseClick(t.ui().ClBtnTaskDelete, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{"Must select a Task to delete!"});
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Information);
    boxes.clear();

    const QStringList tasks = {"Buy milk", "Call \"Bob\"", "Tax return"};
    // Tasks go straight into the table with SQL, and the refresh below lets the grid see them.
    for (const QString& task : tasks) {
        QSqlQuery q(t.dm()->database());
        q.prepare("INSERT INTO caltasks (Task) VALUES (?)");
        q.addBindValue(task);
        QVERIFY(q.exec());
    }
    t.dm()->ClTasksTbl->refresh();
    QTableView* grid = t.ui().ClDBGridTasks;
    t.clickRow(grid, row);
    if (trigger == "button")
        QTest::mouseClick(t.ui().ClBtnTaskDelete, Qt::LeftButton);
    else if (trigger == "key")
        QTest::keyClick(grid, Qt::Key_Delete);
    else
        t.doubleClickRow(grid, row);
    // The prompt quotes the task between two line breaks and quote marks. Row 1 gives "Call "Bob""
    // with its own quotes kept.
    QCOMPARE(boxes.texts(),
             QStringList{"Are you sure you want to delete the Task\n\n\"" + tasks[row] + "\" ?"});
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Confirmation);
    QCOMPARE(t.stored("SELECT Task FROM caltasks ORDER BY TaskRecord"), remaining);
    QCOMPARE(grid->model()->rowCount(), remaining.size());
}

// Cells are joined with '|' as the grid shows them: the date as month/day/year with no leading
// zeros, and a 12-hour time with am or pm. 00:05 shows as 12:05 am, 12:00 as 12:00 pm and 23:46 as
// 11:46 pm. The search for "call" lists the 2031 row before the 2020 one, and a task keeps its
// line break.
void TestCalendar::gridsReadAsShown_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("search"); // empty: the date view
    QTest::addColumn<QStringList>("rows");

    // Appointments on 10 March 2031 around midnight and noon, and one long before it.
    QTest::newRow("appointments of the date")
        << "ClDBGridAppts"
        << ""
        << QStringList{"3/10/2031|12:05 am|Night shift ends", "3/10/2031|12:00 pm|Lunch",
                       "3/10/2031|11:46 pm|Late call"};
    QTest::newRow("search results")
        << "ClDBGridAppts"
        << "call" << QStringList{"3/10/2031|11:46 pm|Late call", "1/5/2020|09:30 am|Call Ann"};
    QTest::newRow("tasks") << "ClDBGridTasks"
                           << "" << QStringList{"Buy stamps", "Tax return\nbefore May"};
}

// A screen reader hears each cell as the grid shows it, not the value as stored.
void TestCalendar::gridsReadAsShown()
{
    QFETCH(QString, grid);
    QFETCH(QString, search);
    QFETCH(QStringList, rows);

    // Created before the session, so it is in place before the window opens.
    test::ScreenReader reader;
    Session t;
    QVERIFY(t.start());
    t.addAppts({"2031-03-10 23:46 Late call", "2031-03-10 12:00 Lunch",
                "2031-03-10 00:05 Night shift ends", "2020-01-05 09:30 Call Ann"});
    for (const char* task : {"Buy stamps", "Tax return\nbefore May"}) {
        QSqlQuery q(t.dm()->database());
        q.prepare("INSERT INTO caltasks (Task) VALUES (?)");
        q.addBindValue(QString::fromUtf8(task));
        QVERIFY(q.exec());
    }
    t.dm()->ClTasksTbl->refresh();
    t.select(QDate(2031, 3, 10));
    if (!search.isEmpty())
        t.search(search);
    QApplication::processEvents();

    auto* view = t.s->form->findChild<QTableView*>(grid);
    QVERIFY(view);
    // Both the painted text and what is read aloud must equal the same expected rows.
    QCOMPARE(test::shownRows(view), rows);
    QCOMPARE(test::readRows(view), rows);
}

void TestCalendar::trayItemsAndButtons_data()
{
    QTest::addColumn<QString>("tray");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");

    // Each row pairs a tray item and a toolbar button that open the same window, named by
    // objectName.
    QTest::newRow("task") << "TrayAddTask"
                          << "ClBtnTaskAdd"
                          << "ClTasksForm";
    QTest::newRow("appointment") << "TrayAddAppt"
                                 << "ClBtnApptAdd"
                                 << "ClApptsForm";
    QTest::newRow("year") << "TrayYearCal"
                          << "BtnYearCal"
                          << "YearCalForm";
}

void TestCalendar::trayItemsAndButtons()
{
    QFETCH(QString, tray);
    QFETCH(QString, button);
    QFETCH(QString, window);

    Session t;
    QVERIFY(t.start());
    // Looks the action up by name in the data module's tray menu.
    QAction* item = trayAction(t.dm()->TrayMenu, tray);
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    {
        OnModal form(window, [](QWidget* w) { w->close(); });
        item->trigger();
        QVERIFY(form.ran());
    }
    auto* b = t.s->form->findChild<QToolButton*>(button);
    QVERIFY(b->isEnabled());
    {
        OnModal form(window, [](QWidget* w) { w->close(); });
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(form.ran());
    }
    // Nothing was added by opening and closing.
    QCOMPARE(t.stored("SELECT COUNT(*) FROM calappts"), QStringList{"0"});
    QCOMPARE(t.stored("SELECT COUNT(*) FROM caltasks"), QStringList{"0"});
}

QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
