// A POP3 client on QSslSocket, asynchronous on the caller's thread: every operation
// returns at once and ends with finished() or failed(). One operation per connection.
#pragma once

#include "mail/transport.h"

#include <functional>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

namespace vumo
{

class Pop3Client : public QObject
{
    Q_OBJECT
public:
    explicit Pop3Client(QObject* parent = nullptr);
    ~Pop3Client() override;

    void setEndpoint(const ServerEndpoint& endpoint);
    void setCredentials(const QString& user, const QString& password);
    void setTimeout(int ms); // MailTimeoutMs unless set

    struct Summary {
        int number = 0;    // 1-based on the server
        qint64 size = 0;   // from LIST n
        QByteArray header; // TOP n 1 reply, unstuffed, without the final "."
    };
    // USER, PASS, STAT, then LIST n and TOP n 1 for every message, QUIT.
    // Results in summaries() when finished() is emitted.
    void examine();
    // Second connection: for every number, UIDL n, LIST n, TOP n 1, DELE n; QUIT.
    // When this client examined the mailbox before, DELE n is left out for a message whose
    // size or header lines changed since (the number names another message now).
    // summaries() then holds what was read again, deletedNumbers() what was deleted.
    void deleteMarked(const QList<int>& numbers);
    // STAT, then for n = 1..count: RETR n, hand the message to the sink, and only when
    // the sink returns true and leaveOnServer is false, DELE n; QUIT. A sink returning
    // false (error text set) ends the run: that message gets no DELE, QUIT commits the
    // deletions of the messages filed before it, and failed(error) is emitted.
    using MessageSink = std::function<bool(int number, const QByteArray& message, QString* error)>;
    void downloadAll(bool leaveOnServer, MessageSink sink);

    // Logs out (QUIT) when logged in, closes the connection, emits cancelled().
    void cancel();
    bool isBusy() const;

    QList<Summary> summaries() const;
    int messageCount() const;          // from STAT of the last operation
    QList<int> deletedNumbers() const; // DELE accepted in the last deleteMarked

Q_SIGNALS:
    void opened();                          // connected (and TLS set up when chosen)
    void retrieving(int number, int count); // before RETR n
    void progress(int percent);             // of the current RETR, 0..100
    void retrieved(int number);             // the sink has filed message n
    void closing();                         // QUIT sent
    void closed();                          // connection gone
    void finished();
    void failed(const QString& error); // server's error text, time-out or TLS reason
    void cancelled();
    // closed() comes before the finished(), failed() or cancelled() that ends an operation.
    // Failures end the connection without QUIT, except a message the sink refused: then the
    // client logs out, so the messages filed before it leave the server and it stays.

private:
    struct Private;
    Private* d;
};

} // namespace vumo
