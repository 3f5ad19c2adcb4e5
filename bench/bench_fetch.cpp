// "Get email" benchmark: a private Dovecot holds COUNT messages of mixed sizes (1 KB to
// 2 MB, most small, the larger ones with attachments); the same mailbox is fetched
//   - by our run (examine, spam filter pass, download, each message filed: counter posted,
//     file written and synced, record committed) into an empty store, and
//   - by fetchmail delivering each message through an MDA that writes it to a file of its
//     own and syncs it (bench_fetch_mda, built from this file),
// and the wall times, their ratio and our resident memory growth are printed.
//   bench_fetch [COUNT] [SEED]      COUNT defaults to 2000 (needs root: Dovecot's test user)
#ifdef VUMO_BENCH_FETCH_MDA

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// The MDA fetchmail runs once per message: standard input into a new file of DIR, synced.
int main(int argc, char** argv)
{
    // Without a target directory there is nowhere to write, so this exits with 2 rather than 75,
    // the code fetchmail is told to retry.
    if (argc < 2)
        return 2;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Joining the process id with the clock's seconds and nanoseconds gives each delivery its own
    // file name in DIR, so calls run one after another never reuse a name.
    const std::string path = std::string(argv[1]) + "/" + std::to_string(getpid()) + "." +
                             std::to_string(now.tv_sec) + "." + std::to_string(now.tv_nsec);
    // O_EXCL makes open fail instead of overwriting if a name ever repeats; that failure takes the
    // temporary-failure exit below.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return 75; // EX_TEMPFAIL: fetchmail keeps the message
    // A 64 KB buffer, so the largest 2 MB message takes about 32 reads.
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = read(0, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return 75;
        }
        // write may accept fewer bytes than asked, so this loops until all n are out: with n =
        // 65536 and a first write of 40000, the next write sends the remaining 25536 from buf +
        // 40000.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(fd, buf + done, size_t(n - done));
            if (w < 0 && errno != EINTR)
                return 75;
            // After an interrupted write w is -1, so nothing is counted and the same bytes are
            // written again.
            done += w > 0 ? w : 0;
        }
    }
    // The message must be on disk before exit 0 reports it delivered, since the rc file's nokeep
    // lets fetchmail then delete it from the server.
    if (fsync(fd) != 0 || close(fd) != 0)
        return 75;
    return 0;
}

#else

#include "app/datamod.h"
#include "core/dataset.h"
#include "core/messages.h"
#include "core/store.h"
#include "mail/mailstore.h"
#include "mail/retrieval.h"

#include "dovecotfixture.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

using namespace vumo;

namespace
{

// Resident and peak resident memory of this process, in kilobytes.
long statusKb(const char* key)
{
    // Finds the first line that starts with key and returns its number, or -1 if the file cannot
    // be read or has no such line: for "VmRSS:   123456 kB" the text after the key trims to
    // "123456 kB", and its first word gives 123456.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void resetPeak()
{
    // Writing to clear_refs resets the peak, so the VmHWM read after the run covers only that run.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Message sizes: most mail is small, some carries attachments up to 2 MB.
int pickSize(QRandomGenerator& r)
{
    // p is uniform over 0..99, so 70% of messages are 1-20 KB, 20% are 20-200 KB, 8% are 200 KB-1
    // MB and 2% are 1-2 MB; the upper bound of each range is excluded.
    const int p = int(r.bounded(100));
    if (p < 70)
        return int(r.bounded(1024, 20 * 1024));
    if (p < 90)
        return int(r.bounded(20 * 1024, 200 * 1024));
    if (p < 98)
        return int(r.bounded(200 * 1024, 1024 * 1024));
    return int(r.bounded(1024 * 1024, 2 * 1024 * 1024));
}

QByteArray makeMessage(int n, QRandomGenerator& r)
{
    // size is the target for the body only; the header adds a little more.
    const int size = pickSize(r);
    QByteArray head =
        "From: Sender " + QByteArray::number(n % 97) + " <sender" + QByteArray::number(n % 97) +
        "@example.org>\r\nTo: vumotest@example.org\r\n"
        "Subject: Benchmark message " +
        QByteArray::number(n) + "\r\nDate: Tue, 1 Jun 2021 10:00:00 +0000\r\nMessage-ID: <bench-" +
        QByteArray::number(n) + "@vumo.test>\r\nMIME-Version: 1.0\r\n";
    QByteArray text;
    while (text.size() < qMin(size, 4096))
        text += "Some words of a message body, " + QByteArray::number(text.size()) + ".\r\n";
    // Up to 8 KB the body stays plain text, padded to size; above that, the text stops near 4 KB
    // and an attachment makes up the rest.
    if (size <= 8 * 1024) {
        while (text.size() < size)
            text += "More words of a longer message body, " + QByteArray::number(n) + ".\r\n";
        return head + "Content-Type: text/plain; charset=us-ascii\r\n\r\n" + text;
    }
    // The raw attachment is three quarters of what is left, because base64 turns 3 bytes into 4
    // characters: for size 100000 and about 4100 bytes of text, 71925 bytes become 95900
    // characters, plus a CRLF every 76.
    QByteArray data((size - text.size()) * 3 / 4, Qt::Uninitialized);
    r.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    const QByteArray b64 = data.toBase64();
    QByteArray wrapped;
    // Each 76-character line adds 2 bytes, which is b64.size() / 38 in all, and 4 bytes cover the
    // last partial line.
    wrapped.reserve(b64.size() + b64.size() / 38 + 4);
    for (int i = 0; i < b64.size(); i += 76)
        wrapped += b64.mid(i, 76) + "\r\n";
    return head + "Content-Type: multipart/mixed; boundary=\"=_b\"\r\n\r\n--=_b\r\n" +
           "Content-Type: text/plain; charset=us-ascii\r\n\r\n" + text +
           "--=_b\r\nContent-Type: application/octet-stream; name=\"file" + QByteArray::number(n) +
           ".bin\"\r\nContent-Transfer-Encoding: base64\r\n" +
           "Content-Disposition: attachment; filename=\"file" + QByteArray::number(n) +
           ".bin\"\r\n\r\n" + wrapped + "--=_b--\r\n";
}

// Stops at the first delivery the server refuses.
bool fill(DovecotFixture& dovecot, const QList<QByteArray>& messages)
{
    for (const QByteArray& m : messages) {
        if (!dovecot.deliver(m))
            return false;
    }
    ::sync(); // both contenders start from a mailbox on the disk
    // Comparing with the server's count catches messages left over from the previous contender: if
    // fetchmail left 3 on the server, the second fill finds count + 3 and main gives up.
    return dovecot.messageCount() == messages.size();
}

// seconds stays -1 when a run could not start or finish; filed is -1 when our run reported an
// error.
struct Result {
    double seconds = -1;
    long rssBeforeKb = 0, rssAfterKb = 0, peakKb = 0;
    int filed = 0;
};

// folder must end in a slash, since the store and mail directories are appended to it directly.
Result runOurs(DovecotFixture& dovecot, const QString& folder)
{
    Result res;
    Store::createFresh(folder + QStringLiteral("Data"));
    QDir().mkpath(folder + QStringLiteral("Mail"));
    TDataMod dm(folder);
    QSqlQuery q(dm.database());
    q.prepare(QStringLiteral("INSERT INTO mailaccts (PopServer, PopUserName, PopPassword, "
                             "SmtpServer, SmtpUserName, DialUp, ReturnAddress, PopSecurity, "
                             "PopPort) VALUES (?, ?, '', '', '', 0, 0, 0, ?)"));
    q.addBindValue(dovecot.host());
    q.addBindValue(dovecot.user());
    q.addBindValue(dovecot.popPort());
    // On failure seconds stays -1 and filed 0, so main prints no ratio and exits with 1.
    if (!q.exec())
        return res;
    // The account table must see the new row before chooseAccount takes its first record.
    dm.MlAcctTbl->refresh();
    bool failed = false;
    // Every message box is answered No without showing anything, so the run never waits on a
    // dialog; errors are printed and mark the run as failed.
    msg::setHandler(
        [&failed](QWidget*, msg::Kind kind, const QString&, const QString& text, msg::Buttons) {
            if (kind == msg::Kind::Error) {
                failed = true;
                std::fprintf(stderr, "error: %s\n", qPrintable(text));
            }
            return QMessageBox::No;
        });

    MailRetrieval::Context ctx;
    ctx.connection = dm.database().connectionName();
    ctx.accounts = dm.MlAcctTbl;
    ctx.email = dm.EmailTbl;
    ctx.settings = dm.settings();
    ctx.store = dm.mailStore();
    ctx.shared = dm.MlmsMsg;
    MailRetrieval run(ctx);
    const QString password = dovecot.password();
    run.chooseAccount = [&dm] { return dm.MlAcctTbl->first(); };
    // The password is captured by value, so the prompt returns the server's password without
    // asking.
    run.askPassword = [password]() -> std::optional<QString> { return password; };
    QEventLoop loop;
    QObject::connect(&run, &MailRetrieval::runEnded, &loop, &QEventLoop::quit);

    // Memory is read just before the run starts, and the peak is reset there, so both growth
    // figures cover only the fetch.
    res.rssBeforeKb = statusKb("VmRSS:");
    resetPeak();
    QElapsedTimer t;
    t.start();
    // Starting from a zero-delay timer runs start() inside loop.exec(), so a runEnded emitted at
    // once still finds a running loop to quit.
    QTimer::singleShot(0, &run, [&run] { run.start(); });
    loop.exec();
    res.seconds = t.nsecsElapsed() / 1e9;
    res.rssAfterKb = statusKb("VmRSS:");
    res.peakKb = statusKb("VmHWM:");
    res.filed = failed ? -1 : dm.mailStore()->messageCount(QStringLiteral("InBox"));
    // Restores the normal handler once the run is over.
    msg::setHandler({});
    return res;
}

Result runFetchmail(DovecotFixture& dovecot, const QString& work, const QString& mda)
{
    Result res;
    const QString out = work + QStringLiteral("/fetchmail-out");
    QDir().mkpath(out);
    const QString rc = work + QStringLiteral("/fetchmailrc");
    QFile f(rc);
    if (!f.open(QIODevice::WriteOnly))
        return res;
    // Plain POP3 as our run uses; every message through the MDA, deleted after delivery.
    f.write("set no bouncemail\n"
            "poll " +
            dovecot.host().toUtf8() + " protocol pop3 port " +
            QByteArray::number(dovecot.popPort()) + " timeout 120\n  user \"" +
            dovecot.user().toUtf8() + "\" there with password \"" + dovecot.password().toUtf8() +
            "\" is root here\n" + "  options fetchall nokeep no rewrite sslproto ''\n  mda \"" +
            mda.toUtf8() + " " + out.toUtf8() + "\"\n");
    f.close();
    // The rc file holds the password, and fetchmail refuses an rc file that others can read.
    QFile::setPermissions(rc, QFile::ReadOwner | QFile::WriteOwner);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("fetchmail"),
            {QStringLiteral("--fetchmailrc"), rc, QStringLiteral("--nosyslog"),
             QStringLiteral("--pidfile"), work + QStringLiteral("/fetchmail.pid"),
             QStringLiteral("--silent")});
    // A one-hour limit; past it seconds stays -1.
    if (!p.waitForFinished(3600 * 1000))
        return res;
    res.seconds = t.nsecsElapsed() / 1e9;
    // The MDA writes one file per message, so the number of files is the number delivered.
    res.filed = int(QDir(out).entryList(QDir::Files).size());
    // A nonzero exit is only reported; the file count alone decides whether the run passes.
    if (p.exitCode() != 0)
        std::fprintf(stderr, "fetchmail exited with %d\n", p.exitCode());
    return res;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A COUNT that is not a number reads as 0.
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const quint32 seed = argc > 2 ? quint32(std::strtoul(argv[2], nullptr, 10)) : 20240305u;
    // The MDA is expected next to this program, built from the same file.
    const QString mda = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_fetch_mda");
    if (!QFile::exists(mda)) {
        std::fprintf(stderr, "missing %s\n", qPrintable(mda));
        return 1;
    }

    DovecotFixture dovecot;
    if (!dovecot.start()) {
        std::fprintf(stderr, "Dovecot: %s\n", qPrintable(dovecot.error()));
        return 1;
    }
    QRandomGenerator random(seed);
    QList<QByteArray> messages;
    qint64 bytes = 0;
    // The same SEED always builds the same mailbox, numbered from 1.
    for (int n = 1; n <= count; ++n) {
        messages << makeMessage(n, random);
        bytes += messages.last().size();
    }
    std::printf("mailbox: %d messages, %.1f MB\n", count, bytes / 1048576.0);

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_fetch-XXXXXX"));
    // fetchmail runs first; with nokeep it empties the mailbox, so the second fill again starts
    // from COUNT messages.
    if (!fill(dovecot, messages))
        return 1;
    const Result theirs = runFetchmail(dovecot, work.path(), mda);
    std::printf("fetchmail + MDA: %.2f s, %d files, %d left on the server\n", theirs.seconds,
                theirs.filed, dovecot.messageCount());

    if (!fill(dovecot, messages))
        return 1;
    const Result ours = runOurs(dovecot, work.path() + QStringLiteral("/vumo/"));
    std::printf("Get email: %.2f s, %d filed, %d left on the server\n", ours.seconds, ours.filed,
                dovecot.messageCount());
    // Growth is the resident size after, or the peak, minus the size before the run.
    std::printf("resident memory: %.1f MB before, %.1f MB after (growth %.1f MB), peak %.1f MB "
                "(growth %.1f MB)\n",
                ours.rssBeforeKb / 1024.0, ours.rssAfterKb / 1024.0,
                (ours.rssAfterKb - ours.rssBeforeKb) / 1024.0, ours.peakKb / 1024.0,
                (ours.peakKb - ours.rssBeforeKb) / 1024.0);
    // The ratio is printed only when both runs finished.
    if (ours.seconds > 0 && theirs.seconds > 0)
        std::printf("ratio (ours / fetchmail): %.2f\n", ours.seconds / theirs.seconds);
    // The exit status is 0 only when each contender filed exactly COUNT messages.
    return ours.filed == count && theirs.filed == count ? 0 : 1;
}

#endif
