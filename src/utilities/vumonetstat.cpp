/*
 * Reads the kernel's socket tables as text below a root folder, parses each line into a connection
 * row, and formats rows and a status line for display. Refresh holds a recursive timed mutex while
 * it rebuilds the list. It reads tcp and tcp6, then udp and udp6, through readTable, which hands
 * each file's bytes to parseTable. Each protocol's rows are sorted on their own and the TCP rows
 * are placed before the UDP ones. The busy flag is raised before the list is cleared and lowered
 * again whether the reads succeed or throw; each change is reported through OnStatusChange.
 */
#include "utilities/vumonetstat.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <string_view>
#include <system_error>

namespace vumo
{

bool IpAddr::isUnspecified() const
{
    const std::size_t n = v6 ? 16 : 4;
    return std::all_of(bytes.begin(), bytes.begin() + n, [](std::uint8_t b) { return b == 0; });
}

QString IpAddr::text() const
{
    if (!v6) {
        // Built by hand: the list formats tens of thousands of these per refresh.
        QString t;
        t.reserve(15);
        for (int i = 0; i < 4; ++i) {
            if (i)
                t += QLatin1Char('.');
            t += QString::number(bytes[std::size_t(i)]);
        }
        return t;
    }
    Q_IPV6ADDR a;
    // Both this array and Qt's IPv6 type hold the address in network order, so the 16 bytes are
    // copied as they stand.
    std::memcpy(a.c, bytes.data(), 16);
    return QLatin1Char('[') + QHostAddress(a).toString() + QLatin1Char(']');
}

bool operator<(const IpAddr& a, const IpAddr& b)
{
    // Mixed families put IPv4 first. Within a family, std::array compares all 16 bytes
    // lexicographically; parsed IPv4 addresses leave the last 12 bytes zero, so their first four
    // bytes decide.
    if (a.v6 != b.v6)
        return !a.v6;
    return a.bytes < b.bytes;
}

QString TIpConnInfo::fallbackRemoteName() const
{
    return remoteAddress.isUnspecified() ? QStringLiteral("INADDR_ANY") : QStringLiteral("Unknown");
}

QString tcpStateName(int state)
{
    static const char* const names[] = {"CLOSED",      "LISTEN",     "SYN_SENT",   "SYN_RECEIVED",
                                        "ESTABLISHED", "FIN_WAIT_1", "FIN_WAIT_2", "CLOSE_WAIT",
                                        "LAST_ACK",    "CLOSING",    "TIME_WAIT",  "TCB_DISCARD"};
    // States 1..12 index names[state - 1]; for example 5 gives ESTABLISHED and 12 gives
    // TCB_DISCARD. Zero and any value out of range give UNKNOWN.
    if (state < 1 || state > 12)
        return QStringLiteral("UNKNOWN");
    return QLatin1String(names[state - 1]);
}

int tcpStateFromKernel(int st)
{
    // Kernel codes 01..0C (ESTABLISHED .. NEW_SYN_RECV) onto the MIB-II numbering.
    static const int map[] = {0, 5, 3, 4, 6, 7, 11, 1, 8, 9, 2, 10, 4};
    // The kernel code is the index into map. For example, kernel 0x01 gives 5 (ESTABLISHED), 0x0A
    // gives 2 (LISTEN) and 0x0C gives 4 (SYN_RECEIVED). Code 0 and any code above 12 give 0.
    return st >= 0 && st <= 12 ? map[st] : 0;
}

namespace
{

// Appends text left-aligned in a field of width characters (longer text is kept whole).
void appendPadded(QString& out, const QString& text, int width)
{
    out += text;
    if (text.size() < width)
        out.append(QString(width - text.size(), QLatin1Char(' ')));
}

} // namespace

QString formatConnectionLine(const TIpConnInfo& e, const QString& remoteName)
{
    // "%-5s %-15s:%-5d %-15s:%-3d  %-11s %-25s", appended piece by piece: a refresh formats
    // one line per socket.
    QString s;
    // The fixed columns and separators add up to 86 characters, so an IPv4 line fits without
    // reallocating.
    s.reserve(96);
    appendPadded(s, e.protocol, 5);
    s += QLatin1Char(' ');
    appendPadded(s, e.localAddress.text(), 15);
    s += QLatin1Char(':');
    appendPadded(s, QString::number(e.localPort), 5);
    s += QLatin1Char(' ');
    appendPadded(s, e.remoteAddress.text(), 15);
    s += QLatin1Char(':');
    // A listener (state 2) always shows remote port 0, whatever port the table held.
    appendPadded(s, QString::number(e.shownRemotePort()), 3);
    s += QLatin1String("  ");
    appendPadded(s, tcpStateName(e.state), 11);
    s += QLatin1Char(' ');
    appendPadded(s, remoteName, 25);
    return s;
}

QString connectionListUpdatedText(const QDateTime& when, int skippedLines)
{
    // The C locale keeps the month/day/year layout and the am/pm markers the same for every user
    // locale.
    QString s = QStringLiteral("Connection list updated  ") +
                QLocale::c().toString(when, QStringLiteral("MM/dd/yyyy  hh:mm ap"));
    // The note appears only for a positive count; a count of 1 reads "line", and any larger count
    // reads "lines".
    if (skippedLines > 0)
        s += QStringLiteral("  (%1 unreadable line%2 skipped)")
                 .arg(skippedLines)
                 .arg(skippedLines == 1 ? QString() : QStringLiteral("s"));
    return s;
}

namespace
{

// These are the messages carried by the exceptions Refresh throws; the busy and query texts are
// the ones the header quotes to callers.
const QString kLockFailure = QStringLiteral("Connection list lock failure");
const QString kUnlockFailure = QStringLiteral("Connection list unlock failure");
const QString kBusy = QStringLiteral("Requested operation is not supported in the current state.");
const QString kQueryFailed = QStringLiteral("SNMP query failed.");

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Exactly `len` hex digits at p into v; false on anything else.
bool parseHex(const char* p, std::size_t len, std::uint32_t& v)
{
    // Each digit shifts in one nibble. Callers pass 8, 4 or 2 digits, and 8 digits fill the 32
    // bits exactly.
    v = 0;
    for (std::size_t i = 0; i < len; ++i) {
        const int d = hexDigit(p[i]);
        if (d < 0)
            return false;
        v = (v << 4) | std::uint32_t(d);
    }
    return true;
}

bool parseDecimal(std::string_view s, std::uint64_t& v)
{
    // UINT64_MAX has 20 digits, so longer text is rejected before the loop runs. An empty field is
    // rejected as well.
    if (s.empty() || s.size() > 20)
        return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        const std::uint64_t d = std::uint64_t(c - '0');
        // This check refuses a value before it overflows; for example, 18446744073709551616 fails
        // at its last digit.
        if (v > (UINT64_MAX - d) / 10)
            return false;
        v = v * 10 + d;
    }
    return true;
}

// "ADDR:PORT": the address as 32-bit words in host order (one for IPv4, four for IPv6), whose
// bytes in memory order are the address in network order; the port as four hex digits.
bool parseEndpoint(std::string_view s, bool v6, IpAddr& addr, int& port)
{
    const std::size_t hexLen = v6 ? 32 : 8;
    // An IPv4 endpoint is exactly 13 characters (8 hex digits, a colon and 4 hex digits), and an
    // IPv6 endpoint is exactly 37. Any other length, or a missing colon, fails.
    if (s.size() != hexLen + 5 || s[hexLen] != ':')
        return false;
    addr = IpAddr();
    addr.v6 = v6;
    for (std::size_t w = 0; w < hexLen / 8; ++w) {
        std::uint32_t word;
        if (!parseHex(s.data() + w * 8, 8, word))
            return false;
        // Each word is stored in host memory order. For example, on a little-endian machine
        // "0100007F" parses to 0x0100007F, whose bytes in memory, 7F 00 00 01, are 127.0.0.1.
        std::memcpy(addr.bytes.data() + w * 4, &word, 4);
    }
    std::uint32_t p;
    if (!parseHex(s.data() + hexLen + 1, 4, p))
        return false;
    // The port is plain hex text; for example, "0050" gives 80.
    port = int(p);
    return true;
}

} // namespace

// Walks the buffer line by line without copying it, and takes up to ten blank-separated fields
// from each line. The fields used are the slot "N:", the local and remote endpoints, the two-digit
// hex state, and the inode in the tenth field. A line that fails any check adds one to skipped and
// gives no row. Rows are appended to out, so several files can share one vector and one counter.
void TPlexoIpConnectionList::parseTable(const QByteArray& text, bool tcp, bool v6,
                                        std::vector<TIpConnInfo>& out, int& skipped)
{
    const char* p = text.constData();
    const char* end = p + text.size();
    bool first = true;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        const char* lineEnd = nl ? nl : end;
        const std::string_view line(p, std::size_t(lineEnd - p));
        // The last line needs no newline. p moves past the newline or to the end, so the loop
        // always advances.
        p = nl ? nl + 1 : end;

        // Split on blanks; a kernel line has at least ten fields (up to the inode).
        std::string_view f[10];
        std::size_t n = 0, i = 0;
        while (n < 10) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            if (i >= line.size())
                break;
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            f[n++] = line.substr(start, i - start);
        }
        // Only the very first line, blank or not, may be skipped as the heading. An "sl" line
        // anywhere later fails the slot check and is counted as unreadable.
        const bool wasFirst = first;
        first = false;
        if (n == 0)
            continue; // blank line
        if (wasFirst && f[0] == "sl")
            continue; // the heading
        TIpConnInfo e;
        std::uint64_t slot;
        std::uint32_t st;
        // Fields 4 to 8 are not checked; only their presence matters, so that f[9] is the inode.
        if (n < 10 || f[0].size() < 2 || f[0].back() != ':' ||
            !parseDecimal(f[0].substr(0, f[0].size() - 1), slot) ||
            !parseEndpoint(f[1], v6, e.localAddress, e.localPort) ||
            !parseEndpoint(f[2], v6, e.remoteAddress, e.remotePort) || f[3].size() != 2 ||
            !parseHex(f[3].data(), 2, st) || !parseDecimal(f[9], e.inode)) {
            ++skipped;
            continue;
        }
        if (tcp) {
            e.protocol = QStringLiteral("TCP");
            e.state = tcpStateFromKernel(int(st));
        } else {
            // Every UDP socket is listed as a listener without a remote end.
            e.protocol = QStringLiteral("UDP");
            e.state = 2;
            e.remoteAddress = IpAddr();
            e.remoteAddress.v6 = v6;
            e.remotePort = 0;
        }
        out.push_back(std::move(e));
    }
}

void TPlexoIpConnectionList::sortRows(std::vector<TIpConnInfo>& rows)
{
    // stable_sort keeps rows that tie on every key in the order they were read. Each call gets
    // rows of one protocol, so in practice the protocol key never separates them.
    std::stable_sort(rows.begin(), rows.end(), [](const TIpConnInfo& a, const TIpConnInfo& b) {
        const bool aTcp = a.protocol == QLatin1String("TCP");
        const bool bTcp = b.protocol == QLatin1String("TCP");
        if (aTcp != bTcp)
            return aTcp;
        if (a.localAddress.v6 != b.localAddress.v6)
            return !a.localAddress.v6;
        if (!(a.localAddress == b.localAddress))
            return a.localAddress < b.localAddress;
        if (a.localPort != b.localPort)
            return a.localPort < b.localPort;
        if (!(a.remoteAddress == b.remoteAddress))
            return a.remoteAddress < b.remoteAddress;
        return a.remotePort < b.remotePort;
    });
}

TPlexoIpConnectionList::TPlexoIpConnectionList(QString root) : m_root(std::move(root)) {}

void TPlexoIpConnectionList::setBusy(bool b)
{
    // Only a real change is reported, so a repeated call with the same value notifies nobody.
    if (m_busy == b)
        return;
    m_busy = b;
    if (OnStatusChange)
        OnStatusChange(b);
}

bool TPlexoIpConnectionList::readTable(const char* name, bool tcp, bool v6, bool required,
                                       std::vector<TIpConnInfo>& out, int& skipped)
{
    QFile f(m_root + QStringLiteral("/proc/net/") + QLatin1String(name));
    // An optional table (tcp6, udp6) that does not exist is skipped quietly. A required one that
    // is missing fails at open with the query error.
    if (!required && !QFileInfo::exists(f.fileName()))
        return false; // a kernel without IPv6
    // /proc files report size 0: read to the end rather than by size.
    if (!f.open(QIODevice::ReadOnly))
        throw EPlexoIpConnListRefreshError(kQueryFailed);
    const QByteArray text = f.readAll();
    // A read error part-way would leave a truncated table, so it fails the whole refresh instead
    // of parsing partial text.
    if (f.error() != QFileDevice::NoError)
        throw EPlexoIpConnListRefreshError(kQueryFailed);
    parseTable(text, tcp, v6, out, skipped);
    return true;
}

void TPlexoIpConnectionList::Refresh()
{
    // Recursive, so that a refresh started again on the same thread (from OnStatusChange) finds
    // the busy flag instead of deadlocking; another thread waits at most 100 ms.
    if (!m_mutex.try_lock_for(std::chrono::milliseconds(100)))
        throw EPlexoIpConnListLockError(kLockFailure);
    // adopt_lock hands the lock already taken to unique_lock, so any throw below releases it.
    std::unique_lock<std::recursive_timed_mutex> lock(m_mutex, std::adopt_lock);
    // A refresh re-entered on this thread, for example from OnStatusChange, gets the recursive
    // lock at once and stops here, which leaves the outer refresh to finish.
    if (m_busy)
        throw EPlexoIpConnListRefreshError(kBusy);
    setBusy(true);
    // The list is cleared before reading, so it is empty while busy and stays empty after a
    // failure.
    m_items.clear();
    m_skipped = 0;
    try {
        std::vector<TIpConnInfo> tcpRows, udpRows;
        // One counter spans all four files, so skippedLines is their total.
        int skipped = 0;
        // Protocols is a bit set. With neither bit set, no file is read and the refresh ends with
        // an empty list.
        if (Protocols & tcp_ip) {
            readTable("tcp", true, false, true, tcpRows, skipped);
            readTable("tcp6", true, true, false, tcpRows, skipped);
            sortRows(tcpRows);
        }
        if (Protocols & udp_ip) {
            readTable("udp", false, false, true, udpRows, skipped);
            readTable("udp6", false, true, false, udpRows, skipped);
            sortRows(udpRows);
        }
        // TCP rows come first and each half is already sorted, so the joined list is in table
        // order without a second sort.
        m_items = std::move(tcpRows);
        m_items.insert(m_items.end(), std::make_move_iterator(udpRows.begin()),
                       std::make_move_iterator(udpRows.end()));
        m_skipped = skipped;
    } catch (...) {
        // The lock is released before setBusy, so the OnStatusChange callback runs without holding
        // the mutex; the original exception is then rethrown.
        m_items.clear();
        lock.unlock();
        setBusy(false);
        throw;
    }
    try {
        // unique_lock::unlock throws std::system_error when it owns no lock. That case is turned
        // into the unlock error, with busy still cleared.
        lock.unlock();
    } catch (const std::system_error&) {
        setBusy(false);
        throw EPlexoIpConnListUnlockError(kUnlockFailure);
    }
    setBusy(false);
}

} // namespace vumo
