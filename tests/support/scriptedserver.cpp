#include "scriptedserver.h"

#include <QTcpSocket>

ScriptedServer::ScriptedServer(QObject* parent) : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedServer::onConnection);
}

void ScriptedServer::setScript(const QByteArray& greeting, const QList<Step>& steps)
{
    m_greeting = greeting;
    m_steps = steps;
    m_next = 0;
    m_received.clear();
    m_mismatch.clear();
    m_stalled = false;
    m_inData = false;
}

void ScriptedServer::onConnection()
{
    QTcpSocket* socket = m_server.nextPendingConnection();
    if (m_client) { // one client per script
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_client = socket;
    connect(socket, &QTcpSocket::readyRead, this, &ScriptedServer::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        socket->deleteLater();
        if (m_client == socket)
            m_client = nullptr;
    });
    if (!m_greeting.isEmpty())
        socket->write(m_greeting);
}

void ScriptedServer::onReadyRead()
{
    if (!m_client)
        return;
    m_buffer += m_client->readAll();
    int end;
    while (m_client && (end = m_buffer.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        m_received << line;
        if (m_inData) { // message text: only the "." line is a step
            if (line != ".")
                continue;
            m_inData = false;
        }
        if (m_stalled || m_next >= m_steps.size())
            continue;
        const Step step = m_steps.at(m_next++);
        if (!line.startsWith(step.expect) && m_mismatch.isEmpty())
            m_mismatch = line;
        switch (step.kind) {
        case Step::Reply:
            m_client->write(step.reply);
            if (line.toUpper() == "DATA" && step.reply.startsWith("354"))
                m_inData = true;
            break;
        case Step::Close:
            m_client->abort();
            return;
        case Step::Stall:
            m_stalled = true;
            break;
        }
    }
}
