// The notes of a contact on the Contacts tab, driven through the main window: the grid
// follows the current contact; add, edit and delete go through the note window and boxes.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "contacts/cbnotesform.h"
#include "contacts/contactspage.h"
#include "core/formats.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "pages.h"

#include <functional>
#include <memory>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vumo;

namespace
{

// The main window on a fresh store with three contacts: Ann Smith (7) with two notes, Bob
// Jones (8) with one note whose date is missing, Cy Lee (9) without notes.
struct Session {
    QTemporaryDir dir;
    std::unique_ptr<VumoSession> s;

    // With withContacts false both tables stay empty; withoutContactsNothingOpens uses that. The
    // form is shown and waited for because the tests click its widgets and check focus.
    bool start(bool withContacts = true)
    {
        const QString folder = dir.path() + '/';
        Store::createFresh(folder + "Data");
        s = std::make_unique<VumoSession>(folder);
        if (!s->start())
            return false;
        if (withContacts) {
            // Contacts are posted before the notes so that each note's RecordNumber refers to an
            // existing contact.
            addContact(7, "Ann", "Smith");
            addContact(8, "Bob", "Jones");
            addContact(9, "Cy", "Lee");
            addNote(7, "2024-03-05", "First call");
            addNote(7, "2024-04-01", "Sent the offer");
            // An empty date string is the stored form of a note with no date.
            addNote(8, "", "Undated");
        }
        showPage<ContactsPage>(s->form);
        s->form->show();
        return QTest::qWaitForWindowExposed(s->form);
    }
    Dataset* contacts() const { return s->dm->CbContTbl; }
    Dataset* notes() const { return s->dm->CbNotesTbl; }
    QTableView* grid() const { return s->form->findChild<QTableView*>("CbDBGridNotes"); }
    void click(const char* name) const
    {
        QTest::mouseClick(s->form->findChild<QToolButton*>(name), Qt::LeftButton);
    }
    // Moves the current contact and returns false if no contact has that number. The notes grid is
    // expected to follow the move.
    bool select(int contact) const { return contacts()->locate("RecordNumber", contact); }

    void addContact(int number, const QString& first, const QString& last)
    {
        contacts()->append();
        contacts()->setField("RecordNumber", number);
        contacts()->setField("FirstName", first);
        contacts()->setField("LastName", last);
        QVERIFY(contacts()->post());
    }
    // Writes straight into the table with SQL, past the dataset, so refresh is needed before the
    // dataset and grid see the note. Dates are stored as ISO text, e.g. "2024-03-05".
    void addNote(int contact, const QString& isoDate, const QString& text)
    {
        QSqlQuery q(s->dm->database());
        q.prepare("INSERT INTO cbnotes (RecordNumber, NoteDate, Notes) VALUES (?, ?, ?)");
        q.addBindValue(contact);
        q.addBindValue(isoDate);
        q.addBindValue(text);
        QVERIFY(q.exec());
        notes()->refresh();
    }
    // The stored notes of a contact as "date|text", in the order stored.
    QStringList stored(int contact) const
    {
        QSqlQuery q(s->dm->database());
        // Ordering by NoteId puts a note added later at the end, as addNoteIsDatedToday expects.
        q.prepare("SELECT NoteDate, Notes FROM cbnotes WHERE RecordNumber = ? ORDER BY NoteId");
        q.addBindValue(contact);
        // The result is not checked: a failed query yields an empty list, which the tests'
        // comparisons with expected lists catch.
        q.exec();
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + '|' + q.value(1).toString();
        return out;
    }
    // Returns the text the grid's delegate would show for column 0 under the current default
    // locale, not the raw value. A delegate that isn't a QStyledItemDelegate gives "(no
    // delegate)", so comparisons fail visibly.
    QString shownDate(int row) const
    {
        const QModelIndex idx = grid()->model()->index(row, 0);
        auto* d = qobject_cast<QStyledItemDelegate*>(grid()->itemDelegateForIndex(idx));
        // QLocale() is the default locale, which init and datesFollowTheLocale set.
        return d ? d->displayText(idx.data(), QLocale()) : QString("(no delegate)");
    }
};

// Acts on the note window once it is shown modally, for as long as the driver lives.
class NoteWindowDriver
{
public:
    // Polls every 10 ms for a TCbNotesForm as the active modal widget. Because the window runs
    // modally, the poll fires inside its event loop while the click that opened it has not yet
    // returned. If the window never appears, ran stays false.
    explicit NoteWindowDriver(std::function<void(TCbNotesForm*)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (auto* w = qobject_cast<TCbNotesForm*>(QApplication::activeModalWidget())) {
                // Stopped before acting, so an action that closes the window and spins events is
                // never entered twice.
                m_poll.stop();
                ran = true;
                // Focus checks need the window active, which a busy machine may delay.
                (void)QTest::qWaitForWindowActive(w);
                m_act(w);
            }
        });
        m_poll.start(10);
    }
    // Set before the action runs, so it reads true even if a check inside the action fails.
    bool ran = false;

private:
    std::function<void(TCbNotesForm*)> m_act;
    // A member, so destroying the driver stops the polling. A driver made in one loop iteration
    // can't fire in the next.
    QTimer m_poll;
};

// Clicks the push button with that object name inside the given window.
void clickIn(QWidget* form, const char* name)
{
    QTest::mouseClick(form->findChild<QPushButton*>(name), Qt::LeftButton);
}

} // namespace

class TstNotes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Under en_US a stored 2024-03-05 shows as "3/5/2024". cleanup restores the C locale so that
    // one test's locale does not leak into the next.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void gridFollowsTheContact();
    void addNoteIsDatedToday();
    void emptyNoteIsRefused();
    void editNote_data();
    void editNote();
    void deleteNote_data();
    void deleteNote();
    void withoutContactsNothingOpens();
    void datesFollowTheLocale_data();
    void datesFollowTheLocale();
};

void TstNotes::gridFollowsTheContact()
{
    Session t;
    QVERIFY(t.start());
    QTableView* grid = t.grid();
    QVERIFY(grid->isEnabled());
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("Date"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("Notes"));

    // Contact 7 has two notes, shown in stored order, with the first dated 2024-03-05.
    QVERIFY(t.select(7));
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(t.shownDate(0), QString("3/5/2024"));
    QCOMPARE(grid->model()->index(1, 1).data().toString(), QString("Sent the offer"));
    QVERIFY(t.select(8));
    QCOMPARE(grid->model()->rowCount(), 1);
    // A missing date shows as empty text, not as an invalid date.
    QCOMPARE(t.shownDate(0), QString());
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QString("Undated"));
    QVERIFY(t.select(9));
    QCOMPARE(grid->model()->rowCount(), 0);
}

void TstNotes::addNoteIsDatedToday()
{
    Session t;
    QVERIFY(t.start());
    QVERIFY(t.select(7));
    // Records every box. This test expects none.
    test::MessageRecorder boxes;
    QString caption, label, date;
    // Each starts opposite to what is expected, so the checks fail if the action never ran.
    bool dateReadOnly = false, dateTabStop = true;
    NoteWindowDriver drive([&](TCbNotesForm* f) {
        caption = f->windowTitle();
        label = f->findChild<QLabel*>("LblNoteFor")->text();
        auto* d = f->findChild<QLineEdit*>("NoteDate");
        date = d->text();
        dateReadOnly = d->isReadOnly();
        // A set TabFocus bit would make the date field reachable with Tab. The note window must
        // keep it out.
        dateTabStop = d->focusPolicy() & Qt::TabFocus;
        QTest::keyClicks(f->findChild<QPlainTextEdit*>("NoteText"), "Met at the fair");
        clickIn(f, "BtnOK");
    });
    t.click("CbBtnAddNote");
    QVERIFY(drive.ran);
    QCOMPARE(caption, QString("  Add a new Note"));
    QCOMPARE(label, QString("Note for :  Ann Smith:"));
    // Formatted with shortDate so the check holds under the en_US locale set by init.
    QCOMPARE(date, shortDate(QDate::currentDate()));
    QVERIFY(dateReadOnly);
    QVERIFY(!dateTabStop);
    QCOMPARE(boxes.texts(), QStringList());

    // The stored form is ISO, whatever the locale shows.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(t.stored(7), QStringList({"2024-03-05|First call", "2024-04-01|Sent the offer",
                                       today + "|Met at the fair"}));
    // At the end of the contact's notes, and current.
    QCOMPARE(t.grid()->model()->rowCount(), 3);
    QCOMPARE(t.shownDate(2), shortDate(QDate::currentDate()));
    // recNo 2 matches grid row 2, the new note.
    QCOMPARE(t.notes()->recNo(), 2);
    QVERIFY(!t.notes()->isEditing());
}

void TstNotes::emptyNoteIsRefused()
{
    Session t;
    QVERIFY(t.start());
    // Contact 9 has no notes, so a refused add must leave it with none.
    QVERIFY(t.select(9));
    test::MessageRecorder boxes;
    bool stillOpen = false, focusOnText = false;
    NoteWindowDriver drive([&](TCbNotesForm* f) {
        // OK with no text raises the recorded box and leaves the window open.
        clickIn(f, "BtnOK");
        stillOpen = f->isVisible();
        // The window's own focus widget: whether the window is active yet depends on the machine.
        focusOnText = f->focusWidget() == f->findChild<QPlainTextEdit*>("NoteText");
        // Cancel closes the window so that the click on CbBtnAddNote can return.
        clickIn(f, "BtnCancel");
    });
    t.click("CbBtnAddNote");
    QVERIFY(drive.ran);
    QCOMPARE(boxes.texts(), QStringList{"Nothing was entered!"});
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Information);
    QVERIFY(stillOpen);
    QVERIFY(focusOnText);
    QCOMPARE(t.stored(9), QStringList());
    QVERIFY(!t.notes()->isEditing());
}

void TstNotes::editNote_data()
{
    QTest::addColumn<int>("contact");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QDate>("noteDate");
    QTest::addColumn<QStringList>("after");

    // Today in ISO, the form stored for a note added without an existing one.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QTest::newRow("button edits the current note")
        << 7 << false << "  Edit this Note" << QDate(2024, 3, 5)
        << QStringList{"2024-03-05|First call, again", "2024-04-01|Sent the offer"};
    QTest::newRow("double click edits the note")
        << 7 << true << "  Edit this Note" << QDate(2024, 3, 5)
        << QStringList{"2024-03-05|First call, again", "2024-04-01|Sent the offer"};
    // With no note, editing adds one dated today rather than an undated one.
    QTest::newRow("no note: adds one") << 9 << false << "  Add a new Note" << QDate::currentDate()
                                       << QStringList{today + "|, again"};
}

void TstNotes::editNote()
{
    QFETCH(int, contact);
    QFETCH(bool, doubleClick);
    QFETCH(QString, caption);
    QFETCH(QDate, noteDate);
    QFETCH(QStringList, after);

    Session t;
    QVERIFY(t.start());
    QVERIFY(t.select(contact));
    test::MessageRecorder boxes;
    QString seenCaption, seenDate;
    NoteWindowDriver drive([&](TCbNotesForm* f) {
        seenCaption = f->windowTitle();
        seenDate = f->findChild<QLineEdit*>("NoteDate")->text();
        auto* text = f->findChild<QPlainTextEdit*>("NoteText");
        // Moved to the end so the typed text is appended: "First call" becomes "First call,
        // again".
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, ", again");
        clickIn(f, "BtnOK");
    });
    if (doubleClick) {
        QTableView* grid = t.grid();
        // Row 0, column 1: the text cell of the contact's first note.
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        // A real double click: press and release, then the second press as a double click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        t.click("BtnNoteEdit");
    }
    QVERIFY(drive.ran);
    QCOMPARE(seenCaption, caption);
    // The date of the note being edited, formatted the way the window shows it.
    QCOMPARE(seenDate, shortDate(noteDate));
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(t.stored(contact), after);
}

void TstNotes::deleteNote_data()
{
    QTest::addColumn<int>("contact");
    QTest::addColumn<bool>("deleteKey");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("remaining");

    // The line break and the space before the question mark are part of the expected text.
    const QString ann = "Are you sure you want to delete this Note for\nAnn Smith ?";
    const int info = int(msg::Kind::Information);
    const int confirm = int(msg::Kind::Confirmation);
    // With no note the box is only informational, and the Yes answer goes unused.
    QTest::newRow("no note") << 9 << false << int(QMessageBox::Yes)
                             << "Must select a Note to delete!" << info << 0;
    QTest::newRow("Yes deletes") << 7 << false << int(QMessageBox::Yes) << ann << confirm << 1;
    QTest::newRow("Cancel keeps") << 7 << false << int(QMessageBox::Cancel) << ann << confirm << 2;
    QTest::newRow("Delete key") << 7 << true << int(QMessageBox::Yes) << ann << confirm << 1;
    // A note is a note whether or not it has a date; otherwise its contact could never go.
    QTest::newRow("undated note") << 8 << false << int(QMessageBox::Yes)
                                  << "Are you sure you want to delete this Note for\nBob Jones ?"
                                  << confirm << 0;
}

void TstNotes::deleteNote()
{
    QFETCH(int, contact);
    QFETCH(bool, deleteKey);
    QFETCH(int, answer);
    QFETCH(QString, box);
    QFETCH(int, kind);
    QFETCH(int, remaining);

    Session t;
    QVERIFY(t.start());
    QVERIFY(t.select(contact));
    // Answers every box with the row's button, e.g. Cancel in "Cancel keeps", which leaves both
    // notes.
    test::MessageRecorder boxes{msg::Button(answer)};
    if (deleteKey) {
        // Focus first, so that the Delete key goes to the grid.
        t.grid()->setFocus();
        QTest::keyClick(t.grid(), Qt::Key_Delete);
    } else {
        t.click("CbBtnNoteDelete");
    }
    QCOMPARE(boxes.texts(), QStringList{box});
    QCOMPARE(int(boxes.boxes().first().kind), kind);
    QCOMPARE(t.stored(contact).size(), remaining);
    QCOMPARE(t.grid()->model()->rowCount(), remaining);
    // Contact 7's notes are in date order, so a single remaining note proves which one was
    // deleted.
    if (contact == 7 && remaining == 1) // the first note went, the second stays
        QCOMPARE(t.stored(7), QStringList{"2024-04-01|Sent the offer"});
}

void TstNotes::withoutContactsNothingOpens()
{
    Session t;
    QVERIFY(t.start(false));
    test::MessageRecorder boxes;
    // Each button gets its own driver. It stops polling when it goes out of scope at the end of
    // the iteration.
    for (const char* button : {"CbBtnAddNote", "BtnNoteEdit"}) {
        NoteWindowDriver drive([](TCbNotesForm* f) { clickIn(f, "BtnCancel"); });
        t.click(button);
        // 100 ms at a 10 ms poll gives the driver many chances to see a window, had one opened.
        QTest::qWait(100);
        QVERIFY2(!drive.ran, button);
    }
    QCOMPARE(boxes.texts(), QStringList());
    // Besides showing no window, neither button wrote a note.
    QSqlQuery q(t.s->dm->database());
    QVERIFY(q.exec("SELECT COUNT(*) FROM cbnotes") && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

// The expected short form of 2024-03-05 in each locale.
void TstNotes::datesFollowTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");

    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "3/5/2024";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "05.03.2024";
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "05/03/2024";
    QTest::newRow("sv_SE") << QLocale(QLocale::Swedish, QLocale::Sweden) << "2024-03-05";
}

// A note written under one locale reads as the same day under another, and editing it there
// keeps that day (its text is never parsed back).
void TstNotes::datesFollowTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);

    Session t;
    QVERIFY(t.start());
    QVERIFY(t.select(7));
    // Set after start, so only the display changes while the stored ISO date stays.
    QLocale::setDefault(locale);
    QCOMPARE(t.shownDate(0), shown);

    test::MessageRecorder boxes;
    QString seenDate;
    NoteWindowDriver drive([&](TCbNotesForm* f) {
        seenDate = f->findChild<QLineEdit*>("NoteDate")->text();
        QTest::keyClicks(f->findChild<QPlainTextEdit*>("NoteText"), "!");
        clickIn(f, "BtnOK");
    });
    t.click("BtnNoteEdit");
    QVERIFY(drive.ran);
    QCOMPARE(seenDate, shown);
    // The cursor starts at the beginning, so "!" comes before the old text. The date stays
    // 2024-03-05 even though the window showed it in another format.
    QCOMPARE(t.stored(7).first(), QString("2024-03-05|!First call"));
}

QTEST_MAIN(TstNotes)
#include "tst_notes.moc"
