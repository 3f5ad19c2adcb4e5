// The POP3 client: exact command sequences, failures at every step, broken and silent
// servers, dot-unstuffing and split replies against a scripted server; the three
// operations in plain, STLS and implicit TLS, refused certificates, a wrong password,
// a failing sink and cancelling against a private Dovecot.
#include "mail/pop3client.h"

#include "dovecotfixture.h"
#include "scriptedserver.h"

#include <memory>
#include <QDir>
#include <QSignalSpy>
#include <QSslError>
#include <QTest>
#include <QTimer>

using namespace vumo;

// Lets the event loop run until the client's operation has ended.
#define RUN(client) QTRY_VERIFY_WITH_TIMEOUT(!(client).isBusy(), Wait)

using Steps = QList<ScriptedServer::Step>;
using Lines = QList<QByteArray>;
// Registering the step type lets the Steps columns of the data functions below hold scripted
// steps, since QTest stores every column value in a QVariant.
Q_DECLARE_METATYPE(ScriptedServer::Step)

namespace
{

// Most scripts open with this greeting. In errorAtEachStep the greeting is its own column, so one
// row can send a refusal instead.
const QByteArray Greeting = "+OK POP3 server ready\r\n";
// This is in milliseconds, as the QTRY_*_WITH_TIMEOUT macros expect. RUN and the waits on
// server.received() share it.
constexpr int Wait = 15000; // upper bound for an exchange on loopback

// Pairs the command line the script waits for with the bytes sent back. badReplies and
// stlsRequired later read each step's expect back to rebuild the lines the server should have
// received.
ScriptedServer::Step reply(const QByteArray& expect, const QByteArray& text)
{
    return ScriptedServer::reply(expect, text);
}

Steps login()
{
    // Matches the credentials "u" and "p" that setPlain sets, so each scripted session can start
    // with these two steps.
    return {reply("USER u", "+OK\r\n"), reply("PASS p", "+OK logged in\r\n")};
}

// Dot-stuffs a CRLF text and ends it, as a server sends a multi-line reply.
QByteArray stuffed(const QByteArray& text)
{
    // Splitting on '\n' keeps each '\r' on its piece. So "Subject: one\r\n\r\nfirst body\r\n"
    // yields "Subject: one\r", "\r", "first body\r" and a final empty piece, which is dropped.
    QByteArray out;
    for (const QByteArray& line : text.split('\n')) {
        // With CRLF input only the piece after the last '\n' is empty. An LF-only blank line would
        // be lost here, so callers pass CRLF text.
        if (line.isEmpty())
            continue;
        // Doubling a leading dot keeps a content line from reading as the end mark. For Message2,
        // ".\r" goes out as "..\r\n" and "..\r" as "...\r\n".
        if (line.startsWith('.'))
            out += '.';
        out += line + '\n';
    }
    // The lone dot line closes the multi-line reply, and the client should hand back the text
    // without it.
    return out + ".\r\n";
}

QByteArray retrReply(const QByteArray& message)
{
    // The octet count is the unstuffed size: Message1 gives "+OK 28 octets" and Message2 gives
    // "+OK 48 octets". This is the size splitRepliesAndDots expects progress to be measured
    // against.
    return "+OK " + QByteArray::number(message.size()) + " octets\r\n" + stuffed(message);
}

const QByteArray Message1 = "Subject: one\r\n\r\nfirst body\r\n";
// Its body holds a dotted line, a lone dot and a double dot. Any of these would end the reply
// early or come back altered if the client mishandled unstuffing.
const QByteArray Message2 = "Subject: two\r\n\r\n.starts with a dot\r\n.\r\n..\r\nend\r\n";

// Every signal of a client, in order, as text; progress apart.
struct Recorder {
    QStringList events;
    QList<int> percents;
    QList<QByteArray> messages; // what the sink was handed
    // The refusal text becomes the failure text: downloadSequence expects "failed: disk full".
    QString sinkError;          // when set, the sink refuses message sinkFailAt
    // With the default 0 no message number used in these tests matches, so the sink accepts
    // everything.
    int sinkFailAt = 0;

    // Each connection uses the client as context object, so it ends when the client is destroyed.
    // A Recorder made after an earlier run sees only later signals.
    explicit Recorder(Pop3Client& c)
    {
        QObject::connect(&c, &Pop3Client::opened, &c, [this] { events << "opened"; });
        QObject::connect(&c, &Pop3Client::retrieving, &c, [this](int n, int count) {
            events << QStringLiteral("retrieving %1/%2").arg(n).arg(count);
        });
        QObject::connect(&c, &Pop3Client::progress, &c, [this](int p) { percents << p; });
        QObject::connect(&c, &Pop3Client::retrieved, &c,
                         [this](int n) { events << QStringLiteral("retrieved %1").arg(n); });
        QObject::connect(&c, &Pop3Client::closing, &c, [this] { events << "closing"; });
        QObject::connect(&c, &Pop3Client::closed, &c, [this] { events << "closed"; });
        QObject::connect(&c, &Pop3Client::finished, &c, [this] { events << "finished"; });
        QObject::connect(&c, &Pop3Client::failed, &c,
                         [this](const QString& e) { events << QStringLiteral("failed: ") + e; });
        QObject::connect(&c, &Pop3Client::cancelled, &c, [this] { events << "cancelled"; });
    }
    // To refuse, the sink writes the reason through the error pointer and returns false. Accepted
    // messages are collected in order, for comparison with the messages the server sent.
    Pop3Client::MessageSink sink()
    {
        return [this](int number, const QByteArray& message, QString* error) {
            if (number == sinkFailAt) {
                *error = sinkError;
                return false;
            }
            messages << message;
            return true;
        };
    }
    // value() gives an empty string when nothing was recorded, so a comparison fails instead of
    // indexing out of range.
    QString last() const { return events.value(events.size() - 1); }
};

void setPlain(Pop3Client& client, quint16 port)
{
    // The fourth field is empty here; dovecotEndpoint fills it with the fixture's CA file.
    client.setEndpoint({QStringLiteral("127.0.0.1"), port, MailSecurity::Plain, {}});
    client.setCredentials(QStringLiteral("u"), QStringLiteral("p"));
}

// The lines a session sends when every reply is +OK, for one message on the server.
struct Session {
    Lines commands;
    Steps steps; // one per command
};

Session examineOne()
{
    // For one message, examine asks STAT for the count, then LIST and TOP for that message, before
    // QUIT.
    return {{"USER u", "PASS p", "STAT", "LIST 1", "TOP 1 1", "QUIT"},
            login() + Steps{reply("STAT", "+OK 1 40\r\n"), reply("LIST 1", "+OK 1 40\r\n"),
                            reply("TOP 1 1", "+OK\r\n" + stuffed(Message1)),
                            reply("QUIT", "+OK bye\r\n")}};
}

Session deleteOne()
{
    // Before DELE, deleteMarked checks the marked message with UIDL, LIST and TOP. Nothing here
    // needs STAT.
    return {{"USER u", "PASS p", "UIDL 1", "LIST 1", "TOP 1 1", "DELE 1", "QUIT"},
            login() + Steps{reply("UIDL 1", "+OK 1 abc\r\n"), reply("LIST 1", "+OK 1 40\r\n"),
                            reply("TOP 1 1", "+OK\r\n" + stuffed(Message1)),
                            reply("DELE 1", "+OK deleted\r\n"), reply("QUIT", "+OK bye\r\n")}};
}

Session downloadOne()
{
    // downloadAll without leave follows each RETR with DELE. The deletion is only committed by the
    // QUIT at the end.
    return {{"USER u", "PASS p", "STAT", "RETR 1", "DELE 1", "QUIT"},
            login() + Steps{reply("STAT", "+OK 1 40\r\n"), reply("RETR 1", retrReply(Message1)),
                            reply("DELE 1", "+OK deleted\r\n"), reply("QUIT", "+OK bye\r\n")}};
}

// The op names match the rows of errorAtEachStep_data and noAnswer_data. The delete operation
// marks only message 1, as deleteOne scripts. Any other name downloads, deleting unless leave is
// set.
void startOp(Pop3Client& client, Recorder& rec, const QString& op, bool leave = false)
{
    if (op == QLatin1String("examine"))
        client.examine();
    else if (op == QLatin1String("delete"))
        client.deleteMarked({1});
    else
        client.downloadAll(leave, rec.sink());
}

// A Dovecot message with LF line ends; the server hands it out with CR LF.
QByteArray crlf(QByteArray text)
{
    // Every "\n" becomes "\r\n", the last one included. So the sizes compared against examine's
    // summaries are the CRLF sizes Dovecot reports.
    return text.replace("\n", "\r\n");
}

} // namespace

// Scripted cases each start their own ScriptedServer on loopback. Dovecot cases share the single
// fixture started in initTestCase and empty its Maildir first where the message count matters.
class TestPop3 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Scripted server.
    void examineSequence();
    void deleteMarkedSequence();
    void deleteMarkedSkipsChangedMessage();
    void downloadSequence_data();
    void downloadSequence();
    void errorAtEachStep_data();
    void errorAtEachStep();
    void droppedDuringRetr();
    void badReplies_data();
    void badReplies();
    void noAnswer_data();
    void noAnswer();
    void stlsRequired_data();
    void stlsRequired();
    void splitRepliesAndDots_data();
    void splitRepliesAndDots();
    void cancel_data();
    void cancel();
    void lineBreakInCredentials_data();
    void lineBreakInCredentials();

    // Dovecot.
    void dovecotOperations_data();
    void dovecotOperations();
    void dovecotCertificateRefused_data();
    void dovecotCertificateRefused();
    void dovecotWrongPassword();
    void dovecotSinkFailureKeepsMail();
    void dovecotCancelCommitsDeletions();

private:
    // Implicit TLS uses the fixture's POP3S port; Plain and STLS both use the plain POP port.
    ServerEndpoint dovecotEndpoint(MailSecurity security) const;
    void emptyMaildir();

    DovecotFixture m_dovecot;
    // Dovecot cases check this with QVERIFY2 so a fixture that failed to start shows its error in
    // each of them.
    bool m_dovecotUp = false;
};

void TestPop3::initTestCase()
{
    // Started once for every Dovecot case; its failure fails those cases, never skips them.
    m_dovecotUp = m_dovecot.start();
    // The warning gives the reason once; each Dovecot case repeats it through its own QVERIFY2.
    if (!m_dovecotUp)
        qWarning("Dovecot did not start: %s", qPrintable(m_dovecot.error()));
}

void TestPop3::examineSequence()
{
    ScriptedServer server;
    // Stuffing turns "..first line" into "...first line". The summary must hold the header exactly
    // as given, so unstuffing has to reverse this.
    const QByteArray header2 = "Subject: two\r\nX-Dots: .\r\n\r\n..first line\r\n";
    // STAT gives the total of 320; the per-message sizes 120 and 200 come only from LIST, which is
    // what the summaries must show.
    server.setScript(
        Greeting, login() + Steps{reply("STAT", "+OK 2 320\r\n"), reply("LIST 1", "+OK 1 120\r\n"),
                                  reply("TOP 1 1", "+OK\r\n" + stuffed(Message1)),
                                  reply("LIST 2", "+OK 2 200\r\n"),
                                  reply("TOP 2 1", "+OK top follows\r\n" + stuffed(header2)),
                                  reply("QUIT", "+OK bye\r\n")});
    Pop3Client client;
    Recorder rec(client);
    setPlain(client, server.port());
    client.examine();
    RUN(client);

    // Examine reports no retrieving or retrieved events, only the session's opening and closing.
    QCOMPARE(rec.events, QStringList({"opened", "closing", "closed", "finished"}));
    QCOMPARE(server.received(),
             Lines({"USER u", "PASS p", "STAT", "LIST 1", "TOP 1 1", "LIST 2", "TOP 2 1", "QUIT"}));
    QCOMPARE(client.messageCount(), 2);
    const QList<Pop3Client::Summary> s = client.summaries();
    QCOMPARE(s.size(), 2);
    QCOMPARE(s[0].number, 1);
    QCOMPARE(s[0].size, 120);
    QCOMPARE(s[0].header, Message1);
    QCOMPARE(s[1].number, 2);
    QCOMPARE(s[1].size, 200);
    QCOMPARE(s[1].header, header2);
}

void TestPop3::deleteMarkedSequence()
{
    ScriptedServer server;
    Steps steps = login();
    // Each literal builds a QByteArray, so the concatenations below produce command lines such as
    // "UIDL 2" and "TOP 3 1".
    for (const QByteArray n : {"2", "3"}) {
        // Message 1 is not marked, so no command for it may appear; each marked message gets the
        // check-then-delete four in turn.
        steps << reply("UIDL " + n, "+OK " + n + " uid" + n + "\r\n")
              << reply("LIST " + n, "+OK " + n + " 99\r\n")
              << reply("TOP " + n + " 1", "+OK\r\n" + stuffed(Message1))
              << reply("DELE " + n, "+OK deleted\r\n");
    }
    server.setScript(Greeting, steps << reply("QUIT", "+OK bye\r\n"));
    Pop3Client client;
    Recorder rec(client);
    setPlain(client, server.port());
    client.deleteMarked({2, 3});
    RUN(client);

    QCOMPARE(rec.events, QStringList({"opened", "closing", "closed", "finished"}));
    QCOMPARE(server.received(), Lines({"USER u", "PASS p", "UIDL 2", "LIST 2", "TOP 2 1", "DELE 2",
                                       "UIDL 3", "LIST 3", "TOP 3 1", "DELE 3", "QUIT"}));
    // Only numbers whose DELE got +OK are reported, in the order sent.
    QCOMPARE(client.deletedNumbers(), QList<int>({2, 3}));
}

// Between examining and deleting another client may have removed mail, so number 2 names
// another message: it must not be deleted.
void TestPop3::deleteMarkedSkipsChangedMessage()
{
    ScriptedServer server;
    // In the first session, message 2 has the header "Subject: spam".
    server.setScript(
        Greeting, login() + Steps{reply("STAT", "+OK 2 240\r\n"), reply("LIST 1", "+OK 1 120\r\n"),
                                  reply("TOP 1 1", "+OK\r\n" + stuffed(Message1)),
                                  reply("LIST 2", "+OK 2 120\r\n"),
                                  reply("TOP 2 1", "+OK\r\n" + stuffed("Subject: spam\r\n\r\n")),
                                  reply("QUIT", "+OK bye\r\n")});
    Pop3Client client;
    setPlain(client, server.port());
    client.examine();
    RUN(client);
    // The same client is reused, so the following deleteMarked compares against the summaries
    // stored by this examine.
    QCOMPARE(client.summaries().size(), 2);

    // The server keeps its port across a new script, so the endpoint set earlier still fits.
    // Message 2 keeps size 120, but TOP now shows "Subject: wanted". The header difference alone
    // must hold back its DELE.
    server.setScript(
        Greeting,
        login() + Steps{reply("UIDL 1", "+OK 1 a\r\n"), reply("LIST 1", "+OK 1 120\r\n"),
                        reply("TOP 1 1", "+OK\r\n" + stuffed(Message1)), reply("DELE 1", "+OK\r\n"),
                        reply("UIDL 2", "+OK 2 c\r\n"), reply("LIST 2", "+OK 2 120\r\n"),
                        reply("TOP 2 1", "+OK\r\n" + stuffed("Subject: wanted\r\n\r\n")),
                        reply("QUIT", "+OK bye\r\n")});
    // Attached only now, so the first run's events are not recorded.
    Recorder rec(client);
    client.deleteMarked({1, 2});
    RUN(client);
    QCOMPARE(rec.last(), QStringLiteral("finished"));
    QCOMPARE(server.received(), Lines({"USER u", "PASS p", "UIDL 1", "LIST 1", "TOP 1 1", "DELE 1",
                                       "UIDL 2", "LIST 2", "TOP 2 1", "QUIT"}));
    // Message 1 matched its summary and was deleted; message 2 did not, so it is skipped without a
    // failure.
    QCOMPARE(client.deletedNumbers(), QList<int>({1}));
}

void TestPop3::downloadSequence_data()
{
    QTest::addColumn<bool>("leave");
    QTest::addColumn<int>("sinkFailAt");
    QTest::addColumn<Lines>("commands");
    QTest::addColumn<QStringList>("events");
    // filed is how many messages the sink accepted. downloadSequence cuts {Message1, Message2} to
    // that length.
    QTest::addColumn<int>("filed");

    QTest::newRow("delete after filing")
        << false << 0
        << Lines{"USER u", "PASS p", "STAT", "RETR 1", "DELE 1", "RETR 2", "DELE 2", "QUIT"}
        << QStringList{"opened",      "retrieving 1/2", "retrieved 1", "retrieving 2/2",
                       "retrieved 2", "closing",        "closed",      "finished"}
        << 2;
    QTest::newRow("leave on server")
        << true << 0 << Lines{"USER u", "PASS p", "STAT", "RETR 1", "RETR 2", "QUIT"}
        << QStringList{"opened",      "retrieving 1/2", "retrieved 1", "retrieving 2/2",
                       "retrieved 2", "closing",        "closed",      "finished"}
        << 2;
    // The second message cannot be filed: no DELE for it; QUIT commits the first one's.
    QTest::newRow("sink fails") << false << 2 << Lines{"USER u", "PASS p", "STAT", "RETR 1",
                                                       "DELE 1", "RETR 2", "QUIT"}
                                << QStringList{"opened",      "retrieving 1/2",
                                               "retrieved 1", "retrieving 2/2",
                                               "closed",      "failed: disk full"}
                                << 1;
}

void TestPop3::downloadSequence()
{
    QFETCH(bool, leave);
    QFETCH(int, sinkFailAt);
    QFETCH(Lines, commands);
    QFETCH(QStringList, events);
    QFETCH(int, filed);

    ScriptedServer server;
    // STAT says 2 messages; the DELE steps are scripted only when mail is not left on the server.
    Steps steps = login() << reply("STAT", "+OK 2 100\r\n") << reply("RETR 1", retrReply(Message1));
    if (!leave)
        steps << reply("DELE 1", "+OK\r\n");
    steps << reply("RETR 2", retrReply(Message2));
    if (!leave)
        steps << reply("DELE 2", "+OK\r\n");
    server.setScript(Greeting, steps << reply("QUIT", "+OK bye\r\n"));

    Pop3Client client;
    Recorder rec(client);
    rec.sinkFailAt = sinkFailAt;
    rec.sinkError = QStringLiteral("disk full");
    setPlain(client, server.port());
    client.downloadAll(leave, rec.sink());
    RUN(client);

    QCOMPARE(rec.events, events);
    // QTRY gives lines still in flight time to reach the server after the client stops being busy.
    QTRY_COMPARE_WITH_TIMEOUT(server.received(), commands, Wait);
    QCOMPARE(rec.messages, QList<QByteArray>({Message1, Message2}).mid(0, filed));
    // The count comes from STAT, so it stays 2 even when the run stops at the second message.
    QCOMPARE(client.messageCount(), 2);
}

void TestPop3::errorAtEachStep_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<Lines>("commands");
    QTest::addColumn<QByteArray>("greeting");

    // A refused greeting fails before any command, so no lines are expected at all.
    QTest::newRow("greeting") << "examine" << Steps{} << Lines{} << QByteArray("-ERR too busy\r\n");
    const QList<std::pair<QString, Session>> sessions = {
        {QStringLiteral("examine"), examineOne()},
        {QStringLiteral("delete"), deleteOne()},
        {QStringLiteral("download"), downloadOne()}};
    // For every command index i, the script answers the first i commands normally and refuses
    // command i. For example, download with i = 3 scripts USER, PASS and STAT, then "-ERR refused
    // RETR 1", and expects USER, PASS, STAT, RETR 1. That is 1 + 6 + 7 + 6 = 20 rows.
    for (const auto& [op, session] : sessions) {
        for (int i = 0; i < session.commands.size(); ++i) {
            Steps steps = session.steps.mid(0, i);
            steps << reply(session.commands[i], "-ERR refused " + session.commands[i] + "\r\n");
            QTest::addRow("%s: -ERR to %s", qPrintable(op), session.commands[i].constData())
                << op << steps << session.commands.mid(0, i + 1) << Greeting;
        }
    }
}

// Every -ERR ends the operation with the server's text as it stands, sends nothing more
// (no QUIT: nothing of the session is committed) and never reports success.
void TestPop3::errorAtEachStep()
{
    QFETCH(QString, op);
    QFETCH(Steps, steps);
    QFETCH(Lines, commands);
    QFETCH(QByteArray, greeting);

    ScriptedServer server;
    server.setScript(greeting, steps);
    Pop3Client client;
    Recorder rec(client);
    setPlain(client, server.port());
    startOp(client, rec, op);
    RUN(client);

    const QByteArray lastLine =
        commands.isEmpty() ? greeting.trimmed() : "-ERR refused " + commands.last();
    QCOMPARE(rec.last(), QStringLiteral("failed: ") + QString::fromLatin1(lastLine));
    QVERIFY(!rec.events.contains("finished"));
    QTRY_COMPARE_WITH_TIMEOUT(server.received(), commands, Wait);
    if (op == QLatin1String("download"))
        QCOMPARE(rec.messages.size(), commands.contains("DELE 1") ? 1 : 0);
}

void TestPop3::droppedDuringRetr()
{
    ScriptedServer server;
    // RETR 2 promises 5000 octets, sends a fragment and closes the connection. The client sees end
    // of stream mid-message, not a timeout.
    server.setScript(Greeting,
                     login() << reply("STAT", "+OK 2 9000\r\n")
                             << reply("RETR 1", retrReply(Message1)) << reply("DELE 1", "+OK\r\n")
                             << ScriptedServer::replyClose(
                                    "RETR 2", "+OK 5000 octets\r\nSubject: cut\r\n\r\npart"));
    Pop3Client client;
    Recorder rec(client);
    setPlain(client, server.port());
    client.downloadAll(false, rec.sink());
    RUN(client);

    QVERIFY2(rec.last().startsWith("failed: "), qPrintable(rec.events.join('|')));
    QCOMPARE(rec.messages, QList<QByteArray>({Message1})); // the cut message is not filed
    // With the connection gone, nothing can follow RETR 2, so no QUIT is expected.
    QCOMPARE(server.received(), Lines({"USER u", "PASS p", "STAT", "RETR 1", "DELE 1", "RETR 2"}));
}

void TestPop3::badReplies_data()
{
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("error");

    // const, so each row below copies it with Steps(stat) before appending.
    const Steps stat = login() << reply("STAT", "+OK 1 10\r\n");
    QTest::newRow("garbage greeting") << QByteArray("HELLO there\r\n") << Steps{}
                                      << "Unexpected reply from the server: HELLO there";
    QTest::newRow("binary greeting") << QByteArray("\x01\x02\xff\xfe\r\n", 6) << Steps{}
                                     << "Unexpected reply from the server: ??";
    // "+OKAY" starts with "+OK" but is not a status word followed by a space or line end, so it
    // must be rejected.
    QTest::newRow("+OK glued to text")
        << QByteArray("+OKAY\r\n") << Steps{} << "Unexpected reply from the server: +OKAY";
    // 20004 bytes arrive with no CRLF. The client has to give up on length rather than keep
    // buffering while it waits.
    QTest::newRow("endless status line, no line end")
        << "+OK " + QByteArray(20000, 'x') << Steps{} << "The server's reply is too long";
    QTest::newRow("overlong status line") << "+OK " + QByteArray(20000, 'x') + "\r\n"
                                          << Steps{} << "The server's reply is too long";
    QTest::newRow("STAT without a count") << Greeting << (login() << reply("STAT", "+OK many\r\n"))
                                          << "Unexpected reply from the server: +OK many";
    QTest::newRow("LIST without a size")
        << Greeting << (Steps(stat) << reply("LIST 1", "+OK 1\r\n"))
        << "Unexpected reply from the server: +OK 1";
    // Each header line is 10 + 90 + 2 = 102 bytes, so with the status line this reply totals
    // 6,120,005 bytes and must be cut off as too long.
    QByteArray endless = "+OK\r\n";
    for (int i = 0; i < 60000; ++i)
        endless += "X-Header: " + QByteArray(90, 'h') + "\r\n";
    QTest::newRow("endless TOP reply")
        << Greeting << (Steps(stat) << reply("LIST 1", "+OK 1 10\r\n") << reply("TOP 1 1", endless))
        << "The server's reply is too long";
}

void TestPop3::badReplies()
{
    QFETCH(QByteArray, greeting);
    QFETCH(Steps, steps);
    QFETCH(QString, error);

    ScriptedServer server;
    server.setScript(greeting, steps);
    Pop3Client client;
    Recorder rec(client);
    setPlain(client, server.port());
    client.examine();
    RUN(client);
    QVERIFY2(rec.last().startsWith(QStringLiteral("failed: ") + error), qPrintable(rec.last()));
    Lines expected; // nothing after the command that got the bad reply
    // Every scripted command, including the one that got the bad reply, is expected, and nothing
    // after it, not even QUIT.
    for (const ScriptedServer::Step& step : steps)
        expected << step.expect;
    QCOMPARE(server.received(), expected);
}

void TestPop3::noAnswer_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<Lines>("commands");

    // An empty greeting means the server accepts the connection and stays silent.
    QTest::newRow("no greeting") << "examine" << QByteArray() << Steps{} << Lines{};
    // The stalled step takes PASS but sends nothing back.
    QTest::newRow("no answer to PASS")
        << "examine" << Greeting << Steps{reply("USER u", "+OK\r\n"), ScriptedServer::stall("PASS")}
        << Lines{"USER u", "PASS p"};
    // The status promises 100 octets, then only one header line arrives and the connection stays
    // open. Only the timeout can end this.
    QTest::newRow("message stops half way")
        << "download" << Greeting
        << (login() << reply("STAT", "+OK 1 10\r\n")
                    << reply("RETR 1", "+OK 100 octets\r\nSubject: half\r\n"))
        << Lines{"USER u", "PASS p", "STAT", "RETR 1"};
}

void TestPop3::noAnswer()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, greeting);
    QFETCH(Steps, steps);
    QFETCH(Lines, commands);

    ScriptedServer server;
    server.setScript(greeting, steps);
    Pop3Client client;
    Recorder rec(client);
    setPlain(client, server.port());
    // 300 ms keeps the case short and appears in the message as "0.3 seconds".
    client.setTimeout(300);
    startOp(client, rec, op);
    RUN(client);
    QCOMPARE(rec.last(), QStringLiteral("failed: The server did not answer within 0.3 seconds"));
    QCOMPARE(server.received(), commands);
    // A half-received message is not handed to the sink.
    QVERIFY(rec.messages.isEmpty());
}

void TestPop3::stlsRequired_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("error");

    QTest::newRow("not in CAPA") << Steps{reply("CAPA", "+OK\r\nUSER\r\nTOP\r\nUIDL\r\n.\r\n")}
                                 << "The server does not offer STLS";
    // "STLS-less" contains the letters STLS but is not the capability itself, so a substring
    // search would wrongly accept it.
    QTest::newRow("STLS only as a word")
        << Steps{reply("CAPA", "+OK\r\nIMPLEMENTATION STLS-less\r\nSASL PLAIN\r\n.\r\n")}
        << "The server does not offer STLS";
    // A refused CAPA adds the server's line to the error; a refused STLS shows the server's line
    // alone.
    QTest::newRow("CAPA refused") << Steps{reply("CAPA", "-ERR unknown command\r\n")}
                                  << "The server does not offer STLS: -ERR unknown command";
    QTest::newRow("STLS refused") << Steps{reply("CAPA", "+OK\r\nSTLS\r\nUSER\r\n.\r\n"),
                                           reply("STLS", "-ERR TLS not available now\r\n")}
                                  << "-ERR TLS not available now";
}

// With STLS chosen the client never falls back to logging in without TLS.
void TestPop3::stlsRequired()
{
    QFETCH(Steps, steps);
    QFETCH(QString, error);

    ScriptedServer server;
    server.setScript(Greeting, steps);
    Pop3Client client;
    Recorder rec(client);
    client.setEndpoint({QStringLiteral("127.0.0.1"), server.port(), MailSecurity::StartTls, {}});
    client.setCredentials(QStringLiteral("u"), QStringLiteral("p"));
    client.examine();
    RUN(client);
    QCOMPARE(rec.last(), QStringLiteral("failed: ") + error);
    QVERIFY(!rec.events.contains("opened"));
    Lines expected;
    for (const ScriptedServer::Step& step : steps)
        expected << step.expect;
    // Matching only the scripted commands shows USER and PASS were not sent after TLS could not
    // start.
    QCOMPARE(server.received(), expected);
}

void TestPop3::splitRepliesAndDots_data()
{
    QTest::addColumn<int>("chunk");
    // With chunk 0 each reply is written whole. 1 and 7 split replies, status lines and dot lines
    // across reads.
    QTest::newRow("whole replies") << 0;
    QTest::newRow("one byte per write") << 1;
    QTest::newRow("seven bytes per write") << 7;
}

void TestPop3::splitRepliesAndDots()
{
    QFETCH(int, chunk);

    ScriptedServer server;
    server.setChunkSize(chunk);
    // The "..." line goes out stuffed as "....". RETR 2's status line carries no size, so no
    // progress can be computed for it.
    const QByteArray bare = "Subject: no size\r\n\r\n...\r\n";
    server.setScript(Greeting, login() << reply("STAT", "+OK 2 100\r\n")
                                       << reply("RETR 1", retrReply(Message2))
                                       << reply("RETR 2", "+OK\r\n" + stuffed(bare))
                                       << reply("QUIT", "+OK bye\r\n"));
    Pop3Client client;
    Recorder rec(client);
    setPlain(client, server.port());
    client.downloadAll(true, rec.sink());
    RUN(client);

    QCOMPARE(rec.last(), QStringLiteral("finished"));
    QCOMPARE(rec.messages, QList<QByteArray>({Message2, bare}));
    // Progress only for the message whose size the server told, rising to 100.
    QVERIFY(!rec.percents.isEmpty());
    QCOMPARE(rec.percents.last(), 100);
    QVERIFY(std::is_sorted(rec.percents.begin(), rec.percents.end()));
    // Only message 1 has a known size, so 100 is reached once. Sorted values show progress never
    // goes backwards within it.
    QCOMPARE(rec.percents.count(100), 1);
    if (chunk == 1)
        QVERIFY2(rec.percents.size() > 2, "progress while the message arrives");
}

void TestPop3::cancel_data()
{
    // when is either a server line to wait for before cancelling, or "retrieved 1", which cancels
    // from inside the client's signal.
    QTest::addColumn<QString>("when");
    QTest::addColumn<Lines>("commands");
    QTest::addColumn<QStringList>("events");

    // Cancelling before login sends no QUIT, and the events show no "closing".
    QTest::newRow("before logging in")
        << "USER u" << Lines{"USER u"} << QStringList{"opened", "closed", "cancelled"};
    // Cancelling inside the retrieved signal stops before DELE 1, so QUIT follows RETR 1 and
    // nothing is deleted.
    QTest::newRow("message 1 filed")
        << "retrieved 1" << Lines{"USER u", "PASS p", "STAT", "RETR 1", "QUIT"}
        << QStringList{"opened", "retrieving 1/2", "retrieved 1", "closing", "closed", "cancelled"};
    // Here DELE 1 has been acknowledged before RETR 2 stalls, so the QUIT commits that deletion.
    QTest::newRow("waiting for message 2")
        << "RETR 2" << Lines{"USER u", "PASS p", "STAT", "RETR 1", "DELE 1", "RETR 2", "QUIT"}
        << QStringList{"opened",  "retrieving 1/2", "retrieved 1", "retrieving 2/2",
                       "closing", "closed",         "cancelled"};
}

// Cancel logs out with QUIT once logged in (so the server commits the deletions made),
// and nothing more is sent or reported.
void TestPop3::cancel()
{
    QFETCH(QString, when);
    QFETCH(Lines, commands);
    QFETCH(QStringList, events);

    ScriptedServer server;
    Steps steps = login() << reply("STAT", "+OK 2 100\r\n") << reply("RETR 1", retrReply(Message1));
    // The stalled USER script replaces the whole login, and QUIT is appended only for the other
    // rows' sake.
    if (when == QLatin1String("USER u"))
        steps = {ScriptedServer::stall("USER u")};
    else if (when == QLatin1String("RETR 2"))
        steps << reply("DELE 1", "+OK\r\n") << ScriptedServer::stall("RETR 2");
    server.setScript(Greeting, steps << reply("QUIT", "+OK bye\r\n"));
    Pop3Client client;
    Recorder rec(client);
    setPlain(client, server.port());
    if (when == QLatin1String("retrieved 1"))
        connect(&client, &Pop3Client::retrieved, &client, [&client] { client.cancel(); });
    client.downloadAll(false, rec.sink());
    if (when != QLatin1String("retrieved 1")) {
        QTRY_VERIFY_WITH_TIMEOUT(server.received().contains(when.toLatin1()), Wait);
        client.cancel();
    }
    RUN(client);
    QCOMPARE(rec.events, events);
    QTRY_COMPARE_WITH_TIMEOUT(server.received(), commands, Wait);
    // The extra wait catches any command or event that would arrive late after the QUIT.
    QTest::qWait(100); // nothing follows the QUIT
    QCOMPARE(server.received(), commands);
    QCOMPARE(rec.events, events);
}

void TestPop3::lineBreakInCredentials_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // Both CRLF and a bare LF are tried; either could end the line and start a smuggled DELE.
    QTest::newRow("user") << "u\r\nDELE 1"
                          << "p";
    QTest::newRow("password") << "u"
                              << "p\nDELE 1";
}

// A user name or password can never add a command of its own.
void TestPop3::lineBreakInCredentials()
{
    QFETCH(QString, user);
    QFETCH(QString, password);

    ScriptedServer server;
    // The script would answer a DELE 1, so a smuggled command would show in the received lines.
    server.setScript(Greeting, login() << reply("DELE 1", "+OK\r\n"));
    Pop3Client client;
    Recorder rec(client);
    setPlain(client, server.port());
    client.setCredentials(user, password);
    // An empty mark list still logs in, so the credential check has to happen before anything is
    // sent.
    client.deleteMarked({});
    RUN(client);
    QCOMPARE(rec.last(), QStringLiteral("failed: The user name or password contains a line break"));
    // Not even USER reaches the server: the line break is refused before the session starts.
    QVERIFY(server.received().isEmpty());
}

// Dovecot ------------------------------------------------------------------------------

ServerEndpoint TestPop3::dovecotEndpoint(MailSecurity security) const
{
    return {m_dovecot.host(),
            security == MailSecurity::Tls ? m_dovecot.pop3sPort() : m_dovecot.popPort(), security,
            m_dovecot.caFile()};
}

void TestPop3::emptyMaildir()
{
    for (const char* sub : {"/new", "/cur"}) {
        // Only new and cur are emptied; each case that counts messages starts from an empty
        // mailbox in the shared fixture.
        QDir dir(m_dovecot.maildir() + QLatin1String(sub));
        for (const QString& name : dir.entryList(QDir::Files))
            dir.remove(name);
    }
}

void TestPop3::dovecotOperations_data()
{
    QTest::addColumn<MailSecurity>("security");
    QTest::newRow("plain") << MailSecurity::Plain;
    QTest::newRow("STLS") << MailSecurity::StartTls;
    QTest::newRow("implicit TLS") << MailSecurity::Tls;
}

// Examine, delete the marked message, download and leave, download and delete: what the
// server holds afterwards is checked on its Maildir.
void TestPop3::dovecotOperations()
{
    QFETCH(MailSecurity, security);
    QVERIFY2(m_dovecotUp, qPrintable(m_dovecot.error()));
    emptyMaildir();

    const QByteArray first = "From: a@example.org\nSubject: First\n\nshort\n";
    // Lines ".", "..two dots" and ".x" all need stuffing by Dovecot and unstuffing by the client.
    const QByteArray second = "From: b@example.org\nSubject: Second\n\n.\n..two dots\n.x\n";
    QByteArray big = "From: c@example.org\nSubject: Third\n\n";
    // Lines are appended until the text reaches at least 2 MiB. Each starts with a dot, so every
    // line is stuffed on the way.
    while (big.size() < 2 * 1024 * 1024)
        big += ".line of a large message, with a leading dot to unstuff " +
               QByteArray::number(big.size()) + "\n";
    for (const QByteArray& m : {first, second, big})
        QVERIFY(m_dovecot.deliver(m));

    Pop3Client client;
    client.setEndpoint(dovecotEndpoint(security));
    client.setCredentials(m_dovecot.user(), m_dovecot.password());
    Recorder rec(client);
    client.examine();
    RUN(client);
    QCOMPARE(rec.events, QStringList({"opened", "closing", "closed", "finished"}));
    QCOMPARE(client.messageCount(), 3);
    QList<Pop3Client::Summary> s = client.summaries();
    QCOMPARE(s.size(), 3);
    const QList<QByteArray> subjects = {"Subject: First", "Subject: Second", "Subject: Third"};
    const QList<QByteArray> texts = {crlf(first), crlf(second), crlf(big)};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(s[i].number, i + 1);
        // Sizes match the CRLF form, since Dovecot hands the LF-delivered mail out with CR LF.
        QCOMPARE(s[i].size, texts[i].size());
        QVERIFY2(s[i].header.contains(subjects[i]), s[i].header.constData());
    }
    // TOP 2 1 returns the header, the blank line and one body line. Second's first body line is
    // ".", sent stuffed as "..", so the summary ends with ".\r\n".
    QCOMPARE(s[1].header, texts[1].left(texts[1].indexOf("\r\n\r\n") + 4) + ".\r\n");

    rec.events.clear();
    client.deleteMarked({2});
    RUN(client);
    QCOMPARE(rec.events, QStringList({"opened", "closing", "closed", "finished"}));
    QCOMPARE(client.deletedNumbers(), QList<int>({2}));
    // The count is read at once: the deletion is committed by the QUIT before the client reports
    // finished.
    QCOMPARE(m_dovecot.messageCount(), 2);

    // The first pass leaves both messages on the server; the second downloads them again and
    // deletes them.
    for (bool leave : {true, false}) {
        Pop3Client download;
        download.setEndpoint(dovecotEndpoint(security));
        download.setCredentials(m_dovecot.user(), m_dovecot.password());
        Recorder got(download);
        download.downloadAll(leave, got.sink());
        RUN(download);
        QCOMPARE(got.last(), QStringLiteral("finished"));
        QCOMPARE(got.messages, QList<QByteArray>({texts[0], texts[2]}));
        QCOMPARE(got.percents.last(), 100);
        // Only the large message can produce several percentages; the short one adds few.
        QVERIFY(got.percents.size() > 3); // the large message reports on its way
        QCOMPARE(m_dovecot.messageCount(), leave ? 2 : 0);
    }
}

void TestPop3::dovecotCertificateRefused_data()
{
    // certHost is the name the server's certificate is issued for; trustCa false gives the client
    // no CA file.
    QTest::addColumn<QString>("certHost");
    QTest::addColumn<bool>("trustCa");
    QTest::addColumn<MailSecurity>("security");
    QTest::addColumn<QSslError::SslError>("reason");

    QTest::newRow("unknown CA, TLS") << "localhost" << false << MailSecurity::Tls
                                     << QSslError::UnableToGetLocalIssuerCertificate;
    QTest::newRow("unknown CA, STLS") << "localhost" << false << MailSecurity::StartTls
                                      << QSslError::UnableToGetLocalIssuerCertificate;
    QTest::newRow("wrong host, TLS")
        << "wrong.example" << true << MailSecurity::Tls << QSslError::HostNameMismatch;
    QTest::newRow("wrong host, STLS")
        << "wrong.example" << true << MailSecurity::StartTls << QSslError::HostNameMismatch;
}

void TestPop3::dovecotCertificateRefused()
{
    QFETCH(QString, certHost);
    QFETCH(bool, trustCa);
    QFETCH(MailSecurity, security);
    QFETCH(QSslError::SslError, reason);

    // Rows needing another certificate name run a second fixture, owned here and stopped when the
    // case ends.
    std::unique_ptr<DovecotFixture> other;
    DovecotFixture* server = &m_dovecot;
    if (certHost != m_dovecot.host()) {
        other = std::make_unique<DovecotFixture>();
        QVERIFY2(other->start(certHost), qPrintable(other->error()));
        server = other.get();
    }
    // This checks the fixture actually used, which may be the second one rather than the shared
    // one.
    QVERIFY2(server->isRunning(), qPrintable(server->error()));

    Pop3Client client;
    client.setEndpoint({server->host(),
                        security == MailSecurity::Tls ? server->pop3sPort() : server->popPort(),
                        security, trustCa ? server->caFile() : QString()});
    client.setCredentials(server->user(), server->password());
    Recorder rec(client);
    client.examine();
    RUN(client);
    const QString expected = QStringLiteral("failed: The server's certificate was not accepted: ");
    QVERIFY2(rec.last().startsWith(expected), qPrintable(rec.last()));
    // The reason is compared with Qt's own text for that error, so the test follows Qt's wording.
    QVERIFY2(rec.last().contains(QSslError(reason).errorString()), qPrintable(rec.last()));
    QVERIFY(!rec.events.contains("opened"));
}

void TestPop3::dovecotWrongPassword()
{
    QVERIFY2(m_dovecotUp, qPrintable(m_dovecot.error()));
    Pop3Client client;
    client.setEndpoint(dovecotEndpoint(MailSecurity::Tls));
    client.setCredentials(m_dovecot.user(), QStringLiteral("not the password"));
    Recorder rec(client);
    client.examine();
    RUN(client);
    // The exact Dovecot refusal is expected unchanged, showing the client passes the server's text
    // through.
    QCOMPARE(rec.last(), QStringLiteral("failed: -ERR [AUTH] Authentication failed."));
}

// A message that cannot be filed ends the run: Dovecot keeps it and the ones after it, and
// drops the one filed before it.
void TestPop3::dovecotSinkFailureKeepsMail()
{
    QVERIFY2(m_dovecotUp, qPrintable(m_dovecot.error()));
    emptyMaildir();
    for (int i = 1; i <= 3; ++i)
        QVERIFY(m_dovecot.deliver("Subject: keep " + QByteArray::number(i) + "\n\nbody\n"));

    Pop3Client client;
    client.setEndpoint(dovecotEndpoint(MailSecurity::StartTls));
    client.setCredentials(m_dovecot.user(), m_dovecot.password());
    Recorder rec(client);
    // Message 1 is filed and gets DELE; message 2 is refused, and 3 is not fetched.
    rec.sinkFailAt = 2;
    rec.sinkError = QStringLiteral("Cannot write the message file");
    client.downloadAll(false, rec.sink());
    RUN(client);
    QCOMPARE(rec.last(), QStringLiteral("failed: Cannot write the message file"));
    QCOMPARE(rec.messages.size(), 1);

    // Dovecot expunges at the logout; a new session finds the two not filed.
    QTRY_COMPARE(m_dovecot.messageCount(), 2);
    Pop3Client check;
    check.setEndpoint(dovecotEndpoint(MailSecurity::Plain));
    check.setCredentials(m_dovecot.user(), m_dovecot.password());
    Recorder checked(check);
    check.examine();
    RUN(check);
    QCOMPARE(checked.last(), QStringLiteral("finished"));
    QCOMPARE(check.messageCount(), 2);
    QCOMPARE(m_dovecot.messageCount(), 2);
}

// Cancel after message 2 was filed: message 1 (deleted in this session) is gone at QUIT,
// messages 2 and 3 stay.
void TestPop3::dovecotCancelCommitsDeletions()
{
    QVERIFY2(m_dovecotUp, qPrintable(m_dovecot.error()));
    emptyMaildir();
    for (int i = 1; i <= 3; ++i)
        QVERIFY(m_dovecot.deliver("Subject: cancel " + QByteArray::number(i) + "\n\nbody\n"));

    Pop3Client client;
    client.setEndpoint(dovecotEndpoint(MailSecurity::Tls));
    client.setCredentials(m_dovecot.user(), m_dovecot.password());
    Recorder rec(client);
    // Cancelling at retrieved(2) comes after message 2 is filed but before its DELE, so only
    // message 1's deletion is committed.
    connect(&client, &Pop3Client::retrieved, &client, [&client](int n) {
        if (n == 2)
            client.cancel();
    });
    client.downloadAll(false, rec.sink());
    RUN(client);
    QCOMPARE(rec.last(), QStringLiteral("cancelled"));
    QCOMPARE(rec.messages.size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_dovecot.messageCount(), 2, Wait);

    Pop3Client check;
    check.setEndpoint(dovecotEndpoint(MailSecurity::Plain));
    check.setCredentials(m_dovecot.user(), m_dovecot.password());
    check.examine();
    RUN(check);
    const QList<Pop3Client::Summary> left = check.summaries();
    QCOMPARE(left.size(), 2);
    // After message 1's removal, the survivors are renumbered 1 and 2 in this new session.
    QVERIFY(left[0].header.contains("Subject: cancel 2"));
    QVERIFY(left[1].header.contains("Subject: cancel 3"));
}

// QTEST_MAIN supplies main() and an application object, which the sockets and event loop used by
// every case need. The moc include is required because Q_OBJECT is declared in this source file.
QTEST_MAIN(TestPop3)
#include "tst_pop3.moc"
