/*
 * Dials through pppd and watches the network interfaces to learn the result. DialUp::create builds
 * the object from a replaceable factory, or PppDialUp when none is set. PppDialUp::dial starts the
 * dialer program for the chosen service; once that program ends cleanly, a timer polls for a PPP
 * interface with an IPv4 address that was not there before, and that interface becomes the one
 * watched for the line dropping. ScriptedDialUp plays back fixed statuses and an optional failure
 * without touching the system.
 */
#include "mail/dialup.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>

namespace vumo
{

namespace
{

DialUp::Factory& factory()
{
    // A function-local static, so the factory exists before its first use; it stays empty until
    // setFactory is called.
    static DialUp::Factory f;
    return f;
}

bool isPpp(const QNetworkInterface& i)
{
    return i.type() == QNetworkInterface::Ppp || i.name().startsWith(QLatin1String("ppp"));
}

bool hasIPv4(const QNetworkInterface& i)
{
    if (!(i.flags() & QNetworkInterface::IsUp))
        return false;
    for (const QNetworkAddressEntry& e : i.addressEntries()) {
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return true;
    }
    return false;
}

} // namespace

DialUp* DialUp::create(QObject* parent)
{
    // A factory that has been set replaces the pppd version, for example with ScriptedDialUp.
    if (factory())
        return factory()(parent);
    return new PppDialUp(parent);
}

void DialUp::setFactory(Factory f)
{
    factory() = std::move(f);
}

bool DialUp::setService(const QString& name)
{
    // Only names among entries() can be chosen; otherwise the current service stays as it was.
    if (!entries().contains(name))
        return false;
    m_service = name;
    return true;
}

// ---- pppd -----------------------------------------------------------------------------

PppDialUp::PppDialUp(QObject* parent) : DialUp(parent)
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &PppDialUp::poll);
}

QStringList PppDialUp::peerNames(const QString& folder)
{
    QStringList out;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& f : files) {
        const QString n = f.fileName();
        // Hidden files and editor or package backup copies are not offered as services.
        if (n.startsWith(QLatin1Char('.')) || n.endsWith(QLatin1Char('~')) ||
            n.endsWith(QLatin1String(".bak")) || n.endsWith(QLatin1String(".dpkg-old")) ||
            n.endsWith(QLatin1String(".dpkg-dist")))
            continue;
        out << n;
    }
    return out;
}

QStringList PppDialUp::entries() const
{
    return peerNames(m_peers);
}

QStringList PppDialUp::activeConnections() const
{
    QStringList out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (isPpp(i) && hasIPv4(i))
            out << i.name();
    }
    return out;
}

void PppDialUp::dial()
{
    // A second dial while one is running, or while the program is still running, is ignored.
    if (m_dialling || m_process)
        return;
    m_dialling = true;
    m_up = false;
    m_waitedMs = 0;
    // Records the interfaces that are up now, so poll can tell which one the call adds.
    m_before = activeConnections();
    Q_EMIT statusChanged(QStringLiteral("Initializing..."));
    m_process = new QProcess(this);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            fail(QStringLiteral("%1 could not be started").arg(m_pon));
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus st) {
        // hangUp disconnects this handler before killing the process, so it runs only when the
        // program ends on its own.
        m_process->deleteLater();
        m_process = nullptr;
        if (st != QProcess::NormalExit || code != 0) {
            fail(QStringLiteral("%1 ended with code %2").arg(m_pon).arg(code));
            return;
        }
        // pppd runs on in the background; the interface tells when the call is up.
        if (m_dialling)
            m_poll.start();
    });
    m_process->start(m_pon, {service()});
    Q_EMIT statusChanged(QStringLiteral("Dialing..."));
}

void PppDialUp::poll()
{
    const QStringList now = activeConnections();
    // While dialling, each tick adds PollMs to the wait and looks for interfaces missing from
    // m_before.
    if (m_dialling) {
        m_waitedMs += PollMs;
        QStringList fresh;
        for (const QString& n : now)
            if (!m_before.contains(n))
                fresh << n;
        if (!fresh.isEmpty()) {
            m_dialling = false;
            m_up = true;
            // From here on m_before holds only the new interfaces, which the up branch watches.
            m_before = fresh;
            Q_EMIT statusChanged(QStringLiteral("Logging on to Network"));
            Q_EMIT connected();
        } else if (m_waitedMs >= DialTimeoutMs) {
            hangUp();
            fail(QStringLiteral("The call was not answered in time"));
        }
        return;
    }
    if (m_up) {
        bool still = false;
        // The line counts as up while any of the watched interfaces is still present.
        for (const QString& n : m_before)
            still = still || now.contains(n);
        if (!still) {
            m_up = false;
            m_poll.stop();
            Q_EMIT disconnected();
        }
    }
}

void PppDialUp::fail(const QString& reason)
{
    // Does nothing once dialling has stopped, so only the first failure of a call is reported.
    if (!m_dialling)
        return;
    m_dialling = false;
    m_poll.stop();
    Q_EMIT failed(reason);
}

void PppDialUp::hangUp()
{
    const bool wasUp = m_up;
    m_dialling = false;
    m_up = false;
    m_poll.stop();
    if (m_process) {
        // Its signals are cut first so that the kill is not reported as a failure by the finished
        // handler.
        m_process->disconnect(this);
        m_process->kill();
        m_process->deleteLater();
        m_process = nullptr;
    }
    // The hang-up program runs detached for the chosen service, whether or not a call was up.
    if (!service().isEmpty())
        QProcess::startDetached(m_poff, {service()});
    // disconnected is emitted only when a call had been up, not for a cancelled dial.
    if (wasUp)
        Q_EMIT disconnected();
}

// ---- scripted -------------------------------------------------------------------------

void ScriptedDialUp::dial()
{
    // Records each service dialled, so it can be checked afterwards.
    dialled << service();
    for (const QString& s : std::as_const(statusScript))
        Q_EMIT statusChanged(s);
    // A non-empty failWith ends the call as failed, after the scripted statuses have been sent.
    if (!failWith.isEmpty()) {
        Q_EMIT failed(failWith);
        return;
    }
    m_up = true;
    active << service();
    Q_EMIT connected();
}

void ScriptedDialUp::hangUp()
{
    // Counts every hang-up, even when no call was up.
    ++hangUps;
    if (m_up) {
        m_up = false;
        active.removeAll(service());
        Q_EMIT disconnected();
    }
}

// Simulates the line dropping: it acts like hangUp but is not counted as a hang-up.
void ScriptedDialUp::dropLine()
{
    if (!m_up)
        return;
    m_up = false;
    active.removeAll(service());
    Q_EMIT disconnected();
}

} // namespace vumo
