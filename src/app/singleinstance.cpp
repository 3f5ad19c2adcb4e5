/*
 * Keeps one running copy per user, display and program folder with a local socket in the abstract
 * namespace. claim() first connects as a client. If a server answers, it sends the raise command
 * and returns false. Otherwise it listens under the same name and emits raiseRequested whenever a
 * connected client's data contains "raise". Copies agree on the name only when they see the same
 * user id, display variable and folder string.
 */
#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace vumo
{

namespace
{
constexpr char RaiseCommand[] = "raise\n";
}

SingleInstance::SingleInstance(const QString& programFolder, QObject* parent)
    : QObject(parent), m_name(serverName(programFolder))
{
}

// The name is derived from the uid, display and folder joined by newlines and hashed with SHA-256.
// Only the first 24 hex digits are kept, so the name has a fixed length however long the folder
// path is.
QString SingleInstance::serverName(const QString& programFolder)
{
    // Wayland is preferred; DISPLAY is used only when WAYLAND_DISPLAY is empty, and if both are
    // empty the display part of the key is empty.
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    const QByteArray key =
        QByteArray::number(getuid()) + '\n' + display.toUtf8() + '\n' + programFolder.toUtf8();
    return QStringLiteral("VumoOffice-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

bool SingleInstance::claim()
{
    // Abstract socket names vanish with the process, so a crash leaves nothing behind.
    QLocalSocket probe;
    probe.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    probe.connectToServer(m_name);
    // A connection within one second means another copy already holds the name.
    if (probe.waitForConnected(1000)) {
        probe.write(RaiseCommand);
        // Waits for the command to leave before disconnecting, so the other copy receives it.
        probe.waitForBytesWritten(1000);
        probe.disconnectFromServer();
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!m_server->listen(m_name)) {
        // Another copy took the name between the probe and now.
        return false;
    }
    // Every pending connection gets a reader, and each socket deletes itself once its peer
    // disconnects.
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().contains("raise"))
                    Q_EMIT raiseRequested();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace vumo
