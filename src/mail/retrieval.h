// "Get email": fetching one account's waiting mail into InBox with the spam filter, then
// sending the OutBox; and the background look for waiting mail. The run is a state
// machine on the caller's thread driving the POP3 and SMTP clients: every step returns to
// the event loop, so the window stays responsive and Cancel works at any point.
#pragma once

#include "mail/mailaccount.h"
#include "mail/mailstore.h"
#include "mail/pop3client.h"

#include <functional>
#include <memory>
#include <optional>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QWidget;

namespace vumo
{

class Dataset;
class DialUp;
class Settings;
class SmtpClient;
class TmsMessage;

// ---------------------------------------------------------------------------------------
// The spam filter

// The value of the first header of that name in a header block (name compared without
// letter case), continuation lines joined, encoded words decoded. Empty when missing.
QString headerValue(const QByteArray& header, const QByteArray& name);

// The rules of one spam list: settings lines first .. first + 49, empty lines left out.
QStringList spamRules(const Settings& settings, int firstLine);

struct SpamMatch {
    enum class Kind { Subject, Address };
    int number = 0; // the message's number on the server
    Kind kind = Kind::Subject;
    QString rule;
    bool operator==(const SpamMatch&) const = default;
};

struct SpamVerdict {
    QList<SpamMatch> matches; // every match, in server order, subject rules before address rules
    QList<int> marked;        // the numbers to delete, each once, ascending
};

// A rule matches when it occurs in the Subject (subject rules) or in the whole From value,
// display name included (address rules): exact substring, letter case significant. An
// empty rule never matches.
SpamVerdict spamFilter(const QList<Pop3Client::Summary>& summaries, const QStringList& subjectRules,
                       const QStringList& addressRules);

// What the status panel shows for a match.
QString spamMatchText(const SpamMatch& match);

// ---------------------------------------------------------------------------------------
// The run

class MailRetrieval : public QObject
{
    Q_OBJECT
public:
    static constexpr int SpamPauseMs = 500;
    static constexpr int RetireMs = 10000;
    static constexpr int LeaveOnServerLine = 26;
    static constexpr int SpamSubjectLine = 50;
    static constexpr int SpamAddressLine = 100;

    struct Context {
        // The connection of the tables, by name: the store itself is closed by its owner.
        QString connection;
        Dataset* accounts = nullptr;  // MlAcctTbl: its current record is the chosen account
        Dataset* email = nullptr;     // EmailTbl: the OutBox run filters and moves its records
        Settings* settings = nullptr; // Leave On Server, the spam lists, the cipher key
        MailStore* store = nullptr;   // files every downloaded message
        TmsMessage* shared = nullptr; // MlmsMsg: its Tag, and the OutBox message being sent
        DialUp* dialUp = nullptr;     // MlagRas1
        QWidget* window = nullptr;    // parent of the boxes and dialogs
    };

    // Where a run is.
    enum class Phase {
        Idle,
        Examining,   // MlRmtPOP reads the waiting messages' headers
        SpamPause,   // a spam match is shown; the next step waits for the pause timer
        Deleting,    // MlRmtPOP deletes the marked messages (second connection)
        Downloading, // MlmsPOP downloads and files
        Sending,     // MlSMTP sends the OutBox
    };

    explicit MailRetrieval(Context context, QObject* parent = nullptr);
    ~MailRetrieval() override;

    // The account choice: true on OK with the chosen account current in the accounts
    // table. Unset: the current account is taken.
    std::function<bool()> chooseAccount;
    // The prompt for a password that is not stored: nothing on Cancel. Unset: Cancel.
    std::function<std::optional<QString>()> askPassword;

    // Time-out of every server exchange (MailTimeoutMs unless set).
    void setTimeout(int ms) { m_timeoutMs = ms; }

    // "Get email" (MlBtnGetNewMailClick): the questions, then the run, which goes on
    // asynchronously and ends with runEnded().
    void start();
    // MlBtnCancelClick: logs out of the open connections and restores the page.
    void cancel();
    bool isRunning() const { return m_running; }
    Phase phase() const { return m_phase; }

    // TimerCkMailTimer: examines every dial-up account with a stored password while a
    // dial-up connection is up and reports the accounts that have mail. The timer is
    // stopped while the check runs and started again at its end (checkEnded()).
    void checkMail(QTimer* timer);
    bool isChecking() const { return m_checking; }

Q_SIGNALS:
    // The page's tree, list and "Get email" are disabled (and Cancel shown) while false.
    void pageEnabled(bool enabled);
    void statusText(const QString& text);     // first status panel
    void progressChanged(int percent);        // progress bar
    void messageFiled(qint64 recordNum);      // a downloaded message is in InBox
    void outBoxMessageSent(qint64 recordNum); // moved to Sent
    void runEnded();                          // every outcome, after the page is restored
    void checkEnded();

private:
    void beginRun();
    void examine();
    void examined();
    void nextSpamMatch();
    void deleteMarked();
    void download();
    void downloaded();
    void sendNextOutBox();
    void outBoxSent();
    void fail(const QString& error, bool inStatus);
    void endRun();
    void restoreEmailView();
    bool fileDownloaded(const QByteArray& bytes, QString* error);
    Pop3Client* newPop(const char* name);
    template <typename F> void later(F f);

    void checkNextAccount();
    void endCheck();

    Context m_ctx;
    int m_timeoutMs = MailTimeoutMs;
    bool m_running = false;
    Phase m_phase = Phase::Idle;
    quint64 m_generation = 0; // bumped at every end: late steps of an ended run do nothing

    // One run.
    MailAccount m_account;
    bool m_leaveOnServer = false;
    bool m_sendOutBox = false;
    QList<Pop3Client::Summary> m_summaries;
    SpamVerdict m_verdict;
    int m_nextMatch = 0;
    QTimer m_pause;
    QPointer<Pop3Client> m_rmt;         // MlRmtPOP
    QPointer<Pop3Client> m_pop;         // MlmsPOP
    QPointer<SmtpClient> m_smtp;        // MlSMTP
    QList<QPointer<QObject>> m_clients; // every client of the run, freed at its end
    bool m_filterSaved = false;
    QString m_savedFilter;
    QVariantList m_savedParams;
    bool m_savedFiltered = false;
    qint64 m_sendingRecord = -1;

    // The background check.
    bool m_checking = false;
    QPointer<QTimer> m_checkTimer;
    QPointer<Pop3Client> m_checkPop;
    std::unique_ptr<Dataset> m_checkAccounts; // a private instance: the shared one stays put
    int m_checkRow = 0;
    QStringList m_checkResults;
};

// The prompt of a run whose account has no stored password: no caption, "Enter mail
// password:", the entry masked with "*", up to 255 characters.
std::optional<QString> askMailPassword(QWidget* parent);

} // namespace vumo
