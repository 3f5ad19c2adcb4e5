// One mail account as the transfer code uses it: the current record of the accounts table
// with its stored passwords deciphered and its servers' connection choices.
#pragma once

#include "mail/transport.h"

#include <QString>

namespace vumo
{

class Dataset;
class Settings;

struct MailAccount {
    QString popServer, popUser, popPassword; // password deciphered; empty when not stored
    QString smtpServer, smtpUser, smtpPassword;
    bool dialUp = false;
    bool returnAddress = false;
    bool smtpLogin = false;
    ServerEndpoint pop;  // host = popServer without surrounding blanks
    ServerEndpoint smtp; // host = smtpServer without surrounding blanks

    // Which stored passwords an operation needs deciphered (the others stay empty), so a
    // damaged POP password does not stop sending, nor a damaged SMTP one receiving.
    enum class Use { Receive, Send, Both };
    // The accounts table's current record. Throws CipherError when a needed stored password
    // is not an even run of hexadecimal digits.
    static MailAccount fromCurrent(const Dataset& accounts, const Settings& settings,
                                   Use use = Use::Both);

    // Both servers' names are filled (the account choice dialogs list only these).
    bool canReceive() const { return !popServer.isEmpty() && !popUser.isEmpty(); }
    bool canSend() const { return !smtpServer.isEmpty() && !smtpUser.isEmpty(); }

    // The value stored in PopSecurity / SmtpSecurity (0 plain, 1 STLS/STARTTLS, 2 TLS);
    // anything else reads as TLS, so a damaged value never drops the encryption.
    static MailSecurity securityFrom(int stored);
    static int storedSecurity(MailSecurity security) { return int(security); }
    // The usual port of each choice: POP3 110 (plain, STLS) and 995 (TLS); SMTP 25
    // (plain), 587 (STARTTLS) and 465 (TLS). A stored port of 0 means this one.
    static quint16 usualPopPort(MailSecurity security);
    static quint16 usualSmtpPort(MailSecurity security);

    // Longest SMTP password the SmtpPassword field holds once enciphered (app passwords
    // run to 32 characters).
    static constexpr int MaxSmtpPasswordLength = 64;
    // Why a typed SMTP password cannot be stored, or empty when it can.
    static QString smtpPasswordProblem(const QString& password);
};

} // namespace vumo
