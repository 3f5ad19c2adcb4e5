/*
 * Runs one mail session for the current account and, separately, a background check of every
 * dial-up account. start() checks the preconditions, asks about the OutBox and maybe for the
 * password, and then a chain of steps begins: one POP3 client examines the mailbox, spamFilter
 * marks messages whose Subject or From holds a configured rule, each match is shown for a pause,
 * and that same client deletes the marked messages. A second client then downloads everything and
 * files it through the store, and an SmtpClient may then send the OutBox through a filtered email
 * dataset. Steps are chained through later(), which drops callbacks once m_generation has moved
 * on. endRun bumps that generation, retires the clients, restores the email view and clears the
 * account.
 */
#include "mail/retrieval.h"

#include "core/dataset.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/timers.h"
#include "mail/cipher.h"
#include "mail/dialup.h"
#include "mail/message.h"
#include "mail/smtpclient.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <QInputDialog>
#include <QLineEdit>
#include <QProxyStyle>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace vumo
{

namespace
{

// Category names given to the store and used as the OutBox filter value of MailCategory.
const QString kOutBox = QStringLiteral("OutBox");
const QString kSent = QStringLiteral("Sent");
// How many consecutive settings lines spamRules reads for each rule list.
constexpr int MaxSpamLines = 50;

void ensureGMime()
{
    // A function-local static runs g_mime_init on the first call only, and the language makes that
    // one-time start thread-safe.
    static const bool ready = [] {
        g_mime_init();
        return true;
    }();
    (void)ready;
}

// Encoded words (RFC 2047) to text; 8-bit text that is not UTF-8 is read in the user's
// charsets, as GMime does for every header.
QString decodeHeaderText(const QByteArray& raw)
{
    // Fast path without GMime. There is no "=?" marker, and the bytes survive a UTF-8 round trip
    // unchanged, so they are valid UTF-8. Invalid bytes would turn into U+FFFD and fail the
    // comparison.
    if (!raw.contains("=?") && QString::fromUtf8(raw).toUtf8() == raw)
        return QString::fromUtf8(raw);
    ensureGMime();
    // GMime returns a new buffer that g_free releases. If it returns null, the raw bytes are read
    // as Latin-1.
    char* decoded = g_mime_utils_header_decode_text(nullptr, raw.constData());
    const QString text = decoded ? QString::fromUtf8(decoded) : QString::fromLatin1(raw);
    g_free(decoded);
    return text;
}

// Returns -1 when the query fails or gives no row, so a caller testing <= 0 treats a failure like
// an empty table. The false argument asks for the connection without opening it.
qint64 countRows(const QString& connection, const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.prepare(sql);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// Makes a line edit mask its text with '*' instead of the style's own password character.
class StarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// The spam filter

QString headerValue(const QByteArray& header, const QByteArray& name)
{
    // Matching ignores case on both sides, so "SUBJECT: Hi" is found when "Subject" is asked for.
    const QByteArray wanted = name.toLower() + ':';
    QByteArray value;
    bool inside = false;
    // Splitting on LF and then chopping a trailing CR handles both CRLF and bare LF headers.
    for (QByteArray line : header.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break; // end of the header block
        // Only the first matching header counts: after its value, the first line that is not a
        // continuation ends the loop. "Subject: Big" followed by "  sale" gives " Big  sale",
        // trimmed to "Big  sale".
        const bool continuation = line.startsWith(' ') || line.startsWith('\t');
        if (inside) {
            if (!continuation)
                break;
            value += line; // unfolding keeps the white space of the continuation
            continue;
        }
        // A continuation line is never taken as a header start, so a folded line that happens to
        // begin " From:" is not matched.
        if (!continuation && line.size() >= wanted.size() &&
            line.left(wanted.size()).toLower() == wanted) {
            value = line.mid(wanted.size());
            inside = true;
        }
    }
    // trimmed() removes the space after the colon and any trailing space before encoded words are
    // decoded.
    return decodeHeaderText(value.trimmed());
}

QStringList spamRules(const Settings& settings, int firstLine)
{
    // Blank lines are skipped, so a rule list may have gaps, and the rules keep their settings
    // order.
    QStringList rules;
    for (int i = 0; i < MaxSpamLines; ++i) {
        const QString rule = settings.line(firstLine + i);
        if (!rule.isEmpty())
            rules.append(rule);
    }
    return rules;
}

SpamVerdict spamFilter(const QList<Pop3Client::Summary>& summaries, const QStringList& subjectRules,
                       const QStringList& addressRules)
{
    // Each matching rule adds its own SpamMatch, so one message can give several matches while
    // appearing once in marked. Matching is a case-sensitive substring test on the decoded header.
    // A Subject "Cheap pills" with rules "Cheap" and "pills" gives two matches and one marked
    // number.
    SpamVerdict verdict;
    for (const Pop3Client::Summary& s : summaries) {
        bool marked = false;
        const auto check = [&](const QString& text, const QStringList& rules,
                               SpamMatch::Kind kind) {
            for (const QString& rule : rules) {
                // An empty rule is contained in every text and would mark every message, so it is
                // skipped even when the caller did not filter blanks.
                if (!rule.isEmpty() && text.contains(rule, Qt::CaseSensitive)) {
                    verdict.matches.append({s.number, kind, rule});
                    marked = true;
                }
            }
        };
        check(headerValue(s.header, "Subject"), subjectRules, SpamMatch::Kind::Subject);
        check(headerValue(s.header, "From"), addressRules, SpamMatch::Kind::Address);
        if (marked && !verdict.marked.contains(s.number))
            verdict.marked.append(s.number);
    }
    // marked leaves in ascending order whatever the order of the summaries.
    std::sort(verdict.marked.begin(), verdict.marked.end());
    return verdict;
}

QString spamMatchText(const SpamMatch& match)
{
    // One status line per match, shown while the spam pause runs.
    return (match.kind == SpamMatch::Kind::Subject
                ? QStringLiteral("Deleting message with Subject containing:  ")
                : QStringLiteral("Deleting message from address containing:  ")) +
           match.rule;
}

std::optional<QString> askMailPassword(QWidget* parent)
{
    // Modal. Cancel gives nullopt, while an accepted empty field returns an empty string, which
    // start() treats like a cancel.
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("MailPasswordDialog"));
    dialog.setWindowTitle(QString());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(QStringLiteral("Enter mail password:"));
    dialog.setTextEchoMode(QLineEdit::Password);
    // The style is parented to the dialog so it is freed with it. QWidget::setStyle does not take
    // ownership.
    auto* star = new StarPasswordStyle;
    star->setParent(&dialog);
    // Only when the dialog's own line edit is found are the 255-character limit and the star mask
    // applied.
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        edit->setMaxLength(255);
        edit->setStyle(star);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

// ---------------------------------------------------------------------------------------
// The run

MailRetrieval::MailRetrieval(Context context, QObject* parent)
    : QObject(parent), m_ctx(std::move(context))
{
    // Single shot: each match stays on show for SpamPauseMs before nextSpamMatch moves to the
    // next.
    m_pause.setSingleShot(true);
    m_pause.setInterval(SpamPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &MailRetrieval::nextSpamMatch);
}

MailRetrieval::~MailRetrieval()
{
    // The tables and the shared message may be gone already: only the clients (children)
    // go, dropping their connections without QUIT, so nothing of an open session is
    // deleted on the server. The program cancels a run properly before it quits.
    m_running = false;
    m_pause.stop();
}

template <typename F> void MailRetrieval::later(F f)
{
    // The generation is captured now. If endRun runs before the event loop reaches the call, f is
    // dropped. For example, finished queues examined() under generation 4, cancel() raises it to
    // 5, and examined() never runs. The step itself runs after the emitting client's signal has
    // returned.
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation, f] {
        if (generation == m_generation)
            f();
    });
}

Pop3Client* MailRetrieval::newPop(const char* name)
{
    // Parented to this and listed in m_clients so endRun can retire it. m_account must already
    // hold the endpoint and credentials.
    auto* pop = new Pop3Client(this);
    pop->setObjectName(QLatin1String(name));
    pop->setEndpoint(m_account.pop);
    pop->setCredentials(m_account.popUser, m_account.popPassword);
    pop->setTimeout(m_timeoutMs);
    m_clients.append(pop);
    return pop;
}

void MailRetrieval::start()
{
    // Ignored while a run is going or when there is no accounts dataset.
    if (m_running || !m_ctx.accounts)
        return;
    QWidget* w = m_ctx.window;

    // Nothing to fetch from without an account.
    if (countRows(m_ctx.connection, QStringLiteral("SELECT COUNT(*) FROM mailaccts")) <= 0) {
        msg::message(w, QStringLiteral("There are no mail accounts\n entered in Setup ..."));
        return;
    }
    // The account.
    if (chooseAccount && !chooseAccount())
        return;
    // chooseAccount may be unset, and then the current account is used. With no current account
    // nothing starts.
    if (!m_ctx.accounts->hasCurrent())
        return;
    // A dial-up account needs a connection to the Internet.
    if (m_ctx.accounts->field(QStringLiteral("DialUp")).toBool() &&
        !(m_ctx.dialUp && m_ctx.dialUp->internetActive())) {
        msg::message(w, QStringLiteral("No dial up connection to Internet is active"));
        return;
    }
    // Without settings the messages are deleted after filing.
    m_leaveOnServer = m_ctx.settings && m_ctx.settings->yes(LeaveOnServerLine);
    // The OutBox, asked once.
    m_sendOutBox = false;
    // Asked before the run, so the reply decides what happens after the download even if that
    // takes long.
    if (m_ctx.store && m_ctx.store->messageCount(kOutBox) > 0) {
        m_sendOutBox =
            msg::show(w, msg::Kind::Confirmation, QStringLiteral("Send email in OutBox?"),
                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    // The page waits.
    m_running = true;
    m_phase = Phase::Idle;
    // From here on every exit goes through endRun, which sends pageEnabled(true) again.
    Q_EMIT pageEnabled(false);
    // The password: the stored one deciphered, or asked for and never kept.
    try {
        // fromCurrent throws CipherError when the stored password cannot be deciphered. The run
        // then ends before any connection.
        m_account = MailAccount::fromCurrent(*m_ctx.accounts, *m_ctx.settings);
    } catch (const CipherError& e) {
        msg::standardError(w, e.text());
        endRun();
        return;
    }
    if (m_account.popPassword.isEmpty()) {
        // An unset askPassword hook counts as a cancel, and so does an empty typed password.
        const std::optional<QString> typed = askPassword ? askPassword() : std::nullopt;
        if (!typed || typed->isEmpty()) {
            endRun();
            return;
        }
        // Kept only in m_account, which endRun resets.
        m_account.popPassword = *typed;
    }
    beginRun();
}

void MailRetrieval::beginRun()
{
    // Tag 1 marks the shared message as held by a run. The background check skips every account
    // while it is set, and endRun puts it back to 0.
    if (m_ctx.shared)
        m_ctx.shared->Tag = 1;
    examine();
}

void MailRetrieval::examine()
{
    m_phase = Phase::Examining;
    // Results of an earlier run are dropped before the new examine.
    m_summaries.clear();
    m_verdict = {};
    m_nextMatch = 0;
    Q_EMIT statusText(QStringLiteral("Checking for Messages ..."));
    // One client examines and then deletes the marked messages: it checks that a number
    // still names the message it examined before it deletes it.
    m_rmt = newPop("MlRmtPOP");
    connect(m_rmt, &Pop3Client::finished, this, [this] {
        // One finished signal serves both operations of this client, so m_phase tells which one
        // has ended. Summaries are copied only after the examine, because the later deleteMarked
        // replaces them with what it read again.
        if (m_phase == Phase::Examining) {
            m_summaries = m_rmt->summaries();
            later([this] { examined(); });
        } else if (m_phase == Phase::Deleting) {
            later([this] { download(); });
        }
    });
    // The exchange has ended by itself; the run ends with the error.
    connect(m_rmt, &Pop3Client::failed, this,
            [this](const QString& error) { later([this, error] { fail(error, false); }); });
    // A failure here goes only to the error dialog, not to the status line.
    m_rmt->examine();
}

void MailRetrieval::examined()
{
    // An empty mailbox skips the spam pass and the download and goes straight to the closing note
    // and the OutBox step.
    if (m_summaries.isEmpty()) {
        Q_EMIT statusText(QString());
        downloaded();
        return;
    }
    // The phase is set first because nextSpamMatch does nothing outside SpamPause.
    m_phase = Phase::SpamPause;
    Q_EMIT statusText(QStringLiteral("Examining Messages for Spam ..."));
    m_verdict = spamFilter(m_summaries, spamRules(*m_ctx.settings, SpamSubjectLine),
                           spamRules(*m_ctx.settings, SpamAddressLine));
    m_nextMatch = 0;
    nextSpamMatch();
}

void MailRetrieval::nextSpamMatch()
{
    // A pause timeout that fires after a cancel or a phase change does nothing.
    if (!m_running || m_phase != Phase::SpamPause)
        return;
    // The first match shows at once and each later one after a pause. Three matches show at 0, P
    // and 2P, and deleteMarked starts at 3P, where P is SpamPauseMs.
    if (m_nextMatch < m_verdict.matches.size()) {
        Q_EMIT statusText(spamMatchText(m_verdict.matches.at(m_nextMatch++)));
        m_pause.start(); // the window keeps working while the match is on show
        return;
    }
    deleteMarked();
}

void MailRetrieval::deleteMarked()
{
    // Only a mailbox with marked messages needs the second connection.
    if (m_verdict.marked.isEmpty()) {
        // With nothing marked the examining client stays idle until endRun retires it.
        download();
        return;
    }
    m_phase = Phase::Deleting;
    // The same client that examined is used, so it can leave out DELE for a number that now names
    // another message.
    m_rmt->deleteMarked(m_verdict.marked);
}

bool MailRetrieval::fileDownloaded(const QByteArray& bytes, QString* error)
{
    TmsMessage message;
    // The store files the message and returns its record number, or nullopt with a reason. Without
    // a store the result is false with an empty reason.
    message.loadFromBytes(bytes);
    QString why;
    const std::optional<qint64> num =
        m_ctx.store ? m_ctx.store->file(message, MailStore::receivedRecord(message), &why)
                    : std::nullopt;
    if (!num) {
        if (error)
            *error = why;
        return false;
    }
    // Emitted only after a successful file, with the new record number.
    Q_EMIT messageFiled(*num);
    return true;
}

void MailRetrieval::download()
{
    m_phase = Phase::Downloading;
    m_pop = newPop("MlmsPOP");
    connect(m_pop, &Pop3Client::opened, this,
            [this] { Q_EMIT statusText(QStringLiteral("Opening connection")); });
    connect(m_pop, &Pop3Client::retrieving, this, [this](int number, int count) {
        Q_EMIT statusText(QStringLiteral("Retrieving message %1 of %2").arg(number).arg(count));
    });
    connect(m_pop, &Pop3Client::progress, this,
            [this](int percent) { Q_EMIT progressChanged(percent); });
    connect(m_pop, &Pop3Client::closing, this,
            [this] { Q_EMIT statusText(QStringLiteral("Closing connection")); });
    connect(m_pop, &Pop3Client::closed, this, [this] {
        Q_EMIT statusText(QStringLiteral("Connection closed"));
        Q_EMIT progressChanged(0);
    });
    connect(m_pop, &Pop3Client::cancelled, this,
            [this] { Q_EMIT statusText(QStringLiteral("Canceled")); });
    connect(m_pop, &Pop3Client::finished, this, [this] { later([this] { downloaded(); }); });
    // A refused message or a lost connection ends the run with the error in the status line and a
    // dialog.
    connect(m_pop, &Pop3Client::failed, this, [this](const QString& error) {
        Q_EMIT statusText(error);
        later([this, error] { fail(error, true); });
    });
    // The server deletes a message (unless left there) only after the sink returned true,
    // that is after its file is synced and its record committed.
    m_pop->downloadAll(m_leaveOnServer, [this](int number, const QByteArray& bytes,
                                               QString* error) {
        // The reason is wrapped with the message number. Pop3Client then skips DELE for this
        // message, logs out and emits failed with this text.
        QString why;
        if (fileDownloaded(bytes, &why))
            return true;
        if (error)
            *error = QStringLiteral("Message %1 could not be stored and stays on the server.\n%2")
                         .arg(number)
                         .arg(why);
        return false;
    });
}

void MailRetrieval::downloaded()
{
    // The note is shown before the run check, so a cancel made while it was open ends the run
    // here.
    m_phase = Phase::Idle;
    msg::show(m_ctx.window, msg::Kind::Information,
              QStringLiteral("There are no (more) messages waiting"));
    if (!m_running)
        return;
    if (!m_sendOutBox) {
        endRun();
        return;
    }
    // The OutBox is sent through the email table itself, one message per connection.
    Dataset* email = m_ctx.email;
    // Filter, parameters and the filtered flag are saved for restoreEmailView. m_filterSaved makes
    // that restore happen once.
    m_savedFilter = email->filter();
    m_savedParams = email->filterParams();
    m_savedFiltered = email->filtered();
    m_filterSaved = true;
    // Only OutBox rows stay in the view, so its first row is the next message to send.
    email->setFilter(QStringLiteral("MailCategory = ?"), {kOutBox});
    email->setFiltered(true);
    m_phase = Phase::Sending;
    m_smtp = new SmtpClient(this);
    m_smtp->setObjectName(QStringLiteral("MlSMTP"));
    // Listed with the POP clients so endRun retires it the same way.
    m_clients.append(m_smtp.data());
    m_smtp->setEndpoint(m_account.smtp);
    // SMTP login is set only when the account asks for it.
    if (m_account.smtpLogin)
        m_smtp->setLogin(m_account.smtpUser, m_account.smtpPassword);
    m_smtp->setTimeout(m_timeoutMs);
    // The server name is copied into the lambda, because endRun clears m_account while the client
    // may still signal before it is disconnected.
    const QString server = m_account.smtpServer;
    connect(m_smtp, &SmtpClient::connecting, this,
            [this, server] { Q_EMIT statusText(QStringLiteral("Connecting to: ") + server); });
    connect(m_smtp, &SmtpClient::connected, this,
            [this] { Q_EMIT statusText(QStringLiteral("Preparing E-Mail....")); });
    connect(m_smtp, &SmtpClient::sendingMessage, this,
            [this] { Q_EMIT statusText(QStringLiteral("Sending message...")); });
    connect(m_smtp, &SmtpClient::progress, this,
            [this](int percent) { Q_EMIT progressChanged(percent); });
    connect(m_smtp, &SmtpClient::closing, this,
            [this] { Q_EMIT statusText(QStringLiteral("Closing connection")); });
    connect(m_smtp, &SmtpClient::closed, this, [this] {
        Q_EMIT statusText(QStringLiteral("Connection closed"));
        Q_EMIT progressChanged(0);
    });
    // One finished per message. outBoxSent moves that message and sends the next.
    connect(m_smtp, &SmtpClient::finished, this, [this] { later([this] { outBoxSent(); }); });
    connect(m_smtp, &SmtpClient::failed, this, [this](const QString& error) {
        Q_EMIT statusText(error);
        later([this, error] { fail(error, false); });
    });
    sendNextOutBox();
}

void MailRetrieval::sendNextOutBox()
{
    Dataset* email = m_ctx.email;
    // An empty view means the whole OutBox has gone. The run ends only if it was not ended while
    // the message was on show.
    if (!email->first()) {
        m_phase = Phase::Idle;
        msg::message(m_ctx.window, QStringLiteral("  E-Mail from OutBox has been sent!  "));
        if (m_running)
            endRun();
        return;
    }
    // Kept so outBoxSent can move exactly this record to Sent.
    m_sendingRecord = email->field(QStringLiteral("RecordNum")).toLongLong();
    QString error;
    if (!m_ctx.shared->loadFromFile(m_ctx.store->messagePath(m_sendingRecord), &error)) {
        fail(error, true);
        return;
    }
    // false means sending could not begin. The run ends and the message stays in the OutBox.
    if (!m_smtp->send(*m_ctx.shared, &error)) {
        Q_EMIT statusText(error);
        fail(error, false);
    }
}

void MailRetrieval::outBoxSent()
{
    // Sent now: the message goes to "Sent" with the time of sending and leaves the OutBox
    // view, which makes the next one current.
    QString error;
    // If the move fails the run ends, and the sent message stays in the OutBox.
    if (!m_ctx.store->moveMessage(m_sendingRecord, kSent, QDateTime::currentDateTime(), &error)) {
        fail(error, false);
        return;
    }
    m_ctx.email->refresh();
    Q_EMIT outBoxMessageSent(m_sendingRecord);
    // -1 means no OutBox message is in progress.
    m_sendingRecord = -1;
    sendNextOutBox();
}

void MailRetrieval::fail(const QString& error, bool inStatus)
{
    // Errors after a run has ended are dropped.
    if (!m_running)
        return;
    // The dialog can let other events run. If cancel or another path ends the run meanwhile, the
    // generation has moved and endRun is not called a second time.
    const quint64 generation = m_generation;
    if (inStatus)
        Q_EMIT statusText(error);
    msg::standardError(m_ctx.window, error);
    if (generation == m_generation && m_running)
        endRun();
}

void MailRetrieval::cancel()
{
    if (!m_running)
        return;
    // Stopped first so no further spam match is shown.
    m_pause.stop();
    // Logging out ends the sessions with QUIT: what was filed stays filed, and what the
    // server was told to delete on that connection is gone.
    for (Pop3Client* pop : {m_rmt.data(), m_pop.data()}) {
        // Either pointer may be null, since QPointer data() gives null for an unset or deleted
        // client. Only busy clients get a QUIT.
        if (pop && pop->isBusy())
            pop->cancel();
    }
    if (m_smtp && m_smtp->isBusy())
        m_smtp->cancel();
    endRun();
}

void MailRetrieval::restoreEmailView()
{
    if (!m_filterSaved)
        return;
    Dataset* email = m_ctx.email;
    // A pending edit is dropped before the filter changes. Then filter, flag and refresh are
    // applied in that order.
    if (email->isEditing())
        email->cancel();
    email->setFilter(m_savedFilter, m_savedParams);
    email->setFiltered(m_savedFiltered);
    email->refresh();
    m_filterSaved = false;
}

void MailRetrieval::endRun()
{
    // Raised first, so every step still queued through later() is dropped.
    ++m_generation;
    m_pause.stop();
    // Clients of an ended run say nothing more to it. They are freed a while later, so a
    // QUIT just written still leaves before the socket goes.
    for (const QPointer<QObject>& client : std::as_const(m_clients)) {
        if (!client)
            continue;
        disconnect(client, nullptr, this, nullptr);
        // The timer uses the client as its context, so it goes away with the client if that is
        // deleted sooner.
        QTimer::singleShot(RetireMs, client, &QObject::deleteLater);
    }
    m_clients.clear();
    // Cleared so cancel() and the phase handlers never reach a retired client.
    m_rmt = nullptr;
    m_pop = nullptr;
    m_smtp = nullptr;
    restoreEmailView();
    m_account = MailAccount(); // the password goes with the run
    m_summaries.clear();
    m_verdict = {};
    m_phase = Phase::Idle;
    if (m_ctx.shared)
        m_ctx.shared->Tag = 0;
    // Cleared before the signals, so a slot on runEnded can call start() again.
    m_running = false;
    Q_EMIT statusText(QString());
    Q_EMIT progressChanged(0);
    Q_EMIT pageEnabled(true);
    Q_EMIT runEnded();
}

// ---------------------------------------------------------------------------------------
// The background check

void MailRetrieval::checkMail(QTimer* timer)
{
    // Only one check at a time, and only while dial-up Internet is active. The timer stays stopped
    // until endCheck.
    if (m_checking)
        return;
    if (!m_ctx.dialUp || !m_ctx.dialUp->internetActive())
        return;
    m_checkTimer = timer;
    if (timer)
        timer->stop();
    m_checking = true;
    m_checkResults.clear();
    // A separate Dataset on mailaccts walks the rows, so the cursor of m_ctx.accounts does not
    // move.
    m_checkAccounts = std::make_unique<Dataset>(QSqlDatabase::database(m_ctx.connection, false),
                                                QStringLiteral("mailaccts"));
    m_checkAccounts->open();
    m_checkRow = 0;
    checkNextAccount();
}

void MailRetrieval::checkNextAccount()
{
    Dataset* accounts = m_checkAccounts.get();
    // Accounts are visited one at a time: after starting an examine the loop returns, and finished
    // or failed queue the next row. An account is skipped when it is not dial-up, has no stored
    // password (nothing is asked here), or a run holds the shared message.
    while (m_checkRow < accounts->rowCount()) {
        accounts->moveTo(m_checkRow++);
        if (!accounts->field(QStringLiteral("DialUp")).toBool() ||
            accounts->text(QStringLiteral("PopPassword")).isEmpty() ||
            (m_ctx.shared && m_ctx.shared->Tag == 1))
            continue;
        const QString label = accounts->text(QStringLiteral("PopUserName")) + QLatin1Char('@') +
                              accounts->text(QStringLiteral("PopServer"));
        MailAccount account;
        try {
            account =
                MailAccount::fromCurrent(*accounts, *m_ctx.settings, MailAccount::Use::Receive);
        } catch (const CipherError&) {
            m_checkResults.append(label + QStringLiteral(" - Could not connect to server!"));
            continue;
        }
        auto* pop = new Pop3Client(this);
        m_checkPop = pop;
        pop->setObjectName(QStringLiteral("MlRmtPOP"));
        pop->setEndpoint(account.pop);
        pop->setCredentials(account.popUser, account.popPassword);
        pop->setTimeout(m_timeoutMs);
        connect(pop, &Pop3Client::finished, this, [this, pop, label] {
            // The summaries count equals the message count, and an account with none is not
            // listed.
            const int count = int(pop->summaries().size());
            if (count > 0)
                m_checkResults.append(label + QStringLiteral("  -  ") + QString::number(count) +
                                      QStringLiteral(" message(s)"));
            disconnect(pop, nullptr, this, nullptr);
            pop->deleteLater();
            // Queued, so the next account starts after this client's signal has returned.
            QTimer::singleShot(0, this, &MailRetrieval::checkNextAccount);
        });
        connect(pop, &Pop3Client::failed, this, [this, pop, label] {
            m_checkResults.append(label + QStringLiteral(" - Could not connect to server!"));
            disconnect(pop, nullptr, this, nullptr);
            pop->deleteLater();
            QTimer::singleShot(0, this, &MailRetrieval::checkNextAccount);
        });
        pop->examine();
        return;
    }
    // Reached when the rows run out, including when every account was skipped.
    endCheck();
}

void MailRetrieval::endCheck()
{
    m_checkAccounts.reset();
    // A dialog appears only when some account had mail or failed. The timer stopped by checkMail
    // is then handed to enableTimer.
    if (!m_checkResults.isEmpty())
        msg::message(m_ctx.window, QStringLiteral("You have mail on the following server(s)\n\n") +
                                       m_checkResults.join(QLatin1Char('\n')));
    m_checkResults.clear();
    m_checking = false;
    if (m_checkTimer)
        enableTimer(m_checkTimer);
    Q_EMIT checkEnded();
}

} // namespace vumo
