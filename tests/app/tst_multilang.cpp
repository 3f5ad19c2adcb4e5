// The main window in eight languages: the table file, applying a language to a window, the
// language list, the stored language at start and in setup, and room for the longer texts.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/multilang.h"
#include "app/setupform.h"
#include "app/startup.h"
#include "contacts/contactspage.h"
#include "contacts/dialer.h"
#include "core/dataset.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "pages.h"
#include "ptyfixture.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace vumo;

namespace
{

// Keys that mark rows belonging to the control named on the nearest row above: a hint row (a
// double quote then ".Hint") carries that control's tooltip, and a ditto row (a lone double quote)
// carries its next list item or grid title.
const QString Hint = QStringLiteral("\".Hint");
const QString Ditto = QStringLiteral("\"");

// The keys of the main window's table in order; "H" stands for a hint row, "D<n>" for n ditto
// rows.
QStringList expectedKeys()
{
    // "H" expands to one hint row and "D<n>" to n ditto rows. The expanded list must match the
    // file's 173 rows key for key, because tableFileIsComplete compares the two lists whole.
    const QStringList compact = {"MnBtnSetup",
                                 "H",
                                 "MnBtnHelp",
                                 "H",
                                 "MnBtnAbout",
                                 "H",
                                 "MnBtnExit",
                                 "H",
                                 "BtnNetConnect",
                                 "H",
                                 "MnComboBoxLang",
                                 "D7",
                                 "WpTabSheet",
                                 "WpBtnFileNew",
                                 "H",
                                 "WpBtnStartLtr",
                                 "H",
                                 "WpBtnFileOpen",
                                 "H",
                                 "WpBtnFileSave",
                                 "H",
                                 "WpBtnFileClose",
                                 "H",
                                 "WpBtnPrtPreview",
                                 "H",
                                 "WpBtnFilePrint",
                                 "H",
                                 "WpBtnFileEmail",
                                 "H",
                                 "BtnFax",
                                 "H",
                                 "WpBtnReplace",
                                 "H",
                                 "WpBtnUndo",
                                 "H",
                                 "WpBtnSpellCk",
                                 "H",
                                 "WpBtnFont",
                                 "H",
                                 "CkBoxText",
                                 "H",
                                 "CbTabSheet",
                                 "CbLabelContacts",
                                 "CbBtnAdd",
                                 "H",
                                 "CbBtnDelete",
                                 "H",
                                 "CbBtnEdit",
                                 "H",
                                 "CbBtnPhone",
                                 "H",
                                 "CbBtnPrint",
                                 "H",
                                 "CbLabelNotes",
                                 "CbBtnAddNote",
                                 "H",
                                 "CbBtnNoteDelete",
                                 "H",
                                 "CbDBGridContacts",
                                 "D2",
                                 "CbVertGrid",
                                 "D7",
                                 "CbDBGridNotes",
                                 "D1",
                                 "ClTabSheet",
                                 "ClBtnTaskAdd",
                                 "H",
                                 "ClBtnTaskDelete",
                                 "H",
                                 "ClBtnApptAdd",
                                 "H",
                                 "ClBtnApptDelete",
                                 "H",
                                 "ClLabelTasks",
                                 "ClLabelAppts",
                                 "ClBtnPrint",
                                 "H",
                                 "ClBtnSearch",
                                 "H",
                                 "BtnYearCal",
                                 "H",
                                 "ClCheckBoxSearch",
                                 "ClDBGridTasks",
                                 "ClComboBoxMonth",
                                 "D11",
                                 "ClDBGridAppts",
                                 "D2",
                                 "MlBtnGetNewMail",
                                 "H",
                                 "MlBtnCancel",
                                 "H",
                                 "MlBtnPrint",
                                 "H",
                                 "MlBtnReply",
                                 "H",
                                 "MlBtnContBkAdd",
                                 "H",
                                 "MlBtnNewFolder",
                                 "H",
                                 "BtnAddEmail",
                                 "H",
                                 "WmLabelSort",
                                 "WmBtnDelete",
                                 "H",
                                 "WmBtnAdd",
                                 "H",
                                 "WmBtnPrint",
                                 "H",
                                 "WmBtnEdit",
                                 "H",
                                 "WmBtnSearch",
                                 "H",
                                 "WmComboBoxSort",
                                 "D2",
                                 "WmCheckBoxSearch",
                                 "WmDBGrid",
                                 "D3",
                                 "RfTabSheet",
                                 "GpBxRefDocs",
                                 "RfBtnDocSrch",
                                 "H",
                                 "BtnRefDocFile",
                                 "H",
                                 "GpBxSysInfo",
                                 "BtnSysInfo",
                                 "H",
                                 "BtnMemInfo",
                                 "GpBxSendFax",
                                 "BtnSentFaxLog",
                                 "BtnViewSentFaxes",
                                 "GpBxRecvFax",
                                 "BtnRecvFaxLog",
                                 "BtnViewRecvFaxes",
                                 "TabUtils",
                                 "BtnConvert",
                                 "BtnAmort",
                                 "H",
                                 "BtnRecvFax",
                                 "BtnPgpEmail",
                                 "H",
                                 "BtnDecrypt",
                                 "H",
                                 "BtnAddPgpKey",
                                 "H",
                                 "BtnEmailDomain",
                                 "H"};
    // Expands the shorthand. "D11" passes all three checks (starts with D, at most three
    // characters, digit second), so mid(1) gives "11" and QStringList(11, Ditto) adds eleven ditto
    // keys. A real key such as "Dialer" is longer than three characters and is kept as it stands.
    QStringList keys;
    for (const QString& k : compact) {
        if (k == "H")
            keys << Hint;
        else if (k.startsWith('D') && k.size() <= 3 && k[1].isDigit())
            keys << QStringList(k.mid(1).toInt(), Ditto);
        else
            keys << k;
    }
    return keys;
}

// Reads the table from the Qt resource. An unreadable resource gives an empty array rather than an
// error, and tableFileIsComplete checks for that first.
QByteArray tableFile()
{
    QFile f(":/lang/mainwindow.csv");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const LangTable& table()
{
    // Parsed once, on first use, and shared by every test after that. Strict mode throws
    // std::runtime_error on a malformed file, so a bad file fails whichever test asks first.
    static const LangTable t = readLangTable(tableFile(), CsvMode::Strict);
    return t;
}
QString key(int row)
{
    // Each row takes nine consecutive words: the key, then one text per language column. Row r's
    // key is therefore at r * 9.
    return table().words[row * 9];
}
QString text(int row, int language)
{
    // Language columns follow the header order (0 Dutch, 1 English, ... 7 Swedish). For example,
    // row 2 in German (3) is at 2 * 9 + 1 + 3 = 22.
    return table().words[row * 9 + 1 + language];
}
// The row of the n-th key equal to name.
int rowOf(const QString& name)
{
    // Returns the first row whose key equals name, or -1 when no row does. Callers add an offset
    // to reach the hint or ditto rows that follow it.
    for (int r = 0; r < table().rows(); ++r)
        if (key(r) == name)
            return r;
    return -1;
}

// The header carrying a grid's titles (the row titles of a grid on its side).
QHeaderView* titleHeader(QTableView* g)
{
    // The vertical header is used only when the horizontal one is hidden and the vertical one
    // shown. Every other mix, including both visible, falls back to the horizontal header.
    return g->horizontalHeader()->isHidden() && !g->verticalHeader()->isHidden()
               ? g->verticalHeader()
               : g->horizontalHeader();
}

// What a control shows: its caption, tab text, list items or grid titles, in order.
QStringList shown(QObject* c)
{
    // The order of the casts matters. A combo box yields all its items, not its current text, and
    // a check box falls under QAbstractButton.
    if (auto* box = qobject_cast<QComboBox*>(c)) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    if (auto* g = qobject_cast<QTableView*>(c)) {
        QHeaderView* h = titleHeader(g);
        QStringList titles;
        // Titles are read through the header's own model rather than the grid's, because a
        // translated grid may show them through a proxy while the underlying model keeps English
        // (see switching).
        for (int i = 0; i < h->count(); ++i)
            titles << h->model()->headerData(i, h->orientation()).toString();
        return titles;
    }
    if (auto* g = qobject_cast<QGroupBox*>(c))
        return {g->title()};
    if (auto* b = qobject_cast<QAbstractButton*>(c))
        return {b->text()};
    if (auto* l = qobject_cast<QLabel*>(c))
        return {l->text()};
    // A tab page's parent is the tab widget's internal QStackedWidget, whose parent is the
    // QTabWidget itself. That two-step climb is how the page's tab text is found.
    auto* w = qobject_cast<QWidget*>(c);
    auto* stack = w ? qobject_cast<QStackedWidget*>(w->parentWidget()) : nullptr;
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs)
        return {tabs->tabText(tabs->indexOf(w))};
    // Anything else, such as a plain widget outside a tab widget, shows nothing.
    return {};
}

// For every row of the table, what the window shows for it (nothing where the row names no
// control).
using Shown = QList<std::optional<QString>>;
// Mirrors the table's layout. A found control's first text fills its own row, the following ditto
// rows take its later texts, and a following hint row takes its tooltip. For example,
// MnComboBoxLang and its seven ditto rows receive the eight list items. Rows for a missing
// control, and the ditto or hint rows after it, are stepped over one at a time and stay empty.
Shown shownRows(QWidget* form)
{
    const int n = table().rows();
    Shown out(n);
    int pos = 0;
    while (pos < n) {
        QObject* c = form->findChild<QObject*>(key(pos));
        if (!c || key(pos) == Ditto || key(pos) == Hint) {
            ++pos;
            continue;
        }
        const QStringList texts = shown(c);
        // value(i, "") records an empty string when a control shows fewer texts than the table has
        // rows for it, so such a row still counts as shown.
        out[pos++] = texts.value(0, "");
        for (int i = 1; pos < n && key(pos) == Ditto; ++i)
            out[pos++] = texts.value(i, "");
        if (pos < n && key(pos) == Hint)
            out[pos++] = qobject_cast<QWidget*>(c)->toolTip();
    }
    return out;
}

// A program folder with a fresh store, and a running program on it.
struct Program {
    // Members are destroyed in reverse order, so the session in s is torn down before the
    // temporary folder under it is removed.
    QTemporaryDir dir;
    std::unique_ptr<VumoSession> s;
    // Every Program starts from a newly created store in its own folder, so tests never see each
    // other's settings.
    Program() { Store::createFresh(path() + "Data"); }
    QString path() const { return dir.path() + '/'; }
    // Writes one numbered settings line straight into the store before the program starts, using
    // its own connection named "lines".
    void setLine(int n, const QString& value)
    {
        {
            // The inner scope releases the database handle and the Settings object before the
            // named connection is closed.
            QSqlDatabase db = Store::open(path() + "Data", "lines");
            Settings st(db);
            st.load();
            st.setLine(n, value);
            st.post();
        }
        Store::close("lines");
    }
    // Starts the program; all pages built when asked.
    bool start(bool allPages = false)
    {
        // The old session is destroyed before the new one opens the same folder. This lets
        // setupStoresTheNextStart restart the program in place.
        s.reset();
        s = std::make_unique<VumoSession>(path());
        if (!s->start())
            return false;
        // Pages are otherwise built only when first needed. Asking for each one here builds them
        // all, so every control named in the table exists.
        if (allPages)
            for (int t = 0; t < MnTabCount; ++t)
                s->form->page(MnTab(t));
        return true;
    }
    void show()
    {
        s->form->show();
        // A failed QVERIFY here returns from show() only, and the calling test carries on.
        QVERIFY(QTest::qWaitForWindowExposed(s->form));
    }
    TMnForm* form() const { return s->form; }
    template <class T = QObject> T* find(const QString& name) const
    {
        return s->form->findChild<T*>(name);
    }
    // As the user picks a language from the list.
    void choose(int language)
    {
        QComboBox* box = s->form->ui.MnComboBoxLang;
        box->setCurrentIndex(language);
        // setCurrentIndex emits currentIndexChanged but never activated. activated is therefore
        // emitted by hand to take the path a user's pick takes.
        Q_EMIT box->activated(language);
    }
};

// A window of named controls standing for any owner of a translation table.
struct Owner {
    // Declared first so it exists before the controls below are given it as parent. It owns them
    // and deletes them with itself.
    QWidget w;
    QPushButton* btn = new QPushButton("b1", &w);
    QComboBox* box = new QComboBox(&w);
    QToolButton* pic = new QToolButton(&w);
    QLabel* lbl = new QLabel("l1", &w);
    Owner()
    {
        btn->setObjectName("Btn");
        box->setObjectName("Box");
        box->addItems({"i1", "j1", "k1"});
        // The last item is selected so applyingWalksTheTable can show that rewriting items leaves
        // the selection alone.
        box->setCurrentIndex(2);
        pic->setObjectName("Pic");
        // The button shows only an icon, so its empty caption row leaves no text while its hint
        // still applies.
        pic->setIcon(w.style()->standardIcon(QStyle::SP_DialogHelpButton));
        lbl->setObjectName("Lbl");
    }
};

// Three languages, the middle one the default.
QStringList ownerWords()
{
    // Four words per row: key, then languages 0 to 2. The tests expect the following: an empty
    // text falls back to the default language (Btn in language 2 gives "b1"); hint keys match in
    // any letter case; the rows for "Gone", which names no control, change nothing; and Box's
    // third item, which has no ditto row, is emptied.
    return {"%Form%",  "f0", "f1", "f2", //
            "Btn",     "b0", "b1", "",   //
            "\".HINT", "h0", "h1", "h2", //
            "Gone",    "x0", "x1", "x2", //
            "\".Hint", "g0", "g1", "g2", //
            "Box",     "i0", "i1", "i2", //
            "\"",      "j0", "j1", "j2", //
            "Pic",     "",   "",   "",   //
            "\".hint", "p0", "p1", "p2", //
            "Lbl",     "l0", "l1", "l2"};
}

// A translation step that fails on one control.
class FailingLang : public TMultiLang
{
public:
    using TMultiLang::TMultiLang;
    QString failOn;

protected:
    // pos is passed by reference, so each step moves the walk's position itself. Throwing before
    // delegating leaves the named control untouched.
    void translate(QObject* c, int& pos) override
    {
        if (c->objectName() == failOn)
            throw std::runtime_error("step failed");
        TMultiLang::translate(c, pos);
    }
};

// The text the language component shows when an index is outside its languages. Both a direct call
// and a stored start are expected to show it.
const QString RangeBox =
    QStringLiteral("Value must not be higher than\nnumber of available languages.");

} // namespace

// QtTest runs each private slot as a test, and a slot named X_data supplies the rows that X runs
// once each.
class TstMultiLang : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tableFileIsComplete();
    void tableHoldsTheGivenTexts_data();
    void tableHoldsTheGivenTexts();
    void englishIsTheWindowsOwn();
    void readerStrictAndLenient_data();
    void readerStrictAndLenient();

    void applyingWalksTheTable();
    void failingStepStopsTheWalk();
    void unknownLanguageOnlyTellsSo();
    void eventsAndInstances();

    void switching_data();
    void switching();
    void roundTripKeepsSelections();
    void refusedChangeChangesNothing();
    void titlesOutlastARefresh();
    void laterPagesFollowTheLanguage();

    void startsInTheStoredLanguage_data();
    void startsInTheStoredLanguage();
    void setupStoresTheNextStart();
    void frenchReachesDialerAndSpamWarning();

    void textsFit_data();
    void textsFit();
};

void TstMultiLang::tableFileIsComplete()
{
    const QByteArray csv = tableFile();
    QVERIFY(!csv.isEmpty());
    // The file is checked for bare line feeds only, with the exact header that fixes the column
    // order the helpers above rely on.
    QVERIFY(!csv.contains('\r'));
    QVERIFY(csv.startsWith("Key,Dutch,English,French,German,Italian,Norwegian,Spanish,Swedish\n"));
    const LangTable& t = table();
    QCOMPARE(t.languages.size(), 8);
    // 173 rows of nine words each.
    QCOMPARE(t.words.size(), 173 * 9);
    QStringList keys;
    for (int r = 0; r < t.rows(); ++r)
        keys << key(r);
    QCOMPARE(keys, expectedKeys());
    // A text in every language wherever English has one, but for the two left empty on
    // purpose; speed-button caption rows empty in every language.
    const QSet<QPair<int, int>> deliberate = {{rowOf("TabUtils"), 7}, {rowOf("MnBtnSetup") + 1, 5}};
    for (int r = 0; r < t.rows(); ++r)
        for (int l = 0; l < 8; ++l) {
            // English (column 1) decides which rows need text. For example, TabUtils in language 7
            // has English text, but its pair is listed, so an empty cell is what passes. A row
            // empty in English must be empty in every language.
            const bool expectText = !text(r, 1).isEmpty() && !deliberate.contains({r, l});
            QVERIFY2(text(r, l).isEmpty() != expectText,
                     qPrintable(QString("row %1 (%2), language %3").arg(r + 1).arg(key(r)).arg(l)));
        }
}

void TstMultiLang::tableHoldsTheGivenTexts_data()
{
    QTest::addColumn<QString>("rowKey");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QStringList>("texts");
    // offset counts rows after the key's own row. For the language list, offset i reaches the row
    // holding the i-th item; for a button, offset 1 reaches its hint row; for a grid, it selects
    // the title.
    const auto row = [](const char* tag, const char* k, int offset, const QStringList& texts) {
        QTest::newRow(tag) << QString(k) << offset << texts;
    };
    const QList<QStringList> names = {
        {"Hollands", "Dutch", "Neerlandais", "Hollandische", "Olandese", "Nederlandsk", "Holandes",
         "Hollänsk"},
        {"Engels", "English", "Anglais", "Englisch", "Inglese", "Engelsk", "Ingles", "Engelsk"},
        {"Frans", "French", "Français", "Franzosisch", "Francese", "Fransk", "Frances", "Fransk"},
        {"Duits", "German", "Allemand", "Deutsch", "Tedesco", "Tysk", "Alemana", "Tysk"},
        {"Italiaans", "Italian", "Italien", "Italienisch", "Italiano", "Italiensk", "Italiano",
         "Italiensk"},
        {"Noors", "Norwegian", "Norvegian", "Norwegisch", "Norvegese", "Norsk", "Noruego", "Norsk"},
        {"Spaans", "Spanish", "Espagnole", "Spanisch", "Spagnole", "Spaniensk", "Espanol",
         "Spaniensk"},
        {"Zweeds", "Swedish", "Suédois", "Schwedisch", "Svedese", "Svenska", "Sueco", "Svenska"}};
    // Row i lists what item i of the language list reads in each of the eight languages. The test
    // rows name the languages in Dutch, English, and so on.
    for (int i = 0; i < 8; ++i)
        row(qPrintable(QString("language name %1").arg(i)), "MnComboBoxLang", i, names[i]);
    row("WpTabSheet", "WpTabSheet", 0,
        {"Vumo Woords", "Vumo Words", "Vumo Mots", "Vumo Worts", "Vumo Parole", "Vumo Ords",
         "Vumo Palabres", "Vumo Ords"});
    row("CbTabSheet", "CbTabSheet", 0,
        {"Aansluitens", "Contacts", "Associe", "Kontakts", "Indirizzi", "Kontakts", "Direcciones",
         "Adresseras"});
    row("ClTabSheet", "ClTabSheet", 0,
        {"Kalendar", "Calendar", "Calendrier", "Kalendar", "Calendario", "Kalendar", "Calendario",
         "Kalendar"});
    row("RfTabSheet", "RfTabSheet", 0,
        {"Referentie", "Reference", "Reference", "Bedienung", "Riferimento", "Henblikk",
         "Referencia", "Avseende"});
    row("TabUtils", "TabUtils", 0,
        {"Programmeren", "Utilities", "Programmons", "Dienstprogrammen", "Programms", "Programmene",
         "Programas", ""});
    row("MnBtnHelp hint", "MnBtnHelp", 1,
        {"Helpen", "Help", "Aide", "Hilfe", "Aiuto", "Hjelpe", "Ayuda", "Hjälp"});
    row("MnBtnSetup hint", "MnBtnSetup", 1,
        {"Aanmaken", "Setup", "Configurer", "Konfigieren", "Preparare", "", "Preparer", "Rusta"});
    row("first name", "CbDBGridContacts", 0,
        {"Naam", "First Name", "Nom", "Name", "Nomare", "Forste Navn", "Nombre", "Namn"});
    row("last name", "CbDBGridContacts", 1,
        {"Naam Familie", "Last Name", "Nom de Famille", "Familie Name", "Famiglia Nomare",
         "Familie Navn", "Familia nombre", "Familj namn"});
    row("company name", "CbDBGridContacts", 2,
        {"Naam Firma", "Company Name", "Nom de Employeur", "Firma Name", "Ditta Nomare",
         "Forretning Navn", "Firma nombre", "Kompani namn"});
}

void TstMultiLang::tableHoldsTheGivenTexts()
{
    QFETCH(QString, rowKey);
    QFETCH(int, offset);
    QFETCH(QStringList, texts);
    const int r = rowOf(rowKey);
    // Stops here on a key that is not in the file, before -1 can be used as a row.
    QVERIFY(r >= 0);
    QStringList actual;
    for (int l = 0; l < 8; ++l)
        actual << text(r + offset, l);
    QCOMPARE(actual, texts);
}

// Control by control, the English column is what the window shows when built; every key
// but the two of commands this window lacks names a control.
void TstMultiLang::englishIsTheWindowsOwn()
{
    Program p;
    QVERIFY(p.start(true));
    const Shown now = shownRows(p.form());
    for (int r = 0; r < table().rows(); ++r) {
        const QString k = key(r);
        if (k == Ditto || k == Hint)
            continue;
        // The table names two commands this window does not have. Each other control key must
        // resolve to something shown, and these two must not.
        const bool absent = k == "WpBtnPrtPreview" || k == "BtnFax";
        QVERIFY2(now[r].has_value() != absent, qPrintable(k));
    }
    // Every row that resolved, including ditto and hint rows, must read exactly as the English
    // column does straight after the build.
    for (int r = 0; r < table().rows(); ++r)
        if (now[r])
            QVERIFY2(*now[r] == text(r, lang::English),
                     qPrintable(QString("row %1 (%2): shown '%3', table '%4'")
                                    .arg(r + 1)
                                    .arg(key(r), *now[r], text(r, lang::English))));
}

void TstMultiLang::readerStrictAndLenient_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("strictError"); // empty: reads
    QTest::addColumn<QStringList>("lenientWords");
    const QByteArray head = "Key,A,B\n";
    // Covers CSV quoting: doubled quotes inside quotes stand for one quote mark, so four quote
    // marks make a lone-quote ditto key. A quoted field keeps its commas, leading blanks and line
    // breaks, and a trailing comma yields an empty last field.
    QTest::newRow("quoted keys, blanks, a line break")
        << head + "Btn,,x\n\"\"\"\",\"  a, b\",\"two\nlines\"\n\"\"\".Hint\",\"say \"\"hi\"\"\",\n"
        << QString()
        << QStringList{"Btn", "", "x", "\"", "  a, b", "two\nlines", "\".Hint", "say \"hi\"", ""};
    // Strict reading rejects the whole file at the first bad line. The lenient lists show it
    // dropping just that line ("a field short", "a stray quote mark") or everything from an open
    // quote to the end ("a quote left open").
    QTest::newRow("a field short") << head + "Btn,a,b\nLbl,a\nBox,c,d\n"
                                   << "line 3" << QStringList{"Btn", "a", "b", "Box", "c", "d"};
    QTest::newRow("a stray quote mark") << head + "Btn,a\"b,c\nBox,c,d\n"
                                        << "line 2" << QStringList{"Box", "c", "d"};
    QTest::newRow("a quote left open") << head + "Btn,a,b\nBox,\"c,d\n"
                                       << "line 3" << QStringList{"Btn", "a", "b"};
    // Without the expected header, even the first line is an error, and lenient reading yields
    // nothing.
    QTest::newRow("no header") << QByteArray("Btn,a,b\n") << "line 1" << QStringList();
}

void TstMultiLang::readerStrictAndLenient()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, strictError);
    QFETCH(QStringList, lenientWords);
    QString error;
    QStringList strictWords;
    try {
        strictWords = readLangTable(csv, CsvMode::Strict).words;
    } catch (const std::runtime_error& e) {
        // Strict errors begin with "line N:", which is what the comparison below checks.
        error = QString::fromUtf8(e.what());
    }
    if (strictError.isEmpty())
        QCOMPARE(strictWords, lenientWords);
    else
        QVERIFY2(error.startsWith(strictError + ":"), qPrintable(error));
    // Lenient reading is expected to log a warning starting "Language table" for each bad input,
    // and declaring it here keeps that warning from counting against the test.
    if (!strictError.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Language table"));
    QCOMPARE(readLangTable(csv, CsvMode::Lenient).words, lenientWords);
}

void TstMultiLang::applyingWalksTheTable()
{
    Owner o;
    TMultiLang ml(&o.w);
    // Three languages must be set before Words is filled, since rows of ownerWords are four words
    // long.
    ml.setLanguages(3);
    ml.Words = ownerWords();
    // Rewriting the box's items must not move its selection, so this signal is expected never to
    // fire.
    QSignalSpy boxChanged(o.box, &QComboBox::currentIndexChanged);

    ml.setActiveLanguage(2);
    QCOMPARE(ml.ActiveLanguage(), 2);
    QCOMPARE(o.w.windowTitle(), QString("f2"));
    QCOMPARE(o.btn->text(), QString("b1")); // empty: the default language's
    QCOMPARE(o.btn->toolTip(), QString("h2"));
    QCOMPARE(shown(o.box), (QStringList{"i2", "j2", ""}));
    QCOMPARE(o.box->currentIndex(), 2);
    QCOMPARE(boxChanged.count(), 0);
    QCOMPARE(o.pic->text(), QString());
    QCOMPARE(o.pic->toolTip(), QString("p2"));
    // A hint also becomes the accessible name, which matters most for controls without a caption,
    // like this icon button.
    QCOMPARE(o.pic->accessibleName(), QString("p2"));
    QCOMPARE(o.lbl->text(), QString("l2"));
    // The hint row of a control that is not there changed nothing.
    QVERIFY(!o.w.findChild<QWidget*>("Gone"));

    ml.setDefaultEnabled(false);
    // Turning the default off reapplies the active language at once. Btn's empty language-2
    // caption then shows as empty instead of falling back to "b1".
    QCOMPARE(o.btn->text(), QString());
    ml.setActiveLanguage(0);
    QCOMPARE(o.btn->text(), QString("b0"));
    QCOMPARE(o.lbl->text(), QString("l0"));
}

void TstMultiLang::failingStepStopsTheWalk()
{
    Owner o;
    FailingLang ml(&o.w);
    ml.setLanguages(3);
    ml.Words = ownerWords();
    ml.failOn = "Box";
    // The walk is expected to log the failure naming row 6, counted from 1 (the Box row), and not
    // let the exception out of setActiveLanguage.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("row 6 \\(Box\\): step failed"));
    ml.setActiveLanguage(0);
    // Btn, ahead of Box, was already switched. Box keeps all three original items, and Lbl, after
    // it, is never reached.
    QCOMPARE(o.btn->text(), QString("b0"));
    QCOMPARE(shown(o.box), (QStringList{"i1", "j1", "k1"}));
    QCOMPARE(o.lbl->text(), QString("l1"));
}

void TstMultiLang::unknownLanguageOnlyTellsSo()
{
    Owner o;
    TMultiLang ml(&o.w);
    ml.setLanguages(3);
    ml.Words = ownerWords();
    bool asked = false;
    ml.BeforeLanguageChange = [&](TBaseMultiLang*, int, bool&) { asked = true; };
    QList<std::tuple<msg::Kind, QString, msg::Buttons>> boxes;
    // Message boxes go to this recorder instead of appearing, and each answers Cancel.
    msg::setHandler([&](QWidget*, msg::Kind k, const QString&, const QString& t, msg::Buttons b) {
        boxes.append({k, t, b});
        return QMessageBox::Cancel;
    });
    // One past the last of three languages, a large value, and a negative one. Each is expected to
    // raise the same information box.
    for (int index : {3, 255, -1})
        ml.setActiveLanguage(index);
    // Restores the normal handler, so later tests show real boxes.
    msg::setHandler({});
    QCOMPARE(boxes.size(), 3);
    for (const auto& [kind, text, buttons] : boxes) {
        QCOMPARE(kind, msg::Kind::Information);
        QCOMPARE(text, RangeBox);
        QCOMPARE(buttons, msg::Buttons(QMessageBox::Cancel));
    }
    // An out-of-range index is rejected before the change is even offered to BeforeLanguageChange.
    QVERIFY(!asked);
    QCOMPARE(ml.ActiveLanguage(), lang::English);
    QCOMPARE(o.btn->text(), QString("b1"));
    // Nothing was applied, not even the default language, since the form row would have set the
    // title.
    QCOMPARE(o.w.windowTitle(), QString());
}

void TstMultiLang::eventsAndInstances()
{
    Owner o;
    // Each language component registers itself on creation, so counting before and after tells
    // whether this one was added.
    const qsizetype before = TBaseMultiLang::instances().size();
    auto* ml = new TMultiLang(&o.w);
    QCOMPARE(TBaseMultiLang::instances().size(), before + 1);
    QCOMPARE(TBaseMultiLang::instances().last(), ml);
    // Defaults of a new component: one language, English as default, fallback on, and no excluded
    // controls.
    QCOMPARE(ml->Languages(), 1);
    QCOMPARE(ml->DefaultLanguage(), lang::English);
    QVERIFY(ml->DefaultEnabled());
    QVERIFY(ml->DoNot.isEmpty());
    ml->setLanguages(3);
    ml->Words = ownerWords();
    QList<int> after;
    ml->AfterLanguageChanged = [&](TBaseMultiLang* s, int i) {
        QCOMPARE(s, ml);
        after << i;
    };
    // Refuses language 0 only. The button then keeps its built caption, and AfterLanguageChanged
    // hears only of the accepted change to 2.
    ml->BeforeLanguageChange = [](TBaseMultiLang*, int i, bool& allow) { allow = i != 0; };
    ml->setActiveLanguage(0);
    QCOMPARE(o.btn->text(), QString("b1"));
    ml->setActiveLanguage(2);
    QCOMPARE(after, QList<int>{2});
    QCOMPARE(o.lbl->text(), QString("l2"));
    // Deleting the component removes it from the registry.
    delete ml;
    QCOMPARE(TBaseMultiLang::instances().size(), before);
}

void TstMultiLang::switching_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("what"); // "text", "hint", "name" (accessible) or an item number
    QTest::addColumn<QString>("expected");
    QTest::newRow("German Contacts tab") << lang::German << "CbTabSheet"
                                         << "text"
                                         << "Kontakts";
    QTest::newRow("German Help hint") << lang::German << "MnBtnHelp"
                                      << "hint"
                                      << "Hilfe";
    QTest::newRow("German Help spoken") << lang::German << "MnBtnHelp"
                                        << "name"
                                        << "Hilfe";
    // MlTabSheet and WmTabSheet have no row in the table, so in German they keep the texts they
    // were built with.
    QTest::newRow("German Email tab") << lang::German << "MlTabSheet"
                                      << "text"
                                      << "Email";
    QTest::newRow("German Webmarks tab") << lang::German << "WmTabSheet"
                                         << "text"
                                         << "Webmarks";
    // Swedish has no text for this tab, so the English one is expected.
    QTest::newRow("Swedish Utilities tab") << lang::Swedish << "TabUtils"
                                           << "text"
                                           << "Utilities";
    // Norwegian leaves this hint empty, so the English one is expected.
    QTest::newRow("Norwegian Setup hint") << lang::Norwegian << "MnBtnSetup"
                                          << "hint"
                                          << "Setup";
    QTest::newRow("French language list") << lang::French << "MnComboBoxLang"
                                          << "3"
                                          << "Allemand";
    QTest::newRow("German grid title") << lang::German << "CbDBGridContacts"
                                       << "1"
                                       << "Familie Name";
    QTest::newRow("Spanish row title") << lang::Spanish << "CbVertGrid"
                                       << "0"
                                       << "Dirección 1";
    // CbVertGrid has eight rows in the table (its key and seven ditto rows). The ninth title,
    // index 8, is expected to stay as built.
    QTest::newRow("Spanish ninth row title") << lang::Spanish << "CbVertGrid"
                                             << "8"
                                             << "Notes";
    QTest::newRow("Italian month") << lang::Italian << "ClComboBoxMonth"
                                   << "1"
                                   << "febbraio";
    QTest::newRow("Dutch group box") << lang::Dutch << "GpBxSysInfo"
                                     << "text"
                                     << "Computergegevens";
    // Leading blanks in a text are kept, not trimmed.
    QTest::newRow("Dutch blanks kept") << lang::Dutch << "BtnSysInfo"
                                       << "text"
                                       << "    Systeem";
    QTest::newRow("French check box") << lang::French << "CkBoxText"
                                      << "text" << text(rowOf("CkBoxText"), lang::French);
}

void TstMultiLang::switching()
{
    QFETCH(int, language);
    QFETCH(QString, name);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    Program p;
    QVERIFY(p.start(true));
    // Any message box raised while switching is recorded, and none is expected.
    test::MessageRecorder boxes;
    p.choose(language);
    QCOMPARE(p.form()->MultiLang->ActiveLanguage(), language);
    auto* c = p.find<QWidget>(name);
    QVERIFY(c);
    QString actual;
    // what picks the text to compare: "text" is the first shown text, "hint" the tooltip, "name"
    // the accessible name, and a number the item or title at that index.
    if (what == "text")
        actual = shown(c).value(0);
    else if (what == "hint")
        actual = c->toolTip();
    else if (what == "name")
        actual = c->accessibleName();
    else
        actual = shown(c).value(what.toInt());
    QCOMPARE(actual, expected);
    QVERIFY(boxes.boxes().isEmpty());
    // The models the grids share keep their own titles for the other windows.
    auto* grid = p.find<QTableView>("CbDBGridContacts");
    auto* shared = qobject_cast<QAbstractProxyModel*>(grid->horizontalHeader()->model());
    QAbstractItemModel* model = grid->model();
    // The grid's own model still answers "Last Name" in every language.
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("Last Name"));
    // Outside English, the header shows titles through a proxy over that model, which keeps the
    // translation away from other windows that share it.
    if (language != lang::English)
        QVERIFY(shared && shared->sourceModel() == model);
}

// Through all eight languages and back: every text as it started, the selections of the
// lists untouched and their handlers silent.
void TstMultiLang::roundTripKeepsSelections()
{
    Program p;
    QVERIFY(p.start(true));
    auto* month = p.find<QComboBox>("ClComboBoxMonth");
    auto* sort = p.find<QComboBox>("WmComboBoxSort");
    // Selections are made before the spies exist, so only changes caused by switching are counted.
    month->setCurrentIndex(4);
    sort->setCurrentIndex(2);
    const Shown start = shownRows(p.form());
    QSignalSpy monthSpy(month, &QComboBox::currentIndexChanged);
    QSignalSpy sortSpy(sort, &QComboBox::currentIndexChanged);
    // Ends on English (1), so the final state can be compared with the state at the start.
    for (int language : {0, 2, 3, 4, 5, 6, 7, 1}) {
        p.choose(language);
        const Shown now = shownRows(p.form());
        for (int r = 0; r < table().rows(); ++r)
            if (now[r])
                QCOMPARE(*now[r], text(r, language).isEmpty() ? text(r, 1) : text(r, language));
        // The language list itself shows the language just chosen.
        QCOMPARE(p.form()->ui.MnComboBoxLang->currentIndex(), language);
        QCOMPARE(month->currentIndex(), 4);
        QCOMPARE(sort->currentIndex(), 2);
    }
    QCOMPARE(monthSpy.count(), 0);
    QCOMPARE(sortSpy.count(), 0);
    QVERIFY(shownRows(p.form()) == start);
}

void TstMultiLang::refusedChangeChangesNothing()
{
    Program p;
    QVERIFY(p.start(true));
    const Shown start = shownRows(p.form());
    // Refuses every change, so choosing German must leave both the active language and every shown
    // text as they were.
    p.form()->MultiLang->BeforeLanguageChange = [](TBaseMultiLang*, int, bool& allow) {
        allow = false;
    };
    p.choose(lang::German);
    QCOMPARE(p.form()->MultiLang->ActiveLanguage(), lang::English);
    QVERIFY(shownRows(p.form()) == start);
}

// The grid's titles and the room made for them outlast a new reading of its table.
void TstMultiLang::titlesOutlastARefresh()
{
    Program p;
    QVERIFY(p.start(true));
    auto* grid = p.find<QTableView>("CbDBGridContacts");
    // Width before switching, against which the French title's room is measured.
    const int englishWidth = grid->columnWidth(1);
    p.choose(lang::French);
    const QString title = text(rowOf("CbDBGridContacts") + 1, lang::French);
    QCOMPARE(shown(grid).value(1), title);
    const int frenchWidth = grid->columnWidth(1);
    // The column may grow but never shrink, and must be wider than the French title's own width in
    // the header font.
    QVERIFY(frenchWidth >= englishWidth);
    QVERIFY(frenchWidth > grid->horizontalHeader()->fontMetrics().horizontalAdvance(title));
    const int firstWidth = grid->columnWidth(0);
    // Rereading the contacts table must not bring back the model's English titles or undo the
    // widths set for the French ones.
    p.s->dm->CbContTbl->refresh();
    QCOMPARE(shown(grid).value(1), title);
    QCOMPARE(grid->columnWidth(1), frenchWidth);
    QCOMPARE(grid->columnWidth(0), firstWidth);
}

void TstMultiLang::laterPagesFollowTheLanguage()
{
    Program p;
    // Started without building the pages, so the switch happens before the contacts page exists.
    QVERIFY(p.start());
    p.choose(lang::German);
    // Switching builds no page.
    for (MnTab t : {MnTab::Contacts, MnTab::Calendar, MnTab::Utilities})
        QVERIFY(!p.form()->isPageBuilt(t));
    // The tab text belongs to the main tab widget, so it changes even though the page behind it is
    // not built.
    QCOMPARE(shown(p.find("CbTabSheet")).value(0), QString("Kontakts"));
    // Building the page now has to give its controls German texts: the Add button's hint row and
    // the first grid title.
    showPage<ContactsPage>(p.form());
    const int r = rowOf("CbBtnAdd") + 1;
    QCOMPARE(p.find<QWidget>("CbBtnAdd")->toolTip(), text(r, lang::German));
    QCOMPARE(shown(p.find("CbDBGridContacts")).value(0), QString("Name"));
}

void TstMultiLang::startsInTheStoredLanguage_data()
{
    QTest::addColumn<QString>("line9");
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<QString>("contactsTab");
    QTest::addColumn<QString>("box"); // empty: none
    QTest::newRow("German") << "3" << 3 << "Kontakts" << QString();
    QTest::newRow("Swedish") << "7" << 7 << "Adresseras" << QString();
    // A value that is not a number keeps English and is expected to raise an error box with this
    // text.
    QTest::newRow("not a number") << "x" << 1 << "Contacts"
                                  << "'x' is not a valid integer value";
    // 9 is past the last language (7). The list is expected to end with no selection, the window
    // in English, and the range box shown.
    QTest::newRow("out of range") << "9" << -1 << "Contacts" << RangeBox;
}

void TstMultiLang::startsInTheStoredLanguage()
{
    QFETCH(QString, line9);
    QFETCH(int, listIndex);
    QFETCH(QString, contactsTab);
    QFETCH(QString, box);
    Program p;
    p.setLine(9, line9);
    // Answers every box with Cancel, so start and show never wait on a user.
    test::MessageRecorder boxes(QMessageBox::Cancel);
    QVERIFY(p.start());
    // The settings dialog checks its lines as it is created; the window speaks on show.
    boxes.clear();
    // Built in English, not in the stored language nor any other.
    QCOMPARE(shown(p.find("CbTabSheet")).value(0), QString("Contacts"));
    // The stored language takes effect only once the window is shown.
    p.show();
    QCOMPARE(boxes.texts(), box.isEmpty() ? QStringList() : QStringList{box});
    if (!box.isEmpty())
        QCOMPARE(boxes.boxes().first().kind,
                 line9 == "x" ? msg::Kind::Error : msg::Kind::Information);
    QCOMPARE(p.form()->ui.MnComboBoxLang->currentIndex(), listIndex);
    QCOMPARE(shown(p.find("CbTabSheet")).value(0), contactsTab);
    showPage<ContactsPage>(p.form());
    QCOMPARE(shown(p.find("CbLabelContacts")).value(0),
             text(rowOf("CbLabelContacts"), listIndex == 3 || listIndex == 7 ? listIndex : 1));
}

void TstMultiLang::setupStoresTheNextStart()
{
    Program p;
    // Stored as English, so a later change to German is visible in the settings.
    p.setLine(9, "1");
    test::MessageRecorder boxes;
    QVERIFY(p.start());
    p.show();
    TSetupForm* setup = p.s->setup;
    // openDialog runs until the dialog closes. The zero-delay timer therefore acts from inside the
    // dialog's own event loop, setting the language and clicking the named button.
    const auto run = [setup](const std::function<void(QComboBox*)>& during, const char* button) {
        QTimer::singleShot(0, setup, [=] {
            during(setup->findChild<QComboBox*>("CmBxLanguage"));
            setup->findChild<QPushButton*>(button)->click();
        });
        // After ten seconds, a dialog still open is closed with -1, so a missed button cannot hang
        // the run.
        QTimer::singleShot(10000, setup, [setup] {
            if (setup->isVisible())
                setup->done(-1);
        });
        return setup->openDialog();
    };
    QString lineWhileOpen;
    QCOMPARE(run(
                 [&](QComboBox* box) {
                     box->setCurrentIndex(lang::German);
                     // Read while the dialog is still open: the stored line already reads German
                     // ("3") at that point.
                     lineWhileOpen = p.s->dm->settings()->line(9);
                 },
                 "SetupCancelBtn"),
             int(QDialog::Rejected));
    QCOMPARE(lineWhileOpen, QString("3"));
    // Cancel puts the stored line back to English ("1").
    QCOMPARE(p.s->dm->settings()->line(9), QString("1"));
    QCOMPARE(run([](QComboBox* box) { box->setCurrentIndex(lang::German); }, "SetupOkBtn"),
             int(QDialog::Accepted));
    QCOMPARE(p.s->dm->settings()->line(9), QString("3"));
    // The running window keeps its language; the next start takes the stored one.
    QCOMPARE(p.form()->MultiLang->ActiveLanguage(), lang::English);
    QCOMPARE(shown(p.find("CbTabSheet")).value(0), QString("Contacts"));
    p.form()->close();
    // Closing and starting again builds a new session on the same store, which now reads German at
    // start.
    QVERIFY(p.start());
    p.show();
    QCOMPARE(shown(p.find("CbTabSheet")).value(0), QString("Kontakts"));
    QVERIFY(boxes.boxes().isEmpty());
}

// Texts chosen by the language list's index follow a switch when next used.
void TstMultiLang::frenchReachesDialerAndSpamWarning()
{
    test::Pty pty;
    QVERIFY(!pty.slave.isEmpty());
    // Points the program's four serial ports at the pseudo-terminal (port 1) and at a path that
    // does not exist (ports 2 to 4).
    for (int port = 1; port <= 4; ++port)
        qputenv(QByteArray("VUMO_COM" + QByteArray::number(port)).constData(),
                port == 1 ? pty.slave.toLocal8Bit() : QByteArray("/nonexistent/vumo-tty"));
    Program p;
    p.setLine(6, "0");
    p.setLine(7, "0");
    QVERIFY(p.start());
    Dataset* c = p.s->dm->CbContTbl;
    // Creates one contact with a phone number, so the phone button has a number to dial.
    c->append();
    c->setField("RecordNumber", 1);
    c->setField("LastName", "Smith");
    c->setField("PhoneNumber", "0145");
    QVERIFY(c->post());
    showPage<ContactsPage>(p.form());
    // French is chosen after the contacts page exists. The dialer's text must still come out in
    // French, since it is picked when the dialer is next used.
    p.choose(lang::French);

    test::MessageRecorder boxes;
    QSignalSpy done(p.form()->findChild<Dialer*>("Dialer1"), &Dialer::finished);
    QTest::mouseClick(p.find<QToolButton>("CbBtnPhone"), Qt::LeftButton);
    // Waits up to five seconds for the dialer to finish before checking which message it raised.
    QVERIFY(done.wait(5000));
    QCOMPARE(boxes.texts(), QStringList{"Prenez le telephone"});

    // The setup window is built only after the switch, and its warning label is expected in
    // French, including the CR/LF line break and leading blanks.
    p.s->setup->ensureBuilt();
    p.s->setup->show();
    QCOMPARE(p.s->setup->findChild<QLabel*>("LblSpamWarning")->text(),
             QString("           Important!  Plaire lire la information aux la\r\n"
                     "       Aident fichier avant making Spam Filtre entrées."));
    p.s->setup->hide();
}

void TstMultiLang::textsFit_data()
{
    QTest::addColumn<int>("language");
    // Each row is tagged with the language's name as the file's header gives it.
    for (int l = 0; l < 8; ++l)
        QTest::newRow(qPrintable(table().languages[l])) << l;
}

// Every text has room in its control at the window's designed size and the default font.
void TstMultiLang::textsFit()
{
    QFETCH(int, language);
    Program p;
    QVERIFY(p.start(true));
    // Leaves any maximized state so the resize gives the window's designed size in every run.
    p.form()->setWindowState(Qt::WindowNoState);
    p.form()->resize(800, 580);
    p.show();
    p.choose(language);
    QSet<QString> clipped;
    for (int t = 0; t < MnTabCount; ++t) {
        // Only the current tab's controls are visible, so each tab is shown in turn and its
        // pending events run before anything is measured.
        p.form()->showTab(MnTab(t));
        QApplication::processEvents();
        for (int r = 0; r < table().rows(); ++r) {
            QObject* o = p.form()->findChild<QObject*>(key(r));
            auto* w = qobject_cast<QWidget*>(o);
            // isVisibleTo skips controls on other tabs. A control on every tab is measured each
            // time, but the set reports it only once.
            if (!w || key(r) == Ditto || key(r) == Hint || !w->isVisibleTo(p.form()))
                continue;
            const QFontMetrics fm = w->fontMetrics();
            const auto need = [&](const QString& s, int room) {
                if (fm.horizontalAdvance(s) > room)
                    clipped << QString("%1 '%2' needs %3, has %4")
                                   .arg(key(r), s)
                                   .arg(fm.horizontalAdvance(s))
                                   .arg(room);
            };
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                // Buttons are compared with their size hint, which counts icon and padding as well
                // as the caption.
                if (!b->text().isEmpty() && b->width() < b->sizeHint().width())
                    clipped << QString("%1 '%2' needs %3, has %4")
                                   .arg(key(r), b->text())
                                   .arg(b->sizeHint().width())
                                   .arg(b->width());
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                need(l->text(), l->contentsRect().width());
            } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                // The 16 pixels leave room for the group box frame on both sides.
                need(g->title(), g->width() - 16);
            } else if (auto* box = qobject_cast<QComboBox*>(w)) {
                QStyleOptionComboBox opt;
                opt.initFrom(box);
                // For a combo box, only the edit field's width is available to items, not the
                // arrow, and each item must fit there.
                const int room = box->style()
                                     ->subControlRect(QStyle::CC_ComboBox, &opt,
                                                      QStyle::SC_ComboBoxEditField, box)
                                     .width();
                for (const QString& item : shown(box))
                    need(item, room);
            } else if (auto* g = qobject_cast<QTableView*>(w)) {
                QHeaderView* h = titleHeader(g);
                const QStringList titles = shown(g);
                for (int i = 0; i < titles.size(); ++i)
                    need(titles[i],
                         (h->orientation() == Qt::Horizontal ? h->sectionSize(i) : h->width()) - 8);
            }
        }
    }
    // Tab captions are checked at the end, against the rectangles the tab bar gives them.
    QTabBar* tabs = p.form()->ui.MnPageControl->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)) > tabs->tabRect(i).width())
            clipped << "tab " + tabs->tabText(i);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.values().join('\n')));
}

// Creates the application object and runs every test slot. The generated moc file is included
// because the test class is declared in this file.
QTEST_MAIN(TstMultiLang)
#include "tst_multilang.moc"
