// The connection list: kernel table parsing (states, IPv4 and IPv6 addresses, UDP rows, order,
// unreadable lines, missing tables), the lock and busy rules, the list's line format, and a live
// check of this computer's sockets against ss.
#include "procnetfixture.h"
#include "utilities/vumonetstat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <thread>

using namespace vumo;
using test::kTcp6Heading;
using test::kTcpHeading;
using test::line;
using Fixture = test::ProcNetFixture;

namespace
{

// "PROTO local:port remote:port STATE" for each row, to compare whole lists at once.
QStringList rows(const std::vector<TIpConnInfo>& items)
{
    QStringList out;
    for (const auto& e : items)
        out << QStringLiteral("%1 %2:%3 %4:%5 %6")
                   .arg(e.protocol, e.localAddress.text())
                   .arg(e.localPort)
                   .arg(e.remoteAddress.text())
                   .arg(e.remotePort)
                   .arg(tcpStateName(e.state));
    return out;
}

// Overload for a whole list: it prints the rows currently held, in the order items() returns them.
QStringList rows(const TPlexoIpConnectionList& list)
{
    return rows(list.items());
}

// Builds a fixture from table name to contents and refreshes a list over it with the default
// Protocols. Fixture and list end with this call, so only the text rows are returned.
QStringList refreshed(const QMap<QString, QByteArray>& tables)
{
    Fixture fx(tables);
    // Passing fx.root() makes the list read the fixture's tables instead of this computer's. The
    // live test uses the default constructor instead.
    TPlexoIpConnectionList list(fx.root());
    list.Refresh();
    return rows(list);
}

} // namespace

// Each slot builds kernel-style tables in a fixture, refreshes a TPlexoIpConnectionList over them,
// and then checks rows, counts, thrown errors or formatted text. Each *_data slot feeds its
// matching slot one row at a time.
class TestNetstat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts assume each hex word is read in host order. On a big-endian machine
        // every fixture row would decode to other addresses, so the whole case is skipped there.
        if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            QSKIP("the fixture tables hold addresses as a little-endian kernel writes them");
    }

    void kernelStates_data()
    {
        QTest::addColumn<QByteArray>("st");
        QTest::addColumn<QString>("name");
        // The state is the fourth column, in hex. Both 03 and 0C read as SYN_RECEIVED, and
        // lower-case 0a is accepted as LISTEN. 00, 0D and FF lie outside the known codes and read
        // as UNKNOWN.
        const char* expected[][2] = {
            {"01", "ESTABLISHED"}, {"02", "SYN_SENT"},   {"03", "SYN_RECEIVED"},
            {"04", "FIN_WAIT_1"},  {"05", "FIN_WAIT_2"}, {"06", "TIME_WAIT"},
            {"07", "CLOSED"},      {"08", "CLOSE_WAIT"}, {"09", "LAST_ACK"},
            {"0A", "LISTEN"},      {"0B", "CLOSING"},    {"0C", "SYN_RECEIVED"},
            {"0a", "LISTEN"},      {"00", "UNKNOWN"},    {"0D", "UNKNOWN"},
            {"FF", "UNKNOWN"},
        };
        // Each row is tagged with its hex text, so a failure names the state code.
        for (const auto& r : expected)
            QTest::newRow(r[0]) << QByteArray(r[0]) << QString::fromLatin1(r[1]);
    }
    void kernelStates()
    {
        QFETCH(QByteArray, st);
        QFETCH(QString, name);
        // Port 0277 hex is 631 and C350 is 50000. The udp table holds only a heading; it must
        // exist or the refresh fails.
        const QStringList got = refreshed(
            {{"tcp", kTcpHeading + line(0, "0100007F:0277", "0200007F:C350", st.constData())},
             {"udp", kTcpHeading}});
        QCOMPARE(got, QStringList{"TCP 127.0.0.1:631 127.0.0.2:50000 " + name});
    }

    void addresses_data()
    {
        QTest::addColumn<bool>("v6");
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QByteArray>("remote");
        QTest::addColumn<QString>("localText");
        QTest::addColumn<QString>("remoteText");
        QTest::addColumn<QString>("remoteName");
        // An IPv4 word is read as bytes in reverse: 0100007F gives 7F.00.00.01, which is
        // 127.0.0.1. An all-zero remote is named INADDR_ANY; any other remote is Unknown.
        QTest::newRow("v4 loopback")
            << false << QByteArray("0100007F") << QByteArray("0101A8C0") << "127.0.0.1"
            << "192.168.1.1"
            << "Unknown";
        QTest::newRow("v4 any") << false << QByteArray("00000000") << QByteArray("00000000")
                                << "0.0.0.0"
                                << "0.0.0.0"
                                << "INADDR_ANY";
        // FEFDFCFB reversed is FB.FC.FD.FE, which is 251.252.253.254. Bytes above 0x7F must still
        // come out in the range 0 to 255.
        QTest::newRow("v4 high bytes")
            << false << QByteArray("FEFDFCFB") << QByteArray("0A00000A") << "251.252.253.254"
            << "10.0.0.10"
            << "Unknown";
        // An IPv6 address is four 32-bit words, each reversed on its own. The last word, 01000000,
        // gives bytes 00 00 00 01, so the address is ::1.
        QTest::newRow("v6 loopback") << true << QByteArray("00000000000000000000000001000000")
                                     << QByteArray("00000000000000000000000000000000") << "[::1]"
                                     << "[::]"
                                     << "INADDR_ANY";
        // 000080FE reverses to FE800000 and B80D0120 to 20010DB8. These are the first words of the
        // two addresses.
        QTest::newRow("v6 link-local")
            << true << QByteArray("000080FE000000000000000001000000")
            << QByteArray("B80D0120000000000000000005000000") << "[fe80::1]"
            << "[2001:db8::5]"
            << "Unknown";
        // A v4-mapped address keeps its dotted tail in the text. Since it is not all zero, its
        // fallback name is Unknown.
        QTest::newRow("v4-mapped")
            << true << QByteArray("0000000000000000FFFF00000100007F")
            << QByteArray("0000000000000000FFFF00000101A8C0") << "[::ffff:127.0.0.1]"
            << "[::ffff:192.168.1.1]"
            << "Unknown";
    }
    void addresses()
    {
        QFETCH(bool, v6);
        QFETCH(QByteArray, local);
        QFETCH(QByteArray, remote);
        QFETCH(QString, localText);
        QFETCH(QString, remoteText);
        QFETCH(QString, remoteName);
        // Port 0016 is 22 and D431 is 54321. Each is joined to its address as the column text.
        const QByteArray l = local + ":0016", r = remote + ":D431";
        // The other family's TCP table is given empty, and an empty file reads as no rows, so only
        // the row under test is listed. udp is present because a missing UDP table fails the
        // refresh.
        Fixture fx({{v6 ? "tcp6" : "tcp", (v6 ? kTcp6Heading : kTcpHeading) + line(0, l, r, "01")},
                    {v6 ? "tcp" : "tcp6", ""},
                    {"udp", ""}});
        TPlexoIpConnectionList list(fx.root());
        list.Refresh();
        QCOMPARE(list.count(), 1);
        const TIpConnInfo& e = list.item(0);
        QCOMPARE(e.localAddress.text(), localText);
        QCOMPARE(e.localPort, 22);
        QCOMPARE(e.remoteAddress.text(), remoteText);
        QCOMPARE(e.remotePort, 54321);
        // fallbackRemoteName is the name used when no other is known: INADDR_ANY for an all-zero
        // remote, Unknown otherwise.
        QCOMPARE(e.fallbackRemoteName(), remoteName);
        // line() writes its default inode when none is passed, and the refresh must read that
        // column back as 12345.
        QCOMPARE(e.inode, 12345u);
    }

    // UDP rows are listeners without a remote end, whatever the kernel lists for a connected
    // socket; tables come TCP first, each by local address and port, IPv4 before IPv6.
    void udpRowsAndOrder()
    {
        const QByteArray tcp = kTcpHeading + line(0, "0100007F:1F90", "0100007F:A000", "01") +
                               line(1, "00000000:0050", "00000000:0000") +
                               line(2, "0100007F:1F90", "0100007F:9000", "01") +
                               line(3, "0100007F:0016", "0500000A:0001", "06") +
                               line(4, "0100007F:1F90", "0000007F:FFFF", "08");
        const QByteArray tcp6 = kTcp6Heading +
                                line(0, "00000000000000000000000001000000:0050",
                                     "00000000000000000000000000000000:0000") +
                                line(1, "00000000000000000000000000000000:0016",
                                     "00000000000000000000000000000000:0000");
        // These UDP rows carry a remote end and states 01 and 07. Both still come out with a zero
        // remote end and LISTEN.
        const QByteArray udp = kTcpHeading + line(0, "0100007F:0035", "0800000A:0035", "01") +
                               line(1, "00000000:0044", "00000000:0000", "07");
        const QByteArray udp6 = kTcp6Heading + line(0, "00000000000000000000000000000000:0222",
                                                    "00000000000000000000000000000000:0000", "07");
        // The first seven entries are TCP and the last three UDP. The mid() slices below rely on
        // that split.
        const QStringList expected = {
            "TCP 0.0.0.0:80 0.0.0.0:0 LISTEN",
            "TCP 127.0.0.1:22 10.0.0.5:1 TIME_WAIT",
            "TCP 127.0.0.1:8080 127.0.0.0:65535 CLOSE_WAIT",
            "TCP 127.0.0.1:8080 127.0.0.1:36864 ESTABLISHED",
            "TCP 127.0.0.1:8080 127.0.0.1:40960 ESTABLISHED",
            "TCP [::]:22 [::]:0 LISTEN",
            "TCP [::1]:80 [::]:0 LISTEN",
            "UDP 0.0.0.0:68 0.0.0.0:0 LISTEN",
            "UDP 127.0.0.1:53 0.0.0.0:0 LISTEN",
            "UDP [::]:546 [::]:0 LISTEN",
        };
        // With the default Protocols, both TCP and UDP tables are read.
        QCOMPARE(refreshed({{"tcp", tcp}, {"tcp6", tcp6}, {"udp", udp}, {"udp6", udp6}}), expected);

        Fixture fx({{"tcp", tcp}, {"tcp6", tcp6}, {"udp", udp}, {"udp6", udp6}});
        TPlexoIpConnectionList list(fx.root());
        // Protocols selects which tables are read. A second Refresh on the same list replaces the
        // earlier rows rather than adding to them, so each slice must match exactly.
        list.Protocols = udp_ip;
        list.Refresh();
        QCOMPARE(rows(list), expected.mid(7));
        list.Protocols = tcp_ip;
        list.Refresh();
        QCOMPARE(rows(list), expected.mid(0, 7));
    }

    void unreadableLines_data()
    {
        // Each row must be rejected: a field is missing or cut, a hex field has a non-hex digit or
        // one digit too many, the slot has no colon, the inode is 2^64 or contains a letter, a
        // 32-digit address sits in an IPv4 table, or the line is raw bytes.
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("short") << QByteArray("   7: 0100007F:0050\n");
        QTest::newRow("truncated")
            << QByteArray("   7: 0100007F:0050 00000000:0000 0A 00000000:00\n");
        QTest::newRow("cut address") << line(7, "0100007", "00000000:0000");
        QTest::newRow("non-hex address") << line(7, "0100G07F:0050", "00000000:0000");
        QTest::newRow("non-hex port") << line(7, "0100007F:00X0", "00000000:0000");
        QTest::newRow("overlong address") << line(7, "0100007F00:0050", "00000000:0000");
        QTest::newRow("overlong port") << line(7, "0100007F:00050", "00000000:0000");
        QTest::newRow("state 3 digits") << line(7, "0100007F:0050", "00000000:0000", "00A");
        QTest::newRow("non-hex state") << line(7, "0100007F:0050", "00000000:0000", "0Z");
        QTest::newRow("no slot colon")
            << line(7, "0100007F:0050", "00000000:0000").replace("7:", "7");
        QTest::newRow("inode past 64 bits")
            << line(7, "0100007F:0050", "00000000:0000", "0A", "18446744073709551616");
        QTest::newRow("inode not a number")
            << line(7, "0100007F:0050", "00000000:0000", "0A", "12a45");
        QTest::newRow("v6 address in v4 table")
            << line(7, "00000000000000000000000001000000:0050", "00000000:0000");
        // sizeof counts the closing zero, so one is taken off. The embedded zero byte stays,
        // because the length is given explicitly.
        static const char binary[] = "\x01\xff\xfe garbage \x00 here\n";
        QTest::newRow("binary") << QByteArray(binary, sizeof binary - 1);
    }
    // A bad line is counted and skipped; the lines around it still count.
    void unreadableLines()
    {
        QFETCH(QByteArray, bad);
        // The bad line sits between slots 0 and 2. A parser that stopped at it, or lost its place,
        // would drop the port 23 row.
        Fixture fx({{"tcp", kTcpHeading + line(0, "0100007F:0016", "00000000:0000") + bad +
                                line(2, "0100007F:0017", "00000000:0000")},
                    {"udp", ""}});
        TPlexoIpConnectionList list(fx.root());
        list.Refresh();
        QCOMPARE(rows(list), (QStringList{"TCP 127.0.0.1:22 0.0.0.0:0 LISTEN",
                                          "TCP 127.0.0.1:23 0.0.0.0:0 LISTEN"}));
        // skippedLines counts the lines rejected by the last refresh.
        QCOMPARE(list.skippedLines(), 1);
    }

    // No heading, an empty file, a last line without a newline, blank lines: read, not counted.
    void oddFiles()
    {
        // The tcp rows have no heading and are split by two blank lines, and the last row lacks
        // its newline. tcp6 is only a heading, and udp6 is a shortened heading line that must not
        // count as unreadable.
        Fixture fx({{"tcp", line(0, "0100007F:0016", "00000000:0000") + "\n\n" +
                                line(1, "0100007F:0017", "00000000:0000").chopped(1)},
                    {"udp", ""},
                    {"tcp6", kTcp6Heading},
                    {"udp6", "  sl  local_address\n"}});
        TPlexoIpConnectionList list(fx.root());
        list.Refresh();
        QCOMPARE(rows(list), (QStringList{"TCP 127.0.0.1:22 0.0.0.0:0 LISTEN",
                                          "TCP 127.0.0.1:23 0.0.0.0:0 LISTEN"}));
        // Neither the blank lines nor the short heading are counted.
        QCOMPARE(list.skippedLines(), 0);
    }

    void missingTables_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<unsigned>("protocols");
        QTest::addColumn<bool>("fails");
        QTest::newRow("all") << QStringList{"tcp", "tcp6", "udp", "udp6"} << 3u << false;
        // Without tcp6 and udp6 the refresh still succeeds. A missing tcp or udp file fails it
        // unless Protocols leaves that protocol out.
        QTest::newRow("no IPv6") << QStringList{"tcp", "udp"} << 3u << false;
        QTest::newRow("no tcp") << QStringList{"tcp6", "udp", "udp6"} << 3u << true;
        QTest::newRow("no udp") << QStringList{"tcp", "tcp6", "udp6"} << 3u << true;
        QTest::newRow("no udp, tcp only") << QStringList{"tcp"} << unsigned(tcp_ip) << false;
        QTest::newRow("no tcp, udp only") << QStringList{"udp"} << unsigned(udp_ip) << false;
        QTest::newRow("nothing") << QStringList{} << 3u << true;
    }
    // A missing TCP or UDP table fails the refresh and leaves the list empty; a missing IPv6
    // table is a kernel without IPv6.
    void missingTables()
    {
        QFETCH(QStringList, present);
        QFETCH(unsigned, protocols);
        QFETCH(bool, fails);
        QMap<QString, QByteArray> tables;
        // Each present table gets one row of its own family, so a successful refresh lists exactly
        // as many rows as there are tables.
        for (const QString& t : present)
            tables[t] =
                (t.endsWith('6') ? kTcp6Heading : kTcpHeading) +
                line(0, t.endsWith('6') ? "00000000000000000000000001000000:0016" : "0100007F:0016",
                     t.endsWith('6') ? "00000000000000000000000000000000:0000" : "00000000:0000");
        Fixture fx(tables);
        TPlexoIpConnectionList list(fx.root());
        list.Protocols = protocols;
        QList<bool> busy;
        // busy is recorded on every change. Whether the refresh throws or not, it must report true
        // and then false.
        list.OnStatusChange = [&](bool b) { busy << b; };
        try {
            list.Refresh();
            QVERIFY2(!fails, "refresh succeeded");
            QCOMPARE(list.count(), int(present.size()));
        } catch (const EPlexoIpConnListRefreshError& e) {
            QVERIFY2(fails, qPrintable(e.text()));
            QCOMPARE(e.text(), QStringLiteral("SNMP query failed."));
            QCOMPARE(list.count(), 0);
        }
        QCOMPARE(busy, (QList<bool>{true, false}));
        QVERIFY(!list.busy());
    }

    // A table that exists but cannot be read fails too, and leaves no rows of a former refresh.
    void unreadableTable()
    {
        Fixture fx({{"tcp", kTcpHeading + line(0, "0100007F:0016", "00000000:0000")}, {"udp", ""}});
        TPlexoIpConnectionList list(fx.root());
        list.Refresh();
        QCOMPARE(list.count(), 1);
        // mkpath makes tcp6 a directory. The path then exists but cannot be read as a table, which
        // fails the refresh, unlike a missing tcp6.
        QVERIFY(QDir(fx.root()).mkpath("proc/net/tcp6"));
        QVERIFY_THROWS_EXCEPTION(EPlexoIpConnListRefreshError, list.Refresh());
        // The one row of the earlier successful refresh is gone after the failure.
        QCOMPARE(list.count(), 0);
        QVERIFY(!list.busy());
    }

    // A second refresh on the same thread while one runs finds the list busy; another thread
    // waits 100 ms for the lock and gives up; the first refresh then completes.
    void lockAndBusy()
    {
        Fixture fx({{"tcp", kTcpHeading + line(0, "0100007F:0016", "00000000:0000")}, {"udp", ""}});
        TPlexoIpConnectionList list(fx.root());
        QList<bool> changes;
        QString sameThread, otherThread;
        bool otherIsLockError = false;
        // The callback runs inside the first Refresh while its lock is held. It acts only on the
        // first true report. The nested refreshes report no change, as the comparison of changes
        // below shows.
        list.OnStatusChange = [&](bool b) {
            changes << b;
            if (!b || changes.size() > 1)
                return;
            try {
                // On the same thread with the lock held, the refresh throws the not-supported
                // error.
                list.Refresh();
            } catch (const EPlexoIpConnListRefreshError& e) {
                sameThread = e.text();
            }
            QElapsedTimer t;
            t.start();
            // From another thread the lock is awaited. The lock error is caught before the general
            // error type, so the flag tells which type was thrown.
            std::thread other([&] {
                try {
                    list.Refresh();
                } catch (const EPlexoIpConnListLockError& e) {
                    otherIsLockError = true;
                    otherThread = e.text();
                } catch (const EPlexoIpConnListError& e) {
                    otherThread = e.text();
                }
            });
            other.join();
            // The wait is about 100 ms, and 90 allows for timer slack. QVERIFY here only returns
            // from the lambda, but a failure is still recorded.
            QVERIFY(t.elapsed() >= 90);
        };
        list.Refresh();
        QCOMPARE(sameThread,
                 QStringLiteral("Requested operation is not supported in the current state."));
        QCOMPARE(otherThread, QStringLiteral("Connection list lock failure"));
        QVERIFY(otherIsLockError);
        // Only the outer refresh reported a status change, and it finished with its row.
        QCOMPARE(changes, (QList<bool>{true, false}));
        QCOMPARE(list.count(), 1);
        // Free again: the next refresh runs.
        list.OnStatusChange = nullptr;
        list.Refresh();
        QCOMPARE(list.count(), 1);
    }

    void lines_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QByteArray>("tableLine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Widths traced from these rows: protocol 6; local address padded to 15, then ':'; local
        // port padded to 5 plus a space; remote address 15, then ':'; remote port padded to 3 plus
        // two spaces; state padded to 11 plus a space; name padded to 25. A longer value is not
        // cut and shifts everything after it.
        QTest::newRow("listener on 80")
            << QByteArray("tcp") << line(0, "00000000:0050", "00000000:0000") << QString()
            << "TCP   0.0.0.0        :80    0.0.0.0        :0    LISTEN      INADDR_ANY            "
               "   ";
        // The table gives a listener remote port 1234 hex, yet the line shows :0.
        QTest::newRow("listener keeps remote port 0")
            << QByteArray("tcp") << line(0, "0100007F:0050", "00000000:1234") << QString()
            << "TCP   127.0.0.1      :80    0.0.0.0        :0    LISTEN      INADDR_ANY            "
               "   ";
        // C350 is 50000, five digits in a three-place field, so the state starts two places
        // further right.
        QTest::newRow("FIN_WAIT_1")
            << QByteArray("tcp") << line(0, "0100007F:1F90", "0A01A8C0:C350", "04") << QString()
            << "TCP   127.0.0.1      :8080  192.168.1.10   :50000  FIN_WAIT_1  Unknown             "
               "     ";
        // A given name replaces the fallback and is padded to the same 25 places.
        QTest::newRow("CLOSE_WAIT named")
            << QByteArray("tcp") << line(0, "0100007F:1F90", "0A01A8C0:0019", "08")
            << QStringLiteral("mail.example.org")
            << "TCP   127.0.0.1      :8080  192.168.1.10   :25   CLOSE_WAIT  mail.example.org      "
               "   ";
        // 0F is no known state, so the line shows UNKNOWN.
        QTest::newRow("unknown state")
            << QByteArray("tcp") << line(0, "0100007F:1F90", "0A01A8C0:0019", "0F") << QString()
            << "TCP   127.0.0.1      :8080  192.168.1.10   :25   UNKNOWN     Unknown               "
               "   ";
        // A UDP row with state 07 shows LISTEN and an INADDR_ANY name.
        QTest::newRow("udp") << QByteArray("udp") << line(0, "0100007F:0035", "00000000:0000", "07")
                             << QString()
                             << "UDP   127.0.0.1      :53    0.0.0.0        :0    LISTEN      "
                                "INADDR_ANY               ";
        QTest::newRow("v6 loopback") << QByteArray("tcp6")
                                     << line(0, "00000000000000000000000001000000:0277",
                                             "00000000000000000000000000000000:0000")
                                     << QString()
                                     << "TCP   [::1]          :631   [::]           :0    LISTEN   "
                                        "   INADDR_ANY               ";
        QTest::newRow("long v6 pushes right") << QByteArray("tcp6")
                                              << line(0, "0000000000000000FFFF00000100007F:1F90",
                                                      "B80D0120000000000000000005000000:01BB", "01")
                                              << QString()
                                              << "TCP   [::ffff:127.0.0.1]:8080  [2001:db8::5]  "
                                                 ":443  ESTABLISHED Unknown                  ";
    }
    void lines()
    {
        QFETCH(QByteArray, table);
        QFETCH(QByteArray, tableLine);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Both required tables exist empty, and then the table under test gets the row. tcp6 may
        // stay absent.
        QMap<QString, QByteArray> tables{{"tcp", ""}, {"udp", ""}};
        tables[table] = tableLine;
        Fixture fx(tables);
        TPlexoIpConnectionList list(fx.root());
        list.Refresh();
        QCOMPARE(list.count(), 1);
        const TIpConnInfo& e = list.item(0);
        // An empty name in the data means no lookup answer, so the row's fallback name is used.
        QCOMPARE(formatConnectionLine(e, name.isEmpty() ? e.fallbackRemoteName() : name), expected);
    }

    // The text uses month/day/year and a 12-hour clock with a two-digit hour and lower-case am/pm.
    // Hour 14 shows as 02 pm and hour 0 as 12 am. The skipped count is appended only when it is
    // nonzero, in the singular for one.
    void statusText()
    {
        const QDateTime pm(QDate(2026, 3, 5), QTime(14, 7));
        const QDateTime am(QDate(2026, 12, 31), QTime(0, 59));
        QCOMPARE(connectionListUpdatedText(pm, 0),
                 QStringLiteral("Connection list updated  03/05/2026  02:07 pm"));
        QCOMPARE(connectionListUpdatedText(am, 0),
                 QStringLiteral("Connection list updated  12/31/2026  12:59 am"));
        QCOMPARE(connectionListUpdatedText(am, 1),
                 QStringLiteral(
                     "Connection list updated  12/31/2026  12:59 am  (1 unreadable line skipped)"));
        QCOMPARE(
            connectionListUpdatedText(pm, 3),
            QStringLiteral(
                "Connection list updated  03/05/2026  02:07 pm  (3 unreadable lines skipped)"));
    }

    // This computer: listeners on 127.0.0.1 and ::1, a connection to one and a UDP socket show
    // in their states, and ss lists the same local endpoints.
    void live()
    {
        // ss is looked up first. Without it, only the comparison with ss is skipped, after the
        // list itself has been checked.
        const QString ss = QStandardPaths::findExecutable(QStringLiteral("ss"));
        QTcpServer v4, v6;
        QVERIFY(v4.listen(QHostAddress::LocalHost));
        // IPv6 loopback may be unavailable. Its failure only drops the ::1 row from the checks.
        const bool haveV6 = v6.listen(QHostAddress::LocalHostIPv6);
        if (!haveV6)
            qInfo("no IPv6 loopback on this machine: the ::1 rows are not checked");
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, v4.serverPort());
        QVERIFY(client.waitForConnected(5000));
        // Both ends are established before the refresh, so one ESTABLISHED row per direction is in
        // the kernel table.
        QVERIFY(v4.waitForNewConnection(5000));
        QTcpSocket* accepted = v4.nextPendingConnection();
        QVERIFY(accepted);
        QUdpSocket udp;
        // Port 0 lets the system choose a free port, which is read back below.
        QVERIFY(udp.bind(QHostAddress::LocalHost, 0));

        const int p4 = v4.serverPort(), pc = client.localPort(), pu = udp.localPort();
        // The expected rows are written as rows() prints them. A bound UDP socket shows LISTEN
        // with a zero remote end.
        QStringList mine = {
            QStringLiteral("TCP 127.0.0.1:%1 0.0.0.0:0 LISTEN").arg(p4),
            QStringLiteral("TCP 127.0.0.1:%1 127.0.0.1:%2 ESTABLISHED").arg(p4).arg(pc),
            QStringLiteral("TCP 127.0.0.1:%1 127.0.0.1:%2 ESTABLISHED").arg(pc).arg(p4),
            QStringLiteral("UDP 127.0.0.1:%1 0.0.0.0:0 LISTEN").arg(pu),
        };
        if (haveV6)
            mine << QStringLiteral("TCP [::1]:%1 [::]:0 LISTEN").arg(v6.serverPort());

        // The default constructor reads this computer's tables. Other sockets of the machine
        // appear too, so only containment is checked.
        TPlexoIpConnectionList list;
        list.Refresh();
        const QStringList got = rows(list);
        for (const QString& r : mine)
            QVERIFY2(got.contains(r), qPrintable(r));
        // The list is in table order.
        std::vector<TIpConnInfo> sorted = list.items();
        // Sorting a copy with sortRows and getting the same rows shows that Refresh already
        // returns its rows in that order.
        TPlexoIpConnectionList::sortRows(sorted);
        QCOMPARE(rows(sorted), got);

        if (ss.isEmpty())
            QSKIP("ss (iproute2) is not installed: the comparison with it is left out");
        QProcess proc;
        // -H drops ss's heading line, -t and -u select TCP and UDP, -a includes listeners, and -n
        // keeps addresses and ports numeric.
        proc.start(ss, {QStringLiteral("-Htanu")});
        QVERIFY(proc.waitForFinished(10000));
        QCOMPARE(proc.exitCode(), 0);
        QSet<QString> ssLocal; // "tcp 127.0.0.1:80"
        for (const QByteArray& l : proc.readAllStandardOutput().split('\n')) {
            // simplified collapses runs of spaces, so field 0 is the protocol and field 4 the
            // local address:port.
            const QList<QByteArray> f = l.simplified().split(' ');
            if (f.size() >= 5)
                ssLocal << QString::fromLatin1(f[0] + ' ' + f[4]);
        }
        QSet<QString> ourLocal;
        // Each key is the lower-cased protocol plus the local endpoint, the same form as the ss
        // keys.
        for (const auto& e : list.items())
            ourLocal << e.protocol.toLower() + ' ' + e.localAddress.text() + ':' +
                            QString::number(e.localPort);
        // Only this test's own sockets are compared, since other sockets can open or close between
        // the two reads.
        for (const QString& r : mine) {
            const QStringList f = r.split(' ');
            const QString key = f[0].toLower() + ' ' + f[1];
            QVERIFY2(ssLocal.contains(key), qPrintable("ss lacks " + key));
            QVERIFY2(ourLocal.contains(key), qPrintable("list lacks " + key));
        }
        // accepted is a child of v4 and is deleted with it. Here it is only closed.
        accepted->close();
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, which is enough for the sockets and
// the process used here.
QTEST_GUILESS_MAIN(TestNetstat)
#include "tst_netstat.moc"
