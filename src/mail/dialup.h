// Dial-up connections: the entries the system knows, dialling one with status reports,
// hanging up, and whether any connection to the Internet is up. The program's own call
// state is Tag: 1 while it considers itself connected through its own call.
#pragma once

#include <functional>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

namespace vumo
{

class DialUp : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<DialUp*(QObject* parent)>;

    explicit DialUp(QObject* parent = nullptr) : QObject(parent) {}

    // The backend the program uses: pppd unless a factory was set (tests script it).
    static DialUp* create(QObject* parent);
    static void setFactory(Factory factory);

    // Names of the entries that can be dialled, in the system's order.
    virtual QStringList entries() const = 0;
    // Names of the connections that are up with an IPv4 address, made by anyone.
    virtual QStringList activeConnections() const = 0;
    bool internetActive() const { return !activeConnections().isEmpty(); }

    // The entry to dial; a name that is not an entry is refused (false).
    bool setService(const QString& name);
    QString service() const { return m_service; }

    // Dials service(): reports statusChanged while dialling, then connected() or failed().
    virtual void dial() = 0;
    // Ends the call the program made (also one that is still being dialled).
    virtual void hangUp() = 0;

    int Tag = 0;

Q_SIGNALS:
    void statusChanged(const QString& text);
    void connected();
    void failed(const QString& reason);
    // A call that was up has ended.
    void disconnected();

private:
    QString m_service;
};

// pppd: entries are the peer files of /etc/ppp/peers, dialled with pon and ended with poff;
// the call is up when a ppp interface has an IPv4 address.
class PppDialUp : public DialUp
{
    Q_OBJECT
public:
    static constexpr int PollMs = 500;
    static constexpr int DialTimeoutMs = 90000;

    explicit PppDialUp(QObject* parent = nullptr);

    void setPeersFolder(const QString& folder) { m_peers = folder; }
    void setPrograms(const QString& pon, const QString& poff)
    {
        m_pon = pon;
        m_poff = poff;
    }

    QStringList entries() const override;
    QStringList activeConnections() const override;
    void dial() override;
    void hangUp() override;

    // Peer file names that name a dialable entry (no hidden files or editor backups).
    static QStringList peerNames(const QString& folder);

private:
    void poll();
    void fail(const QString& reason);

    QString m_peers = QStringLiteral("/etc/ppp/peers");
    QString m_pon = QStringLiteral("pon");
    QString m_poff = QStringLiteral("poff");
    QProcess* m_process = nullptr;
    QTimer m_poll;
    int m_waitedMs = 0;
    bool m_dialling = false;
    bool m_up = false;
    QStringList m_before;
};

// A backend that plays a script: tests set the entries, the active connections and what a
// dial reports.
class ScriptedDialUp : public DialUp
{
    Q_OBJECT
public:
    using DialUp::DialUp;

    QStringList entriesList;
    QStringList active;
    // Status texts a dial reports, in order, then it connects unless failWith is set.
    QStringList statusScript{QStringLiteral("Initializing..."), QStringLiteral("Dialing...")};
    QString failWith;
    QStringList dialled;
    int hangUps = 0;

    QStringList entries() const override { return entriesList; }
    QStringList activeConnections() const override { return active; }
    void dial() override;
    void hangUp() override;
    // The line drops by itself.
    void dropLine();

private:
    bool m_up = false;
};

} // namespace vumo
