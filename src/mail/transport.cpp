#include "mail/transport.h"

#include <QObject>
#include <QSslCertificate>
#include <QSslSocket>

namespace vumo
{

std::optional<QSslConfiguration> tlsConfiguration(const ServerEndpoint& endpoint, QString* error)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!endpoint.caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(endpoint.caFile, QSsl::Pem);
        if (extra.isEmpty()) {
            if (error)
                *error = QObject::tr("No certificate can be read from %1").arg(endpoint.caFile);
            return std::nullopt;
        }
        // Setting a list replaces the system store (and its loading on demand): name it too.
        conf.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    }
    return conf;
}

} // namespace vumo
