// The computer's TCP connections and UDP sockets, read from the kernel's tables under
// <root>/proc/net (tcp, udp and, where the kernel has IPv6, tcp6 and udp6), without a window.
// Rows come in the classic connection-table order: TCP by local address and port, then remote
// address and port; then UDP by local address and port; IPv4 before IPv6 in each.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <QDateTime>
#include <QString>
#include <stdexcept>
#include <vector>

namespace vumo
{

// An IPv4 or IPv6 address, bytes in network order (IPv4 uses the first four).
struct IpAddr {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{};

    bool isUnspecified() const;
    // "a.b.c.d" for IPv4; IPv6 bracketed, e.g. "[::1]", "[::ffff:127.0.0.1]".
    QString text() const;
    friend bool operator==(const IpAddr&, const IpAddr&) = default;
};
// IPv4 before IPv6, then byte by byte.
bool operator<(const IpAddr& a, const IpAddr& b);

struct TIpConnInfo {
    QString protocol; // "TCP" or "UDP"
    IpAddr localAddress;
    int localPort = 0;
    IpAddr remoteAddress;
    int remotePort = 0;
    int state = 0;           // 1..12 as in the MIB-II TCP table; 0 for an unknown kernel state
    std::uint64_t inode = 0; // the socket's inode, to find its process

    // The remote port as listed: 0 for a listener.
    int shownRemotePort() const { return state == 2 ? 0 : remotePort; }
    // The name shown when no reverse lookup gave one: "INADDR_ANY" for no remote address.
    QString fallbackRemoteName() const;
};

// "CLOSED" .. "TCB_DISCARD" for 1..12, else "UNKNOWN".
QString tcpStateName(int state);
// The state number for a kernel "st" code (hex text of /proc/net/tcp), 0 when unknown.
int tcpStateFromKernel(int st);

// One line of the connection list: protocol, local address:port, remote address:port, state and
// remote name in fixed columns (a longer IPv6 address pushes the rest of its line right).
QString formatConnectionLine(const TIpConnInfo& e, const QString& remoteName);
// The status text after a refresh, with how many unreadable lines were skipped, if any.
QString connectionListUpdatedText(const QDateTime& when, int skippedLines);

class EPlexoIpConnListError : public std::runtime_error
{
public:
    explicit EPlexoIpConnListError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text)
    {
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};
class EPlexoIpConnListLockError : public EPlexoIpConnListError
{
public:
    using EPlexoIpConnListError::EPlexoIpConnListError;
};
class EPlexoIpConnListUnlockError : public EPlexoIpConnListError
{
public:
    using EPlexoIpConnListError::EPlexoIpConnListError;
};
class EPlexoIpConnListRefreshError : public EPlexoIpConnListError
{
public:
    using EPlexoIpConnListError::EPlexoIpConnListError;
};

enum TIpProtocol : unsigned {
    udp_ip = 1,
    tcp_ip = 2,
};
using TIpProtocols = unsigned; // a set of TIpProtocol bits

class TPlexoIpConnectionList
{
public:
    // root: the folder holding proc/net ("/" for this computer; tests pass fixtures).
    explicit TPlexoIpConnectionList(QString root = QStringLiteral("/"));

    TIpProtocols Protocols = udp_ip | tcp_ip;
    // Called with the new value whenever the busy flag changes.
    std::function<void(bool busy)> OnStatusChange;

    // Rebuilds the rows. Throws EPlexoIpConnListLockError when another refresh holds the list
    // for more than 100 ms, EPlexoIpConnListRefreshError when a refresh is already running on
    // this thread ("Requested operation ...") or a table cannot be read ("SNMP query failed.").
    // After a failure the list is empty.
    void Refresh();

    bool busy() const { return m_busy; }
    int count() const { return int(m_items.size()); }
    const TIpConnInfo& item(int i) const { return m_items.at(std::size_t(i)); }
    const std::vector<TIpConnInfo>& items() const { return m_items; }
    // Lines of the last refresh that could not be read and were left out.
    int skippedLines() const { return m_skipped; }

    // Parses the text of one table file into rows (unsorted); counts unreadable lines.
    static void parseTable(const QByteArray& text, bool tcp, bool v6, std::vector<TIpConnInfo>& out,
                           int& skipped);
    // Sorts rows into table order.
    static void sortRows(std::vector<TIpConnInfo>& rows);

private:
    void setBusy(bool b);
    // False when the file is missing and may be; throws when it must exist or cannot be read.
    bool readTable(const char* name, bool tcp, bool v6, bool required,
                   std::vector<TIpConnInfo>& out, int& skipped);

    QString m_root;
    std::recursive_timed_mutex m_mutex;
    bool m_busy = false;
    std::vector<TIpConnInfo> m_items;
    int m_skipped = 0;
};

} // namespace vumo
