/*
 * Runs a throwaway Dovecot POP3 server for tests. start() picks the mail owner and service users,
 * lays out runtime folders and a Maildir with owners and modes Dovecot accepts, makes a
 * certificate, writes the users file and configuration, launches the master process as a child and
 * polls both ports until they accept connections. addLogin() must come before start(), which
 * writes its lines into the users file; deliver(), messageCount() and chownMaildir() work on the
 * Maildir directly while the server runs. fail() records a reason and stops the server; stop() and
 * the destructor shut Dovecot down through doveadm, killing the master if it lingers.
 */
#include "dovecotfixture.h"
#include "testcert.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char TestUser[] = "vumotest";
const char TestPassword[] = "vumo-pop3-test";

// Binds a probe to port 0 for an unused loopback port and returns it after the probe closes; 0
// when it cannot listen.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Creates the folder and its parents, then sets mode and owner on the last one only; false as soon
// as a step fails. Without root, chown succeeds only to the user's own ids.
bool makeDir(const QString& path, mode_t mode, uid_t uid, gid_t gid)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray p = QFile::encodeName(path);
    return ::chmod(p.constData(), mode) == 0 && ::chown(p.constData(), uid, gid) == 0;
}

// Runs a program with an argument list; its output when it fails, else "".
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Every failure yields a non-empty text: not started within 10 seconds, killed after 30,
    // crashed or nonzero exit.
    if (!p.waitForStarted(10000))
        return QStringLiteral("cannot start %1: %2").arg(program, p.errorString());
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return program + QStringLiteral(" did not finish");
    }
    // Written whenever the program finished in time, also when it failed.
    if (exitCode)
        *exitCode = p.exitCode();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
        return QStringLiteral("%1 failed (%2)")
            .arg(program, out.isEmpty() ? QStringLiteral("no output") : out);
    }
    return {};
}

} // namespace

DovecotFixture::DovecotFixture() : m_dir(QStringLiteral("/tmp/vumo-dovecot-XXXXXX")) {}

DovecotFixture::~DovecotFixture()
{
    stop();
}

QString DovecotFixture::user() const
{
    return QString::fromLatin1(TestUser);
}

QString DovecotFixture::password() const
{
    return QString::fromLatin1(TestPassword);
}

bool DovecotFixture::addLogin(const QString& user, const QString& password)
{
    // Either part could break the users file, whose lines read user:{PLAIN}password, one login per
    // line; empty parts are refused too.
    for (const QString& part : {user, password}) {
        if (part.isEmpty() || part.contains(QLatin1Char(':')) || part.contains(QLatin1Char('\n')))
            return false;
    }
    // Only collected here: start() writes these lines after the fixed login, so a login added
    // while running takes effect at the next start().
    m_extraLogins += user.toUtf8() + ":{PLAIN}" + password.toUtf8() + "\n";
    return true;
}

QString DovecotFixture::maildir() const
{
    return m_dir.filePath(QStringLiteral("Maildir"));
}

bool DovecotFixture::fail(const QString& error)
{
    m_error = error;
    stop();
    return false;
}

bool DovecotFixture::chooseUsers()
{
    // Without root, Dovecot cannot switch to other users, so the login and internal services run
    // as the caller too.
    if (::geteuid() != 0) {
        // Everything runs as the user running the test: the mail, the login and the
        // internal processes.
        const passwd* pw = ::getpwuid(::geteuid());
        const group* gr = ::getgrgid(::getegid());
        if (!pw || !gr)
            return fail(QStringLiteral("the current user or group has no name"));
        m_uid = pw->pw_uid;
        m_gid = gr->gr_gid;
        m_loginUser = m_internalUser = QString::fromLocal8Bit(pw->pw_name);
        m_internalGroup = QString::fromLocal8Bit(gr->gr_name);
        return true;
    }
    // As root, Dovecot's own service users and a mail user of our own, as on a real server.
    m_loginUser = QStringLiteral("dovenull");
    m_internalUser = m_internalGroup = QStringLiteral("dovecot");
    passwd* pw = ::getpwnam(TestUser);
    if (!pw) {
        // Several test programs may get here at once: a lost race leaves the user made.
        const QString out = run(QStringLiteral("useradd"),
                                {QStringLiteral("--no-create-home"), QStringLiteral("--user-group"),
                                 QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                                 QString::fromLatin1(TestUser)});
        // Looked up again whatever useradd returned: if another program created the user first,
        // useradd fails but this lookup succeeds and the run goes on.
        pw = ::getpwnam(TestUser);
        if (!pw)
            return fail(QStringLiteral("cannot create the test user %1: %2")
                            .arg(QString::fromLatin1(TestUser), out));
    }
    m_uid = pw->pw_uid;
    m_gid = pw->pw_gid;
    // An existing vumotest account with uid 0 would make the mail belong to root; it is refused.
    if (m_uid == 0)
        return fail(QStringLiteral("the test user must not be root"));
    return true;
}

bool DovecotFixture::start(const QString& certHost)
{
    // A second start() on a running server changes nothing.
    if (isRunning())
        return true;
    m_error.clear();
    if (!m_dir.isValid())
        return fail(QStringLiteral("cannot create a temporary folder: ") + m_dir.errorString());
    if (!chooseUsers())
        return false;

    // Dovecot's unprivileged processes and the test user must reach the files below.
    const QString root = m_dir.path();
    const uid_t me = ::geteuid();
    const gid_t myGroup = ::getegid();
    // The root and runtime folders belong to the running user with 0755 so Dovecot's unprivileged
    // processes can enter them; home and the Maildir, 0700, belong to the mail owner, whose
    // identity Dovecot uses to serve the mail.
    if (!makeDir(root, 0755, me, myGroup) ||
        !makeDir(root + QStringLiteral("/run"), 0755, me, myGroup) ||
        !makeDir(root + QStringLiteral("/state"), 0755, me, myGroup) ||
        !makeDir(root + QStringLiteral("/home"), 0700, m_uid, m_gid) ||
        !makeDir(maildir(), 0700, m_uid, m_gid))
        return fail(QStringLiteral("cannot create the folders in ") + root);
    for (const char* sub : {"new", "cur", "tmp"}) {
        if (!makeDir(maildir() + QLatin1Char('/') + QLatin1String(sub), 0700, m_uid, m_gid))
            return fail(QStringLiteral("cannot create the Maildir in ") + root);
    }

    // The certificate names certHost; its CA file is kept for caFile() so a test can trust it.
    const TestCert cert = makeTestCert(root + QStringLiteral("/certs"), certHost);
    if (!cert.ok())
        return fail(cert.error);
    m_caFile = cert.caFile;

    const QString users = root + QStringLiteral("/users");
    QFile usersFile(users);
    if (!usersFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write ") + users);
    // The fixed login first, then any addLogin() lines, with plain passwords to match
    // "scheme=PLAIN" in the passdb below.
    usersFile.write(QByteArray(TestUser) + ":{PLAIN}" + TestPassword + "\n");
    usersFile.write(m_extraLogins);
    usersFile.close();

    m_popPort = freePort();
    m_pop3sPort = freePort();
    // Two probes can return the same port, since each closes before the next; the second is drawn
    // again until they differ.
    while (m_pop3sPort == m_popPort)
        m_pop3sPort = freePort();
    if (!m_popPort || !m_pop3sPort)
        return fail(QStringLiteral("no free port on 127.0.0.1"));

    m_config = root + QStringLiteral("/dovecot.conf");
    const QString uid = QString::number(m_uid), gid = QString::number(m_gid);
    // Placeholders: %1 root, %2 certificate, %3 key, %4 uid, %5 gid, %6 POP3 port, %7 pop3s port,
    // %8 to %10 the service users. The uid serves as first_valid_uid and as the static userdb uid,
    // so the mail owner is the lowest uid allowed. auth_failure_delay 0 answers a wrong password
    // without delay; disable_plaintext_auth no allows a plain login on the unencrypted port.
    QString conf =
        QStringLiteral("base_dir = %1/run\n"
                       "state_dir = %1/state\n"
                       "log_path = %1/dovecot.log\n"
                       "protocols = pop3\n"
                       "listen = 127.0.0.1\n"
                       "ssl = yes\n"
                       "ssl_cert = <%2\n"
                       "ssl_key = <%3\n"
                       "disable_plaintext_auth = no\n"
                       "auth_mechanisms = plain\n"
                       "auth_failure_delay = 0\n"
                       "default_login_user = %8\n"
                       "default_internal_user = %9\n"
                       "default_internal_group = %10\n"
                       "first_valid_uid = %4\n"
                       "mail_location = maildir:%1/Maildir\n"
                       "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN %1/users\n}\n"
                       "userdb {\n  driver = static\n  args = uid=%4 gid=%5 home=%1/home\n}\n"
                       "service pop3-login {\n"
                       "  inet_listener pop3 {\n    port = %6\n  }\n"
                       "  inet_listener pop3s {\n    port = %7\n    ssl = yes\n  }\n"
                       "}\n")
            .arg(root, cert.certFile, cert.keyFile, uid, gid, QString::number(m_popPort),
                 QString::number(m_pop3sPort), m_loginUser, m_internalUser, m_internalGroup);
    // Only root can change into a chroot.
    if (me != 0)
        conf += QStringLiteral("service pop3-login {\n  chroot =\n}\n"
                               "service anvil {\n  chroot =\n}\n");
    QFile confFile(m_config);
    if (!confFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write ") + m_config);
    confFile.write(conf.toUtf8());
    confFile.close();

    // In the foreground as our child, and told to stop when this program dies, so a
    // crashed test leaves no server behind.
    m_master.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child between fork and exec: PR_SET_PDEATHSIG has the kernel send the master
    // SIGTERM when its parent dies.
    m_master.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -F keeps the master in the foreground so QProcess owns it; -c uses the configuration written
    // above.
    m_master.start(QStringLiteral("dovecot"),
                   {QStringLiteral("-F"), QStringLiteral("-c"), m_config});
    if (!m_master.waitForStarted(10000))
        return fail(QStringLiteral("cannot start dovecot: ") + m_master.errorString());
    return waitUntilListening();
}

bool DovecotFixture::waitUntilListening()
{
    QElapsedTimer clock;
    clock.start();
    // Polls for up to 20 seconds: each round checks whether the master already exited, probes both
    // ports, then pauses 50 ms.
    while (clock.elapsed() < 20000) {
        if (m_master.state() == QProcess::NotRunning || m_master.waitForFinished(0)) {
            const QString out = QString::fromLocal8Bit(m_master.readAll()).trimmed();
            // The master's output and the log's end go into the message, since a rejected
            // configuration makes it exit at once.
            return fail(QStringLiteral("dovecot ended at start: %1\n%2").arg(out, log()));
        }
        bool listening = true;
        for (quint16 port : {m_popPort, m_pop3sPort}) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            // Once a port fails, && skips waitForConnected for the rest of the round, so a round
            // waits on at most one port that does not answer.
            listening = listening && probe.waitForConnected(500);
            probe.abort();
        }
        if (listening)
            return true;
        QThread::msleep(50);
    }
    return fail(QStringLiteral("dovecot does not listen on its ports:\n") + log());
}

bool DovecotFixture::isRunning() const
{
    return m_master.state() != QProcess::NotRunning;
}

void DovecotFixture::stop()
{
    if (!isRunning())
        return;
    // Asks the master to shut down through the same configuration; the result is ignored, since
    // the wait below kills the master after 10 seconds when the request did not work.
    run(QStringLiteral("doveadm"), {QStringLiteral("-c"), m_config, QStringLiteral("stop")});
    if (!m_master.waitForFinished(10000)) {
        m_master.kill();
        m_master.waitForFinished(5000);
    }
}

bool DovecotFixture::deliver(const QByteArray& message)
{
    // Name from seconds, milliseconds, process id and a per-fixture counter, e.g.
    // "<secs>.M123P4567Q1.vumo" for the first message; the counter keeps two messages of one
    // millisecond apart.
    const QString name = QStringLiteral("%1.M%2P%3Q%4.vumo")
                             .arg(QDateTime::currentSecsSinceEpoch())
                             .arg(QDateTime::currentMSecsSinceEpoch() % 1000)
                             .arg(::getpid())
                             .arg(++m_delivered);
    const QString tmp = maildir() + QStringLiteral("/tmp/") + name;
    QFile file(tmp);
    // A short write counts as failure; the partial file stays in tmp, which messageCount() does
    // not count.
    if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size())
        return false;
    file.close();
    const QByteArray path = QFile::encodeName(tmp);
    // Handed to the mail owner with mode 0600 before the move, so Dovecot can read it from the
    // moment it appears in new.
    if (::chown(path.constData(), m_uid, m_gid) != 0 || ::chmod(path.constData(), 0600) != 0)
        return false;
    // Maildir delivery: written in tmp, then moved into new in one step.
    return QFile::rename(tmp, maildir() + QStringLiteral("/new/") + name);
}

int DovecotFixture::messageCount() const
{
    int n = 0;
    // tmp is left out since its files are not yet delivered; Hidden also counts names starting
    // with a dot.
    for (const char* sub : {"new", "cur"})
        n += int(QDir(maildir() + QLatin1Char('/') + QLatin1String(sub))
                     .entryList(QDir::Files | QDir::Hidden)
                     .size());
    return n;
}

bool DovecotFixture::chownMaildir() const
{
    // The Maildir itself, then every entry below it; lchown changes a symbolic link rather than
    // its target. The call comes before "&& ok", so one failure does not stop later entries being
    // handed over; the result is false if any failed.
    bool ok = ::chown(QFile::encodeName(maildir()).constData(), m_uid, m_gid) == 0;
    QDirIterator it(maildir(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        ok = ::lchown(path.constData(), m_uid, m_gid) == 0 && ok;
    }
    return ok;
}

QString DovecotFixture::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("dovecot.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The last 8000 bytes only, so failure messages stay readable; empty when there is no log yet.
    return QString::fromUtf8(file.readAll().right(8000));
}
