// A private Dovecot POP3 server on loopback for one test program: its own configuration,
// runtime folders, log, certificates and Maildir in a temporary folder, plain/STLS and
// pop3s listeners on free ports, and one POP3 login. As root the mail belongs to a system
// user "vumotest" (created with useradd when missing) and Dovecot runs its usual service
// users; as any other user everything runs as that user. Stopped, and its processes gone,
// when destroyed.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

class DovecotFixture
{
public:
    DovecotFixture();
    ~DovecotFixture();
    DovecotFixture(const DovecotFixture&) = delete;
    DovecotFixture& operator=(const DovecotFixture&) = delete;

    // Starts Dovecot with a server certificate for certHost (a name other than host()
    // makes certificate verification fail). False with the reason in error() when it
    // cannot run.
    bool start(const QString& certHost = QStringLiteral("localhost"));
    void stop();
    bool isRunning() const;
    QString error() const { return m_error; }

    QString user() const;
    QString password() const;
    // One more login to the same Maildir, as a provider's full-address login with an
    // application password. Before start(); a ':' or line end cannot be in the file.
    bool addLogin(const QString& user, const QString& password);
    QString host() const { return QStringLiteral("localhost"); }
    quint16 popPort() const { return m_popPort; }     // plain and STLS
    quint16 pop3sPort() const { return m_pop3sPort; } // TLS from the first byte
    QString caFile() const { return m_caFile; }       // trust this for the server certificate
    QString maildir() const;                          // root: new, cur, tmp below it
    uid_t uid() const { return m_uid; }               // owner of the mail
    gid_t gid() const { return m_gid; }

    // Puts a message into Maildir/new, owned by the test user. False when it cannot.
    bool deliver(const QByteArray& message);
    // Files in new and cur: the messages Dovecot holds.
    int messageCount() const;
    // Hands every file below the Maildir to the owner of the mail (after another program,
    // such as an SMTP server running as root, delivered into it).
    bool chownMaildir() const;
    QString log() const; // Dovecot's log, for failure messages

private:
    bool fail(const QString& error);
    bool chooseUsers(); // the mail's owner and Dovecot's service users
    bool waitUntilListening();

    QTemporaryDir m_dir;
    QProcess m_master;
    QString m_config, m_caFile, m_error;
    QByteArray m_extraLogins;                             // lines of the users file
    QString m_loginUser, m_internalUser, m_internalGroup; // Dovecot's service users
    quint16 m_popPort = 0, m_pop3sPort = 0;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    int m_delivered = 0;
};
