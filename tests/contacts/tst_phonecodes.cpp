// The country codes window: its fixed list, the order it opens in, sorting by a click on a
// column header, its place beside the main window, and the two ways to open it.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "app/traymenu.h"
#include "contacts/contactspage.h"
#include "contacts/cophonecodes.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "pages.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace vumo;

namespace
{

// Texts of one column, top to bottom in the current display order.
QStringList column(const QTreeWidget* list, int col)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(col);
    return out;
}

// Clicks the middle of a header section in viewport coordinates, as a user would.
// sectionViewportPosition already accounts for scrolling.
void clickHeader(QTreeWidget* list, int col)
{
    QHeaderView* h = list->header();
    const QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TstPhoneCodes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedList();
    void opensSortedByCode();
    void headerClicks_data();
    void headerClicks();
    void placement_data();
    void placement();
    void opensFromTheMainWindow_data();
    void opensFromTheMainWindow();
};

void TstPhoneCodes::storedList()
{
    // Checked directly, without any window.
    const auto& codes = phoneCodes();
    QCOMPARE(int(codes.size()), 151);
    // Codes other than North American ones are right-aligned in 8 characters. Equal lengths make
    // string order match numeric order among them, e.g. "       1" sorts before "    4175".
    const QRegularExpression padded(QStringLiteral("^ *[1-9][0-9]*$"));
    // North American codes are "1-" plus three digits and are not padded.
    const QRegularExpression nanp(QStringLiteral("^1-[0-9]{3}$"));
    int nanpRows = 0;
    for (const PhoneCode& c : codes) {
        if (nanp.match(c.code).hasMatch()) {
            ++nanpRows;
            continue;
        }
        // The code is printed on failure so the bad entry is named.
        QVERIFY2(padded.match(c.code).hasMatch() && c.code.size() == 8, qPrintable(c.code));
    }
    QCOMPARE(nanpRows, 20);
    // The three countries sharing code 7, in the order stored.
    QCOMPARE(codes[1].country, QString("Georgia"));
    QCOMPARE(codes[2].country, QString("Russia"));
    QCOMPARE(codes[3].country, QString("Ukraine"));
    QCOMPARE(codes.front().code, QString("       1"));
    // The padded code and the country joined, checked at index 130.
    QCOMPARE(codes[130].code + codes[130].country, QString("    4175Liechtenstein"));
    QCOMPARE(codes.back().code + codes.back().country, QString("1-876Jamaica"));
}

void TstPhoneCodes::opensSortedByCode()
{
    TCoPhoneCodesForm form;
    QCOMPARE(form.windowTitle(), QString("  Country Phone Codes"));
    auto* list = form.findChild<QTreeWidget*>("PhoneCodes");
    QVERIFY(list);
    QCOMPARE(list->headerItem()->text(0), QString("Code"));
    QCOMPARE(list->headerItem()->text(1), QString("Country"));
    QCOMPARE(list->topLevelItemCount(), 151);
    const QStringList codes = column(list, 0);
    // Compared as strings. Padded codes begin with spaces, so they all sort before the "1-" codes.
    for (int i = 1; i < codes.size(); ++i)
        QVERIFY2(codes[i - 1] <= codes[i], qPrintable(codes[i - 1] + " > " + codes[i]));
    // "       1" is the smallest code, so its country comes first.
    QCOMPARE(column(list, 1).first(), QString("United States"));
    // Padded codes in numeric order, then the unpadded North American ones.
    QCOMPARE(codes.indexOf("    4175"), 130);
    QCOMPARE(codes[131], QString("1-242"));
    QVERIFY(form.findChild<QPushButton*>("BtnOK"));
}

void TstPhoneCodes::headerClicks_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("firstCountry");

    // The list opens ascending by Code, so a first click on Code reverses it. A first click on
    // Country sorts ascending.
    QTest::newRow("Code: first click reverses") << QList<int>{0} << 0 << true << "Jamaica";
    QTest::newRow("Code twice") << QList<int>{0, 0} << 0 << false << "United States";
    QTest::newRow("Country") << QList<int>{1} << 1 << false << "Albania";
    QTest::newRow("Country twice") << QList<int>{1, 1} << 1 << true << "Zimbabwe";
    QTest::newRow("Country three times") << QList<int>{1, 1, 1} << 1 << false << "Albania";
    // Switching columns starts the new column ascending, whatever the old order was.
    QTest::newRow("Country, then Code") << QList<int>{1, 0} << 0 << false << "United States";
    QTest::newRow("Code, then Country") << QList<int>{0, 1} << 1 << false << "Albania";
}

void TstPhoneCodes::headerClicks()
{
    QFETCH(QList<int>, clicks);
    QFETCH(int, sortColumn);
    QFETCH(bool, descending);
    QFETCH(QString, firstCountry);

    TCoPhoneCodesForm form;
    // Shown and exposed so that header clicks land on a laid-out header.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* list = form.findChild<QTreeWidget*>("PhoneCodes");
    for (int c : clicks)
        clickHeader(list, c);

    QCOMPARE(list->topLevelItemCount(), 151);
    QCOMPARE(list->topLevelItem(0)->text(1), firstCountry);
    const QStringList texts = column(list, sortColumn);
    for (int i = 1; i < texts.size(); ++i) {
        // QString::compare is case-sensitive and compares by code unit; descending rows allow
        // equal neighbours.
        const int c = texts[i - 1].compare(texts[i]);
        QVERIFY2(descending ? c >= 0 : c <= 0, qPrintable(texts[i - 1] + " / " + texts[i]));
    }
    QCOMPARE(list->header()->sortIndicatorSection(), sortColumn);
    QCOMPARE(list->header()->sortIndicatorOrder(),
             descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TstPhoneCodes::placement_data()
{
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QPoint>("expected");

    // A 340 x 460 window.
    QTest::newRow("maximized") << QRect(0, 0, 1280, 1024) << true << QPoint(1280 - 30 - 340, 105);
    QTest::newRow("normal") << QRect(0, 0, 800, 600) << false << QPoint(800 - 340, 105);
    QTest::newRow("normal, moved")
        << QRect(150, 60, 800, 600) << false << QPoint(150 + 800 - 340, 60 + 105);
}

void TstPhoneCodes::placement()
{
    QFETCH(QRect, mainFrame);
    QFETCH(bool, maximized);
    QFETCH(QPoint, expected);
    // placement is static, so it is checked without any window.
    QCOMPARE(TCoPhoneCodesForm::placement(mainFrame, maximized, QSize(340, 460)), expected);
}

void TstPhoneCodes::opensFromTheMainWindow_data()
{
    QTest::addColumn<bool>("fromTray");
    QTest::newRow("BtnCoPhoneCodes") << false;
    QTest::newRow("tray item") << true;
}

void TstPhoneCodes::opensFromTheMainWindow()
{
    QFETCH(bool, fromTray);
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    Store::createFresh(folder + "Data");
    // Made before the session starts, so boxes raised during startup are recorded too, and the
    // last check demands none.
    test::MessageRecorder boxes;
    VumoSession s(folder);
    QVERIFY(s.start());
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form));

    // Stays -1 if the window is never seen.
    int rows = -1;
    QPoint at, expected;
    // The window is modal, so this zero-time timer fires inside its event loop after it is shown.
    // If no such window is active, nothing is recorded.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TCoPhoneCodesForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        rows = form->list()->topLevelItemCount();
        at = form->pos();
        // Uses the window's own frame size, so the check holds whatever size the window actually
        // got.
        expected = TCoPhoneCodesForm::placement(s.form->frameGeometry(), s.form->isMaximized(),
                                                form->frameGeometry().size());
        // OK ends the modal loop, so the trigger or the click below returns.
        QTest::mouseClick(form->findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
    });
    if (fromTray) {
        QAction* item = trayAction(s.dm->TrayMenu, "TrayPhoneCodes");
        QVERIFY(item->isEnabled());
        item->trigger();
    } else {
        auto* button = showPage<ContactsPage>(s.form)->BtnCoPhoneCodes;
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(rows, 151);
    QCOMPARE(at, expected);
    // No modal window is left once OK has been clicked.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(boxes.texts(), QStringList());
}

QTEST_MAIN(TstPhoneCodes)
#include "tst_phonecodes.moc"
