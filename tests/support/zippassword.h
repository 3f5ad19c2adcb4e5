// A wrong password that an archive surely refuses. Traditional zip encryption checks a
// password against one byte of its header, so about one wrong password in 256 passes the
// check and only fails later, on the data: a test that means "wrong password" picks one that
// Info-ZIP's unzip refuses outright (exit code 82).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

inline QString refusedPassword(const QString& archive)
{
    for (int i = 0; i < 1000; ++i) {
        const QString candidate =
            i == 0 ? QStringLiteral("wrong") : QStringLiteral("wrong%1").arg(i);
        QProcess p;
        p.start(QStringLiteral("unzip"),
                {QStringLiteral("-tqq"), QStringLiteral("-P"), candidate, archive});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
            p.exitCode() == 82)
            return candidate;
    }
    return {};
}
