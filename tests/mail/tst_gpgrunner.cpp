// The GnuPG runner against the real gpg in a private home: decryption and signature outcomes,
// encryption with trusted and untrusted recipients, conventional encryption, programs that are
// missing, do not start or hang, and pass phrases that never reach a command line.
#include "gpgfixture.h"
#include "mail/gpgrunner.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using vumo::GpgResult;
using vumo::GpgRunner;
using Sig = GpgResult::Signature;

Q_DECLARE_METATYPE(GpgResult::Signature)

class TstGpgRunner : public QObject
{
    Q_OBJECT

    GpgFixture* m_gpg = nullptr;

    void setUp(GpgRunner& runner, const QString& program = GpgFixture::gpgProgram())
    {
        runner.setProgram(program);
        runner.setHomeDir(m_gpg->home());
    }
    GpgResult decrypt(GpgRunner& runner, const QByteArray& input, const QByteArray& passphrase)
    {
        const QStringList args{QStringLiteral("--decrypt")};
        if (passphrase.isNull())
            return runner.runAndWait(args, input);
        QByteArray copy = passphrase;
        copy.detach();
        return runner.runAndWait(args, copy, input);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_gpg = new GpgFixture;
        QVERIFY2(m_gpg->error().isEmpty(), qPrintable(m_gpg->error()));
    }
    void cleanupTestCase() { delete m_gpg; }
    // Each case starts with an agent that remembers no pass phrase.
    void init() { m_gpg->forgetPassphrases(); }

    void decryptOutcomes_data()
    {
        QTest::addColumn<QString>("file");     // a message of tests/data/pgp, or "" for inline
        QTest::addColumn<QByteArray>("input"); // used when file is empty
        QTest::addColumn<QByteArray>("passphrase");
        QTest::addColumn<bool>("exitOk");
        QTest::addColumn<bool>("plainOut"); // stdout is the original text
        QTest::addColumn<Sig>("signature");
        QTest::addColumn<QString>("signer");
        QTest::addColumn<bool>("badPassphrase");
        QTest::addColumn<bool>("noSecretKey");

        const QByteArray pass("recipient-pass");
        const QString sender = QStringLiteral("Sender Example <sender@example.org>");
        QTest::newRow("good signed") << "good.asc" << QByteArray() << pass << true << true
                                     << Sig::Good << sender << false << false;
        QTest::newRow("BAD signature") << "bad-signature.asc" << QByteArray() << QByteArray()
                                       << false << false << Sig::Bad << sender << false << false;
        QTest::newRow("unknown signer") << "unknown-signer.asc" << QByteArray() << pass << false
                                        << true << Sig::NoPublicKey << QString() << false << false;
        QTest::newRow("no secret key") << "no-secret-key.asc" << QByteArray() << pass << false
                                       << false << Sig::None << QString() << false << true;
        QTest::newRow("wrong pass phrase")
            << "good.asc" << QByteArray() << QByteArray("wrong") << false << false << Sig::None
            << QString() << true << false;
        QTest::newRow("empty pass phrase") << "good.asc" << QByteArray() << QByteArray("") << false
                                           << false << Sig::None << QString() << true << false;
        QTest::newRow("signed only") << "signed-only.asc" << QByteArray() << QByteArray() << true
                                     << true << Sig::Good << sender << false << false;
        QTest::newRow("garbage") << QString() << QByteArray("no message here\x01\x02\n") << pass
                                 << false << false << Sig::None << QString() << false << false;
        QTest::newRow("END before BEGIN")
            << QString()
            << QByteArray("-----END PGP MESSAGE-----\nhello\n-----BEGIN PGP MESSAGE-----\n") << pass
            << false << false << Sig::None << QString() << false << false;
    }
    void decryptOutcomes()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, passphrase);
        QFETCH(bool, exitOk);
        QFETCH(bool, plainOut);
        QFETCH(Sig, signature);
        QFETCH(QString, signer);
        QFETCH(bool, badPassphrase);
        QFETCH(bool, noSecretKey);

        GpgRunner runner;
        setUp(runner);
        const GpgResult r =
            decrypt(runner, file.isEmpty() ? input : GpgFixture::data(file), passphrase);
        QCOMPARE(r.run, GpgResult::Run::Finished);
        QVERIFY2(r.ok() == exitOk, qPrintable(r.status.join(QLatin1Char('\n'))));
        QCOMPARE(r.output == GpgFixture::data(QStringLiteral("plain.txt")), plainOut);
        if (!plainOut)
            QVERIFY(r.output.isEmpty() || !r.ok());
        QCOMPARE(r.signature, signature);
        QCOMPARE(r.signer, signer);
        QCOMPARE(r.badPassphrase, badPassphrase);
        QCOMPARE(r.noSecretKey, noSecretKey);
        // gpg's own words are kept for the user, without the status lines.
        for (const QString& m : r.messages)
            QVERIFY(!m.startsWith(QLatin1String("[GNUPG:]")));
    }

    void encryptRecipients_data()
    {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<bool>("alwaysTrust"); // the rerun after the user said Yes
        QTest::addColumn<bool>("sign");
        QTest::addColumn<bool>("exitOk");
        QTest::addColumn<bool>("untrusted");
        QTest::addColumn<QString>("invalid"); // first INV_RECP reason code, "" for none

        QTest::newRow("trusted") << "recipient@example.org" << false << false << true << false
                                 << QString();
        QTest::newRow("trusted, signed")
            << "recipient@example.org" << false << true << true << false << QString();
        QTest::newRow("untrusted")
            << "untrusted@example.org" << false << false << false << true << "10";
        QTest::newRow("untrusted, always trust")
            << "untrusted@example.org" << true << false << true << false << QString();
        QTest::newRow("unknown") << "nobody@example.org" << false << false << false << false << "0";
    }
    void encryptRecipients()
    {
        QFETCH(QString, recipient);
        QFETCH(bool, alwaysTrust);
        QFETCH(bool, sign);
        QFETCH(bool, exitOk);
        QFETCH(bool, untrusted);
        QFETCH(QString, invalid);

        GpgRunner runner;
        setUp(runner);
        QStringList args{QStringLiteral("--armor"), QStringLiteral("--textmode")};
        if (alwaysTrust)
            args << QStringLiteral("--trust-model") << QStringLiteral("always");
        args << QStringLiteral("--encrypt") << QStringLiteral("--recipient") << recipient;
        const QByteArray plain = GpgFixture::data(QStringLiteral("plain.txt"));
        GpgResult r;
        if (sign) {
            args << QStringLiteral("--sign") << QStringLiteral("--local-user")
                 << m_gpg->fingerprint(QStringLiteral("sender@example.org"));
            QByteArray pass("sender-pass");
            r = runner.runAndWait(args, pass, plain);
            QVERIFY(pass.isEmpty()); // the caller's buffer is zeroed and emptied
        } else {
            r = runner.runAndWait(args, plain);
        }
        QCOMPARE(r.run, GpgResult::Run::Finished);
        QVERIFY2(r.ok() == exitOk, qPrintable(r.status.join(QLatin1Char('\n'))));
        QCOMPARE(r.untrustedRecipient, untrusted);
        QCOMPARE(r.invalidRecipients.value(0).section(QLatin1Char(' '), 0, 0), invalid);
        if (!exitOk) {
            QVERIFY(r.output.isEmpty());
            return;
        }
        QVERIFY(r.output.startsWith("-----BEGIN PGP MESSAGE-----"));
        QVERIFY(!r.output.contains("Line one"));
        // Only the recipient's key opens it again; a signed one names the sender.
        const QByteArray key = recipient.startsWith(QLatin1String("untrusted"))
                                   ? QByteArray("untrusted-pass")
                                   : QByteArray("recipient-pass");
        GpgResult back = decrypt(runner, r.output, key);
        QVERIFY(back.ok());
        QCOMPARE(back.output.replace("\r\n", "\n"), plain);
        QCOMPARE(back.signature, sign ? Sig::Good : Sig::None);
    }

    // "Convential Encrypt": the file's bytes in and out through the pipes; the right pass
    // phrase opens it, a wrong one does not (no cached key helps: --no-symkey-cache).
    void conventionalRoundTrip()
    {
        GpgRunner runner;
        setUp(runner);
        QByteArray data(70000, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char((i * 131) % 251);
        QByteArray pass("conv pass \"&' phrase");
        const GpgResult enc = runner.runAndWait(
            {QStringLiteral("--symmetric"), QStringLiteral("--no-symkey-cache")}, pass, data);
        QVERIFY2(enc.ok(), qPrintable(enc.messages.join(QLatin1Char('\n'))));
        QVERIFY(!enc.output.isEmpty());
        QVERIFY(!enc.output.contains(data.left(64)));

        const GpgResult wrong = decrypt(runner, enc.output, "conv pass");
        QVERIFY(!wrong.ok());
        QVERIFY2(wrong.badPassphrase, qPrintable(wrong.status.join(QLatin1Char('\n'))));
        QVERIFY(wrong.output.isEmpty());

        const GpgResult back = decrypt(runner, enc.output, "conv pass \"&' phrase");
        QVERIFY2(back.ok(), qPrintable(back.status.join(QLatin1Char('\n'))));
        QVERIFY(back.decryptionOkay);
        QCOMPARE(back.output, data);
    }

    // The agent remembers a right pass phrase, so a wrong one opens the message too, until
    // the runner makes it forget the key's pass phrase.
    void wrongPassphraseAfterRightOne()
    {
        GpgRunner runner;
        setUp(runner);
        const QByteArray message = GpgFixture::data(QStringLiteral("good.asc"));
        const GpgResult right = decrypt(runner, message, "recipient-pass");
        QVERIFY(right.ok());
        QVERIFY(!right.decryptionKey.isEmpty());
        QVERIFY(decrypt(runner, message, "wrong").ok());

        QVERIFY(runner.forgetPassphrase(right.decryptionKey));
        const GpgResult wrong = decrypt(runner, message, "wrong");
        QVERIFY(!wrong.ok());
        QVERIFY(wrong.badPassphrase);
        QVERIFY(wrong.output.isEmpty());
        QVERIFY(!runner.forgetPassphrase(QStringLiteral("not a fingerprint")));
    }

    // With a public ring set, gpg sees only that ring's keys (import goes there too).
    void publicRing()
    {
        QTemporaryDir dir;
        const QString ring = dir.filePath(QStringLiteral("pub.kbx"));
        GpgRunner runner;
        setUp(runner);
        runner.setPublicRing(ring);
        const GpgResult imported = runner.runAndWait(
            {QStringLiteral("--import")}, GpgFixture::data(QStringLiteral("example.asc")));
        QVERIFY2(imported.ok(), qPrintable(imported.messages.join(QLatin1Char('\n'))));
        QVERIFY(QFile::exists(ring));

        const GpgResult listed =
            runner.runAndWait({QStringLiteral("--with-colons"), QStringLiteral("--list-keys")});
        QVERIFY(listed.ok());
        QVERIFY(listed.output.contains("Second Example <example@example.org>"));
        QVERIFY(!listed.output.contains("sender@example.org"));

        const GpgResult enc =
            runner.runAndWait({QStringLiteral("--encrypt"), QStringLiteral("--recipient"),
                               QStringLiteral("recipient@example.org")},
                              QByteArray("text"));
        QVERIFY(!enc.ok());
        QVERIFY(!enc.invalidRecipients.isEmpty());
    }

    // Importing: a new key, one already there, and input without a key; a refused removal
    // keeps the key and brings gpg's reason back.
    void importAndRemove()
    {
        QTemporaryDir dir;
        GpgRunner runner;
        setUp(runner);
        runner.setPublicRing(dir.filePath(QStringLiteral("pub.kbx")));
        const QByteArray key = GpgFixture::data(QStringLiteral("sender.asc"));
        GpgResult r = runner.runAndWait({QStringLiteral("--import")}, key);
        // gpg may exit with 2 here (a trusted key of the home is not in this ring): the
        // status lines, not the exit code, tell what was imported.
        QCOMPARE(r.importRead, 1);
        QCOMPARE(r.importNew, 1);
        r = runner.runAndWait({QStringLiteral("--import")}, key);
        QCOMPARE(r.importNew, 0);
        QCOMPARE(r.importUnchanged, 1);
        r = runner.runAndWait({QStringLiteral("--import")}, QByteArray("not a key\n"));
        QVERIFY(!r.ok());
        QVERIFY(r.importNew <= 0);
        QVERIFY(!r.messages.isEmpty());

        // The fixture's own ring holds sender's secret key: gpg will not drop the public one.
        setUp(runner);
        runner.setPublicRing({});
        const QString fpr = m_gpg->fingerprint(QStringLiteral("sender@example.org"));
        r = runner.runAndWait({QStringLiteral("--yes"), QStringLiteral("--delete-keys"), fpr});
        QVERIFY(!r.ok());
        QVERIFY2(r.messages.join(QLatin1Char('\n')).contains(QLatin1String("secret key")),
                 qPrintable(r.messages.join(QLatin1Char('\n'))));
        QCOMPARE(m_gpg->fingerprint(QStringLiteral("sender@example.org")), fpr);
    }

    // gpg missing, not a program, or hanging until Cancel.
    void programFailures()
    {
        GpgRunner runner;
        setUp(runner, QStringLiteral("/nonexistent/gpg"));
        GpgResult r = runner.runAndWait({QStringLiteral("--version")});
        QCOMPARE(r.run, GpgResult::Run::ProgramMissing);
        QVERIFY(!r.ok());

        // A file that cannot be executed: the system's reason comes back.
        setUp(runner, GpgFixture::dataFile(QStringLiteral("plain.txt")));
        r = runner.runAndWait({QStringLiteral("--version")});
        QCOMPARE(r.run, GpgResult::Run::NotStarted);
        QVERIFY(!r.reason.isEmpty());

        QTemporaryDir dir;
        const QString hang = dir.filePath(QStringLiteral("hang.sh"));
        QFile script(hang);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 60\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        setUp(runner, hang);
        QSignalSpy done(&runner, &GpgRunner::finished);
        QVERIFY(runner.start({QStringLiteral("--decrypt")}));
        QVERIFY(runner.isRunning());
        QVERIFY(!runner.start({QStringLiteral("--decrypt")})); // one call at a time
        QTest::qWait(200);
        runner.cancel();
        QVERIFY(done.wait(5000));
        QCOMPARE(done.at(0).at(0).value<GpgResult>().run, GpgResult::Run::Cancelled);
        QVERIFY(!runner.isRunning());
    }

    // A logging stand-in for gpg records every command line and environment: the pass phrase
    // is in none of them, yet gpg got it (the message opens).
    void passphraseNeverOnCommandLine()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("argv.log"));
        const QString wrapper = dir.filePath(QStringLiteral("gpg"));
        QFile script(wrapper);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n{ printf '%s\\n' \"$@\"; env; } >> '" + log.toUtf8() +
                     "'\nexec '" + GpgFixture::gpgProgram().toUtf8() + "' \"$@\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);

        GpgRunner runner;
        setUp(runner, wrapper);
        const GpgResult r =
            decrypt(runner, GpgFixture::data(QStringLiteral("good.asc")), "recipient-pass");
        QVERIFY2(r.ok(), qPrintable(r.messages.join(QLatin1Char('\n'))));
        QCOMPARE(r.signature, Sig::Good);

        QFile logged(log);
        QVERIFY(logged.open(QIODevice::ReadOnly));
        const QByteArray text = logged.readAll();
        QVERIFY(text.contains("--passphrase-fd"));
        QVERIFY(text.contains("--status-fd"));
        QVERIFY(text.contains("LC_ALL=C.UTF-8"));
        QVERIFY(!text.contains("recipient-pass"));
        QVERIFY(!text.contains("--passphrase\n"));
    }
};

QTEST_GUILESS_MAIN(TstGpgRunner)
#include "tst_gpgrunner.moc"
