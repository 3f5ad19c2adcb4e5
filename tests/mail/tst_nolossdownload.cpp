// No message is lost when "Get email" dies at any moment: downloads from a private Dovecot
// into a store are killed (SIGKILL) at random moments, again and again; afterwards every
// message of the mailbox is still on the server or filed with its file, every record has
// its file, and a last run completes the download.
#include "core/settings.h"
#include "core/store.h"
#include "mail/mailstore.h"

#include "dovecotfixture.h"
#include "storefixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace vumo;

namespace
{

constexpr int Batch = 8; // messages put in the mailbox whenever it is empty
constexpr int Rounds = 30;
constexpr int RunWait = 60000;

QString helper()
{
    return QStringLiteral(VUMO_BIN_DIR "/mail_nolossfetch");
}

QByteArray messageId(int n)
{
    return "<loss-" + QByteArray::number(n) + "@vumo.test>";
}

// Sizes from 1 KB to about 700 KB; the larger ones carry a base64 attachment.
QByteArray makeMessage(int n, QRandomGenerator& random)
{
    const int kind = n % 3;
    QByteArray head = "From: Sender " + QByteArray::number(n) + " <s" + QByteArray::number(n) +
                      "@example.org>\r\nTo: vumotest@example.org\r\nSubject: message " +
                      QByteArray::number(n) + "\r\nMessage-ID: " + messageId(n) +
                      "\r\nDate: Tue, 1 Jun 2021 10:00:00 +0000\r\nMIME-Version: 1.0\r\n";
    const QByteArray text = QByteArray("Line of text for the body.\r\n").repeated(30);
    if (kind == 0)
        return head + "Content-Type: text/plain; charset=us-ascii\r\n\r\n" + text;
    QByteArray data((kind == 1 ? 40 : 500) * 1024, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    QByteArray b64 = data.toBase64();
    QByteArray wrapped;
    for (int i = 0; i < b64.size(); i += 76)
        wrapped += b64.mid(i, 76) + "\r\n";
    return head + "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n" +
           "Content-Type: text/plain\r\n\r\n" + text +
           "--b\r\nContent-Type: "
           "application/octet-stream; name=\"data.bin\"\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; filename=\"data.bin\"\r\n\r\n" +
           wrapped + "--b--\r\n";
}

// The Message-ID of a stored message text ("" when it has none).
QByteArray idOf(const QByteArray& text)
{
    static const QRegularExpression re(QStringLiteral("^message-id:\\s*(<[^>\\r\\n]*>)"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::MultilineOption);
    const int end = text.indexOf("\r\n\r\n");
    const auto m = re.match(QString::fromLatin1(end < 0 ? text : text.left(end)));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstNoLossDownload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedDownloadsLoseNothing();

private:
    // Starts the helper on the store; it has the password on its input.
    void startHelper(QProcess& p);
    // Every Message-ID still in the Maildir.
    QSet<QByteArray> onServer() const;
    // Checks the store: each record has its file, numbers are unique and below the counter.
    // Returns the Message-IDs of the filed messages.
    QSet<QByteArray> filed();

    DovecotFixture m_dovecot;
    test::StoreFixture m_store;
};

void TstNoLossDownload::initTestCase()
{
    QVERIFY2(QFile::exists(helper()), qPrintable(helper()));
    QVERIFY2(m_dovecot.start(), qPrintable(m_dovecot.error()));
    QVERIFY(m_store.isValid());
    QVERIFY(QDir().mkpath(m_store.programFolder() + QStringLiteral("Mail")));
    m_store.exec(QStringLiteral("INSERT INTO mailaccts (PopServer, PopUserName, PopPassword, "
                                "SmtpServer, SmtpUserName, DialUp, ReturnAddress, PopSecurity, "
                                "PopPort) VALUES (?, ?, '', '', '', 0, 0, 0, ?)"),
                 {m_dovecot.host(), m_dovecot.user(), m_dovecot.popPort()});
}

void TstNoLossDownload::startHelper(QProcess& p)
{
    p.setProgram(helper());
    p.setArguments({m_store.programFolder()});
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start();
    QVERIFY(p.waitForStarted());
    p.write(m_dovecot.password().toUtf8() + '\n');
    p.closeWriteChannel();
}

QSet<QByteArray> TstNoLossDownload::onServer() const
{
    QSet<QByteArray> ids;
    for (const char* sub : {"new", "cur"}) {
        QDir dir(m_dovecot.maildir() + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& f : dir.entryList(QDir::Files))
            ids << idOf(readAll(dir.filePath(f)));
    }
    return ids;
}

QSet<QByteArray> TstNoLossDownload::filed()
{
    QSet<QByteArray> ids;
    const QString mailDir = m_store.programFolder() + QStringLiteral("Mail/");
    QSqlQuery q(m_store.db());
    if (!q.exec(QStringLiteral("SELECT RecordNum FROM email"))) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return {QByteArray("<unreadable store>")};
    }
    QSet<qint64> numbers;
    qint64 highest = 0;
    while (q.next()) {
        const qint64 num = q.value(0).toLongLong();
        const QString path = mailDir + mailFileName(num);
        const QByteArray id = idOf(readAll(path));
        if (id.isEmpty()) {
            qWarning("record %lld has no complete message file", num);
            ids << QByteArray("<record without file>");
        }
        if (numbers.contains(num))
            ids << QByteArray("<number used twice>");
        numbers << num;
        highest = qMax(highest, num);
        ids << id;
    }
    Settings settings(m_store.db());
    settings.load();
    if (settings.line(MailStore::CounterLine).toLongLong() < highest)
        ids << QByteArray("<counter below a used number>");
    return ids;
}

void TstNoLossDownload::killedDownloadsLoseNothing()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    QSet<QByteArray> all;
    int delivered = 0;
    int killed = 0;
    for (int round = 0; round < Rounds; ++round) {
        if (onServer().isEmpty()) {
            for (int i = 0; i < Batch; ++i) {
                QVERIFY(m_dovecot.deliver(makeMessage(++delivered, random)));
                all << messageId(delivered);
            }
        }
        const int waiting = int(onServer().size());
        QProcess p;
        startHelper(p);
        if (round % 3 == 0) {
            // Any moment: logging in, examining, downloading, filing.
            QThread::msleep(random.bounded(20, 800));
        } else {
            // Right after a message was filed, with a little jitter: between the file, the
            // record and the DELE; after the last one, around QUIT and the server's expunge.
            const int wanted = round % 3 == 1 ? random.bounded(1, waiting + 1) : waiting;
            int seen = 0;
            while (seen < wanted && p.state() == QProcess::Running) {
                if (!p.canReadLine() && !p.waitForReadyRead(5000))
                    break;
                while (p.canReadLine())
                    seen += p.readLine().startsWith("filed ") ? 1 : 0;
            }
            QThread::usleep(random.bounded(0, 20000));
        }
        if (p.state() == QProcess::Running) {
            p.kill();
            ++killed;
        }
        QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(RunWait));

        const QSet<QByteArray> server = onServer();
        const QSet<QByteArray> store = filed();
        qInfo("round %d: %s, %d on the server, %d filed", round,
              p.exitStatus() == QProcess::CrashExit ? "killed" : "ended", int(server.size()),
              int(store.size()));
        for (const QByteArray& bad :
             {QByteArray("<record without file>"), QByteArray("<number used twice>"),
              QByteArray("<counter below a used number>"), QByteArray("<unreadable store>")})
            QVERIFY2(!store.contains(bad), bad.constData());
        for (const QByteArray& id : std::as_const(all))
            QVERIFY2(server.contains(id) || store.contains(id),
                     qPrintable(QStringLiteral("round %1: %2 is gone")
                                    .arg(round)
                                    .arg(QString::fromLatin1(id))));
    }
    QVERIFY2(killed >= Rounds / 3, qPrintable(QString::number(killed)));

    // The store still takes mail: a run left alone fetches the rest.
    QProcess last;
    startHelper(last);
    QVERIFY(last.waitForFinished(RunWait));
    QCOMPARE(last.exitStatus(), QProcess::NormalExit);
    QVERIFY2(last.exitCode() == 0, last.readAllStandardError().constData());
    QVERIFY(onServer().isEmpty());
    QVERIFY(filed().contains(all));
}

QTEST_GUILESS_MAIN(TstNoLossDownload)
#include "tst_nolossdownload.moc"
