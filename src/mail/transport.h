// How a mail client reaches its server: the security of the connection and the port.
#pragma once

#include <optional>
#include <QSslConfiguration>
#include <QString>

namespace vumo
{

enum class MailSecurity {
    Plain,    // no TLS
    StartTls, // STLS (POP3) or STARTTLS (SMTP) before logging in; required, never skipped
    Tls,      // TLS from the first byte
};

struct ServerEndpoint {
    QString host;
    quint16 port = 0;
    MailSecurity security = MailSecurity::Plain;
    QString caFile; // extra trusted certificates (PEM) for a private server; may be empty
};

// Default time-out of every exchange with a mail server.
constexpr int MailTimeoutMs = 120000;

// The TLS settings of a connection to endpoint: the peer is verified against the system
// store plus the endpoint's CA file. nullopt (error set) when that file holds no
// certificate.
std::optional<QSslConfiguration> tlsConfiguration(const ServerEndpoint& endpoint,
                                                  QString* error = nullptr);

} // namespace vumo
