// The "Send Email" dialog: sends the current document (or forwards the message on display)
// by SMTP and files a copy in "Sent", or files it in "OutBox" for the next "Get email"; and
// the mail commands around it: Reply, Forward and the message made from the clipboard.
#pragma once

#include "core/gradientform.h"
#include "mail/compose.h"
#include "mail/mailaccount.h"

#include <functional>
#include <optional>
#include <QHash>
#include <QObject>
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
class QTextEdit;
class QToolButton;

namespace vumo
{

class Dataset;
class Documents;
class GridLink;
class MailStore;
class Settings;
class SmtpClient;
class TmsMessage;

// The desktop's dialogs as the mail commands use them; tests replace them.
struct MailSendDesktop {
    // Files to attach (several at a time); empty when cancelled.
    std::function<QStringList(QWidget*)> chooseFiles;
    // The name of the zip archive of the attachments; nothing when cancelled.
    std::function<std::optional<QString>(QWidget*)> zipName;
    // The SMTP password of an account that logs in without a stored one; nothing when
    // cancelled.
    std::function<std::optional<QString>(QWidget*, const QString& prompt)> smtpPassword;
    // The clipboard's text for the Add Email dialog's "Paste"; the system clipboard unless
    // set.
    std::function<void(QTextEdit*)> paste;

    static MailSendDesktop& instance();
    // Back to the real dialogs.
    static void reset();
};

// What the mail commands work on; all owned elsewhere and living for the whole run.
struct MailSendParts {
    QWidget* window = nullptr;    // the main window: owner of dialogs and boxes
    QString programFolder;        // ends with "/"
    Settings* settings = nullptr; // lines 13, 14 and 28
    Dataset* accounts = nullptr;  // mailaccts: its current record is the account
    Dataset* contacts = nullptr;  // the shared contacts table
    Dataset* email = nullptr;     // the email table: the message on display
    MailStore* store = nullptr;   // files every new message
    TmsMessage* shared = nullptr; // MlmsMsg: its Tag, and the message on display
    // The attachments of the message on display; when unset, those of the shared message
    // (which "Get email" reloads while it sends the OutBox).
    std::function<QList<MailAttachment>()> shownAttachments;
    Documents* documents = nullptr; // the current document and the scratch editor
    // The text on the Email page's viewer (MlRichEdit).
    std::function<QString()> viewerText;
    // True while a dial-up connection with an Internet address is up.
    std::function<bool()> internetActive;
    // Switches the account table's "can send" filter on.
    std::function<void()> filterSendingAccounts;
    // Switches the contact table's "has an e-mail address" filter on or off.
    std::function<void(bool on)> filterContactsWithEmail;
    // Brings the Words page forward (Reply).
    std::function<void()> showWordsPage;
    // Runs after a message was filed, with its folder, so the Email page can show it.
    std::function<void(const QString& folder)> mailFiled;
};

class TMailSendForm : public TGradientForm
{
    Q_OBJECT
public:
    enum class Mode { Document, Forward };

    TMailSendForm(const MailSendParts& parts, Mode mode, const ReplyState& reply,
                  QWidget* parent = nullptr);
    ~TMailSendForm() override;

    Mode mode() const { return m_mode; }
    bool isSending() const { return m_sending; }
    SmtpClient* smtp() const { return m_smtp; }
    // The message built by the last Send or OutBox.
    const TmsMessage& outgoing() const { return m_outgoing; }

    // Handlers.
    void GridMlAcctCellClick();
    void CmBxFromExit();
    void BtnDelFromClick();
    void MlSendEditToChange(const QString& text);
    void MlSendBtnSrchCbClick();
    void MlSendBtnSrchCb2Click();
    void MlSendListBoxCcDblClick();
    void MlSendBtnAttachFilesClick();
    // Adds the files as the open dialog would (duplicates are refused with a message).
    void addAttachments(const QStringList& paths);
    void MlSendListBoxAttachedFilesDblClick();
    void CkBxZipAtchsClick(bool checked);
    void MlSendBtnOkClick();
    void BtnOutBoxClick();
    void MlSendBtnCancelClick();
    void MlSendBtnExitClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<MailAttachment> forwardedAttachments() const;
    void FormCreate();
    void FormShow();
    void buildUi();
    void removeCopy(int row);
    void removeAttachment(int row);
    void updateCcCount();
    void updateAttachmentCount();
    // Send step 4: false (after the message) when there is no sender address to use.
    bool returnAddressOk();
    void setBusy(bool busy);
    // Builds the outgoing message; false when the operation ends (the zip name was
    // cancelled: closeAfter set) or a file could not be read (message shown).
    bool buildMessage(bool* closeAfter);
    void sendFinished();
    void sendFailed(const QString& error);
    void sendCancelled();
    void endSend();
    void setStatus(const QString& text);

    MailSendParts m_parts;
    Mode m_mode;
    ReplyState m_reply;
    TmsMessage m_outgoing;
    SmtpClient* m_smtp;
    QString m_server;
    bool m_sending = false;
    bool m_shown = false;
    QHash<QWidget*, bool> m_enabledBefore;

    QComboBox* CmBxFrom;
    QPushButton* BtnDelFrom;
    QTableView* GridMlAcct;
    GridLink* m_accountLink;
    QLineEdit* MlSendEditTo;
    QToolButton* MlSendBtnSrchCb;
    QListWidget* MlSendListBoxCc;
    QLabel* LabelCcCount;
    QRadioButton* MlSendRdBtnCc;
    QRadioButton* MlSendRdBtnBcc;
    QToolButton* MlSendBtnSrchCb2;
    QLineEdit* MlSendEditSubject;
    QListWidget* MlSendListBoxAttachedFiles;
    QLabel* LabelAtchFileCount;
    QToolButton* MlSendBtnAttachFiles;
    QCheckBox* CkBxZipAtchs;
    QLabel* LblZipPassword;
    QLineEdit* EditZipPassword;
    QComboBox* CmBxSigfile;
    QPushButton* MlSendBtnOk;
    QPushButton* BtnOutBox;
    QPushButton* MlSendBtnCancel;
    QPushButton* MlSendBtnExit;
    QStatusBar* MlSendStatusBar;
    QLabel* MlSendStatText;
    QProgressBar* MlSendProgressBar;
};

// The mail commands of the Words and Email pages: "Email this document", Forward, Reply
// and "Create an email from Clipboard". It keeps the reply state for the whole run.
class MailSend : public QObject
{
    Q_OBJECT
public:
    explicit MailSend(const MailSendParts& parts, QObject* parent = nullptr);

    MailSendParts& parts() { return m_parts; }
    const ReplyState& replyState() const { return m_reply; }
    // The send dialog while it is shown.
    TMailSendForm* sendForm() const { return m_form; }

    void WpBtnFileEmailClick();
    void MlBtnFwdClick();
    void MlBtnReplyClick();
    void BtnAddEmailClick();

private:
    void openSendForm(TMailSendForm::Mode mode);

    MailSendParts m_parts;
    ReplyState m_reply;
    QPointer<TMailSendForm> m_form;
};

} // namespace vumo
