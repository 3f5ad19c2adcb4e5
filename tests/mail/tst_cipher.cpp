// The password cipher: known enciphered forms worked out by hand, malformed stored values,
// the password rules of the dialog, the key's settings line, and round trips.
#include "core/settings.h"
#include "mail/cipher.h"
#include "storefixture.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using vumo::CipherError;
using vumo::TKivoEncryption;

// Each slot checks TKivoEncryption either through its static helpers or through the object form,
// which reads Key, Action and Input and leaves its result in Output after run().
class TstCipher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void knownForms_data();
    void knownForms();
    void malformedValueIsAConversionError_data();
    void malformedValueIsAConversionError();
    void randomSeedFormsDifferButReadBack();
    void roundTripProperty();
    void emptyInputGivesEmptyOutput();
    void passwordRules_data();
    void passwordRules();
    void keyComesFromSettingsLine_data();
    void keyComesFromSettingsLine();
};

// A stored form is the seed as one hex pair, then one pair per character, each built from the pair
// before it: for "AB" with seed 255, 'A' (65) gives (255 + 65) mod 255 = 65 = 0x41, xor '0' (0x30)
// = 0x71; 'B' (66) gives 0x71 + 66 = 179 = 0xB3, xor '8' (0x38) = 0x8B, hence FF718B.
void TstCipher::knownForms_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("seed");
    QTest::addColumn<QString>("stored");
    // (s + code) mod 255, then xor the key character; worked out by hand.
    QTest::newRow("one character") << "A"
                                   << "0817" << 0 << "0071";
    QTest::newRow("seed wraps mod 255") << "AB"
                                        << "0817" << 255 << "FF718B";
    QTest::newRow("sum over 255") << "z"
                                  << "0817" << 200 << "C873";
    // The fifth 'A' meets '0' again: 0x0B + 65 = 76 = 0x4C, xor 0x30 = 0x7C, the last pair.
    QTest::newRow("key cycles") << "AAAAA"
                                << "0817" << 0 << "00718AFA0B7C";
    QTest::newRow("other key") << "A"
                               << "9" << 16 << "1068";
    // 0xE9 (233) with seed 1 gives 234 = 0xEA, xor 0x30 = 0xDA, so a character above 127 still
    // takes one pair.
    QTest::newRow("Latin-1 character") << QString(QChar(0xe9)) << "0817" << 1 << "01DA";
    // Past the eight characters the key keeps cycling and the chain goes on.
    QTest::newRow("fourteen characters") << "Abcdefghij0123"
                                         << "0817" << 77 << "4DBE194D86DB7AD00E4789888EF01C";
}

// Each row is checked three ways: encipher with the fixed seed, decipher of the upper- and
// lower-case forms (so hex digits are read in either case), and decryption through run().
void TstCipher::knownForms()
{
    QFETCH(QString, plain);
    QFETCH(QString, key);
    QFETCH(int, seed);
    QFETCH(QString, stored);
    QCOMPARE(TKivoEncryption::encipher(plain, key, seed), stored);
    QCOMPARE(TKivoEncryption::decipher(stored, key), plain);
    QCOMPARE(TKivoEncryption::decipher(stored.toLower(), key), plain);

    TKivoEncryption e;
    e.Key = key;
    e.Action = TKivoEncryption::atDecryption;
    e.Input = stored;
    e.run();
    QCOMPARE(e.Output, plain);
}

// Each value breaks the form of whole hex pairs: an odd digit count, a non-hex letter, a blank, or
// a sign.
void TstCipher::malformedValueIsAConversionError_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("odd length") << "00718";
    QTest::newRow("single digit") << "0";
    QTest::newRow("not hexadecimal") << "0G71";
    QTest::newRow("blank inside") << "00 1";
    QTest::newRow("plain password") << "secret";
    QTest::newRow("sign") << "-1";
}

void TstCipher::malformedValueIsAConversionError()
{
    QFETCH(QString, stored);
    TKivoEncryption e;
    // Output is filled first, so the test shows that a failed run clears it rather than keeping an
    // earlier result.
    e.Output = QStringLiteral("left over");
    e.Action = TKivoEncryption::atDecryption;
    e.Input = stored;
    QVERIFY_THROWS_EXCEPTION(CipherError, e.run());
    QVERIFY(e.Output.isEmpty());
}

void TstCipher::randomSeedFormsDifferButReadBack()
{
    const QString key = TKivoEncryption::DefaultKey();
    const QRegularExpression form(QStringLiteral("^([0-9A-F]{2})+$"));
    QSet<QString> seeds;
    // Without a seed argument, encipher draws one. Eight characters give 2 + 2 × 8 = 18 upper-case
    // digits, and the first pair, the seed, is collected.
    for (int i = 0; i < 40; ++i) {
        const QString stored = TKivoEncryption::encipher(QStringLiteral("abcdefgh"), key);
        QCOMPARE(stored.size(), 18);
        QVERIFY2(form.match(stored).hasMatch(), qPrintable(stored));
        QCOMPARE(TKivoEncryption::decipher(stored, key), QStringLiteral("abcdefgh"));
        seeds.insert(stored.left(2));
    }
    // 40 draws from 256 seeds: all alike only if the seed were fixed.
    QVERIFY(seeds.size() > 1);
    QCOMPARE(TKivoEncryption::encipher(QStringLiteral("x"), key).size(), 4);
}

void TstCipher::roundTripProperty()
{
    auto* rng = QRandomGenerator::global();
    const QStringList keys{TKivoEncryption::DefaultKey(), QStringLiteral("k"),
                           QStringLiteral("\xff\x01")};
    // Lengths run from 0 to MaxPasswordLength and characters from 1 to 255, the range
    // passwordProblem accepts (NUL is refused), cycling over three keys.
    for (int i = 0; i < 20000; ++i) {
        QString p;
        const int n = int(rng->bounded(TKivoEncryption::MaxPasswordLength + 1));
        for (int j = 0; j < n; ++j)
            p += QChar(char16_t(rng->bounded(1, 256)));
        QVERIFY(TKivoEncryption::passwordProblem(p).isEmpty());
        const QString& key = keys.at(i % keys.size());
        const QString stored = TKivoEncryption::encipher(p, key);
        // An empty password is stored as an empty string with no seed pair; any other password is
        // the seed pair plus one pair per character.
        QCOMPARE(stored.size(), n == 0 ? 0 : 2 + 2 * n);
        QCOMPARE(TKivoEncryption::decipher(stored, key), p);
    }
}

void TstCipher::emptyInputGivesEmptyOutput()
{
    // Input stays empty in both directions, and Output is prefilled so that an empty result shows
    // run() cleared it.
    for (auto action : {TKivoEncryption::atEncryption, TKivoEncryption::atDecryption}) {
        TKivoEncryption e;
        e.Output = QStringLiteral("0071");
        e.Action = action;
        e.run();
        QVERIFY(e.Output.isEmpty());
    }
    // A seed pair alone holds a password of no characters.
    QCOMPARE(TKivoEncryption::decipher(QStringLiteral("7F"), QStringLiteral("0817")), QString());
}

// An empty problem means the password is accepted. The limit counts characters: 64 copies of 0xFF
// pass and 65 letters fail.
void TstCipher::passwordRules_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("problem");
    const QString tooLong = QStringLiteral("The POP Password can be at most 64 characters long.");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("eight") << "12345678"
                           << "";
    QTest::newRow("nine") << "123456789"
                          << "";
    QTest::newRow("application password") << QString("abcd efgh ijkl mnop qrst uvwx yz12") << "";
    QTest::newRow("64") << QString(64, QChar(0xff)) << "";
    QTest::newRow("65") << QString(65, 'a') << tooLong;
    QTest::newRow("Latin-1 letters") << QStringLiteral("pässwörd") << "";
    // Outside Latin-1 a character has no one-pair stored form: refused, named.
    QTest::newRow("euro sign")
        << QStringLiteral("€uro")
        << QStringLiteral("The POP Password may hold only Latin-1 characters; \"€\" is not one.");
    QTest::newRow("l with stroke")
        << QStringLiteral("Łódź-2024")
        << QStringLiteral("The POP Password may hold only Latin-1 characters; \"Ł\" is not one.");
    // NUL is refused with the Latin-1 message, and that message quotes the NUL character itself.
    QTest::newRow("NUL") << QString(QChar(0))
                         << QString("The POP Password may hold only Latin-1 characters; \"") +
                                QChar(0) + "\" is not one.";
}

void TstCipher::passwordRules()
{
    QFETCH(QString, password);
    QFETCH(QString, problem);
    QCOMPARE(TKivoEncryption::passwordProblem(password), problem);
    const QString key = QStringLiteral("0817");
    // The else branch calls encipher only for refused passwords that are within the length limit
    // and hold no NUL, which are the non-Latin-1 rows.
    if (problem.isEmpty()) {
        // 64 characters give 2 + 2 × 64 = 130 digits.
        const QString stored = TKivoEncryption::encipher(password, key);
        // The PopPassword field's width.
        QVERIFY(stored.size() <= 130);
        QCOMPARE(TKivoEncryption::decipher(stored, key), password);
    } else if (password.size() <= TKivoEncryption::MaxPasswordLength &&
               !password.contains(QChar(0))) {
        // The cipher itself refuses a character outside Latin-1 rather than store it wrong.
        QVERIFY_THROWS_EXCEPTION(CipherError, TKivoEncryption::encipher(password, key));
    }
}

// An empty line falls back to the built-in key 0817; any other line is itself the key.
void TstCipher::keyComesFromSettingsLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty line") << ""
                                << "0817";
    QTest::newRow("own key") << "4711"
                             << "4711";
}

void TstCipher::keyComesFromSettingsLine()
{
    QFETCH(QString, line);
    QFETCH(QString, key);
    // settings is loaded before its key line is set, while none is never loaded.
    vumo::test::StoreFixture store;
    QVERIFY(store.isValid());
    vumo::Settings settings(store.db());
    QVERIFY(settings.load());
    settings.setLine(TKivoEncryption::KeyLine, line);
    QCOMPARE(TKivoEncryption::keyFrom(settings), key);
    // A record shorter than the key line reads as the built-in key too.
    vumo::Settings none(store.db());
    QCOMPARE(TKivoEncryption::keyFrom(none), QStringLiteral("0817"));
}

QTEST_GUILESS_MAIN(TstCipher)
#include "tst_cipher.moc"
