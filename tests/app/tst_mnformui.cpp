// The main window's controls and the tray menu: names, kinds, texts and start states that
// the handlers, the translation table and accessibility tools rely on.
#include "app/mnformui.h"
#include "app/traymenu.h"
#include "calendar/calendarpage.h"
#include "contacts/contactspage.h"
#include "mail/emailpage.h"
#include "utilities/utilitiespage.h"
#include "webmarks/referencepage.h"
#include "webmarks/webmarkspage.h"
#include "words/vumorichedit.h"
#include "words/wordspage.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using vumo::MnFormUi;

// Builds the main window's client area once for all tests, with every page placed in its tab
// sheet. Most tests then look controls up by objectName, as the handlers do.
class TstMnFormUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void controls_data();
    void controls();
    void tabs_data();
    void tabs();
    void lists_data();
    void lists();
    void yearList();
    void letterTabs();
    void firstDocument();
    void hiddenAtStart();
    void uniqueNames();
    void sharedGlyphs_data();
    void sharedGlyphs();
    void fitsDefaultWindow();
    void trayMenu_data();
    void trayMenu();

private:
    // Searches all of m_client's descendants, including the pages placed in the sheets.
    QWidget* find(const QString& name) const { return m_client.findChild<QWidget*>(name); }

    // The pages are created without a parent, and addWidget in initTestCase reparents them to
    // their sheets, which puts them under this widget.
    QWidget m_client;
    MnFormUi m_ui;
    // Kept as typed pointers for tests that read members directly instead of searching by name.
    vumo::WordsPage* m_words = nullptr;
    vumo::ContactsPage* m_contacts = nullptr;
    vumo::CalendarPage* m_calendar = nullptr;
    vumo::EmailPage* m_email = nullptr;
};

// The window with every page built into its sheet, as the user finds it after opening each
// tab once.
void TstMnFormUi::initTestCase()
{
    // Fills m_client with the main window's controls; the tab sheets' layouts are used below.
    m_ui.setupUi(&m_client);
    m_words = new vumo::WordsPage;
    m_contacts = new vumo::ContactsPage;
    m_calendar = new vumo::CalendarPage;
    m_email = new vumo::EmailPage;
    const std::pair<QWidget*, QWidget*> pages[] = {{m_ui.WpTabSheet, m_words},
                                                   {m_ui.CbTabSheet, m_contacts},
                                                   {m_ui.ClTabSheet, m_calendar},
                                                   {m_ui.MlTabSheet, m_email},
                                                   {m_ui.WmTabSheet, new vumo::WebmarksPage},
                                                   {m_ui.RfTabSheet, new vumo::ReferencePage},
                                                   {m_ui.TabUtils, new vumo::UtilitiesPage}};
    // Adding a page to the sheet's layout reparents it into the sheet, so the name lookups below
    // can find it.
    for (const auto& [sheet, page] : pages)
        sheet->layout()->addWidget(page);
}

// The row tag is the control's objectName. "kind" is checked with inherits, so a subclass also
// passes; RichEdit, for example, is checked as a QTextEdit.
void TstMnFormUi::controls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");

    // A picture button has no caption and is disabled unless stated otherwise; its hint is both
    // its tooltip and its accessible name.
    auto picture = [](const char* name, const char* hint, bool enabled = false) {
        QTest::newRow(name) << QStringLiteral("QToolButton") << QString() << QString::fromUtf8(hint)
                            << enabled;
    };
    // Controls are disabled unless stated otherwise, and have an empty hint.
    auto captioned = [](const char* name, const char* kind, const char* caption,
                        const char* hint = "", bool enabled = false) {
        QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromUtf8(caption)
                            << QString::fromUtf8(hint) << enabled;
    };

    picture("MnBtnSetup", "Setup", true);
    picture("MnBtnHelp", "Help", true);
    picture("MnBtnAbout", "About Vumo Office...", true);
    // The trailing space is part of the expected tooltip, because the comparison is exact.
    picture("MnBtnExit", "Exit Vumo Office ", true);
    picture("BtnNetConnect", "Connect to Internet");
    captioned("MnComboBoxLang", "QComboBox", "English", "", true);
    captioned("MnPageControl", "QTabWidget", "", "", true);

    picture("WpBtnFileNew", "New document");
    picture("WpBtnStartLtr", "Start a new letter");
    picture("WpBtnFileSave", "Save this document");
    picture("BtnPrtPrev", "Print Preview");
    picture("WpBtnFilePrint", "Print this document");
    picture("BtnPgpEmail", "Use PGP and email this document");
    picture("WpBtnFax", "Fax this document");
    picture("WpBtnFont", "Fonts & Attributes");
    captioned("CkBoxText", "QCheckBox", "text", "plain ASCII file");
    captioned("PageControl1", "QTabWidget", "", "", true);
    captioned("RichEdit", "QTextEdit", "", "", true);
    captioned("WpStatusBar", "QStatusBar", "", "", true);
    captioned("WpStatPos", "QLabel", "Line 1 Col 1", "", true);
    captioned("WpStatDate", "QLabel", "September 30, 2000", "", true);

    picture("CbBtnAdd", "Add a new Contact");
    picture("CbBtnDelete", "Delete a Contact entry");
    picture("CbBtnPhone", "Dial this phone number");
    picture("CbBtnAddNote", "Add a new Note for this Contact");
    picture("BtnNoteEdit", "Edit this note");
    picture("BtnCoPhoneCodes", "Country Phone Codes");
    captioned("TabCtlContacts", "QTabBar", "");
    captioned("CbDBGridContacts", "QTableView", "");
    captioned("CbVertGrid", "QTableView", "");
    captioned("CbDBGridNotes", "QTableView", "");

    picture("ClBtnTaskAdd", "Add a Task");
    picture("ClBtnApptDelete", "Delete this Appointment");
    picture("ClBtnPrint", "Print tasks and appointments");
    picture("ClBtnSearch", "Begin search");
    picture("BtnYearCal", "View Yearly Calendar");
    captioned("ClCheckBoxSearch", "QCheckBox", "Search for:");
    captioned("ClEditSearch", "QLineEdit", "");
    captioned("ClCalendar", "QCalendarWidget", "");
    picture("ClBtnMonthDown", "Previous month");
    picture("ClBtnYearUp", "Next year");
    captioned("ClDBGridTasks", "QTableView", "");
    captioned("ClDBGridAppts", "QTableView", "");

    picture("MlBtnGetNewMail", "Get email");
    picture("MlBtnCancel", "Cancel mail transfer");
    picture("MlBtnContBkAdd", "Add this Email address to the Contact Book");
    // A hint may span lines; the newline must be in the tooltip exactly.
    picture("BtnAddPgpKey", "Get this email's PGP key\nand add to public key ring");
    picture("BtnEmailDomain", "List of Internet domain codes");
    picture("MlBtnFwd", "Forward");
    captioned("MlLblEmails", "QLabel", "# Emails", "", true);
    captioned("MlLblEmailsNum", "QLabel", "", "", true);
    captioned("MlTreeView", "QTreeWidget", "");
    captioned("MlDBListView", "QTreeView", "");
    captioned("MlListView2", "QListWidget", "");
    captioned("MlRichEdit", "QTextEdit", "");
    captioned("MlStatusBar", "QStatusBar", "", "", true);
    captioned("MlProgressBar", "QProgressBar", "", "", true);

    picture("WmBtnDelete", "Delete this webmark");
    picture("WmBtnSearch", "Begin the Search");
    captioned("WmLabelSort", "QLabel", "Sort by:", "", true);
    captioned("WmCheckBoxSearch", "QCheckBox", "Search For:");
    captioned("WmEditSearch", "QLineEdit", "");
    captioned("WmLabelProxy", "QLabel", "Proxy", "", true);
    captioned("CmBxProxy", "QComboBox", "");
    captioned("BtnDelProxy", "QPushButton", "Delete Proxy");
    captioned("WmDBGrid", "QTableView", "");

    captioned("GpBxRefDocs", "QGroupBox", "Reference documents", "", true);
    captioned("RfCmBxDocs", "QComboBox", "");
    picture("RfBtnDocSrch", "Display this document");
    // The leading spaces are part of the expected captions.
    captioned("BtnRefDocFile", "QPushButton", "    Add - Edit - Delete");
    captioned("GpBxSysInfo", "QGroupBox", "Computer Information", "", true);
    captioned("BtnSysInfo", "QPushButton", "    System");
    captioned("BtnVidInfo", "QPushButton", "    Video");
    captioned("GpBxSendFax", "QGroupBox", "Sent Faxes", "", true);
    captioned("BtnSentFaxLog", "QPushButton", "View Log");
    captioned("GpBxRecvFax", "QGroupBox", "Received Faxes", "", true);
    captioned("BtnViewRecvFaxes", "QPushButton", "View Faxes");

    captioned("BtnConvert", "QPushButton", "Convert  US <--> Metric");
    captioned("BtnAmort", "QPushButton", "Loan Payment Amortization", "Calculate loan payments");
    captioned("BtnZip", "QPushButton", "       Vumo Zip");
    captioned("BtnPgp", "QPushButton", "        PGP");
    captioned("BtnMix", "QPushButton", "    MixMaster files update");
    captioned("BtnNetStat", "QPushButton", "    Port Connections");
}

void TstMnFormUi::controls()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);
    // The control's name is the row's tag.
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    QWidget* w = find(name);
    QVERIFY2(w, qPrintable(name));
    // On failure, the message shows the class the control really has.
    QVERIFY2(w->inherits(kind.toLatin1().constData()), w->metaObject()->className());
    // Only buttons, labels and group boxes have their caption checked; for other kinds the caption
    // column is ignored.
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        QCOMPARE(b->text(), caption);
    else if (auto* l = qobject_cast<QLabel*>(w))
        QCOMPARE(l->text(), caption);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        QCOMPARE(g->title(), caption);
    QCOMPARE(w->toolTip(), hint);
    // A button with only a picture must still be named for screen readers.
    if (kind == QLatin1String("QToolButton"))
        QCOMPARE(w->accessibleName(), hint);
    // The enabled state at start is part of the contract, so controls that wait for a document or
    // a selection must start disabled.
    QCOMPARE(w->isEnabled(), enabled);
}

void TstMnFormUi::tabs_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::newRow("WpTabSheet") << 0 << QStringLiteral("Vumo Words");
    QTest::newRow("CbTabSheet") << 1 << QStringLiteral("Contacts");
    QTest::newRow("ClTabSheet") << 2 << QStringLiteral("Calendar");
    QTest::newRow("MlTabSheet") << 3 << QStringLiteral("Email");
    QTest::newRow("WmTabSheet") << 4 << QStringLiteral("Webmarks");
    QTest::newRow("RfTabSheet") << 5 << QStringLiteral("Reference");
    QTest::newRow("TabUtils") << 6 << QStringLiteral("Utilities");
}

void TstMnFormUi::tabs()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    // There are exactly seven main tabs; each row also checks that the sheet at its index has the
    // tag as objectName.
    QCOMPARE(m_ui.MnPageControl->count(), 7);
    QCOMPARE(m_ui.MnPageControl->widget(index)->objectName(),
             QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(m_ui.MnPageControl->tabText(index), caption);
}

void TstMnFormUi::lists_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::newRow("MnComboBoxLang") << QStringList{"Dutch",   "English",   "French",  "German",
                                                   "Italian", "Norwegian", "Spanish", "Swedish"};
    QTest::newRow("WmComboBoxSort") << QStringList{"Name", "Address", "Category"};
    QTest::newRow("ClComboBoxMonth")
        << QStringList{"January", "February", "March",     "April",   "May",      "June",
                       "July",    "August",   "September", "October", "November", "December"};
}

void TstMnFormUi::lists()
{
    QFETCH(QStringList, items);
    // A control that is missing or is not a combo box gives null here, which fails the check
    // below.
    auto* box = qobject_cast<QComboBox*>(find(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(box);
    QStringList actual;
    for (int i = 0; i < box->count(); ++i)
        actual << box->itemText(i);
    QCOMPARE(actual, items);
}

void TstMnFormUi::yearList()
{
    // The handlers map item index to year as index + 1998.
    QComboBox* years = m_calendar->ClComboBoxYear;
    QCOMPARE(years->objectName(), QStringLiteral("ClComboBoxYear"));
    // 2099 − 1998 + 1 = 102 items: index 0 is 1998 and index 101 is 2099.
    QCOMPARE(years->count(), 2099 - 1998 + 1);
    for (int i = 0; i < years->count(); ++i)
        QCOMPARE(years->itemText(i), QString::number(1998 + i));
}

void TstMnFormUi::letterTabs()
{
    QTabBar* tabs = m_contacts->TabCtlContacts;
    QCOMPARE(tabs->count(), 26);
    // 'A' + i for i from 0 to 25 gives the tabs "A" to "Z".
    for (int i = 0; i < 26; ++i)
        QCOMPARE(tabs->tabText(i), QString(QLatin1Char(char('A' + i))));
}

void TstMnFormUi::firstDocument()
{
    QCOMPARE(m_words->PageControl1->count(), 1);
    QCOMPARE(m_words->PageControl1->tabText(0), QStringLiteral("[Untitled]"));
    // The editor in the first tab must be the same widget the page keeps as RichEdit.
    QCOMPARE(m_words->PageControl1->widget(0)->findChild<QTextEdit*>(QStringLiteral("RichEdit")),
             m_words->RichEdit);
    QVERIFY(m_email->MlRichEdit->isReadOnly());
    QCOMPARE(m_calendar->ClCalendar->firstDayOfWeek(), Qt::Sunday);
}

void TstMnFormUi::hiddenAtStart()
{
    QVERIFY(m_email->MlBtnCancel->isHidden());
    QVERIFY(m_email->MlListView2->isHidden());
    // The list view must start in icon mode even while hidden.
    QCOMPARE(m_email->MlListView2->viewMode(), QListView::IconMode);
}

void TstMnFormUi::uniqueNames()
{
    // Handlers and the translation table find controls by name: a repeated name would leave
    // one of the two unreachable.
    QSet<QString> seen;
    // findChildren searches the whole tree, so controls inside every page are included.
    const auto all = m_client.findChildren<QWidget*>();
    for (QWidget* w : all) {
        const QString name = w->objectName();
        // Qt names its own parts "qt_..." and the scroll buttons of every tab bar alike.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
            qobject_cast<QTabBar*>(w->parentWidget()))
            continue;
        QVERIFY2(!seen.contains(name), qPrintable(name));
        seen.insert(name);
    }
}

void TstMnFormUi::sharedGlyphs_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("copy");
    QTest::newRow("contacts print") << "WpBtnFilePrint"
                                    << "CbBtnPrint";
    QTest::newRow("calendar print") << "WpBtnFilePrint"
                                    << "ClBtnPrint";
    QTest::newRow("mail print") << "WpBtnFilePrint"
                                << "MlBtnPrint";
    QTest::newRow("webmarks print") << "WpBtnFilePrint"
                                    << "WmBtnPrint";
    QTest::newRow("dial") << "WpBtnFax"
                          << "CbBtnPhone";
    QTest::newRow("edit note") << "CbBtnEdit"
                               << "BtnNoteEdit";
    QTest::newRow("domain codes") << "BtnCoPhoneCodes"
                                  << "BtnEmailDomain";
    QTest::newRow("received log") << "BtnSentFaxLog"
                                  << "BtnRecvFaxLog";
    QTest::newRow("received faxes") << "BtnViewSentFaxes"
                                    << "BtnViewRecvFaxes";
}

void TstMnFormUi::sharedGlyphs()
{
    QFETCH(QString, source);
    QFETCH(QString, copy);
    // A missing control or one that is not a button gives null, which fails the check below.
    auto* from = qobject_cast<QAbstractButton*>(find(source));
    auto* to = qobject_cast<QAbstractButton*>(find(copy));
    QVERIFY(from && to);
    QVERIFY(!from->icon().isNull());
    // Equal cache keys mean the copy holds the same icon data, not only a similar picture, and the
    // source must have an icon at all.
    QCOMPARE(to->icon().cacheKey(), from->icon().cacheKey());
}

void TstMnFormUi::fitsDefaultWindow()
{
    // Every tab must lay out without squeezing a control below its readable size in the
    // default window, which leaves about 800 x 520 for the client area.
    const QSize needed = m_client.minimumSizeHint();
    QVERIFY2(needed.width() <= 800, qPrintable(QString::number(needed.width())));
    QVERIFY2(needed.height() <= 520, qPrintable(QString::number(needed.height())));
}

void TstMnFormUi::trayMenu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text"); // empty: a separator
    // The order is the menu order: each row's position is its action index, and the 30 entries
    // match the count checked in trayMenu.
    const char* const items[][2] = {
        {"TrayAddContact", "Add a New Contact"},
        {"TrayAddWebmark", "Add a New WebMark"},
        {"TraySep1", ""},
        {"TrayAddTask", "Add a Calendar Task"},
        {"TrayAddAppt", "Add an Appointment"},
        {"TrayYearCal", "Yearly Calendar"},
        {"TrayPhoneCodes", "Country Phone Codes"},
        {"TraySep2", ""},
        {"AddanEmailfromClipboard1", "Add email from Clipboard"},
        {"TrayDomainCodes", "Internet Domain Codes"},
        {"TrayRefDocs", "Reference Documents"},
        {"TraySentFaxLog", "View Sent Fax Log"},
        {"TraySentFaxes", "View Sent Faxes"},
        {"TrayRecvFaxLog", "View Received Fax Log"},
        {"TrayRecvFaxes", "View Received Faxes"},
        {"TraySysInfo", "System Information"},
        {"TrayMemInfo", "Memory Information"},
        {"TrayDrvInfo", "Drives Information"},
        {"TrayVidInfo", "Video Information"},
        {"TraySep3", ""},
        {"TrayAmort", "Payment Calculator"},
        {"TrayZip", "Vumo Zip"},
        {"TrayConvert", "Convert US <--> Metric"},
        {"TrayRecvFax", "Receive a Fax"},
        {"PGPactions1", "PGP actions"},
        {"TrayWipeFile", "Secure File Delete"},
        {"MixMasterUpdate1", "MixMaster Update"},
        {"TrayNetStat", "Port Connections"},
        {"TraySep4", ""},
        {"TrayExit", "Exit"},
    };
    int index = 0;
    for (const auto& item : items)
        QTest::addRow("%d %s", index++, item[0])
            << QString::fromLatin1(item[0]) << QString::fromLatin1(item[1]);
}

void TstMnFormUi::trayMenu()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QWidget owner;
    // A fresh menu is built for each row.
    QMenu* menu = vumo::buildTrayMenu(&owner);
    QCOMPARE(menu->objectName(), QStringLiteral("TrayMenu"));
    // Thirty actions, separators included.
    QCOMPARE(menu->actions().size(), 30);

    const int index =
        QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0).toInt();
    QAction* action = menu->actions().at(index);
    QCOMPARE(action->objectName(), name);
    // Looking an action up by name must return the same action as the one at its index.
    QCOMPARE(vumo::trayAction(menu, name), action);
    // An empty expected text marks a separator, and an action with text must not be one.
    QCOMPARE(action->isSeparator(), text.isEmpty());
    if (!text.isEmpty()) {
        QCOMPARE(action->text(), text);
        // At start, only the Exit action is enabled.
        QCOMPARE(action->isEnabled(), name == QLatin1String("TrayExit"));
    }
}

QTEST_MAIN(TstMnFormUi)
#include "tst_mnformui.moc"
