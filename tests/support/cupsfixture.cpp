/*
 * Runs a throwaway cupsd for tests and points this process at it. start() checks that the tools
 * exist and picks the shared port. It then lays out folders and two configuration files under the
 * temporary folder, launches cupsd as a child and polls until it accepts connections. Last, it
 * rewrites the CUPS environment variables, saving their old values once. lpadmin() drives queue
 * changes, and the spool listing (jobFiles, jobCount, waitForJobFile) reads back what printing
 * code sent. fail() records a reason and stops the server, so a failed start leaves nothing
 * running; the destructor stops cupsd and restores the saved environment.
 */
#include "cupsfixture.h"

#include <algorithm>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{

// libcups keeps the first server it talks to for the rest of the process: every fixture of
// the process listens on the port the first one chose.
quint16 s_port = 0;

// Asks the system for an unused loopback port by binding to port 0; the probe closes when it goes
// out of scope, leaving the port free for cupsd to claim. Returns 0 when even the probe cannot
// listen, which start() reports as having no free port.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Truncates any earlier content so a restarted fixture writes a fresh file; false when the file
// cannot be opened or written.
bool writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(text.toUtf8()) >= 0;
}

// The job number of a spooled document's name ("d00012-001" is job 12); 0 for other files.
int jobNumber(const QString& fileName)
{
    // Static so the pattern is built once; the anchors reject other documents of a job such as
    // "d00012-002" and any other spool file.
    static const QRegularExpression re(QStringLiteral("^d(\\d+)-001$"));
    const QRegularExpressionMatch m = re.match(fileName);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

CupsFixture::CupsFixture() : m_dir(QStringLiteral("/tmp/vumo-cups-XXXXXX")) {}

CupsFixture::~CupsFixture()
{
    stop();
    restoreEnvironment();
}

bool CupsFixture::available(QString* missing)
{
    QStringList absent;
    // cupsd lives in /usr/sbin, which a normal user's PATH may leave out.
    const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")};
    // A tool counts as present when found on PATH or in one of the sbin folders; with both absent
    // the reason reads "cupsd and lpadmin not installed (...)".
    for (const char* tool : {"cupsd", "lpadmin"}) {
        const QString name = QString::fromLatin1(tool);
        if (QStandardPaths::findExecutable(name).isEmpty() &&
            QStandardPaths::findExecutable(name, sbin).isEmpty())
            absent << name;
    }
    // missing may be null when only the yes/no answer matters; on success it is set to an empty
    // string.
    if (missing)
        *missing = absent.isEmpty() ? QString()
                                    : QStringLiteral("%1 not installed (cups-daemon, cups-client)")
                                          .arg(absent.join(QStringLiteral(" and ")));
    return absent.isEmpty();
}

QString CupsFixture::server() const
{
    // Reads the process-wide port, so every fixture gives the same address; before any start()
    // picked a port it reads port 0.
    return QStringLiteral("127.0.0.1:%1").arg(s_port);
}

// Keeps the reason for error() and stops cupsd if it got going, so each failing path can simply
// return fail(...).
bool CupsFixture::fail(const QString& error)
{
    m_error = error;
    stop();
    return false;
}

bool CupsFixture::start(QString* error)
{
    // Records the reason, stops cupsd and also copies the reason to the caller's error when one
    // was given.
    const auto failed = [&](const QString& why) {
        fail(why);
        if (error)
            *error = m_error;
        return false;
    };
    // A second start() on a running server changes nothing, not even error() or the environment.
    if (isRunning())
        return true;
    m_error.clear();
    QString missing;
    if (!available(&missing))
        return failed(missing);
    if (!m_dir.isValid())
        return failed(QStringLiteral("cannot create a temporary folder: ") + m_dir.errorString());
    // Only the first start() of the process picks a port; later fixtures reuse it so libcups,
    // already bound to that address, reaches them.
    if (!s_port)
        s_port = freePort();
    if (!s_port)
        return failed(QStringLiteral("no free port on 127.0.0.1"));

    // As root, cupsd hands the spool to its unprivileged user (lp): the folder must be
    // reachable for it. Run as anyone else, everything belongs to that user.
    const QString root = m_dir.path();
    // Mode 0755 on the root: everyone may enter and read, only the owner writes.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther);
    // Each folder named in the configuration files below, plus client (CUPS_SERVERROOT for libcups
    // in this process) and home (HOME), must exist before cupsd reads its configuration.
    for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log", "client", "home"}) {
        if (!QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub)))
            return failed(QStringLiteral("cannot create the folders in ") + root);
    }
    const QString files = QStringLiteral("ServerRoot %1/etc\n"
                                         "RequestRoot %1/spool\n"
                                         "TempDir %1/tmp\n"
                                         "CacheDir %1/cache\n"
                                         "StateDir %1/state\n"
                                         "AccessLog %1/log/access_log\n"
                                         "ErrorLog %1/log/error_log\n"
                                         "PageLog %1/log/page_log\n"
                                         "Printcap %1/printcap\n"
                                         // Queues that print into a file (here /dev/null).
                                         "FileDevice Yes\n")
                              .arg(root);
    // Anyone on loopback may do anything, with no password; the documents stay in the
    // spool after their jobs.
    const QString conf = QStringLiteral("Listen 127.0.0.1:%1\n"
                                        "Browsing Off\n"
                                        "WebInterface No\n"
                                        "LogLevel info\n"
                                        "DefaultAuthType None\n"
                                        "PreserveJobFiles Yes\n"
                                        "PreserveJobHistory Yes\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n"
                                        "</Location>\n"
                                        "<Policy default>\n  <Limit All>\n"
                                        "    Order allow,deny\n    Allow all\n"
                                        "  </Limit>\n</Policy>\n")
                             .arg(s_port);
    const QString filesPath = root + QStringLiteral("/etc/cups-files.conf");
    const QString confPath = root + QStringLiteral("/etc/cupsd.conf");
    if (!writeFile(filesPath, files) || !writeFile(confPath, conf))
        return failed(QStringLiteral("cannot write the configuration in ") + root);

    // In the foreground as our child, and told to stop when this program dies, so a crashed
    // test leaves no server behind.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child between fork and exec: PR_SET_PDEATHSIG has the kernel send cupsd SIGTERM
    // when its parent dies.
    m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"));
    if (cupsd.isEmpty())
        cupsd =
            QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
    // -f keeps cupsd in the foreground so QProcess owns it; -c and -s point it at the two files
    // written above instead of the system's configuration.
    m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), confPath,
                          QStringLiteral("-s"), filesPath});
    if (!m_cupsd.waitForStarted(10000))
        return failed(QStringLiteral("cannot start cupsd: ") + m_cupsd.errorString());
    // waitUntilListening() has already set m_error and stopped cupsd through fail(), so only the
    // copy to error remains.
    if (!waitUntilListening()) {
        if (error)
            *error = m_error;
        return false;
    }

    // The printing code of this process, and lpadmin, talk to this server only.
    if (!m_envSet) {
        // Originals are saved only on the first start that gets this far: a start() after stop()
        // would otherwise save this fixture's own values, and restoreEnvironment() would never
        // bring the user's back. Each entry keeps whether the variable was set at all, so an unset
        // one is unset again rather than set empty.
        for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME", "LPDEST", "PRINTER"})
            m_savedEnv.append({QByteArray(name), qEnvironmentVariableIsSet(name), qgetenv(name)});
        m_envSet = true;
    }
    qputenv("CUPS_SERVER", server().toLatin1());
    qputenv("CUPS_SERVERROOT", QFile::encodeName(root + QStringLiteral("/client")));
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    // Cleared so a default printer named in the user's environment cannot override the one
    // addDefaultQueue() sets.
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    return true;
}

void CupsFixture::restoreEnvironment()
{
    // Nothing to restore when start() never changed the environment.
    if (!m_envSet)
        return;
    for (const SavedVariable& v : std::as_const(m_savedEnv)) {
        if (v.set)
            qputenv(v.name.constData(), v.value);
        else
            qunsetenv(v.name.constData());
    }
    // Clearing both lets a later start() save the environment afresh.
    m_savedEnv.clear();
    m_envSet = false;
}

bool CupsFixture::waitUntilListening()
{
    QElapsedTimer clock;
    clock.start();
    // Polls for up to 20 seconds: each round checks whether cupsd already exited
    // (waitForFinished(0) also lets QProcess notice a pending exit), tries a connection for up to
    // 500 ms, then pauses 50 ms.
    while (clock.elapsed() < 20000) {
        if (m_cupsd.state() == QProcess::NotRunning || m_cupsd.waitForFinished(0)) {
            const QString out = QString::fromLocal8Bit(m_cupsd.readAll()).trimmed();
            // The merged output and the error log's end go into the message, since a rejected
            // configuration makes cupsd exit at once.
            return fail(QStringLiteral("cupsd ended at start: %1\n%2").arg(out, log()));
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, s_port);
        const bool listening = probe.waitForConnected(500);
        // Drops the probe connection at once; only whether it connected matters.
        probe.abort();
        if (listening)
            return true;
        QThread::msleep(50);
    }
    return fail(QStringLiteral("cupsd does not listen on port %1:\n%2").arg(s_port).arg(log()));
}

bool CupsFixture::isRunning() const
{
    return m_cupsd.state() != QProcess::NotRunning;
}

void CupsFixture::stop()
{
    if (!isRunning())
        return;
    // SIGTERM first for an orderly shutdown; after 10 seconds SIGKILL, waited on for up to 5 more.
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
    // Forgets the queue list, so removeQueues() after stop() has nothing to delete and calls no
    // lpadmin against a stopped server.
    m_queues.clear();
}

bool CupsFixture::lpadmin(const QStringList& args)
{
    // Unlike fail(), a failed lpadmin leaves the server running; only m_error changes.
    if (!isRunning()) {
        m_error = QStringLiteral("cupsd is not running");
        return false;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Sets the server in the child's own environment, so lpadmin reaches this cupsd even after
    // restoreEnvironment() or other changes to the process environment.
    env.insert(QStringLiteral("CUPS_SERVER"), server());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QString program = QStandardPaths::findExecutable(QStringLiteral("lpadmin"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("lpadmin"),
                                                 {QStringLiteral("/usr/sbin")});
    p.start(program, args);
    // After 30 seconds the tool is killed and reported; a crash or nonzero exit is reported with
    // its output and the server's error log.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        m_error = QStringLiteral("lpadmin %1 did not finish").arg(args.join(QLatin1Char(' ')));
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("lpadmin %1 failed: %2\n%3")
                      .arg(args.join(QLatin1Char(' ')),
                           QString::fromLocal8Bit(p.readAll()).trimmed(), log());
        return false;
    }
    return true;
}

bool CupsFixture::addDefaultQueue(const QString& name)
{
    // No model or PPD: a raw queue, which passes the document on unchanged.
    if (!lpadmin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                  QStringLiteral("file:///dev/null")}))
        return false;
    // Listed before the -d step, so a queue that was created but not made default is still deleted
    // by removeQueues(); adding the same name twice lists it once.
    if (!m_queues.contains(name))
        m_queues.append(name);
    return lpadmin({QStringLiteral("-d"), name});
}

bool CupsFixture::removeQueues()
{
    while (!m_queues.isEmpty()) {
        // A queue leaves the list only after lpadmin deleted it: on a failure the rest stay listed
        // and a later call resumes with the one that failed.
        if (!lpadmin({QStringLiteral("-x"), m_queues.first()}))
            return false;
        m_queues.removeFirst();
    }
    return true;
}

QStringList CupsFixture::jobFiles() const
{
    QStringList files;
    const QDir spool(m_dir.filePath(QStringLiteral("spool")));
    // The glob narrows the listing; jobNumber() then drops names it does not fully match.
    for (const QString& name : spool.entryList({QStringLiteral("d*-001")}, QDir::Files)) {
        if (jobNumber(name) > 0)
            files.append(name);
    }
    // Numeric order rather than name order: by name "d100-001" would come before "d99-001".
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return jobNumber(a) < jobNumber(b); });
    // Full paths only after sorting, because jobNumber() needs the bare file name.
    for (QString& name : files)
        name = spool.filePath(name);
    return files;
}

int CupsFixture::jobCount() const
{
    return int(jobFiles().size());
}

QString CupsFixture::waitForJobFile(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // do-while checks at least once, so a timeout of 0 still finds a document already spooled.
    do {
        const QStringList files = jobFiles();
        if (!files.isEmpty()) {
            const int newest = jobNumber(QFileInfo(files.last()).fileName());
            // Only the highest job counts: with m_lastJob at 3 and jobs 4 and 5 spooled, it
            // returns job 5's document and sets m_lastJob to 5, so job 4 is never returned. While
            // the newest job is not above m_lastJob it keeps waiting.
            if (newest > m_lastJob) {
                m_lastJob = newest;
                return files.last();
            }
        }
        QThread::msleep(20);
    } while (clock.elapsed() < timeoutMs);
    return {};
}

QString CupsFixture::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("log/error_log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The last 8000 bytes only, so failure messages stay readable; empty when there is no log yet.
    return QString::fromUtf8(file.readAll().right(8000));
}
