// A line-based server on loopback that plays a script: it greets, then for every line the
// client sends it checks the expected text and answers. Steps can drop the connection,
// stop answering or send raw bytes, so protocol clients meet the faults real servers make.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

class ScriptedServer : public QObject
{
    Q_OBJECT
public:
    struct Step {
        enum Kind {
            Reply, // wait for a line starting with expect (empty: any line), send reply
            Close, // wait for a line starting with expect, then drop the connection
            Stall, // wait for a line starting with expect, then never answer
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

    explicit ScriptedServer(QObject* parent = nullptr);
    // greeting: sent on connect (may be empty); steps: played in order for one client.
    void setScript(const QByteArray& greeting, const QList<Step>& steps);
    quint16 port() const { return m_server.serverPort(); }

    QList<QByteArray> received() const { return m_received; } // lines, without CR LF
    // First line that did not match its step ("" when none).
    QByteArray mismatch() const { return m_mismatch; }
    bool scriptDone() const { return m_next >= m_steps.size(); }

private:
    void onConnection();
    void onReadyRead();

    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
    QByteArray m_greeting, m_buffer, m_mismatch;
    QList<Step> m_steps;
    QList<QByteArray> m_received;
    int m_next = 0;
    bool m_stalled = false;
    bool m_inData = false; // between an accepted DATA and the "." line
};
