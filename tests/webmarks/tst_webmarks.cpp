// The Webmarks tab driven through the main window: what opening a webmark hands to the
// desktop, the order and the search, search mode, the entry window, deleting, the proxy box,
// and the name order of a store written before it.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "app/traymenu.h"
#include "core/gridlink.h"
#include "core/schema.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "pages.h"
#include "webmarks/webmarkspage.h"
#include "webmarks/webmarkstab.h"
#include "webmarks/webmarkurl.h"
#include "webmarks/wmentryform.h"

#include <functional>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vumo;

namespace
{

// Types text as key presses, letters beyond ASCII included.
void typeText(QWidget* w, const QString& text)
{
    // Exercises the Webmarks tab through a running main window on a fresh store, and also calls
    // completeWebmarkAddress and webmarkTarget directly. Session creates the store, inserts rows
    // with SQL, refreshes WebMarksTbl and reads the grid through its model, which shows
    // WebMarksTbl in the normal view and WmQuery in the search view. Input arrives as real mouse
    // and key events. The modal entry window is handled by OnEntryForm's polling timer, message
    // boxes by a MessageRecorder or msg::setHandler, and opened addresses by a Browser registered
    // as the QDesktopServices URL handler for chosen schemes.
    for (QChar c : text) {
        // ASCII characters go through keyClick, which maps them to keys; others are sent as
        // Key_unknown carrying the character as event text, which a line edit inserts. For "CAFÉ",
        // the É takes the second path.
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Stands in for the desktop's browser: keeps the addresses it is handed.
class Browser : public QObject
{
    Q_OBJECT
public:
    // Each listed scheme is routed to the open slot; schemes not in the list get no handler from
    // this object.
    explicit Browser(const QStringList& schemes) : m_schemes(schemes)
    {
        for (const QString& s : m_schemes)
            QDesktopServices::setUrlHandler(s, this, "open");
    }
    // Unregistered on destruction, because the handler entries would otherwise keep pointing at a
    // deleted object in later tests.
    ~Browser() override
    {
        for (const QString& s : m_schemes)
            QDesktopServices::unsetUrlHandler(s);
    }
    QStringList opened;

public Q_SLOTS:
    // Kept in encoded Latin-1 form, the same form openTarget compares against.
    void open(const QUrl& url) { opened << QString::fromLatin1(url.toEncoded()); }

private:
    QStringList m_schemes;
};

// The main window on a fresh store, showing the Webmarks tab.
struct Session {
    QTemporaryDir dir;
    std::unique_ptr<VumoSession> s;

    // Always creates a fresh store, so every test starts with an empty webmarks table.
    bool start()
    {
        const QString folder = dir.path() + '/';
        Store::createFresh(folder + "Data");
        s = std::make_unique<VumoSession>(folder);
        if (!s->start())
            return false;
        s->form->show();
        showPage<WebmarksPage>(s->form);
        return QTest::qWaitForWindowExposed(s->form);
    }
    WebmarksPage& ui() const { return *s->form->page<WebmarksPage>(); }
    TDataMod* dm() const { return s->dm; }
    WebmarksTab* tab() const { return ui().tab; }

    // "name|url|category|notes"
    void add(const QStringList& rows)
    {
        for (const QString& r : rows) {
            QSqlQuery q(dm()->database());
            q.prepare("INSERT INTO webmarks (Name, URL, Category, Notes) VALUES (?, ?, ?, ?)");
            // An empty cell is an empty text, never NULL.
            for (int i = 0; i < 4; ++i)
                q.addBindValue(QString("") + r.section('|', i, i));
            QVERIFY2(q.exec(), qPrintable(r));
        }
        // Refreshed because the rows were inserted behind the table's back.
        dm()->WebMarksTbl->refresh();
    }
    QStringList stored() const
    {
        QSqlQuery q(dm()->database());
        // Rows in insertion order, joined in add's "name|url|category|notes" format so before and
        // after lists compare directly.
        q.exec("SELECT Name, URL, Category, Notes FROM webmarks ORDER BY WebMarkId");
        QStringList out;
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString()}
                       .join('|');
        return out;
    }
    // The names the grid shows, top to bottom.
    QStringList gridNames() const
    {
        QAbstractItemModel* m = ui().WmDBGrid->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
    // Shows which dataset feeds the grid: WebMarksTbl in the normal view, WmQuery after a search.
    Dataset* gridDataset() const
    {
        return qobject_cast<DatasetColumns*>(ui().WmDBGrid->model())->dataset();
    }
    void setSearchMode(bool on) const
    {
        // Clicks only when the state has to change, and uses a real mouse click so the checkbox
        // reacts as it would to a user.
        if (ui().WmCheckBoxSearch->isChecked() != on)
            QTest::mouseClick(ui().WmCheckBoxSearch, Qt::LeftButton, {},
                              QPoint(4, ui().WmCheckBoxSearch->height() / 2));
    }
    void search(const QString& text) const
    {
        setSearchMode(true);
        ui().WmEditSearch->clear();
        typeText(ui().WmEditSearch, text);
        // Return starts the search from the edit.
        QTest::keyClick(ui().WmEditSearch, Qt::Key_Return);
    }
    void clickRow(int row) const
    {
        QTableView* grid = ui().WmDBGrid;
        // visualRect is in viewport coordinates, so the click goes to the viewport at the centre
        // of the row's first cell.
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    void doubleClickRow(int row) const
    {
        QTableView* grid = ui().WmDBGrid;
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        // The single click first makes the row current, so the double click acts on that row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Types into the proxy box and leaves it with Tab.
    void typeProxy(const QString& text) const
    {
        QComboBox* box = ui().CmBxProxy;
        // The box is focused first and then left with Tab, because the proxy list is expected to
        // change when the box loses focus.
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        typeText(box->lineEdit(), text);
        // Tab goes to whichever widget holds focus at that moment, the box's line edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QStringList proxies() const { return s->form->proxies()->stringList(); }
};

// Runs a script on the entry window once it is the active modal window; closes it
// afterwards if the script left it open, so a faulty test cannot hang.
class OnEntryForm
{
public:
    // The timer is started in the constructor, so the object must exist before the click that
    // opens the modal window; that click blocks until the window is closed.
    explicit OnEntryForm(std::function<void(TWmEntryForm*)> script) : m_script(std::move(script))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* f = qobject_cast<TWmEntryForm*>(QApplication::activeModalWidget());
            // Waits until the active modal widget is a visible, active entry window, so key events
            // typed by the script reach it.
            if (!f || !f->isVisible() || !f->isActiveWindow())
                return;
            // Stopped before the script runs, so a later tick cannot start the script a second
            // time.
            m_timer.stop();
            m_ran = true;
            m_script(f);
            if (f->isVisible()) {
                m_leftOpen = true;
                // A window the script left open is rejected and flagged, so leftOpen lets the test
                // fail instead of hanging.
                f->reject();
            }
        });
        m_timer.start(10);
    }
    bool ran() const { return m_ran; }
    bool leftOpen() const { return m_leftOpen; }

private:
    std::function<void(TWmEntryForm*)> m_script;
    QTimer m_timer;
    bool m_ran = false;
    bool m_leftOpen = false;
};

void click(QWidget* parent, const char* name)
{
    // Looks under parent by object name; a missing button fails with that name as the message.
    auto* b = parent->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Six rows with the word "zeppelin" only in one row's notes, names containing %, _ and non-ASCII
// letters, and two rows sharing the Misc category, for the search and order rows.
const QStringList kSample = {
    "Alpha news|alpha.example|News|",
    "beta tools|https://beta.example/x_y|Tools|mentions the zeppelin",
    "Café Ünter|cafe.example|Food|",
    "100% pure|pure.example|Misc|",
    "Deep pool|pool.example/eXc|Misc|",
    "snake_case|snake.example|Code|",
};

} // namespace

// Each test builds its own Session, so every test starts on a new store and main window.
class TestWebmarks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openTarget_data();
    void openTarget();
    void opening_data();
    void opening();
    void search_data();
    void search();
    void searchModeSwitchesControls();
    void entryCommands_data();
    void entryCommands();
    void entryRefusesEmptyAddress_data();
    void entryRefusesEmptyAddress();
    void entryWindowFields();
    void deleteWebmark_data();
    void deleteWebmark();
    void proxyBox();
    void nameOrder_data();
    void nameOrder();
    void olderStoreGetsTheNameOrder();
};

void TestWebmarks::openTarget_data()
{
    // completed is the result of completeWebmarkAddress; url is the encoded target, left empty
    // when refused; refusal is the expected message, empty when the address is opened.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("completed");
    // What is handed over as encoded, or the message naming the address.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("refusal");

    const QString only = "\nOnly http, https and ftp addresses are opened.";
    QTest::newRow("no scheme, proxy in front")
        << "example.org/a?b=1&c=2"
        << "http://127.0.0.1:8080/?u="
        << "http://example.org/a?b=1&c=2"
        << "http://127.0.0.1:8080/?u=http://example.org/a?b=1&c=2"
        << "";
    QTest::newRow("https kept") << "https://a.example"
                                << ""
                                << "https://a.example"
                                << "https://a.example"
                                << "";
    // Scheme and host are case-insensitive; the address carries the same meaning.
    QTest::newRow("capital letters kept") << "HTTP://A.EXAMPLE"
                                          << ""
                                          << "HTTP://A.EXAMPLE"
                                          << "http://a.example"
                                          << "";
    QTest::newRow("ftp kept, any case") << "Ftp://files.example/pub"
                                        << ""
                                        << "Ftp://files.example/pub"
                                        << "ftp://files.example/pub"
                                        << "";
    // Only a lower-case "ftp." prefix makes the address ftp; in capitals it gets http, as the next
    // row shows.
    QTest::newRow("ftp. host") << "ftp.x"
                               << ""
                               << "ftp://ftp.x"
                               << "ftp://ftp.x"
                               << "";
    QTest::newRow("FTP. in capitals is a web name") << "FTP.x"
                                                    << ""
                                                    << "http://FTP.x"
                                                    << "http://ftp.x"
                                                    << "";
    QTest::newRow("outer blanks") << "  example.org \t"
                                  << ""
                                  << "http://example.org"
                                  << "http://example.org"
                                  << "";
    QTest::newRow("blank proxy is none") << "example.org"
                                         << "   "
                                         << "http://example.org"
                                         << "http://example.org"
                                         << "";
    QTest::newRow("proxy's outer blanks") << "https://a.example"
                                          << " http://p.example/?u= "
                                          << "https://a.example"
                                          << "http://p.example/?u=https://a.example"
                                          << "";
    // The blank stays in the completed text but is encoded as %20 in the target.
    QTest::newRow("blank in the path") << "example.org/a b"
                                       << ""
                                       << "http://example.org/a b"
                                       << "http://example.org/a%20b"
                                       << "";
    QTest::newRow("blanks only") << "   "
                                 << ""
                                 << "http://"
                                 << ""
                                 << "This webmark has no address.";
    QTest::newRow("mailto kept, refused") << "mailto:ann@example.org"
                                          << ""
                                          << "mailto:ann@example.org"
                                          << ""
                                          << "Cannot open mailto:ann@example.org" + only;
    QTest::newRow("file refused") << "file:///etc/passwd"
                                  << ""
                                  << "file:///etc/passwd"
                                  << ""
                                  << "Cannot open file:///etc/passwd" + only;
    QTest::newRow("file in capitals refused") << "FILE:///etc/passwd"
                                              << ""
                                              << "FILE:///etc/passwd"
                                              << ""
                                              << "Cannot open FILE:///etc/passwd" + only;
    QTest::newRow("javascript with slashes refused")
        << "javascript://%0Aalert(1)"
        << ""
        << "javascript://%0Aalert(1)"
        << ""
        << "Cannot open javascript://%0Aalert(1)" + only;
    // Without "://" it is taken for a host name, which this is not.
    QTest::newRow("javascript refused") << "javascript:alert(1)"
                                        << ""
                                        << "http://javascript:alert(1)"
                                        << ""
                                        << "Cannot open http://javascript:alert(1)" + only;
    QTest::newRow("other scheme refused") << "svn+ssh://host/x"
                                          << ""
                                          << "svn+ssh://host/x"
                                          << ""
                                          << "Cannot open svn+ssh://host/x" + only;
    // The proxy's scheme decides the target's scheme, so a file proxy makes the whole address
    // refused.
    QTest::newRow("proxy of another scheme refused")
        << "example.org"
        << "file:///tmp/x?"
        << "http://example.org"
        << ""
        << "Cannot open file:///tmp/x?http://example.org" + only;
    // Without a scheme the proxy is simply joined in front, and the result is refused.
    QTest::newRow("proxy without a scheme refused")
        << "example.org"
        << "proxy.one:8080"
        << "http://example.org"
        << ""
        << "Cannot open proxy.one:8080http://example.org" + only;
}

void TestWebmarks::openTarget()
{
    QFETCH(QString, address);
    QFETCH(QString, proxy);
    QFETCH(QString, completed);
    QFETCH(QString, url);
    QFETCH(QString, refusal);

    QCOMPARE(completeWebmarkAddress(address), completed);
    const WebmarkTarget t = webmarkTarget(address, proxy);
    QCOMPARE(QString::fromLatin1(t.url.toEncoded()), url);
    QCOMPARE(t.refusal, refusal);
    // ok() must agree with an empty refusal in every row.
    QCOMPARE(t.ok(), refusal.isEmpty());
}

void TestWebmarks::opening_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("proxy");
    // handled lists the schemes this test registers a handler for.
    QTest::addColumn<QStringList>("handled"); // schemes the stand-in browser takes
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("boxes");

    const QStringList web{"http", "https", "ftp"};
    QTest::newRow("through the proxy")
        << "example.org/a?b=1&c=2"
        << "http://127.0.0.1:8080/?u=" << web
        << QStringList{"http://127.0.0.1:8080/?u=http://example.org/a?b=1&c=2"} << QStringList{};
    QTest::newRow("https as it is")
        << "https://a.example/p?q=1"
        << "" << web << QStringList{"https://a.example/p?q=1"} << QStringList{};
    // file is handled here, yet the address is refused before anything is handed over, so nothing
    // is opened.
    QTest::newRow("file refused") << "file:///etc/passwd"
                                  << "" << QStringList{"http", "https", "ftp", "file"}
                                  << QStringList{}
                                  << QStringList{"Cannot open file:///etc/passwd\nOnly http, "
                                                 "https and ftp addresses are opened."};
    QTest::newRow("no program for it")
        << "ftp.example.org"
        << "" << QStringList{"http"} << QStringList{}
        << QStringList{"No program is set up to show ftp://ftp.example.org"};
}

void TestWebmarks::opening()
{
    QFETCH(QString, address);
    QFETCH(QString, proxy);
    QFETCH(QStringList, handled);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, boxes);

    Session t;
    QVERIFY(t.start());
    // Both rows have an empty category and are ordered by when they were added.
    t.add({"Other|other.example||", "Target|" + address + "||"});
    // Set as edit text directly; the proxy list itself is not used here.
    t.ui().CmBxProxy->setEditText(proxy);
    Browser browser(handled);
    test::MessageRecorder shown;
    // Sorted by category, then by when they were added: the target is the second row.
    t.doubleClickRow(1);
    QCOMPARE(browser.opened, opened);
    QCOMPARE(shown.texts(), boxes);
}

void TestWebmarks::search_data()
{
    QTest::addColumn<QString>("typed");
    // order is the index chosen in WmComboBoxSort, and found lists the names the grid must show,
    // in that order.
    QTest::addColumn<int>("order"); // item of the sort list
    QTest::addColumn<QStringList>("found");

    QTest::newRow("a word only in the notes") << "zeppelin" << 2 << QStringList{"beta tools"};
    QTest::newRow("capitals find lower case") << "ZEPPELIN" << 2 << QStringList{"beta tools"};
    QTest::newRow("lower case finds capitals") << "alpha" << 2 << QStringList{"Alpha news"};
    QTest::newRow("non-ASCII, lower") << "ünter" << 2 << QStringList{"Café Ünter"};
    QTest::newRow("non-ASCII, upper") << "CAFÉ" << 2 << QStringList{"Café Ünter"};
    // Search covers the category as well: "misc" finds both Misc rows.
    QTest::newRow("category") << "misc" << 0 << QStringList{"100% pure", "Deep pool"};
    // % and _ are matched as themselves, not as patterns: "% p" finds only "100% pure" and "e_c"
    // finds only "snake_case".
    QTest::newRow("percent sign as itself") << "% p" << 0 << QStringList{"100% pure"};
    QTest::newRow("underscore as itself") << "e_c" << 0 << QStringList{"snake_case"};
    QTest::newRow("by name") << "example" << 0
                             << QStringList{"100% pure",  "Alpha news", "beta tools",
                                            "Café Ünter", "Deep pool",  "snake_case"};
    QTest::newRow("by address") << "example" << 1
                                << QStringList{"Alpha news", "Café Ünter", "beta tools",
                                               "Deep pool",  "100% pure",  "snake_case"};
    // By category: Code, Food, Misc, News, Tools; the two Misc rows keep the order they were added
    // in.
    QTest::newRow("by category") << "example" << 2
                                 << QStringList{"snake_case", "Café Ünter", "100% pure",
                                                "Deep pool",  "Alpha news", "beta tools"};
    QTest::newRow("nothing") << "xyz" << 2 << QStringList{};
}

void TestWebmarks::search()
{
    QFETCH(QString, typed);
    QFETCH(int, order);
    QFETCH(QStringList, found);

    Session t;
    QVERIFY(t.start());
    t.add(kSample);
    t.ui().WmComboBoxSort->setCurrentIndex(order);
    test::MessageRecorder boxes;
    t.search(typed);
    // A successful search, or one finding nothing, shows no box.
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(t.gridDataset(), t.dm()->WmQuery);
    QCOMPARE(t.gridNames(), found);
}

void TestWebmarks::searchModeSwitchesControls()
{
    Session t;
    QVERIFY(t.start());
    t.add(kSample);
    WebmarksPage& ui = t.ui();
    // Category is the sort selected when the tab first opens.
    QCOMPARE(ui.WmComboBoxSort->currentText(), QString("Category"));
    const QList<QWidget*> normalView = {ui.WmBtnAdd,      ui.WmBtnDelete, ui.WmBtnEdit,
                                        ui.WmBtnPrint,    ui.WmBtnImport, ui.WmBtnExport,
                                        ui.WmComboBoxSort};
    const QList<QWidget*> always = {ui.WmDBGrid, ui.WmCheckBoxSearch, ui.CmBxProxy, ui.BtnDelProxy};
    const QList<QWidget*> searchView = {ui.WmEditSearch, ui.WmBtnSearch};
    // Controls in searchView must be enabled only while searching, those in normalView only while
    // not, and those in always in both views.
    auto check = [&](bool searching) {
        for (QWidget* w : normalView + always + searchView) {
            const bool expected = searchView.contains(w)   ? searching
                                  : normalView.contains(w) ? !searching
                                                           : true;
            QVERIFY2(w->isEnabled() == expected, qPrintable(w->objectName()));
        }
    };
    check(false);
    QCOMPARE(t.gridDataset(), t.dm()->WebMarksTbl);
    QCOMPARE(t.gridNames().size(), kSample.size());

    test::MessageRecorder boxes;
    t.setSearchMode(true);
    check(true);
    // A failed QVERIFY inside the lambda returns only from the lambda, so the test checks for
    // failure here and stops.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(QApplication::focusWidget(), ui.WmEditSearch);
    QCOMPARE(t.gridDataset(), t.dm()->WmQuery);

    // Nothing to search for: told so, and back in the edit.
    ui.WmDBGrid->setFocus();
    QTest::mouseClick(ui.WmBtnSearch, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList{"Must enter something to search for!"});
    QCOMPARE(QApplication::focusWidget(), ui.WmEditSearch);

    t.search("news");
    QCOMPARE(t.gridNames(), QStringList{"Alpha news"});
    t.setSearchMode(false);
    check(false);
    // Leaving search mode clears the search text and puts the full table back in the grid.
    QCOMPARE(ui.WmEditSearch->text(), QString());
    QCOMPARE(t.gridDataset(), t.dm()->WebMarksTbl);
    QCOMPARE(t.gridNames().size(), kSample.size());
}

void TestWebmarks::entryCommands_data()
{
    // command is a tool button's object name or, when it starts with "Tray", a tray action's name;
    // after is the full stored table and grid the names the grid shows.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("search"); // run first, in the search view
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("grid");

    const QStringList two{"Ann|ann.example|A|", "Bob|bob.example|B|"};
    QTest::newRow("add") << "WmBtnAdd" << two << ""
                         << (two + QStringList{"New news|new.example|C|typed"})
                         << QStringList{"Ann", "Bob", "New news"};
    QTest::newRow("add from the tray")
        << "TrayAddWebmark" << two << "" << (two + QStringList{"New news|new.example|C|typed"})
        << QStringList{"Ann", "Bob", "New news"};
    // Added while the search for "news" is showing: the grid lists only matching rows, including
    // the new one.
    QTest::newRow("add from the tray, search view")
        << "TrayAddWebmark" << QStringList{"Old news|old.example|A|", "Bob|bob.example|B|"}
        << "news"
        << QStringList{"Old news|old.example|A|", "Bob|bob.example|B|",
                       "New news|new.example|C|typed"}
        << QStringList{"Old news", "New news"};
    // Bob is the current webmark.
    QTest::newRow("edit") << "WmBtnEdit" << two << ""
                          << QStringList{"Ann|ann.example|A|", "Bob|bob.example|B|typed"}
                          << QStringList{"Ann", "Bob"};
    // Edit on an empty table opens the window for a new webmark.
    QTest::newRow("edit adds to an empty table")
        << "WmBtnEdit" << QStringList{} << "" << QStringList{"New news|new.example|C|typed"}
        << QStringList{"New news"};
}

void TestWebmarks::entryCommands()
{
    QFETCH(QString, command);
    QFETCH(QStringList, before);
    QFETCH(QString, search);
    QFETCH(QStringList, after);
    QFETCH(QStringList, grid);

    Session t;
    QVERIFY(t.start());
    t.add(before);
    // Clicking the second row makes it current, so Edit works on that webmark.
    if (!before.isEmpty())
        t.clickRow(1);
    if (!search.isEmpty())
        t.search(search);
    test::MessageRecorder boxes;
    // A row whose table grows is an add, so the script fills every field; otherwise it checks that
    // the window shows the current row's name.
    const bool adding = after.size() > before.size();
    OnEntryForm entry([&](TWmEntryForm* f) {
        QCOMPARE(f->windowTitle(), QString("  Webmarks"));
        if (adding) {
            QCOMPARE(f->fieldEdit("URL")->text(), QString());
            typeText(f->fieldEdit("Name"), "New news");
            typeText(f->fieldEdit("URL"), "new.example");
            typeText(f->fieldEdit("Category"), "C");
        } else {
            QCOMPARE(f->fieldEdit("Name")->text(), QString("Bob"));
        }
        // Notes get "typed" in both cases; for an edit that is the only change.
        typeText(f->fieldEdit("Notes"), "typed");
        click(f, "WmEntBtnOk");
    });
    if (command.startsWith("Tray")) {
        QAction* a = trayAction(t.dm()->TrayMenu, command);
        QVERIFY(a->isEnabled());
        a->trigger();
    } else {
        QTest::mouseClick(t.ui().findChild<QToolButton*>(command), Qt::LeftButton);
    }
    QVERIFY(entry.ran());
    QVERIFY(!entry.leftOpen());
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(t.stored(), after);
    QCOMPARE(t.gridNames(), grid);
    // The grid stays on the webmark just written.
    const QModelIndex cur = t.ui().WmDBGrid->currentIndex();
    // Reads the name in the grid's current row, which must be the webmark just written.
    QCOMPARE(t.ui().WmDBGrid->model()->index(cur.row(), 0).data().toString(),
             QString(adding ? "New news" : "Bob"));
}

void TestWebmarks::entryRefusesEmptyAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
}

void TestWebmarks::entryRefusesEmptyAddress()
{
    QFETCH(QString, address);
    Session t;
    QVERIFY(t.start());
    test::MessageRecorder boxes;
    bool openAfterOk = false;
    bool addressFocused = false;
    OnEntryForm entry([&](TWmEntryForm* f) {
        typeText(f->fieldEdit("Name"), "Nameless");
        typeText(f->fieldEdit("URL"), address);
        // Focus is put on Name before OK, so a focused URL edit afterwards shows that the window
        // moved it there.
        f->fieldEdit("Name")->setFocus();
        click(f, "WmEntBtnOk");
        openAfterOk = f->isVisible();
        addressFocused = f->focusWidget() == f->fieldEdit("URL");
        // Cancel closes the window after the refusal; leftOpen confirms it did close.
        click(f, "WmEntBtnCancel");
    });
    QTest::mouseClick(t.ui().WmBtnAdd, Qt::LeftButton);
    QVERIFY(entry.ran());
    QVERIFY(!entry.leftOpen());
    QVERIFY(openAfterOk);
    QVERIFY(addressFocused);
    QCOMPARE(boxes.texts(), QStringList{"Address (URL) must have a value!"});
    QCOMPARE(boxes.boxes().first().kind, msg::Kind::Warning);
    QCOMPARE(t.stored(), QStringList());
    // The refused and then cancelled add leaves nothing stored and the table back in Browse.
    QCOMPARE(t.dm()->WebMarksTbl->state(), Dataset::State::Browse);
}

void TestWebmarks::entryWindowFields()
{
    Session t;
    QVERIFY(t.start());
    Dataset* table = t.dm()->WebMarksTbl;
    QStringList chain;
    QList<int> lengths;
    bool openAfterEnter = false;
    Dataset::State state = Dataset::State::Inactive;
    OnEntryForm entry([&](TWmEntryForm* f) {
        // Each edit takes what its field holds.
        for (const char* field : {"Name", "URL", "Category", "Notes"})
            lengths << f->fieldEdit(field)->maxLength();
        // Five Returns from Name must walk the focus through URL, Category, Notes and OK to
        // Cancel.
        f->fieldEdit("Name")->setFocus();
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            chain << QApplication::focusWidget()->objectName();
        }
        // Enter on a button presses neither of them.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        openAfterEnter = f->isVisible();
        // Read while the window is open: the table is still in Insert, since neither OK nor Cancel
        // was pressed.
        state = table->state();
    });
    QTest::mouseClick(t.ui().WmBtnAdd, Qt::LeftButton);
    QVERIFY(entry.ran());
    QList<int> sizes;
    for (const char* field : {"Name", "URL", "Category", "Notes"})
        sizes << table->def().field(field)->size;
    QCOMPARE(lengths, sizes);
    QCOMPARE(chain, (QStringList{"WmEntURL", "WmEntCategory", "WmEntNotes", "WmEntBtnOk",
                                 "WmEntBtnCancel"}));
    QVERIFY(openAfterEnter);
    QCOMPARE(state, Dataset::State::Insert);
    // Once OnEntryForm has rejected the window, the insert is dropped and nothing is stored.
    QCOMPARE(table->state(), Dataset::State::Browse);
    QCOMPARE(t.stored(), QStringList());
}

void TestWebmarks::deleteWebmark_data()
{
    QTest::addColumn<QStringList>("before");
    // "search key" searches for "ann", clicks the found row and presses Delete in the grid.
    QTest::addColumn<QString>("how"); // button, key, or key in the search view
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("after");

    const QStringList two{"Ann|ann.example|A|", "Bob O'Neil|bob.example|B|"};
    const QString prompt = "Are you sure you want to delete\nBob O'Neil ?";
    // An empty table gets a single box and no question.
    QTest::newRow("empty table") << QStringList{} << "button" << int(QMessageBox::Yes)
                                 << QStringList{"No entry to delete!"} << QStringList{};
    QTest::newRow("no") << two << "button" << int(QMessageBox::No) << QStringList{prompt} << two;
    QTest::newRow("yes") << two << "button" << int(QMessageBox::Yes) << QStringList{prompt}
                         << QStringList{two[0]};
    QTest::newRow("Delete key") << two << "key" << int(QMessageBox::Yes) << QStringList{prompt}
                                << QStringList{two[0]};
    // The found webmark is not the table's current one: the key does nothing there.
    QTest::newRow("Delete key, search view")
        << two << "search key" << int(QMessageBox::Yes) << QStringList{} << two;
}

void TestWebmarks::deleteWebmark()
{
    QFETCH(QStringList, before);
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, after);

    Session t;
    QVERIFY(t.start());
    t.add(before);
    if (!before.isEmpty())
        t.clickRow(1);
    if (how == "search key") {
        t.search("ann");
        t.clickRow(0);
    }
    QStringList texts;
    QList<msg::Buttons> buttons;
    // Records every box text and its buttons and answers with the row's button; cleared right
    // after, since the handler captures locals of this test.
    msg::setHandler([&](QWidget*, msg::Kind, const QString&, const QString& text, msg::Buttons b) {
        texts << text;
        buttons << b;
        return msg::Button(answer);
    });
    if (how == "button")
        QTest::mouseClick(t.ui().WmBtnDelete, Qt::LeftButton);
    else
        QTest::keyClick(t.ui().WmDBGrid, Qt::Key_Delete);
    msg::setHandler({});
    QCOMPARE(texts, boxes);
    // Whenever a row was asked about, the question offers exactly Yes and No.
    if (!before.isEmpty() && !boxes.isEmpty())
        QCOMPARE(buttons.first(), msg::Buttons(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(t.stored(), after);
}

void TestWebmarks::proxyBox()
{
    Session t;
    QVERIFY(t.start());
    QComboBox* box = t.ui().CmBxProxy;
    // Focus starts on the grid, so the first typeProxy really moves focus into the box.
    t.ui().WmDBGrid->setFocus();

    t.typeProxy("http://p.example/?u=");
    QCOMPARE(t.proxies(), QStringList{"http://p.example/?u="});
    // The same text typed again is not added a second time.
    t.typeProxy("http://p.example/?u=");
    QCOMPARE(t.proxies(), QStringList{"http://p.example/?u="});
    // Exactly the text: another letter case is another proxy.
    t.typeProxy("HTTP://P.EXAMPLE/?u=");
    QCOMPARE(t.proxies(), (QStringList{"http://p.example/?u=", "HTTP://P.EXAMPLE/?u="}));
    // Empty and blank entries are never added to the list.
    t.typeProxy("");
    t.typeProxy("   ");
    QCOMPARE(t.proxies(), (QStringList{"http://p.example/?u=", "HTTP://P.EXAMPLE/?u="}));

    box->setEditText("http://p.example/?u=");
    // Delete removes the entry equal to the box text, leaving the other letter case in place.
    QTest::mouseClick(t.ui().BtnDelProxy, Qt::LeftButton);
    QCOMPARE(t.proxies(), QStringList{"HTTP://P.EXAMPLE/?u="});
    // A text the list does not hold deletes nothing.
    box->setEditText("http://q.example/");
    QTest::mouseClick(t.ui().BtnDelProxy, Qt::LeftButton);
    QCOMPARE(t.proxies(), QStringList{"HTTP://P.EXAMPLE/?u="});
}

void TestWebmarks::nameOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("column"); // where the sorted values sit
    const char* const names[] = {"Name", "Address", "Category"};
    // For each order the sorted values sit in the matching column: Name 0, Address (URL) 1,
    // Category 2.
    for (int i = 0; i < 3; ++i)
        QTest::newRow(names[i]) << i << i;
}

void TestWebmarks::nameOrder()
{
    QFETCH(int, order);
    QFETCH(int, column);
    Session t;
    QVERIFY(t.start());
    // Every letter without regard to case; equal values in the order they were added.
    const QStringList values{"Zebra", "émile", "apple", "Émile"};
    QStringList rows;
    for (int i = 0; i < values.size(); ++i) {
        // Filler values n0, u0, c0 and so on fill the other columns; only the tested column holds
        // the values.
        QStringList cells{QString("n%1").arg(i), QString("u%1").arg(i), QString("c%1").arg(i), ""};
        cells[column] = values[i];
        rows << cells.join('|');
    }
    t.add(rows);
    t.ui().WmComboBoxSort->setCurrentIndex(order);
    QStringList shown;
    QAbstractItemModel* m = t.ui().WmDBGrid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        shown << m->index(r, column).data().toString();
    // "apple" before "Zebra" regardless of case, both accented names after z, and "émile" (added
    // second) before "Émile" (added fourth) because they compare equal.
    QCOMPARE(shown, (QStringList{"apple", "Zebra", "émile", "Émile"}));
}

void TestWebmarks::olderStoreGetsTheNameOrder()
{
    QTemporaryDir dir;
    const QString data = dir.path() + "/Data";
    Store::createFresh(data);
    // The index statements the schema defines for webmarks; exactly three are expected.
    const QStringList expected = Schema::table("webmarks").createIndexSql();
    QCOMPARE(expected.size(), 3);
    {
        // Opens the store under its own connection name and swaps each webmarks index for a NOCASE
        // one, leaving a store with different index definitions and one row in it.
        QSqlDatabase db = Store::open(data, "older");
        const char* const indexes[][2] = {
            {"wmname", "Name"}, {"wmaddress", "URL"}, {"wmcategory", "Category"}};
        for (const auto& index : indexes) {
            Store::exec(db, QString("DROP INDEX \"webmarks/%1\"").arg(index[0]));
            Store::exec(db, QString("CREATE INDEX \"webmarks/%1\" ON webmarks "
                                    "(%2 COLLATE NOCASE, WebMarkId)")
                                .arg(index[0], index[1]));
        }
        Store::exec(db, "INSERT INTO webmarks (Name, URL) VALUES ('émile', 'e.example')");
    }
    // Closed by name after the block, so the QSqlDatabase handle is already out of scope when its
    // connection is removed.
    Store::close("older");
    {
        QSqlDatabase db = Store::open(data, "newer");
        QSqlQuery q(db);
        // Opening again must have replaced the indexes: their stored SQL, sorted, must equal the
        // schema's statements.
        QVERIFY(q.exec("SELECT sql FROM sqlite_master WHERE type = 'index' AND "
                       "tbl_name = 'webmarks' AND sql IS NOT NULL ORDER BY name"));
        QStringList stored;
        while (q.next())
            stored << q.value(0).toString();
        QStringList want = expected;
        want.sort();
        stored.sort();
        QCOMPARE(stored, want);
        // The order is read from the index, not sorted on every read, and the rows are kept.
        QVERIFY(q.exec("EXPLAIN QUERY PLAN SELECT rowid FROM webmarks ORDER BY "
                       "Name COLLATE VUMOCASE, WebMarkId, rowid"));
        QString plan;
        while (q.next())
            plan += q.value(3).toString() + '\n';
        QVERIFY2(plan.contains("webmarks/wmname") && !plan.contains("TEMP B-TREE"),
                 qPrintable(plan));
        QVERIFY(q.exec("SELECT Name FROM webmarks"));
        QVERIFY(q.next());
        // Rebuilding the indexes keeps the row written before.
        QCOMPARE(q.value(0).toString(), QString("émile"));
    }
    Store::close("newer");
}

QTEST_MAIN(TestWebmarks)
#include "tst_webmarks.moc"
