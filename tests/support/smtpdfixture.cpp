/*
 * Runs the test SMTP script under Python with arguments built from Options, reads its standard
 * output until READY, and takes the port from its "PORT n" line. The script appends one JSON
 * object per accepted message to envelopes.jsonl in the temporary folder; envelopes() reads it
 * back and delivered() reads the Maildir file an envelope names. A failed start and the destructor
 * both stop the process, so no server outlives the fixture.
 */
#include "smtpdfixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

namespace
{

// Debian's Python: the one with python3-aiosmtpd.
const QString Python = QStringLiteral("/usr/bin/python3");

// A value that is not an array gives an empty list; elements that are not strings become empty
// strings.
QStringList strings(const QJsonValue& value)
{
    QStringList out;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& v : array)
        out << v.toString();
    return out;
}

} // namespace

SmtpdFixture::SmtpdFixture() : SmtpdFixture(Options()) {}

SmtpdFixture::SmtpdFixture(const Options& options) : m_options(options)
{
    // The default Maildir lies inside the temporary folder and goes away with the fixture.
    m_maildir =
        options.maildir.isEmpty() ? m_dir.filePath(QStringLiteral("Maildir")) : options.maildir;
    m_envelopes = m_dir.filePath(QStringLiteral("envelopes.jsonl"));
}

SmtpdFixture::~SmtpdFixture()
{
    stop();
}

bool SmtpdFixture::start(QString* error)
{
    // Adds the server's error output to the reason and stops the process, so each early return
    // leaves nothing running.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why + QStringLiteral("\n") + serverLog();
        stop();
        return false;
    };
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QStringList args = {QStringLiteral(VUMO_TEST_DATA "/mail/smtpd/smtpd.py"),
                        QStringLiteral("--maildir"),
                        m_maildir,
                        QStringLiteral("--envelopes"),
                        m_envelopes,
                        QStringLiteral("--watch-stdin")};
    switch (m_options.security) {
    case Security::Plain:
        args << QStringLiteral("--security") << QStringLiteral("plain");
        break;
    case Security::StartTls:
        args << QStringLiteral("--security") << QStringLiteral("starttls");
        break;
    case Security::Tls:
        args << QStringLiteral("--security") << QStringLiteral("tls");
        break;
    }
    // Plain needs no certificate; for the other modes the paths are passed as given.
    if (m_options.security != Security::Plain)
        args << QStringLiteral("--cert") << m_options.certFile << QStringLiteral("--key")
             << m_options.keyFile;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a user, password, authRequired and mechanisms are all left out, so no login is
    // offered.
    if (!m_options.user.isEmpty()) {
        args << QStringLiteral("--auth-user") << m_options.user;
        // The password goes through the environment, not the command line.
        env.insert(QStringLiteral("VUMO_SMTPD_PASSWORD"), m_options.password);
        if (m_options.authRequired)
            args << QStringLiteral("--auth-required");
        // An empty list leaves the option out, and the server then offers both mechanisms.
        if (!m_options.mechanisms.isEmpty())
            args << QStringLiteral("--auth-mechanisms")
                 << m_options.mechanisms.join(QLatin1Char(','));
    }
    // The default -1 leaves the option out, so file ownership stays unchanged.
    if (m_options.uid >= 0)
        args << QStringLiteral("--uid") << QString::number(m_options.uid);
    if (m_options.gid >= 0)
        args << QStringLiteral("--gid") << QString::number(m_options.gid);

    m_process.setProcessEnvironment(env);
    m_process.setProgram(Python);
    m_process.setArguments(args);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return fail(QStringLiteral("cannot start ") + Python + QStringLiteral(": ") +
                    m_process.errorString());

    QByteArray out;
    const QDeadlineTimer deadline(30000);
    // Output is collected across reads because READY and the PORT line may arrive in pieces; each
    // wait lasts at most 200 ms, so an exit or the 30 s deadline is caught soon.
    while (!out.contains("READY\n")) {
        if (m_process.state() != QProcess::Running)
            return fail(QStringLiteral("the SMTP test server ended before it was ready"));
        if (deadline.hasExpired())
            return fail(QStringLiteral("the SMTP test server did not get ready"));
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
    }
    // Any "PORT " line counts and the last one wins: "PORT 2525" gives 2525, and a number that
    // does not parse gives 0, which fails below.
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("PORT "))
            m_port = quint16(line.mid(5).toUInt());
    }
    if (!m_port)
        return fail(QStringLiteral("the SMTP test server named no port"));
    return true;
}

void SmtpdFixture::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the server to end, then kills it if it has not ended within five seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QList<SmtpdFixture::Envelope> SmtpdFixture::envelopes() const
{
    QList<Envelope> out;
    QFile file(m_envelopes);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // One JSON object per line; blank or unparsable lines give empty objects and are skipped.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty())
            continue;
        Envelope e;
        e.mailFrom = o.value(QStringLiteral("mail_from")).toString();
        e.rcptTos = strings(o.value(QStringLiteral("rcpt_tos")));
        e.mailOptions = strings(o.value(QStringLiteral("mail_options")));
        e.helo = o.value(QStringLiteral("helo")).toString();
        e.tls = o.value(QStringLiteral("tls")).toBool();
        e.login = o.value(QStringLiteral("login")).toString();
        e.mechanism = o.value(QStringLiteral("mechanism")).toString();
        e.file = o.value(QStringLiteral("file")).toString();
        out << e;
    }
    return out;
}

QByteArray SmtpdFixture::delivered(const Envelope& envelope)
{
    QFile file(envelope.file);
    // An unreadable or missing file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString SmtpdFixture::serverLog() const
{
    // Only what is already buffered: the fixture never waits on a dead server.
    m_log += const_cast<QProcess&>(m_process).readAllStandardError();
    return QString::fromLocal8Bit(m_log);
}
