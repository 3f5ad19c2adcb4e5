// A private GnuPG home for the PGP tests: a short temporary GNUPGHOME holding the committed
// test keys (tests/data/pgp), sender and recipient trusted. Its gpg-agent is killed when the
// fixture is destroyed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class GpgFixture
{
public:
    GpgFixture();
    ~GpgFixture();
    GpgFixture(const GpgFixture&) = delete;
    GpgFixture& operator=(const GpgFixture&) = delete;

    // Empty when the home is ready; otherwise what went wrong.
    QString error() const { return m_error; }
    QString home() const { return m_dir.path(); }

    static QString gpgProgram();                  // the installed gpg
    static QString dataFile(const QString& name); // a file of tests/data/pgp
    static QByteArray data(const QString& name);  // its bytes

    // Runs gpg in this home (test set-up, not the code under test); returns its exit code.
    int gpg(const QStringList& arguments, const QByteArray& input = {},
            QByteArray* output = nullptr) const;
    // The primary key's fingerprint of the key with this e-mail address, empty if none.
    QString fingerprint(const QString& email) const;
    // Makes the agent forget every cached pass phrase.
    void forgetPassphrases() const;

private:
    QTemporaryDir m_dir;
    QString m_error;
};
