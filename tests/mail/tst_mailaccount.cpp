// An account record turned into what the mail clients use: deciphered passwords and the
// two servers' endpoints.
#include "core/dataset.h"
#include "core/settings.h"
#include "mail/cipher.h"
#include "mail/mailaccount.h"
#include "storefixture.h"

#include <QTest>

using namespace vumo;

// Lets MailSecurity travel through QTest's data tables. endpoints_data adds two columns of this
// type and endpoints fetches them, and both need the type known to the meta-type system.
Q_DECLARE_METATYPE(vumo::MailSecurity)

namespace
{

// The one key this test uses on both sides. init stores it in the settings, and the rows encipher
// their passwords with it, so a password reads back right only when MailAccount takes its key from
// those settings.
const QString Key = QStringLiteral("4711");

} // namespace

// Each test function gets a new store and new settings from init and drops them in cleanup, so
// rows stored by one function are never seen by another.
class TstMailAccount : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void readsRecordAndDeciphers_data();
    void readsRecordAndDeciphers();
    void badStoredPasswordThrows_data();
    void badStoredPasswordThrows();
    void endpoints_data();
    void endpoints();
    void smtpPasswordProblem_data();
    void smtpPasswordProblem();

private:
    // Stores one account with the given fields (the rest as a fresh row has them) and
    // returns it as MailAccount reads it.
    MailAccount account(const QVariantMap& fields, MailAccount::Use use = MailAccount::Use::Both);

    // Recreated for each test function by init; the settings are constructed from its database.
    std::unique_ptr<test::StoreFixture> m_fx;
    std::unique_ptr<Settings> m_settings;
};

void TstMailAccount::init()
{
    // The fixture comes first because the settings are built on its database. The key must be
    // posted before any account() call reads it.
    m_fx = std::make_unique<test::StoreFixture>();
    QVERIFY(m_fx->isValid());
    m_settings = std::make_unique<Settings>(m_fx->db());
    QVERIFY(m_settings->load());
    // Not the default key, so a decipher with the wrong key shows.
    m_settings->setLine(TKivoEncryption::KeyLine, Key);
    QVERIFY(m_settings->post());
}

void TstMailAccount::cleanup()
{
    // The settings were constructed from the fixture's database, so they are released before it.
    m_settings.reset();
    m_fx.reset();
}

MailAccount TstMailAccount::account(const QVariantMap& fields, MailAccount::Use use)
{
    // names, marks and values grow together in one pass, so the n-th column name, placeholder and
    // bound value always belong to the same field.
    QStringList names, marks;
    QVariantList values;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        names << it.key();
        marks << "?";
        // The cipher gives a null text for an empty password, which would bind as NULL.
        values << (it.value().toString().isNull() ? QVariant(QLatin1String("")) : it.value());
    }
    // Columns not named in fields keep the values a fresh row gets, so a test names only the
    // fields it checks. For example, endpoints gives four fields and leaves CaFile empty.
    m_fx->exec(QStringLiteral("INSERT INTO mailaccts (%1) VALUES (%2)")
                   .arg(names.join(','), marks.join(',')),
               values);
    // badStoredPasswordThrows stores three rows in one test function, all with the same fields, so
    // whichever row first() lands on gives the same account.
    Dataset accounts(m_fx->db(), "mailaccts");
    accounts.open();
    // Without a stored row there is nothing for fromCurrent to read, so the run stops here.
    if (!accounts.first())
        qFatal("no account stored");
    // use decides which passwords fromCurrent deciphers, as badStoredPasswordThrows shows; the
    // default reads both.
    return MailAccount::fromCurrent(accounts, *m_settings, use);
}

void TstMailAccount::readsRecordAndDeciphers_data()
{
    QTest::addColumn<QString>("popPassword");
    QTest::addColumn<QString>("smtpPassword");
    // The SMTP password has blanks inside, which must come back unchanged after enciphering and
    // deciphering.
    QTest::newRow("both stored") << "pop8char"
                                 << "abcd efgh ijkl mnop qrst uvwx yz01"; // app password
    // 64 characters is the most smtpPasswordProblem accepts, so this is the longest value the
    // account can hold.
    QTest::newRow("longest SMTP password") << "x" << QString(64, QLatin1Char('Q'));
    // Empty passwords encipher to a null text, which account() binds as an empty string so the
    // column is not NULL.
    QTest::newRow("none stored") << ""
                                 << "";
}

void TstMailAccount::readsRecordAndDeciphers()
{
    QFETCH(QString, popPassword);
    QFETCH(QString, smtpPassword);
    // PopServer is stored with a blank on each side. popServer keeps the text as stored, while
    // pop.host trims it, as the checks below show.
    const MailAccount a = account({
        {"PopServer", " pop.example.org "},
        {"PopUserName", "jdoe"},
        {"PopPassword", TKivoEncryption::encipher(popPassword, Key)},
        {"SmtpServer", "smtp.example.org"},
        {"SmtpUserName", "jane.doe"},
        {"SmtpPassword", TKivoEncryption::encipher(smtpPassword, Key)},
        {"SmtpLogin", 1},
        {"DialUp", 1},
        {"ReturnAddress", 1},
        {"CaFile", "/home/jane/private ca.pem"},
    });
    QCOMPARE(a.popPassword, popPassword);
    QCOMPARE(a.smtpPassword, smtpPassword);
    QCOMPARE(a.popServer, QStringLiteral(" pop.example.org "));
    QCOMPARE(a.popUser, QStringLiteral("jdoe"));
    QCOMPARE(a.smtpServer, QStringLiteral("smtp.example.org"));
    QCOMPARE(a.smtpUser, QStringLiteral("jane.doe"));
    QVERIFY(a.smtpLogin);
    QVERIFY(a.dialUp);
    QVERIFY(a.returnAddress);
    // A blank typed around a server name would never resolve.
    QCOMPARE(a.pop.host, QStringLiteral("pop.example.org"));
    QCOMPARE(a.smtp.host, QStringLiteral("smtp.example.org"));
    // One CaFile column serves both endpoints, and a path with a blank in it is kept whole.
    QCOMPARE(a.pop.caFile, QStringLiteral("/home/jane/private ca.pem"));
    QCOMPARE(a.smtp.caFile, QStringLiteral("/home/jane/private ca.pem"));
}

void TstMailAccount::badStoredPasswordThrows_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::newRow("POP not hex") << "PopPassword"
                                 << "3AZZ41";
    QTest::newRow("POP odd length") << "PopPassword"
                                    << "3A4";
    QTest::newRow("SMTP not hex") << "SmtpPassword"
                                  << "12G4";
    QTest::newRow("SMTP odd length") << "SmtpPassword"
                                     << "A";
}

// A damaged password stops only the operations that need it: sending never reads the POP
// password, receiving never the SMTP one.
void TstMailAccount::badStoredPasswordThrows()
{
    QFETCH(QString, field);
    QFETCH(QString, stored);
    const bool pop = field == QLatin1String("PopPassword");
    // With the default Use::Both, either damaged password throws.
    QVERIFY_THROWS_EXCEPTION(CipherError, account({{"PopServer", "pop.x"}, {field, stored}}));
    // This is the use that needs the damaged field: Receive for the POP password, Send for the
    // SMTP one.
    QVERIFY_THROWS_EXCEPTION(CipherError,
                             account({{"PopServer", "pop.x"}, {field, stored}},
                                     pop ? MailAccount::Use::Receive : MailAccount::Use::Send));
    // The other use never deciphers the damaged field, so the account still reads and its other
    // fields are filled.
    const MailAccount other = account({{"PopServer", "pop.x"}, {field, stored}},
                                      pop ? MailAccount::Use::Send : MailAccount::Use::Receive);
    QCOMPARE(other.popServer, QStringLiteral("pop.x"));
}

void TstMailAccount::endpoints_data()
{
    // The stored security codes are plain ints in the row. The expected columns say which
    // MailSecurity each becomes: 0 Plain, 1 StartTls, 2 Tls, across the rows below.
    QTest::addColumn<int>("popSecurity");
    QTest::addColumn<int>("popPort");
    QTest::addColumn<int>("smtpSecurity");
    QTest::addColumn<int>("smtpPort");
    QTest::addColumn<MailSecurity>("popExpected");
    QTest::addColumn<int>("popPortExpected");
    QTest::addColumn<MailSecurity>("smtpExpected");
    QTest::addColumn<int>("smtpPortExpected");
    QTest::newRow("plain as before")
        << 0 << 110 << 0 << 25 << MailSecurity::Plain << 110 << MailSecurity::Plain << 25;
    QTest::newRow("STLS and STARTTLS")
        << 1 << 110 << 1 << 587 << MailSecurity::StartTls << 110 << MailSecurity::StartTls << 587;
    QTest::newRow("implicit TLS") << 2 << 995 << 2 << 465 << MailSecurity::Tls << 995
                                  << MailSecurity::Tls << 465;
    // A nonzero stored port is kept as it is, whatever the security.
    QTest::newRow("ports of a private server")
        << 2 << 1995 << 1 << 2525 << MailSecurity::Tls << 1995 << MailSecurity::StartTls << 2525;
    // A stored port of 0 takes a default from the security. For POP it is 995 with TLS and 110
    // otherwise; for SMTP it is 465 with TLS, 587 with STARTTLS and 25 when plain.
    QTest::newRow("no port: TLS") << 2 << 0 << 2 << 0 << MailSecurity::Tls << 995
                                  << MailSecurity::Tls << 465;
    QTest::newRow("no port: STARTTLS")
        << 1 << 0 << 1 << 0 << MailSecurity::StartTls << 110 << MailSecurity::StartTls << 587;
    QTest::newRow("no port: plain")
        << 0 << 0 << 0 << 0 << MailSecurity::Plain << 110 << MailSecurity::Plain << 25;
}

void TstMailAccount::endpoints()
{
    QFETCH(int, popSecurity);
    QFETCH(int, popPort);
    QFETCH(int, smtpSecurity);
    QFETCH(int, smtpPort);
    QFETCH(MailSecurity, popExpected);
    QFETCH(int, popPortExpected);
    QFETCH(MailSecurity, smtpExpected);
    QFETCH(int, smtpPortExpected);
    const MailAccount a = account({{"PopSecurity", popSecurity},
                                   {"PopPort", popPort},
                                   {"SmtpSecurity", smtpSecurity},
                                   {"SmtpPort", smtpPort}});
    QCOMPARE(a.pop.security, popExpected);
    QCOMPARE(int(a.pop.port), popPortExpected);
    QCOMPARE(a.smtp.security, smtpExpected);
    QCOMPARE(int(a.smtp.port), smtpPortExpected);
    // No CaFile field was stored here, so the endpoint has no certificate file.
    QVERIFY(a.pop.caFile.isEmpty());
}

void TstMailAccount::smtpPasswordProblem_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("problem"); // a part of the text; empty: storable
    QTest::newRow("app password") << "abcdefghijklmnopqrstuvwxyz012345"
                                  << "";
    // 0xe9 lies in Latin-1, so 64 of them pass even though each takes two bytes in UTF-8; the
    // limit of 64 counts characters.
    QTest::newRow("64 Latin-1") << QString(64, QChar(0xe9)) << "";
    QTest::newRow("65") << QString(65, QLatin1Char('a')) << "at most 64";
    // The euro sign has no Latin-1 code, so the returned text must name Latin-1.
    QTest::newRow("euro sign") << QStringLiteral("pa€s") << "Latin-1";
}

void TstMailAccount::smtpPasswordProblem()
{
    QFETCH(QString, password);
    QFETCH(QString, problem);
    const QString got = MailAccount::smtpPasswordProblem(password);
    // An empty problem means the password is storable, and smtpPasswordProblem must then return a
    // null string.
    if (problem.isEmpty()) {
        QCOMPARE(got, QString());
        // What is accepted also enciphers and reads back.
        QCOMPARE(TKivoEncryption::decipher(TKivoEncryption::encipher(password, Key), Key),
                 password);
    } else {
        // Only a part of the message is checked, so its wording may change around that part; the
        // full text is printed on failure.
        QVERIFY2(got.contains(problem), qPrintable(got));
    }
}

QTEST_MAIN(TstMailAccount)
#include "tst_mailaccount.moc"
