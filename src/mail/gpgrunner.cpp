/*
 * Runs one gpg process at a time and reports its outcome as a GpgResult, either through the
 * finished signal or, with runAndWait, from a local event loop that waits for that signal. launch
 * builds the arguments (batch mode, status lines on stderr, an optional separate keyring), can
 * pass a pass phrase through a pipe filled beforehand, and collects stdout and stderr as they
 * arrive. Every emission of finished goes through finish, which releases the process, parses the
 * status lines into flags and emits. forgetPassphrase uses this runner to find a key's keygrip,
 * then asks gpg-connect-agent to clear the cached pass phrase.
 */
#include "gpgrunner.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vumo
{

namespace
{

// Writes all of data to fd; a pass phrase is far below the pipe's buffer, so this never blocks.
bool writeAll(int fd, const char* data, qsizetype size)
{
    // Loops because write may take only part of the data, and retries when a signal interrupts it;
    // any other error returns false and leaves errno set for the caller's message.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void zero(QByteArray& bytes)
{
    // The bytes are overwritten before clear(), so this buffer does not keep the pass phrase in
    // memory.
    if (!bytes.isEmpty())
        std::memset(bytes.data(), 0, size_t(bytes.size()));
    bytes.clear();
}

// gpg error codes carry their source in the high bits; the code is the low 16.
int errorCode(const QString& field)
{
    bool ok = false;
    // Some locations write the code with its name appended: "11_BAD_PASSPHRASE".
    const qulonglong value = field.section(QLatin1Char('_'), 0, 0).toULongLong(&ok);
    return ok ? int(value & 0xFFFF) : -1;
}

// These are compared with errorCode's low 16 bits in parseStatus.
constexpr int BadPassphraseCode = 11;
constexpr int NoSecretKeyCode = 17;
constexpr int NoPassphraseCode = 177;

} // namespace

GpgRunner::GpgRunner(QObject* parent) : QObject(parent)
{
    // The registration lets GpgResult travel through queued signal connections.
    qRegisterMetaType<vumo::GpgResult>();
}

GpgRunner::~GpgRunner()
{
    if (m_process) {
        // Disconnecting first keeps the kill from reaching finish and emitting from a runner that
        // is being destroyed; the wait then gives the child up to 3 s to exit.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

QStringList GpgRunner::baseArguments() const
{
    // --status-fd 2 puts gpg's [GNUPG:] status lines on stderr, where parseStatus separates them
    // from ordinary messages; a set public ring replaces the default keyring.
    QStringList args{QStringLiteral("--batch"), QStringLiteral("--no-tty"),
                     QStringLiteral("--status-fd"), QStringLiteral("2")};
    if (!m_publicRing.isEmpty())
        args << QStringLiteral("--no-default-keyring") << QStringLiteral("--keyring")
             << m_publicRing;
    return args;
}

bool GpgRunner::isRunning() const
{
    // A process exists from launch until finish, so this is true exactly while a run is in
    // progress.
    return m_process != nullptr;
}

bool GpgRunner::start(const QStringList& arguments, const QByteArray& input)
{
    return launch(arguments, input, nullptr);
}

bool GpgRunner::startWithPassphrase(const QStringList& arguments, QByteArray& passphrase,
                                    const QByteArray& input)
{
    const bool started = launch(arguments, input, &passphrase);
    // The caller's pass phrase is wiped whether or not gpg started.
    zero(passphrase);
    return started;
}

bool GpgRunner::launch(const QStringList& arguments, const QByteArray& input,
                       QByteArray* passphrase)
{
    // A start while a run is in progress is refused with false and no signal; every other path
    // returns true and reports through finished.
    if (m_process)
        return false;
    m_stdout.clear();
    m_stderr.clear();
    m_cancelled = false;

    const QFileInfo info(m_program);
    // A missing program or a directory is reported as ProgramMissing, synchronously inside this
    // call, without creating a process.
    if (m_program.isEmpty() || !info.exists() || info.isDir()) {
        finish(GpgResult::Run::ProgramMissing, {});
        return true;
    }

    QStringList args = baseArguments();
    int readFd = -1;
    if (passphrase) {
        int fds[2];
        // O_CLOEXEC keeps both ends out of any other process started meanwhile; the read end is
        // made inheritable only in gpg's child, below.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            finish(GpgResult::Run::NotStarted, QString::fromLocal8Bit(std::strerror(errno)));
            return true;
        }
        // Filled and closed before gpg starts, so gpg reads it whole and then end of file.
        QByteArray line = *passphrase;
        // gpg reads the pass phrase up to the newline.
        line.append('\n');
        const bool written = writeAll(fds[1], line.constData(), line.size());
        zero(line);
        ::close(fds[1]);
        if (!written) {
            ::close(fds[0]);
            finish(GpgResult::Run::NotStarted, QString::fromLocal8Bit(std::strerror(errno)));
            return true;
        }
        readFd = fds[0];
        // Loopback mode makes gpg take the pass phrase from this descriptor instead of prompting;
        // the number stays valid in the child because the child modifier clears its close-on-exec
        // flag.
        args << QStringLiteral("--pinentry-mode") << QStringLiteral("loopback")
             << QStringLiteral("--passphrase-fd") << QString::number(readFd);
    }
    // The caller's arguments come after the fixed ones.
    args << arguments;

    m_process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // English messages, and user IDs in UTF-8 (plain C gives Latin-1).
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // LANGUAGE is removed because gettext lets it take precedence over LC_ALL for messages.
    env.remove(QStringLiteral("LANGUAGE"));
    if (!m_home.isEmpty())
        env.insert(QStringLiteral("GNUPGHOME"), m_home);
    m_process->setProcessEnvironment(env);
    if (readFd >= 0) {
        // Only this child inherits the pipe: every other process sees it closed on exec.
        m_process->setChildProcessModifier([readFd] { ::fcntl(readFd, F_SETFD, 0); });
    }
    // Output is collected as it arrives, so a large listing cannot fill the pipe and stall gpg.
    connect(m_process, &QProcess::readyReadStandardOutput, this,
            [this] { m_stdout += m_process->readAllStandardOutput(); });
    connect(m_process, &QProcess::readyReadStandardError, this,
            [this] { m_stderr += m_process->readAllStandardError(); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a start failure ends the run here; crashes end through the finished handler below.
        if (error == QProcess::FailedToStart)
            finish(m_cancelled ? GpgResult::Run::Cancelled : GpgResult::Run::NotStarted,
                   m_process->errorString());
    });
    connect(m_process, &QProcess::finished, this, [this](int, QProcess::ExitStatus status) {
        // The last chunks may still be buffered when finished arrives, so they are read here
        // before the result is built.
        m_stdout += m_process->readAllStandardOutput();
        m_stderr += m_process->readAllStandardError();
        if (m_cancelled)
            finish(GpgResult::Run::Cancelled, {});
        else if (status == QProcess::CrashExit)
            finish(GpgResult::Run::Crashed, m_process->errorString());
        else
            finish(GpgResult::Run::Finished, {});
    });

    // If the start fails at once, the error handler may already have run finish and cleared
    // m_process, hence the null check below.
    m_process->start(m_program, args, QIODevice::ReadWrite);
    // The child has its copy now (or never started): the parent's end goes.
    if (readFd >= 0)
        ::close(readFd);
    // Input is written only to a running process, then the write channel is closed so gpg sees end
    // of file on stdin.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        if (!input.isEmpty())
            m_process->write(input);
        m_process->closeWriteChannel();
    }
    return true;
}

void GpgRunner::cancel()
{
    if (!m_process)
        return;
    // The flag makes the finished or start-failure handler report Cancelled instead of a crash or
    // a failure.
    m_cancelled = true;
    m_process->kill();
}

void GpgRunner::finish(GpgResult::Run run, const QString& reason)
{
    GpgResult result;
    result.run = run;
    result.reason = reason;
    if (m_process) {
        // The exit code is taken only after a normal finish; other outcomes keep GpgResult's
        // default.
        if (run == GpgResult::Run::Finished)
            result.exitCode = m_process->exitCode();
        // Disconnecting before deleteLater keeps a late signal from the dying process from calling
        // finish a second time.
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
    }
    result.output = m_stdout;
    // stdout becomes the result's output, and stderr is split into status lines and messages.
    parseStatus(m_stderr, result);
    m_stdout.clear();
    m_stderr.clear();
    Q_EMIT finished(result);
}

void GpgRunner::parseStatus(const QByteArray& stderrText, GpgResult& result)
{
    static const QString prefix = QStringLiteral("[GNUPG:] ");
    bool noSeckey = false;
    // Each non-empty stderr line is either a status line, stored without its prefix in status and
    // interpreted below, or a plain message kept in messages.
    for (const QByteArray& raw : stderrText.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (!line.startsWith(prefix)) {
            result.messages << line;
            continue;
        }
        const QString status = line.mid(prefix.size());
        result.status << status;
        // f[0] is the keyword and the rest are its space-separated arguments; rest(n) joins them
        // again from n on, e.g. a signer's user ID that contains spaces.
        const QStringList f = status.split(QLatin1Char(' '));
        const QString& key = f.at(0);
        const auto rest = [&](int from) { return f.mid(from).join(QLatin1Char(' ')); };
        if (key == QLatin1String("DECRYPTION_OKAY")) {
            result.decryptionOkay = true;
        } else if (key == QLatin1String("DECRYPTION_FAILED")) {
            result.decryptionFailed = true;
        } else if (key == QLatin1String("NO_SECKEY")) {
            noSeckey = true;
        } else if (key == QLatin1String("BAD_PASSPHRASE")) {
            result.badPassphrase = true;
        } else if (key == QLatin1String("ERROR") && f.size() >= 3 &&
                   (f.at(1) == QLatin1String("pkdecrypt_failed") ||
                    f.at(1) == QLatin1String("symkey_decrypt.maybe_error"))) {
            const int code = errorCode(f.at(2));
            // An empty pass phrase counts as a wrong one.
            if (code == BadPassphraseCode || code == NoPassphraseCode)
                result.badPassphrase = true;
            else if (code == NoSecretKeyCode)
                noSeckey = true;
        } else if (key == QLatin1String("IMPORT_RES") && f.size() >= 6) {
            result.importRead = f.at(1).toInt();
            result.importNew = f.at(3).toInt();
            result.importUnchanged = f.at(5).toInt();
        } else if (key == QLatin1String("DECRYPTION_KEY") && f.size() >= 2) {
            result.decryptionKey = f.at(1);
        } else if (key == QLatin1String("NODATA")) {
            result.noData = true;
        } else if (key == QLatin1String("GOODSIG") && f.size() >= 2) {
            result.signature = GpgResult::Signature::Good;
            result.signerKeyId = f.at(1);
            result.signer = rest(2);
        } else if (key == QLatin1String("BADSIG") && f.size() >= 2) {
            result.signature = GpgResult::Signature::Bad;
            result.signerKeyId = f.at(1);
            result.signer = rest(2);
        } else if (key == QLatin1String("ERRSIG") && f.size() >= 2) {
            // Field 6 is the reason: 9 means the signer's key is not in the ring.
            result.signature = f.value(6) == QLatin1String("9") ? GpgResult::Signature::NoPublicKey
                                                                : GpgResult::Signature::Error;
            result.signerKeyId = f.at(1);
        } else if (key == QLatin1String("NO_PUBKEY") && f.size() >= 2 &&
                   result.signature == GpgResult::Signature::Error) {
            result.signature = GpgResult::Signature::NoPublicKey;
        } else if (key == QLatin1String("INV_RECP") && f.size() >= 2) {
            result.invalidRecipients << rest(1);
            // Every INV_RECP adds its reason and recipient to invalidRecipients; reason 10 also
            // sets untrustedRecipient.
            if (f.at(1) == QLatin1String("10"))
                result.untrustedRecipient = true;
        }
    }
    // A wrong pass phrase also leaves NO_SECKEY lines behind; only without it is the key missing.
    result.noSecretKey = noSeckey && !result.decryptionOkay && !result.badPassphrase;
}

GpgResult GpgRunner::runAndWait(const QStringList& arguments, const QByteArray& input)
{
    GpgResult out;
    QEventLoop loop;
    // The connection is made before start, so a finished emitted synchronously inside start
    // (missing program, pipe failure) is caught too.
    auto c = connect(this, &GpgRunner::finished, &loop, [&](const GpgResult& r) {
        out = r;
        loop.quit();
    });
    start(arguments, input);
    // After a synchronous finish there is no process and the loop is skipped; otherwise it runs
    // until finished quits it, holding back user input meanwhile.
    if (m_process)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Removing the connection keeps later runs from writing into this call's local variables.
    disconnect(c);
    return out;
}

GpgResult GpgRunner::runAndWait(const QStringList& arguments, QByteArray& passphrase,
                                const QByteArray& input)
{
    GpgResult out;
    QEventLoop loop;
    auto c = connect(this, &GpgRunner::finished, &loop, [&](const GpgResult& r) {
        out = r;
        loop.quit();
    });
    // Works as the overload above, and startWithPassphrase wipes the pass phrase.
    startWithPassphrase(arguments, passphrase, input);
    if (m_process)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(c);
    return out;
}

bool GpgRunner::forgetPassphrase(const QString& keyFingerprint)
{
    // Only 40 to 64 upper-case hex digits pass, and only while no run is in progress, because
    // runAndWait below needs the runner free.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{40,64}$"));
    if (!hex.match(keyFingerprint).hasMatch() || m_process)
        return false;
    const GpgResult listing =
        runAndWait({QStringLiteral("--with-colons"), QStringLiteral("--with-keygrip"),
                    QStringLiteral("--list-secret-keys"), keyFingerprint});
    if (!listing.ok())
        return false;
    // The keygrip is the "grp" line right after the key's "fpr" line.
    QString grip;
    bool atKey = false;
    for (const QByteArray& line : listing.output.split('\n')) {
        const QList<QByteArray> f = line.split(':');
        // Index 9 holds the fingerprint on an fpr line and the keygrip on a grp line; atKey is
        // true only after the fpr equal to the requested fingerprint, so the grp taken is the one
        // that follows it.
        if (f.value(0) == "fpr")
            atKey = QString::fromLatin1(f.value(9)) == keyFingerprint;
        else if (atKey && f.value(0) == "grp") {
            grip = QString::fromLatin1(f.value(9));
            break;
        }
    }
    // The keygrip goes into an agent command, so it must pass the same hex check; when no grp line
    // was found it is empty and fails here.
    if (!hex.match(grip).hasMatch())
        return false;

    // gpg-connect-agent of the same installation, else the one on the path.
    QString agentTool = QFileInfo(m_program).absolutePath() + QStringLiteral("/gpg-connect-agent");
    if (!QFileInfo(agentTool).isExecutable())
        agentTool = QStandardPaths::findExecutable(QStringLiteral("gpg-connect-agent"));
    if (agentTool.isEmpty())
        return false;
    QProcess agent;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (!m_home.isEmpty())
        env.insert(QStringLiteral("GNUPGHOME"), m_home);
    agent.setProcessEnvironment(env);
    agent.start(agentTool,
                {QStringLiteral("CLEAR_PASSPHRASE --mode=normal ") + grip, QStringLiteral("/bye")});
    // Waits up to 10 s; a timeout or a crash gives false.
    if (!agent.waitForFinished(10000) || agent.exitStatus() != QProcess::NormalExit)
        return false;
    const QByteArray answer = agent.readAllStandardOutput();
    // Success needs exit code 0 and an agent reply that starts with OK.
    return agent.exitCode() == 0 && answer.startsWith("OK");
}

} // namespace vumo
