/*
 * Builds a throwaway GnuPG home for tests: the constructor creates an owner-only folder, imports
 * the public and secret test keys and their owner trust, and keeps the first problem in the error
 * text. Every gpg and gpgconf call made here sets GNUPGHOME to this folder, so the user's own
 * keyring is never touched, and the destructor stops the agent those calls started.
 */
#include "gpgfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace
{
// gpg-agent's socket path must stay short; a long TMPDIR would break it.
QString shortTemplate()
{
    const QString temp = QDir::tempPath();
    // Example: a 50-character temporary path falls back to "/tmp/vg-XXXXXX".
    return (temp.size() <= 40 ? temp : QStringLiteral("/tmp")) + QStringLiteral("/vg-XXXXXX");
}
} // namespace

GpgFixture::GpgFixture() : m_dir(shortTemplate())
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary GNUPGHOME: ") + m_dir.errorString();
        return;
    }
    // Owner-only access, as gpg expects of its home folder.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (gpgProgram().isEmpty()) {
        m_error = QStringLiteral("gpg is not installed (scripts/deps.sh)");
        return;
    }
    QByteArray keys;
    // All eight files go into one import; a file that cannot be read adds nothing.
    for (const char* name : {"sender", "recipient", "untrusted", "example"}) {
        keys += data(QString::fromLatin1(name) + QStringLiteral(".asc"));
        keys += data(QString::fromLatin1(name) + QStringLiteral("-secret.asc"));
    }
    if (gpg({QStringLiteral("--import")}, keys) != 0)
        m_error = QStringLiteral("importing the test keys failed");
    else if (gpg({QStringLiteral("--import-ownertrust")}, data(QStringLiteral("ownertrust.txt"))) !=
             0)
        m_error = QStringLiteral("importing the owner trust failed");
}

GpgFixture::~GpgFixture()
{
    if (!m_dir.isValid())
        return;
    QProcess kill;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GNUPGHOME"), m_dir.path());
    kill.setProcessEnvironment(env);
    // Stops the gpg-agent started for this home before the temporary folder is deleted.
    kill.start(QStringLiteral("gpgconf"), {QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
    kill.waitForFinished(10000);
}

QString GpgFixture::gpgProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("gpg"));
}

QString GpgFixture::dataFile(const QString& name)
{
    return QStringLiteral(VUMO_TEST_DATA "/pgp/") + name;
}

QByteArray GpgFixture::data(const QString& name)
{
    QFile file(dataFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int GpgFixture::gpg(const QStringList& arguments, const QByteArray& input, QByteArray* output) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GNUPGHOME"), m_dir.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    // --batch and --no-tty keep gpg from prompting; LC_ALL above fixes the language of its output.
    p.start(gpgProgram(),
            QStringList{QStringLiteral("--batch"), QStringLiteral("--no-tty")} + arguments);
    if (!p.waitForStarted(10000))
        return -1;
    p.write(input);
    // Closing stdin gives gpg the end of its input, even when input is empty.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return -1;
    if (output)
        *output = p.readAllStandardOutput();
    // -1 when gpg did not start, ran past 60 seconds or crashed; otherwise its exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString GpgFixture::fingerprint(const QString& email) const
{
    QByteArray out;
    gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys"), email}, {}, &out);
    for (const QByteArray& line : out.split('\n')) {
        // In the colon listing the fingerprint is field 10, index 9; the first fpr line wins, and
        // an unknown email gives an empty string.
        if (line.startsWith("fpr:"))
            return QString::fromLatin1(line.split(':').value(9));
    }
    return {};
}

void GpgFixture::forgetPassphrases() const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GNUPGHOME"), m_dir.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("gpgconf"), {QStringLiteral("--reload"), QStringLiteral("gpg-agent")});
    p.waitForFinished(10000);
}
