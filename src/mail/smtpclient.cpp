/*
 * Sends one message over SMTP as a state machine driven by socket signals. sendRaw checks the
 * envelope and settings, dataText prepares the DATA text, and Private::start opens a QSslSocket.
 * Each complete reply read by onReadyRead goes to handleReply, which acts on the current Step and
 * sends the next command: greeting, EHLO (HELO as fallback), optional STARTTLS with a fresh EHLO,
 * AUTH PLAIN or LOGIN, MAIL FROM, one RCPT per recipient, DATA, the text in slices, then QUIT.
 * Every end goes through fail or succeed, which detach the socket before emitting. Because a
 * receiver may delete the client, each emit is followed by a QPointer and socket check.
 */
#include "mail/smtpclient.h"

#include "mail/message.h"

#include <QFile>
#include <QHostInfo>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace vumo
{

namespace
{

// RFC 5321 allows reply lines of 512 octets; leave room for chatty servers, but a server
// that streams without end must not fill memory.
constexpr int MaxReplyLine = 4096;
// Caps the lines of one multi-line reply; onReadyRead fails once a reply grows past it.
constexpr int MaxReplyLines = 500;
// The message text goes out in slices while the socket drains, so a large message never
// sits twice in the socket's buffer.
constexpr qint64 SliceSize = 64 * 1024;
// pumpText keeps writing slices while less than this is queued, and onBytesWritten resumes it.
// From empty it writes four slices (0, 64, 128, 192 KiB queued before each) and stops at 256 KiB.
constexpr qint64 MaxQueued = 256 * 1024;
// After a refusal the QUIT is only a courtesy: how long the socket may take to close.
constexpr int CourtesyCloseMs = 5000;

// Names what the session waits for next; handleReply dispatches on it. Idle means no send is under
// way, which is what isBusy reports.
enum class Step {
    Idle,
    Greeting,
    Ehlo,
    Helo,
    StartTls,
    Handshake,
    AuthPlain,
    AuthLogin,
    AuthLoginUser,
    AuthLoginPassword,
    MailFrom,
    RcptTo,
    Data,
    Text,
    Quit,
};

// code stays 0 until the last line of the reply arrives; it is then taken from that reply's first
// three digits.
struct Reply {
    int code = 0;
    QList<QByteArray> lines; // as received, without line ends
};

// Server text made fit to show: printable ASCII only, cut short.
QString shown(const QByteArray& bytes, int max = 300)
{
    // Example: the bytes "ab" followed by 0x01 become "ab?"; a 400-byte line keeps its first 300
    // characters and gets "..." appended.
    QString out;
    for (const char c : bytes) {
        if (out.size() >= max) {
            out += QStringLiteral("...");
            break;
        }
        const uchar u = uchar(c);
        out += (u >= 0x20 && u < 0x7f) ? QChar(u) : QChar(u'?');
    }
    return out;
}

QString replyText(const Reply& reply)
{
    QStringList lines;
    for (const QByteArray& line : reply.lines)
        lines << shown(line);
    return lines.join(QLatin1Char('\n'));
}

bool isReplyLine(const QByteArray& line)
{
    // Accepts a code of three digits, the first from 1 to 5, alone or followed by a space (last
    // line) or a hyphen (more lines follow). "250-SIZE" and "250 OK" pass; "25 OK" and "650 x" do
    // not.
    if (line.size() < 3 || line[0] < '1' || line[0] > '5')
        return false;
    if (line[1] < '0' || line[1] > '9' || line[2] < '0' || line[2] > '9')
        return false;
    return line.size() == 3 || line[3] == ' ' || line[3] == '-';
}

// The DATA text: CR LF line ends (a bare CR or LF becomes CR LF), a "." at the start of a
// line doubled, the last line ended, then the "." line. One pass, one allocation.
QByteArray dataText(const QByteArray& text, bool* eightBit)
{
    QByteArray out;
    // Leaves room for one extra byte per 40 input bytes plus 8 for the closing line end and the
    // "." line, so most texts need no regrowth.
    out.reserve(text.size() + text.size() / 40 + 8);
    const char* p = text.constData();
    const char* const end = p + text.size();
    bool lineStart = true;
    bool high = false;
    while (p < end) {
        if (lineStart && *p == '.')
            out.append('.');
        const char* run = p;
        while (p < end && *p != '\r' && *p != '\n') {
            high = high || uchar(*p) >= 0x80;
            ++p;
        }
        out.append(run, p - run);
        if (p == end) {
            // lineStart stays true only when the text ended with a line end. Example: "a\n.b"
            // becomes "a\r\n..b\r\n.\r\n", the missing final CR LF being added below.
            lineStart = run == p;
            break;
        }
        // CR LF counts as one line end, while a lone CR or LF makes one each, so "a\rb" becomes
        // "a\r\nb".
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        ++p;
        out.append("\r\n", 2);
        lineStart = true;
    }
    if (!lineStart)
        out.append("\r\n", 2);
    out.append(".\r\n", 3);
    // Reports whether any byte is 0x80 or above; sendMailFrom adds BODY=8BITMIME only then.
    if (eightBit)
        *eightBit = high;
    return out;
}

// An address goes between < and > on a command line: nothing may end the line or the
// brackets early.
bool safeAddress(const QString& address)
{
    // Used on every recipient and on the sender before anything is sent; "x@y>" is refused because
    // of its ">".
    if (address.isEmpty())
        return false;
    for (const QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'<' || c == u'>')
            return false;
    }
    return true;
}

// Decides whether MAIL FROM needs the SMTPUTF8 parameter.
bool isAscii(const QString& s)
{
    for (const QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

// Holds the state of one session: start resets it, and detach clears the socket, step, buffers and
// text.
struct SmtpClient::Private {
    SmtpClient* q = nullptr;
    ServerEndpoint endpoint;
    QString user, password;
    int timeoutMs = MailTimeoutMs;
    QString heloName;
    QSslConfiguration tls; // for a TLS endpoint, read before connecting

    QSslSocket* socket = nullptr;
    QTimer timer;
    Step step = Step::Idle;
    // Set by the connected signal. It decides whether closed() is emitted and which error text a
    // socket error gets.
    bool wasConnected = false;
    bool tlsActive = false;

    QByteArray inBuffer;
    Reply reply;                    // the reply being read
    // Filled from the lines after the first of the EHLO reply; cleared on HELO and again once TLS
    // is up.
    QList<QByteArray> capabilities; // EHLO keywords and their parameters, upper case

    QString from;
    QStringList recipients;
    int nextRecipient = 0;
    QByteArray text; // dot-stuffed, ending with the "." line
    bool eightBit = false;
    // textQueued counts bytes handed to the socket, and textWritten counts those it reports as
    // written, capped at textQueued.
    qint64 textQueued = 0;
    qint64 textWritten = 0;
    // Starts at -1 so the first percentage reported is always emitted.
    int lastPercent = -1;

    QString hostText() const { return endpoint.host + QLatin1Char(':') + QString::number(port()); }
    quint16 port() const
    {
        if (endpoint.port)
            return endpoint.port;
        // Without a set port, implicit TLS uses 465 and both Plain and STARTTLS use 25.
        return endpoint.security == MailSecurity::Tls ? 465 : 25;
    }

    void start();
    void onReadyRead();
    void onBytesWritten(qint64 n);
    void onEncrypted();
    void onSslErrors(const QList<QSslError>& errors);
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onTimeout();

    // Returns false when the session ended while handling the reply.
    bool handleReply(const Reply& r);
    void sendCommand(const QByteArray& line, Step next);
    void sendEhlo();
    void afterHello();
    void sendMailFrom();
    void sendRecipient();
    void pumpText();
    bool hasCapability(const QByteArray& keyword) const;
    QList<QByteArray> authMechanisms() const;
    QByteArray localName() const;

    void fail(const QString& error, bool sayQuit);
    void refused(const QString& what, const Reply& r) { fail(what + replyText(r), true); }
    void succeed();
    QSslSocket* detach(bool sayQuit);
};

SmtpClient::SmtpClient(QObject* parent) : QObject(parent), d(new Private)
{
    d->q = this;
    d->timer.setSingleShot(true);
    // A single timer guards every step; commands, reads, writes and the TLS handshake restart it.
    connect(&d->timer, &QTimer::timeout, this, [this] { d->onTimeout(); });
}

SmtpClient::~SmtpClient()
{
    // Aborts without QUIT and emits nothing, since the object is being destroyed.
    if (d->socket)
        d->detach(false);
    delete d;
}

void SmtpClient::setEndpoint(const ServerEndpoint& endpoint)
{
    d->endpoint = endpoint;
}

void SmtpClient::setLogin(const QString& user, const QString& password)
{
    d->user = user;
    d->password = password;
}

void SmtpClient::setTimeout(int ms)
{
    // Zero or a negative value falls back to MailTimeoutMs.
    d->timeoutMs = ms > 0 ? ms : MailTimeoutMs;
}

void SmtpClient::setHeloName(const QString& name)
{
    d->heloName = name;
}

bool SmtpClient::isBusy() const
{
    return d->step != Step::Idle;
}

bool SmtpClient::send(const TmsMessage& message, QString* error)
{
    QStringList recipients;
    // Duplicate addresses across To, Cc and Bcc are merged in sendRaw.
    for (const QList<MailAddress>* list : {&message.to, &message.cc, &message.bcc}) {
        for (const MailAddress& a : *list)
            recipients << a.address;
    }
    // The BCC addresses travel only in the envelope.
    return sendRaw(message.from.address, recipients, message.toBytes(false), error);
}

bool SmtpClient::sendRaw(const QString& from, const QStringList& recipients, const QByteArray& text,
                         QString* error)
{
    // true only means the session started; its outcome comes later as finished() or failed(). Each
    // refusal happens before any connection is made.
    auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (isBusy())
        return refuse(tr("A message is being sent already"));
    const QString sender = from.trimmed();
    if (sender.isEmpty())
        return refuse(tr("The message has no sender address"));
    QStringList rcpts;
    for (const QString& r : recipients) {
        const QString a = r.trimmed();
        if (a.isEmpty())
            continue;
        bool seen = false; // one RCPT per mailbox, however often it is named
        for (const QString& b : std::as_const(rcpts))
            seen = seen || b.compare(a, Qt::CaseInsensitive) == 0;
        if (!seen)
            rcpts << a;
    }
    if (rcpts.isEmpty())
        return refuse(tr("The message has no recipient"));
    // The sender is checked by the same rule as the recipients.
    const QStringList addresses = QStringList(rcpts) << sender;
    for (const QString& a : addresses) {
        if (!safeAddress(a))
            return refuse(tr("Not a usable mail address: %1").arg(shown(a.toUtf8(), 100)));
    }
    if (d->endpoint.host.trimmed().isEmpty())
        return refuse(tr("No SMTP server is set"));
    // A login over a Plain endpoint is refused here, before any socket exists; afterHello checks
    // the same again.
    if (!d->user.isEmpty() && d->endpoint.security == MailSecurity::Plain)
        return refuse(tr("Logging in to %1 needs an encrypted connection (STARTTLS or TLS); "
                         "the password was not sent")
                          .arg(d->endpoint.host));
    if (d->endpoint.security != MailSecurity::Plain) {
        if (!QSslSocket::supportsSsl())
            return refuse(tr("TLS is not available on this system"));
        QString error;
        const std::optional<QSslConfiguration> tls = tlsConfiguration(d->endpoint, &error);
        if (!tls)
            return refuse(error);
        d->tls = *tls;
    }

    d->from = sender;
    d->recipients = rcpts;
    // The text is converted once, and eightBit is known before MAIL FROM is built.
    d->text = dataText(text, &d->eightBit);
    d->start();
    return true;
}

void SmtpClient::cancel()
{
    if (d->step == Step::Idle)
        return;
    QPointer<SmtpClient> self(this);
    // Read before detach, which does not touch it; it decides whether closed() is emitted below.
    const bool wasConnected = d->wasConnected;
    // In the middle of the text only a broken connection keeps the server from taking a
    // partial message; elsewhere QUIT ends the session cleanly.
    const bool sayQuit = d->step != Step::Text && d->step != Step::Handshake && wasConnected;
    // Order of signals: closing (only when QUIT was written), closed (only if a connection was
    // made), then cancelled. After each one the client may already be gone.
    d->detach(sayQuit);
    if (sayQuit) {
        Q_EMIT closing();
        if (!self)
            return;
    }
    if (wasConnected) {
        Q_EMIT closed();
        if (!self)
            return;
    }
    Q_EMIT cancelled();
}

void SmtpClient::Private::start()
{
    // Every per-session field is reset here, so a client can send again after finished, failed or
    // cancel.
    step = Step::Greeting;
    wasConnected = false;
    tlsActive = false;
    inBuffer.clear();
    reply = {};
    capabilities.clear();
    nextRecipient = 0;
    textQueued = textWritten = 0;
    lastPercent = -1;

    // Parented to the client, so it cannot outlive it; detach takes it over at the end.
    socket = new QSslSocket(q);
    QSslSocket* s = socket;
    if (endpoint.security != MailSecurity::Plain) {
        s->setSslConfiguration(tls);
        s->setPeerVerifyName(endpoint.host);
    }
    connect(s, &QSslSocket::readyRead, q, [this] { onReadyRead(); });
    connect(s, &QSslSocket::bytesWritten, q, [this](qint64 n) { onBytesWritten(n); });
    connect(s, &QSslSocket::connected, q, [this] { wasConnected = true; });
    connect(s, &QSslSocket::encrypted, q, [this] { onEncrypted(); });
    connect(s, &QSslSocket::sslErrors, q,
            [this](const QList<QSslError>& errors) { onSslErrors(errors); });
    connect(s, &QSslSocket::errorOccurred, q,
            [this](QAbstractSocket::SocketError e) { onSocketError(e); });
    connect(s, &QSslSocket::disconnected, q, [this] { onDisconnected(); });

    timer.start(timeoutMs);
    // A receiver of connecting() may cancel or delete the client; then no connection is opened.
    QPointer<SmtpClient> self(q);
    Q_EMIT q->connecting();
    if (!self || socket != s)
        return;
    // Only implicit TLS connects encrypted; STARTTLS and Plain connect in the clear.
    if (endpoint.security == MailSecurity::Tls)
        s->connectToHostEncrypted(endpoint.host, port());
    else
        s->connectToHost(endpoint.host, port());
}

void SmtpClient::Private::onReadyRead()
{
    if (!socket)
        return;
    QSslSocket* const s = socket;
    // Any data from the server counts as an answer and restarts the time-out.
    timer.start(timeoutMs);
    inBuffer += s->readAll();
    qsizetype pos = 0;
    // Ends as soon as the socket is detached or replaced. Example: "250-A\r\n250 B\r\n" gives two
    // lines forming one reply with code 250.
    while (socket == s) {
        const qsizetype nl = inBuffer.indexOf('\n', pos);
        if (nl < 0) {
            // The unfinished line is kept at the front of the buffer for the next read.
            inBuffer.remove(0, pos);
            if (inBuffer.size() > MaxReplyLine)
                fail(tr("The reply of %1 is too long").arg(hostText()), false);
            return;
        }
        QByteArray line = inBuffer.mid(pos, nl - pos);
        pos = nl + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > MaxReplyLine) {
            fail(tr("The reply of %1 is too long").arg(hostText()), false);
            return;
        }
        // Every line of a multi-line reply must carry the first line's code, so "250-X" followed
        // by "550 Y" fails.
        if (!isReplyLine(line) ||
            (!reply.lines.isEmpty() && line.left(3) != reply.lines.first().left(3))) {
            fail(tr("%1 does not answer as an SMTP server: %2").arg(hostText(), shown(line)),
                 false);
            return;
        }
        reply.lines << line;
        if (reply.lines.size() > MaxReplyLines) {
            fail(tr("The reply of %1 is too long").arg(hostText()), false);
            return;
        }
        if (line.size() > 3 && line[3] == '-')
            continue;
        // The reply is moved out first, because handleReply may start the next command and
        // reading.
        Reply r = std::move(reply);
        reply = {};
        r.code = r.lines.first().left(3).toInt();
        if (step == Step::StartTls && r.code == 220 && pos < inBuffer.size()) {
            // Bytes sent before the handshake would be read as if they came over TLS.
            fail(tr("%1 sent data after agreeing to STARTTLS").arg(hostText()), false);
            return;
        }
        // false means the session ended or the client was deleted; the buffer must not be touched
        // any more.
        if (!handleReply(r))
            return;
    }
}

bool SmtpClient::Private::handleReply(const Reply& r)
{
    QSslSocket* const s = socket;
    QPointer<SmtpClient> self(q);
    // True only while the client exists and still owns the same socket; a signal's receiver may
    // change either.
    auto alive = [&] { return self && socket == s; };
    switch (step) {
    case Step::Idle:
    // No reply is expected while the TLS handshake runs; onEncrypted moves the session on.
    case Step::Handshake:
        fail(tr("Unexpected reply from %1: %2").arg(hostText(), replyText(r)), false);
        break;
    case Step::Greeting:
        if (r.code != 220) {
            refused(tr("The server refused the connection: "), r);
            break;
        }
        Q_EMIT q->connected();
        if (alive())
            sendEhlo();
        break;
    case Step::Ehlo:
        if (r.code == 250) {
            capabilities.clear();
            // mid(4) drops the code and its separator, so "250-auth plain login" is stored as
            // "AUTH PLAIN LOGIN". The first line, the greeting text, is skipped.
            for (qsizetype i = 1; i < r.lines.size(); ++i)
                capabilities << r.lines.at(i).mid(4).trimmed().toUpper();
            afterHello();
        } else if (r.code >= 500) {
            capabilities.clear();
            sendCommand("HELO " + localName(), Step::Helo);
        } else {
            refused(tr("The server refused EHLO: "), r);
        }
        break;
    case Step::Helo:
        if (r.code != 250) {
            refused(tr("The server refused HELO: "), r);
            break;
        }
        afterHello();
        break;
    case Step::StartTls:
        if (r.code != 220) {
            refused(tr("The server refused STARTTLS: "), r);
            break;
        }
        step = Step::Handshake;
        // The next step starts in onEncrypted, not in a reply.
        socket->startClientEncryption();
        break;
    case Step::AuthPlain:
    case Step::AuthLoginPassword:
        if (r.code != 235) {
            refused(tr("Login refused: "), r);
            break;
        }
        sendMailFrom();
        break;
    case Step::AuthLogin:
        if (r.code != 334) {
            refused(tr("Login refused: "), r);
            break;
        }
        // AUTH LOGIN asks for the user name and then the password, each after a 334 and each sent
        // in Base64.
        sendCommand(user.toUtf8().toBase64(), Step::AuthLoginUser);
        break;
    case Step::AuthLoginUser:
        if (r.code != 334) {
            refused(tr("Login refused: "), r);
            break;
        }
        sendCommand(password.toUtf8().toBase64(), Step::AuthLoginPassword);
        break;
    case Step::MailFrom:
        if (r.code != 250) {
            refused(tr("The server refused the sender %1: ").arg(from), r);
            break;
        }
        sendRecipient();
        break;
    case Step::RcptTo:
        // 251 (forwarded) counts as accepted just like 250.
        if (r.code != 250 && r.code != 251) {
            refused(tr("The server refused the recipient %1: ")
                        .arg(recipients.value(nextRecipient - 1)),
                    r);
            break;
        }
        sendRecipient();
        break;
    case Step::Data:
        if (r.code != 354) {
            refused(tr("The server refused DATA: "), r);
            break;
        }
        step = Step::Text;
        Q_EMIT q->sendingMessage();
        if (!alive())
            break;
        lastPercent = 0;
        Q_EMIT q->progress(0);
        if (alive())
            pumpText();
        break;
    case Step::Text:
        // A reply before the whole text went out is the server giving up on it.
        if (r.code != 250 || textQueued < text.size()) {
            refused(tr("The server refused the message: "), r);
            break;
        }
        if (lastPercent < 100) {
            lastPercent = 100;
            Q_EMIT q->progress(100);
            if (!alive())
                break;
        }
        text.clear();
        sendCommand("QUIT", Step::Quit);
        // Emitted after QUIT is written; the outcome is known from the 250 already, and every Quit
        // path ends in succeed.
        Q_EMIT q->closing();
        break;
    case Step::Quit:
        succeed(); // the message was taken; how the server says goodbye does not matter
        break;
    }
    // Tells onReadyRead whether it may keep parsing the buffer.
    return alive();
}

void SmtpClient::Private::sendCommand(const QByteArray& line, Step next)
{
    // The step is set before the write, so the reply is handled as the answer to this command.
    step = next;
    timer.start(timeoutMs);
    socket->write(line + "\r\n");
}

QByteArray SmtpClient::Private::localName() const
{
    QString name = heloName;
    if (name.isEmpty()) {
        name = QHostInfo::localHostName();
        // A bare host name tells the server nothing: use our address instead.
        if (!name.contains(QLatin1Char('.')))
            name.clear();
    }
    QByteArray out;
    for (const QChar c : std::as_const(name)) {
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            out += char(c.unicode());
        else if (c == u'.' || c == u'-')
            out += char(c.unicode());
    }
    if (out.isEmpty() && socket) {
        const QHostAddress local = socket->localAddress();
        if (local.protocol() == QAbstractSocket::IPv6Protocol && !local.toIPv4Address())
            out = "[IPv6:" + local.toString().toLatin1() + ']';
        else if (!local.isNull())
            out = '[' + QHostAddress(local.toIPv4Address()).toString().toLatin1() + ']';
    }
    return out.isEmpty() ? QByteArray("localhost") : out;
}

void SmtpClient::Private::sendEhlo()
{
    sendCommand("EHLO " + localName(), Step::Ehlo);
}

bool SmtpClient::Private::hasCapability(const QByteArray& keyword) const
{
    for (const QByteArray& c : capabilities) {
        // A keyword matches whole or followed by a space or '=', so "SIZE 1000" matches SIZE and
        // "SIZEX" does not.
        if (c == keyword || c.startsWith(keyword + ' ') || c.startsWith(keyword + '='))
            return true;
    }
    return false;
}

QList<QByteArray> SmtpClient::Private::authMechanisms() const
{
    QList<QByteArray> out;
    for (const QByteArray& c : capabilities) {
        // "AUTH=" is how some old servers wrote it.
        if (c.startsWith("AUTH ") || c.startsWith("AUTH="))
            out += c.mid(5).simplified().split(' ');
    }
    return out;
}

void SmtpClient::Private::afterHello()
{
    // STARTTLS comes first. The reply leads to the handshake, then a fresh EHLO and a second call
    // here with tlsActive set.
    if (endpoint.security == MailSecurity::StartTls && !tlsActive) {
        if (!hasCapability("STARTTLS")) {
            fail(tr("%1 does not offer STARTTLS; nothing was sent unencrypted").arg(hostText()),
                 true);
            return;
        }
        sendCommand("STARTTLS", Step::StartTls);
        return;
    }
    if (user.isEmpty()) {
        sendMailFrom();
        return;
    }
    if (!tlsActive) { // send() refuses this already; the password never goes out in the clear
        fail(tr("Logging in to %1 needs an encrypted connection").arg(hostText()), true);
        return;
    }
    const QList<QByteArray> mechanisms = authMechanisms();
    // PLAIN is preferred; its token is NUL, user, NUL, password, sent in Base64 on one line.
    if (mechanisms.contains("PLAIN")) {
        const QByteArray token = '\0' + user.toUtf8() + '\0' + password.toUtf8();
        sendCommand("AUTH PLAIN " + token.toBase64(), Step::AuthPlain);
    } else if (mechanisms.contains("LOGIN")) {
        sendCommand("AUTH LOGIN", Step::AuthLogin);
    } else {
        fail(tr("%1 offers no login this program can use (AUTH PLAIN or LOGIN)").arg(hostText()),
             true);
    }
}

void SmtpClient::Private::sendMailFrom()
{
    QByteArray line = "MAIL FROM:<" + from.toUtf8() + '>';
    bool ascii = isAscii(from);
    for (const QString& r : std::as_const(recipients))
        ascii = ascii && isAscii(r);
    // A non-ASCII sender or recipient needs SMTPUTF8; without it the session ends before MAIL
    // FROM.
    if (!ascii) {
        if (!hasCapability("SMTPUTF8")) {
            fail(tr("%1 does not accept addresses with non-ASCII letters").arg(hostText()), true);
            return;
        }
        line += " SMTPUTF8";
    }
    // 8BITMIME is announced only when the server offers it; otherwise the text goes without the
    // parameter.
    if (eightBit && hasCapability("8BITMIME"))
        line += " BODY=8BITMIME";
    sendCommand(line, Step::MailFrom);
}

void SmtpClient::Private::sendRecipient()
{
    // Called after MAIL FROM and after each accepted RCPT, so DATA follows the last recipient.
    if (nextRecipient >= recipients.size()) {
        sendCommand("DATA", Step::Data);
        return;
    }
    const QString& to = recipients.at(nextRecipient++);
    sendCommand("RCPT TO:<" + to.toUtf8() + '>', Step::RcptTo);
}

void SmtpClient::Private::pumpText()
{
    // Each slice is written at textQueued. A partial write advances only by what the socket took,
    // and the loop tries again.
    while (textQueued < text.size() && socket->bytesToWrite() < MaxQueued) {
        const qint64 n = qMin(SliceSize, text.size() - textQueued);
        const qint64 written = socket->write(text.constData() + textQueued, n);
        if (written <= 0)
            return; // the error signal follows
        textQueued += written;
    }
}

void SmtpClient::Private::onBytesWritten(qint64 n)
{
    if (!socket)
        return;
    timer.start(timeoutMs);
    if (step != Step::Text)
        return;
    // Example: 200 KiB written of a 1000 KiB text gives 20; 100 is held back until the server
    // answers 250.
    textWritten = qMin<qint64>(textWritten + n, textQueued);
    const int percent = text.isEmpty() ? 100 : int(textWritten * 100 / text.size());
    if (percent != lastPercent && percent < 100) { // 100 once the server took it
        QSslSocket* const s = socket;
        QPointer<SmtpClient> self(q);
        lastPercent = percent;
        Q_EMIT q->progress(percent);
        if (!self || socket != s)
            return;
    }
    // Bytes just left the queue, so there may be room for further slices.
    pumpText();
}

void SmtpClient::Private::onEncrypted()
{
    if (!socket)
        return;
    tlsActive = true;
    timer.start(timeoutMs);
    // encrypted also fires on an implicit TLS connect. There the step is still Greeting and the
    // greeting reply leads to EHLO.
    if (step == Step::Handshake) {
        capabilities.clear(); // what was offered in the clear counts no more
        sendEhlo();
    }
}

void SmtpClient::Private::onSslErrors(const QList<QSslError>& errors)
{
    if (!socket)
        return;
    // Any certificate error ends the session; none of the errors is ignored.
    QStringList reasons;
    for (const QSslError& e : errors)
        reasons << e.errorString();
    reasons.removeDuplicates();
    fail(tr("The certificate of %1 was not accepted: %2")
             .arg(endpoint.host, reasons.join(QStringLiteral("; "))),
         false);
}

void SmtpClient::Private::onSocketError(QAbstractSocket::SocketError error)
{
    if (!socket)
        return;
    // After QUIT the message has been taken, so a socket error counts as success.
    if (step == Step::Quit) {
        succeed();
        return;
    }
    switch (error) {
    // A close by the server takes the disconnected path: success during Quit, failure otherwise.
    case QAbstractSocket::RemoteHostClosedError:
        onDisconnected();
        break;
    case QAbstractSocket::SslHandshakeFailedError:
        fail(tr("TLS with %1 failed: %2").arg(hostText(), socket->errorString()), false);
        break;
    default:
        fail(wasConnected ? tr("Connection to %1 failed: %2").arg(hostText(), socket->errorString())
                          : tr("Cannot connect to %1: %2").arg(hostText(), socket->errorString()),
             false);
        break;
    }
}

void SmtpClient::Private::onDisconnected()
{
    if (!socket)
        return;
    if (step == Step::Quit)
        succeed();
    else
        fail(tr("%1 closed the connection before the message was sent").arg(hostText()), false);
}

void SmtpClient::Private::onTimeout()
{
    if (!socket)
        return;
    if (step == Step::Quit) {
        succeed();
        return;
    }
    // The seconds are rounded up, so a time-out of 30500 ms is shown as 31.
    fail(tr("No answer from %1 within %2 seconds").arg(hostText()).arg((timeoutMs + 999) / 1000),
         false);
}

QSslSocket* SmtpClient::Private::detach(bool sayQuit)
{
    QSslSocket* s = socket;
    // Cleared first, so any handler entered after this sees no socket and returns at once.
    socket = nullptr;
    step = Step::Idle;
    timer.stop();
    inBuffer.clear();
    reply = {};
    text.clear();
    if (!s)
        return nullptr;
    // Late signals of the old socket no longer reach the client; only the clean-up connections
    // below remain.
    QObject::disconnect(s, nullptr, q, nullptr);
    if (sayQuit && s->state() == QAbstractSocket::ConnectedState) {
        s->write("QUIT\r\n");
        s->disconnectFromHost();
    } else {
        s->abort();
    }
    if (s->state() == QAbstractSocket::UnconnectedState) {
        s->deleteLater();
    } else { // QUIT still on its way out
        // Freed once the server closes, or aborted and freed after CourtesyCloseMs, whichever
        // comes first.
        QObject::connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
        QTimer::singleShot(CourtesyCloseMs, s, [s] {
            s->abort();
            s->deleteLater();
        });
    }
    return s;
}

void SmtpClient::Private::fail(const QString& error, bool sayQuit)
{
    QPointer<SmtpClient> self(q);
    // closed() goes out only when a connection was made; failed() always follows, unless a
    // receiver deleted the client.
    const bool open = wasConnected;
    detach(sayQuit);
    if (open) {
        Q_EMIT q->closed();
        if (!self)
            return;
    }
    Q_EMIT q->failed(error);
}

void SmtpClient::Private::succeed()
{
    // The socket is detached before the signals, so a receiver may start a new send from within
    // finished().
    QPointer<SmtpClient> self(q);
    detach(false);
    Q_EMIT q->closed();
    if (!self)
        return;
    Q_EMIT q->finished();
}

} // namespace vumo
