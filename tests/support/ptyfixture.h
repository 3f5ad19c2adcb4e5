// A pseudo-terminal standing in for a modem port: the program opens the slave side, the
// test reads what it wrote on the master side.
#pragma once

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace vumo::test
{

struct Pty {
    int master = -1;
    QString slave;
    Pty()
    {
        int s = -1;
        char name[256] = {};
        if (openpty(&master, &s, name, nullptr, nullptr) != 0)
            return;
        slave = QString::fromLocal8Bit(name);
        ::close(s);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    ~Pty() { closeMaster(); }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    // Whatever arrived since the last read.
    QByteArray read() const
    {
        QByteArray out;
        char buf[256];
        ssize_t n;
        while (master >= 0 && (n = ::read(master, buf, sizeof buf)) > 0)
            out.append(buf, n);
        return out;
    }
};

} // namespace vumo::test
