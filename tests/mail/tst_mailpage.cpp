// The Email page, driven through the running program: folders and their rules, the message
// list, the viewer and its menu, attachments, the Trash, the Big View and the contact book.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "contacts/cbentryform.h"
#include "core/formats.h"
#include "core/store.h"
#include "cupsfixture.h"
#include "gridcells.h"
#include "mail/emailpage.h"
#include "mail/mailpage.h"
#include "mail/mailstore.h"
#include "mail/mlbigviewform.h"
#include "messagerecorder.h"
#include "modals.h"
#include "pages.h"
#include "pdfpages.h"

#include <functional>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace vumo;

namespace
{

// Raw message with CRLF line ends, two recipients and an extra X-Mailer header. viewerText shows
// which of these the summary view keeps, and deleteKey copies it with the subject text replaced so
// each message can be told apart in the viewer.
const QByteArray kPlain = "From: Ann Example <ann@example.org>\r\n"
                          "To: bob@example.org, carol@example.org\r\n"
                          "Date: Sat, 9 Mar 2024 14:05:07 +0000\r\n"
                          "Subject: Quarterly figures\r\n"
                          "X-Mailer: Test\r\n"
                          "\r\n"
                          "Dear Bob,\r\n"
                          "\r\n"
                          "the figures are in.\r\n";

// A message with one attachment per name, each holding its own name as content.
QByteArray withAttachments(const QStringList& names)
{
    // A multipart/mixed message whose parts are separated by the boundary b1. The text part comes
    // first and is what the viewer shows as the body.
    QByteArray out = "From: Ann <ann@example.org>\r\n"
                     "To: bob@example.org\r\n"
                     "Subject: files\r\n"
                     "Mime-Version: 1.0\r\n"
                     "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
                     "\r\n"
                     "--b1\r\n"
                     "Content-Type: text/plain\r\n"
                     "\r\n"
                     "See attached.\r\n";
    for (const QString& n : names) {
        // Backslashes in a name are doubled because the filename sits in a quoted string; this
        // keeps the backslash row of saveAttachment intact. Each part's content is "content of "
        // plus the name, base64-encoded, so a saved file can be checked byte for byte.
        out += "--b1\r\n"
               "Content-Type: application/octet-stream\r\n"
               "Content-Disposition: attachment; filename=\"" +
               n.toUtf8().replace("\\", "\\\\") +
               "\"\r\n"
               "Content-Transfer-Encoding: base64\r\n"
               "\r\n" +
               ("content of " + n).toUtf8().toBase64() + "\r\n";
    }
    // Closing boundary; without it the last attachment part has no end.
    out += "--b1--\r\n";
    return out;
}

// The program on a fresh store, its main window shown on the Email tab.
class Program
{
public:
    // before: runs after the data module exists and before the window is first shown.
    bool start(const std::function<void(Program&)>& before = {})
    {
        // The store is created in the temporary folder before the session opens it. before runs
        // after the session has started but before the window is shown, so records put there are
        // already present when the page first reads its list. A failed start returns false without
        // showing anything.
        Store::createFresh(folder() + "Data");
        session = std::make_unique<VumoSession>(folder());
        if (!session->start())
            return false;
        if (before)
            before(*this);
        form()->show();
        // The page must be current before exposure is awaited, so tests start on the Email tab.
        showPage<EmailPage>(form());
        return QTest::qWaitForWindowExposed(form());
    }
    // Ends with a slash so callers can append a name such as "Mail" or "Data" directly.
    QString folder() const { return dir.path() + '/'; }
    TMnForm* form() const { return session->form; }
    TDataMod* dm() const { return session->dm; }
    EmailPage& ui() const { return *session->form->page<EmailPage>(); }
    MailPage* page() const { return form()->page<EmailPage>()->mail; }
    MailStore* store() const { return dm()->mailStore(); }
    Dataset* email() const { return dm()->EmailTbl; }

    // A message record and its file, written as given.
    qint64 put(const QString& folderName, const QString& address, const QString& subject,
               const QDate& date, const QByteArray& text = kPlain)
    {
        // Record numbers start at 1 in each Program and rise by one per put, so the n-th put is
        // record n. saveAttachment relies on this when it reads messagePath(1).
        const qint64 num = ++m_num;
        QSqlQuery q(dm()->database());
        // The sender name and body are left empty and the time is fixed at 10:00:00, so the list
        // shows "10:00 am" and the viewer's text comes from the file, not from the record.
        q.prepare("INSERT INTO email (RecordNum, MailCategory, SenderName, SenderAddress, "
                  "MailDate, MailTime, Subject, Body) VALUES (?, ?, '', ?, ?, '10:00:00', ?, '')");
        q.addBindValue(num);
        q.addBindValue(folderName);
        q.addBindValue(address);
        q.addBindValue(date.toString("yyyy-MM-dd"));
        q.addBindValue(subject);
        // A failed insert only warns; the test then fails on its own later checks.
        if (!q.exec())
            qWarning("insert failed");
        // The file goes where the store looks for this record number. If it cannot be opened, no
        // file is written, the same state missingFile creates by removing one.
        QFile f(store()->messagePath(num));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        return num;
    }
    // Returns a null string when no record has this number, which emptyTrashStepFails uses to tell
    // a deleted record from one still in the Trash.
    QString folderOf(qint64 num) const
    {
        QSqlQuery q(dm()->database());
        q.prepare("SELECT MailCategory FROM email WHERE RecordNum = ?");
        q.addBindValue(num);
        q.exec();
        return q.next() ? q.value(0).toString() : QString();
    }
    QStringList treeNames() const
    {
        QStringList out;
        // Only top-level items are read, so the names come in tree order.
        for (int i = 0; i < ui().MlTreeView->topLevelItemCount(); ++i)
            out << ui().MlTreeView->topLevelItem(i)->text(0);
        return out;
    }
    QTreeWidgetItem* node(const QString& name) const
    {
        // Matches the exact node text, so case matters. Returns nullptr when no node has that
        // name, which drop and deleteFolder test for.
        for (int i = 0; i < ui().MlTreeView->topLevelItemCount(); ++i)
            if (ui().MlTreeView->topLevelItem(i)->text(0) == name)
                return ui().MlTreeView->topLevelItem(i);
        return nullptr;
    }
    // A mouse click on the folder's node, as the user selects it.
    void select(const QString& name)
    {
        // The click goes through the viewport, as a user's would, so the page's own selection
        // handling runs. QVERIFY2 fails the test and returns from this helper only.
        QTreeWidgetItem* n = node(name);
        QVERIFY2(n, qPrintable(name));
        QTreeWidget* tree = ui().MlTreeView;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(n).center());
        // Confirms the page followed the click to the named folder.
        QCOMPARE(page()->currentFolder(), name);
    }
    // A mouse click on a row of the message list.
    void clickRow(int row)
    {
        QTreeView* list = ui().MlDBListView;
        // Column 0 is enough to hit the row; the whole row is selected by the click.
        const QModelIndex idx = list->model()->index(row, 0);
        QVERIFY(idx.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(idx).center());
    }
    QStringList column(int col) const
    {
        QStringList out;
        // Reads each row's display text from the view's model, in the order the view shows it.
        QAbstractItemModel* m = ui().MlDBListView->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, col).data().toString();
        return out;
    }
    QList<bool> messageButtons() const
    {
        QList<bool> out;
        // The order of buttons here is the order of kAllOff and kAllOn, and viewerText's mid(0, 4)
        // covers the first four: print, reply, forward and contact-book add.
        for (QToolButton* b : {ui().MlBtnPrint, ui().MlBtnReply, ui().MlBtnFwd, ui().MlBtnContBkAdd,
                               ui().BtnDecrypt, ui().BtnAddPgpKey})
            out << b->isEnabled();
        return out;
    }
    QString viewer() const { return ui().MlRichEdit->toPlainText(); }
    // Sends the drag events a drop of data on the node makes; true when the drop was taken.
    bool drop(const QString& name, QMimeData* data)
    {
        QTreeWidget* tree = ui().MlTreeView;
        QTreeWidgetItem* n = node(name);
        // With no node of that name, the drop aims near the bottom-left of the tree, meant to land
        // on empty space below the nodes, as the "no node there" row needs.
        const QPoint at = n ? tree->visualItemRect(n).center() : QPoint(5, tree->height() - 3);
        // Enter, then move, as a real drag sends them; whether the drop is allowed is read from
        // the move event.
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &move);
        if (!move.isAccepted()) {
            // Ends the drag for the application too: it keeps the target of the last one.
            QDragLeaveEvent leave;
            QApplication::sendEvent(tree->viewport(), &leave);
            return false;
        }
        // Sent only once the move was accepted; its own acceptance says whether the page took the
        // data.
        QDropEvent dropEvent(at, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &dropEvent);
        return dropEvent.isAccepted();
    }

    // Declared before session, so the session is destroyed first and the temporary folder is
    // removed only after it.
    QTemporaryDir dir;
    std::unique_ptr<VumoSession> session;

private:
    // The last record number handed out by put.
    qint64 m_num = 0;
};

// Six entries each, one per button in messageButtons, all disabled or all enabled.
const QList<bool> kAllOff = {false, false, false, false, false, false};
const QList<bool> kAllOn = {true, true, true, true, true, true};

} // namespace

// Each test function builds its own Program on a fresh store, so no state passes between tests.
class TestMailPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startState();
    void emptyFolder_data();
    void emptyFolder();
    void trashButtonFollowsTheFolder();
    void deleteKey_data();
    void deleteKey();
    void dropOnFolder_data();
    void dropOnFolder();
    void viewerText_data();
    void viewerText();
    void missingFile();
    void attachmentPictures();
    void handCursorOverIcons();
    void saveAttachment_data();
    void saveAttachment();
    void emptyTrash();
    void emptyTrashCancelled();
    void emptyTrashStepFails_data();
    void emptyTrashStepFails();
    void columnsAndOrder();
    void listReadsAsShown_data();
    void listReadsAsShown();
    void newFolder_data();
    void newFolder();
    void deleteFolder_data();
    void deleteFolder();
    void folderWithApostrophe();
    void newMailShowsAfterRefresh();
    void menuPopupRules();
    void bigView();
    void copyCommands();
    void printsTheViewer();
    void printsOnTheDefaultPrinter();
    void addToContactBook();
};

void TestMailPage::startState()
{
    Program p;
    QVERIFY(p.start([](Program& p) {
        p.put("InBox", "ann@example.org", "one", QDate(2024, 1, 1));
        p.put("InBox", "bob@example.org", "two", QDate(2024, 1, 2));
        p.put("Sent", "carol@example.org", "three", QDate(2024, 1, 3));
    }));
    QVERIFY(p.page());
    // Start-up made the Mail folder for the user alone.
    QCOMPARE(QFile::permissions(p.folder() + "Mail") & 0x0077, QFile::Permissions());
    QCOMPARE(p.treeNames(), QStringList({"InBox", "OutBox", "Sent", "Trash"}));
    QCOMPARE(p.page()->currentFolder(), QString("InBox"));
    // The count covers only the current folder, so the Sent message is not included.
    QCOMPARE(p.ui().MlLblEmailsNum->text(), QString("2"));
    // The two InBox messages come earliest date first, the same order columnsAndOrder starts with.
    QCOMPARE(p.column(0), QStringList({"ann@example.org", "bob@example.org"}));
    QCOMPARE(p.viewer(), QString());
    // The attachment strip stays hidden when no message with attachments is shown.
    QVERIFY(p.ui().MlListView2->isHidden());
    QVERIFY(!p.ui().BtnEmptyTrash->isEnabled());
    QVERIFY(p.ui().MlBtnNewFolder->isEnabled());
}

void TestMailPage::emptyFolder_data()
{
    QTest::addColumn<QString>("folder");
    // All four fixed folders are empty here, because the only message goes to Work.
    for (const char* f : {"InBox", "OutBox", "Sent", "Trash"})
        QTest::newRow(f) << f;
}

void TestMailPage::emptyFolder()
{
    QFETCH(QString, folder);
    Program p;
    // Work is added in before so the tree lists it at first show. The message is put after start,
    // and selecting Work reads the list again.
    QVERIFY(p.start([](Program& p) { p.store()->addFolder("Work"); }));
    p.put("Work", "ann@example.org", "one", QDate(2024, 1, 1));
    p.select("Work");
    // Selecting a folder with mail shows its first message and enables every message button.
    QCOMPARE(p.messageButtons(), kAllOn);
    QVERIFY(p.viewer().startsWith("From:"));

    p.select(folder);
    QCOMPARE(p.viewer(), QString());
    QCOMPARE(p.messageButtons(), kAllOff);
    QCOMPARE(p.ui().MlLblEmailsNum->text(), QString("0"));
    QVERIFY(!p.ui().BtnEmptyTrash->isEnabled());
    QVERIFY(p.ui().MlListView2->isHidden());
    // A click on nothing shows nothing.
    p.page()->MlDBListViewClick();
    QCOMPARE(p.viewer(), QString());
}

void TestMailPage::trashButtonFollowsTheFolder()
{
    Program p;
    QVERIFY(p.start([](Program& p) {
        p.put("InBox", "ann@example.org", "one", QDate(2024, 1, 1));
        p.put("Trash", "bob@example.org", "two", QDate(2024, 1, 2));
    }));
    // The Empty Trash button is enabled only while the Trash folder is current, whichever folder
    // was current before.
    QVERIFY(!p.ui().BtnEmptyTrash->isEnabled());
    p.select("Trash");
    QVERIFY(p.ui().BtnEmptyTrash->isEnabled());
    p.select("Sent");
    QVERIFY(!p.ui().BtnEmptyTrash->isEnabled());
    p.select("Trash");
    QVERIFY(p.ui().BtnEmptyTrash->isEnabled());
    p.select("InBox");
    QVERIFY(!p.ui().BtnEmptyTrash->isEnabled());
}

void TestMailPage::deleteKey_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("listAfter");
    QTest::addColumn<QString>("movedTo");
    QTest::addColumn<QString>("shownAfter"); // subject in the viewer
    // In InBox, Delete moves the selected message to the Trash and the viewer goes on to the next
    // one, "three". In the Trash, the message stays where it is and stays shown.
    QTest::newRow("InBox") << "InBox" << QStringList({"one", "three"}) << "Trash"
                           << "three";
    QTest::newRow("Trash") << "Trash" << QStringList({"one", "two", "three"}) << "Trash"
                           << "two";
}

void TestMailPage::deleteKey()
{
    QFETCH(QString, folder);
    QFETCH(QString, shownAfter);
    Program p;
    QList<qint64> nums;
    QVERIFY(p.start([&](Program& p) {
        const QStringList subjects = {"one", "two", "three"};
        for (int i = 0; i < 3; ++i) {
            QByteArray text = kPlain;
            text.replace("Quarterly figures", subjects[i].toUtf8());
            // Dates rise by one day per message, so the list holds "one", "two", "three" in that
            // order and row 1 is "two".
            nums << p.put(folder, "ann@example.org", subjects[i], QDate(2024, 1, 1 + i), text);
        }
    }));
    p.select(folder);
    p.clickRow(1);
    QVERIFY(p.viewer().contains("Subject:\t\ttwo"));
    // The key goes to the message list, not the folder tree; deleteFolder sends the same key to
    // the tree.
    QTest::keyClick(p.ui().MlDBListView, Qt::Key_Delete);
    QTEST(p.column(1), "listAfter");
    QTEST(p.folderOf(nums[1]), "movedTo");
    // The count label follows the rows that remain.
    QCOMPARE(p.ui().MlLblEmailsNum->text(), QString::number(p.column(1).size()));
    QVERIFY2(p.viewer().contains("Subject:\t\t" + shownAfter), qPrintable(p.viewer()));
}

void TestMailPage::dropOnFolder_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("kind"); // what the drag carries
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("folderAfter");
    QTest::addColumn<QString>("countAfter");
    // countAfter is the InBox count after the drop. Moving to another folder leaves 1; a drop on
    // InBox itself or a refused drop leaves both messages.
    QTest::newRow("another folder") << "Sent"
                                    << "page" << true << "Sent"
                                    << "1";
    QTest::newRow("OutBox") << "OutBox"
                            << "page" << true << "OutBox"
                            << "1";
    QTest::newRow("own folder") << "InBox"
                                << "page" << true << "InBox"
                                << "2";
    QTest::newRow("no node there") << ""
                                   << "page" << false << "InBox"
                                   << "2";
    QTest::newRow("plain text") << "Sent"
                                << "text" << false << "InBox"
                                << "2";
    QTest::newRow("from elsewhere") << "Sent"
                                    << "forged" << false << "InBox"
                                    << "2";
}

void TestMailPage::dropOnFolder()
{
    QFETCH(QString, target);
    QFETCH(QString, kind);
    Program p;
    qint64 second = 0;
    QVERIFY(p.start([&](Program& p) {
        p.put("InBox", "ann@example.org", "one", QDate(2024, 1, 1));
        second = p.put("InBox", "bob@example.org", "two", QDate(2024, 1, 2));
    }));
    p.clickRow(1);
    std::unique_ptr<QMimeData> data;
    if (kind == "page") {
        // dragData hands back a new QMimeData, which the unique_ptr here owns and frees.
        data.reset(p.page()->dragData());
    } else if (kind == "text") {
        data = std::make_unique<QMimeData>();
        data->setText("2");
    } else {
        data.reset(p.page()->dragData());
        // The payload is rebuilt from the prefix "1/abc" and only the last space-separated word of
        // the genuine one, so it no longer matches what the page itself produced.
        const QByteArray real = data->data("application/x-vumo-mail-record");
        data->setData("application/x-vumo-mail-record", "1/abc " + real.split(' ').last());
    }
    QTEST(p.drop(target, data.get()), "taken");
    QTEST(p.folderOf(second), "folderAfter");
    QTEST(p.ui().MlLblEmailsNum->text(), "countAfter");
    // Whatever the drop did, the list stays on InBox.
    QCOMPARE(p.page()->currentFolder(), QString("InBox"));
    // The viewer shows the message that is now current.
    QVERIFY(p.viewer().startsWith("From:"));
}

void TestMailPage::viewerText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("fullHeaders");
    QTest::addColumn<QString>("expected");
    // The blank line ending the headers and the CRLF breaks in the file come out as these LF-only
    // lines.
    const QString body = "\n\nDear Bob,\n\nthe figures are in.";
    // With full headers off, From shows only the address and To only the first recipient, each
    // label padded with blanks and tabs; X-Mailer is left out.
    QTest::newRow("summary") << kPlain << "No"
                             << "From:  \t\tann@example.org\n"
                                "To:  \t\tbob@example.org\n"
                                "Date:  \t\tSat, 9 Mar 2024 14:05:07 +0000\n"
                                "Subject:\t\tQuarterly figures" +
                                    body;
    QByteArray noTo = kPlain;
    // Without a To header, the summary fills the line with a fixed text.
    noTo.replace("To: bob@example.org, carol@example.org\r\n", "");
    QTest::newRow("no recipient") << noTo << "No"
                                  << "From:  \t\tann@example.org\n"
                                     "To:  \t\tNo Recipient Listed\n"
                                     "Date:  \t\tSat, 9 Mar 2024 14:05:07 +0000\n"
                                     "Subject:\t\tQuarterly figures" +
                                         body;
    // With full headers on, every header line is shown as written, X-Mailer included, with the CR
    // removed.
    QTest::newRow("full headers") << kPlain << "Yes"
                                  << "From: Ann Example <ann@example.org>\n"
                                     "To: bob@example.org, carol@example.org\n"
                                     "Date: Sat, 9 Mar 2024 14:05:07 +0000\n"
                                     "Subject: Quarterly figures\n"
                                     "X-Mailer: Test" +
                                         body;
}

void TestMailPage::viewerText()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, fullHeaders);
    Program p;
    QVERIFY(p.start([&](Program& p) {
        // Written in before so the page reads the setting on its first show.
        p.dm()->settings()->setLine(MailPage::FullHeadersLine, fullHeaders);
        p.put("InBox", "ann@example.org", "Quarterly figures", QDate(2024, 3, 9), file);
    }));
    p.clickRow(0);
    QTEST(p.viewer(), "expected");
    // Only the first four buttons are checked here; the last two are not asserted by this test.
    QCOMPARE(p.messageButtons().mid(0, 4), QList<bool>({true, true, true, true}));
    QVERIFY(p.ui().MlListView2->isHidden());
    // The shared message object holds the message on display.
    QCOMPARE(p.dm()->MlmsMsg->subject, QString("Quarterly figures"));
}

void TestMailPage::missingFile()
{
    Program p;
    qint64 num = 0;
    QVERIFY(p.start([&](Program& p) {
        p.put("InBox", "ann@example.org", "with attachment", QDate(2024, 1, 1),
              withAttachments({"a.txt"}));
        num = p.put("InBox", "bob@example.org", "gone", QDate(2024, 1, 2));
    }));
    // The record stays in the list while its file is gone.
    QVERIFY(QFile::remove(p.store()->messagePath(num)));
    // Showing the message with an attachment first makes the strip visible, so the next click must
    // hide and empty it.
    p.clickRow(0);
    QVERIFY(p.ui().MlListView2->isVisible());
    p.clickRow(1);
    // The page reports the path it looked for; record number 2 is written as 000002 in the file
    // name.
    QCOMPARE(p.viewer(), "Can not find mail file \n" + p.folder() + "Mail/jm000002");
    QVERIFY(p.ui().MlListView2->isHidden());
    QCOMPARE(p.ui().MlListView2->count(), 0);
}

void TestMailPage::attachmentPictures()
{
    // Covers upper- and lower-case extensions, a longer extension and a name without one.
    const QStringList names = {"REPORT.DOC",  "report.doc", "data.zip",   "notes.txt",
                               "letter.docx", "README",     "archive.ZIP"};
    Program p;
    QVERIFY(p.start([&](Program& p) {
        p.put("InBox", "ann@example.org", "files", QDate(2024, 1, 1), withAttachments(names));
    }));
    p.clickRow(0);
    QListWidget* strip = p.ui().MlListView2;
    QVERIFY(strip->isVisible());
    QStringList captions;
    QList<int> images;
    for (int i = 0; i < strip->count(); ++i) {
        captions << strip->item(i)->text();
        images << strip->item(i)->data(Qt::UserRole).toInt();
        QVERIFY(!strip->item(i)->icon().isNull());
    }
    QCOMPARE(captions, names);
    // The pictures expected per name: 2 only for a lower-case .zip, 1 for the lower-case .doc,
    // .txt and .docx, and 0 for the upper-case names and the name without an extension.
    QCOMPARE(images, QList<int>({0, 1, 2, 1, 1, 0, 0}));
    // withAttachments writes no Date header, so the Date line is empty.
    QCOMPARE(p.viewer(), QString("From:  \t\tann@example.org\nTo:  \t\tbob@example.org\n"
                                 "Date:  \t\t\nSubject:\t\tfiles\n\nSee attached."));
}

void TestMailPage::handCursorOverIcons()
{
    Program p;
    QVERIFY(p.start([&](Program& p) {
        p.put("InBox", "ann@example.org", "files", QDate(2024, 1, 1), withAttachments({"a.txt"}));
    }));
    p.clickRow(0);
    QListWidget* strip = p.ui().MlListView2;
    QWidget* vp = strip->viewport();
    // The cursor turns to a pointing hand over an attachment's icon.
    QTest::mouseMove(vp, strip->visualItemRect(strip->item(0)).center());
    QCOMPARE(vp->cursor().shape(), Qt::PointingHandCursor);
    // The bottom-right corner of the viewport lies away from the only icon, so the cursor is back
    // to the arrow there.
    QTest::mouseMove(vp, QPoint(vp->width() - 2, vp->height() - 2));
    QCOMPARE(vp->cursor().shape(), Qt::ArrowCursor);
}

void TestMailPage::saveAttachment_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("savedAs");
    // The caption and the saved file keep only the last part of the stored name. A backslash
    // counts as a separator, and names with no usable last part, such as ".." or one ending in a
    // slash, become "attachment".
    QTest::newRow("typed another name") << "a.txt"
                                        << "a.txt";
    QTest::newRow("path up") << "../../x"
                             << "x";
    QTest::newRow("backslash path") << "..\\evil"
                                    << "evil";
    QTest::newRow("dot dot") << ".."
                             << "attachment";
    QTest::newRow("folder only") << "dir/"
                                 << "attachment";
}

void TestMailPage::saveAttachment()
{
    QFETCH(QString, stored);
    QFETCH(QString, savedAs);
    Program p;
    QVERIFY(p.start([&](Program& p) {
        p.put("InBox", "ann@example.org", "files", QDate(2024, 1, 1),
              withAttachments({"first.bin", stored}));
    }));
    // The hostile name really is in the message file as received.
    TmsMessage check;
    // The first put in this Program is record 1.
    QVERIFY(check.loadFromFile(p.store()->messagePath(1)));
    // Index 1 is the second attachment, the one with the name under test.
    QCOMPARE(check.attachments.value(1).fileName, stored);

    p.clickRow(0);
    QListWidget* strip = p.ui().MlListView2;
    QCOMPARE(strip->item(1)->text(), savedAs);
    const QString target = p.folder() + "deep/down/other";
    QVERIFY(QDir().mkpath(target));
    Modals modals;
    // The dialog must ask before overwriting. Only the folder chosen in it is used: the file lands
    // under savedAs, not b.txt, as the entry list below shows.
    modals.expect("QFileDialog", [&](QWidget* w) {
        auto* d = static_cast<QFileDialog*>(w);
        QCOMPARE(d->windowTitle(), QString("Save EMail Attachment"));
        QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(!d->testOption(QFileDialog::DontConfirmOverwrite));
        d->selectFile(target + "/b.txt");
        QMetaObject::invokeMethod(d, "accept");
    });
    // Records any message box; the empty list after the save means none appeared.
    test::MessageRecorder boxes;
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {},
                      strip->visualItemRect(strip->item(1)).center());
    QVERIFY(modals.done());
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList{savedAs});
    QFile saved(target + "/" + savedAs);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), ("content of " + stored).toUtf8());
    // Nothing was written anywhere above the chosen folder.
    QCOMPARE(QDir(p.folder() + "deep/down").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"other"});
    QCOMPARE(QDir(p.folder() + "deep").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"down"});
}

void TestMailPage::emptyTrash()
{
    Program p;
    QList<qint64> trash;
    qint64 kept = 0;
    QVERIFY(p.start([&](Program& p) {
        kept = p.put("InBox", "keep@example.org", "keep", QDate(2024, 1, 1));
        trash << p.put("Trash", "ann@example.org", "one", QDate(2024, 1, 1));
        trash << p.put("Trash", "bob@example.org", "two", QDate(2024, 1, 2));
        trash << p.put("Trash", "carol@example.org", "three", QDate(2024, 1, 3));
    }));
    // The second Trash message has no file, yet emptying goes on past it.
    QVERIFY(QFile::remove(p.store()->messagePath(trash[1]))); // missing: skipped silently
    p.select("Trash");
    p.clickRow(0);

    // What the first status panel says each time it is painted.
    struct Painted : QObject {
        QStringList texts;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                texts << static_cast<QLabel*>(o)->text();
            return false;
        }
    } painted;
    p.ui().MlStatText->installEventFilter(&painted);
    // Answers Ok to the confirmation that Empty Trash asks.
    test::MessageRecorder boxes(QMessageBox::Ok);
    QTest::mouseClick(p.ui().BtnEmptyTrash, Qt::LeftButton);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].kind, msg::Kind::Confirmation);
    QCOMPARE(boxes.texts(),
             QStringList{"Are you SURE you want to delete email\n   in the Trash folder?"});
    // One status line per Trash message, in list order, including the one whose file was removed.
    QCOMPARE(painted.texts.mid(0, 3), QStringList({"Deleting email from:  ann@example.org",
                                                   "Deleting email from:  bob@example.org",
                                                   "Deleting email from:  carol@example.org"}));
    QCOMPARE(p.store()->messageCount("Trash"), 0);
    for (qint64 n : trash)
        QVERIFY(!QFile::exists(p.store()->messagePath(n)));
    // Only Trash messages go; the InBox file is kept.
    QVERIFY(QFile::exists(p.store()->messagePath(kept)));
    // After emptying, the status panel is cleared and the page shows an empty folder.
    QCOMPARE(p.ui().MlStatText->text(), QString());
    QCOMPARE(p.ui().MlLblEmailsNum->text(), QString("0"));
    QVERIFY(!p.ui().BtnEmptyTrash->isEnabled());
    QCOMPARE(p.messageButtons(), kAllOff);
    QCOMPARE(p.viewer(), QString());
    QCOMPARE(p.ui().MlDBListView->model()->rowCount(), 0);
}

void TestMailPage::emptyTrashCancelled()
{
    Program p;
    QVERIFY(
        p.start([&](Program& p) { p.put("Trash", "ann@example.org", "one", QDate(2024, 1, 1)); }));
    p.select("Trash");
    // Cancel leaves the Trash and its files as they were.
    test::MessageRecorder boxes(QMessageBox::Cancel);
    QTest::mouseClick(p.ui().BtnEmptyTrash, Qt::LeftButton);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(p.store()->messageCount("Trash"), 1);
    QVERIFY(QFile::exists(p.store()->messagePath(1)));
    QVERIFY(p.ui().BtnEmptyTrash->isEnabled());
}

void TestMailPage::emptyTrashStepFails_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("error");
    // "record": an SQLite trigger aborts deleting record 2 and carries the text the error box must
    // show. "file": a folder stands where record 2's file should be.
    QTest::newRow("record refused") << "record"
                                    << "record 2 is locked";
    QTest::newRow("file cannot go") << "file"
                                    << "Cannot delete ";
}

void TestMailPage::emptyTrashStepFails()
{
    QFETCH(QString, failure);
    QFETCH(QString, error);
    Program p;
    QList<qint64> nums;
    QVERIFY(p.start([&](Program& p) {
        for (int i = 0; i < 3; ++i)
            nums << p.put("Trash", "ann@example.org", "m", QDate(2024, 1, 1 + i));
    }));
    if (failure == "record") {
        QSqlQuery q(p.dm()->database());
        // RAISE(ABORT, ...) makes the DELETE fail with this message.
        QVERIFY(q.exec("CREATE TRIGGER lock BEFORE DELETE ON email WHEN old.RecordNum = 2 "
                       "BEGIN SELECT RAISE(ABORT, 'record 2 is locked'); END"));
    } else {
        // A folder in the file's place cannot be removed as a file, not even by root.
        const QString path = p.store()->messagePath(nums[1]);
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path + "/inside"));
    }
    p.select("Trash");
    test::MessageRecorder boxes(QMessageBox::Ok);
    QTest::mouseClick(p.ui().BtnEmptyTrash, Qt::LeftButton);
    // Two boxes: the confirmation first, then one error that stops the run.
    QCOMPARE(boxes.boxes().size(), 2);
    QCOMPARE(boxes.boxes()[1].kind, msg::Kind::Error);
    QVERIFY2(boxes.boxes()[1].text.contains(error), qPrintable(boxes.boxes()[1].text));
    // Deleted before the failure stays deleted; from the failing one on, records remain.
    QCOMPARE(p.folderOf(nums[0]), QString());
    QCOMPARE(p.folderOf(nums[1]), QString("Trash"));
    QCOMPARE(p.folderOf(nums[2]), QString("Trash"));
    QVERIFY(QFile::exists(p.store()->messagePath(nums[2])));
    // The page is put back in order all the same, and says what is left.
    QCOMPARE(p.ui().MlStatText->text(), QString());
    // The two remaining records are counted and listed after the failure.
    QCOMPARE(p.ui().MlLblEmailsNum->text(), QString("2"));
    QCOMPARE(p.ui().MlDBListView->model()->rowCount(), 2);
    QCOMPARE(p.messageButtons(), kAllOff);
    QCOMPARE(p.viewer(), QString());
}

void TestMailPage::columnsAndOrder()
{
    Program p;
    QVERIFY(p.start([](Program& p) {
        p.put("InBox", "carol@example.org", "apple", QDate(2024, 1, 2));
        p.put("InBox", "alice@example.org", "cherry", QDate(2024, 1, 3));
        p.put("InBox", "bob@example.org", "banana", QDate(2024, 1, 1));
    }));
    QTreeView* list = p.ui().MlDBListView;
    QHeaderView* header = list->header();
    QAbstractItemModel* m = list->model();
    QStringList titles;
    QList<int> widths;
    for (int c = 0; c < m->columnCount(); ++c) {
        titles << m->headerData(c, Qt::Horizontal).toString();
        widths << header->sectionSize(c);
    }
    QCOMPARE(titles, QStringList({"Address", "Subject", "Date", "Time"}));
    // Address and Subject keep their designed widths exactly; Date and Time are only bounded
    // below.
    QCOMPARE(widths.mid(0, 2), QList<int>({150, 180}));
    // Date and Time have their designed width unless the font needs more for a whole value.
    QVERIFY(widths[2] >= 60 && widths[3] >= 60);
    // Whole values, in the suite's forms, fit their columns.
    auto* delegate = qobject_cast<QStyledItemDelegate*>(list->itemDelegate());
    QVERIFY(delegate);
    // The delegate's text is what the list shows, so formatting is checked where it happens.
    const QString date = delegate->displayText(m->index(0, 2).data(), QLocale());
    const QString time = delegate->displayText(m->index(0, 3).data(), QLocale());
    QCOMPARE(date, shortDate(QDate(2024, 1, 1)));
    QCOMPARE(time, QString("10:00 am"));
    const QFontMetrics fm(list->font());
    // A longer date than the stored ones must still fit in the Date column.
    QVERIFY(fm.horizontalAdvance(shortDate(QDate(2024, 9, 28))) < widths[2]);
    QVERIFY(fm.horizontalAdvance(time) < widths[3]);
    QVERIFY(header->isSortIndicatorShown());
    // At start the list is sorted on Date with a descending indicator, by way of the mltime.idx
    // index.
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(p.column(0),
             QStringList({"bob@example.org", "carol@example.org", "alice@example.org"}));
    QCOMPARE(p.email()->indexName(), QString("mltime.idx"));

    auto clickHeader = [&](int section) {
        // 10 pixels into the section, so the click lands on its title and not on its edge.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
    };
    // Address orders the rows by address.
    clickHeader(0);
    QCOMPARE(p.column(0),
             QStringList({"alice@example.org", "bob@example.org", "carol@example.org"}));
    QCOMPARE(header->sortIndicatorSection(), 0);
    clickHeader(1);
    QCOMPARE(p.column(1), QStringList({"apple", "banana", "cherry"}));
    QCOMPARE(header->sortIndicatorSection(), 1);
    const Qt::SortOrder mark = header->sortIndicatorOrder();
    clickHeader(3); // Time orders nothing
    QCOMPARE(p.column(1), QStringList({"apple", "banana", "cherry"}));
    QCOMPARE(header->sortIndicatorSection(), 1);
    // Clicking Time leaves the order, the section and the direction of the indicator as they were.
    QCOMPARE(header->sortIndicatorOrder(), mark);
    // Date brings back both the starting order and the mltime.idx index.
    clickHeader(2);
    QCOMPARE(p.column(0),
             QStringList({"bob@example.org", "carol@example.org", "alice@example.org"}));
    QCOMPARE(p.email()->indexName(), QString("mltime.idx"));
    // The widths survive the list being read again.
    QCOMPARE(header->sectionSize(1), 180);
}

void TestMailPage::listReadsAsShown_data()
{
    QTest::addColumn<QString>("date"); // as stored
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("row");

    // Stored in ISO form and 24-hour time, shown as a US short date and 12-hour time with am or
    // pm: 23:46 becomes 11:46 pm, 00:05 becomes 12:05 am and 12:00 becomes 12:00 pm.
    QTest::newRow("evening") << "2024-03-09"
                             << "23:46:00"
                             << "ann@example.org|Quarterly figures|3/9/2024|11:46 pm";
    QTest::newRow("after midnight") << "2024-03-09"
                                    << "00:05:00"
                                    << "ann@example.org|Quarterly figures|3/9/2024|12:05 am";
    QTest::newRow("noon") << "2024-03-09"
                          << "12:00:00"
                          << "ann@example.org|Quarterly figures|3/9/2024|12:00 pm";
    // An empty stored time leaves the Time cell empty, and an empty date leaves the Date cell
    // empty; a morning time keeps its leading zero.
    QTest::newRow("no time") << "2024-03-09"
                             << ""
                             << "ann@example.org|Quarterly figures|3/9/2024|";
    QTest::newRow("no date") << ""
                             << "08:15:00"
                             << "ann@example.org|Quarterly figures||08:15 am";
}

// A screen reader hears the message list's dates and times as the list shows them.
void TestMailPage::listReadsAsShown()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, row);

    // The locale of the dates below, for this test only.
    struct KeepLocale {
        // Restores the earlier default locale on every exit, including an early return from a
        // failed QVERIFY.
        QLocale kept;
        ~KeepLocale() { QLocale::setDefault(kept); }
    } keep;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    test::ScreenReader reader;
    Program p;
    QVERIFY(p.start([&](Program& p) {
        // put cannot store empty or arbitrary texts, so the row is overwritten with the raw
        // strings under test.
        const qint64 num =
            p.put("InBox", "ann@example.org", "Quarterly figures", QDate(2000, 1, 1));
        QSqlQuery q(p.dm()->database());
        q.prepare("UPDATE email SET MailDate = ?, MailTime = ? WHERE RecordNum = ?");
        q.addBindValue(date);
        q.addBindValue(time);
        q.addBindValue(num);
        QVERIFY(q.exec());
    }));
    QTreeView* list = p.ui().MlDBListView;
    // Cells are joined with '|'; what is drawn and what the screen reader hears must be the same
    // text.
    QCOMPARE(test::shownRows(list), QStringList{row});
    QCOMPARE(test::readRows(list), QStringList{row});
}

void TestMailPage::newFolder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("tree");
    const QStringList fixed = {"InBox", "OutBox", "Sent", "Trash"};
    QTest::newRow("new") << "Work" << true << QStringList() << fixed + QStringList{"Work"};
    QTest::newRow("apostrophe") << "O'Brien" << true << QStringList()
                                << fixed + QStringList{"O'Brien"};
    // Names are compared without case, so "inbox" clashes with InBox.
    QTest::newRow("inbox") << "inbox" << true << QStringList{"Category \"inbox\" already exists!"}
                           << fixed;
    // The page allows 12 characters; "Correspondence" has 14.
    QTest::newRow("too long")
        << "Correspondence" << true
        << QStringList{"A mail folder name can have at most 12 characters:\n\"Correspondence\""}
        << fixed;
    // An empty name or a cancelled dialog adds nothing and shows no box.
    QTest::newRow("empty") << "" << true << QStringList() << fixed;
    QTest::newRow("cancelled") << "Work" << false << QStringList() << fixed;
}

void TestMailPage::newFolder()
{
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    Program p;
    QVERIFY(p.start());
    Modals modals;
    modals.expect("QInputDialog", [&](QWidget* w) {
        auto* d = static_cast<QInputDialog*>(w);
        QCOMPARE(d->windowTitle(), QString("Mail Category"));
        QCOMPARE(d->labelText(), QString("Enter new mail category"));
        // The dialog's field takes up to 255 characters; the 12-character limit is checked only
        // after it closes.
        QCOMPARE(d->findChild<QLineEdit*>()->maxLength(), 255);
        d->setTextValue(typed);
        if (accept)
            d->accept();
        else
            d->reject();
    });
    test::MessageRecorder boxes;
    QTest::mouseClick(p.ui().MlBtnNewFolder, Qt::LeftButton);
    QVERIFY(modals.done());
    QTEST(boxes.texts(), "boxes");
    QTEST(p.treeNames(), "tree");
    QFETCH(QStringList, tree);
    // One folder record per tree node, so a refused name leaves the table at four.
    QCOMPARE(p.dm()->ECatTbl->recordCount(), tree.size());
    // Adding a folder does not change the current folder.
    QCOMPARE(p.page()->currentFolder(), QString("InBox"));
}

void TestMailPage::deleteFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("withMail");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("removed");
    // The four fixed folders are refused with an information box, whether or not they hold mail.
    for (const char* f : {"InBox", "OutBox", "Sent", "Trash"})
        QTest::newRow(f) << f << false
                         << QStringList{QString("The folder ") + f +
                                        " is required by Vumo Mail.\n  Can not delete ..."}
                         << false;
    // A folder that holds mail is refused; an empty one is removed, also when its name has an
    // apostrophe.
    QTest::newRow("holding mail") << "Work" << true << QStringList{"Work\nis not empty!"} << false;
    QTest::newRow("empty") << "Work" << false << QStringList() << true;
    QTest::newRow("apostrophe") << "O'Brien" << false << QStringList() << true;
}

void TestMailPage::deleteFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, withMail);
    QFETCH(bool, removed);
    Program p;
    QVERIFY(p.start([&](Program& p) {
        p.store()->addFolder(folder);
        if (withMail)
            p.put(folder, "ann@example.org", "one", QDate(2024, 1, 1));
    }));
    p.select(folder);
    test::MessageRecorder boxes;
    // The key goes to the folder tree, which deletes the current folder.
    QTest::keyClick(p.ui().MlTreeView, Qt::Key_Delete);
    QTEST(boxes.texts(), "boxes");
    for (const auto& b : boxes.boxes())
        QCOMPARE(b.kind, msg::Kind::Information);
    QCOMPARE(p.node(folder) == nullptr, removed);
    QCOMPARE(p.store()->folderExists(folder), !removed);
    if (removed) {
        // The tree moved on to a folder that is shown.
        QVERIFY(!p.page()->currentFolder().isEmpty());
        // After removal the message list is filtered by the folder now current, so list and tree
        // agree.
        QCOMPARE(p.email()->filterParams(), QVariantList{p.page()->currentFolder()});
    }
    // Other keys do nothing.
    boxes.clear();
    // Only Delete acts on the tree; Backspace shows nothing.
    QTest::keyClick(p.ui().MlTreeView, Qt::Key_Backspace);
    QCOMPARE(boxes.texts(), QStringList());
}

// The apostrophe must survive the drop, the move and the folder filter, since each passes the name
// on.
void TestMailPage::folderWithApostrophe()
{
    Program p;
    QVERIFY(p.start([&](Program& p) {
        p.store()->addFolder("O'Brien");
        p.put("InBox", "ann@example.org", "to file away", QDate(2024, 1, 1));
    }));
    p.clickRow(0);
    std::unique_ptr<QMimeData> data(p.page()->dragData());
    // The message leaves InBox, which then counts 0.
    QVERIFY(p.drop("O'Brien", data.get()));
    QCOMPARE(p.ui().MlLblEmailsNum->text(), QString("0"));
    p.select("O'Brien");
    QCOMPARE(p.ui().MlLblEmailsNum->text(), QString("1"));
    QCOMPARE(p.column(1), QStringList{"to file away"});
    QVERIFY(p.viewer().startsWith("From:  \t\tann@example.org"));
}

void TestMailPage::newMailShowsAfterRefresh()
{
    Program p;
    QVERIFY(p.start([&](Program& p) {
        p.put("InBox", "ann@example.org", "one", QDate(2024, 2, 1));
        p.put("InBox", "bob@example.org", "two", QDate(2024, 2, 2));
    }));
    p.clickRow(1);
    TmsMessage m;
    m.from = {"Dan", "dan@example.org"};
    m.subject = "new";
    m.body = {"hi"};
    MailStore::Record r = MailStore::receivedRecord(m);
    // Dated before both others, so after refresh it is first in the list.
    r.when = QDateTime(QDate(2024, 1, 1), QTime(8, 0)); // first in date order
    QString error;
    // Filing adds the record and file without touching the list on screen.
    QVERIFY2(p.store()->file(m, r, &error), qPrintable(error));
    // The list does not move under the user while mail is filed.
    QCOMPARE(p.column(1), QStringList({"one", "two"}));
    QCOMPARE(p.ui().MlDBListView->currentIndex().row(), 1);
    // refresh reads the list again, keeps the same record current ("two") and follows it to its
    // new row 2.
    p.page()->refresh();
    QCOMPARE(p.column(1), QStringList({"new", "one", "two"}));
    QCOMPARE(p.ui().MlLblEmailsNum->text(), QString("3"));
    QCOMPARE(p.email()->text("Subject"), QString("two"));
    QCOMPARE(p.ui().MlDBListView->currentIndex().row(), 2);
}

void TestMailPage::menuPopupRules()
{
    Program p;
    QVERIFY(
        p.start([](Program& p) { p.put("InBox", "ann@example.org", "one", QDate(2024, 1, 1)); }));
    p.clickRow(0);
    TDataMod* dm = p.dm();
    // The menu holds four actions in this order, and MlMenuPopup decides which of them show.
    QCOMPARE(dm->MlMenu->actions(),
             QList<QAction*>({dm->MlMiBigView, dm->MlMiCopy, dm->Close1, dm->SelectAllandCopy1}));
    QCOMPARE(dm->MlMiBigView->text(), QString("Big View"));
    QCOMPARE(dm->MlMiCopy->text(), QString("Copy"));
    QCOMPARE(dm->Close1->text(), QString("Close"));
    QCOMPARE(dm->SelectAllandCopy1->text(), QString("Select All and Copy"));

    auto visible = [&] {
        return QList<bool>({dm->MlMiBigView->isVisible(), dm->MlMiCopy->isVisible(),
                            dm->Close1->isVisible(), dm->SelectAllandCopy1->isVisible()});
    };
    // For the main window the menu shows Big View, Copy and Select All and Copy, but not Close.
    p.page()->MlMenuPopup(p.form());
    QCOMPARE(visible(), QList<bool>({true, true, false, true}));
    // Copy is enabled only while the viewer has a selection.
    QVERIFY(!dm->MlMiCopy->isEnabled());
    QTextCursor c = p.ui().MlRichEdit->textCursor();
    c.setPosition(0);
    // Selects the first five characters, "From:".
    c.setPosition(5, QTextCursor::KeepAnchor);
    p.ui().MlRichEdit->setTextCursor(c);
    p.page()->MlMenuPopup(p.form());
    QVERIFY(dm->MlMiCopy->isEnabled());

    // For a Big View window the same menu shows only Close.
    TMlBigViewForm big(dm->MlMenu, p.form());
    p.page()->MlMenuPopup(&big);
    QCOMPARE(visible(), QList<bool>({false, false, true, false}));
}

void TestMailPage::bigView()
{
    Program p;
    QVERIFY(
        p.start([](Program& p) { p.put("InBox", "ann@example.org", "one", QDate(2024, 1, 1)); }));
    p.clickRow(0);
    const QString shown = p.viewer();
    QVERIFY(!shown.isEmpty());
    TDataMod* dm = p.dm();
    bool checked = false;
    Modals modals;
    // The Big View opens modally with the viewer's text, cursor at the start and read-only, at
    // least 594 by 401 in its client area.
    modals.expect("vumo::TMlBigViewForm", [&](QWidget* w) {
        auto* f = static_cast<TMlBigViewForm*>(w);
        QCOMPARE(f->windowTitle(), QString("  Email Big View"));
        QCOMPARE(f->MlBvRichEdit->toPlainText(), shown);
        QCOMPARE(f->MlBvRichEdit->textCursor().position(), 0);
        QVERIFY(f->MlBvRichEdit->isReadOnly());
        QCOMPARE(f->MlBvRichEdit->font().pixelSize(), 13);
        QCOMPARE(f->MlBvRichEdit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(f->clientArea()->width() >= 594 && f->clientArea()->height() >= 401);
        // The menu in the Big View offers only Close, which closes it.
        p.page()->MlMenuPopup(f);
        QVERIFY(dm->Close1->isVisible() && !dm->MlMiBigView->isVisible());
        checked = true;
        // Close from the menu shuts the window, so modals.done() returns and no Big View child is
        // left.
        dm->Close1->trigger();
    });
    dm->MlMiBigView->trigger();
    QVERIFY(modals.done());
    QVERIFY(checked);
    QCOMPARE(p.form()->findChildren<TMlBigViewForm*>().size(), 0);

    // A double click on the window closes it.
    Modals again;
    again.expect("vumo::TMlBigViewForm", [&](QWidget* w) {
        // A double click inside the window's lower-left corner closes it too.
        QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(1, w->height() - 1));
    });
    dm->MlMiBigView->trigger();
    QVERIFY(again.done());
    QCOMPARE(p.form()->findChildren<TMlBigViewForm*>().size(), 0);
}

void TestMailPage::copyCommands()
{
    Program p;
    QVERIFY(
        p.start([](Program& p) { p.put("InBox", "ann@example.org", "one", QDate(2024, 1, 1)); }));
    p.clickRow(0);
    QClipboard* clip = QApplication::clipboard();
    // Preset so a copy that does nothing would leave "before" on the clipboard.
    clip->setText("before");
    // Copies the whole viewer text without changing the selection.
    p.dm()->SelectAllandCopy1->trigger();
    QCOMPARE(clip->text(), p.viewer());
    QTextCursor c = p.ui().MlRichEdit->textCursor();
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    p.ui().MlRichEdit->setTextCursor(c);
    // Copy takes only the selected text.
    p.dm()->MlMiCopy->trigger();
    QCOMPARE(clip->text(), QString("From:"));
}

void TestMailPage::printsTheViewer()
{
    Program p;
    QVERIFY(
        p.start([](Program& p) { p.put("InBox", "ann@example.org", "one", QDate(2024, 1, 1)); }));
    p.clickRow(0);
    QString text, title;
    QWidget* parent = nullptr;
    double margins = 0;
    bool result = true;
    p.page()->setPrinter(
        [&](QWidget* window, const QTextDocument& doc, const QString& job, double inches) {
            parent = window;
            text = doc.toPlainText();
            title = job;
            margins = inches;
            return result;
        });
    test::MessageRecorder boxes;
    QTest::mouseClick(p.ui().MlBtnPrint, Qt::LeftButton);
    QCOMPARE(parent, p.form());
    QCOMPARE(text, p.viewer());
    QCOMPARE(title, QString("Email"));
    QCOMPARE(margins, 0.8);
    // A successful print shows no box.
    QCOMPARE(boxes.texts(), QStringList());
    // The printer told the user what went wrong; the page adds nothing of its own.
    result = false;
    QTest::mouseClick(p.ui().MlBtnPrint, Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList());
}

// The Print button as the program wires it: one job on the default printer, no dialog.
void TestMailPage::printsOnTheDefaultPrinter()
{
    QString missing;
    // Skipped when no CUPS test server can run or the poppler tools are not installed.
    if (!CupsFixture::available(&missing))
        QSKIP(qPrintable(missing));
    if (!havePoppler())
        QSKIP("pdftotext and pdfinfo not installed (poppler-utils)");
    CupsFixture cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));
    QVERIFY2(cups.addDefaultQueue(), qPrintable(cups.error()));
    Program p;
    QVERIFY(
        p.start([](Program& p) { p.put("InBox", "ann@example.org", "one", QDate(2024, 1, 1)); }));
    p.clickRow(0);
    test::MessageRecorder boxes;
    QString dialog;
    Modals modals;
    // Catches any dialog and records its class; an empty name afterwards proves none opened.
    modals.expect("QDialog", [&](QWidget* w) {
        dialog = w->metaObject()->className();
        QMetaObject::invokeMethod(w, "reject");
    });
    QTest::mouseClick(p.ui().MlBtnPrint, Qt::LeftButton);
    QCOMPARE(dialog, QString());
    QCOMPARE(boxes.texts(), QStringList());
    // Exactly one job reaches the default queue; its PDF title is the job title "Email".
    QCOMPARE(cups.jobCount(), 1);
    const QString job = cups.waitForJobFile();
    QVERIFY2(!job.isEmpty(), qPrintable(cups.log()));
    QCOMPARE(pdfInfo(job).title, QString("Email"));
    // PDF text breaks lines by layout, so pages are joined and blanks simplified before searching.
    const QString printed = pdfPageTexts(job).join(' ').simplified();
    QVERIFY2(printed.contains("Dear Bob,") && printed.contains("Quarterly"), qPrintable(printed));
}

void TestMailPage::addToContactBook()
{
    Program p;
    QVERIFY(p.start([](Program& p) {
        p.put("InBox", "ann@example.org", "one", QDate(2024, 1, 1));
        p.put("InBox", "bob@example.org", "two", QDate(2024, 1, 2));
    }));
    p.clickRow(1);
    QString address;
    Modals modals;
    // The entry form opens with the shown message's sender address filled in. The last name is
    // typed and the form rejected, so nothing is stored.
    modals.expect("vumo::TCbEntryForm", [&](QWidget* w) {
        auto* f = static_cast<TCbEntryForm*>(w);
        address = f->fieldEdit("EMailAddress")->text();
        f->fieldEdit("LastName")->setText("Brown");
        QMetaObject::invokeMethod(f, "reject");
    });
    QTest::mouseClick(p.ui().MlBtnContBkAdd, Qt::LeftButton);
    QVERIFY(modals.done());
    QCOMPARE(address, QString("bob@example.org"));
    // Rejecting the form leaves the contact table empty.
    QCOMPARE(p.dm()->CbContTbl->recordCount(), 0);

    // On an empty folder the command does nothing.
    p.select("Sent");
    QVERIFY(!p.ui().MlBtnContBkAdd->isEnabled());
    Modals none;
    // Fails if the entry form opens at all; done() stays false because the handler never ran.
    none.expect("vumo::TCbEntryForm", [](QWidget* w) {
        QFAIL("the entry window opened");
        QMetaObject::invokeMethod(w, "reject");
    });
    // Called directly, because the disabled button cannot be clicked; it must still open nothing.
    p.page()->MlBtnContBkAddClick();
    QVERIFY(!none.done());
}

QTEST_MAIN(TestMailPage)
#include "tst_mailpage.moc"
