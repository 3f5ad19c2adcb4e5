// An SMTP client on QSslSocket, asynchronous on the caller's thread: send() returns at
// once and ends with finished() or failed(). One message per connection.
#pragma once

#include "mail/transport.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vumo
{

class TmsMessage;

class SmtpClient : public QObject
{
    Q_OBJECT
public:
    explicit SmtpClient(QObject* parent = nullptr);
    ~SmtpClient() override;

    void setEndpoint(const ServerEndpoint& endpoint);
    // Log in with AUTH PLAIN or LOGIN (whichever the server offers, PLAIN first); sent
    // only over TLS. An empty user means no login.
    void setLogin(const QString& user, const QString& password);
    void setTimeout(int ms);               // MailTimeoutMs unless set
    void setHeloName(const QString& name); // the local host name unless set

    // Refused before connecting (returns false, error set) when the message has no sender
    // address or no recipient, an address holds a line break or angle bracket, a login is
    // set on a plain connection, or the caFile holds no certificate. Otherwise EHLO (HELO
    // when refused), STARTTLS when chosen, AUTH when set, MAIL FROM, RCPT TO for every To,
    // CC and BCC address (an address named twice once), DATA with the message text without
    // its BCC lines, dot-stuffed, ".", QUIT. Port 0 means 25 (465 for TLS).
    bool send(const TmsMessage& message, QString* error = nullptr);
    // The same with an envelope and ready text (the text is sent as it stands, dot-stuffed).
    bool sendRaw(const QString& from, const QStringList& recipients, const QByteArray& text,
                 QString* error = nullptr);

    // Ends the exchange: QUIT between commands, a broken connection while the text is
    // going out (so the server drops the half-sent message). Emits closing() when QUIT was
    // sent, closed() when the connection had been open, then cancelled().
    void cancel();
    bool isBusy() const;

    // Every exchange ends with exactly one of finished(), failed() or cancelled(), and
    // closed() comes just before it when the connection had been open. The client is idle
    // again when they arrive, so a handler may send the next message at once.
Q_SIGNALS:
    void connecting();          // before the connection is made
    void connected();           // the server's greeting arrived (over TLS when chosen)
    void sendingMessage();      // DATA accepted
    void progress(int percent); // of the DATA text written; 100 once the server took it
    void closing();             // the message was taken, QUIT sent
    void closed();
    void finished();
    void failed(const QString& error); // server's reply text, time-out or TLS reason
    void cancelled();

private:
    struct Private;
    Private* d;
};

} // namespace vumo
