// The Port Connections window: its controls, headings over the memo's columns, the lines with
// remote names from lookups (one per address, kept by the window), a lookup that never answers,
// Exit while names are awaited, a table that cannot be read, and this computer's own sockets.
#include "messagerecorder.h"
#include "procnetfixture.h"
#include "utilities/netstatform.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using namespace vumo;
using test::line;
using Fixture = test::ProcNetFixture;
const char* const kHeading = test::kTcpHeading;

namespace
{

// A listener on port 80, connections to 10.0.0.5 (named) and twice to 10.0.0.6 (no name), one
// over IPv6 loopback (named) and a UDP socket.
QMap<QString, QByteArray> sampleTables()
{
    return {
        {"tcp", kHeading + line(0, "00000000:0050", "00000000:0000", "0A") +
                    line(1, "0201A8C0:9C40", "0500000A:01BB", "01") +
                    line(2, "0201A8C0:9C41", "0600000A:0016", "04") +
                    line(3, "0201A8C0:9C42", "0600000A:0019", "08")},
        {"tcp6", kHeading + line(0, "00000000000000000000000001000000:1F90",
                                 "00000000000000000000000001000000:C350", "01")},
        {"udp", kHeading + line(0, "00000000:0035", "00000000:0000", "07")},
    };
}

const QStringList kSampleLines = {
    "",
    "TCP   0.0.0.0        :80    0.0.0.0        :0    LISTEN      INADDR_ANY               ",
    "TCP   192.168.1.2    :40000 10.0.0.5       :443  ESTABLISHED host5.example            ",
    "TCP   192.168.1.2    :40001 10.0.0.6       :22   FIN_WAIT_1  Unknown                  ",
    "TCP   192.168.1.2    :40002 10.0.0.6       :25   CLOSE_WAIT  Unknown                  ",
    "TCP   [::1]          :8080  [::1]          :50000  ESTABLISHED ip6-localhost            ",
    "UDP   0.0.0.0        :53    0.0.0.0        :0    LISTEN      INADDR_ANY               ",
};

// Answers lookups from a table a little later, as a resolver would; remembers what was asked.
struct FakeResolver {
    QHash<QString, QString> names{{"10.0.0.5", "host5.example"}, {"::1", "ip6-localhost"}};
    QStringList asked;
    TNetStatForm::Lookup hook()
    {
        return [this](QObject* context, const QString& address,
                      std::function<void(const QString&)> done) {
            asked << address;
            const QString name = names.value(address);
            QTimer::singleShot(20, context, [done, name] { done(name); });
        };
    }
};

bool waitWritten(TNetStatForm& form, int ms = 5000)
{
    QSignalSpy written(&form, &TNetStatForm::listWritten);
    return written.wait(ms);
}

} // namespace

class TestNetStatForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            QSKIP("the fixture tables hold addresses as a little-endian kernel writes them");
    }

    void controls()
    {
        TNetStatForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("  Port Connections"));
        QCOMPARE(form.findChild<QPushButton*>("BtnRefresh"), form.BtnRefresh);
        QCOMPARE(form.findChild<QPushButton*>("BtnExit"), form.BtnExit);
        auto* label = form.findChild<QLabel*>("Label1");
        QVERIFY(label);
        QCOMPARE(label->palette().color(QPalette::Window), QColor(0xfe, 0xfe, 0xda));
        QVERIFY(label->alignment() & Qt::AlignHCenter);

        auto* header = form.findChild<QHeaderView*>("HeaderControl1");
        QVERIFY(header);
        QStringList headings;
        for (int i = 0; i < header->count(); ++i)
            headings << header->model()->headerData(i, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"", "Local IP", "Port", "Remote IP", "Port", "State",
                                        "Remote Name"}));
        QVERIFY(!header->sectionsClickable());

        auto* memo = form.findChild<QPlainTextEdit*>("Memo");
        QVERIFY(memo);
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(memo->font().pointSize(), 8);
        QVERIFY(QFontInfo(memo->font()).fixedPitch());
    }

    // Each heading starts where its column starts in the memo's lines.
    void headingsOverColumns()
    {
        Fixture fx(sampleTables());
        TNetStatForm form(nullptr, fx.root());
        FakeResolver r;
        form.lookup = r.hook();
        form.show();
        QVERIFY(waitWritten(form));
        const QTextBlock block = form.Memo->document()->findBlockByNumber(1);
        QVERIFY(block.text().startsWith("TCP"));
        const int columnStart[] = {0, 6, 22, 28, 44, 49, 61};
        for (int i = 0; i < 7; ++i) {
            QTextCursor c(block);
            c.setPosition(block.position() + columnStart[i]);
            const int textX =
                form.Memo->viewport()->mapTo(&form, form.Memo->cursorRect(c).topLeft()).x();
            const int headX =
                form.HeaderControl1->viewport()
                    ->mapTo(&form, QPoint(form.HeaderControl1->sectionViewportPosition(i), 0))
                    .x();
            // The first heading starts at the memo's frame; the others over their column.
            const int want = i == 0 ? form.Memo->mapTo(&form, QPoint(0, 0)).x() : textX;
            QVERIFY2(
                qAbs(headX - want) <= 2,
                qPrintable(
                    QStringLiteral("heading %1 at %2, column at %3").arg(i).arg(headX).arg(want)));
        }
    }

    // The lines with their names; each remote address is looked up once, and a second refresh
    // uses the names the window already has.
    void linesWithNames()
    {
        Fixture fx(sampleTables());
        TNetStatForm form(nullptr, fx.root());
        FakeResolver r;
        form.lookup = r.hook();
        form.show();
        QVERIFY(waitWritten(form));
        QCOMPARE(form.Memo->toPlainText().split('\n'), kSampleLines);
        QCOMPARE(form.Memo->document()->blockCount(), kSampleLines.size());
        r.asked.sort();
        QCOMPARE(r.asked, (QStringList{"10.0.0.5", "10.0.0.6", "::1"}));
        QVERIFY(form.Label1->text().startsWith("Connection list updated  "));
        QVERIFY(form.BtnRefresh->isEnabled());

        r.asked.clear();
        r.names.clear();
        // The memo is emptied, then filled in one update, never line by line.
        QSignalSpy changes(form.Memo, &QPlainTextEdit::textChanged);
        form.BtnRefresh->click();
        QVERIFY(!form.resolving());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(form.Memo->toPlainText().split('\n'), kSampleLines);
        QVERIFY(r.asked.isEmpty());
    }

    // While names are awaited the window keeps working: Refresh is off, Exit closes it, and an
    // answer after the window is gone is dropped.
    void exitWhileResolving()
    {
        Fixture fx(sampleTables());
        QList<std::function<void(const QString&)>> late;
        auto* form = new TNetStatForm(nullptr, fx.root());
        form->lookup = [&late](QObject*, const QString&, std::function<void(const QString&)> d) {
            late << d;
        };
        form->show();
        QTRY_VERIFY(form->resolving());
        QCOMPARE(late.size(), 3);
        QVERIFY(!form->BtnRefresh->isEnabled());
        QCOMPARE(form->Label1->text(), QStringLiteral("updating connection info ....."));
        QVERIFY(form->Memo->toPlainText().isEmpty());
        QTest::qWait(50);
        form->BtnExit->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Rejected));
        delete form;
        for (auto& d : late)
            d(QStringLiteral("too.late"));
    }

    // Names that never come show as unknown once the wait runs out.
    void namesThatNeverCome()
    {
        Fixture fx(sampleTables());
        TNetStatForm form(nullptr, fx.root());
        form.lookupWait = 300;
        int asked = 0;
        form.lookup = [&asked](QObject*, const QString&, std::function<void(const QString&)>) {
            ++asked;
        };
        form.show();
        QTRY_VERIFY(form.resolving());
        QVERIFY(waitWritten(form, 3000));
        QStringList want = kSampleLines;
        want[2].replace("host5.example", "Unknown      ");
        want[5].replace("ip6-localhost", "Unknown      ");
        QCOMPARE(form.Memo->toPlainText().split('\n'), want);
        QVERIFY(form.BtnRefresh->isEnabled());
        // A refresh waits again for the same addresses without asking twice.
        form.BtnRefresh->click();
        QVERIFY(form.resolving());
        QCOMPARE(asked, 3);
    }

    void unreadableTable()
    {
        Fixture fx({{"udp", kHeading}});
        test::MessageRecorder boxes;
        TNetStatForm form(nullptr, fx.root());
        form.show();
        QVERIFY(waitWritten(form));
        QCOMPARE(boxes.texts(), QStringList{"SNMP query failed."});
        QVERIFY(form.Memo->toPlainText().isEmpty());
        QVERIFY(form.Label1->text().isEmpty());
        QVERIFY(form.BtnRefresh->isEnabled());
    }

    // This computer: a listener and a connection on the loopback show in their states.
    void liveLoopback()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(client.waitForConnected(3000));
        QVERIFY(server.waitForNewConnection(3000));

        TNetStatForm form;
        form.show();
        QVERIFY(waitWritten(form, TNetStatForm::DefaultLookupWait + 5000));
        const QString port = QString::number(server.serverPort());
        const QString local = QString::number(client.localPort());
        const QStringList lines = form.Memo->toPlainText().split('\n');
        auto has = [&](const QString& start, const QString& state) {
            for (const QString& l : lines)
                if (l.startsWith(start) && l.contains(state))
                    return true;
            return false;
        };
        QVERIFY(has(QStringLiteral("TCP   127.0.0.1      :%1").arg(port, -5), "LISTEN"));
        QVERIFY(has(QStringLiteral("TCP   127.0.0.1      :%1 127.0.0.1      :%2")
                        .arg(local, -5)
                        .arg(port, -3),
                    "ESTABLISHED"));
    }
};

QTEST_MAIN(TestNetStatForm)
#include "tst_netstatform.moc"
