// Runs GnuPG: argument lists without a shell, data on stdin/stdout, pass phrases through an
// inherited pipe, and gpg's machine-readable status lines turned into one result.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vumo
{

struct GpgResult {
    enum class Run { Finished, ProgramMissing, NotStarted, Crashed, Cancelled };
    Run run = Run::Finished;
    int exitCode = -1;
    QString reason;       // why gpg did not run (the system's words), empty when it ran
    QByteArray output;    // gpg's stdout
    QStringList status;   // "[GNUPG:] " lines without that prefix
    QStringList messages; // gpg's other stderr lines, for the user

    // Decisions from the status lines.
    bool decryptionOkay = false;   // DECRYPTION_OKAY
    bool decryptionFailed = false; // DECRYPTION_FAILED
    bool noSecretKey = false;      // NO_SECKEY for every recipient
    bool badPassphrase = false;    // BAD_PASSPHRASE, or ERROR pkdecrypt_failed under loopback
    bool noData = false;           // NODATA: no OpenPGP data in the input
    enum class Signature { None, Good, Bad, NoPublicKey, Error };
    Signature signature = Signature::None;
    QString signer;                  // user ID of GOODSIG/BADSIG
    QString signerKeyId;             // key ID of the signature
    QString decryptionKey;           // fingerprint of the (sub)key that opened the message
    QStringList invalidRecipients;   // INV_RECP: "code recipient"
    bool untrustedRecipient = false; // INV_RECP 10
    // IMPORT_RES: keys read, new, unchanged; -1 when gpg imported nothing at all.
    int importRead = -1;
    int importNew = -1;
    int importUnchanged = -1;

    bool ok() const { return run == Run::Finished && exitCode == 0; }
};

class GpgRunner : public QObject
{
    Q_OBJECT
public:
    explicit GpgRunner(QObject* parent = nullptr);
    ~GpgRunner() override;

    void setProgram(const QString& path) { m_program = path; }
    QString program() const { return m_program; }
    // The public key ring; empty means gpg's own.
    void setPublicRing(const QString& path) { m_publicRing = path; }
    // GNUPGHOME for the calls; empty keeps the inherited one.
    void setHomeDir(const QString& path) { m_home = path; }

    // The arguments every call gets before the caller's own.
    QStringList baseArguments() const;

    // Starts gpg; finished() follows. When gpg cannot run at all (missing, not executable)
    // finished() comes before start() returns. With a pass phrase the call gets loopback
    // pinentry and reads it from a pipe; the buffer is zeroed here (pass one that shares its
    // data with no other QByteArray, or only this copy is zeroed).
    // Returns false when a call is still running.
    bool start(const QStringList& arguments, const QByteArray& input = {});
    bool startWithPassphrase(const QStringList& arguments, QByteArray& passphrase,
                             const QByteArray& input = {});
    bool isRunning() const;
    void cancel(); // kills a hung gpg; finished() reports Cancelled

    // Runs and waits in a local event loop (for callers without a window).
    GpgResult runAndWait(const QStringList& arguments, const QByteArray& input = {});
    GpgResult runAndWait(const QStringList& arguments, QByteArray& passphrase,
                         const QByteArray& input);

    // gpg-agent keeps a pass phrase once it was right, so a wrong one would "work" later:
    // makes the agent forget the one of this (sub)key. Synchronous; false when it failed.
    bool forgetPassphrase(const QString& keyFingerprint);

    // Fills the decisions of result from its status lines.
    static void parseStatus(const QByteArray& stderrText, GpgResult& result);

Q_SIGNALS:
    void finished(const vumo::GpgResult& result);

private:
    bool launch(const QStringList& arguments, const QByteArray& input, QByteArray* passphrase);
    void finish(GpgResult::Run run, const QString& reason);

    QString m_program;
    QString m_publicRing;
    QString m_home;
    QProcess* m_process = nullptr;
    QByteArray m_stdout;
    QByteArray m_stderr;
    bool m_cancelled = false;
};

} // namespace vumo

Q_DECLARE_METATYPE(vumo::GpgResult)
