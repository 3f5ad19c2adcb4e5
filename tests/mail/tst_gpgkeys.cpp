// Key listings from gpg's colon output: decoding, the fixed-column rendering and resolving a
// user ID to one key.
#include "mail/gpgkeys.h"

#include <QTest>

using namespace vumo;

namespace
{

// As gpg --with-colons --list-sigs writes it (LC_ALL=C.UTF-8): raw UTF-8, ":" and control
// characters escaped, a subkey with its binding signature, a revoked and an expired key.
const QByteArray publicSigs = R"(tru:o:1:1797183348:1:3:1:5
pub:u:3072:1:D41D61307BD601F0:1797183347:::u:::scSC::::::23::0:
fpr:::::::::ABB273C471F0812B1528A879D41D61307BD601F0:
uid:u::::1797183347::DFB0F72E17F69E99434A6ED59FDE67643B8E9E77::Sender Example <sender@example.org>::::::::::0:
sig:::1:D41D61307BD601F0:1797183347::::Sender Example <sender@example.org>:13x::ABB273C471F0812B1528A879D41D61307BD601F0:::10:
sig:::1:AAAABBBBCCCCDDDD:1797183400:::::10x::::::10:
uid:u::::1797183348::E8CFC5850AE14A9C593DCD0EF4F2ABD8A11E541A::Jörg Ü\x3a Test <j@example.org>::::::::::0:
sig:::1:D41D61307BD601F0:1797183348::::Sender Example <sender@example.org>:13x::ABB273C471F0812B1528A879D41D61307BD601F0:::10:
uid:u::::1797183348::E8CFC5850AE14A9C593DCD0EF4F2ABD8A11E541B::Assistant to Long Name With A Very Long Comment Here (work) <long.name@example.org>::::::::::0:
sub:u:3072:1:1122334455667788:1797183347::::::e::::::23:
fpr:::::::::9999000011112222333344441122334455667788:
sig:::1:D41D61307BD601F0:1797183347::::Sender Example <sender@example.org>:18x::ABB273C471F0812B1528A879D41D61307BD601F0:::10:
pub:r:2048:1:0123456789ABCDEF:1600000000:::-:::sc::::::23::0:
fpr:::::::::FEDCBA9876543210FEDCBA980123456789ABCDEF:
uid:r::::1600000000::0000000000000000000000000000000000000000::Example Revoked <old@example.org>::::::::::0:
pub:e:255:22:7C779801DBA1DE35:1600000000:1700000000::u:::sc:::::ed25519:::0:
fpr:::::::::5DCD816B7FC8E0701E05CC307C779801DBA1DE35:
uid:e::::1600000000::1111111111111111111111111111111111111111::Example Expired <exp@example.org>::::::::::0:
pub:f:4096:1:1234ABCD5678EF90:1797000000:::f:::scESC::::::23::0:
fpr:::::::::AAAA1111BBBB2222CCCC33331234ABCD5678EF90:
uid:f::::1797000000::2222222222222222222222222222222222222222::Example Control\x0aLine\x3a <ctl@example.org>::::::::::0:
uid:f::::1797000000::3333333333333333333333333333333333333333::Long Name With A Very Long Comment Here (work) <long.name@example.org>::::::::::0:
uid:f::::1797000000::4444444444444444444444444444444444444444::Sender Example Ltd <office@example.org>::::::::::0:
pub:-:2048:1:5555666677778888:1797000000:::-:::scD::::::23::0:
fpr:::::::::55556666777788885555666677778888CCCCDDDD:
uid:-::::1797000000::5555555555555555555555555555555555555555::Disabled Example <dis@example.org>::::::::::0:
)";

// As gpg --with-colons --list-secret-keys writes it.
const QByteArray secretKeys = R"(sec:u:3072:1:D41D61307BD601F0:1797183347:::u:::scSC:::+:::23::0:
fpr:::::::::ABB273C471F0812B1528A879D41D61307BD601F0:
grp:::::::::53F35A605380528C804DE8A2BE72882D149BFF43:
uid:u::::1797183347::DFB0F72E17F69E99434A6ED59FDE67643B8E9E77::Sender Example <sender@example.org>::::::::::0:
ssb:u:3072:1:1122334455667788:1797183347::::::e:::+:::23:
fpr:::::::::9999000011112222333344441122334455667788:
grp:::::::::C84BB1481804EAB59A5BA3D5EDA93A3C90338F26:
)";

// senderFpr is the primary fingerprint of the first pub record in publicSigs, and otherFpr that of
// the fourth, the key whose user IDs include the control-character one.
const QString senderFpr = QStringLiteral("ABB273C471F0812B1528A879D41D61307BD601F0");
const QString otherFpr = QStringLiteral("AAAA1111BBBB2222CCCC33331234ABCD5678EF90");

// Drops the per-line fingerprints so rendered listings can be compared as plain text.
QStringList texts(const QList<GpgListingLine>& lines)
{
    QStringList out;
    for (const GpgListingLine& line : lines)
        out.append(line.text);
    return out;
}

} // namespace

class TstGpgKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodeField_data();
    void decodeField();
    void parseListing();
    void parseSecretListing();
    void renderListing_data();
    void renderListing();
    void renderedColumns();
    void resolve_data();
    void resolve();
};

void TstGpgKeys::decodeField_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("Sender <s@example.org>")
                           << QStringLiteral("Sender <s@example.org>");
    QTest::newRow("colon") << QByteArray("a\\x3ab") << QStringLiteral("a:b");
    QTest::newRow("upper hex") << QByteArray("a\\x3Ab") << QStringLiteral("a:b");
    QTest::newRow("raw utf-8") << QByteArray("J\xc3\xb6rg") << QStringLiteral("J\u00f6rg");
    // A multi-byte character escaped byte by byte is still one character.
    QTest::newRow("escaped utf-8") << QByteArray("J\\xc3\\xb6rg") << QStringLiteral("J\u00f6rg");
    QTest::newRow("control") << QByteArray("a\\x0ab\\x09c") << QStringLiteral("a\nb\tc");
    // Decoding is a single pass: \x5c yields a backslash, and the "x3a" after it is kept as text,
    // not decoded again.
    QTest::newRow("backslash") << QByteArray("a\\x5cx3a") << QStringLiteral("a\\x3a");
    // An escape that is not followed by two hex digits, whether they are invalid or cut short, is
    // kept exactly as written.
    QTest::newRow("not hex") << QByteArray("a\\xZZ") << QStringLiteral("a\\xZZ");
    QTest::newRow("cut escape") << QByteArray("a\\x3") << QStringLiteral("a\\x3");
}

void TstGpgKeys::decodeField()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, expected);
    QCOMPARE(decodeGpgColonField(field), expected);
}

void TstGpgKeys::parseListing()
{
    // One key per pub record; the fpr, uid, sig and sub records attach to the pub before them.
    const QList<GpgKey> keys = parseGpgColons(publicSigs);
    QCOMPARE(keys.size(), 5);

    const GpgKey& sender = keys.at(0);
    QVERIFY(!sender.secret);
    QCOMPARE(sender.bits, 3072);
    QCOMPARE(sender.keyId, QStringLiteral("D41D61307BD601F0"));
    // The subkey's fpr record must not replace the primary key's.
    QCOMPARE(sender.fingerprint, senderFpr);
    QCOMPARE(sender.created, QDateTime::fromSecsSinceEpoch(1797183347, Qt::UTC));
    // An empty expiry field gives an invalid QDateTime, meaning the key does not expire.
    QVERIFY(!sender.expires.isValid());
    QCOMPARE(sender.userIds.size(), 3);
    QCOMPARE(sender.userIds.at(1).userId, QStringLiteral("J\u00f6rg \u00dc: Test <j@example.org>"));
    QCOMPARE(sender.userIds.at(0).signatures.size(), 2);
    QCOMPARE(sender.userIds.at(0).signatures.at(1).keyId, QStringLiteral("AAAABBBBCCCCDDDD"));
    // The second signer is not named in its record, so its user ID stays empty and only its key ID
    // is known.
    QVERIFY(sender.userIds.at(0).signatures.at(1).userId.isEmpty());
    // The subkey binding signature is not a certification of the last user ID.
    QCOMPARE(sender.userIds.at(2).signatures.size(), 0);
    QCOMPARE(sender.subkeys.size(), 1);
    QCOMPARE(sender.subkeys.at(0).fingerprint,
             QStringLiteral("9999000011112222333344441122334455667788"));
    QVERIFY(sender.usable());

    // Keys 1, 2 and 4 are the revoked, expired and disabled ones; none of them is usable.
    QCOMPARE(keys.at(1).validity, QChar(u'r'));
    QVERIFY(!keys.at(1).usable());
    QCOMPARE(keys.at(2).expires, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    QVERIFY(!keys.at(2).usable());
    QVERIFY(!keys.at(4).usable());
    QCOMPARE(keys.at(3).userIds.at(0).userId,
             QStringLiteral("Example Control\nLine: <ctl@example.org>"));

    // Malformed input yields what can be read, never a crash.
    QCOMPARE(parseGpgColons(QByteArray("garbage\n:::\nuid:u\nsig\n")).size(), 0);
    // A bare "pub" record with no fields still starts a key.
    QCOMPARE(parseGpgColons(QByteArray("pub\nfpr\nuid\nsig\n")).size(), 1);
}

void TstGpgKeys::parseSecretListing()
{
    const QList<GpgKey> keys = parseGpgColons(secretKeys);
    QCOMPARE(keys.size(), 1);
    QVERIFY(keys.at(0).secret);
    QCOMPARE(keys.at(0).fingerprint, senderFpr);
    QCOMPARE(keys.at(0).primaryUserId(), QStringLiteral("Sender Example <sender@example.org>"));
    QVERIFY(keys.at(0).subkeys.at(0).secret);
    // The sec and ssb tags carry over into the rendering; the key ID column shows the last eight
    // hex digits, so D41D61307BD601F0 becomes 7BD601F0, and the subkey line has no user ID.
    QCOMPARE(texts(renderGpgListing(keys, GpgListing::Keys)),
             QStringList({QStringLiteral("Type bits/keyID    Date       User ID"),
                          QStringLiteral(
                              "sec  3072/7BD601F0 2026/12/13 Sender Example <sender@example.org>"),
                          QStringLiteral("ssb  3072/55667788 2026/12/13")}));
}

void TstGpgKeys::renderListing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    const QString header = QStringLiteral("Type bits/keyID    Date       User ID");
    const QString pub =
        QStringLiteral("pub  3072/7BD601F0 2026/12/13 Sender Example <sender@example.org>");
    // Extra user IDs are padded to the user ID column and shown decoded: \x3a appears as ":".
    const QString uid1 =
        QStringLiteral("uid                           J\u00f6rg \u00dc: Test <j@example.org>");
    // A long user ID is shown in full, not cut to the line width.
    const QString uid2 = QStringLiteral(
        "uid                           Assistant to Long Name With A Very Long Comment Here (work) "
        "<long.name@example.org>");
    const QString sub = QStringLiteral("sub  3072/55667788 2026/12/13");
    QTest::newRow("keys") << int(GpgListing::Keys) << QStringList({header, pub, uid1, uid2, sub});
    // Each signature follows its user ID; a signer with no user ID gets the "Unknown signator"
    // text, and the subkey's binding signature is not listed.
    QTest::newRow("signatures")
        << int(GpgListing::Signatures)
        << QStringList(
               {header, pub,
                QStringLiteral("sig       7BD601F0 2026/12/13 Sender Example <sender@example.org>"),
                QStringLiteral(
                    "sig       CCCCDDDD 2026/12/13 (Unknown signator, can't be checked)"),
                uid1,
                QStringLiteral("sig       7BD601F0 2026/12/13 Sender Example <sender@example.org>"),
                uid2, sub});
    // The 40-digit fingerprint is split into groups of four with a double space after the fifth
    // group, so ABB273C4... reads "ABB2 73C4 71F0 812B 1528  A879 ...".
    QTest::newRow("fingerprints")
        << int(GpgListing::Fingerprints)
        << QStringList(
               {header, pub,
                QStringLiteral(
                    "      Key fingerprint = ABB2 73C4 71F0 812B 1528  A879 D41D 6130 7BD6 01F0"),
                uid1, uid2, sub});
}

void TstGpgKeys::renderListing()
{
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    // Only the first key is rendered, keeping the expected lines short.
    const QList<GpgKey> keys = parseGpgColons(publicSigs).mid(0, 1);
    const QList<GpgListingLine> lines = renderGpgListing(keys, GpgListing(kind));
    QCOMPARE(texts(lines), expected);
    // Key actions take the line's key, whichever line of the key was picked.
    QVERIFY(lines.first().fingerprint.isEmpty());
    for (qsizetype i = 1; i < lines.size(); ++i)
        QCOMPARE(lines.at(i).fingerprint, senderFpr);
}

void TstGpgKeys::renderedColumns()
{
    const QList<GpgListingLine> lines =
        renderGpgListing(parseGpgColons(publicSigs), GpgListing::Keys);
    const QStringList text = texts(lines);
    // Revoked and expired keys are flagged before their user ID, and the bit count is
    // right-aligned in four places, so 255 renders as " 255".
    QVERIFY(text.contains(QStringLiteral(
        "pub  2048/89ABCDEF 2020/09/13 *** KEY REVOKED *** Example Revoked <old@example.org>")));
    QVERIFY(text.contains(QStringLiteral(
        "pub   255/DBA1DE35 2020/09/13 *** KEY EXPIRED *** Example Expired <exp@example.org>")));
    // A control character never splits an entry; the header's "User ID" sits over the user IDs.
    const QString header = text.first();
    QCOMPARE(header.indexOf(QStringLiteral("User ID")), GpgUserIdColumn);
    for (const QString& line : text) {
        // Control characters are escaped again when rendered: the stored newline appears as \x0a,
        // while the decoded ":" stays plain.
        QVERIFY2(!line.contains(u'\n') && !line.contains(u'\t'), qPrintable(line));
        if (line.startsWith(QStringLiteral("pub")) && line.contains(QStringLiteral("ctl@")))
            QCOMPARE(line.mid(GpgUserIdColumn),
                     QStringLiteral("Example Control\\x0aLine: <ctl@example.org>"));
    }
}

void TstGpgKeys::resolve_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("fingerprint");
    QTest::addColumn<int>("candidates");
    // The outcomes go into int columns, so each row stores them as plain integers.
    const int found = GpgResolution::Found;
    const int none = GpgResolution::NotFound;
    const int several = GpgResolution::Ambiguous;
    // Equal wins over the other key that contains it ("Sender Example Ltd").
    QTest::newRow("equal") << QStringLiteral("Sender Example <sender@example.org>") << found
                           << senderFpr << 0;
    // Spaces around the input are trimmed before comparing.
    QTest::newRow("equal, spaces around")
        << QStringLiteral("  Sender Example <sender@example.org> ") << found << senderFpr << 0;
    QTest::newRow("bare address, case ignored")
        << QStringLiteral("SENDER@example.org") << found << senderFpr << 0;
    // Case is ignored for non-ASCII letters as well, so ü matches the stored Ü.
    QTest::newRow("non-ASCII") << QStringLiteral("j\u00f6rg \u00fc: test") << found << senderFpr
                               << 0;
    // Both usable keys contain this text, the sender's and the one with "Sender Example Ltd", so
    // neither wins and both are offered as candidates.
    QTest::newRow("contained by two keys")
        << QStringLiteral("Sender Example") << several << QString() << 2;
    // The revoked, expired and disabled keys also use this domain but are excluded, so two
    // candidates remain.
    QTest::newRow("domain") << QStringLiteral("@example.org") << several << QString() << 2;
    // A listing line cut at 48 characters names the key whose user ID begins with it, though
    // another key's user ID contains it.
    const QString cut =
        QStringLiteral("Long Name With A Very Long Comment Here (work) <long.name@example.org>")
            .left(48);
    // The other key's user ID begins with these 48 characters, while the sender's "Assistant to
    // ..." only contains them; the key it begins with wins.
    QTest::newRow("cut listing line") << cut << found << otherFpr << 0;
    // With only the first 20 characters the other key still begins with the text, yet the result
    // is ambiguous, so beginning with it does not decide on its own.
    QTest::newRow("shorter part of it") << cut.left(20) << several << QString() << 2;
    // The escaped form shown in the listing and the raw stored form both resolve to the same key.
    QTest::newRow("control character as listed")
        << QStringLiteral("Example Control\\x0aLine: <ctl@example.org>") << found << otherFpr << 0;
    QTest::newRow("control character as stored")
        << QStringLiteral("Example Control\nLine: <ctl@example.org>") << found << otherFpr << 0;
    // A "0x" prefix is accepted before a 16-digit key ID.
    QTest::newRow("key ID") << QStringLiteral("0x1234ABCD5678EF90") << found << otherFpr << 0;
    // A short, lower-case key ID matches the last eight hex digits of the sender's key ID.
    QTest::newRow("short key ID") << QStringLiteral("7bd601f0") << found << senderFpr << 0;
    QTest::newRow("fingerprint") << senderFpr << found << senderFpr << 0;
    // Keys that are not usable are never resolved, whether by user ID or by key ID.
    QTest::newRow("revoked key") << QStringLiteral("old@example.org") << none << QString() << 0;
    QTest::newRow("expired key") << QStringLiteral("Example Expired") << none << QString() << 0;
    QTest::newRow("disabled key") << QStringLiteral("dis@example.org") << none << QString() << 0;
    QTest::newRow("expired key by ID") << QStringLiteral("DBA1DE35") << none << QString() << 0;
    QTest::newRow("nobody") << QStringLiteral("nobody@example.net") << none << QString() << 0;
    // Input that is only spaces is empty after trimming and finds nothing.
    QTest::newRow("empty") << QStringLiteral("  ") << none << QString() << 0;
}

void TstGpgKeys::resolve()
{
    QFETCH(QString, userId);
    QFETCH(int, outcome);
    QFETCH(QString, fingerprint);
    QFETCH(int, candidates);
    // The public and the secret listing together: one key listed twice is still one key.
    const QList<GpgKey> keys = parseGpgColons(publicSigs) + parseGpgColons(secretKeys);
    const GpgResolution result = resolveGpgUserId(keys, userId);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.fingerprint, fingerprint);
    QCOMPARE(result.candidates.size(), candidates);
    for (const QString& candidate : result.candidates)
        QVERIFY2(candidate.endsWith(u')') && candidate.contains(u'<'), qPrintable(candidate));
}

QTEST_GUILESS_MAIN(TstGpgKeys)
#include "tst_gpgkeys.moc"
