// The Contacts tab: name order, letter tabs, the details column, adding, editing and
// deleting contacts through the entry window, and the entry window's own rules.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "app/traymenu.h"
#include "contacts/cbentryform.h"
#include "contacts/contactbook.h"
#include "contacts/contactspage.h"
#include "core/datasource.h"
#include "core/schema.h"
#include "core/settings.h"
#include "core/store.h"
#include "gridcells.h"
#include "messagerecorder.h"
#include "pages.h"
#include "storefixture.h"

#include <functional>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <utility>

using namespace vumo;

namespace
{

// The program on a fresh store, its main window shown on the Contacts tab.
class Book
{
public:
    bool start()
    {
        // The store is created in the Data subfolder before the session is built on the same
        // folder, so the session starts on a new, empty store; if the session fails to start,
        // nothing is shown and the caller's QVERIFY fails.
        Store::createFresh(folder() + "Data");
        session = std::make_unique<VumoSession>(folder());
        if (!session->start())
            return false;
        form()->show();
        showPage<ContactsPage>(form());
        return QTest::qWaitForWindowExposed(form());
    }
    // The trailing slash lets callers append a bare name such as "Data" and get a path inside the
    // temporary directory.
    QString folder() const { return dir.path() + '/'; }
    TMnForm* form() const { return session->form; }
    TDataMod* dm() const { return session->dm; }
    // The session's contacts dataset: the tests move its current record and read its fields to see
    // what the Contacts tab is showing.
    Dataset* contacts() const { return session->dm->CbContTbl; }
    // Searches the whole main window by object name; it returns null when no child of that name
    // and type exists.
    template <class T> T* find(const char* name) const
    {
        return form()->findChild<T*>(QLatin1String(name));
    }

    // Puts a contact straight into the table with SQL, without the entry window, and leaves the
    // record number to the caller.
    void add(int number, const QString& last, const QString& first = QString(),
             const QString& phone = QString())
    {
        QSqlQuery q(dm()->database());
        q.prepare("INSERT INTO contacts (RecordNumber, LastName, FirstName, PhoneNumber) "
                  "VALUES (?, ?, ?, ?)");
        q.addBindValue(number);
        q.addBindValue(last);
        // A null QString binds as SQL NULL, so the optional columns get empty text instead.
        q.addBindValue(first.isNull() ? QString("") : first);
        q.addBindValue(phone.isNull() ? QString("") : phone);
        // A QVERIFY in a helper returns only from the helper: the test is marked failed, but the
        // caller goes on.
        QVERIFY2(q.exec(), qPrintable(last));
        // Without the refresh the dataset and the grid would not yet hold the new row.
        contacts()->refresh();
    }
    // Gives contact number `contact` that many notes, all on the same date; a count of 0 adds none
    // and only refreshes the notes dataset.
    void addNotes(int contact, int count)
    {
        for (int i = 0; i < count; ++i) {
            QSqlQuery q(dm()->database());
            q.prepare("INSERT INTO cbnotes (RecordNumber, NoteDate, Notes) VALUES (?, ?, ?)");
            q.addBindValue(contact);
            q.addBindValue("2024-05-01");
            q.addBindValue(QString("note %1").arg(i));
            QVERIFY(q.exec());
        }
        dm()->CbNotesTbl->refresh();
    }
    void setCounter(const QString& value)
    {
        dm()->settings()->setLine(8, value);
        QVERIFY(dm()->settings()->post());
    }
    // Line 8 as the store holds it.
    QString storedCounter() const
    {
        QSqlQuery q(dm()->database());
        q.prepare("SELECT Memo1 FROM refdocs WHERE RecordName = ?");
        q.addBindValue(Settings::recordName());
        if (!q.exec() || !q.next())
            return "<no record>";
        return Settings::split(q.value(0).toString()).value(8);
    }
    // Counts the rows in the table, whatever the dataset has loaded.
    int storedCount() const
    {
        QSqlQuery q(dm()->database());
        q.exec("SELECT COUNT(*) FROM contacts");
        q.next();
        return q.value(0).toInt();
    }
    // Last names as the grid shows them, top to bottom.
    QStringList gridNames() const
    {
        auto* grid = find<QTableView>("CbDBGridContacts");
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 1).data().toString();
        return out;
    }
    // Returns an empty string when the grid has no current index.
    QString gridCurrentName() const
    {
        auto* grid = find<QTableView>("CbDBGridContacts");
        const QModelIndex cur = grid->currentIndex();
        return cur.isValid() ? grid->model()->index(cur.row(), 1).data().toString() : QString();
    }
    // Clicks the centre of each tab whose text equals `letter`; a letter with no tab clicks
    // nothing.
    void clickTab(const QString& letter)
    {
        auto* tabs = find<QTabBar>("TabCtlContacts");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == letter)
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    }

    // Declared before the session, so it is destroyed after it: the session closes before its
    // folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<VumoSession> session;
};

// Runs a script on the entry window once it is the modal window; closes it afterwards if
// the script left it open, so a faulty test cannot hang in the modal loop.
class OnEntryForm
{
public:
    // The timer only fires once an event loop runs, so the object must be built before the click
    // that opens the window; the modal loop of that window then runs the script.
    explicit OnEntryForm(std::function<void(TCbEntryForm*)> script) : m_script(std::move(script))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Other modal windows, such as message boxes, fail the cast and are waited past.
            auto* f = qobject_cast<TCbEntryForm*>(QApplication::activeModalWidget());
            if (!f || !f->isVisible())
                return;
            // Stopping first keeps the script from starting again while its own clicks run nested
            // event loops.
            m_timer.stop();
            m_ran = true;
            m_script(f);
            if (f->isVisible()) {
                m_leftOpen = true;
                // Rejecting ends the modal loop, so the click that opened the window returns to
                // the test.
                f->reject();
            }
        });
        m_timer.start(10);
    }
    bool ran() const { return m_ran; }
    bool leftOpen() const { return m_leftOpen; }

private:
    std::function<void(TCbEntryForm*)> m_script;
    QTimer m_timer;
    bool m_ran = false;
    bool m_leftOpen = false;
};

// The entry window names its edits "CbEnt" plus the field name, so "LastName" finds
// "CbEntLastName"; null when there is none.
QLineEdit* edit(TCbEntryForm* f, const char* field)
{
    return f->findChild<QLineEdit*>(QLatin1String("CbEnt") + QLatin1String(field));
}

// A missing button fails the test through QVERIFY2 and returns before clicking.
void clickButton(QWidget* parent, const char* name)
{
    auto* b = parent->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TestContactBook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nameOrder_data();
    void nameOrder();
    void letterTabs_data();
    void letterTabs();
    void entryCommands_data();
    void entryCommands();
    void okRefusals_data();
    void okRefusals();
    void enterMovesThroughTheFields();
    void fieldsTakeTheirWidth_data();
    void fieldsTakeTheirWidth();
    void pgpIdentityList_data();
    void pgpIdentityList();
    void deleteContact_data();
    void deleteContact();
    void addMailSender_data();
    void addMailSender();
    void olderStoreGetsTheNameIndex();
    void gridsReadAsShown_data();
    void gridsReadAsShown();
};

void TestContactBook::nameOrder_data()
{
    // Names are numbered 1, 2, ... in the order given.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("order");
    // "Smith" (1) and "smith" (3) compare equal without case, so the lower record number comes
    // first; "de Vries" sorts under D with the capitals.
    QTest::newRow("case-insensitive, ties by number")
        << QStringList{"Smith", "Adams", "smith", "de Vries", "Zeta"}
        << QStringList{"Adams", "de Vries", "Smith", "smith", "Zeta"};
    // Accented names fold case among themselves and sort after the unaccented ones: "émile" (1)
    // precedes "Émile" (3), and both follow "Zola".
    QTest::newRow("accented letters fold too")
        << QStringList{"émile", "Zola", "Émile", "ÖZIL", "öberg"}
        << QStringList{"Zola", "émile", "Émile", "öberg", "ÖZIL"};
    QTest::newRow("cyrillic") << QStringList{"борис", "Анна", "БОРИС", "анна"}
                              << QStringList{"Анна", "анна", "борис", "БОРИС"};
}

void TestContactBook::nameOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, order);
    Book b;
    QVERIFY(b.start());
    for (int i = 0; i < names.size(); ++i)
        b.add(i + 1, names[i]);
    // The names went in through SQL only, so this order is the one the grid reads back.
    QCOMPARE(b.gridNames(), order);
    auto* grid = b.find<QTableView>("CbDBGridContacts");
    QCOMPARE(grid->model()->columnCount(), 3);
    QStringList titles;
    for (int c = 0; c < 3; ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(titles, (QStringList{"First Name", "Last Name", "Company Name"}));
}

void TestContactBook::letterTabs_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("current");
    const QStringList four{"Smith", "Miller", "Lee", "Adams"};
    // The tab jumps to the first name at or after its letter: with Adams, Lee, Miller and Smith,
    // "M" lands on Miller and "N", in the gap, on Smith.
    QTest::newRow("between names") << four << "M"
                                   << "Miller";
    // No name at or after "Z", so the jump stops on the last name.
    QTest::newRow("past every name: the last") << four << "Z"
                                               << "Smith";
    QTest::newRow("before every name") << four << "A"
                                       << "Adams";
    QTest::newRow("in a gap") << four << "N"
                              << "Smith";
    QTest::newRow("lower-case particle under D") << QStringList{"Evans", "de Vries", "Adams"} << "D"
                                                 << "de Vries";
    // "smith" (2) and "Smith" (3) are equal names, and the lower number is the one landed on.
    QTest::newRow("equal names: the lower number") << QStringList{"Taylor", "smith", "Smith"} << "S"
                                                   << "smith";
}

void TestContactBook::letterTabs()
{
    QFETCH(QStringList, names);
    QFETCH(QString, letter);
    QFETCH(QString, current);
    Book b;
    QVERIFY(b.start());
    for (int i = 0; i < names.size(); ++i)
        b.add(i + 1, names[i], QString(), "555-" + names[i]);
    // Start from the other end, so the jump has somewhere to go.
    b.clickTab(letter == "Z" ? "A" : "Z");
    b.clickTab(letter);
    QCOMPARE(b.find<QTabBar>("TabCtlContacts")
                 ->tabText(b.find<QTabBar>("TabCtlContacts")->currentIndex()),
             letter);
    // The dataset and the grid must agree on the contact the tab picked.
    QCOMPARE(b.contacts()->text("LastName"), current);
    QCOMPARE(b.gridCurrentName(), current);
    // The tabs pick a place, not a subset.
    QCOMPARE(b.gridNames().size(), names.size());
    // The details column shows the same contact.
    auto* details = b.find<QTableView>("CbVertGrid");
    // Row 3 of the details column is the phone number, the field made to name its contact.
    QCOMPARE(details->model()->headerData(3, Qt::Vertical, Qt::DisplayRole).toString(),
             QString("Phone Number"));
    QCOMPARE(details->model()->index(3, 0).data().toString(), "555-" + current);
}

void TestContactBook::entryCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("emptyBook");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<int>("count");
    // The book holds Ann Adams (1) and Lee (2), line 8 is "2", Lee is current; an empty book
    // starts with line 8 "0".
    QTest::newRow("add, first contact") << "CbBtnAdd" << true << 1 << "1" << 1;
    // Two contacts and counter "2": the new contact gets number 3, the counter becomes "3", and
    // the table holds 3 rows.
    QTest::newRow("add") << "CbBtnAdd" << false << 3 << "3" << 3;
    QTest::newRow("add from the tray") << "TrayAddContact" << false << 3 << "3" << 3;
    // Editing keeps Lee's number 2 and leaves the counter alone.
    QTest::newRow("edit") << "CbBtnEdit" << false << 2 << "2" << 2;
    QTest::newRow("edit by double click") << "double click" << false << 2 << "2" << 2;
}

void TestContactBook::entryCommands()
{
    QFETCH(QString, command);
    QFETCH(bool, emptyBook);
    QFETCH(int, number);
    QFETCH(QString, counter);
    QFETCH(int, count);
    // The tray command adds too; only the edit button and the double click edit.
    const bool adding = command != "CbBtnEdit" && command != "double click";
    // Records every message box shown from here on; this test expects none.
    test::MessageRecorder boxes;
    Book b;
    QVERIFY(b.start());
    if (emptyBook) {
        b.setCounter("0");
    } else {
        b.add(1, "Adams", "Ann");
        b.add(2, "Lee");
        b.setCounter("2");
        // Lee is made current so that editing opens Lee.
        QVERIFY(b.contacts()->locate("LastName", "Lee"));
    }

    auto* grid = b.find<QTableView>("CbDBGridContacts");
    // Kept to check that a round trip through the entry window leaves the grid's column widths as
    // they were.
    const QList<int> widths{grid->columnWidth(0), grid->columnWidth(1)};
    QVERIFY(widths[0] >= 75 && widths[1] >= 90);

    // Built before the command, since the click or trigger below blocks in the entry window's
    // modal loop until the window closes.
    OnEntryForm entry([&](TCbEntryForm* f) {
        QCOMPARE(f->windowTitle(), QString("  Contact Book"));
        QCOMPARE(edit(f, "LastName")->text(), adding ? QString() : QString("Lee"));
        if (adding)
            QTest::keyClicks(edit(f, "LastName"), "Young");
        QTest::keyClicks(edit(f, "CompanyName"), "Acme");
        clickButton(f, "CbEntBtnOk");
    });
    if (command == "TrayAddContact") {
        QAction* tray = trayAction(b.dm()->TrayMenu, command);
        QVERIFY(tray->isEnabled());
        tray->trigger();
    } else if (command == "double click") {
        // The Last Name cell of the row the dataset's current record gives.
        const QRect cell = grid->visualRect(grid->model()->index(b.contacts()->recNo(), 1));
        // A real double click: press and release, then the second press as a double click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        QTest::mouseClick(b.find<QToolButton>(command.toLatin1().constData()), Qt::LeftButton);
    }

    QVERIFY(entry.ran());
    // Not left open means the script's OK closed the window itself.
    QVERIFY(!entry.leftOpen());
    QCOMPARE(boxes.texts(), QStringList());
    // Back in Browse state: the entry was posted, not left in insert or edit.
    QCOMPARE(b.contacts()->state(), Dataset::State::Browse);
    QCOMPARE(b.storedCount(), count);
    QCOMPARE(b.storedCounter(), counter);
    QCOMPARE(b.contacts()->field("RecordNumber").toInt(), number);
    QCOMPARE(b.contacts()->text("LastName"), QString(adding ? "Young" : "Lee"));
    QCOMPARE(b.contacts()->text("CompanyName"), QString("Acme"));
    QCOMPARE(b.gridCurrentName(), b.contacts()->text("LastName"));
    QCOMPARE((QList<int>{grid->columnWidth(0), grid->columnWidth(1)}), widths);
}

void TestContactBook::okRefusals_data()
{
    // Each row names a counter line, a last name, and the one message box that OK must raise
    // instead of saving.
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("no last name") << "0"
                                  << "" << int(msg::Kind::Information) << "Must enter a Last Name!";
    // A counter that is not a number stops the save with an error box whose text quotes the value.
    QTest::newRow("counter not a number")
        << "x7"
        << "Lee" << int(msg::Kind::Error) << "'x7' is not a valid integer value";
}

void TestContactBook::okRefusals()
{
    QFETCH(QString, counter);
    QFETCH(QString, lastName);
    QFETCH(int, kind);
    QFETCH(QString, text);
    test::MessageRecorder boxes;
    Book b;
    QVERIFY(b.start());
    b.setCounter(counter);

    bool openAfterOk = false;
    bool lastNameFocused = false;
    OnEntryForm entry([&](TCbEntryForm* f) {
        QTest::keyClicks(edit(f, "FirstName"), "Ann");
        QTest::keyClicks(edit(f, "LastName"), lastName);
        // Focus starts away from Last Name, so the check below shows that OK moved it there.
        edit(f, "FirstName")->setFocus();
        clickButton(f, "CbEntBtnOk");
        // OK refused when the window is still open after it.
        openAfterOk = f->isVisible();
        lastNameFocused = f->focusWidget() == edit(f, "LastName");
        // Cancel closes the window, so entry.leftOpen() stays false.
        clickButton(f, "CbEntBtnCancel");
    });
    QTest::mouseClick(b.find<QToolButton>("CbBtnAdd"), Qt::LeftButton);

    QVERIFY(entry.ran());
    QVERIFY(openAfterOk);
    QVERIFY(!entry.leftOpen());
    QCOMPARE(boxes.texts(), QStringList{text});
    QCOMPARE(int(boxes.boxes().first().kind), kind);
    if (lastName.isEmpty())
        QVERIFY(lastNameFocused);
    // Nothing stored, and the counter keeps its value, "0" or "x7".
    QCOMPARE(b.storedCount(), 0);
    QCOMPARE(b.storedCounter(), counter);
    QCOMPARE(b.contacts()->state(), Dataset::State::Browse);
}

void TestContactBook::enterMovesThroughTheFields()
{
    // Builds the entry window by itself on a fixture store, with no main window or session.
    test::StoreFixture fx;
    Dataset table(fx.db(), "contacts");
    table.open();
    DataSource source(&table);
    Settings settings(fx.db());
    settings.load();
    TCbEntryForm f(&source, &settings);
    // The dataset is put in Insert state before the window shows, as adding does.
    table.append();
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    edit(&f, "Greeting")->setFocus();
    const QStringList chain{"CbEntFirstName",   "CbEntLastName",  "CbEntCompanyName",
                            "CbEntAddress1",    "CbEntAddress2",  "CbEntAddress3",
                            "CbEntPhoneNumber", "CbEntFaxNumber", "CbEntEMailAddress",
                            "CbEntPGPIdentity", "CbEntNotes",     "CbEntCategory",
                            "CbEntBtnOk",       "CbEntBtnCancel"};
    // Each Return moves focus to the next name in the chain, from the first name through both
    // buttons.
    for (const QString& next : chain) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    // Enter on the buttons pressed neither of them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QVERIFY(f.isVisible());
    // Still inserting: the Enter presses neither posted nor cancelled the record.
    QCOMPARE(table.state(), Dataset::State::Insert);
}

void TestContactBook::fieldsTakeTheirWidth_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    // The most characters the field's edit takes.
    QTest::addColumn<int>("width");
    QTest::newRow("Greeting") << "Greeting"
                              << "Greeting" << 12;
    QTest::newRow("FirstName") << "FirstName"
                               << "First Name" << 12;
    QTest::newRow("LastName") << "LastName"
                              << "Last Name" << 15;
    QTest::newRow("CompanyName") << "CompanyName"
                                 << "Company Name" << 24;
    QTest::newRow("Address1") << "Address1"
                              << "Address 1" << 24;
    QTest::newRow("Address2") << "Address2"
                              << "Address 2" << 24;
    QTest::newRow("Address3") << "Address3"
                              << "Address 3" << 24;
    QTest::newRow("PhoneNumber") << "PhoneNumber"
                                 << "Phone Number" << 18;
    QTest::newRow("FaxNumber") << "FaxNumber"
                               << "Fax Number" << 18;
    QTest::newRow("EMailAddress") << "EMailAddress"
                                  << "Email Address" << 48;
    QTest::newRow("Notes") << "Notes"
                           << "Notes" << 80;
    QTest::newRow("Category") << "Category"
                              << "Category" << 12;
}

void TestContactBook::fieldsTakeTheirWidth()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(int, width);
    test::StoreFixture fx;
    Dataset table(fx.db(), "contacts");
    table.open();
    DataSource source(&table);
    Settings settings(fx.db());
    settings.load();
    TCbEntryForm f(&source, &settings);
    table.append();
    f.show();
    QLineEdit* e = f.fieldEdit(field);
    QVERIFY(e);
    QLabel* caption = nullptr;
    // The caption is the label whose buddy is the edit; if several are, the last one found is
    // kept.
    for (QLabel* l : f.findChildren<QLabel*>())
        if (l->buddy() == e)
            caption = l;
    QVERIFY(caption);
    QCOMPARE(caption->text(), label);

    // Five characters too many: for LastName, 20 are typed and 15 kept.
    QTest::keyClicks(e, QString(width + 5, QLatin1Char('x')));
    QCOMPARE(e->text().size(), width);
    // The dataset field follows the edit as it is typed into.
    QCOMPARE(table.text(field), QString(width, QLatin1Char('x')));
    // Pasted text is cut at the width too; letters beyond ASCII count one each.
    e->selectAll();
    // insert replaces the selection, as a paste does, and the cut is counted in characters, so
    // width é's remain.
    e->insert(QString(width + 5, QChar(u'é')));
    QCOMPARE(table.text(field), QString(width, QChar(u'é')));
    // What the edit took, the store takes.
    table.setField("LastName", field == "LastName" ? table.text(field) : QString("Lee"));
    // The post succeeds with each field at full width, so the table holds everything the edit lets
    // through.
    QVERIFY2(table.post(), qPrintable(table.lastError()));
}

void TestContactBook::pgpIdentityList_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QStringList>("identities");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("shown");
    // Without PGP set up the list is empty and shows nothing (-1), though a stored identity
    // exists.
    QTest::newRow("PGP not set up")
        << false << QStringList() << "Ann <ann@example.org>" << QStringList() << -1;
    // Listing with no keys still gives the one empty choice, shown at index 0.
    QTest::newRow("listing without keys") << true << QStringList() << "" << QStringList{""} << 0;
    QTest::newRow("stored identity listed")
        << true << QStringList{"Ann <ann@example.org>", "Bob <bob@example.org>"}
        << "Bob <bob@example.org>"
        << QStringList{"", "Ann <ann@example.org>", "Bob <bob@example.org>"} << 2;
    // A stored identity missing from the list is shown as no choice at all (-1).
    QTest::newRow("stored identity no longer listed")
        << true << QStringList{"Ann <ann@example.org>"} << "Old <old@example.org>"
        << QStringList{"", "Ann <ann@example.org>"} << -1;
}

void TestContactBook::pgpIdentityList()
{
    QFETCH(bool, listed);
    QFETCH(QStringList, identities);
    QFETCH(QString, stored);
    QFETCH(QStringList, items);
    QFETCH(int, shown);
    test::MessageRecorder boxes;
    Book b;
    QVERIFY(b.start());
    b.add(1, "Lee");
    QSqlQuery q(b.dm()->database());
    q.prepare("UPDATE contacts SET PGPIdentity = ?");
    q.addBindValue(stored);
    QVERIFY(q.exec());
    b.contacts()->refresh();
    ContactBook* book = b.form()->page<ContactsPage>()->book;
    QVERIFY(book);
    // The list is built from this provider; std::nullopt stands for PGP not set up, as the listed
    // column chooses.
    book->setPgpIdentities([&]() -> std::optional<QStringList> {
        if (!listed)
            return std::nullopt;
        return identities;
    });

    QStringList seen;
    // -2 is never a combo-box index, so a script that did not run leaves it visibly unset.
    int index = -2;
    bool editable = true;
    OnEntryForm entry([&](TCbEntryForm* f) {
        auto* list = f->findChild<QComboBox*>("CbEntPGPIdentity");
        QVERIFY(list);
        editable = list->isEditable();
        for (int i = 0; i < list->count(); ++i)
            seen << list->itemText(i);
        index = list->currentIndex();
        clickButton(f, "CbEntBtnOk");
    });
    QTest::mouseClick(b.find<QToolButton>("CbBtnEdit"), Qt::LeftButton);
    QVERIFY(entry.ran());
    QVERIFY(!editable);
    QCOMPARE(seen, items);
    QCOMPARE(index, shown);
    // Not choosing keeps what was stored, listed or not.
    QCOMPARE(b.contacts()->text("PGPIdentity"), stored);

    // Only when there are items beyond the empty one: Home picks the first item, the empty one,
    // and OK stores it as an empty identity.
    if (items.size() > 1) {
        OnEntryForm choose([&](TCbEntryForm* f) {
            auto* list = f->findChild<QComboBox*>("CbEntPGPIdentity");
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Home);
            clickButton(f, "CbEntBtnOk");
        });
        QTest::mouseClick(b.find<QToolButton>("CbBtnEdit"), Qt::LeftButton);
        QVERIFY(choose.ran());
        QCOMPARE(b.contacts()->text("PGPIdentity"), QString());
    }
    QCOMPARE(boxes.texts(), QStringList());
}

void TestContactBook::deleteContact_data()
{
    QTest::addColumn<bool>("emptyBook");
    QTest::addColumn<int>("notes");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("deleteKey");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("left");
    // Deleting a contact that still has notes is refused, whether it has one note or two.
    const QString refused = "Must delete notes for this contact first!";
    // The confirmation names the contact by first and then last name.
    const QString confirm = "Are you sure you want to delete \nAnn Lee ?";
    const QStringList both{"Lee", "Miller"};
    // With no contacts, the delete command shows no box and removes nothing.
    QTest::newRow("empty book") << true << 0 << true << false << QStringList() << QStringList();
    QTest::newRow("two notes") << false << 2 << true << false << QStringList{refused} << both;
    QTest::newRow("one note left") << false << 1 << true << false << QStringList{refused} << both;
    QTest::newRow("no notes, Cancel")
        << false << 0 << false << false << QStringList{confirm} << both;
    QTest::newRow("no notes, Yes")
        << false << 0 << true << false << QStringList{confirm} << QStringList{"Miller"};
    QTest::newRow("Delete key, Yes")
        << false << 0 << true << true << QStringList{confirm} << QStringList{"Miller"};
}

void TestContactBook::deleteContact()
{
    QFETCH(bool, emptyBook);
    QFETCH(int, notes);
    QFETCH(bool, yes);
    QFETCH(bool, deleteKey);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, left);
    // Each confirmation the test meets is answered with Yes or with Cancel, as the row says.
    test::MessageRecorder boxes(yes ? QMessageBox::Yes : QMessageBox::Cancel);
    Book b;
    QVERIFY(b.start());
    if (!emptyBook) {
        b.add(1, "Lee", "Ann");
        b.add(2, "Miller", "Bob");
        // A note count of 0 adds no notes, so the delete reaches the confirmation.
        b.addNotes(1, notes);
        QVERIFY(b.contacts()->locate("LastName", "Lee"));
    }
    if (deleteKey)
        QTest::keyClick(b.find<QTableView>("CbDBGridContacts"), Qt::Key_Delete);
    else
        QTest::mouseClick(b.find<QToolButton>("CbBtnDelete"), Qt::LeftButton);

    QCOMPARE(boxes.texts(), texts);
    // Only the confirmation's kind is checked; the refusal's is not.
    if (!texts.isEmpty() && texts.first().startsWith("Are you sure"))
        QCOMPARE(int(boxes.boxes().first().kind), int(msg::Kind::Confirmation));
    QCOMPARE(b.gridNames(), left);
    QCOMPARE(b.storedCount(), int(left.size()));
    // After a delete, the grid's current row and the dataset's current record are the same
    // contact.
    if (!left.isEmpty())
        QCOMPARE(b.gridCurrentName(), b.contacts()->text("LastName"));
}

void TestContactBook::addMailSender_data()
{
    QTest::addColumn<bool>("withMail");
    QTest::newRow("empty mail folder") << false;
    QTest::newRow("a mail") << true;
}

void TestContactBook::addMailSender()
{
    QFETCH(bool, withMail);
    test::MessageRecorder boxes;
    Book b;
    QVERIFY(b.start());
    // Counter "4": a contact added from the mail gets number 5.
    b.setCounter("4");
    if (withMail) {
        QSqlQuery q(b.dm()->database());
        QVERIFY(q.exec("INSERT INTO email (RecordNum, MailCategory, SenderName, SenderAddress) "
                       "VALUES (1, 'InBox', 'Ann', 'ann@example.org')"));
        // Without this mail the email dataset is empty, and the entry window never opens.
        b.dm()->EmailTbl->refresh();
    }
    QString shownAddress;
    OnEntryForm entry([&](TCbEntryForm* f) {
        shownAddress = edit(f, "EMailAddress")->text();
        QTest::keyClicks(edit(f, "LastName"), "Lee");
        clickButton(f, "CbEntBtnOk");
    });
    ContactBook* book = b.form()->page<ContactsPage>()->book;
    QVERIFY(book);
    // Called straight with the email dataset: the new contact takes its email address from the
    // mail's sender.
    book->MlBtnContBkAddClick(b.dm()->EmailTbl);

    QCOMPARE(entry.ran(), withMail);
    QCOMPARE(boxes.texts(), QStringList());
    // Nothing is stored from an empty mail folder.
    QCOMPARE(b.storedCount(), withMail ? 1 : 0);
    if (withMail) {
        QCOMPARE(shownAddress, QString("ann@example.org"));
        QCOMPARE(b.contacts()->text("EMailAddress"), QString("ann@example.org"));
        QCOMPARE(b.contacts()->field("RecordNumber").toInt(), 5);
    }
}

void TestContactBook::olderStoreGetsTheNameIndex()
{
    QTemporaryDir dir;
    const QString data = dir.path() + "/Data";
    Store::createFresh(data);
    // The index SQL the schema gives for the contacts table, the one a reopened store must end up
    // with.
    const QString expected = Schema::table("contacts").createIndexSql().value(0);
    QVERIFY(expected.contains("lastname.idx"));
    {
        QSqlDatabase db = Store::open(data, "older");
        Store::exec(db, "DROP INDEX \"contacts/lastname.idx\"");
        // Rebuilds the index with NOCASE collation instead of the schema's, as in an older store.
        Store::exec(db, "CREATE INDEX \"contacts/lastname.idx\" ON contacts "
                        "(LastName COLLATE NOCASE, RecordNumber)");
    }
    Store::close("older");
    {
        QSqlDatabase db = Store::open(data, "newer");
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT sql FROM sqlite_master WHERE name = 'contacts/lastname.idx'"));
        QVERIFY(q.next());
        // Opening the older store replaced its index with the schema's.
        QCOMPARE(q.value(0).toString(), expected);
        // The name order is read from the index, not sorted on every read.
        QVERIFY(q.exec("EXPLAIN QUERY PLAN SELECT rowid FROM contacts ORDER BY "
                       "LastName COLLATE VUMOCASE, RecordNumber, rowid"));
        QString plan;
        while (q.next())
            plan += q.value(3).toString() + '\n';
        QVERIFY2(plan.contains("contacts/lastname.idx") && !plan.contains("TEMP B-TREE"),
                 qPrintable(plan));
    }
    Store::close("newer");
}

void TestContactBook::gridsReadAsShown_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("contacts") << "CbDBGridContacts"
                              << QStringList{"Ann|Adams|Acme Tools", "Bob|Young|"};
    QTest::newRow("details of the current contact")
        << "CbVertGrid" << QStringList{"12 Main St",      "", "Springfield", "555-0100",       "",
                                       "ann@example.org", "", "Work",        "Met at the fair"};
    QTest::newRow("notes of the current contact")
        << "CbDBGridNotes"
        << QStringList{"5/1/2024|Sent the offer", "|Undated", "12/31/2031|Call back\nafter five"};
}

// A screen reader hears each cell of the Contacts tab as the grid shows it.
void TestContactBook::gridsReadAsShown()
{
    QFETCH(QString, grid);
    QFETCH(QStringList, rows);

    // The locale of the dates below, for this test only.
    struct KeepLocale {
        // QLocale() copies the default in force now, and the destructor puts it back even when a
        // QVERIFY returns early.
        QLocale kept;
        ~KeepLocale() { QLocale::setDefault(kept); }
    } keep;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    test::ScreenReader reader;
    Book b;
    QVERIFY(b.start());
    QSqlQuery q(b.dm()->database());
    QVERIFY(q.exec("INSERT INTO contacts (RecordNumber, FirstName, LastName, CompanyName, "
                   "Address1, Address3, PhoneNumber, EMailAddress, Category, Notes) VALUES "
                   "(1, 'Ann', 'Adams', 'Acme Tools', '12 Main St', 'Springfield', "
                   "'555-0100', 'ann@example.org', 'Work', 'Met at the fair')"));
    b.add(2, "Young", "Bob");
    q.prepare("INSERT INTO cbnotes (RecordNumber, NoteDate, Notes) VALUES (1, ?, ?)");
    // Dates go in as ISO text; the empty string is the undated note.
    for (const auto& [date, text] :
         {std::pair{"2024-05-01", "Sent the offer"}, std::pair{"", "Undated"},
          std::pair{"2031-12-31", "Call back\nafter five"}}) {
        q.addBindValue(QString::fromLatin1(date));
        q.addBindValue(QString::fromLatin1(text));
        QVERIFY(q.exec());
    }
    b.contacts()->refresh();
    // First in name order is Adams, contact 1, the one the notes belong to.
    b.contacts()->first();
    b.dm()->CbNotesTbl->refresh();
    // Lets the views take in the refreshed data before they are read.
    QApplication::processEvents();

    auto* view = b.find<QTableView>(grid.toLatin1().constData());
    QVERIFY(view);
    // What the grid shows and what a screen reader hears must both match the expected rows.
    QCOMPARE(test::shownRows(view), rows);
    QCOMPARE(test::readRows(view), rows);
}

// Creates the application object and runs each private slot as a test, with its data rows.
QTEST_MAIN(TestContactBook)
#include "tst_contactbook.moc"
