// A line-based server on loopback that plays a script: it greets, then for every line the
// client sends it checks the expected text and answers. Steps can drop the connection,
// stop answering or send raw bytes, so protocol clients meet the faults real servers make.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

class ScriptedServer : public QObject
{
    Q_OBJECT
public:
    struct Step {
        enum Kind {
            Reply,      // wait for a line starting with expect (empty: any line), send reply
            Close,      // wait for a line starting with expect, then drop the connection
            Stall,      // wait for a line starting with expect, then never answer
            ReplyClose, // wait for a line starting with expect, send reply, then hang up
        };
        QByteArray expect;
        QByteArray reply; // sent as it stands (include CR LF)
        Kind kind = Reply;
    };
    static Step reply(const QByteArray& expect, const QByteArray& reply)
    {
        return {expect, reply, Step::Reply};
    }
    static Step close(const QByteArray& expect) { return {expect, {}, Step::Close}; }
    static Step stall(const QByteArray& expect) { return {expect, {}, Step::Stall}; }
    static Step replyClose(const QByteArray& expect, const QByteArray& reply)
    {
        return {expect, reply, Step::ReplyClose};
    }

    explicit ScriptedServer(QObject* parent = nullptr);
    // greeting: sent on connect (may be empty); steps: played in order for one client.
    void setScript(const QByteArray& greeting, const QList<Step>& steps);
    quint16 port() const { return m_server.serverPort(); }
    // Sends the greeting and replies in pieces of this many bytes, one piece per timer
    // tick, so the client meets replies split across many reads (0: whole writes).
    void setChunkSize(int bytes) { m_chunk = bytes; }

    QList<QByteArray> received() const { return m_received; } // lines, without CR LF
    // First line that did not match its step ("" when none).
    QByteArray mismatch() const { return m_mismatch; }
    bool scriptDone() const { return m_next >= m_steps.size(); }

private:
    void onConnection();
    void onReadyRead();
    void send(const QByteArray& bytes, bool thenClose = false);
    void writeChunk();

    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
    QByteArray m_greeting, m_buffer, m_mismatch;
    QList<Step> m_steps;
    QList<QByteArray> m_received;
    int m_next = 0;
    bool m_stalled = false;
    bool m_inData = false; // between an accepted DATA and the "." line
    int m_chunk = 0;
    QByteArray m_out; // chunked bytes still to send
    bool m_closeAfterOut = false;
    QTimer m_writer;
};
