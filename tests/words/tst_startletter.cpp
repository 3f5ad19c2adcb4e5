// Starting a letter from the Words page: the lines written (checked as the saved plain-text
// bytes and through an RTF save and reopen), when a new tab is opened, what Cancel and the
// close box do to the tabs, and the contact dialog's list, order and double click.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "controls.h"
#include "core/dataset.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "words/documents.h"
#include "words/startletter.h"
#include "words/vumorichedit.h"
#include "words/wordspage.h"

#include <functional>
#include <memory>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vumo;
using test::child;

namespace
{

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Contact {
    QString greeting, first, last, company, category, a1, a2, a3;
};

// The whole program on a fresh store, its window shown, a fixed date for letters.
struct App {
    QTemporaryDir dir;
    std::unique_ptr<VumoSession> s;
    Documents* docs = nullptr;
    StartLetter* letter = nullptr;
    App()
    {
        Store::createFresh(path() + "Data");
        s = std::make_unique<VumoSession>(path());
        if (!s->start())
            return;
        s->form->show();
        s->form->showTab(MnTab::Words);
        docs = s->form->documents;
        letter = s->form->findChild<StartLetter*>("StartLetter");
        if (letter)
            letter->today = [] { return QDate(2000, 9, 30); };
    }
    QString path() const { return dir.path() + '/'; }
    Dataset* contacts() const { return s->dm->CbContTbl; }
    void add(const Contact& c)
    {
        static int number = 0;
        QSqlQuery q(s->dm->database());
        q.prepare("INSERT INTO contacts (RecordNumber, Greeting, FirstName, LastName, "
                  "CompanyName, Category, Address1, Address2, Address3) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const QVariant& v : QVariantList{++number, c.greeting, c.first, c.last, c.company,
                                              c.category, c.a1, c.a2, c.a3})
            q.addBindValue(v);
        if (!q.exec())
            qFatal("insert failed");
        contacts()->refresh();
    }
    QToolButton* button() const
    {
        return s->form->page<WordsPage>()->findChild<QToolButton*>("WpBtnStartLtr");
    }
    // Clicks the button; act runs on the dialog once it is open.
    void start(std::function<void(TWpStartLtrForm*)> act)
    {
        QTimer::singleShot(0, [act] {
            auto* d = qobject_cast<TWpStartLtrForm*>(QApplication::activeModalWidget());
            if (!d) {
                qWarning("no letter dialog");
                return;
            }
            act(d);
            // A failed check inside act must not leave the dialog waiting.
            if (d->isVisible())
                d->reject();
        });
        button()->click();
    }
    TvumoRichEdit* current() const { return docs->current(); }
};

void clickOk(TWpStartLtrForm* d)
{
    child<QPushButton>(d, "WpStartLtrBtnOK")->click();
}

// A double click as a user makes it: a click, then the second press.
void doubleClickRow(TWpStartLtrForm* d, int row)
{
    QTableView* g = d->grid();
    const QPoint p = g->visualRect(g->model()->index(row, 1)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
}

} // namespace

class TestStartLetter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void letterLines_data();
    void letterLines();
    void newTabOnlyWhenNeeded_data();
    void newTabOnlyWhenNeeded();
    void cancelAndCloseBox_data();
    void cancelAndCloseBox();
    void dialogListsSortsAndRestores();
};

void TestStartLetter::letterLines_data()
{
    QTest::addColumn<bool>("anyContact");
    QTest::addColumn<QStringList>("fields"); // greeting, first, last, company, a1, a2, a3
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no company, two address lines")
        << true << QStringList{"Dear", "Ann", "Lee", "", "12 Oak Street", "Springfield", ""}
        << QByteArray("September 30, 2000\r\n\r\n\r\nAnn Lee\r\n12 Oak Street\r\nSpringfield\r\n"
                      "\r\n\r\n\r\nDear Lee:\r\n\r\n");
    QTest::newRow("company and three address lines")
        << true << QStringList{"Hello", "Bo", "Berg", "ACME", "Box 1", "Main St 2", "Oslo"}
        << QByteArray("September 30, 2000\r\n\r\n\r\nBo Berg\r\nACME\r\nBox 1\r\nMain St 2\r\n"
                      "Oslo\r\n\r\n\r\n\r\nHello Berg:\r\n\r\n");
    QTest::newRow("a gap in the address lines")
        << true << QStringList{"Dear", "Ann", "Lee", "", "", "", "Springfield"}
        << QByteArray("September 30, 2000\r\n\r\n\r\nAnn Lee\r\nSpringfield\r\n\r\n\r\n\r\n"
                      "Dear Lee:\r\n\r\n");
    QTest::newRow("empty greeting")
        << true << QStringList{"", "Ann", "Lee", "", "", "", ""}
        << QByteArray("September 30, 2000\r\n\r\n\r\nAnn Lee\r\n\r\n\r\n\r\n Lee:\r\n\r\n");
    QTest::newRow("no contacts at all")
        << false << QStringList{}
        << QByteArray("September 30, 2000\r\n\r\n\r\n \r\n\r\n\r\n\r\n :\r\n\r\n");
    QTest::newRow("RTF's own characters and other scripts")
        << true
        << QStringList{"Dear", "{Ann}", "L\\ee}", "A{\\b x}", "\\par 3", "Zoë Ørsted", "日本"}
        << QByteArray("September 30, 2000\r\n\r\n\r\n{Ann} L\\ee}\r\nA{\\b x}\r\n\\par 3\r\n"
                      "Zo\xc3\xab \xc3\x98rsted\r\n\xe6\x97\xa5\xe6\x9c\xac\r\n\r\n\r\n\r\n"
                      "Dear L\\ee}:\r\n\r\n");
}

void TestStartLetter::letterLines()
{
    QFETCH(bool, anyContact);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, bytes);
    test::MessageRecorder boxes;
    App a;
    QVERIFY(a.letter);
    QVERIFY(a.button()->isEnabled());
    if (anyContact)
        a.add({fields[0], fields[1], fields[2], fields[3], "", fields[4], fields[5], fields[6]});
    a.start(clickOk);
    QCOMPARE(a.docs->count(), 1);
    QVERIFY(a.current()->isModified());
    // The caret is left at the end of the letter.
    QCOMPARE(a.current()->textCursor().position(), a.current()->document()->characterCount() - 1);

    // Saved as a document and opened again, the letter reads the same.
    const QString text = a.current()->toPlainText();
    const QString vmd = a.path() + "Docs/letter.vmd";
    QString error;
    QVERIFY2(a.current()->saveToFile(vmd, &error), qPrintable(error));
    TvumoRichEdit reopened;
    QVERIFY(reopened.loadFromFile(vmd, &error));
    QCOMPARE(reopened.toPlainText(), text);

    // Saved as plain text: the exact bytes.
    QTest::mouseClick(a.s->form->findChild<QCheckBox*>("CkBoxText"), Qt::LeftButton);
    QVERIFY(a.current()->plainTextMode());
    const QString txt = a.path() + "Docs/letter.txt";
    a.docs->saveDialog = [txt](QWidget*, const QString&, const QString&, const QString&, QString*,
                               const QString&) { return txt; };
    QVERIFY(a.docs->WpBtnFileSaveClick());
    QCOMPARE(readFile(txt), bytes);
    QVERIFY(boxes.texts().isEmpty());
}

// The letter always starts in an empty document: a tab that holds text, or was changed even
// if it is empty again, is kept and a new one opened.
void TestStartLetter::newTabOnlyWhenNeeded_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("erased");
    QTest::addColumn<int>("tabs");
    QTest::newRow("empty untitled tab is used") << "" << 0 << 1;
    QTest::newRow("tab with text is kept") << "old words" << 0 << 2;
    QTest::newRow("changed but empty tab is kept") << "xy" << 2 << 2;
    QTest::newRow("a blank line is a line") << "\n" << 0 << 2;
}

void TestStartLetter::newTabOnlyWhenNeeded()
{
    QFETCH(QString, typed);
    QFETCH(int, erased);
    QFETCH(int, tabs);
    App a;
    a.add({"Dear", "Ann", "Lee", "", "", "", "", ""});
    TvumoRichEdit* first = a.current();
    if (typed == "\n")
        QTest::keyClick(first, Qt::Key_Return);
    else
        QTest::keyClicks(first, typed);
    for (int i = 0; i < erased; ++i)
        QTest::keyClick(first, Qt::Key_Backspace);
    const QString before = first->toPlainText();
    a.start(clickOk);
    QCOMPARE(a.docs->count(), tabs);
    QCOMPARE(a.s->form->findChild<QTabWidget*>("PageControl1")->currentIndex(), tabs - 1);
    QVERIFY(a.current()->toPlainText().startsWith("September 30, 2000\n"));
    if (tabs == 2) {
        QVERIFY(a.current() != first);
        QCOMPARE(first->toPlainText(), before);
    }
}

// Cancel removes the current tab when there are two or more and makes the first current;
// the close box removes none. Neither writes anything.
void TestStartLetter::cancelAndCloseBox_data()
{
    QTest::addColumn<bool>("withText");
    QTest::addColumn<bool>("secondEmptyTab");
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<int>("tabs");
    QTest::newRow("Cancel, one empty tab stays") << false << false << false << 1;
    QTest::newRow("Cancel, the new tab goes") << true << false << false << 1;
    QTest::newRow("Cancel, the empty second tab goes") << true << true << false << 1;
    QTest::newRow("close box, the new tab stays") << true << false << true << 2;
    QTest::newRow("close box, one empty tab stays") << false << false << true << 1;
}

void TestStartLetter::cancelAndCloseBox()
{
    QFETCH(bool, withText);
    QFETCH(bool, secondEmptyTab);
    QFETCH(bool, closeBox);
    QFETCH(int, tabs);
    App a;
    a.add({"Dear", "Ann", "Lee", "", "", "", "", ""});
    TvumoRichEdit* first = a.current();
    if (withText)
        QTest::keyClicks(first, "old words");
    if (secondEmptyTab)
        a.docs->WpBtnFileNewClick();
    a.start([closeBox](TWpStartLtrForm* d) {
        if (closeBox)
            d->close();
        else
            child<QPushButton>(d, "WpStartLtrBtnCancel")->click();
    });
    QCOMPARE(a.docs->count(), tabs);
    if (tabs == 1)
        QCOMPARE(a.current(), first);
    QCOMPARE(first->toPlainText(), withText ? QString("old words") : QString());
    for (int i = 0; i < a.docs->count(); ++i)
        QVERIFY(!a.docs->editor(i)->toPlainText().contains("September"));
    QVERIFY(!a.contacts()->filtered());
}

// The dialog lists every contact, even with another picker's filter left on the table, in
// the order chosen; a double click confirms the row under it; closing puts the contact
// book back in last-name order without a filter.
void TestStartLetter::dialogListsSortsAndRestores()
{
    App a;
    a.add({"Dear", "Ann", "Zeller", "Beta Inc", "Work", "", "", ""});
    a.add({"Hi", "Bob", "Adams", "Gamma", "Alpha", "", "", ""});
    a.add({"Dear", "Cy", "Miller", "Acme", "Home", "", "", ""});
    a.s->dm->setContactFilter(TDataMod::ContactFilter::HasFax);
    QCOMPARE(a.contacts()->recordCount(), 0);

    QStringList titles, firstRowPerOrder;
    int rows = -1;
    QPoint offset;
    QString sortText;
    a.start([&](TWpStartLtrForm* d) {
        QCOMPARE(d->caption(), QString("  Start A Letter"));
        offset = d->pos() - a.s->form->pos();
        QTableView* g = d->grid();
        QCOMPARE(g->objectName(), QString("WpStartLtrGrid"));
        for (int i = 0; i < g->model()->columnCount(); ++i)
            titles << g->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        rows = g->model()->rowCount();
        QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
        sortText = d->sortBox()->currentText();
        QCOMPARE(d->sortBox()->objectName(), QString("CmBxSort"));
        for (int order : {0, 1, 2}) {
            d->sortBox()->setCurrentIndex(order);
            firstRowPerOrder << g->model()->index(0, 2).data().toString();
        }
        if (const char* dir = getenv("VUMO_SHOTS"))
            d->grab().save(QString::fromLocal8Bit(dir) + "/letterfind-dialog.png");
        // In category order Adams is first, Zeller third: a double click on the third row.
        QCOMPARE(a.contacts()->indexName(), QString("category.idx"));
        doubleClickRow(d, 2);
    });
    QCOMPARE(titles, (QStringList{"Greeting", "First Name", "Last Name", "Company Name", "Category",
                                  "Address 1", "Address 2", "Address 3"}));
    QCOMPARE(rows, 3);
    QCOMPARE(sortText, QString("Last Name"));
    QCOMPARE(firstRowPerOrder, (QStringList{"Adams", "Miller", "Adams"}));
    QCOMPARE(offset, QPoint(20, 140));
    QVERIFY(a.current()->toPlainText().contains("Ann Zeller\nBeta Inc\n"));
    QVERIFY(a.current()->toPlainText().endsWith("Dear Zeller:\n\n"));
    QVERIFY(!a.contacts()->filtered());
    QCOMPARE(a.contacts()->indexName(), QString("lastname.idx"));
    QCOMPARE(a.contacts()->recordCount(), 3);
    if (const char* dir = getenv("VUMO_SHOTS"))
        a.s->form->grab().save(QString::fromLocal8Bit(dir) + "/letterfind-letter.png");
}

QTEST_MAIN(TestStartLetter)
#include "tst_startletter.moc"
