#include "mail/pop3client.h"

#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

#include <utility>

namespace vumo
{

namespace
{

// A status line longer than this is not POP3.
constexpr qsizetype MaxStatusLine = 8 * 1024;
// Upper bounds of a multi-line reply: the header summary and CAPA are small, a message
// may be large but not without limit.
constexpr qsizetype MaxListReply = 4 * 1024 * 1024;
constexpr qsizetype MaxMessage = 256 * 1024 * 1024;
constexpr qsizetype MaxReserve = 32 * 1024 * 1024;
// How long a connection that sent QUIT may stay open to let the server read it.
constexpr int LingerMs = 5000;

enum class Op { None, Examine, DeleteMarked, Download };
enum class Cmd {
    Greeting,
    Capa,
    Stls,
    Handshake,
    User,
    Pass,
    Stat,
    Uidl,
    List,
    Top,
    Retr,
    Dele,
    Quit
};

// A server line fit for an error message: control characters shown as "?".
QString printable(const QByteArray& line)
{
    QString text = QString::fromUtf8(line.left(200));
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    if (line.size() > 200)
        text += QStringLiteral("...");
    return text;
}

// The number after "+OK" at token index (0 = first token after "+OK"), or -1.
qint64 numberAt(const QByteArray& line, int index)
{
    const QList<QByteArray> tokens = line.simplified().split(' ');
    if (tokens.size() <= index + 1)
        return -1;
    bool ok = false;
    const qint64 n = tokens.at(index + 1).toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

} // namespace

struct Pop3Client::Private {
    Pop3Client* q = nullptr;
    ServerEndpoint endpoint;
    QString user, password;
    int timeoutMs = MailTimeoutMs;

    QSslSocket* socket = nullptr;
    QTimer timer;
    QStringList sslErrors;
    bool tcpConnected = false;
    bool loggedIn = false;
    quint64 generation = 0; // changes whenever an operation ends or starts

    // Reply parsing: buffer with an offset, so a long reply is never copied per line.
    QByteArray buf;
    qsizetype pos = 0;  // start of the unparsed part
    qsizetype scan = 0; // where the search for the next line end resumes
    Cmd cmd = Cmd::Greeting;
    bool expectMulti = false;
    bool inBody = false;
    QByteArray body;
    qint64 expectedSize = -1;
    int lastPercent = -1;

    // The operation.
    Op op = Op::None;
    QList<Summary> summaries;
    QList<Summary> examined; // summaries of the previous examine, to check before DELE
    QList<int> marked;
    QList<int> deleted;
    int index = 0;
    int count = 0;
    bool leaveOnServer = false;
    MessageSink sink;
    Summary current;

    bool refuseWhileBusy() const;
    void start(Op operation);
    void connectSocket();
    void send(const QByteArray& command, Cmd next, bool multi = false);
    void onReadyRead(QSslSocket* from);
    bool parseBody(qsizetype limit);
    void handleStatus(const QByteArray& line);
    void handleBody();
    void afterLogin();
    void nextExamine();
    void nextMarked();
    void nextDownload();
    void sendQuit();
    void succeed();
    // logOut: send QUIT first, committing the deletions made so far.
    void fail(const QString& error, bool logOut = false);
    void failLater(const QString& error);
    void onSocketError(QAbstractSocket::SocketError error);
    QSslSocket* detach();
    void linger(QSslSocket* s, bool closeNow);
    bool alive(quint64 gen) const { return generation == gen && op != Op::None; }
};

Pop3Client::Pop3Client(QObject* parent) : QObject(parent), d(new Private)
{
    d->q = this;
    d->timer.setSingleShot(true);
    connect(&d->timer, &QTimer::timeout, this, [this] {
        const double seconds = d->timeoutMs / 1000.0;
        d->fail(tr("The server did not answer within %1 seconds").arg(seconds));
    });
}

Pop3Client::~Pop3Client()
{
    // A connection still open is dropped without QUIT: nothing of it is deleted.
    if (d->socket) {
        d->socket->disconnect(this);
        d->socket->abort();
    }
    delete d;
}

void Pop3Client::setEndpoint(const ServerEndpoint& endpoint)
{
    d->endpoint = endpoint;
}

void Pop3Client::setCredentials(const QString& user, const QString& password)
{
    d->user = user;
    d->password = password;
}

void Pop3Client::setTimeout(int ms)
{
    d->timeoutMs = ms > 0 ? ms : MailTimeoutMs;
}

void Pop3Client::examine()
{
    d->start(Op::Examine);
}

void Pop3Client::deleteMarked(const QList<int>& numbers)
{
    if (d->refuseWhileBusy())
        return;
    d->marked = numbers;
    d->start(Op::DeleteMarked);
}

void Pop3Client::downloadAll(bool leaveOnServer, MessageSink sink)
{
    if (d->refuseWhileBusy())
        return;
    d->leaveOnServer = leaveOnServer;
    d->sink = std::move(sink);
    d->start(Op::Download);
}

void Pop3Client::cancel()
{
    if (d->op == Op::None)
        return;
    ++d->generation;
    d->op = Op::None;
    d->timer.stop();
    const bool wasConnected = d->tcpConnected;
    const bool logOut =
        d->loggedIn && d->socket && d->socket->state() == QAbstractSocket::ConnectedState;
    QSslSocket* s = d->detach();
    if (logOut) {
        s->write("QUIT\r\n");
        Q_EMIT closing();
        d->linger(s, false);
    } else if (s) {
        s->abort();
        s->deleteLater();
    }
    if (wasConnected)
        Q_EMIT closed();
    Q_EMIT cancelled();
}

bool Pop3Client::isBusy() const
{
    return d->op != Op::None;
}

QList<Pop3Client::Summary> Pop3Client::summaries() const
{
    return d->summaries;
}

int Pop3Client::messageCount() const
{
    return d->count;
}

QList<int> Pop3Client::deletedNumbers() const
{
    return d->deleted;
}

// One operation at a time: a second call while one runs is a programming error.
bool Pop3Client::Private::refuseWhileBusy() const
{
    if (op == Op::None)
        return false;
    qWarning("Pop3Client: an operation is already running");
    return true;
}

void Pop3Client::Private::start(Op operation)
{
    if (refuseWhileBusy())
        return;
    ++generation;
    op = operation;
    // The previous examine's summaries let deleteMarked check it deletes the same messages.
    examined = operation == Op::DeleteMarked ? summaries : QList<Summary>();
    summaries.clear();
    deleted.clear();
    count = 0;
    index = 0;
    loggedIn = false;
    tcpConnected = false;
    sslErrors.clear();
    buf.clear();
    body.clear();
    pos = scan = 0;
    inBody = false;
    cmd = Cmd::Greeting;
    expectMulti = false;
    if (endpoint.host.isEmpty())
        return failLater(tr("No mail server is set"));
    // A line break would end the command early and smuggle in another one.
    for (const QString& text : {user, password}) {
        if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
            text.contains(QChar(0)))
            return failLater(tr("The user name or password contains a line break"));
    }
    if (endpoint.security != MailSecurity::Plain && !QSslSocket::supportsSsl())
        return failLater(tr("TLS is not available on this system"));
    connectSocket();
}

void Pop3Client::Private::connectSocket()
{
    socket = new QSslSocket(q);
    QSslSocket* s = socket;
    if (endpoint.security != MailSecurity::Plain) {
        QString error;
        const std::optional<QSslConfiguration> conf = tlsConfiguration(endpoint, &error);
        if (!conf)
            return failLater(error);
        s->setSslConfiguration(*conf);
    }
    connect(s, &QSslSocket::connected, q, [this, s] {
        if (s != socket)
            return;
        tcpConnected = true;
        if (endpoint.security == MailSecurity::Plain || endpoint.security == MailSecurity::StartTls)
            timer.start(timeoutMs); // now waiting for the greeting
        if (endpoint.security == MailSecurity::Plain)
            Q_EMIT q->opened();
    });
    connect(s, &QSslSocket::encrypted, q, [this, s] {
        if (s != socket)
            return;
        const quint64 gen = generation;
        Q_EMIT q->opened();
        if (!alive(gen))
            return;
        if (cmd == Cmd::Handshake)
            send("USER " + user.toUtf8(), Cmd::User);
    });
    connect(s, &QSslSocket::readyRead, q, [this, s] { onReadyRead(s); });
    connect(s, &QSslSocket::sslErrors, q, [this, s](const QList<QSslError>& errors) {
        if (s != socket)
            return;
        for (const QSslError& e : errors)
            sslErrors << e.errorString();
    });
    connect(s, &QSslSocket::errorOccurred, q, [this, s](QAbstractSocket::SocketError error) {
        if (s == socket)
            onSocketError(error);
    });
    connect(s, &QSslSocket::disconnected, q, [this, s] {
        if (s == socket && op != Op::None)
            fail(tr("The server closed the connection"));
    });
    const quint16 port = endpoint.port                            ? endpoint.port
                         : endpoint.security == MailSecurity::Tls ? 995
                                                                  : 110;
    timer.start(timeoutMs);
    if (endpoint.security == MailSecurity::Tls)
        s->connectToHostEncrypted(endpoint.host, port);
    else
        s->connectToHost(endpoint.host, port);
}

void Pop3Client::Private::send(const QByteArray& command, Cmd next, bool multi)
{
    cmd = next;
    expectMulti = multi;
    socket->write(command + "\r\n");
    timer.start(timeoutMs);
}

void Pop3Client::Private::onReadyRead(QSslSocket* from)
{
    if (from != socket || op == Op::None) {
        from->readAll();
        return;
    }
    buf.append(socket->readAll());
    timer.start(timeoutMs); // every byte received restarts the clock
    const quint64 gen = generation;
    while (alive(gen) && cmd != Cmd::Handshake) {
        if (inBody) {
            if (!parseBody(cmd == Cmd::Retr ? MaxMessage : MaxListReply))
                break;
            continue;
        }
        const qsizetype eol = buf.indexOf('\n', scan);
        if (eol < 0 || eol - pos > MaxStatusLine) {
            if (eol >= 0 || buf.size() - pos > MaxStatusLine)
                return fail(tr("The server's reply is too long"));
            scan = buf.size();
            break;
        }
        qsizetype end = eol;
        if (end > pos && buf.at(end - 1) == '\r')
            --end;
        const QByteArray line = buf.mid(pos, end - pos);
        pos = scan = eol + 1;
        handleStatus(line);
    }
    if (generation != gen || from != socket)
        return;
    if (pos > 0) { // only a partial line stays: cheap to move
        buf.remove(0, pos);
        scan -= pos;
        pos = 0;
    }
}

// Consumes the lines of a multi-line reply that have arrived. Returns true when the
// reply ended (and was handled), false when more data is needed or the run failed.
bool Pop3Client::Private::parseBody(qsizetype limit)
{
    const quint64 gen = generation;
    const char* data = buf.constData();
    for (;;) {
        const qsizetype eol = buf.indexOf('\n', scan);
        if (eol < 0) {
            scan = buf.size();
            if (body.size() + (buf.size() - pos) > limit) {
                fail(cmd == Cmd::Retr ? tr("The message is too large")
                                      : tr("The server's reply is too long"));
                return false;
            }
            break;
        }
        qsizetype end = eol;
        if (end > pos && data[end - 1] == '\r')
            --end;
        const char* line = data + pos;
        const qsizetype len = end - pos;
        pos = scan = eol + 1;
        if (len == 1 && line[0] == '.') {
            inBody = false;
            handleBody();
            return alive(gen);
        }
        if (len > 0 && line[0] == '.')
            body.append(line + 1, len - 1); // dot-stuffed
        else
            body.append(line, len);
        body.append("\r\n", 2);
        if (body.size() > limit) {
            fail(cmd == Cmd::Retr ? tr("The message is too large")
                                  : tr("The server's reply is too long"));
            return false;
        }
    }
    if (cmd == Cmd::Retr && expectedSize > 0) {
        const int percent = int(qMin<qint64>(100, body.size() * 100 / expectedSize));
        if (percent != lastPercent) {
            lastPercent = percent;
            Q_EMIT q->progress(percent);
        }
    }
    return false;
}

void Pop3Client::Private::handleStatus(const QByteArray& line)
{
    if (line.startsWith("-ERR")) {
        if (cmd == Cmd::Capa)
            return fail(tr("The server does not offer STLS: %1").arg(QString::fromUtf8(line)));
        return fail(QString::fromUtf8(line));
    }
    if (!line.startsWith("+OK") || (line.size() > 3 && line.at(3) != ' '))
        return fail(tr("Unexpected reply from the server: %1").arg(printable(line)));
    if (expectMulti) {
        inBody = true;
        body.clear();
        lastPercent = -1;
        if (cmd == Cmd::Retr) {
            // "+OK <size> octets" when the server tells the size: the base of the progress.
            expectedSize = numberAt(line, 0);
            // Reserved up to a modest size only: the number is the server's word.
            if (expectedSize > 0)
                body.reserve(qMin<qint64>(expectedSize + expectedSize / 32 + 64, MaxReserve));
        }
        return;
    }
    switch (cmd) {
    case Cmd::Greeting:
        if (endpoint.security == MailSecurity::StartTls)
            return send("CAPA", Cmd::Capa, true);
        return send("USER " + user.toUtf8(), Cmd::User);
    case Cmd::Stls:
        // Anything sent before the handshake is not trusted: drop it.
        buf.clear();
        pos = scan = 0;
        cmd = Cmd::Handshake;
        timer.start(timeoutMs);
        socket->startClientEncryption();
        return;
    case Cmd::User:
        return send("PASS " + password.toUtf8(), Cmd::Pass);
    case Cmd::Pass:
        loggedIn = true;
        return afterLogin();
    case Cmd::Stat: {
        const qint64 n = numberAt(line, 0);
        if (n < 0 || n > 10000000)
            return fail(tr("Unexpected reply from the server: %1").arg(printable(line)));
        count = int(n);
        index = 1;
        return op == Op::Examine ? nextExamine() : nextDownload();
    }
    case Cmd::Uidl:
        return send("LIST " + QByteArray::number(current.number), Cmd::List);
    case Cmd::List: {
        const qint64 size = numberAt(line, 1);
        if (size < 0)
            return fail(tr("Unexpected reply from the server: %1").arg(printable(line)));
        current.size = size;
        return send("TOP " + QByteArray::number(current.number) + " 1", Cmd::Top, true);
    }
    case Cmd::Dele:
        ++index;
        if (op == Op::DeleteMarked) {
            deleted << current.number;
            return nextMarked();
        }
        return nextDownload();
    case Cmd::Quit:
        return succeed();
    case Cmd::Capa:
    case Cmd::Handshake:
    case Cmd::Top:
    case Cmd::Retr:
        break;
    }
}

void Pop3Client::Private::handleBody()
{
    const quint64 gen = generation;
    switch (cmd) {
    case Cmd::Capa: {
        bool stls = false;
        for (const QByteArray& capability : body.split('\n'))
            stls = stls || capability.trimmed().split(' ').value(0).toUpper() == "STLS";
        if (!stls)
            return fail(tr("The server does not offer STLS"));
        return send("STLS", Cmd::Stls);
    }
    case Cmd::Top:
        current.header = body;
        body.clear();
        if (op == Op::Examine) {
            summaries << current;
            ++index;
            return nextExamine();
        }
        summaries << current;
        // A message is deleted only when it is the one examined before (when this client
        // examined): after a change on the server the number may name another message.
        for (const Summary& seen : std::as_const(examined)) {
            if (seen.number == current.number &&
                (seen.size != current.size || seen.header != current.header)) {
                ++index;
                return nextMarked();
            }
        }
        return send("DELE " + QByteArray::number(current.number), Cmd::Dele);
    case Cmd::Retr: {
        if (expectedSize > 0 && lastPercent != 100) {
            lastPercent = 100;
            Q_EMIT q->progress(100);
            if (!alive(gen))
                return;
        }
        QString error;
        const bool filed = sink ? sink(index, body, &error) : true;
        if (!alive(gen)) // cancelled from inside the sink
            return;
        body.clear();
        if (!filed) {
            // Log out, so the messages filed before this one leave the server; this one was
            // never marked for deletion and stays there.
            return fail(error.isEmpty() ? tr("Message %1 could not be filed").arg(index) : error,
                        true);
        }
        Q_EMIT q->retrieved(index);
        if (!alive(gen))
            return;
        if (leaveOnServer) {
            ++index;
            return nextDownload();
        }
        return send("DELE " + QByteArray::number(index), Cmd::Dele);
    }
    default:
        return fail(tr("Unexpected reply from the server"));
    }
}

void Pop3Client::Private::afterLogin()
{
    if (op == Op::DeleteMarked) {
        index = 0;
        return nextMarked();
    }
    send("STAT", Cmd::Stat);
}

void Pop3Client::Private::nextExamine()
{
    if (index > count)
        return sendQuit();
    current = Summary();
    current.number = index;
    send("LIST " + QByteArray::number(index), Cmd::List);
}

void Pop3Client::Private::nextMarked()
{
    if (index >= marked.size())
        return sendQuit();
    current = Summary();
    current.number = marked.at(index);
    send("UIDL " + QByteArray::number(current.number), Cmd::Uidl);
}

void Pop3Client::Private::nextDownload()
{
    if (index > count)
        return sendQuit();
    const quint64 gen = generation;
    Q_EMIT q->retrieving(index, count);
    if (!alive(gen))
        return;
    expectedSize = -1;
    send("RETR " + QByteArray::number(index), Cmd::Retr, true);
}

void Pop3Client::Private::sendQuit()
{
    send("QUIT", Cmd::Quit);
    Q_EMIT q->closing();
}

void Pop3Client::Private::succeed()
{
    ++generation;
    op = Op::None;
    timer.stop();
    sink = nullptr;
    linger(detach(), true);
    Q_EMIT q->closed();
    Q_EMIT q->finished();
}

void Pop3Client::Private::fail(const QString& error, bool logOut)
{
    if (op == Op::None)
        return;
    ++generation;
    op = Op::None;
    timer.stop();
    sink = nullptr;
    const bool wasConnected = tcpConnected;
    if (QSslSocket* s = detach()) {
        if (logOut) {
            s->write("QUIT\r\n");
            linger(s, true);
        } else {
            s->abort(); // no QUIT: deletions of this session are not committed
            s->deleteLater();
        }
    }
    if (wasConnected)
        Q_EMIT q->closed();
    Q_EMIT q->failed(error);
}

// Failures found before anything was sent are still reported from the event loop, so the
// caller can connect after calling.
void Pop3Client::Private::failLater(const QString& error)
{
    const quint64 gen = generation;
    QTimer::singleShot(0, q, [this, gen, error] {
        if (alive(gen))
            fail(error);
    });
}

void Pop3Client::Private::onSocketError(QAbstractSocket::SocketError error)
{
    if (op == Op::None)
        return;
    if (error == QAbstractSocket::SslHandshakeFailedError && !sslErrors.isEmpty()) {
        return fail(tr("The server's certificate was not accepted: %1")
                        .arg(sslErrors.join(QStringLiteral("; "))));
    }
    fail(socket->errorString());
}

QSslSocket* Pop3Client::Private::detach()
{
    QSslSocket* s = socket;
    socket = nullptr;
    tcpConnected = false;
    loggedIn = false;
    buf.clear();
    body.clear();
    pos = scan = 0;
    inBody = false;
    if (s)
        s->disconnect(q);
    return s;
}

// Keeps a connection that sent QUIT open (reading and dropping what still comes) until the
// server closes it, so the server reads the QUIT even after a long reply.
void Pop3Client::Private::linger(QSslSocket* s, bool closeNow)
{
    if (!s)
        return;
    QObject::connect(s, &QSslSocket::readyRead, s, [s] { s->readAll(); });
    QObject::connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
    QTimer::singleShot(LingerMs, s, [s] {
        s->abort();
        s->deleteLater();
    });
    if (closeNow)
        s->disconnectFromHost();
}

} // namespace vumo
