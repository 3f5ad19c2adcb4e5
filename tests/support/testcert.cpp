/*
 * Builds a throw-away certificate authority and a server certificate for one host by writing an
 * extension file and running the openssl command line tool three times. The three runs make a
 * self-signed CA with its key, then a key and signing request for the host, then the request
 * signed by the CA. Each run goes through runOpenssl, whose non-empty return is an error message.
 * The first failure stops the chain and stays in the result's error field.
 */
#include "testcert.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>

namespace
{

// Runs openssl with an argument list; returns its error output when it fails.
QString runOpenssl(const QStringList& args)
{
    QProcess p;
    // Merged channels let readAll below return both standard and error output as one message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted(10000))
        return QStringLiteral("cannot start openssl: ") + p.errorString();
    // A run that outlasts a minute is killed and then waited on for up to five seconds before the
    // error returns.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return QStringLiteral("openssl did not finish: ") + args.join(QLatin1Char(' '));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("openssl %1 failed: %2")
            .arg(args.value(0), QString::fromLocal8Bit(p.readAll()).trimmed());
    // An empty string means success, and callers test it with isEmpty.
    return {};
}

} // namespace

TestCert makeTestCert(const QString& dir, const QString& host)
{
    TestCert cert;
    if (!QDir().mkpath(dir)) {
        cert.error = QStringLiteral("cannot create ") + dir;
        return cert;
    }
    // The host only names files: keep letters, digits, dots and hyphens.
    QString tag = host;
    // Example: host "my host:1" gives tag "my_host_1". An empty host would leave an empty tag,
    // hence the fallback below.
    tag.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")), QStringLiteral("_"));
    if (tag.isEmpty())
        tag = QStringLiteral("host");
    const QString base = QDir(dir).absoluteFilePath(tag);
    const QString caKey = base + QStringLiteral("-ca.key");
    cert.caFile = base + QStringLiteral("-ca.pem");
    cert.certFile = base + QStringLiteral("-cert.pem");
    cert.keyFile = base + QStringLiteral("-key.pem");
    const QString csr = base + QStringLiteral("-cert.csr");
    const QString ext = base + QStringLiteral("-cert.ext");

    QString san =
        QHostAddress(host).isNull() ? QStringLiteral("DNS:") + host : QStringLiteral("IP:") + host;
    if (host == QLatin1String("localhost"))
        san += QStringLiteral(",IP:127.0.0.1");
    QFile extFile(ext);
    if (!extFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        cert.error = QStringLiteral("cannot write ") + ext;
        return cert;
    }
    extFile.write("basicConstraints=critical,CA:FALSE\n"
                  "keyUsage=critical,digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n");
    extFile.write("subjectAltName=" + san.toUtf8() + '\n');
    extFile.close();

    // EC keys: generated at once, unlike RSA.
    const QStringList ecKey = {
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The order matters, because the third run reads the CA files from the first and the request
    // from the second. Its serial is the current time in milliseconds, so certificates made at
    // different moments get different serials.
    const QList<QStringList> steps = {
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
            QStringList{QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), cert.caFile,
                        QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=Vumo Test CA"), QStringLiteral("-addext"),
                        QStringLiteral("basicConstraints=critical,CA:TRUE"),
                        QStringLiteral("-addext"),
                        QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
        QStringList{QStringLiteral("req")} + ecKey +
            QStringList{QStringLiteral("-keyout"), cert.keyFile, QStringLiteral("-out"), csr,
                        QStringLiteral("-subj"), QStringLiteral("/CN=") + host},
        QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr,
                    QStringLiteral("-CA"), cert.caFile, QStringLiteral("-CAkey"), caKey,
                    QStringLiteral("-set_serial"),
                    QString::number(QDateTime::currentMSecsSinceEpoch()), QStringLiteral("-days"),
                    QStringLiteral("30"), QStringLiteral("-extfile"), ext, QStringLiteral("-out"),
                    cert.certFile},
    };
    for (const QStringList& args : steps) {
        // The error field holds the last run's result, so after all three succeed it is empty and
        // ok() is true.
        cert.error = runOpenssl(args);
        if (!cert.error.isEmpty())
            return cert;
    }
    return cert;
}
