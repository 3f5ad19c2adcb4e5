// A throw-away certificate authority and a server certificate signed by it, for TLS tests
// against servers on loopback.
#pragma once

#include <QString>

struct TestCert {
    QString caFile;   // the CA certificate (PEM): trust this one
    QString certFile; // the server certificate (PEM)
    QString keyFile;  // the server's private key (PEM, unencrypted)
    QString error;    // why the files could not be made
    bool ok() const { return error.isEmpty(); }
};

// A throw-away CA and a server certificate for host (SAN DNS:host; for "localhost" also
// IP:127.0.0.1) signed by it, written into dir with the openssl command line tool. File
// names carry the host, so certificates for several hosts can share one folder.
TestCert makeTestCert(const QString& dir, const QString& host = QStringLiteral("localhost"));
