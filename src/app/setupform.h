// The settings dialog. It lives for the whole run, hidden between uses, and shows the
// settings lines as controls: every control writes its line as soon as it changes, OK
// stores the lines, Cancel returns them to the stored text.
#pragma once

#include "core/gradientform.h"

#include <functional>
#include <QList>
#include <QPair>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QStyle;
class QTabWidget;
class QTimer;

namespace vumo
{

class Dataset;
class Settings;

// What the dialog needs from the rest of the program.
struct SetupContext {
    Settings* settings = nullptr;
    // The program folder; SigFiles/ and Docs/ are found below it.
    QString programFolder;
    // The data module's timers; their intervals follow the backup and check-mail lists.
    QTimer* backupTimer = nullptr;
    QTimer* checkMailTimer = nullptr;
    // Number of mail accounts, for the count label.
    std::function<int()> accountCount;
    // Item index of the main window's language list (chooses the spam warning text).
    // Without it the stored language line is used.
    std::function<int()> mainLanguageIndex;
};

class TSetupForm : public TGradientForm
{
    Q_OBJECT
public:
    // Returns the chosen file, or empty on Cancel.
    using FilePicker = std::function<QString(QWidget* parent, const QString& caption,
                                             const QString& folder, const QString& filter)>;
    // Returns the chosen folder, or empty on Cancel.
    using FolderPicker =
        std::function<QString(QWidget* parent, const QString& caption, const QString& folder)>;

    static constexpr int MaxSpamLines = 50;
    static constexpr int SpamSubjectLine = 50;
    static constexpr int SpamAddressLine = 100;

    // Writes the defaults of empty font and interval lines, reports number lines that hold
    // no number, and sets both timers' intervals. The controls are built when first needed.
    explicit TSetupForm(SetupContext context, QWidget* parent = nullptr);
    // Builds the controls and loads them from the lines, the first time only.
    void ensureBuilt();
    bool isBuilt() const { return m_built; }

    // Shows the dialog modally. OK stores every line written since it opened, Cancel
    // discards them. Returns QDialog::Accepted or QDialog::Rejected.
    int openDialog();

    // Fills every control from the lines; runs each time the dialog is shown. Empty
    // font and interval lines get their defaults written. A number line that does not
    // hold a number is reported in the standard error box when reportErrors is set.
    void loadControls(bool reportErrors = true);

    // Shows the current number of mail accounts in the count label.
    void updateAccountCount();

    // The spam warning for an item index of the language list; empty for any other index.
    static QString spamWarning(int languageIndex);

    // Replace the file and folder dialogs (tests answer them without a modal loop).
    void setFilePicker(FilePicker picker) { m_filePicker = std::move(picker); }
    void setFolderPicker(FolderPicker picker) { m_folderPicker = std::move(picker); }

    // The mail accounts shown on the Email tab. filterOff switches off any filter on the
    // table; it runs each time the dialog is shown. Installs the table's before-post hook
    // (the password is enciphered there) and keeps the count label up to date.
    void attachAccounts(Dataset* accounts, std::function<void()> filterOff);
    // Enciphers the POP password the user changed in the current account's panel and the
    // SMTP password changed below the grid; a password that cannot be stored stops the post.
    bool MlAcctTblBeforePost(Dataset& accounts);

    void reject() override;

Q_SIGNALS:
    // "Remember Passphrase" was cleared: a passphrase remembered for this run is to go.
    void rememberPassphraseCleared();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareLines();
    void attachAccountControls();
    void buildUserTab(QWidget* page);
    void buildEmailTab(QWidget* page);
    void buildEmail2Tab(QWidget* page);
    void buildSpamTab(QWidget* page);
    void buildSecurityTab(QWidget* page);

    QLineEdit* lineEdit(const char* name, int line);
    QLineEdit* pickerEdit(const char* name, int line, bool readOnly);
    QComboBox* indexList(const char* name, const QStringList& items, int line);
    QCheckBox* checkBox(const char* name, const QString& caption);
    QPlainTextEdit* spamMemo(const char* name);

    void loadIndex(QComboBox* box, int line, bool reportErrors);
    void loadSignatures();
    void loadSpamMemo(QPlainTextEdit* memo, int firstLine);
    void spamMemoChange(QPlainTextEdit* memo);
    void saveSpamMemo(QPlainTextEdit* memo);
    void saveModifiedSpamMemos();
    void setTimerFromLine(QTimer* timer, int line, int (*intervalMs)(int));
    void pick(QLineEdit* field);
    QString folder(const QString& relative) const;

    // One panel of the account grid: a stored account (row >= 0) or the one being added.
    struct AccountPanel {
        QFrame* frame = nullptr;
        int row = -1;
        QList<QPair<QLineEdit*, QString>> edits;
        QLineEdit* smtpServer = nullptr;
        QLineEdit* password = nullptr;
        QList<QPair<QCheckBox*, QString>> boxes;
    };
    void rebuildAccountPanels();
    void styleAccountPanels();
    AccountPanel* currentAccountPanel();
    void setAccountBrowsing(bool browsing);
    bool accountGridKey(QKeyEvent* event);
    void accountPanelClicked(int row);
    QStyle* starStyle();

    // The connection choices of the current account, edited below the grid.
    QGroupBox* buildConnectionBox();
    // Shows the current account's choices; unless forced, only when another record (or
    // the same one in another state) became current, so typing is never overwritten.
    void loadConnection(bool force);
    void setConnectionEnabled();
    void connectionSecurityChanged(bool pop, int index);
    void connectionPortChanged(bool pop, int port);
    void CkBxSmtpLoginClick(bool checked);
    void BtnCaFileClick();

    void BtnAddClick();
    void BtnDeleteClick();
    void BtnEditClick();
    void BtnOKClick();
    void BtnCancelClick();
    void DBCtrlGrid1KeyDown(QKeyEvent* event);

    // Opens the font dialog for the document font: name and size only.
    void BtnFontClick();
    void SetupOkBtnClick();
    void SetupCancelBtnClick();
    void CmBxBackupChange(int index);
    void CmBxCkMailChange(int index);
    void CkBxRememberPassClick(bool checked);

    SetupContext m_ctx;
    bool m_sized = false;
    bool m_built = false;
    FilePicker m_filePicker;
    FolderPicker m_folderPicker;
    bool m_loading = false;
    bool m_takingBack = false;
    bool m_subjectsModified = false;
    bool m_addressesModified = false;

    QTabWidget* m_pages = nullptr;
    // User
    QLineEdit* m_coverPage = nullptr;
    QComboBox* m_port = nullptr;
    QComboBox* m_dialType = nullptr;
    QComboBox* m_backup = nullptr;
    QComboBox* m_language = nullptr;
    QPushButton* m_fontBtn = nullptr;
    QLabel* m_fontName = nullptr;
    QLabel* m_fontSize = nullptr;
    // Email
    QLabel* m_acctCount = nullptr;
    QScrollArea* m_acctGrid = nullptr;
    QWidget* m_acctPanelsHost = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnEdit = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
    Dataset* m_accounts = nullptr;
    std::function<void()> m_accountFilterOff;
    QList<AccountPanel> m_accountPanels;
    QStyle* m_starStyle = nullptr;
    struct ConnectionControls {
        QGroupBox* group = nullptr;
        QComboBox* popSecurity = nullptr;
        QSpinBox* popPort = nullptr;
        QComboBox* smtpSecurity = nullptr;
        QSpinBox* smtpPort = nullptr;
        QCheckBox* smtpLogin = nullptr;
        QLineEdit* smtpPassword = nullptr;
        QLineEdit* caFile = nullptr;
        QPushButton* caFileBrowse = nullptr;
    } m_conn;
    QString m_connShown; // the record the connection controls show: state and row id
    bool m_loadingConnection = false;
    // Email -2
    QCheckBox* m_leaveOnServer = nullptr;
    QCheckBox* m_fullHeaders = nullptr;
    QCheckBox* m_quoteReply = nullptr;
    QComboBox* m_ckMail = nullptr;
    QComboBox* m_signature = nullptr;
    // Spam Filter
    QPlainTextEdit* m_spamSubjects = nullptr;
    QPlainTextEdit* m_spamAddresses = nullptr;
    QLabel* m_spamWarning = nullptr;
    // Security
    QLineEdit* m_pgpExe = nullptr;
    QLineEdit* m_pgpPubRing = nullptr;
    QLineEdit* m_pgpSecRing = nullptr;
    QLineEdit* m_tempDir = nullptr;
    QLineEdit* m_mixExe = nullptr;
    QCheckBox* m_dosBox = nullptr;
    QCheckBox* m_rememberPass = nullptr;
    QCheckBox* m_hidePass = nullptr;
    // Line edits and the line each shows.
    QList<QPair<QLineEdit*, int>> m_edits;
};

} // namespace vumo
