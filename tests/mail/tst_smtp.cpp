// The SMTP client against a scripted server (exact command sequence, HELO fall-back,
// dot-stuffing, refusals at every step, silence, dropped connections, garbage, replies in
// pieces, STARTTLS faults) and against aiosmtpd on loopback (plain, STARTTLS, implicit TLS,
// AUTH PLAIN and LOGIN, the delivered text and envelope, certificate failures, a large
// message with progress, cancel).
#include "mail/message.h"
#include "mail/smtpclient.h"
#include "scriptedserver.h"
#include "smtpdfixture.h"
#include "testcert.h"

#include <algorithm>
#include <QFileInfo>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace vumo;

// Registers both enums with QMetaType so that QTest::addColumn and QFETCH can carry them as data
// columns in badReplies, encrypted and certificateRefused.
Q_DECLARE_METATYPE(vumo::MailSecurity)
Q_DECLARE_METATYPE(SmtpdFixture::Security)

namespace
{

using Steps = QList<ScriptedServer::Step>;
// Shorthand for ScriptedServer::reply. The first argument is the command text that a step expects,
// which is what sessionUntil compares against Step::expect.
const auto R = &ScriptedServer::reply;

constexpr int EndMs = 60000; // only a guard against a hang; the tests wait for a signal

const QByteArray Greeting = "220 smtp.test ESMTP ready\r\n";
const QByteArray EhloReply = "250-smtp.test hello\r\n250-8BITMIME\r\n250 SIZE 100000\r\n";
// Every line ends in CRLF and none starts with ".", so exactSequence can expect it after DATA
// unchanged and line by line.
const QByteArray Text = "From: a@x.test\r\nTo: to@x.test\r\nSubject: Test\r\n\r\nHello.\r\n";

// Everything the client signals, in order.
struct Recorder {
    // Signal names in emission order. Consecutive progress signals collapse into one "progress"
    // entry, so sequence checks do not depend on how many chunks the text took.
    QStringList events;
    // Every progress value in order, with repeats, so tests can check the first, the last and that
    // the values never fall.
    QList<int> percents;
    // The text of the failed signal. It stays empty on success, which the tests compare against
    // QString().
    QString error;
    // Set by any of the three terminal signals (finished, failed, cancelled);
    // QTRY_VERIFY_WITH_TIMEOUT polls it while the event loop runs.
    bool done = false;

    // The connections have no context object, so they last as long as the client. A second
    // Recorder on the same client, as in cancelWhileSending, records alongside the first.
    explicit Recorder(SmtpClient* c)
    {
        QObject::connect(c, &SmtpClient::connecting, [this] { events << "connecting"; });
        QObject::connect(c, &SmtpClient::connected, [this] { events << "connected"; });
        QObject::connect(c, &SmtpClient::sendingMessage, [this] { events << "sending"; });
        QObject::connect(c, &SmtpClient::progress, [this](int p) {
            // Adds "progress" only when the previous event was something else. Example: values 0,
            // 40, 100 in a row give one "progress" entry and percents {0, 40, 100}.
            if (events.isEmpty() || events.last() != QLatin1String("progress"))
                events << "progress";
            percents << p;
        });
        QObject::connect(c, &SmtpClient::closing, [this] { events << "closing"; });
        QObject::connect(c, &SmtpClient::closed, [this] { events << "closed"; });
        QObject::connect(c, &SmtpClient::finished, [this] {
            events << "finished";
            done = true;
        });
        QObject::connect(c, &SmtpClient::failed, [this](const QString& e) {
            events << "failed";
            error = e;
            done = true;
        });
        QObject::connect(c, &SmtpClient::cancelled, [this] {
            events << "cancelled";
            done = true;
        });
    }
};

// Defaults to a plain connection to the loopback address with no CA file. The TLS tests pass a
// host name and CA file because the client checks the server certificate against them.
ServerEndpoint endpoint(quint16 port, MailSecurity security = MailSecurity::Plain,
                        const QString& caFile = {}, const QString& host = "127.0.0.1")
{
    ServerEndpoint e;
    e.host = host;
    e.port = port;
    e.security = security;
    e.caFile = caFile;
    return e;
}

// The usual exchange up to the refusal or fault under test.
Steps sessionUntil(const QByteArray& stop)
{
    const Steps all = {R("EHLO", EhloReply),
                       R("MAIL FROM:<a@x.test>", "250 ok\r\n"),
                       R("RCPT TO:<to@x.test>", "250 ok\r\n"),
                       R("RCPT TO:<cc@x.test>", "250 ok\r\n"),
                       R("DATA", "354 go ahead\r\n"),
                       R(".", "250 queued\r\n"),
                       R("QUIT", "221 bye\r\n")};
    Steps out;
    // Copies steps up to the first one whose expect equals stop exactly, leaving that step out. An
    // empty stop matches nothing, so sessionUntil({}) returns the whole script. Example:
    // sessionUntil("DATA") gives EHLO, MAIL and both RCPT steps, and the caller appends its own
    // DATA step.
    for (const auto& s : all) {
        if (s.expect == stop)
            break;
        out << s;
    }
    return out;
}

const QStringList TwoRecipients = {"to@x.test", "cc@x.test"};

// The header block of a message text, one unfolded line per entry.
QStringList headerNames(const QByteArray& text)
{
    QStringList names;
    // Splits on LF and strips a trailing CR, so CRLF and bare-LF texts both work.
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        // The first empty line ends the header block, so body lines that look like headers are
        // never counted.
        if (l.isEmpty())
            break;
        // Lines starting with a space or tab continue a folded header and are skipped, so each
        // header is named once. The name is the lowercased text before the first colon, as in
        // "Subject: Test" giving "subject". On a line with no colon, indexOf returns -1 and
        // left(-1) yields the whole line.
        if (l.front() != ' ' && l.front() != '\t')
            names << QString::fromLatin1(l.left(l.indexOf(':'))).toLower();
    }
    return names;
}

// A text of about size bytes in lines of 76 characters, some starting with ".".
QByteArray bigText(int size)
{
    // The loop stops only once the size is reached, so the text can exceed size by up to one
    // 78-byte line. The extra 100 bytes of reserve cover that overshoot.
    QByteArray text = "From: a@x.test\r\nTo: to@x.test\r\nSubject: Big\r\n\r\n";
    text.reserve(size + 100);
    for (int i = 0; text.size() < size; ++i) {
        // An 8-digit zero-padded line number and a space. Example: i = 5 gives "00000005 "
        // followed by 67 copies of 'f' ('a' + 5), which is 76 characters plus CRLF.
        QByteArray line = QByteArray::number(i).rightJustified(8, '0') + ' ';
        line += QByteArray(76 - line.size(), char('a' + i % 26));
        if (i % 7 == 0)
            line[0] = '.';
        text += line + "\r\n";
    }
    return text;
}

} // namespace

// QTest runs the private slots in declaration order. Each *_data slot supplies the rows for the
// test of the same name. The scripted-server tests check the exact bytes on the wire, and the
// aiosmtpd tests check what a real server accepted.
class TstSmtp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    // scripted server
    void exactSequence();
    void messageEnvelopeAndText();
    void heloFallback();
    void dotStuffingAndLineEnds();
    void refusalAtEachStep_data();
    void refusalAtEachStep();
    void silentServer_data();
    void silentServer();
    void droppedConnection_data();
    void droppedConnection();
    void badReplies_data();
    void badReplies();
    void repliesInPieces();
    void startTlsNotOffered_data();
    void startTlsNotOffered();
    void refusedBeforeConnecting_data();
    void refusedBeforeConnecting();

    // aiosmtpd
    void deliveredPlain();
    void nextMessageFromFinished();
    void deliveredAsOwner();
    void encrypted_data();
    void encrypted();
    void wrongPassword_data();
    void wrongPassword();
    void noLoginOffered();
    void roundTripMessage();
    void certificateRefused_data();
    void certificateRefused();
    void largeMessageProgress();
    void cancelWhileSending();

private:
    // Holds the generated certificate files for the whole run; it is removed when the test object
    // is destroyed.
    QTemporaryDir m_certDir;
    // m_cert serves every TLS session that should succeed. m_wrongHost is issued for another host
    // name and is used, with its own CA file, only in certificateRefused.
    TestCert m_cert, m_wrongHost;
};

// Stops the whole run early when there is no TLS backend or a certificate cannot be made, since
// every encrypted test depends on both.
void TstSmtp::initTestCase()
{
    QVERIFY(m_certDir.isValid());
    QVERIFY2(QSslSocket::supportsSsl(), "Qt has no TLS backend");
    m_cert = makeTestCert(m_certDir.filePath("ok"));
    QVERIFY2(m_cert.ok(), qPrintable(m_cert.error));
    m_wrongHost = makeTestCert(m_certDir.filePath("wrong"), "mail.elsewhere.test");
    QVERIFY2(m_wrongHost.ok(), qPrintable(m_wrongHost.error));
}

void TstSmtp::exactSequence()
{
    ScriptedServer server;
    // The multi-line greeting must be read through to its final "220 " line before EHLO is sent.
    // The 251 reply checks that the client accepts a 2xx code other than 250 as a success for
    // RCPT.
    server.setScript("220-smtp.test first line\r\n220 ready\r\n",
                     {R("EHLO", EhloReply), R("MAIL FROM:", "250 ok\r\n"),
                      R("RCPT TO:", "250 ok\r\n"), R("RCPT TO:", "251 will forward\r\n"),
                      R("RCPT TO:", "250 ok\r\n"), R("DATA", "354 go ahead\r\n"),
                      R(".", "250 queued\r\n"), R("QUIT", "221 bye\r\n")});
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(server.port()));
    client.setHeloName("client.test");
    QString error;
    // sendRaw only runs its checks and starts the session. Its true result means "started", and
    // the outcome arrives later through the signals.
    QVERIFY(client.sendRaw("a@x.test", {"to@x.test", "cc@x.test", "bcc@x.test"}, Text, &error));
    QVERIFY(client.isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.error, QString());
    QVERIFY(!client.isBusy());

    // The text appears between DATA and the lone dot exactly as given. No dot-stuffing applies
    // because no line starts with ".". The bcc address is in the envelope only.
    const QList<QByteArray> expected = {"EHLO client.test",
                                        "MAIL FROM:<a@x.test>",
                                        "RCPT TO:<to@x.test>",
                                        "RCPT TO:<cc@x.test>",
                                        "RCPT TO:<bcc@x.test>",
                                        "DATA",
                                        "From: a@x.test",
                                        "To: to@x.test",
                                        "Subject: Test",
                                        "",
                                        "Hello.",
                                        ".",
                                        "QUIT"};
    QCOMPARE(server.received(), expected);
    // There is only one "progress" entry because Recorder collapses consecutive progress signals.
    // "closing" precedes "closed" on this successful path, unlike after a refusal.
    QCOMPARE(rec.events, QStringList({"connecting", "connected", "sending", "progress", "closing",
                                      "closed", "finished"}));
    QCOMPARE(rec.percents.first(), 0);
    QCOMPARE(rec.percents.last(), 100);
    QVERIFY(std::is_sorted(rec.percents.begin(), rec.percents.end()));
}

// send() takes the envelope from the message: MAIL FROM uses the bare from address, and RCPT
// follows To, then Cc, then Bcc in that order. The script's exact RCPT sequence enforces that
// order.
void TstSmtp::messageEnvelopeAndText()
{
    TmsMessage m;
    m.from = {"Ann Sender", "ann@x.test"};
    m.to = {{"", "to@x.test"}};
    m.cc = {{"Carl", "cc1@x.test"}, {"", "cc2@x.test"}};
    m.bcc = {{"Hidden", "hidden@x.test"}};
    m.subject = "Envelope";
    m.body = QStringList{"Line one", ".starts with a dot"};

    ScriptedServer server;
    server.setScript(
        Greeting,
        {R("EHLO", EhloReply), R("MAIL FROM:<ann@x.test>", "250 ok\r\n"),
         R("RCPT TO:<to@x.test>", "250 ok\r\n"), R("RCPT TO:<cc1@x.test>", "250 ok\r\n"),
         R("RCPT TO:<cc2@x.test>", "250 ok\r\n"), R("RCPT TO:<hidden@x.test>", "250 ok\r\n"),
         R("DATA", "354 go ahead\r\n"), R(".", "250 queued\r\n"), R("QUIT", "221 bye\r\n")});
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(server.port()));
    QVERIFY(client.send(m));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.error, QString());
    QCOMPARE(server.mismatch(), QByteArray());
    QVERIFY(server.scriptDone());

    const QList<QByteArray> lines = server.received();
    // lastIndexOf finds the terminating dot. A body line starting with "." arrives stuffed to
    // "..", so it cannot be taken for the end.
    const qsizetype from = lines.indexOf("DATA") + 1, to = lines.lastIndexOf(".");
    QVERIFY(from > 0 && to > from);
    const QByteArray text = lines.mid(from, to - from).join("\r\n");
    const QStringList headers = headerNames(text);
    QVERIFY2(headers.contains("cc"), text.constData());
    QVERIFY2(!headers.contains("bcc"), text.constData());
    QVERIFY(!text.contains("hidden@x.test"));
    // The body line ".starts with a dot" must arrive with one extra leading dot.
    QVERIFY(lines.contains("..starts with a dot"));
}

void TstSmtp::heloFallback()
{
    ScriptedServer server;
    // After a 500 to EHLO, the client retries with HELO and the same name and then carries on
    // normally. mismatch() being empty shows that every command matched the script.
    server.setScript(Greeting,
                     {R("EHLO", "500 5.5.1 command unrecognized\r\n"),
                      R("HELO client.test", "250 hi\r\n"), R("MAIL FROM:<a@x.test>", "250 ok\r\n"),
                      R("RCPT TO:<to@x.test>", "250 ok\r\n"),
                      R("RCPT TO:<cc@x.test>", "250 ok\r\n"), R("DATA", "354 go ahead\r\n"),
                      R(".", "250 queued\r\n"), R("QUIT", "221 bye\r\n")});
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(server.port()));
    client.setHeloName("client.test");
    QVERIFY(client.sendRaw("a@x.test", TwoRecipients, Text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.error, QString());
    QCOMPARE(server.mismatch(), QByteArray());
    QVERIFY(server.scriptDone());
    QCOMPARE(rec.events.last(), "finished");
}

void TstSmtp::dotStuffingAndLineEnds()
{
    ScriptedServer server;
    server.setScript(Greeting, sessionUntil({}));
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(server.port()));
    // Bare LF and bare CR line ends, dot lines, and no line end at the end.
    const QByteArray text =
        "Subject: dots\n\n.leading\r\n..two\nmid.dle\r.\r\n. space\n\nlast line";
    QVERIFY(client.sendRaw("a@x.test", TwoRecipients, text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.error, QString());
    const QList<QByteArray> lines = server.received();
    const qsizetype from = lines.indexOf("DATA") + 1;
    QCOMPARE(lines.mid(from),
             QList<QByteArray>({"Subject: dots", "", "..leading", "...two", "mid.dle", "..",
                                ".. space", "", "last line", ".", "QUIT"}));
}

void TstSmtp::refusalAtEachStep_data()
{
    // Each row gives the greeting, a script that ends with the refused command followed by QUIT,
    // and text the client's error must contain.
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("serverText");

    // Even when the greeting itself is a refusal, the client still sends QUIT.
    QTest::newRow("greeting 554") << QByteArray("554 5.3.2 no service for you\r\n")
                                  << Steps{R("QUIT", "221 bye\r\n")}
                                  << "554 5.3.2 no service for you";
    QTest::newRow("EHLO 421") << Greeting
                              << Steps{R("EHLO", "421 4.3.2 shutting down\r\n"),
                                       R("QUIT", "221 bye\r\n")}
                              << "421 4.3.2 shutting down";
    // The error quotes the HELO reply, not the EHLO one that led to the fall-back.
    QTest::newRow("HELO after EHLO 502")
        << Greeting
        << Steps{R("EHLO", "502 not here\r\n"), R("HELO", "550 who are you\r\n"),
                 R("QUIT", "221 bye\r\n")}
        << "550 who are you";
    // For a multi-line refusal, the error shows both lines joined by "\n" with the CRs removed.
    QTest::newRow("MAIL FROM 550")
        << Greeting
        << (sessionUntil("MAIL FROM:<a@x.test>")
            << R("MAIL FROM", "550-5.7.1 sender rejected\r\n550 5.7.1 see policy\r\n")
            << R("QUIT", "221 bye\r\n"))
        << "550-5.7.1 sender rejected\n550 5.7.1 see policy";
    QTest::newRow("MAIL FROM 451")
        << Greeting
        << (sessionUntil("MAIL FROM:<a@x.test>")
            << R("MAIL FROM", "451 4.3.0 try later\r\n") << R("QUIT", "221 bye\r\n"))
        << "451 4.3.0 try later";
    QTest::newRow("first RCPT 550")
        << Greeting
        << (sessionUntil("RCPT TO:<to@x.test>")
            << R("RCPT TO:<to@x.test>", "550 5.1.1 <to@x.test> no such user\r\n")
            << R("QUIT", "221 bye\r\n"))
        << "550 5.1.1 <to@x.test> no such user";
    QTest::newRow("second RCPT 450")
        << Greeting
        << (sessionUntil("RCPT TO:<cc@x.test>")
            << R("RCPT TO:<cc@x.test>", "450 4.2.0 mailbox busy\r\n") << R("QUIT", "221 bye\r\n"))
        << "450 4.2.0 mailbox busy";
    QTest::newRow("DATA 554") << Greeting
                              << (sessionUntil("DATA")
                                  << R("DATA", "554 5.5.1 no valid recipients\r\n")
                                  << R("QUIT", "221 bye\r\n"))
                              << "554 5.5.1 no valid recipients";
    QTest::newRow("text 552") << Greeting
                              << (sessionUntil(".") << R(".", "552 5.3.4 message too big\r\n")
                                                    << R("QUIT", "221 bye\r\n"))
                              << "552 5.3.4 message too big";
    QTest::newRow("text 451") << Greeting
                              << (sessionUntil(".")
                                  << R(".", "451 4.3.0 queue full\r\n") << R("QUIT", "221 bye\r\n"))
                              << "451 4.3.0 queue full";
}

// After any refusal, the client ends with "closed" then "failed" and never emits "closing", which
// appears only on the successful path.
void TstSmtp::refusalAtEachStep()
{
    QFETCH(QByteArray, greeting);
    QFETCH(Steps, steps);
    QFETCH(QString, serverText);
    ScriptedServer server;
    server.setScript(greeting, steps);
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(server.port()));
    QVERIFY(client.sendRaw("a@x.test", TwoRecipients, Text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QVERIFY2(rec.error.contains(serverText), qPrintable(rec.error));
    QCOMPARE(rec.events.mid(rec.events.size() - 2), QStringList({"closed", "failed"}));
    QVERIFY(!rec.events.contains("closing"));
    QVERIFY(!client.isBusy());
    // The client says goodbye and sends nothing of the message after the refusal.
    QTRY_VERIFY_WITH_TIMEOUT(server.scriptDone(), EndMs);
    QCOMPARE(server.mismatch(), QByteArray());
    QCOMPARE(server.received().last(), "QUIT");
}

void TstSmtp::silentServer_data()
{
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<Steps>("steps");
    // Only the "after QUIT" row is a success: the 250 for the text has already arrived, so a
    // silent server at QUIT does not turn the delivery into a failure.
    QTest::addColumn<bool>("sent"); // the message was taken before the silence

    // An empty greeting means the server accepts the connection and says nothing at all.
    QTest::newRow("no greeting") << QByteArray() << Steps{} << false;
    QTest::newRow("after RCPT") << Greeting
                                << (sessionUntil("RCPT TO:<cc@x.test>")
                                    << ScriptedServer::stall("RCPT TO:<cc@x.test>"))
                                << false;
    QTest::newRow("after the text")
        << Greeting << (sessionUntil(".") << ScriptedServer::stall(".")) << false;
    QTest::newRow("after QUIT") << Greeting
                                << (sessionUntil("QUIT") << ScriptedServer::stall("QUIT")) << true;
}

void TstSmtp::silentServer()
{
    QFETCH(QByteArray, greeting);
    QFETCH(Steps, steps);
    QFETCH(bool, sent);
    ScriptedServer server;
    server.setScript(greeting, steps);
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(server.port()));
    // A short reply timeout, so each silent row ends quickly instead of running into EndMs.
    client.setTimeout(400);
    QVERIFY(client.sendRaw("a@x.test", TwoRecipients, Text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    if (sent) {
        QCOMPARE(rec.events.last(), "finished");
    } else {
        QCOMPARE(rec.events.last(), "failed");
        // The timeout error names the host and port, which is why the loopback address appears in
        // the expected text.
        QVERIFY2(rec.error.contains("No answer from 127.0.0.1:"), qPrintable(rec.error));
    }
}

void TstSmtp::droppedConnection_data()
{
    QTest::addColumn<Steps>("steps");
    // close(cmd) is the step at which the scripted server drops the connection upon that command.
    QTest::newRow("at EHLO") << Steps{ScriptedServer::close("EHLO")};
    QTest::newRow("at RCPT") << (sessionUntil("RCPT TO:<to@x.test>")
                                 << ScriptedServer::close("RCPT TO:<to@x.test>"));
    // The server never said it took the message: that is no success.
    QTest::newRow("after the text") << (sessionUntil(".") << ScriptedServer::close("."));
}

void TstSmtp::droppedConnection()
{
    QFETCH(Steps, steps);
    ScriptedServer server;
    server.setScript(Greeting, steps);
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(server.port()));
    QVERIFY(client.sendRaw("a@x.test", TwoRecipients, Text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    // Even the drop after the text, when the whole message has been written, must end in failed
    // and never in finished.
    QCOMPARE(rec.events.last(), "failed");
    QVERIFY2(rec.error.contains("closed the connection"), qPrintable(rec.error));
    QVERIFY(!rec.events.contains("finished"));
}

void TstSmtp::badReplies_data()
{
    QTest::addColumn<MailSecurity>("security");
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("error");

    const MailSecurity plain = MailSecurity::Plain;
    // The error quotes the offending line where one can be shown, such as "hello there".
    QTest::newRow("no code") << plain << QByteArray("hello there\r\n") << Steps{}
                             << "does not answer as an SMTP server: hello there";
    QTest::newRow("HTTP server") << plain << QByteArray("HTTP/1.1 400 Bad Request\r\n") << Steps{}
                                 << "does not answer as an SMTP server";
    // A "250-" continuation followed by a "220" final line: every line of one reply must carry the
    // same code.
    QTest::newRow("codes differ in one reply")
        << plain << Greeting << Steps{R("EHLO", "250-smtp.test\r\n220 other\r\n")}
        << "does not answer as an SMTP server: 220 other";
    QTest::newRow("binary") << plain << QByteArray("\x01\x02\xff\xfe\r\n", 6) << Steps{}
                            << "does not answer as an SMTP server";
    // 20,000 bytes with no CRLF: the client must bound a single line instead of buffering it
    // forever.
    QTest::newRow("endless line") << plain << QByteArray("220 " + QByteArray(20000, 'x')) << Steps{}
                                  << "is too long";
    // 2000 continuation lines of about 20 bytes each, none of them final, bound the size of a
    // whole reply rather than of one line.
    QByteArray many;
    for (int i = 0; i < 2000; ++i)
        many += "250-capability " + QByteArray::number(i) + "\r\n";
    QTest::newRow("endless reply") << plain << Greeting << Steps{R("EHLO", many)} << "is too long";
    // Bytes after the STARTTLS go-ahead would pass as if they came over TLS.
    QTest::newRow("data after STARTTLS")
        << MailSecurity::StartTls << Greeting
        << Steps{R("EHLO", "250-smtp.test\r\n250 STARTTLS\r\n"),
                 R("STARTTLS", "220 go ahead\r\n250-AUTH PLAIN\r\n250 ok\r\n")}
        << "sent data after agreeing to STARTTLS";
}

void TstSmtp::badReplies()
{
    QFETCH(MailSecurity, security);
    QFETCH(QByteArray, greeting);
    QFETCH(Steps, steps);
    QFETCH(QString, error);
    ScriptedServer server;
    server.setScript(greeting, steps);
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(server.port(), security));
    QVERIFY(client.sendRaw("a@x.test", TwoRecipients, Text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.events.last(), "failed");
    QVERIFY2(rec.error.contains(error), qPrintable(rec.error));
    // No row may reach the envelope: the client gives up before sending any MAIL command.
    for (const QByteArray& line : server.received())
        QVERIFY2(!line.startsWith("MAIL"), line.constData());
}

void TstSmtp::repliesInPieces()
{
    // Every reply arrives in pieces of three bytes: a continuation line must not pass for
    // the end of a reply, nor a piece of a line for a whole one.
    ScriptedServer server;
    // Three-byte pieces split "\r\n" and the "220-" markers across reads, so reply framing must
    // rely only on buffered complete lines.
    server.setChunkSize(3);
    server.setScript("220-smtp.test first\r\n220-second\r\n220 ready\r\n", sessionUntil({}));
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(server.port()));
    client.setHeloName("client.test");
    QVERIFY(client.sendRaw("a@x.test", TwoRecipients, Text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.error, QString());
    QCOMPARE(server.mismatch(), QByteArray());
    QVERIFY(server.scriptDone());
    // EHLO comes only after the third greeting line, showing that the whole multi-line greeting
    // was read first.
    QCOMPARE(server.received().first(), "EHLO client.test");
}

void TstSmtp::startTlsNotOffered_data()
{
    QTest::addColumn<Steps>("steps");
    // A login is set, so the client must give up before AUTH and MAIL rather than fall back to
    // plain text; each script ends with just QUIT.
    QTest::newRow("EHLO without STARTTLS") << Steps{R("EHLO", EhloReply), R("QUIT", "221 bye\r\n")};
    QTest::newRow("only HELO") << Steps{R("EHLO", "500 what\r\n"), R("HELO", "250 hi\r\n"),
                                        R("QUIT", "221 bye\r\n")};
}

void TstSmtp::startTlsNotOffered()
{
    QFETCH(Steps, steps);
    ScriptedServer server;
    server.setScript(Greeting, steps);
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(server.port(), MailSecurity::StartTls));
    client.setLogin("user", "secret");
    QVERIFY(client.sendRaw("a@x.test", TwoRecipients, Text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.events.last(), "failed");
    QVERIFY2(rec.error.contains("does not offer STARTTLS"), qPrintable(rec.error));
    QTRY_VERIFY_WITH_TIMEOUT(server.scriptDone(), EndMs);
    QCOMPARE(server.mismatch(), QByteArray()); // nothing but the greeting exchange and QUIT
}

void TstSmtp::refusedBeforeConnecting_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("error");

    // "Blank" means whitespace only, which counts as no address at all.
    QTest::newRow("no sender") << "" << TwoRecipients << ""
                               << "no sender address";
    QTest::newRow("blank sender") << "  " << TwoRecipients << ""
                                  << "no sender address";
    QTest::newRow("no recipient") << "a@x.test" << QStringList() << ""
                                  << "no recipient";
    QTest::newRow("blank recipients") << "a@x.test" << QStringList{"", " "} << ""
                                      << "no recipient";
    // A CRLF or angle bracket inside an address could smuggle a second command or an extra MAIL
    // parameter, so such addresses are refused before connecting.
    QTest::newRow("command in recipient")
        << "a@x.test" << QStringList{"to@x.test>\r\nRCPT TO:<evil@x.test"} << ""
        << "Not a usable mail address";
    QTest::newRow("bracket in sender") << "a@x.test> SIZE=1" << TwoRecipients << ""
                                       << "Not a usable mail address";
    // A non-empty user with a Plain endpoint is refused; rows with an empty user set no login at
    // all.
    QTest::newRow("login on a plain connection") << "a@x.test" << TwoRecipients << "user"
                                                 << "needs an encrypted connection";
}

void TstSmtp::refusedBeforeConnecting()
{
    QFETCH(QString, from);
    QFETCH(QStringList, recipients);
    QFETCH(QString, user);
    QFETCH(QString, error);
    SmtpClient client;
    Recorder rec(&client);
    // Port 25 is never contacted because every row fails the checks first. The empty event list
    // shows that not even "connecting" was emitted.
    client.setEndpoint(endpoint(25));
    client.setLogin(user, "secret");
    QString why;
    QVERIFY(!client.sendRaw(from, recipients, Text, &why));
    QVERIFY2(why.contains(error), qPrintable(why));
    QVERIFY(!client.isBusy());
    QVERIFY(rec.events.isEmpty());

    // The same checks guard send().
    TmsMessage m;
    m.from.address = from;
    // from becomes the sender address and each recipient becomes a To entry with an empty name, so
    // send() meets the same invalid input as sendRaw.
    for (const QString& r : recipients)
        m.to << MailAddress{QString(), r};
    QVERIFY(!client.send(m, &why));
    QVERIFY2(why.contains(error), qPrintable(why));
    QVERIFY(rec.events.isEmpty());
}

void TstSmtp::deliveredPlain()
{
    SmtpdFixture smtpd;
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(smtpd.port()));
    // The text contains non-ASCII bytes and a line starting with ".". aiosmtpd must hand back the
    // exact bytes, so the stuffing is undone on its side.
    client.setHeloName("client.test");
    // 8-bit text: the client asks for BODY=8BITMIME, which the server offers.
    const QByteArray text = "From: a@x.test\r\nSubject: caf\xc3\xa9\r\n\r\n.dot line\r\n"
                            "Gr\xc3\xbc\xc3\x9f"
                            "e\r\n";
    QVERIFY(client.sendRaw("a@x.test", {"to@x.test", "bcc@x.test"}, text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.error, QString());
    const auto envelopes = smtpd.envelopes();
    QCOMPARE(envelopes.size(), 1);
    QCOMPARE(envelopes[0].mailFrom, "a@x.test");
    // The bcc recipient is in the envelope even though the text has only a From header.
    QCOMPARE(envelopes[0].rcptTos, QStringList({"to@x.test", "bcc@x.test"}));
    QCOMPARE(envelopes[0].helo, "client.test");
    QVERIFY(envelopes[0].mailOptions.contains("BODY=8BITMIME"));
    QVERIFY(!envelopes[0].tls);
    QCOMPARE(SmtpdFixture::delivered(envelopes[0]), text);
}

void TstSmtp::nextMessageFromFinished()
{
    // An OutBox run sends the next message from the finished() handler.
    SmtpdFixture smtpd;
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));
    SmtpClient client;
    client.setEndpoint(endpoint(smtpd.port()));
    // Each finished starts the next send from inside the handler until three messages are done: n0
    // is sent here, then n1 and n2 from the handler. The client must already be idle when finished
    // is emitted, or those re-entrant sendRaw calls would fail.
    int finished = 0;
    QStringList failures;
    connect(&client, &SmtpClient::failed, this, [&](const QString& e) { failures << e; });
    connect(&client, &SmtpClient::finished, this, [&] {
        if (++finished < 3)
            QVERIFY(client.sendRaw("a@x.test", {QString("n%1@x.test").arg(finished)}, Text));
    });
    QVERIFY(client.sendRaw("a@x.test", {"n0@x.test"}, Text));
    // Waits for either three completions or the first failure, so a failure ends the wait early
    // and is then reported by the comparison that follows.
    QTRY_VERIFY_WITH_TIMEOUT(finished == 3 || !failures.isEmpty(), EndMs);
    QCOMPARE(failures, QStringList());
    const auto envelopes = smtpd.envelopes();
    QCOMPARE(envelopes.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(envelopes[i].rcptTos, QStringList{QString("n%1@x.test").arg(i)});
}

void TstSmtp::deliveredAsOwner()
{
    // The full round trip hands the Maildir of a mail user to the server.
    if (::geteuid() != 0)
        QSKIP("changing file owners needs root");
    QTemporaryDir dir;
    SmtpdFixture::Options o;
    o.maildir = dir.filePath("user/Maildir");
    // The fixture receives a fixed uid and gid for the Maildir user. The checks below compare the
    // delivered file, the Maildir and its cur directory against the same ids.
    o.uid = 65534;
    o.gid = 65534;
    SmtpdFixture smtpd(o);
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(smtpd.port()));
    QVERIFY(client.sendRaw("a@x.test", {"to@x.test"}, Text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.error, QString());
    const auto envelopes = smtpd.envelopes();
    QCOMPARE(envelopes.size(), 1);
    // The delivered file lands in the Maildir's new directory.
    QCOMPARE(QFileInfo(envelopes[0].file).absolutePath(), o.maildir + "/new");
    for (const QString& path : {envelopes[0].file, o.maildir, o.maildir + "/cur"}) {
        QCOMPARE(QFileInfo(path).ownerId(), 65534u);
        QCOMPARE(QFileInfo(path).groupId(), 65534u);
    }
}

void TstSmtp::encrypted_data()
{
    QTest::addColumn<SmtpdFixture::Security>("serverSecurity");
    QTest::addColumn<MailSecurity>("security");
    QTest::addColumn<QString>("host");
    // An empty list leaves the fixture's own mechanism set, and with it the client is expected to
    // choose PLAIN.
    QTest::addColumn<QStringList>("mechanisms"); // offered by the server
    QTest::addColumn<QString>("user");           // empty: no login
    QTest::addColumn<QString>("used");           // the mechanism the client should take

    using S = SmtpdFixture::Security;
    QTest::newRow("STARTTLS") << S::StartTls << MailSecurity::StartTls << "localhost"
                              << QStringList() << ""
                              << "";
    // Implicit TLS to the IP address, with no login.
    QTest::newRow("TLS") << S::Tls << MailSecurity::Tls << "127.0.0.1" << QStringList() << ""
                         << "";
    QTest::newRow("STARTTLS, PLAIN preferred")
        << S::StartTls << MailSecurity::StartTls << "localhost" << QStringList() << "sam"
        << "PLAIN";
    QTest::newRow("STARTTLS, only LOGIN")
        << S::StartTls << MailSecurity::StartTls << "localhost" << QStringList{"LOGIN"} << "sam"
        << "LOGIN";
    QTest::newRow("TLS, PLAIN") << S::Tls << MailSecurity::Tls << "localhost"
                                << QStringList{"PLAIN"} << "sam"
                                << "PLAIN";
    QTest::newRow("TLS, only LOGIN")
        << S::Tls << MailSecurity::Tls << "localhost" << QStringList{"LOGIN"} << "sam"
        << "LOGIN";
}

void TstSmtp::encrypted()
{
    QFETCH(SmtpdFixture::Security, serverSecurity);
    QFETCH(MailSecurity, security);
    QFETCH(QString, host);
    QFETCH(QStringList, mechanisms);
    QFETCH(QString, user);
    QFETCH(QString, used);
    SmtpdFixture::Options o;
    o.security = serverSecurity;
    o.certFile = m_cert.certFile;
    o.keyFile = m_cert.keyFile;
    o.user = "sam";
    // A password with a colon, spaces and non-ASCII bytes checks that both PLAIN and LOGIN encode
    // it intact.
    o.password = "s3cret: with spaces \xc3\xa9";
    // The server requires login only in rows that log in, so the other rows show that TLS works
    // without AUTH.
    o.authRequired = !user.isEmpty();
    o.mechanisms = mechanisms;
    SmtpdFixture smtpd(o);
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));

    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(smtpd.port(), security, m_cert.caFile, host));
    // An empty user means no login; the password is ignored then.
    client.setLogin(user, o.password);
    QVERIFY(client.sendRaw("a@x.test", {"to@x.test"}, Text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.error, QString());
    const auto envelopes = smtpd.envelopes();
    QCOMPARE(envelopes.size(), 1);
    QVERIFY(envelopes[0].tls);
    // login and mechanism record what the server saw, so a client that skipped AUTH or chose the
    // wrong mechanism fails here.
    QCOMPARE(envelopes[0].login, user);
    QCOMPARE(envelopes[0].mechanism, used);
    QCOMPARE(SmtpdFixture::delivered(envelopes[0]), Text);
}

void TstSmtp::wrongPassword_data()
{
    QTest::addColumn<QStringList>("mechanisms");
    QTest::newRow("PLAIN") << QStringList{"PLAIN"};
    QTest::newRow("LOGIN") << QStringList{"LOGIN"};
}

void TstSmtp::wrongPassword()
{
    QFETCH(QStringList, mechanisms);
    SmtpdFixture::Options o;
    o.security = SmtpdFixture::Security::StartTls;
    o.certFile = m_cert.certFile;
    o.keyFile = m_cert.keyFile;
    o.user = "sam";
    o.password = "right";
    o.authRequired = true;
    o.mechanisms = mechanisms;
    SmtpdFixture smtpd(o);
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));

    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(smtpd.port(), MailSecurity::StartTls, m_cert.caFile, "localhost"));
    client.setLogin("sam", "wrong");
    QVERIFY(client.sendRaw("a@x.test", {"to@x.test"}, Text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.events.last(), "failed");
    // The error carries the server's 535 reply but never the password itself.
    QVERIFY2(rec.error.contains("535 5.7.8 Authentication credentials invalid"),
             qPrintable(rec.error));
    QVERIFY(!rec.error.contains("wrong"));
    QVERIFY(smtpd.envelopes().isEmpty());
}

void TstSmtp::noLoginOffered()
{
    // A login was asked for but the server offers none: an error, not mail sent without it.
    SmtpdFixture::Options o;
    o.security = SmtpdFixture::Security::StartTls;
    o.certFile = m_cert.certFile;
    o.keyFile = m_cert.keyFile;
    // No user is set on the fixture, so with authRequired false it offers no mechanism at all.
    SmtpdFixture smtpd(o);
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(smtpd.port(), MailSecurity::StartTls, m_cert.caFile, "localhost"));
    client.setLogin("sam", "secret");
    QVERIFY(client.sendRaw("a@x.test", {"to@x.test"}, Text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QVERIFY2(rec.error.contains("offers no login"), qPrintable(rec.error));
    // No envelope shows that the client quit instead of sending the mail unauthenticated.
    QVERIFY(smtpd.envelopes().isEmpty());
}

void TstSmtp::roundTripMessage()
{
    TmsMessage m;
    m.from = {"Ann Sender", "ann@x.test"};
    m.to = {{"", "to@x.test"}};
    m.cc = {{"Carl Copy", "cc1@x.test"}, {"", "cc2@x.test"}};
    m.bcc = {{"Hidden Reader", "hidden@x.test"}};
    m.subject = QString::fromUtf8("Caf\xc3\xa9 round trip");
    m.date = TmsMessage::formatDate(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    // The body lines "." and ".. two dots" are stuffed on the wire and must come back unchanged
    // after the server undoes the stuffing.
    m.body = QStringList{"First line", ".", ".. two dots", "", "Last line"};

    SmtpdFixture smtpd;
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(smtpd.port()));
    QVERIFY(client.send(m, &error));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.error, QString());

    const auto envelopes = smtpd.envelopes();
    QCOMPARE(envelopes.size(), 1);
    QCOMPARE(envelopes[0].mailFrom, "ann@x.test");
    QCOMPARE(envelopes[0].rcptTos,
             QStringList({"to@x.test", "cc1@x.test", "cc2@x.test", "hidden@x.test"}));
    const QByteArray text = SmtpdFixture::delivered(envelopes[0]);
    // The delivered bytes equal the message's own serialisation with the false argument, which the
    // checks below show has no Bcc header.
    QCOMPARE(text, m.toBytes(false));
    QVERIFY2(!headerNames(text).contains("bcc"), text.constData());
    QVERIFY(!text.contains("hidden@x.test"));

    TmsMessage back;
    // Parsing the delivered text gives back every field except bcc, which must be empty.
    back.loadFromBytes(text);
    QCOMPARE(back.from, m.from);
    QCOMPARE(back.to, m.to);
    QCOMPARE(back.cc, m.cc);
    QCOMPARE(back.bcc, QList<MailAddress>());
    QCOMPARE(back.subject, m.subject);
    QCOMPARE(back.date, m.date);
    QCOMPARE(back.body, m.body);
}

void TstSmtp::certificateRefused_data()
{
    QTest::addColumn<SmtpdFixture::Security>("serverSecurity");
    QTest::addColumn<MailSecurity>("security");
    // With wrongHost false, the right certificate is served but no CA file is given, so the client
    // does not trust its issuer.
    QTest::addColumn<bool>("wrongHost"); // else: the right host, but its CA not trusted
    QTest::addColumn<QString>("reason");

    using S = SmtpdFixture::Security;
    // Substrings of Qt's QSslError descriptions, which the client's error must include after its
    // own sentence.
    const QString mismatch = "The host name did not match any of the valid hosts";
    const QString untrusted = "The issuer certificate of a locally looked up certificate";
    QTest::newRow("TLS, wrong host") << S::Tls << MailSecurity::Tls << true << mismatch;
    QTest::newRow("STARTTLS, wrong host")
        << S::StartTls << MailSecurity::StartTls << true << mismatch;
    QTest::newRow("TLS, unknown CA") << S::Tls << MailSecurity::Tls << false << untrusted;
    QTest::newRow("STARTTLS, unknown CA")
        << S::StartTls << MailSecurity::StartTls << false << untrusted;
}

void TstSmtp::certificateRefused()
{
    QFETCH(SmtpdFixture::Security, serverSecurity);
    QFETCH(MailSecurity, security);
    QFETCH(bool, wrongHost);
    QFETCH(QString, reason);
    SmtpdFixture::Options o;
    o.security = serverSecurity;
    o.certFile = wrongHost ? m_wrongHost.certFile : m_cert.certFile;
    o.keyFile = wrongHost ? m_wrongHost.keyFile : m_cert.keyFile;
    SmtpdFixture smtpd(o);
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));

    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(
        endpoint(smtpd.port(), security, wrongHost ? m_wrongHost.caFile : QString(), "localhost"));
    QVERIFY(client.sendRaw("a@x.test", {"to@x.test"}, Text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.events.last(), "failed");
    QVERIFY2(rec.error.contains("certificate of localhost was not accepted"),
             qPrintable(rec.error));
    QVERIFY2(rec.error.contains(reason), qPrintable(rec.error));
    // No envelope proves that the client stopped before sending anything over the refused
    // connection.
    QVERIFY(smtpd.envelopes().isEmpty());
}

void TstSmtp::largeMessageProgress()
{
    SmtpdFixture::Options o;
    o.security = SmtpdFixture::Security::Tls;
    o.certFile = m_cert.certFile;
    o.keyFile = m_cert.keyFile;
    SmtpdFixture smtpd(o);
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));
    // About 2 MiB over implicit TLS, so the text takes many writes and progress is reported
    // several times.
    const QByteArray text = bigText(2 * 1024 * 1024);

    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(smtpd.port(), MailSecurity::Tls, m_cert.caFile, "localhost"));
    QVERIFY(client.sendRaw("a@x.test", {"to@x.test"}, text));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    QCOMPARE(rec.error, QString());
    QVERIFY(std::is_sorted(rec.percents.begin(), rec.percents.end()));
    QCOMPARE(rec.percents.first(), 0);
    QCOMPARE(rec.percents.last(), 100);
    // At least ten progress values show that progress follows the bytes written rather than
    // jumping straight from 0 to 100.
    QVERIFY2(rec.percents.size() >= 10, qPrintable(QString::number(rec.percents.size())));
    const auto envelopes = smtpd.envelopes();
    QCOMPARE(envelopes.size(), 1);
    QVERIFY(SmtpdFixture::delivered(envelopes[0]) == text);
}

void TstSmtp::cancelWhileSending()
{
    SmtpdFixture smtpd;
    QString error;
    QVERIFY2(smtpd.start(&error), qPrintable(error));
    SmtpClient client;
    Recorder rec(&client);
    client.setEndpoint(endpoint(smtpd.port()));
    bool cancelledOnce = false;
    // Cancels at the first value above 0, so the transfer is already under way. The flag prevents
    // a second cancel from a later progress signal.
    connect(&client, &SmtpClient::progress, this, [&](int percent) {
        if (percent > 0 && !cancelledOnce) {
            cancelledOnce = true;
            client.cancel();
        }
    });
    QVERIFY(client.sendRaw("a@x.test", {"first@x.test"}, bigText(2 * 1024 * 1024)));
    QTRY_VERIFY_WITH_TIMEOUT(rec.done, EndMs);
    // A cancelled run ends with "closed" then "cancelled", never failed or finished.
    QCOMPARE(rec.events.mid(rec.events.size() - 2), QStringList({"closed", "cancelled"}));
    QVERIFY(!client.isBusy());

    // The same client sends the next message; only that one arrives.
    Recorder next(&client);
    QVERIFY(client.sendRaw("a@x.test", {"second@x.test"}, Text));
    QTRY_VERIFY_WITH_TIMEOUT(next.done, EndMs);
    QCOMPARE(next.error, QString());
    const auto envelopes = smtpd.envelopes();
    // Only one envelope arrives, so the cancelled transfer never completed on the server.
    QCOMPARE(envelopes.size(), 1);
    QCOMPARE(envelopes[0].rcptTos, QStringList{"second@x.test"});
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, whose event loop the sockets, timers and QTRY
// waits depend on.
QTEST_GUILESS_MAIN(TstSmtp)
#include "tst_smtp.moc"
