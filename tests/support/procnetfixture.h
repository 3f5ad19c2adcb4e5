// A root folder holding kernel socket tables (proc/net/tcp, tcp6, udp, udp6) written by a test,
// and the lines such tables hold.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace vumo::test
{

inline const char* const kTcpHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
    "retrnsmt   uid  timeout inode\n";
inline const char* const kTcp6Heading =
    "  sl  local_address                         remote_address      "
    "                  st tx_queue rx_queue tr tm->when retrnsmt   "
    "uid  timeout inode\n";

// A kernel table line: slot, local and remote endpoint (hex as the kernel writes them), state,
// socket inode.
inline QByteArray line(int slot, const QByteArray& local, const QByteArray& remote,
                       const QByteArray& st = "0A", const QByteArray& inode = "12345")
{
    return QByteArray("  ") + QByteArray::number(slot) + ": " + local + ' ' + remote + ' ' + st +
           " 00000000:00000000 00:00000000 00000000  1000        0 " + inode +
           " 1 0000000000000000 100 0 0 10 0\n";
}

// A root folder with proc/net holding the given tables (name → contents; absent = missing).
class ProcNetFixture
{
public:
    explicit ProcNetFixture(const QMap<QString, QByteArray>& tables)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("proc/net"));
        for (auto it = tables.begin(); it != tables.end(); ++it) {
            QFile f(m_dir.path() + QStringLiteral("/proc/net/") + it.key());
            if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
                qFatal("cannot write fixture %s", qPrintable(f.fileName()));
        }
    }
    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace vumo::test
