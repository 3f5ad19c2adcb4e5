// An aiosmtpd server on 127.0.0.1 for SMTP tests: plain, STARTTLS or implicit TLS, with an
// optional test login, filing every message it takes into a Maildir and logging each
// envelope. Started by start(), killed when the fixture is destroyed.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SmtpdFixture
{
public:
    enum class Security { Plain, StartTls, Tls };
    struct Options {
        Security security = Security::Plain;
        QString certFile, keyFile; // for StartTls and Tls
        QString user, password;    // a login the server accepts; empty: none offered
        bool authRequired = false; // refuse MAIL FROM without login
        QStringList mechanisms;    // AUTH mechanisms offered ("PLAIN", "LOGIN"); empty: both
        QString maildir;           // where messages go; empty: a folder of the fixture
        int uid = -1, gid = -1;    // owner of the delivered files (root only); -1: unchanged
    };
    // One accepted message as the server saw it.
    struct Envelope {
        QString mailFrom;
        QStringList rcptTos;
        QStringList mailOptions; // MAIL FROM parameters, e.g. "BODY=8BITMIME"
        QString helo;
        bool tls = false;
        QString login, mechanism; // empty without login
        QString file;             // the delivered Maildir file
    };

    SmtpdFixture();
    explicit SmtpdFixture(const Options& options);
    ~SmtpdFixture();
    SmtpdFixture(const SmtpdFixture&) = delete;
    SmtpdFixture& operator=(const SmtpdFixture&) = delete;

    // Starts the server and waits until it listens; false and error set when it cannot.
    bool start(QString* error = nullptr);
    void stop();
    quint16 port() const { return m_port; }
    QString maildir() const { return m_maildir; }

    // Every envelope logged so far, oldest first.
    QList<Envelope> envelopes() const;
    // The delivered message text of an envelope, as the server received it.
    static QByteArray delivered(const Envelope& envelope);
    // What the server wrote on its error output (for failure messages).
    QString serverLog() const;

private:
    Options m_options;
    QTemporaryDir m_dir;
    QString m_maildir, m_envelopes;
    QProcess m_process;
    mutable QByteArray m_log;
    quint16 m_port = 0;
};
