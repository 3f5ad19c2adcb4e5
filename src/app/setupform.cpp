/*
 * A modal setup dialog that edits a numbered settings record and a table of mail accounts. The
 * constructor only fills default lines, reports non-numeric index lines and sets the backup and
 * check-mail timers; ensureBuilt creates the widgets on the first show or openDialog. Each control
 * writes its line into the record as soon as it changes, but not while m_loading is set, so
 * loadControls can fill the controls without writing anything back. OK posts the record and Cancel
 * drops it and reloads the controls. Accounts come from a Dataset handed to attachAccounts and are
 * shown as one panel per row plus a connection group for the current row; the Add, Edit, OK and
 * Cancel buttons drive the dataset's insert and edit states, and passwords are enciphered in the
 * before-post hook.
 */
#include "app/setupform.h"

#include "core/dataset.h"
#include "core/glyphs.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/timers.h"
#include "mail/cipher.h"
#include "mail/mailaccount.h"
#include "words/fontform.h"

#include <array>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <tuple>

namespace vumo
{

namespace
{

// Line numbers of the settings record.
enum Line {
    // Each value is the index of a record line, and the numbers skip some values. Every control is
    // bound to its line through these names, so changing a value moves where that setting is read
    // and written.
    LnName = 0,
    LnAddress1 = 1,
    LnAddress2 = 2,
    LnAddress3 = 3,
    LnFontName = 4,
    LnFontSize = 5,
    LnPort = 6,
    LnDialType = 7,
    LnLanguage = 9,
    LnFaxSender = 10,
    LnFaxNumber = 11,
    LnCoverPage = 12,
    LnEmailAddress = 13,
    LnSignature = 14,
    LnBackup = 15,
    LnCkMail = 25,
    LnLeaveOnServer = 26,
    LnFullHeaders = 27,
    LnQuoteReply = 28,
    LnPgpExe = 32,
    LnPgpPubRing = 33,
    LnPgpSecRing = 34,
    LnTempDir = 35,
    LnPgpId = 36,
    LnDosBox = 37,
    LnRememberPass = 38,
    LnHidePass = 39,
    LnMixExe = 40,
};

// Height of one account panel; the grid shows three.
constexpr int AccountPanelHeight = 78;

// What new accounts start with: servers now want TLS and a login for sending.
constexpr MailSecurity NewAccountSecurity = MailSecurity::StartTls;

// Password edits show "*" for each character, whatever the platform style draws.
class StarPasswordStyle : public QProxyStyle
{
public:
    StarPasswordStyle() : QProxyStyle() {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        // Only the password-character hint is replaced; every other hint goes to the proxied
        // platform style. starStyle hands one shared instance to every password edit.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// Used by pick for both key-ring fields. This single filter offers no all-files choice.
const QString KeyRingFilter = QStringLiteral("Key rings (*.gpg *.kbx *.pgp)");

// The memo's lines as the user sees them: the empty line after a final line break is
// where the cursor can go, not a line of its own.
QStringList memoLines(const QPlainTextEdit* memo)
{
    // Example: "a\nb\n" splits into "a", "b" and "", and the trailing empty entry is dropped,
    // giving two lines. "a\n\nb" keeps its inner empty line and gives three. An empty memo splits
    // into one empty string, which is removed, giving no lines. split always returns at least one
    // element, so last() has something to read.
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The buddy lets the label's mnemonic move focus to the field. The label is created without a
// parent and gets one once it is added to a layout.
QLabel* label(const QString& text, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(text);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

} // namespace

TSetupForm::TSetupForm(SetupContext context, QWidget* parent)
    : TGradientForm(parent), m_ctx(std::move(context))
{
    // Every method dereferences settings without a check, so a context without one is a
    // precondition failure.
    Q_ASSERT(m_ctx.settings);
    setObjectName(QStringLiteral("SetupForm"));
    setCaption(QStringLiteral("  Vumo Office Setup"));
    setModal(true);
    // folder() joins names by plain concatenation, so the folder must end in a slash. Example:
    // "/opt/vumo" becomes "/opt/vumo/", and folder("SigFiles/") then gives "/opt/vumo/SigFiles/".
    if (!m_ctx.programFolder.isEmpty() && !m_ctx.programFolder.endsWith(QLatin1Char('/')))
        m_ctx.programFolder += QLatin1Char('/');

    // Both pickers are held as callables, and pick and BtnCaFileClick call through them instead of
    // calling QFileDialog directly. Both return an empty string when the user cancels the dialog.
    m_filePicker = [](QWidget* p, const QString& caption, const QString& dir,
                      const QString& filter) {
        return QFileDialog::getOpenFileName(p, caption, dir, filter);
    };
    m_folderPicker = [](QWidget* p, const QString& caption, const QString& dir) {
        return QFileDialog::getExistingDirectory(p, caption, dir);
    };

    // The lines are ready and the timers set at start; the controls come with the first
    // opening.
    prepareLines();
    // prepareLines runs first, so both timer lines hold at least "0" by now. setTimerFromLine
    // changes a timer only when its line parses and the mapped interval is not negative.
    setTimerFromLine(m_ctx.backupTimer, LnBackup, backupIntervalMs);
    setTimerFromLine(m_ctx.checkMailTimer, LnCkMail, checkMailIntervalMs);
}

void TSetupForm::prepareLines()
{
    // Defaults go only into empty lines, so stored values are kept. Each index line is then
    // converted once, so a non-numeric value is reported here and the later loadControls(false)
    // can stay silent.
    Settings& s = *m_ctx.settings;
    for (const auto& [line, value] :
         {std::pair{LnFontName, "Times New Roman"}, std::pair{LnFontSize, "12"},
          std::pair{LnBackup, "0"}, std::pair{LnCkMail, "0"}}) {
        if (s.line(line).isEmpty())
            s.setLine(line, QLatin1String(value));
    }
    // Each line is tried on its own, so one bad value does not stop the others from being checked.
    // The converted number is discarded; only the exception matters.
    for (int line : {LnPort, LnDialType, LnLanguage, LnBackup, LnCkMail}) {
        try {
            s.integer(line);
        } catch (const ConversionError& e) {
            msg::standardError(this, e.text());
        }
    }
}

void TSetupForm::ensureBuilt()
{
    // The flag is set before anything is built. Calls that arrive during the build, such as the
    // loadControls(false) at the end, which calls ensureBuilt itself, therefore return at once
    // instead of building twice.
    if (m_built)
        return;
    m_built = true;
    QWidget* client = clientArea();
    auto* outer = new QVBoxLayout(client);
    outer->setContentsMargins(6, 6, 6, 6);

    m_pages = new QTabWidget(client);
    m_pages->setObjectName(QStringLiteral("SetupPageControl"));
    // Pages are created and added in this order and then filled by position. The buildXTab calls
    // below must therefore use the same indexes as this list.
    const std::array<std::pair<const char*, const char*>, 5> tabs{{{"TabUser", "User"},
                                                                   {"TabEmail", "Email"},
                                                                   {"TabEmail2", "Email -2"},
                                                                   {"TabSpam", "Spam Filter"},
                                                                   {"TabSecurity", "Security"}}};
    std::array<QWidget*, 5> pages{};
    for (size_t i = 0; i < tabs.size(); ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QLatin1String(tabs[i].first));
        m_pages->addTab(pages[i], QLatin1String(tabs[i].second));
    }
    buildUserTab(pages[0]);
    buildEmailTab(pages[1]);
    buildEmail2Tab(pages[2]);
    buildSpamTab(pages[3]);
    buildSecurityTab(pages[4]);
    outer->addWidget(m_pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("SetupOkBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("SetupCancelBtn"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TSetupForm::SetupOkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TSetupForm::SetupCancelBtnClick);

    // Accounts attached before the first build could not be hooked up yet, because there were no
    // panels host, buttons or connection group. They are connected here, after buildEmailTab has
    // made those widgets.
    if (m_accounts)
        attachAccountControls();
    // The count label exists only from this point, so counts reported before the build are shown
    // now.
    updateAccountCount();
    // A line that holds no number was reported at start.
    loadControls(false);
}

// ---------------------------------------------------------------------------------------
// Building

QLineEdit* TSetupForm::lineEdit(const char* name, int line)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    // The pair in m_edits is how loadControls finds what to put in each edit. Text written by a
    // load is skipped through m_loading; anything else, typed or set by pick, goes straight to the
    // record.
    m_edits.append({e, line});
    connect(e, &QLineEdit::textChanged, this, [this, line](const QString& text) {
        if (!m_loading)
            m_ctx.settings->setLine(line, text);
    });
    return e;
}

QLineEdit* TSetupForm::pickerEdit(const char* name, int line, bool readOnly)
{
    // The event filter sends clicks, and keys on read-only fields, to pick. Read-only fields
    // change only through their picker, while an editable one also accepts typed text.
    QLineEdit* e = lineEdit(name, line);
    e->setReadOnly(readOnly);
    // A click on the field opens its picker.
    e->installEventFilter(this);
    return e;
}

QComboBox* TSetupForm::indexList(const char* name, const QStringList& items, int line)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    // The record stores the item's index as text, not its caption: choosing "Pulse" writes "1". An
    // index of -1, which loadIndex sets for a bad or out-of-range value, writes nothing.
    connect(box, &QComboBox::currentIndexChanged, this, [this, line](int index) {
        if (!m_loading && index >= 0)
            m_ctx.settings->setLine(line, QString::number(index));
    });
    return box;
}

QCheckBox* TSetupForm::checkBox(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPlainTextEdit* TSetupForm::spamMemo(const char* name)
{
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QLatin1String(name));
    // With no wrapping, each entry stays on one visual line. Tab moves focus instead of inserting
    // a tab, so leaving the memo by keyboard produces the FocusOut that saves it.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setTabChangesFocus(true);
    memo->installEventFilter(this);
    // textChanged also fires for an undo and for setPlainText, which is why spamMemoChange checks
    // m_loading and m_takingBack first.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { spamMemoChange(memo); });
    return memo;
}

void TSetupForm::buildUserTab(QWidget* page)
{
    auto* grid = new QGridLayout(page);

    auto* address = new QGroupBox(QStringLiteral("Return Address"));
    address->setObjectName(QStringLiteral("GrpBxReturnAddr"));
    auto* al = new QGridLayout(address);
    const std::array<std::tuple<const char*, const char*, int>, 4> addressEdits{{
        {"EdName", "Name", LnName},
        {"EdAddress1", "Address 1", LnAddress1},
        {"EdAddress2", "Address 2", LnAddress2},
        {"EdAddress3", "Address 3", LnAddress3},
    }};
    // Entry r goes in row r of the group, with its label in column 0 and its edit in column 1.
    for (int r = 0; r < int(addressEdits.size()); ++r) {
        const auto& [name, caption, line] = addressEdits[size_t(r)];
        QLineEdit* e = lineEdit(name, line);
        al->addWidget(label(QLatin1String(caption), e), r, 0);
        al->addWidget(e, r, 1);
    }

    auto* fax = new QGroupBox(QStringLiteral("Fax Station"));
    fax->setObjectName(QStringLiteral("GrpBxFaxStation"));
    auto* fl = new QGridLayout(fax);
    QLineEdit* sender = lineEdit("EdFaxSender", LnFaxSender);
    QLineEdit* number = lineEdit("EdFaxNumber", LnFaxNumber);
    // Read-only, so the cover page path comes only from pick, which starts in the program folder's
    // Docs folder.
    m_coverPage = pickerEdit("EdCoverPage", LnCoverPage, true);
    fl->addWidget(label(QStringLiteral("Sender"), sender), 0, 0);
    fl->addWidget(sender, 0, 1);
    fl->addWidget(label(QStringLiteral("Fax Number"), number), 1, 0);
    fl->addWidget(number, 1, 1);
    fl->addWidget(label(QStringLiteral("Cover Page"), m_coverPage), 2, 0);
    fl->addWidget(m_coverPage, 2, 1);
    fl->setRowStretch(3, 1);

    auto* modem = new QGroupBox(QStringLiteral("Modem"));
    modem->setObjectName(QStringLiteral("GrpBxModem"));
    auto* ml = new QHBoxLayout(modem);
    // The stored value is the position in this list: "COM 3" is written as "2".
    m_port = indexList("CmBxPort",
                       {QStringLiteral("COM 1"), QStringLiteral("COM 2"), QStringLiteral("COM 3"),
                        QStringLiteral("COM 4")},
                       LnPort);
    m_dialType =
        indexList("CmBxDialType", {QStringLiteral("Tone"), QStringLiteral("Pulse")}, LnDialType);
    ml->addWidget(label(QStringLiteral("Port"), m_port));
    ml->addWidget(m_port, 1);
    ml->addSpacing(8);
    ml->addWidget(label(QStringLiteral("Type"), m_dialType));
    ml->addWidget(m_dialType, 1);

    auto* words = new QGroupBox(QStringLiteral("Vumo Words"));
    words->setObjectName(QStringLiteral("GrpBxVumoWords"));
    auto* wl = new QGridLayout(words);
    // Index 0 means none. The index, not the number of minutes, is stored, and backupIntervalMs
    // turns it into the timer interval.
    m_backup = indexList("CmBxBackup",
                         {QStringLiteral("none"), QStringLiteral("2"), QStringLiteral("5"),
                          QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20")},
                         LnBackup);
    // Qt calls slots in connection order, so indexList's writer has already stored the new index
    // by the time this handler resets the timer.
    connect(m_backup, &QComboBox::currentIndexChanged, this, &TSetupForm::CmBxBackupChange);
    auto* backupRow = new QHBoxLayout;
    backupRow->addWidget(m_backup);
    backupRow->addWidget(new QLabel(QStringLiteral("Minutes")));
    backupRow->addStretch(1);
    wl->addWidget(label(QStringLiteral("Backup"), m_backup), 0, 0);
    wl->addLayout(backupRow, 0, 1);

    // The document font, chosen with the word processor's font dialog.
    m_fontBtn = new QPushButton(glyph(Pic::FontA), QStringLiteral("Font..."));
    m_fontBtn->setObjectName(QStringLiteral("BtnFont"));
    m_fontBtn->setAccessibleName(QStringLiteral("Document font"));
    connect(m_fontBtn, &QPushButton::clicked, this, &TSetupForm::BtnFontClick);
    // Both labels only display the record's font lines. loadControls and BtnFontClick set them;
    // the user never types into them.
    m_fontName = new QLabel;
    m_fontName->setObjectName(QStringLiteral("LblFontName"));
    m_fontSize = new QLabel;
    m_fontSize->setObjectName(QStringLiteral("LblFontSize"));
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_fontName);
    fontRow->addSpacing(6);
    fontRow->addWidget(m_fontSize);
    fontRow->addStretch(1);
    wl->addWidget(m_fontBtn, 1, 0);
    wl->addLayout(fontRow, 1, 1);

    // The item order sets the index stored in LnLanguage. loadControls also uses that index to
    // choose spamWarning's text, so the two lists must stay in the same order.
    m_language =
        indexList("CmBxLanguage",
                  {QStringLiteral(" Dutch"), QStringLiteral(" English"), QStringLiteral(" French"),
                   QStringLiteral(" German"), QStringLiteral(" Italian"),
                   QStringLiteral(" Norwegian"), QStringLiteral(" Spanish")},
                  LnLanguage);
    wl->addWidget(label(QStringLiteral("Language"), m_language), 2, 0);
    wl->addWidget(m_language, 2, 1);
    wl->setColumnStretch(1, 1);
    // A group taller than its rows keeps them together at the top.
    wl->setRowStretch(3, 1);

    grid->addWidget(address, 0, 0);
    grid->addWidget(fax, 0, 1);
    grid->addWidget(modem, 1, 0);
    // The words group covers rows 1 and 2 of column 1. Row 2's stretch takes the spare height, so
    // the address and modem groups keep their natural size.
    grid->addWidget(words, 1, 1, 2, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

void TSetupForm::buildEmailTab(QWidget* page)
{
    auto* vl = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Email Accounts:"));
    title->setObjectName(QStringLiteral("LblAcctTitle"));
    m_acctCount = new QLabel;
    m_acctCount->setObjectName(QStringLiteral("LblAcctCount"));
    top->addWidget(title);
    top->addWidget(m_acctCount);
    top->addStretch(1);
    vl->addLayout(top);
    auto* commands = new QHBoxLayout;
    // Each tuple carries the member to fill, so one loop both creates the five buttons and stores
    // them. The connects below need those members to be set.
    const std::array<std::tuple<const char*, const char*, QPushButton**>, 5> names{{
        {"BtnAdd", "Add", &m_btnAdd},
        {"BtnDelete", "Delete", &m_btnDelete},
        {"BtnEdit", "Edit", &m_btnEdit},
        {"BtnOK", "OK", &m_btnOK},
        {"BtnCancel", "Cancel", &m_btnCancel},
    }};
    for (const auto& [name, caption, slot] : names) {
        auto* b = new QPushButton(QLatin1String(caption));
        b->setObjectName(QLatin1String(name));
        // Without auto-default, focusing one of these buttons does not make it the dialog's
        // default, so Enter in a field still goes to the dialog's OK button.
        b->setAutoDefault(false);
        // Usable once the accounts are attached.
        b->setEnabled(false);
        commands->addWidget(b);
        *slot = b;
    }
    commands->addStretch(1);
    vl->addLayout(commands);
    connect(m_btnAdd, &QPushButton::clicked, this, &TSetupForm::BtnAddClick);
    connect(m_btnDelete, &QPushButton::clicked, this, &TSetupForm::BtnDeleteClick);
    connect(m_btnEdit, &QPushButton::clicked, this, &TSetupForm::BtnEditClick);
    connect(m_btnOK, &QPushButton::clicked, this, &TSetupForm::BtnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TSetupForm::BtnCancelClick);

    // A scroll area serves as the account grid. Panels are stacked in a vertical layout inside
    // m_acctPanelsHost, in front of a final stretch that keeps them at the top.
    m_acctGrid = new QScrollArea;
    m_acctGrid->setObjectName(QStringLiteral("DBCtrlGrid1"));
    m_acctGrid->setWidgetResizable(true);
    m_acctGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_acctGrid->setFocusPolicy(Qt::StrongFocus);
    // The acctGrid property marks the widgets whose keys and clicks eventFilter sends to the
    // account handlers. The host is also watched for resizes.
    m_acctGrid->setProperty("acctGrid", true);
    m_acctGrid->installEventFilter(this);
    m_acctPanelsHost = new QWidget;
    m_acctPanelsHost->setObjectName(QStringLiteral("AcctPanels"));
    m_acctPanelsHost->setProperty("acctGrid", true);
    m_acctPanelsHost->installEventFilter(this);
    auto* panels = new QVBoxLayout(m_acctPanelsHost);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(0);
    panels->addStretch(1);
    m_acctGrid->setWidget(m_acctPanelsHost);
    // Tall enough for three panels: 3 × 78 = 234 pixels, plus the scroll area's frame at the top
    // and at the bottom.
    m_acctGrid->setMinimumHeight(3 * AccountPanelHeight + 2 * m_acctGrid->frameWidth());
    vl->addWidget(m_acctGrid, 1);
    vl->addWidget(buildConnectionBox());
}

QGroupBox* TSetupForm::buildConnectionBox()
{
    m_conn.group = new QGroupBox(QStringLiteral(" Connection of the selected account "));
    m_conn.group->setObjectName(QStringLiteral("GrpBxConnection"));
    auto* grid = new QGridLayout(m_conn.group);
    grid->setVerticalSpacing(3);

    auto securityList = [](const char* name, const QString& middle) {
        auto* box = new QComboBox;
        box->setObjectName(QLatin1String(name));
        // The item index equals the stored number: loadConnection selects storedSecurity(value)
        // and the handlers pass the index to securityFrom. Index 1 is STLS for POP and STARTTLS
        // for SMTP.
        box->addItems({QStringLiteral("Plain"), middle, QStringLiteral("TLS")});
        return box;
    };
    auto portEdit = [](const char* name) {
        auto* spin = new QSpinBox;
        spin->setObjectName(QLatin1String(name));
        // This range applies while a record is shown; showPort lowers the minimum to 0 and shows a
        // blank when there is no record.
        spin->setRange(1, 65535);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setAlignment(Qt::AlignRight);
        return spin;
    };
    m_conn.popSecurity = securityList("DBCmBxPopSecurity", QStringLiteral("STLS"));
    m_conn.popPort = portEdit("DBSpEdPopPort");
    m_conn.smtpSecurity = securityList("DBCmBxSmtpSecurity", QStringLiteral("STARTTLS"));
    m_conn.smtpPort = portEdit("DBSpEdSmtpPort");
    grid->addWidget(label(QStringLiteral("POP Security"), m_conn.popSecurity), 0, 0);
    grid->addWidget(m_conn.popSecurity, 0, 1);
    grid->addWidget(label(QStringLiteral("Port"), m_conn.popPort), 0, 2, Qt::AlignRight);
    grid->addWidget(m_conn.popPort, 0, 3);
    grid->addWidget(label(QStringLiteral("SMTP Security"), m_conn.smtpSecurity), 0, 4);
    grid->addWidget(m_conn.smtpSecurity, 0, 5);
    grid->addWidget(label(QStringLiteral("Port"), m_conn.smtpPort), 0, 6, Qt::AlignRight);
    grid->addWidget(m_conn.smtpPort, 0, 7);

    m_conn.smtpLogin = checkBox("DBCkBxSmtpLogin", QStringLiteral("SMTP Login"));
    m_conn.smtpPassword = new QLineEdit;
    m_conn.smtpPassword->setObjectName(QStringLiteral("DBEdSmtpPassword"));
    m_conn.smtpPassword->setEchoMode(QLineEdit::Password);
    m_conn.smtpPassword->setStyle(starStyle());
    // The field holds the enciphered form; the edit takes what fits in it.
    m_conn.smtpPassword->setMaxLength(MailAccount::MaxSmtpPasswordLength);
    grid->addWidget(m_conn.smtpLogin, 1, 0, 1, 2);
    grid->addWidget(label(QStringLiteral("SMTP Password"), m_conn.smtpPassword), 1, 2, 1, 3,
                    Qt::AlignRight);
    grid->addWidget(m_conn.smtpPassword, 1, 5, 1, 3);

    m_conn.caFile = new QLineEdit;
    m_conn.caFile->setObjectName(QStringLiteral("DBEdCaFile"));
    m_conn.caFile->setPlaceholderText(QStringLiteral("the system's certificates only"));
    // The edit is limited to the schema's field size only when the mailaccts table and its CaFile
    // field are both found; otherwise QLineEdit's default limit stays.
    if (const TableDef* t = Schema::find(QStringLiteral("mailaccts")))
        if (const FieldDef* f = t->field(QStringLiteral("CaFile")))
            m_conn.caFile->setMaxLength(f->size);
    m_conn.caFileBrowse = new QPushButton(QStringLiteral("Browse..."));
    m_conn.caFileBrowse->setObjectName(QStringLiteral("BtnCaFile"));
    m_conn.caFileBrowse->setAccessibleName(QStringLiteral("Choose the CA File"));
    m_conn.caFileBrowse->setAutoDefault(false);
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(m_conn.caFile, 1);
    caRow->addWidget(m_conn.caFileBrowse);
    grid->addWidget(label(QStringLiteral("CA File"), m_conn.caFile), 2, 0);
    grid->addLayout(caRow, 2, 1, 1, 7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(5, 1);

    // These helpers ignore changes made by loadConnection and any change made while no account is
    // being added or edited.
    connect(m_conn.popSecurity, &QComboBox::currentIndexChanged, this,
            [this](int index) { connectionSecurityChanged(true, index); });
    connect(m_conn.smtpSecurity, &QComboBox::currentIndexChanged, this,
            [this](int index) { connectionSecurityChanged(false, index); });
    connect(m_conn.popPort, &QSpinBox::valueChanged, this,
            [this](int port) { connectionPortChanged(true, port); });
    connect(m_conn.smtpPort, &QSpinBox::valueChanged, this,
            [this](int port) { connectionPortChanged(false, port); });
    connect(m_conn.smtpLogin, &QCheckBox::toggled, this, &TSetupForm::CkBxSmtpLoginClick);
    // textEdited fires only for typing. The setText calls in loadConnection and BtnCaFileClick do
    // not reach this writer, and BtnCaFileClick stores its own choice.
    connect(m_conn.caFile, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_accounts && m_accounts->isEditing())
            m_accounts->setField(QStringLiteral("CaFile"), text);
    });
    connect(m_conn.caFileBrowse, &QPushButton::clicked, this, &TSetupForm::BtnCaFileClick);
    // Shows the current account if accounts are already attached. Otherwise it shows the empty
    // state: no security choice, blank ports and disabled controls.
    loadConnection(true);
    return m_conn.group;
}

void TSetupForm::buildEmail2Tab(QWidget* page)
{
    auto* vl = new QVBoxLayout(page);

    auto* getting = new QGroupBox(QStringLiteral(" Getting Email "));
    getting->setObjectName(QStringLiteral("GrpBxGetEmail"));
    auto* gl = new QGridLayout(getting);
    m_leaveOnServer = checkBox("CkBxLvOnServer", QStringLiteral("Leave On Server"));
    m_fullHeaders = checkBox("CkBxFullHeaders", QStringLiteral("Show Full Headers"));
    m_quoteReply = checkBox("CkBxQuoteReply", QStringLiteral("Quote message in reply"));
    // Each lambda captures its own line, so each box writes only its own yes/no line.
    for (auto [box, line] :
         {std::pair{m_leaveOnServer, LnLeaveOnServer}, std::pair{m_fullHeaders, LnFullHeaders},
          std::pair{m_quoteReply, LnQuoteReply}}) {
        connect(box, &QCheckBox::toggled, this, [this, line](bool checked) {
            if (!m_loading)
                m_ctx.settings->setYes(line, checked);
        });
    }
    // Like the backup list, index 0 means none and the index is what the record stores.
    // CmBxCkMailChange turns it into the check-mail interval.
    m_ckMail = indexList("CmBxCkMail",
                         {QStringLiteral("none"), QStringLiteral("5"), QStringLiteral("10"),
                          QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("30")},
                         LnCkMail);
    connect(m_ckMail, &QComboBox::currentIndexChanged, this, &TSetupForm::CmBxCkMailChange);
    gl->addWidget(m_leaveOnServer, 0, 0);
    gl->addWidget(m_fullHeaders, 1, 0);
    gl->addWidget(m_quoteReply, 2, 0);
    auto* ckRow = new QHBoxLayout;
    ckRow->addWidget(label(QStringLiteral("Check Mail Minutes"), m_ckMail));
    ckRow->addWidget(m_ckMail);
    gl->addLayout(ckRow, 0, 1, Qt::AlignRight);
    gl->setColumnStretch(0, 1);

    auto* sending = new QGroupBox(QStringLiteral(" Sending Email "));
    sending->setObjectName(QStringLiteral("GrpBxSendEmail"));
    auto* sl = new QGridLayout(sending);
    QLineEdit* address = lineEdit("EdEmailAddress", LnEmailAddress);
    // Editable, so a path outside SigFiles can be typed. NoInsert keeps typed text out of the
    // list, and currentTextChanged writes whatever is shown, picked or typed, to LnSignature.
    m_signature = new QComboBox;
    m_signature->setObjectName(QStringLiteral("CmBxSignature"));
    m_signature->setEditable(true);
    m_signature->setInsertPolicy(QComboBox::NoInsert);
    m_signature->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_signature->setMinimumContentsLength(20);
    connect(m_signature, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!m_loading)
            m_ctx.settings->setLine(LnSignature, text);
    });
    sl->addWidget(label(QStringLiteral("Your email address"), address), 0, 0);
    sl->addWidget(address, 0, 1);
    sl->addWidget(label(QStringLiteral("Default Signature File"), m_signature), 1, 0);
    sl->addWidget(m_signature, 1, 1);
    sl->setColumnStretch(1, 1);

    vl->addWidget(getting);
    vl->addWidget(sending);
    vl->addStretch(1);
}

void TSetupForm::buildSpamTab(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    m_spamSubjects = spamMemo("MemoSpamSubject");
    m_spamAddresses = spamMemo("MemoSpamAddress");
    grid->addWidget(label(QStringLiteral("Delete mail if Subject contains:"), m_spamSubjects), 0,
                    0);
    grid->addWidget(label(QStringLiteral("Delete mail from these Addresses:"), m_spamAddresses), 0,
                    1);
    grid->addWidget(m_spamSubjects, 1, 0);
    grid->addWidget(m_spamAddresses, 1, 1);
    m_spamWarning = new QLabel;
    m_spamWarning->setObjectName(QStringLiteral("LblSpamWarning"));
    m_spamWarning->setTextFormat(Qt::PlainText);
    QFont bold = m_spamWarning->font();
    bold.setBold(true);
    m_spamWarning->setFont(bold);
    // Room for the longest text, so that no language is clipped and the page keeps its
    // layout when the text is empty.
    QSize room;
    // expandedTo keeps the greatest width and the greatest height seen so far. The two may come
    // from different texts, so the minimum covers every language's text.
    for (int i = 0; i < 7; ++i)
        room = room.expandedTo(QFontMetrics(bold).boundingRect(QRect(), 0, spamWarning(i)).size());
    m_spamWarning->setMinimumSize(room);
    grid->addWidget(m_spamWarning, 2, 0, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

void TSetupForm::buildSecurityTab(QWidget* page)
{
    auto* vl = new QVBoxLayout(page);

    auto* pgp = new QGroupBox(QStringLiteral("PGP Information"));
    pgp->setObjectName(QStringLiteral("GrpBxPgp"));
    auto* pl = new QGridLayout(pgp);
    m_pgpExe = pickerEdit("EdPgpExe", LnPgpExe, true);
    m_pgpPubRing = pickerEdit("EdPgpPubRing", LnPgpPubRing, true);
    m_pgpSecRing = pickerEdit("EdPgpSecRing", LnPgpSecRing, true);
    // The PGP ID is typed directly; it is the only field in this group without a picker.
    QLineEdit* pgpId = lineEdit("EdPgpId", LnPgpId);
    pl->addWidget(label(QStringLiteral("PGP .exe file"), m_pgpExe), 0, 0);
    pl->addWidget(m_pgpExe, 0, 1);
    pl->addWidget(label(QStringLiteral("PGP Public Key Ring"), m_pgpPubRing), 1, 0);
    pl->addWidget(m_pgpPubRing, 1, 1);
    pl->addWidget(label(QStringLiteral("PGP Secret Key Ring"), m_pgpSecRing), 2, 0);
    pl->addWidget(m_pgpSecRing, 2, 1);
    pl->addWidget(label(QStringLiteral("Your PGP ID"), pgpId), 3, 0);
    pl->addWidget(pgpId, 3, 1);

    m_dosBox = checkBox("CkBxDosBox", QStringLiteral("Show DOS box"));
    m_rememberPass = checkBox("CkBxRememberPass", QStringLiteral("Remember Passphrase"));
    m_hidePass = checkBox("CkBxHidePass", QStringLiteral("Hide Passphrase Entry"));
    // Each box follows its state, however it changes (a click, the keyboard, assistive
    // technology); loading the settings into the boxes writes nothing back.
    connect(m_dosBox, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_loading)
            m_ctx.settings->setOn(LnDosBox, checked);
    });
    connect(m_rememberPass, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_loading)
            CkBxRememberPassClick(checked);
    });
    connect(m_hidePass, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_loading)
            m_ctx.settings->setYes(LnHidePass, checked);
    });
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_dosBox);
    checks->addWidget(m_rememberPass);
    checks->addWidget(m_hidePass);
    checks->addStretch(1);
    pl->addLayout(checks, 4, 0, 1, 2);
    pl->setColumnStretch(1, 1);

    auto* other = new QGridLayout;
    // Not read-only: a folder can be typed, and a click still opens the folder picker. Keys reach
    // the edit as usual, so Space types a space.
    m_tempDir = pickerEdit("EdTempDir", LnTempDir, false);
    m_mixExe = pickerEdit("EdMixExe", LnMixExe, true);
    other->addWidget(label(QStringLiteral("Temp Files Directory"), m_tempDir), 0, 0);
    other->addWidget(m_tempDir, 0, 1);
    other->addWidget(label(QStringLiteral("MixMaster .exe file"), m_mixExe), 1, 0);
    other->addWidget(m_mixExe, 1, 1);
    other->setColumnStretch(1, 1);

    vl->addWidget(pgp);
    vl->addLayout(other);
    vl->addStretch(1);
}

// ---------------------------------------------------------------------------------------
// Loading

void TSetupForm::showEvent(QShowEvent* event)
{
    // Builds the widgets here if openDialog did not already do so.
    ensureBuilt();
    if (!m_sized) {
        // The designed client area, or more when the fonts need it. Measured at the first
        // show rather than at start-up, where nothing is on the screen yet.
        m_sized = true;
        clientArea()->setMinimumSize(clientArea()->minimumSizeHint().expandedTo(QSize(429, 330)));
    }
    // Spontaneous shows come from the window system, for example when a minimized window is
    // restored. Only a show the program requests reloads the controls, so edits in progress
    // survive a restore.
    if (!event->spontaneous())
        loadControls();
    TGradientForm::showEvent(event);
}

int TSetupForm::openDialog()
{
    // Built before exec so the controls exist before showEvent. exec returns the dialog's result
    // code.
    ensureBuilt();
    return exec();
}

void TSetupForm::BtnFontClick()
{
    Settings& s = *m_ctx.settings;
    FontChoice start;
    start.name = s.line(LnFontName);
    start.size = s.line(LnFontSize);
    start.style = fontStyleEntries().front();
    start.color = palette().color(QPalette::Text);
    start.background = palette().color(QPalette::Base);
    TFontForm form(start, this);
    form.setNameAndSizeOnly();
    if (form.exec() != QDialog::Accepted)
        return;
    // As in a document, the name is taken even when the size cannot be; the size line only
    // ever holds a size the editor can use.
    const FontChoice chosen = form.choice();
    s.setLine(LnFontName, chosen.name);
    m_fontName->setText(chosen.name);
    QString error;
    // fontSizeOf parses the chosen size text. If it fails, the name is already saved but the size
    // line keeps its old value and the error is shown.
    const std::optional<int> size = fontSizeOf(chosen.size, &error);
    if (!size) {
        msg::standardError(this, error);
        return;
    }
    s.setLine(LnFontSize, QString::number(*size));
    // The label shows the number as it was stored, not the text typed in the font dialog.
    m_fontSize->setText(s.line(LnFontSize));
}

void TSetupForm::loadControls(bool reportErrors)
{
    ensureBuilt();
    Settings& s = *m_ctx.settings;
    // m_loading stays set for the whole load, so none of the control handlers write back. The
    // rollback restores the previous value on return.
    QScopedValueRollback<bool> loading(m_loading, true);
    // Memos freshly loaded from the record count as unchanged, so FocusOut and SetupOkBtnClick do
    // not save them again.
    m_subjectsModified = false;
    m_addressesModified = false;

    for (const auto& [edit, line] : std::as_const(m_edits))
        edit->setText(s.line(line));

    // Writes the same defaults as prepareLines into the record itself, not only into the labels,
    // so the font labels never show an empty name or size.
    if (s.line(LnFontName).isEmpty())
        s.setLine(LnFontName, QStringLiteral("Times New Roman"));
    m_fontName->setText(s.line(LnFontName));
    if (s.line(LnFontSize).isEmpty())
        s.setLine(LnFontSize, QStringLiteral("12"));
    m_fontSize->setText(s.line(LnFontSize));

    loadIndex(m_port, LnPort, reportErrors);
    loadIndex(m_dialType, LnDialType, reportErrors);
    loadIndex(m_language, LnLanguage, reportErrors);

    loadSignatures();

    if (s.line(LnBackup).isEmpty())
        s.setLine(LnBackup, QStringLiteral("0"));
    loadIndex(m_backup, LnBackup, reportErrors);
    if (s.line(LnCkMail).isEmpty())
        s.setLine(LnCkMail, QStringLiteral("0"));
    loadIndex(m_ckMail, LnCkMail, reportErrors);

    m_leaveOnServer->setChecked(s.yes(LnLeaveOnServer));
    m_fullHeaders->setChecked(s.yes(LnFullHeaders));
    m_quoteReply->setChecked(s.yes(LnQuoteReply));
    m_dosBox->setChecked(s.on(LnDosBox));
    m_rememberPass->setChecked(s.on(LnRememberPass));
    m_hidePass->setChecked(s.yes(LnHidePass));

    loadSpamMemo(m_spamSubjects, SpamSubjectLine);
    loadSpamMemo(m_spamAddresses, SpamAddressLine);

    // Every load starts on the User tab.
    m_pages->setCurrentIndex(0);
    // The callback passed to attachAccounts runs on every load as well as when the accounts are
    // attached.
    if (m_accountFilterOff)
        m_accountFilterOff();

    // The warning follows the main window's language when that callback is set. Otherwise the
    // stored index is parsed: " 3 " trims to 3 and gives the German text, while a non-number gives
    // -1 and an empty warning.
    int language = -1;
    if (m_ctx.mainLanguageIndex) {
        language = m_ctx.mainLanguageIndex();
    } else {
        bool ok = false;
        language = s.line(LnLanguage).trimmed().toInt(&ok);
        if (!ok)
            language = -1;
    }
    m_spamWarning->setText(spamWarning(language));
}

void TSetupForm::loadIndex(QComboBox* box, int line, bool reportErrors)
{
    // A ConversionError leaves the index at -1. A number outside the box's items, such as 7 for
    // the two-item dial list, also clears the selection instead of choosing a wrong item;
    // m_loading keeps that from writing back.
    int index = -1;
    try {
        index = m_ctx.settings->integer(line);
    } catch (const ConversionError& e) {
        if (reportErrors)
            msg::standardError(this, e.text());
    }
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

void TSetupForm::loadSignatures()
{
    // The list is rebuilt on every load: first an empty item for no signature, then the full path
    // of each file in the program's SigFiles folder.
    m_signature->clear();
    m_signature->addItem(QString());
    const QString sigFolder = folder(QStringLiteral("SigFiles/"));
    // Sorted by name: a directory listing comes in no particular order here.
    const QStringList names = QDir(sigFolder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names)
        m_signature->addItem(sigFolder + name);
    const QString current = m_ctx.settings->line(LnSignature);
    // The stored path must match an item exactly, including case. setCurrentIndex(-1) clears the
    // edit text of an editable box, so a stored path that is not in the list is put back as edit
    // text afterwards.
    const int index = m_signature->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_signature->setCurrentIndex(index);
    if (index < 0)
        m_signature->setEditText(current);
}

void TSetupForm::loadSpamMemo(QPlainTextEdit* memo, int firstLine)
{
    QStringList entries;
    // Empty slots are skipped. Entries stored in slots 0 and 2 load as two adjacent lines, and
    // saving packs them into slots 0 and 1.
    for (int i = 0; i < MaxSpamLines; ++i) {
        const QString entry = m_ctx.settings->line(firstLine + i);
        if (!entry.isEmpty())
            entries.append(entry);
    }
    memo->setPlainText(entries.join(QLatin1Char('\n')));
    // The load itself cannot be undone. spamMemoChange needs the stack to hold at most the last
    // edit.
    memo->document()->clearUndoRedoStacks();
}

void TSetupForm::updateAccountCount()
{
    // Dataset signals can arrive before the first build, when the label does not exist yet.
    // Without a count callback the label shows 0.
    if (!m_acctCount)
        return;
    m_acctCount->setText(QString::number(m_ctx.accountCount ? m_ctx.accountCount() : 0));
}

QString TSetupForm::spamWarning(int languageIndex)
{
    static const std::array<const char16_t*, 7> texts{
        u"      Belangrijk!  Bevallen gelezen de informatie in de\r\n"
        u"  Helpen bestand vóór maakt Spam Filter toevogingen.",
        u"        Important!  Please read the information in the\r\n"
        u"          Help file before making Spam Filter entries.",
        u"           Important!  Plaire lire la information aux la\r\n"
        u"       Aident fichier avant making Spam Filtre entrées.",
        u"         Wichtig!  Erfreue gelesen das information im\r\n"
        u"   Aufhelfe aktenheft bevor machend Spam Filter entries.",
        u"   Importante!  Accontentano legemmo gli informazione\r\n"
        u"   negli Aiutano file prima facendo Spam Filtrano entries.",
        u"   Viktig! Behage lese informasjonen i hjelpen arkivere\r\n"
        u"           foran gjøre Spam Filter innskrivningene.",
        u"     Agradamos lea el información en el Auxiliamos \r\n"
        u"    archivamos ante making Spam Colamos entradas!",
    };
    // The index follows the language list. Anything outside 0 to 6, including the -1 from
    // loadControls, gives an empty string, which blanks the label.
    if (languageIndex < 0 || languageIndex >= int(texts.size()))
        return {};
    return QString::fromUtf16(texts[size_t(languageIndex)]);
}

QString TSetupForm::folder(const QString& relative) const
{
    // Plain concatenation: a relative name carries its own trailing slash when it needs one, as
    // "SigFiles/" does.
    return m_ctx.programFolder + relative;
}

void TSetupForm::setTimerFromLine(QTimer* timer, int line, int (*intervalMs)(int))
{
    bool ok = false;
    // toInt is used instead of Settings::integer, so a non-numeric line gives ok == false rather
    // than a ConversionError thrown from the constructor.
    const int index = m_ctx.settings->line(line).trimmed().toInt(&ok);
    // A line that holds no number was reported when the controls were loaded.
    const int ms = ok ? intervalMs(index) : -1;
    if (ms >= 0)
        setTimerInterval(timer, ms);
}

// ---------------------------------------------------------------------------------------
// Editing

void TSetupForm::CmBxBackupChange(int index)
{
    // Ignored while loading, so reloading the record does not reset a running timer. A negative
    // interval leaves the timer unchanged.
    if (m_loading)
        return;
    const int ms = backupIntervalMs(index);
    if (ms >= 0)
        setTimerInterval(m_ctx.backupTimer, ms);
}

void TSetupForm::CmBxCkMailChange(int index)
{
    if (m_loading)
        return;
    const int ms = checkMailIntervalMs(index);
    if (ms >= 0)
        setTimerInterval(m_ctx.checkMailTimer, ms);
}

void TSetupForm::CkBxRememberPassClick(bool checked)
{
    // Called only when the box changes outside a load. Only switching the option off emits the
    // signal; switching it on just stores the line.
    m_ctx.settings->setOn(LnRememberPass, checked);
    if (!checked)
        Q_EMIT rememberPassphraseCleared();
}

void TSetupForm::spamMemoChange(QPlainTextEdit* memo)
{
    // m_takingBack stops the undo below from running this handler a second time.
    if (m_loading || m_takingBack)
        return;
    // Counted with memoLines: pressing Enter at the end of the last allowed line adds only the
    // cursor line, which is not counted, so it stays. Typing a character there makes one line too
    // many, and that single edit is undone.
    if (memoLines(memo).size() > MaxSpamLines) {
        QScopedValueRollback<bool> back(m_takingBack, true);
        memo->undo();
    } else {
        (memo == m_spamSubjects ? m_subjectsModified : m_addressesModified) = true;
    }
    // Only the last change can ever be taken back, so the memo keeps no history.
    memo->document()->clearUndoRedoStacks();
}

void TSetupForm::saveSpamMemo(QPlainTextEdit* memo)
{
    // All MaxSpamLines slots are written; lines.value(i) gives an empty string past the memo's
    // end. Entries deleted in the memo are therefore cleared from the record and not left behind.
    const int first = memo == m_spamSubjects ? SpamSubjectLine : SpamAddressLine;
    const QStringList lines = memoLines(memo);
    for (int i = 0; i < MaxSpamLines; ++i)
        m_ctx.settings->setLine(first + i, lines.value(i));
    (memo == m_spamSubjects ? m_subjectsModified : m_addressesModified) = false;
}

void TSetupForm::saveModifiedSpamMemos()
{
    // Only memos changed since their last load or save are written, so untouched slots keep what
    // the record holds.
    if (m_subjectsModified)
        saveSpamMemo(m_spamSubjects);
    if (m_addressesModified)
        saveSpamMemo(m_spamAddresses);
}

bool TSetupForm::eventFilter(QObject* watched, QEvent* event)
{
    // The panels host is both watched for resizes and marked acctGrid, so its resize must be
    // tested first and returned from before the account-grid handling.
    if (watched == m_acctPanelsHost && event->type() == QEvent::Resize) {
        // The grid grew for a panel being added: bring the current account into view.
        if (AccountPanel* p = currentAccountPanel())
            m_acctGrid->ensureWidgetVisible(p->frame, 0, 0);
        return false;
    }
    // A key goes to accountGridKey, which may consume it. A press on a panel frame selects that
    // panel's row, and a press on the empty host below the panels abandons an edit. Presses on
    // edits and boxes inside a panel pass through untouched.
    if (watched->property("acctGrid").toBool()) {
        if (event->type() == QEvent::KeyPress)
            return accountGridKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::MouseButtonPress) {
            if (watched->objectName() == QLatin1String("AcctPanel"))
                accountPanelClicked(watched->property("row").toInt());
            else if (watched == m_acctPanelsHost)
                BtnCancelClick();
        }
        return false;
    }
    if (watched == m_spamSubjects || watched == m_spamAddresses) {
        // Saved when focus leaves, and only if the memo changed since its last load or save.
        if (event->type() == QEvent::FocusOut && !m_loading) {
            auto* memo = static_cast<QPlainTextEdit*>(watched);
            if (memo == m_spamSubjects ? m_subjectsModified : m_addressesModified)
                saveSpamMemo(memo);
        }
        return false;
    }
    // Only the picker edits get this far: the panel edits are marked acctGrid and were handled
    // above, and the other edits install no filter.
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field)
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The release must land inside the field, so dragging off it opens no picker. Returning
        // true keeps the edit from also handling the click.
        if (me->button() == Qt::LeftButton && field->rect().contains(me->position().toPoint())) {
            pick(field);
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && field->isReadOnly()) {
        // Keyboard users open the picker of a read-only field with Space or Enter.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            pick(field);
            return true;
        }
    }
    return false;
}

void TSetupForm::pick(QLineEdit* field)
{
    // Example: choosing /tmp stores "/tmp/", and an empty result gets no slash. The text is stored
    // through the edit's textChanged writer from lineEdit.
    const QString home = QDir::homePath();
    if (field == m_tempDir) {
        QString dir = m_folderPicker(this, QStringLiteral("Select Temp Files Directory"), home);
        if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        field->setText(dir);
        return;
    }
    QString caption;
    QString start = home;
    QString filter;
    if (field == m_coverPage) {
        caption = QStringLiteral("Select Fax Cover Page File");
        // The cover page picker starts in the program folder's Docs folder; every other file
        // picker starts in the home folder.
        start = folder(QStringLiteral("Docs"));
    } else if (field == m_pgpExe) {
        caption = QStringLiteral("Select PGP .exe file");
    } else if (field == m_pgpPubRing) {
        caption = QStringLiteral("Select PGP public key ring");
        filter = KeyRingFilter;
    } else if (field == m_pgpSecRing) {
        caption = QStringLiteral("Select PGP secret key ring");
        filter = KeyRingFilter;
    } else if (field == m_mixExe) {
        caption = QStringLiteral("Select MixMaster .exe file");
    } else {
        // A field this method does not know opens no picker.
        return;
    }
    // setText fires textChanged, and lineEdit's lambda writes the returned path to the field's
    // record line.
    field->setText(m_filePicker(this, caption, start, filter));
}

// ---------------------------------------------------------------------------------------
// Mail accounts

void TSetupForm::attachAccounts(Dataset* accounts, std::function<void()> filterOff)
{
    // May be called before or after the first build: the controls are connected here if the
    // widgets exist, and otherwise by ensureBuilt.
    m_accounts = accounts;
    m_accountFilterOff = std::move(filterOff);
    // The table outlives the dialog at the end of the run.
    accounts->setBeforePost([self = QPointer<TSetupForm>(this)](Dataset& d) {
        // The QPointer is null once the dialog is destroyed; the hook then returns true and the
        // post goes ahead without the password step.
        return self ? self->MlAcctTblBeforePost(d) : true;
    });
    // MlAcctTblAfterPost, also after a delete.
    connect(accounts, &Dataset::afterPost, this, &TSetupForm::updateAccountCount);
    connect(accounts, &Dataset::afterDelete, this, &TSetupForm::updateAccountCount);
    if (m_accountFilterOff)
        m_accountFilterOff();
    if (m_built)
        attachAccountControls();
}

void TSetupForm::attachAccountControls()
{
    // Panels are rebuilt on every reset and state change, since inserting adds a panel and editing
    // switches one panel to the edit buffer. A move of the current row only restyles the panels.
    Dataset* accounts = m_accounts;
    connect(accounts, &Dataset::modelReset, this, &TSetupForm::rebuildAccountPanels);
    connect(accounts, &Dataset::stateChanged, this, &TSetupForm::rebuildAccountPanels);
    connect(accounts, &Dataset::currentChanged, this, &TSetupForm::styleAccountPanels);
    // loadConnection runs on both current and state changes. Its key check skips the reload when
    // neither the state nor the row id actually changed.
    connect(accounts, &Dataset::currentChanged, this, [this] { loadConnection(false); });
    connect(accounts, &Dataset::stateChanged, this, [this] { loadConnection(false); });
    // Values read again from the store: show them, unless they are being changed.
    connect(accounts, &Dataset::modelReset, this,
            [this] { loadConnection(m_accounts && !m_accounts->isEditing()); });
    // The buttons start out matching the dataset, which may already be in the middle of an edit
    // when attached.
    setAccountBrowsing(!accounts->isEditing());
    rebuildAccountPanels();
    updateAccountCount();
    loadConnection(true);
}

QStyle* TSetupForm::starStyle()
{
    // Created once and parented to the dialog, which deletes it. QWidget::setStyle takes no
    // ownership, so every password edit can share this instance.
    if (!m_starStyle) {
        m_starStyle = new StarPasswordStyle;
        m_starStyle->setParent(this);
    }
    return m_starStyle;
}

void TSetupForm::loadConnection(bool force)
{
    const bool editing = m_accounts && m_accounts->isEditing();
    const bool hasRecord = m_accounts && (editing || m_accounts->hasCurrent());
    // The key joins the state's number and the row id, with -1 while inserting. Browsing a row and
    // then editing that same row gives two different keys, so entering edit reloads the group.
    const QString shown = hasRecord ? QStringLiteral("%1/%2")
                                          .arg(int(m_accounts->state()))
                                          .arg(m_accounts->state() == Dataset::State::Insert
                                                   ? -1
                                                   : m_accounts->currentRowId())
                                    : QString();
    // force skips the key check for callers whose data changed without a state or row change, such
    // as BtnAddClick after setting its defaults.
    if (!force && shown == m_connShown)
        return;
    m_connShown = shown;
    // While this is set, the security, port and login handlers ignore the setCurrentIndex,
    // setValue and setChecked calls below.
    QScopedValueRollback<bool> loading(m_loadingConnection, true);
    auto number = [this](const char* field) {
        return m_accounts->field(QLatin1String(field)).toInt();
    };
    auto showPort = [hasRecord](QSpinBox* spin, int port) {
        // Without an account the port shows blank rather than a number of no one's.
        spin->setMinimum(hasRecord ? 1 : 0);
        // A spin box shows its special text when the value equals the minimum. With the minimum at
        // 0, a port of 0 is drawn as a blank space; with a record the minimum is 1 and there is no
        // special text.
        spin->setSpecialValueText(hasRecord ? QString() : QStringLiteral(" "));
        spin->setValue(port);
    };
    if (hasRecord) {
        const MailSecurity pop = MailAccount::securityFrom(number("PopSecurity"));
        const MailSecurity smtp = MailAccount::securityFrom(number("SmtpSecurity"));
        m_conn.popSecurity->setCurrentIndex(MailAccount::storedSecurity(pop));
        m_conn.smtpSecurity->setCurrentIndex(MailAccount::storedSecurity(smtp));
        // A port of 0 stands for the usual one: show that.
        const int popPort = number("PopPort");
        const int smtpPort = number("SmtpPort");
        // Example: a stored POP port of 0 with STLS shows usualPopPort(STLS), while a stored 2110
        // is shown as it is.
        showPort(m_conn.popPort, popPort > 0 ? popPort : MailAccount::usualPopPort(pop));
        showPort(m_conn.smtpPort, smtpPort > 0 ? smtpPort : MailAccount::usualSmtpPort(smtp));
        m_conn.smtpLogin->setChecked(m_accounts->field(QStringLiteral("SmtpLogin")).toBool());
        m_conn.caFile->setText(m_accounts->text(QStringLiteral("CaFile")));
        // Puts the cursor at the start so a long path shows its beginning.
        m_conn.caFile->setCursorPosition(0);
    } else {
        m_conn.popSecurity->setCurrentIndex(-1);
        m_conn.smtpSecurity->setCurrentIndex(-1);
        showPort(m_conn.popPort, 0);
        showPort(m_conn.smtpPort, 0);
        m_conn.smtpLogin->setChecked(false);
        m_conn.caFile->clear();
    }
    // The edit never holds the stored form: it takes a new password or stays empty, and
    // only a typed change (even to empty) replaces what is stored.
    m_conn.smtpPassword->clear();
    const bool stored = hasRecord && !m_accounts->text(QStringLiteral("SmtpPassword")).isEmpty();
    // The placeholder shows that a password is stored without putting any form of it in the edit.
    m_conn.smtpPassword->setPlaceholderText(stored ? QStringLiteral("(stored)") : QString());
    setConnectionEnabled();
}

void TSetupForm::setConnectionEnabled()
{
    // Like the panels: choices change only while an account is being added or edited.
    const bool editing = m_accounts && m_accounts->isEditing();
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_conn.popSecurity, m_conn.popPort, m_conn.smtpSecurity, m_conn.smtpPort,
             m_conn.smtpLogin, m_conn.caFile, m_conn.caFileBrowse})
        w->setEnabled(editing);
    // The SMTP password is editable only while editing and only when SMTP login is on;
    // CkBxSmtpLoginClick calls this again after each toggle.
    m_conn.smtpPassword->setEnabled(editing && m_conn.smtpLogin->isChecked());
}

void TSetupForm::connectionSecurityChanged(bool pop, int index)
{
    if (m_loadingConnection || index < 0 || !m_accounts || !m_accounts->isEditing())
        return;
    const QString field = pop ? QStringLiteral("PopSecurity") : QStringLiteral("SmtpSecurity");
    // The old choice is read from the record before the new one is stored, because the combo box
    // already shows the new choice.
    const MailSecurity before = MailAccount::securityFrom(m_accounts->field(field).toInt());
    const MailSecurity after = MailAccount::securityFrom(index);
    m_accounts->setField(field, MailAccount::storedSecurity(after));
    // A port still on the usual one for the old choice follows to the new choice's; a
    // port of the user's own stays.
    QSpinBox* port = pop ? m_conn.popPort : m_conn.smtpPort;
    const auto usual = pop ? &MailAccount::usualPopPort : &MailAccount::usualSmtpPort;
    // Example: switching POP from Plain to TLS while the port still shows usualPopPort(Plain)
    // moves it to usualPopPort(TLS), and the spin box's valueChanged then stores it through
    // connectionPortChanged. A port typed by hand does not match the usual one and stays.
    if (port->value() == usual(before))
        port->setValue(usual(after));
}

void TSetupForm::connectionPortChanged(bool pop, int port)
{
    if (m_loadingConnection || !m_accounts || !m_accounts->isEditing())
        return;
    // Each new spin value is written to the record during the edit; showPort's own writes are
    // ignored through m_loadingConnection.
    m_accounts->setField(pop ? QStringLiteral("PopPort") : QStringLiteral("SmtpPort"), port);
}

void TSetupForm::CkBxSmtpLoginClick(bool checked)
{
    if (m_loadingConnection || !m_accounts || !m_accounts->isEditing())
        return;
    // Stores the flag and then updates whether the password edit is enabled, which depends on the
    // box.
    m_accounts->setField(QStringLiteral("SmtpLogin"), checked);
    setConnectionEnabled();
}

void TSetupForm::BtnCaFileClick()
{
    if (!m_accounts || !m_accounts->isEditing())
        return;
    const QString current = m_conn.caFile->text();
    // The picker starts in the current file's folder, or in the home folder when the field is
    // empty.
    const QString start = current.isEmpty() ? QDir::homePath() : QFileInfo(current).path();
    const QString chosen =
        m_filePicker(this, QStringLiteral("Select CA Certificate File"), start,
                     QStringLiteral("Certificates (*.pem *.crt *.cer);;All files (*)"));
    // Cancel keeps the file chosen before; the field is emptied by hand.
    if (chosen.isEmpty())
        return;
    m_conn.caFile->setText(chosen);
    m_conn.caFile->setCursorPosition(0);
    // setText does not fire textEdited, so the chosen path is written to the record here directly.
    m_accounts->setField(QStringLiteral("CaFile"), chosen);
}

void TSetupForm::rebuildAccountPanels()
{
    if (!m_accounts)
        return;
    for (const AccountPanel& p : std::as_const(m_accountPanels)) {
        // The panel may hold the control whose event brought us here.
        p.frame->hide();
        // Hidden at once and deleted later, so a panel whose own checkbox or key started this
        // rebuild is not deleted while its event is still running.
        p.frame->deleteLater();
    }
    m_accountPanels.clear();
    auto* layout = static_cast<QVBoxLayout*>(m_acctPanelsHost->layout());
    const bool inserting = m_accounts->state() == Dataset::State::Insert;
    const int rows = m_accounts->rowCount();
    const int current = m_accounts->recNo();
    // While inserting, one extra panel with row -1 follows the stored rows. Example: three stored
    // rows while inserting give panels for rows 0, 1, 2 and -1.
    for (int row = 0; row < rows + (inserting ? 1 : 0); ++row) {
        AccountPanel p;
        p.row = row < rows ? row : -1;
        // The record being changed shows the edit buffer, the others their stored values.
        const bool buffer = (inserting && p.row < 0) ||
                            (m_accounts->state() == Dataset::State::Edit && row == current);
        auto value = [&](const QString& field) {
            // Buffer panels read the dataset's current field; every other panel reads the stored
            // value of its own row.
            return buffer ? m_accounts->field(field) : m_accounts->valueAt(row, field);
        };
        p.frame = new QFrame;
        p.frame->setObjectName(QStringLiteral("AcctPanel"));
        p.frame->setProperty("row", p.row);
        p.frame->setProperty("acctGrid", true);
        p.frame->setFrameShape(QFrame::StyledPanel);
        p.frame->setAutoFillBackground(true);
        p.frame->installEventFilter(this);
        auto* grid = new QGridLayout(p.frame);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setVerticalSpacing(1);
        const std::array<std::tuple<const char*, const char*, const char*, int, int>, 5> edits{{
            {"DBEdSmtpServer", "SMTP Server", "SmtpServer", 0, 0},
            {"DBEdSmtpUserName", "SMTP User Name", "SmtpUserName", 0, 2},
            {"DBEdPopServer", "POP Server", "PopServer", 1, 0},
            {"DBEdPopUserName", "POP User Name", "PopUserName", 1, 2},
            {"DBEdPopPassword", "POP Password", "PopPassword", 2, 0},
        }};
        for (const auto& [name, caption, field, r, c] : edits) {
            auto* e = new QLineEdit;
            e->setObjectName(QLatin1String(name));
            e->setProperty("acctGrid", true);
            const QString fieldName = QLatin1String(field);
            // The field size from the table definition limits typing; a missing field or a size of
            // 0 leaves the default limit.
            const int width =
                m_accounts->def().field(fieldName) ? m_accounts->def().field(fieldName)->size : 0;
            if (width > 0)
                e->setMaxLength(width);
            e->setText(value(fieldName).toString());
            // Show the start of a long name, as typed.
            e->setCursorPosition(0);
            if (fieldName.endsWith(QLatin1String("Server")))
                e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 22);
            else if (fieldName.endsWith(QLatin1String("UserName")))
                e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 12);
            e->installEventFilter(this);
            grid->addWidget(label(QLatin1String(caption), e), r, c);
            grid->addWidget(e, r, c + 1);
            if (fieldName == QLatin1String("PopPassword")) {
                e->setStyle(starStyle());
                e->setEchoMode(QLineEdit::Password);
                p.password = e;
            } else {
                // The password goes in enciphered before the post, not as typed.
                connect(e, &QLineEdit::textEdited, this, [this, fieldName](const QString& t) {
                    if (m_accounts->isEditing())
                        m_accounts->setField(fieldName, t);
                });
            }
            if (fieldName == QLatin1String("SmtpServer"))
                p.smtpServer = e;
            p.edits.append({e, fieldName});
        }
        const std::array<std::tuple<const char*, const char*, const char*, int, int>, 2> boxes{{
            {"DBCkBxDialUp", "Dial Up Account        ", "DialUp", 0, 4},
            {"DBCkBxReturnAddress", "Use Address", "ReturnAddress", 2, 2},
        }};
        for (const auto& [name, caption, field, r, c] : boxes) {
            auto* b = new QCheckBox(QLatin1String(caption));
            b->setObjectName(QLatin1String(name));
            b->setProperty("acctGrid", true);
            b->setChecked(value(QLatin1String(field)).toBool());
            b->installEventFilter(this);
            const QString fieldName = QLatin1String(field);
            // Outside an edit, the click is reverted. QSignalBlocker stops that reverting
            // setChecked from running this handler again.
            connect(b, &QCheckBox::toggled, this, [this, b, fieldName](bool checked) {
                // Fields change only while an account is being added or edited.
                if (m_accounts->isEditing()) {
                    m_accounts->setField(fieldName, checked);
                } else {
                    const QSignalBlocker block(b);
                    b->setChecked(!checked);
                }
            });
            grid->addWidget(b, r, c, 1, 2);
            p.boxes.append({b, fieldName});
        }
        grid->setColumnStretch(1, 3);
        grid->setColumnStretch(3, 2);
        // At least AccountPanelHeight high, which the grid's minimum height assumes, or taller
        // when the fonts need more room.
        p.frame->setFixedHeight(qMax(AccountPanelHeight, p.frame->sizeHint().height()));
        // count() - 1 places the panel just before the trailing stretch, so the panels keep the
        // dataset's row order.
        layout->insertWidget(layout->count() - 1, p.frame);
        m_accountPanels.append(p);
    }
    // The grid scrolls up and down only: it is as wide as a panel needs.
    if (!m_accountPanels.isEmpty()) {
        m_acctGrid->setMinimumWidth(m_accountPanels.first().frame->minimumSizeHint().width() +
                                    m_acctGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                    2 * m_acctGrid->frameWidth());
    }
    styleAccountPanels();
}

TSetupForm::AccountPanel* TSetupForm::currentAccountPanel()
{
    if (!m_accounts)
        return nullptr;
    const bool inserting = m_accounts->state() == Dataset::State::Insert;
    const int current = m_accounts->recNo();
    for (AccountPanel& p : m_accountPanels) {
        // While inserting, the current panel is the extra one with row -1; otherwise it is the one
        // whose row equals recNo. With no panels, for example before the first build, the result
        // is null.
        if (inserting ? p.row < 0 : (p.row >= 0 && p.row == current))
            return &p;
    }
    return nullptr;
}

void TSetupForm::styleAccountPanels()
{
    AccountPanel* current = currentAccountPanel();
    const bool editing = m_accounts && m_accounts->isEditing();
    for (AccountPanel& p : m_accountPanels) {
        // Every panel starts again from the host's palette, so a panel that stops being current
        // loses its highlight. Only the current panel's edits are writable, and only while
        // editing.
        QPalette pal = m_acctPanelsHost->palette();
        if (&p == current)
            pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
        p.frame->setPalette(pal);
        for (const auto& [edit, field] : std::as_const(p.edits))
            edit->setReadOnly(!(editing && &p == current));
    }
    if (!current)
        return;
    // A panel just added has its place only once the grid has grown: see eventFilter.
    m_acctGrid->ensureWidgetVisible(current->frame, 0, 0);
}

void TSetupForm::setAccountBrowsing(bool browsing)
{
    // Browsing enables Add, Delete and Edit; otherwise only OK and Cancel are enabled. With no
    // dataset all five stay disabled.
    const bool usable = m_accounts != nullptr;
    m_btnAdd->setEnabled(usable && browsing);
    m_btnDelete->setEnabled(usable && browsing);
    m_btnEdit->setEnabled(usable && browsing);
    m_btnOK->setEnabled(usable && !browsing);
    m_btnCancel->setEnabled(usable && !browsing);
}

bool TSetupForm::MlAcctTblBeforePost(Dataset& accounts)
{
    // Each password is enciphered only when typed: an unchanged one keeps its stored form.
    struct Typed {
        QLineEdit* edit;
        const char* field;
        QString (*problem)(const QString&);
    };
    AccountPanel* p = currentAccountPanel();
    // The POP entry has no edit when there is no current panel, and the loops below then skip it.
    const std::array<Typed, 2> typed{{
        {p ? p->password : nullptr, "PopPassword", &TKivoEncryption::passwordProblem},
        {m_conn.smtpPassword, "SmtpPassword", &MailAccount::smtpPasswordProblem},
    }};
    // Every typed password is checked before any is enciphered, so a rejected SMTP password leaves
    // the POP field untouched as well. Returning false aborts the post, and lastError carries the
    // text.
    for (const Typed& t : typed) {
        if (!t.edit || !t.edit->isModified())
            continue;
        const QString problem = t.problem(t.edit->text());
        if (!problem.isEmpty()) {
            accounts.setLastError(problem);
            return false;
        }
    }
    try {
        // One key, taken from the settings record, serves both fields. A CipherError from keyFrom
        // or encipher aborts the post in the same way.
        const QString key = TKivoEncryption::keyFrom(*m_ctx.settings);
        for (const Typed& t : typed) {
            if (t.edit && t.edit->isModified())
                accounts.setField(QLatin1String(t.field),
                                  TKivoEncryption::encipher(t.edit->text(), key));
        }
    } catch (const CipherError& e) {
        accounts.setLastError(e.text());
        return false;
    }
    return true;
}

void TSetupForm::BtnAddClick()
{
    if (!m_accounts)
        return;
    // The buttons switch first. The state change from append rebuilds the panels, adding the empty
    // one for the new account.
    setAccountBrowsing(false);
    m_accounts->append();
    if (!m_accounts->isEditing())
        return;
    // New accounts start with NewAccountSecurity on both POP and SMTP, with its usual ports and
    // SMTP login on.
    m_accounts->setField(QStringLiteral("PopSecurity"),
                         MailAccount::storedSecurity(NewAccountSecurity));
    m_accounts->setField(QStringLiteral("PopPort"), MailAccount::usualPopPort(NewAccountSecurity));
    m_accounts->setField(QStringLiteral("SmtpSecurity"),
                         MailAccount::storedSecurity(NewAccountSecurity));
    m_accounts->setField(QStringLiteral("SmtpPort"),
                         MailAccount::usualSmtpPort(NewAccountSecurity));
    m_accounts->setField(QStringLiteral("SmtpLogin"), true);
    // Forced because setField changes neither state nor row, so the key check would skip the new
    // defaults.
    loadConnection(true);
    if (AccountPanel* p = currentAccountPanel())
        p->smtpServer->setFocus();
}

void TSetupForm::BtnEditClick()
{
    // When edit() returns false the buttons stay in browsing mode.
    if (!m_accounts || !m_accounts->edit())
        return;
    setAccountBrowsing(false);
    if (AccountPanel* p = currentAccountPanel())
        p->smtpServer->setFocus();
}

void TSetupForm::BtnOKClick()
{
    if (!m_accounts)
        return;
    // The same checks the before-post hook makes, but here a problem gives a warning and puts
    // focus on the field. The hook checks again when the post runs.
    if (AccountPanel* p = currentAccountPanel(); p && p->password->isModified()) {
        const QString problem = TKivoEncryption::passwordProblem(p->password->text());
        if (!problem.isEmpty()) {
            msg::show(this, msg::Kind::Warning, problem);
            p->password->setFocus();
            return;
        }
    }
    if (m_conn.smtpPassword->isModified()) {
        const QString problem = MailAccount::smtpPasswordProblem(m_conn.smtpPassword->text());
        if (!problem.isEmpty()) {
            msg::show(this, msg::Kind::Warning, problem);
            m_conn.smtpPassword->setFocus();
            return;
        }
    }
    // post runs MlAcctTblBeforePost, which enciphers typed passwords or blocks the post with
    // lastError set.
    if (!m_accounts->post()) {
        msg::standardError(this, m_accounts->lastError());
        return;
    }
    // Refreshing rereads the table so the panels and the connection group show the stored values.
    m_accounts->refresh();
    setAccountBrowsing(true);
}

void TSetupForm::BtnCancelClick()
{
    if (!m_accounts)
        return;
    // Drops the edit buffer, including an inserted panel, and rereads the table before the buttons
    // return to browsing.
    m_accounts->cancel();
    m_accounts->refresh();
    setAccountBrowsing(true);
}

void TSetupForm::BtnDeleteClick()
{
    // Deleting needs a current record and no edit in progress.
    if (!m_accounts || m_accounts->isEditing() || !m_accounts->hasCurrent())
        return;
    const Dataset& a = *m_accounts;
    // The confirmation names the account by both servers and both user names.
    const QString text = QStringLiteral("Are you sure you want to delete\n") +
                         a.text(QStringLiteral("SmtpServer")) + QStringLiteral("  ") +
                         a.text(QStringLiteral("PopServer")) + QLatin1Char('\n') +
                         a.text(QStringLiteral("SmtpUserName")) + QStringLiteral("   ") +
                         a.text(QStringLiteral("PopUserName")) + QStringLiteral(" ?");
    if (msg::show(this, msg::Kind::Confirmation, text, QMessageBox::Yes | QMessageBox::Cancel) !=
        QMessageBox::Yes)
        return;
    // On failure the dataset's error is shown and the table is not refreshed.
    if (!m_accounts->deleteRecord()) {
        msg::standardError(this, m_accounts->lastError());
        return;
    }
    m_accounts->refresh();
}

void TSetupForm::DBCtrlGrid1KeyDown(QKeyEvent* event)
{
    // Delete is handled only while browsing; during an edit the key stays with the edits.
    if (event->key() == Qt::Key_Delete && m_accounts && !m_accounts->isEditing())
        BtnDeleteClick();
}

bool TSetupForm::accountGridKey(QKeyEvent* event)
{
    if (!m_accounts)
        return false;
    // Delete and the arrow keys are consumed only while browsing. While editing, every key goes on
    // to the panel's edits.
    if (event->key() == Qt::Key_Delete && !m_accounts->isEditing()) {
        DBCtrlGrid1KeyDown(event);
        return true;
    }
    // Keyboard users move between the accounts while browsing.
    if (!m_accounts->isEditing() && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        // Up and Down move through the dataset, and its currentChanged restyles the panels and
        // reloads the connection group.
        if (event->key() == Qt::Key_Up)
            m_accounts->prior();
        else
            m_accounts->next();
        return true;
    }
    return false;
}

void TSetupForm::accountPanelClicked(int row)
{
    // A click on a panel, outside its controls, abandons a change and selects that account.
    BtnCancelClick();
    // A click on the new-account panel (row -1) only cancels the insert, since that panel is gone
    // after the cancel.
    if (row >= 0)
        m_accounts->moveTo(row);
}

// ---------------------------------------------------------------------------------------
// Closing

void TSetupForm::SetupOkBtnClick()
{
    // A memo still being edited has not been left yet: keep what it shows.
    saveModifiedSpamMemos();
    // An unfinished account edit is abandoned, not posted.
    if (m_accounts && m_accounts->isEditing())
        BtnCancelClick();
    // If the record fails to post, the error is shown and the dialog stays open with all changes
    // kept.
    if (!m_ctx.settings->post()) {
        msg::standardError(this, m_ctx.settings->lastError());
        return;
    }
    TGradientForm::accept();
}

void TSetupForm::SetupCancelBtnClick()
{
    // Goes through reject, the same path that QDialog uses for Escape.
    reject();
}

void TSetupForm::reject()
{
    // Drops the lines the controls have written since the last post.
    m_ctx.settings->cancel();
    if (m_accounts && m_accounts->isEditing())
        BtnCancelClick();
    // The controls are read by other windows between uses: show the stored lines again.
    loadControls(false);
    TGradientForm::reject();
}

} // namespace vumo
