/*
 * Builds a MailAccount from the accounts table's current record. Text and number fields are read
 * through two small helpers, and the stored passwords are deciphered with the key taken from the
 * settings. Each server's security choice and port are then turned into a ServerEndpoint, with
 * out-of-range ports replaced by the usual port of that choice. The SMTP password check limits
 * both length and characters before a typed password is stored.
 */
#include "mail/mailaccount.h"

#include "core/dataset.h"
#include "mail/cipher.h"

namespace vumo
{

MailSecurity MailAccount::securityFrom(int stored)
{
    switch (stored) {
    case 0:
        return MailSecurity::Plain;
    case 1:
        return MailSecurity::StartTls;
    default:
        return MailSecurity::Tls;
    }
}

quint16 MailAccount::usualPopPort(MailSecurity security)
{
    return security == MailSecurity::Tls ? 995 : 110;
}

quint16 MailAccount::usualSmtpPort(MailSecurity security)
{
    switch (security) {
    case MailSecurity::Plain:
        return 25;
    case MailSecurity::StartTls:
        return 587;
    case MailSecurity::Tls:
        return 465;
    }
    // Reached only when security holds a value outside the three enumerators; such a value gets
    // plain SMTP's port.
    return 25;
}

QString MailAccount::smtpPasswordProblem(const QString& password)
{
    if (password.size() > MaxSmtpPasswordLength)
        return QStringLiteral("The SMTP Password can be at most %1 characters long.")
            .arg(MaxSmtpPasswordLength);
    for (QChar c : password) {
        // A NUL, or any code point above 0xff, fails the check: "é" (0xe9) passes, while "€"
        // (0x20ac) is reported as the first character that is not Latin-1.
        if (c.unicode() == 0 || c.unicode() > 0xff)
            return QStringLiteral("The SMTP Password may hold only Latin-1 characters; \"%1\" "
                                  "is not one.")
                .arg(c);
    }
    return {};
}

MailAccount MailAccount::fromCurrent(const Dataset& accounts, const Settings& settings, Use use)
{
    const auto text = [&accounts](const char* field) {
        return accounts.text(QLatin1String(field));
    };
    const auto number = [&accounts](const char* field) {
        return accounts.field(QLatin1String(field)).toInt();
    };
    const QString key = TKivoEncryption::keyFrom(settings);

    MailAccount a;
    a.popServer = text("PopServer");
    a.popUser = text("PopUserName");
    // For Use::Send, decipher is never called on the POP field, so popPassword stays empty.
    if (use != Use::Send)
        a.popPassword = TKivoEncryption::decipher(text("PopPassword"), key);
    a.smtpServer = text("SmtpServer");
    a.smtpUser = text("SmtpUserName");
    if (use != Use::Receive)
        a.smtpPassword = TKivoEncryption::decipher(text("SmtpPassword"), key);
    a.dialUp = accounts.field(QStringLiteral("DialUp")).toBool();
    a.returnAddress = accounts.field(QStringLiteral("ReturnAddress")).toBool();
    a.smtpLogin = accounts.field(QStringLiteral("SmtpLogin")).toBool();

    // One CA file serves both endpoints.
    const QString caFile = text("CaFile");
    a.pop.host = a.popServer.trimmed();
    a.pop.security = securityFrom(number("PopSecurity"));
    const int popPort = number("PopPort");
    // Example: a stored PopPort of 0 with TLS gives 995, and 70000 is outside 1 to 65535, so it
    // also gives 995; a stored 1100 is kept as it is.
    a.pop.port = popPort > 0 && popPort <= 65535 ? quint16(popPort) : usualPopPort(a.pop.security);
    a.pop.caFile = caFile;

    a.smtp.host = a.smtpServer.trimmed();
    a.smtp.security = securityFrom(number("SmtpSecurity"));
    const int smtpPort = number("SmtpPort");
    a.smtp.port =
        smtpPort > 0 && smtpPort <= 65535 ? quint16(smtpPort) : usualSmtpPort(a.smtp.security);
    a.smtp.caFile = caFile;
    return a;
}

} // namespace vumo
