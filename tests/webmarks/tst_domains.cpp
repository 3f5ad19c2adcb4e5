// The Internet domain codes window: its fixed list in the order stored, sorting by header
// clicks (the direction carries over to the other column), its place beside the main window,
// and the two ways to open it.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "app/traymenu.h"
#include "core/codelist.h"
#include "core/store.h"
#include "mail/emailpage.h"
#include "messagerecorder.h"
#include "pages.h"
#include "webmarks/domainsform.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vumo;

namespace
{

// Clicks the middle of header section col, using its position in the header viewport so that
// scrolling is allowed for; each call is one click, so repeated calls build up sort state.
void clickHeader(QTreeWidget* list, int col)
{
    QHeaderView* h = list->header();
    const QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// QTEST_MAIN runs these slots, and each slot ending in _data supplies the rows for the test slot
// of the same name.
class TstDomains : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensInStoredOrder();
    void headerClicks_data();
    void headerClicks();
    void placement_data();
    void placement();
    void opensFromTheMainWindow_data();
    void opensFromTheMainWindow();
};

void TstDomains::opensInStoredOrder()
{
    TDomainsForm form;
    QCOMPARE(form.windowTitle(), QString("  Internet Domain Codes"));
    const QStringList codes = form.LvDomains->columnTexts(0);
    QCOMPARE(codes.size(), 251);
    QCOMPARE(codes.mid(0, 10),
             QStringList({"arpa", "com", "edu", "gov", "int", "mil", "nato", "net", "org", "ad"}));
    QCOMPARE(codes.last(), QString("zw"));
    QCOMPARE(form.LvDomains->columnTexts(1).first(), QString("Old-style Arpanet"));
    // Colombia as stored, between Cameroon's and Costa Rica's codes.
    QCOMPARE(codes.indexOf("Co"), codes.indexOf("cn") + 1);
    // Ordinal sorting would put "Co" before every lower-case code, so finding it between "cn" and
    // "cr" shows the list keeps its stored order.
    QCOMPARE(codes.indexOf("cr"), codes.indexOf("Co") + 1);
    QCOMPARE(form.LvDomains->topLevelItem(codes.indexOf("Co"))->text(1), QString("Colombia"));
    // Every code once.
    QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), 251);
    // The window is found by object name, the same name opensFromTheMainWindow clicks to close it.
    QVERIFY(form.findChild<QPushButton*>("BtnOK"));
    // Both columns show their widest text.
    const QFontMetrics fm(form.LvDomains->font());
    QVERIFY(form.LvDomains->columnWidth(1) >
            fm.horizontalAdvance("British Indian Ocean Territory"));
}

void TstDomains::headerClicks_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("firstCode");

    // Ordinal order: upper-case "Co" sorts before every lower-case code, and the meanings
    // written in lower case ("network", "international") after every capital.
    QTest::newRow("Code: first click descending") << QList<int>{0} << 0 << true << "zw";
    // The second click on the same column flips it to ascending, and 'C' sorts below every
    // lower-case letter, so "Co" comes first.
    QTest::newRow("Code twice") << QList<int>{0, 0} << 0 << false << "Co";
    QTest::newRow("Domain: first click ascending") << QList<int>{1} << 1 << false << "af";
    QTest::newRow("Domain twice: descending") << QList<int>{1, 1} << 1 << true << "net";
    // The direction carries over to the other column.
    QTest::newRow("Code, then Domain") << QList<int>{0, 1} << 1 << true << "net";
    // Two Domain clicks leave the direction descending, and the Code click keeps that direction.
    QTest::newRow("Domain twice, then Code") << QList<int>{1, 1, 0} << 0 << true << "zw";
    QTest::newRow("Domain, then Code") << QList<int>{1, 0} << 0 << false << "Co";
}

void TstDomains::headerClicks()
{
    QFETCH(QList<int>, clicks);
    QFETCH(int, sortColumn);
    QFETCH(bool, descending);
    QFETCH(QString, firstCode);

    TDomainsForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Clicks run in order on one form, so each row tests the state left by all earlier clicks.
    for (int c : clicks)
        clickHeader(form.LvDomains, c);
    QCOMPARE(form.LvDomains->topLevelItem(0)->text(0), firstCode);
    const QStringList texts = form.LvDomains->columnTexts(sortColumn);
    QCOMPARE(texts.size(), 251);
    for (int i = 1; i < texts.size(); ++i) {
        // QString::compare is case-sensitive by default and compares code units, which matches the
        // ordinal order the rows expect. Equal neighbours pass in either direction.
        const int c = texts[i - 1].compare(texts[i]);
        QVERIFY2(descending ? c >= 0 : c <= 0, qPrintable(texts[i - 1] + " / " + texts[i]));
    }
}

void TstDomains::placement_data()
{
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QPoint>("expected");

    // A 250 x 320 window.
    QTest::newRow("maximized") << QRect(0, 0, 1280, 1024) << true << QPoint(1280 - 250 - 130, 105);
    // A normal window uses a 60-pixel margin: 800 - 250 - 60 = 490.
    QTest::newRow("normal") << QRect(0, 0, 800, 600) << false << QPoint(800 - 250 - 60, 105);
    // The main frame's origin is added to both coordinates: x = 150 + 490 = 640 and y = 60 + 105 =
    // 165.
    QTest::newRow("normal, moved")
        << QRect(150, 60, 800, 600) << false << QPoint(150 + 800 - 250 - 60, 60 + 105);
}

void TstDomains::placement()
{
    QFETCH(QRect, mainFrame);
    QFETCH(bool, maximized);
    QFETCH(QPoint, expected);
    // Only the width of the size shows up in the expected points; the height of 320 affects none
    // of them.
    QCOMPARE(TDomainsForm::placement(mainFrame, maximized, QSize(250, 320)), expected);
}

void TstDomains::opensFromTheMainWindow_data()
{
    QTest::addColumn<bool>("fromTray");
    QTest::newRow("BtnEmailDomain") << false;
    QTest::newRow("tray item") << true;
}

void TstDomains::opensFromTheMainWindow()
{
    QFETCH(bool, fromTray);
    // The temporary folder is removed when dir goes out of scope. The trailing slash lets the
    // session and the store share one prefix.
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    Store::createFresh(folder + "Data");
    test::MessageRecorder boxes;
    VumoSession s(folder);
    QVERIFY(s.start());
    s.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.form));

    int rows = -1;
    QPoint at, expected;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TDomainsForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        rows = form->LvDomains->topLevelItemCount();
        at = form->pos();
        // The expected point is computed from the real frame sizes at run time, so the check holds
        // for any screen or window-manager decoration.
        expected = TDomainsForm::placement(s.form->frameGeometry(), s.form->isMaximized(),
                                           form->frameGeometry().size());
        QTest::mouseClick(form->findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
    });
    if (fromTray) {
        QAction* item = trayAction(s.dm->TrayMenu, "TrayDomainCodes");
        QVERIFY(item->isEnabled());
        item->trigger();
    } else {
        auto* button = showPage<EmailPage>(s.form)->BtnEmailDomain;
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(rows, 251);
    QCOMPARE(at, expected);
    // After OK, no modal window may remain open.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(boxes.texts(), QStringList());
}

QTEST_MAIN(TstDomains)
#include "tst_domains.moc"
