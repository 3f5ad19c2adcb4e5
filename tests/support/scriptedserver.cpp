/*
 * Listens on a loopback port and serves one client at a time: onConnection adopts it and sends the
 * greeting, onReadyRead splits input into CR LF lines and plays one step per line, and send writes
 * at once or queues for the writer timer in m_chunk pieces. setScript resets all per-script state
 * and drops any client, so it belongs before the client connects.
 */
#include "scriptedserver.h"

#include <QTcpSocket>

ScriptedServer::ScriptedServer(QObject* parent) : QObject(parent)
{
    // Port 0 lets the system choose a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedServer::onConnection);
    m_writer.setInterval(1);
    connect(&m_writer, &QTimer::timeout, this, &ScriptedServer::writeChunk);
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
    m_buffer.clear();
    m_out.clear();
    m_closeAfterOut = false;
    m_writer.stop();
    if (m_client) { // a new script is for a new client
        QTcpSocket* old = m_client;
        m_client = nullptr;
        // m_client is cleared first, so if abort emits disconnected, the handler only schedules
        // the old socket's deletion.
        old->abort();
    }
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
    m_buffer.clear();
    connect(socket, &QTcpSocket::readyRead, this, &ScriptedServer::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        socket->deleteLater();
        if (m_client == socket)
            m_client = nullptr;
    });
    if (!m_greeting.isEmpty())
        send(m_greeting);
}

void ScriptedServer::send(const QByteArray& bytes, bool thenClose)
{
    // A chunk size of zero or less writes everything in one go.
    if (m_chunk <= 0) {
        m_client->write(bytes);
        if (thenClose)
            m_client->disconnectFromHost(); // after the reply has gone out
        return;
    }
    m_out += bytes;
    // Once any queued piece asked for a hang-up, it waits until the whole queue has gone out.
    m_closeAfterOut = m_closeAfterOut || thenClose;
    m_writer.start();
}

void ScriptedServer::writeChunk()
{
    if (!m_client) {
        m_writer.stop();
        return;
    }
    // The last piece may be shorter: 10 bytes with a chunk of 4 go out as 4, 4 and 2 over three
    // ticks.
    m_client->write(m_out.left(m_chunk));
    m_client->flush();
    m_out.remove(0, qMin<qsizetype>(m_chunk, m_out.size()));
    if (m_out.isEmpty()) {
        m_writer.stop();
        if (m_closeAfterOut)
            m_client->disconnectFromHost();
    }
}

void ScriptedServer::onReadyRead()
{
    if (!m_client)
        return;
    m_buffer += m_client->readAll();
    int end;
    // m_client is checked again each pass, as a hang-up can clear it through the disconnected
    // handler.
    while (m_client && (end = m_buffer.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        m_received << line;
        if (m_inData) { // message text: only the "." line is a step
            if (line != ".")
                continue;
            m_inData = false;
        }
        // After Stall or ReplyClose, or past the last step, lines are still recorded but get no
        // answer.
        if (m_stalled || m_next >= m_steps.size())
            continue;
        const Step step = m_steps.at(m_next++);
        // Only the first mismatch is kept, and the step is played even when its line did not
        // match.
        if (!line.startsWith(step.expect) && m_mismatch.isEmpty())
            m_mismatch = line;
        switch (step.kind) {
        case Step::Reply:
            send(step.reply);
            // A 354 answer to DATA starts message text, where lines up to "." are only recorded.
            if (line.toUpper() == "DATA" && step.reply.startsWith("354"))
                m_inData = true;
            break;
        case Step::Close:
            m_client->abort();
            return;
        case Step::Stall:
            m_stalled = true;
            break;
        case Step::ReplyClose:
            send(step.reply, true);
            m_stalled = true; // later lines get no answer
            break;
        }
    }
}
