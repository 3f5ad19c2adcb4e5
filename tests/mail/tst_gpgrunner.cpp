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
};

QTEST_GUILESS_MAIN(TstGpgRunner)
#include "tst_gpgrunner.moc"
