/*
 * A modal Send Email dialog and the commands that open it. TMailSendForm builds its controls in
 * code, fills the signature and From lists when created, and sets focus and forward or reply
 * contents on its first show. Send builds the outgoing message, with the signature merged into the
 * current document and the attachments read or zipped, then hands it to an SmtpClient whose
 * signals drive the status line, the progress bar and the finish, fail and cancel handlers; OutBox
 * files the same message in the mail store instead. While a send runs, setBusy locks the controls,
 * m_sending holds off done() and closing, and done() writes the From list back to from.txt.
 * MailSend opens the dialog for documents and forwards, and prepares a reply's address, subject
 * and quoted body before a document is written.
 */
#include "mail/mailsendform.h"

#include "core/dataset.h"
#include "core/gridlink.h"
#include "core/messages.h"
#include "core/settings.h"
#include "mail/addemailform.h"
#include "mail/cipher.h"
#include "mail/mailstore.h"
#include "mail/message.h"
#include "mail/mlsendselectform.h"
#include "mail/smtpclient.h"
#include "words/documents.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

// Settings lines read here: the user's return address from Setup, the default signature file, and
// whether a reply quotes the original message.
constexpr int LnYourAddress = 13;
constexpr int LnDefaultSignature = 14;
constexpr int LnQuoteReply = 28;
constexpr int DeleteKey = Qt::Key_Delete;

enum class Pic { Search, Attach };

// Draws one of two 20 x 20 antialiased pictures: a filled lens with a handle for Search, or a
// single unfilled stroked outline path for Attach.
QIcon picture(Pic pic)
{
    // A new QPixmap holds undefined pixels, so it is cleared to transparent before drawing.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 60);
    if (pic == Pic::Search) {
        p.setPen(QPen(ink, 2));
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
        p.setPen(QPen(QColor(120, 80, 40), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(17.5, 17.5));
    } else {
        QPainterPath clip;
        clip.moveTo(13, 6);
        clip.lineTo(13, 14);
        clip.arcTo(QRectF(7, 11, 6, 6), 0, -180);
        clip.lineTo(7, 4);
        clip.arcTo(QRectF(7, 1, 8, 6), 180, -180);
        clip.lineTo(15, 15);
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(clip);
    }
    // The painter has to finish with the pixmap before the icon is built from it.
    p.end();
    return QIcon(pm);
}

// A picture-only command: its hint also names it for screen readers.
QToolButton* flatButton(QWidget* parent, const char* name, const QString& hint, Pic pic)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    // When the hint is empty the object name is read out instead. Callers that clear the tooltip
    // afterwards still keep the hint here as the accessible name.
    b->setAccessibleName(hint.isEmpty() ? QString::fromLatin1(name) : hint);
    b->setIcon(picture(pic));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Enter in the fields must never send or close by itself.
    b->setAutoDefault(false);
    // Together with setAutoDefault(false), this leaves the dialog with no default button at all.
    b->setDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text, parent);
    // The buddy ties the caption to the field it names, so focus and accessibility tools treat
    // them as a pair.
    l->setBuddy(buddy);
    return l;
}

// Returns the texts in row order, or an empty list for an empty widget. Used for duplicate checks
// and to build the copies and attachment lists.
QStringList listItems(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A multi-file picker. It returns an empty list when cancelled, and the caller then does nothing.
QStringList chooseFilesDefault(QWidget* parent)
{
    return QFileDialog::getOpenFileNames(parent, QString(), QString(),
                                         QStringLiteral("All Files (*)"));
}

// Returns nullopt on Cancel. An accepted empty entry comes back as an empty string, which
// zipAttachmentName decides on later.
std::optional<QString> zipNameDefault(QWidget* parent)
{
    bool ok = false;
    const QString name = QInputDialog::getText(
        parent, QStringLiteral("Zip attachments into 1 file"),
        QStringLiteral("Enter name for the Zip file"), QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return name;
}

// Masked input limited to 255 characters, applied when the dialog's line edit is found. Returns
// nullopt on Cancel; an accepted empty entry is returned as is, and the caller treats it as a
// cancel.
std::optional<QString> smtpPasswordDefault(QWidget* parent, const QString& prompt)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QString());
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMaxLength(255);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

MailSendDesktop& MailSendDesktop::instance()
{
    // A function-local static, built on the first call and kept for the rest of the run. Its
    // prompt members, when set, replace the default file, zip-name and password dialogs.
    static MailSendDesktop desktop;
    return desktop;
}

void MailSendDesktop::reset()
{
    // Puts back a default-constructed object, which drops any installed prompts, so the built-in
    // dialogs are used again.
    instance() = MailSendDesktop();
}

// ---------------------------------------------------------------------------------------
// The dialog

TMailSendForm::TMailSendForm(const MailSendParts& parts, Mode mode, const ReplyState& reply,
                             QWidget* parent)
    : TGradientForm(parent), m_parts(parts), m_mode(mode), m_reply(reply),
      m_smtp(new SmtpClient(this))
{
    setObjectName(QStringLiteral("MailSendForm"));
    setCaption(QStringLiteral("  Send Email"));
    setModal(true);
    m_smtp->setObjectName(QStringLiteral("msSMTP1"));
    // Must come before the connects below: the progress connection needs MlSendProgressBar, which
    // buildUi creates.
    buildUi();

    // m_server is filled by MlSendBtnOkClick before send() starts, so this status shows the server
    // of the current account.
    connect(m_smtp, &SmtpClient::connecting, this,
            [this] { setStatus(QStringLiteral("Connecting to: ") + m_server); });
    connect(m_smtp, &SmtpClient::connected, this,
            [this] { setStatus(QStringLiteral("Preparing E-Mail...")); });
    connect(m_smtp, &SmtpClient::sendingMessage, this,
            [this] { setStatus(QStringLiteral("Sending message...")); });
    connect(m_smtp, &SmtpClient::progress, MlSendProgressBar, &QProgressBar::setValue);
    connect(m_smtp, &SmtpClient::closing, this,
            [this] { setStatus(QStringLiteral("Closing connection")); });
    // Each of the three outcome handlers returns at once unless m_sending is set, so a second or
    // late signal does nothing.
    connect(m_smtp, &SmtpClient::finished, this, &TMailSendForm::sendFinished);
    connect(m_smtp, &SmtpClient::failed, this, &TMailSendForm::sendFailed);
    connect(m_smtp, &SmtpClient::cancelled, this, &TMailSendForm::sendCancelled);

    // Runs after buildUi because it fills the signature and From boxes built there.
    FormCreate();
}

TMailSendForm::~TMailSendForm()
{
    // Disconnected first, so the cancel below cannot reach sendCancelled and call done() on a
    // dialog that is being destroyed.
    m_smtp->disconnect(this);
    if (m_sending)
        m_smtp->cancel();
    m_sending = false;
    // Restores the controls and pops the busy cursor if a send was still running, so the override
    // cursor stack stays balanced.
    setBusy(false);
}

void TMailSendForm::buildUi()
{
    QWidget* c = clientArea();

    CmBxFrom = new QComboBox(c);
    CmBxFrom->setObjectName(QStringLiteral("CmBxFrom"));
    CmBxFrom->setEditable(true);
    // Items are added when the box is left, not by Enter.
    CmBxFrom->setInsertPolicy(QComboBox::NoInsert);
    // The filter watches for FocusOut on the edit field and then calls CmBxFromExit, which adds
    // the typed address to the list.
    CmBxFrom->lineEdit()->installEventFilter(this);
    BtnDelFrom = button(c, "BtnDelFrom", QStringLiteral("X"));
    BtnDelFrom->setToolTip(QStringLiteral("Remove this address from the list"));
    // Wide enough for the "X" glyph plus 24 pixels of padding.
    BtnDelFrom->setFixedWidth(BtnDelFrom->fontMetrics().horizontalAdvance(QStringLiteral("X")) +
                              24);

    GridMlAcct = new QTableView(c);
    GridMlAcct->setObjectName(QStringLiteral("GridMlAcct"));
    GridMlAcct->verticalHeader()->hide();
    GridMlAcct->verticalHeader()->setDefaultSectionSize(GridMlAcct->fontMetrics().height() + 6);
    GridMlAcct->horizontalHeader()->setHighlightSections(false);
    GridMlAcct->horizontalHeader()->setStretchLastSection(true);
    // Binds the user name and server columns of the accounts table to the grid; clicking a row
    // refills From (see GridMlAcctCellClick).
    m_accountLink =
        new GridLink(GridMlAcct, {QStringLiteral("SmtpUserName"), QStringLiteral("SmtpServer")},
                     {QStringLiteral("SMTP User Name"), QStringLiteral("SMTP Server")}, this);
    m_accountLink->setColumnWidths({120, 150});
    m_accountLink->setDataset(m_parts.accounts);
    // Shows the header plus exactly three rows plus 4 pixels. For example, a 14-pixel font gives
    // 20-pixel rows, so a 24-pixel header gives 24 + 60 + 4 = 88 pixels.
    GridMlAcct->setFixedHeight(GridMlAcct->horizontalHeader()->sizeHint().height() +
                               3 * GridMlAcct->verticalHeader()->defaultSectionSize() + 4);

    MlSendEditTo = new QLineEdit(c);
    MlSendEditTo->setObjectName(QStringLiteral("MlSendEditTo"));
    MlSendEditTo->setToolTip(QStringLiteral("E-mail address"));
    MlSendBtnSrchCb =
        flatButton(c, "MlSendBtnSrchCb", QStringLiteral("Search the Contact Book"), Pic::Search);

    MlSendListBoxCc = new QListWidget(c);
    MlSendListBoxCc->setObjectName(QStringLiteral("MlSendListBoxCc"));
    // The filter removes the current copy on Delete; see eventFilter.
    MlSendListBoxCc->installEventFilter(this);
    LabelCcCount = new QLabel(QStringLiteral("0"), c);
    LabelCcCount->setObjectName(QStringLiteral("LabelCcCount"));
    MlSendRdBtnCc = new QRadioButton(QStringLiteral("CC"), c);
    MlSendRdBtnCc->setObjectName(QStringLiteral("MlSendRdBtnCc"));
    // CC is the default. The button group below makes CC and BCC exclusive, and buildMessage reads
    // only the BCC button.
    MlSendRdBtnCc->setChecked(true);
    MlSendRdBtnBcc = new QRadioButton(QStringLiteral("BCC"), c);
    MlSendRdBtnBcc->setObjectName(QStringLiteral("MlSendRdBtnBcc"));
    auto* ccGroup = new QButtonGroup(this);
    ccGroup->addButton(MlSendRdBtnCc);
    ccGroup->addButton(MlSendRdBtnBcc);
    MlSendBtnSrchCb2 = flatButton(c, "MlSendBtnSrchCb2",
                                  QStringLiteral("Add copies from the Contact Book"), Pic::Search);
    // Only the tooltip is cleared; flatButton already stored the hint as the accessible name.
    MlSendBtnSrchCb2->setToolTip(QString());

    MlSendEditSubject = new QLineEdit(c);
    MlSendEditSubject->setObjectName(QStringLiteral("MlSendEditSubject"));

    MlSendListBoxAttachedFiles = new QListWidget(c);
    MlSendListBoxAttachedFiles->setObjectName(QStringLiteral("MlSendListBoxAttachedFiles"));
    MlSendListBoxAttachedFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MlSendListBoxAttachedFiles->installEventFilter(this);
    LabelAtchFileCount = new QLabel(QStringLiteral("0"), c);
    LabelAtchFileCount->setObjectName(QStringLiteral("LabelAtchFileCount"));
    MlSendBtnAttachFiles =
        flatButton(c, "MlSendBtnAttachFiles", QStringLiteral("Attach files"), Pic::Attach);
    MlSendBtnAttachFiles->setToolTip(QString());

    CkBxZipAtchs = new QCheckBox(QStringLiteral("Make Zip File"), c);
    CkBxZipAtchs->setObjectName(QStringLiteral("CkBxZipAtchs"));
    // The zip controls stay disabled until addAttachments enables them and go off again when the
    // last attachment is removed.
    CkBxZipAtchs->setEnabled(false);
    EditZipPassword = new QLineEdit(c);
    EditZipPassword->setObjectName(QStringLiteral("EditZipPassword"));
    EditZipPassword->setEnabled(false);
    LblZipPassword = label(c, QStringLiteral("Zip Password"), EditZipPassword);
    LblZipPassword->setObjectName(QStringLiteral("LblZipPassword"));
    LblZipPassword->setEnabled(false);

    CmBxSigfile = new QComboBox(c);
    CmBxSigfile->setObjectName(QStringLiteral("CmBxSigfile"));
    CmBxSigfile->setEditable(false);
    CmBxSigfile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CmBxSigfile->setMinimumContentsLength(20);

    MlSendBtnOk = button(c, "MlSendBtnOk", QStringLiteral("Send"));
    // Send and OutBox stay disabled until To holds text (MlSendEditToChange). Cancel is only
    // enabled by setBusy while a send runs.
    MlSendBtnOk->setEnabled(false);
    BtnOutBox = button(c, "BtnOutBox", QStringLiteral("OutBox"));
    BtnOutBox->setEnabled(false);
    MlSendBtnCancel = button(c, "MlSendBtnCancel", QStringLiteral("Cancel"));
    MlSendBtnCancel->setEnabled(false);
    MlSendBtnExit = button(c, "MlSendBtnExit", QStringLiteral("Exit"));

    MlSendStatusBar = new QStatusBar(c);
    MlSendStatusBar->setObjectName(QStringLiteral("MlSendStatusBar"));
    MlSendStatusBar->setSizeGripEnabled(false);
    MlSendStatText = new QLabel(MlSendStatusBar);
    MlSendStatText->setObjectName(QStringLiteral("MlSendStatText"));
    MlSendStatText->setFixedWidth(300);
    MlSendStatText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    MlSendProgressBar = new QProgressBar(MlSendStatusBar);
    MlSendProgressBar->setObjectName(QStringLiteral("MlSendProgressBar"));
    MlSendProgressBar->setRange(0, 100);
    MlSendProgressBar->setValue(0);
    MlSendProgressBar->setFixedWidth(120);
    // Keeps the bar no taller than the status text panel beside it.
    MlSendProgressBar->setMaximumHeight(MlSendStatText->sizeHint().height() + 2);
    MlSendStatusBar->addWidget(MlSendStatText);
    MlSendStatusBar->addWidget(MlSendProgressBar);

    // Layout: labels on the left, the fields in the middle, their buttons on the right.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    // Only the field column grows when the dialog widens; the labels and buttons keep their width.
    grid->setColumnStretch(1, 1);
    int row = 0;
    grid->addWidget(label(c, QStringLiteral("From:"), CmBxFrom), row, 0);
    grid->addWidget(CmBxFrom, row, 1);
    grid->addWidget(BtnDelFrom, row, 2);
    ++row;
    // The account grid sits under the From box and reaches across the button column.
    grid->addWidget(GridMlAcct, row, 1, 1, 2);
    ++row;
    grid->addWidget(label(c, QStringLiteral("To:"), MlSendEditTo), row, 0);
    grid->addWidget(MlSendEditTo, row, 1);
    grid->addWidget(MlSendBtnSrchCb, row, 2);
    ++row;
    {
        auto* left = new QVBoxLayout;
        left->setSpacing(2);
        left->addWidget(label(c, QStringLiteral("Copy to:"), MlSendListBoxCc));
        left->addWidget(LabelCcCount);
        left->addStretch(1);
        grid->addLayout(left, row, 0);
        auto* middle = new QHBoxLayout;
        middle->setSpacing(6);
        // Three text lines plus 10 pixels, the same height as the attachment list below.
        MlSendListBoxCc->setFixedHeight(MlSendListBoxCc->fontMetrics().height() * 3 + 10);
        middle->addWidget(MlSendListBoxCc, 1);
        auto* kind = new QVBoxLayout;
        kind->setSpacing(0);
        kind->addWidget(MlSendRdBtnCc);
        kind->addWidget(MlSendRdBtnBcc);
        kind->addStretch(1);
        middle->addLayout(kind);
        grid->addLayout(middle, row, 1);
        auto* right = new QVBoxLayout;
        right->addWidget(MlSendBtnSrchCb2);
        right->addStretch(1);
        grid->addLayout(right, row, 2);
    }
    ++row;
    grid->addWidget(label(c, QStringLiteral("Subject:"), MlSendEditSubject), row, 0);
    grid->addWidget(MlSendEditSubject, row, 1, 1, 2);
    ++row;
    {
        auto* left = new QVBoxLayout;
        left->setSpacing(2);
        left->addWidget(label(c, QStringLiteral("Attach:"), MlSendListBoxAttachedFiles));
        left->addWidget(LabelAtchFileCount);
        left->addStretch(1);
        grid->addLayout(left, row, 0);
        MlSendListBoxAttachedFiles->setFixedHeight(
            MlSendListBoxAttachedFiles->fontMetrics().height() * 3 + 10);
        grid->addWidget(MlSendListBoxAttachedFiles, row, 1);
        auto* right = new QVBoxLayout;
        right->addWidget(MlSendBtnAttachFiles);
        right->addStretch(1);
        grid->addLayout(right, row, 2);
    }
    ++row;
    {
        auto* zip = new QHBoxLayout;
        zip->addWidget(CkBxZipAtchs);
        zip->addSpacing(12);
        zip->addWidget(LblZipPassword);
        zip->addWidget(EditZipPassword, 1);
        grid->addLayout(zip, row, 1, 1, 2);
    }
    ++row;
    grid->addWidget(label(c, QStringLiteral("Signature File:"), CmBxSigfile), row, 0);
    grid->addWidget(CmBxSigfile, row, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {MlSendBtnOk, BtnOutBox, MlSendBtnCancel, MlSendBtnExit})
        buttons->addWidget(b);

    auto* column = new QVBoxLayout(c);
    column->setContentsMargins(8, 8, 8, 0);
    column->addLayout(grid);
    column->addSpacing(4);
    column->addLayout(buttons);
    column->addStretch(1);
    column->addWidget(MlSendStatusBar);

    // Client area 443 x 395 as designed; larger fonts may ask for more.
    c->setMinimumSize(443, 395);
    // Takes the layout's wish, but never less than the designed 443 x 395.
    resize(sizeHint().expandedTo(QSize(443, 395)));

    // clicked passes the model index; the handler reads the current account record instead.
    connect(GridMlAcct, &QAbstractItemView::clicked, this, [this] { GridMlAcctCellClick(); });
    connect(BtnDelFrom, &QPushButton::clicked, this, &TMailSendForm::BtnDelFromClick);
    connect(MlSendEditTo, &QLineEdit::textChanged, this, &TMailSendForm::MlSendEditToChange);
    connect(MlSendBtnSrchCb, &QToolButton::clicked, this, &TMailSendForm::MlSendBtnSrchCbClick);
    connect(MlSendBtnSrchCb2, &QToolButton::clicked, this, &TMailSendForm::MlSendBtnSrchCb2Click);
    connect(MlSendListBoxCc, &QListWidget::itemDoubleClicked, this,
            &TMailSendForm::MlSendListBoxCcDblClick);
    connect(MlSendBtnAttachFiles, &QToolButton::clicked, this,
            &TMailSendForm::MlSendBtnAttachFilesClick);
    connect(MlSendListBoxAttachedFiles, &QListWidget::itemDoubleClicked, this,
            &TMailSendForm::MlSendListBoxAttachedFilesDblClick);
    // toggled also fires when the box is set from code, so removeAttachment's setChecked(false)
    // clears the password through this handler.
    connect(CkBxZipAtchs, &QCheckBox::toggled, this, &TMailSendForm::CkBxZipAtchsClick);
    connect(MlSendBtnOk, &QPushButton::clicked, this, &TMailSendForm::MlSendBtnOkClick);
    connect(BtnOutBox, &QPushButton::clicked, this, &TMailSendForm::BtnOutBoxClick);
    connect(MlSendBtnCancel, &QPushButton::clicked, this, &TMailSendForm::MlSendBtnCancelClick);
    connect(MlSendBtnExit, &QPushButton::clicked, this, &TMailSendForm::MlSendBtnExitClick);
}

// Prefers the shownAttachments callback when it is set, then the shared message's attachments,
// else an empty list.
QList<MailAttachment> TMailSendForm::forwardedAttachments() const
{
    if (m_parts.shownAttachments)
        return m_parts.shownAttachments();
    return m_parts.shared ? m_parts.shared->attachments : QList<MailAttachment>();
}

void TMailSendForm::FormCreate()
{
    // The program folder is joined without a separator, so it is expected to end in one; the same
    // holds for from.txt and Docs below.
    const QString sigFolder = m_parts.programFolder + QStringLiteral("SigFiles");
    // Item 0 is empty and stands for no signature; found signature files start at index 1.
    CmBxSigfile->addItem(QString());
    CmBxSigfile->addItems(signatureFiles(sigFolder));
    const QString wanted =
        m_parts.settings ? m_parts.settings->line(LnDefaultSignature) : QString();
    int at = -1;
    if (!wanted.isEmpty()) {
        const QString clean = QDir::cleanPath(wanted);
        // Paths are compared after cleanPath. For example, a setting of "/p/SigFiles/x/../a.txt"
        // matches the item "/p/SigFiles/a.txt". When nothing matches, or the setting is empty, at
        // stays -1.
        for (int i = 1; i < CmBxSigfile->count() && at < 0; ++i)
            if (QDir::cleanPath(CmBxSigfile->itemText(i)) == clean)
                at = i;
    }
    // Index -1 leaves no item selected, so currentText is empty and no signature is added on send.
    CmBxSigfile->setCurrentIndex(at);

    const QString fromFile = m_parts.programFolder + QStringLiteral("from.txt");
    // from.txt is optional; without it the From list starts empty.
    if (QFileInfo::exists(fromFile))
        CmBxFrom->addItems(readFromList(fromFile));
    // Fills the From edit text from the account record that is current now.
    GridMlAcctCellClick();
}

void TMailSendForm::showEvent(QShowEvent* e)
{
    TGradientForm::showEvent(e);
    // FormShow runs on the first show only, so later shows, such as after a restore, keep what the
    // user typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMailSendForm::FormShow()
{
    if (m_parts.filterSendingAccounts)
        m_parts.filterSendingAccounts();

    // No reply address puts focus on To. An address with a subject (a reply) goes to the copy
    // list. An address with an empty subject goes to Subject.
    if (m_reply.address.isEmpty())
        MlSendEditTo->setFocus();
    else if (!m_reply.subject.isEmpty())
        MlSendListBoxCc->setFocus();
    else
        MlSendEditSubject->setFocus();

    // A forward locks the subject and the attachment list to what is being forwarded.
    // addAttachments is not used here, so the zip box stays disabled and forwarded files are never
    // zipped.
    if (m_mode == Mode::Forward) {
        const QString subject = m_parts.email && m_parts.email->hasCurrent()
                                    ? m_parts.email->text(QStringLiteral("Subject"))
                                    : QString();
        MlSendEditSubject->setText(forwardSubject(subject));
        MlSendEditSubject->setEnabled(false);
        // Only the file names are listed; buildMessage takes the attachments themselves from
        // forwardedAttachments again.
        for (const MailAttachment& a : forwardedAttachments())
            MlSendListBoxAttachedFiles->addItem(a.fileName);
        updateAttachmentCount();
        MlSendListBoxAttachedFiles->setEnabled(false);
        MlSendBtnAttachFiles->setEnabled(false);
    } else {
        // setText emits textChanged, so a non-empty reply address enables Send and OutBox at once.
        MlSendEditTo->setText(m_reply.address);
        MlSendEditSubject->setText(m_reply.subject);
    }
    setStatus(QString());
}

void TMailSendForm::GridMlAcctCellClick()
{
    Dataset* acct = m_parts.accounts;
    const bool has = acct && acct->hasCurrent();
    const QString your = m_parts.settings ? m_parts.settings->line(LnYourAddress) : QString();
    // The From text comes from sendingAddress, given whether the account uses its login and server
    // as the return address, those two fields, and the Setup address. Without a current account,
    // empty fields are passed.
    CmBxFrom->setEditText(
        sendingAddress(has && acct->field(QStringLiteral("ReturnAddress")).toBool(),
                       has ? acct->text(QStringLiteral("SmtpUserName")) : QString(),
                       has ? acct->text(QStringLiteral("SmtpServer")) : QString(), your));
}

void TMailSendForm::CmBxFromExit()
{
    const QString text = CmBxFrom->currentText();
    // Empty text is never added. The match is exact and case-sensitive, so "A@x" and "a@x" become
    // separate items.
    if (text.isEmpty() || CmBxFrom->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    CmBxFrom->addItem(text);
    // Puts the typed text back in the edit field in case adding the item changed the current
    // entry.
    CmBxFrom->setEditText(text);
}

void TMailSendForm::BtnDelFromClick()
{
    const QString text = CmBxFrom->currentText();
    // Nothing happens when the shown text is not a list item.
    const int at = CmBxFrom->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0)
        return;
    CmBxFrom->removeItem(at);
    // Removing the item may change the current entry, so the removed address is put back and stays
    // shown until edited.
    CmBxFrom->setEditText(text);
}

void TMailSendForm::MlSendEditToChange(const QString& text)
{
    // Any text counts, even spaces; the address itself is only checked by the server.
    MlSendBtnOk->setEnabled(!text.isEmpty());
    BtnOutBox->setEnabled(!text.isEmpty());
}

void TMailSendForm::MlSendBtnSrchCbClick()
{
    if (!m_parts.contacts)
        return;
    // The contact picker returns one address; only the first is used.
    TMlSendSelectForm picker(m_parts.contacts, TMlSendSelectForm::Pick::One,
                             m_parts.filterContactsWithEmail, this);
    if (picker.exec() == QDialog::Accepted && !picker.addresses().isEmpty())
        MlSendEditTo->setText(picker.addresses().first());
    // Also runs after Cancel when To already had text. Focus moves to Subject only when it is
    // still empty.
    if (!MlSendEditTo->text().isEmpty()) {
        MlSendBtnOk->setEnabled(true);
        if (MlSendEditSubject->text().isEmpty())
            MlSendEditSubject->setFocus();
    }
}

void TMailSendForm::MlSendBtnSrchCb2Click()
{
    if (!m_parts.contacts)
        return;
    TMlSendSelectForm picker(m_parts.contacts, TMlSendSelectForm::Pick::Several,
                             m_parts.filterContactsWithEmail, this);
    if (picker.exec() == QDialog::Accepted) {
        for (const QString& address : picker.addresses()) {
            // Exact string match against the copies already listed; each duplicate gets its own
            // message and is skipped.
            if (listItems(MlSendListBoxCc).contains(address))
                msg::message(this, QStringLiteral("The email address ") + address +
                                       QStringLiteral("\nis already in the CC list"));
            else
                MlSendListBoxCc->addItem(address);
        }
    }
    // Runs after Cancel too, so the count is always in line with the list.
    updateCcCount();
}

void TMailSendForm::MlSendListBoxCcDblClick()
{
    removeCopy(MlSendListBoxCc->currentRow());
}

void TMailSendForm::removeCopy(int row)
{
    // currentRow is -1 when no row is current, and that is ignored here.
    if (row < 0 || row >= MlSendListBoxCc->count())
        return;
    // takeItem gives up the item, so it is deleted here.
    delete MlSendListBoxCc->takeItem(row);
    updateCcCount();
}

void TMailSendForm::updateCcCount()
{
    LabelCcCount->setText(QString::number(MlSendListBoxCc->count()));
}

void TMailSendForm::MlSendBtnAttachFilesClick()
{
    MailSendDesktop& desk = MailSendDesktop::instance();
    // An installed desktop prompt takes the place of the default file dialog. An empty result,
    // such as a cancel, adds nothing.
    const QStringList paths = desk.chooseFiles ? desk.chooseFiles(this) : chooseFilesDefault(this);
    if (!paths.isEmpty())
        addAttachments(paths);
}

void TMailSendForm::addAttachments(const QStringList& paths)
{
    for (const QString& path : paths) {
        // Exact path match. A duplicate is reported and skipped while the other paths are still
        // added.
        if (listItems(MlSendListBoxAttachedFiles).contains(path))
            msg::show(this, msg::Kind::Information,
                      path + QStringLiteral("\nis already in the attached file list!"));
        else
            MlSendListBoxAttachedFiles->addItem(path);
    }
    CkBxZipAtchs->setEnabled(true);
    LblZipPassword->setEnabled(true);
    // The password field follows the box, so it stays disabled until zipping is checked.
    EditZipPassword->setEnabled(CkBxZipAtchs->isChecked());
    updateAttachmentCount();
}

void TMailSendForm::MlSendListBoxAttachedFilesDblClick()
{
    removeAttachment(MlSendListBoxAttachedFiles->currentRow());
}

void TMailSendForm::removeAttachment(int row)
{
    if (row < 0 || row >= MlSendListBoxAttachedFiles->count())
        return;
    delete MlSendListBoxAttachedFiles->takeItem(row);
    updateAttachmentCount();
    // Scrolls back to the left so the list does not stay scrolled past shorter names.
    MlSendListBoxAttachedFiles->horizontalScrollBar()->setValue(0);
    // With no attachments left, zipping is switched off and its password cleared, as before any
    // file was added.
    if (MlSendListBoxAttachedFiles->count() == 0) {
        CkBxZipAtchs->setChecked(false);
        CkBxZipAtchs->setEnabled(false);
        LblZipPassword->setEnabled(false);
        EditZipPassword->clear();
        EditZipPassword->setEnabled(false);
    }
}

void TMailSendForm::updateAttachmentCount()
{
    LabelAtchFileCount->setText(QString::number(MlSendListBoxAttachedFiles->count()));
}

void TMailSendForm::CkBxZipAtchsClick(bool checked)
{
    EditZipPassword->setEnabled(checked);
    // Unchecking forgets the password, so checking again starts with an empty one.
    if (!checked)
        EditZipPassword->clear();
}

bool TMailSendForm::eventFilter(QObject* watched, QEvent* event)
{
    // FocusOut is passed on after the From text is added, so the edit still gets its normal focus
    // handling.
    if (watched == CmBxFrom->lineEdit() && event->type() == QEvent::FocusOut) {
        CmBxFromExit();
    } else if (event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == DeleteKey) {
        if (watched == MlSendListBoxCc) {
            removeCopy(MlSendListBoxCc->currentRow());
            return true;
        }
        if (watched == MlSendListBoxAttachedFiles) {
            removeAttachment(MlSendListBoxAttachedFiles->currentRow());
            return true;
        }
    }
    return TGradientForm::eventFilter(watched, event);
}

bool TMailSendForm::returnAddressOk()
{
    Dataset* acct = m_parts.accounts;
    // Either the account uses its login and server as the return address, or Setup must hold a
    // return address. Without a current account, only the Setup address counts.
    const bool useLogin =
        acct && acct->hasCurrent() && acct->field(QStringLiteral("ReturnAddress")).toBool();
    if (!useLogin && (!m_parts.settings || m_parts.settings->line(LnYourAddress).isEmpty())) {
        msg::message(this, QStringLiteral("Must enter your return email address in Setup\n"
                                          "or define this email account to use loginname + "
                                          "servername as your return address"));
        return false;
    }
    return true;
}

void TMailSendForm::setBusy(bool busy)
{
    // Every control except Cancel. Cancel is handled on its own below, so it is the only control
    // left enabled while busy.
    const QList<QWidget*> controls = {CmBxFrom,
                                      BtnDelFrom,
                                      GridMlAcct,
                                      MlSendEditTo,
                                      MlSendBtnSrchCb,
                                      MlSendListBoxCc,
                                      MlSendRdBtnCc,
                                      MlSendRdBtnBcc,
                                      MlSendBtnSrchCb2,
                                      MlSendEditSubject,
                                      MlSendListBoxAttachedFiles,
                                      MlSendBtnAttachFiles,
                                      CkBxZipAtchs,
                                      LblZipPassword,
                                      EditZipPassword,
                                      CmBxSigfile,
                                      MlSendBtnOk,
                                      BtnOutBox,
                                      MlSendBtnExit};
    // States are saved only when the map is empty, so a second busy call does not save the already
    // disabled states. The override cursor is pushed once here and popped once below.
    if (busy && m_enabledBefore.isEmpty()) {
        for (QWidget* w : controls) {
            m_enabledBefore.insert(w, w->isEnabled());
            w->setEnabled(false);
        }
        MlSendBtnCancel->setEnabled(true);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else if (!busy && !m_enabledBefore.isEmpty()) {
        // Each control gets back exactly its earlier state. For example, Send disabled before the
        // send because To was empty stays disabled.
        for (auto it = m_enabledBefore.cbegin(); it != m_enabledBefore.cend(); ++it)
            it.key()->setEnabled(it.value());
        m_enabledBefore.clear();
        MlSendBtnCancel->setEnabled(false);
        QApplication::restoreOverrideCursor();
    }
}

// Fills m_outgoing only on success. *closeAfter is set only when the zip name is cancelled or
// unusable, and the caller then closes the dialog. Any other failure shows an error and returns
// false with *closeAfter false.
bool TMailSendForm::buildMessage(bool* closeAfter)
{
    *closeAfter = false;
    OutgoingInput in;
    in.from = CmBxFrom->currentText();
    in.to = MlSendEditTo->text();
    in.copies = listItems(MlSendListBoxCc);
    in.copiesAsBcc = MlSendRdBtnBcc->isChecked();
    in.subject = MlSendEditSubject->text();
    in.when = QDateTime::currentDateTime();

    // A forward takes its body from the viewerText callback and its attachments from
    // forwardedAttachments; no signature is added and no attached file is read from disk.
    if (m_mode == Mode::Forward) {
        in.body = m_parts.viewerText ? textLines(m_parts.viewerText()) : QStringList();
        in.attachments = forwardedAttachments();
        m_outgoing = buildOutgoing(in);
        return true;
    }

    TvumoRichEdit* doc = m_parts.documents ? m_parts.documents->current() : nullptr;
    const QString sig = CmBxSigfile->currentText();
    // The signature is added only when there is a current document, a non-empty selection, and
    // that path is an existing file.
    if (doc && !sig.isEmpty() && QFileInfo(sig).isFile()) {
        TvumoRichEdit* load = m_parts.documents->richEditLoad();
        QString error;
        // A signature that cannot be read is skipped, as one that no longer exists.
        if (load && load->loadFromFile(sig, &error)) {
            // One edit, so the document counts as changed and Undo takes it back.
            const QString text = withSignature(doc->toPlainText(), load->toPlainText());
            // The whole document is replaced by the combined plain text, so any earlier formatting
            // is lost.
            QTextCursor cursor(doc->document());
            cursor.beginEditBlock();
            cursor.select(QTextCursor::Document);
            cursor.removeSelectedText();
            // Default block and character formats, so the new text does not take on the format of
            // the removed content.
            cursor.setBlockFormat(QTextBlockFormat());
            cursor.setCharFormat(QTextCharFormat());
            cursor.insertText(text);
            cursor.endEditBlock();
        }
    }
    // With no current document the body is empty.
    in.body = doc ? textLines(doc->toPlainText()) : QStringList();

    const QStringList paths = listItems(MlSendListBoxAttachedFiles);
    if (!paths.isEmpty()) {
        QString error;
        if (CkBxZipAtchs->isChecked()) {
            MailSendDesktop& desk = MailSendDesktop::instance();
            const std::optional<QString> typed =
                desk.zipName ? desk.zipName(this) : zipNameDefault(this);
            // A cancelled prompt, or a name zipAttachmentName maps to empty, ends the send and
            // closes the dialog.
            const QString name = typed ? zipAttachmentName(*typed) : QString();
            if (name.isEmpty()) {
                *closeAfter = true;
                return false;
            }
            const std::optional<MailAttachment> zip =
                zipAttachments(paths, m_parts.programFolder + QStringLiteral("Docs"), name,
                               EditZipPassword->text(), &error);
            if (!zip) {
                msg::standardError(this, error);
                return false;
            }
            in.attachments << *zip;
        } else {
            // The first file that cannot be read stops the build, and no message is made from the
            // files read so far.
            for (const QString& path : paths) {
                const std::optional<MailAttachment> a = readAttachment(path, &error);
                if (!a) {
                    msg::standardError(this, error);
                    return false;
                }
                in.attachments << *a;
            }
        }
    }
    m_outgoing = buildOutgoing(in);
    return true;
}

void TMailSendForm::MlSendBtnOkClick()
{
    if (m_sending)
        return;
    // A positive Tag on the shared message stands for a mail fetch or OutBox send in progress; the
    // user is told and the dialog closes without sending.
    if (m_parts.shared && m_parts.shared->Tag > 0) {
        msg::message(this, QStringLiteral("Vumo Office is Getting New Mail\n"
                                          "or sending email from your OutBox"));
        done(QDialog::Rejected);
        return;
    }
    Dataset* acct = m_parts.accounts;
    // A dial-up account needs the internetActive callback to report true; a missing callback
    // counts as no connection.
    if (acct && acct->hasCurrent() && acct->field(QStringLiteral("DialUp")).toBool() &&
        !(m_parts.internetActive && m_parts.internetActive())) {
        msg::message(this, QStringLiteral("No dial up connection to Internet is active"));
        return;
    }
    if (!returnAddressOk())
        return;

    // Busy starts before the account is read, so every return below has to call setBusy(false)
    // first.
    setBusy(true);
    MailAccount account;
    try {
        // Without an accounts table or settings, the account stays default-constructed.
        if (acct && m_parts.settings)
            account = MailAccount::fromCurrent(*acct, *m_parts.settings, MailAccount::Use::Send);
    } catch (const CipherError& e) {
        setBusy(false);
        msg::standardError(this, e.text());
        return;
    }
    // Stored for the connecting status text connected in the constructor.
    m_server = account.smtpServer;
    bool closeAfter = false;
    if (!buildMessage(&closeAfter)) {
        setBusy(false);
        if (closeAfter)
            done(QDialog::Rejected);
        return;
    }
    QString password = account.smtpPassword;
    if (account.smtpLogin && password.isEmpty()) {
        // Asked for this send only; never stored.
        MailSendDesktop& desk = MailSendDesktop::instance();
        const QString prompt = QStringLiteral("Enter SMTP password:");
        const std::optional<QString> typed =
            desk.smtpPassword ? desk.smtpPassword(this, prompt) : smtpPasswordDefault(this, prompt);
        // An empty or cancelled password ends this attempt but leaves the dialog open.
        if (!typed || typed->isEmpty()) {
            setBusy(false);
            return;
        }
        password = *typed;
    }
    m_smtp->setEndpoint(account.smtp);
    m_smtp->setLogin(account.smtpLogin ? account.smtpUser : QString(),
                     account.smtpLogin ? password : QString());
    MlSendProgressBar->setValue(0);
    // Set before send() so that a failure reported from inside send passes sendFailed's guard. A
    // failed signal plus the false return below still run sendFailed only once, because its first
    // run clears m_sending.
    m_sending = true;
    QString error;
    if (!m_smtp->send(m_outgoing, &error)) {
        sendFailed(error);
        return;
    }
}

void TMailSendForm::sendFinished()
{
    if (!m_sending)
        return;
    setStatus(QStringLiteral("E-Mail has been sent!"));
    // Must come before done(), which returns at once while m_sending is set.
    endSend();
    msg::show(this, msg::Kind::Information, QStringLiteral("    Email sent!    "));
    if (m_parts.store) {
        const QDateTime now = QDateTime::currentDateTime();
        QString error;
        // A copy goes to the "Sent" folder with the current time. A filing error is shown, but the
        // dialog still closes as Accepted, since the mail has already gone out.
        if (m_parts.store->file(m_outgoing,
                                MailStore::outgoingRecord(m_outgoing, QStringLiteral("Sent"), now),
                                &error)) {
            if (m_parts.mailFiled)
                m_parts.mailFiled(QStringLiteral("Sent"));
        } else {
            msg::standardError(this, error);
        }
    }
    done(QDialog::Accepted);
}

void TMailSendForm::sendFailed(const QString& error)
{
    if (!m_sending)
        return;
    setStatus(error);
    msg::standardError(this, error);
    // Clears m_sending before done(), as in sendFinished; otherwise the dialog would not close.
    endSend();
    done(QDialog::Rejected);
}

void TMailSendForm::sendCancelled()
{
    if (!m_sending)
        return;
    // A cancel closes the dialog without any message.
    endSend();
    done(QDialog::Rejected);
}

void TMailSendForm::endSend()
{
    // Cleared before the controls come back, so done() and closeEvent allow closing again.
    m_sending = false;
    setBusy(false);
}

void TMailSendForm::setStatus(const QString& text)
{
    MlSendStatText->setText(text);
}

void TMailSendForm::BtnOutBoxClick()
{
    // Unlike Send, there is no check for a mail operation in progress, no dial-up check and no
    // password prompt.
    if (m_sending || !returnAddressOk())
        return;
    setBusy(true);
    bool closeAfter = false;
    if (!buildMessage(&closeAfter)) {
        setBusy(false);
        if (closeAfter)
            done(QDialog::Rejected);
        return;
    }
    QString error;
    // A missing store is reported as "No mail store"; otherwise the store's own error is shown.
    if (!m_parts.store ||
        !m_parts.store->file(m_outgoing,
                             MailStore::outgoingRecord(m_outgoing, QStringLiteral("OutBox"),
                                                       QDateTime::currentDateTime()),
                             &error)) {
        setBusy(false);
        msg::standardError(this, m_parts.store ? error : QStringLiteral("No mail store"));
        return;
    }
    if (m_parts.mailFiled)
        m_parts.mailFiled(QStringLiteral("OutBox"));
    msg::message(this, QStringLiteral("Email created in OutBox!"));
    // Controls stay locked while the confirmation is shown and are restored just before closing.
    setBusy(false);
    done(QDialog::Accepted);
}

void TMailSendForm::MlSendBtnCancelClick()
{
    // Only asks the client to stop; the dialog closes when the outcome arrives through the
    // cancelled or another outcome signal.
    if (m_sending)
        m_smtp->cancel();
}

void TMailSendForm::MlSendBtnExitClick()
{
    // The fields are cleared before closing; done() still writes the From list.
    MlSendEditTo->clear();
    MlSendEditSubject->clear();
    MlSendListBoxCc->clear();
    MlSendListBoxAttachedFiles->clear();
    LabelCcCount->setText(QStringLiteral("0"));
    LabelAtchFileCount->setText(QStringLiteral("0"));
    done(QDialog::Rejected);
}

void TMailSendForm::closeEvent(QCloseEvent* e)
{
    // The exchange with the server must end (or be cancelled) before the window goes.
    if (m_sending)
        e->ignore();
    else
        TGradientForm::closeEvent(e);
}

void TMailSendForm::done(int result)
{
    // Every closing path passes through here and is refused while a send runs, so the outcome
    // handlers call endSend first.
    if (m_sending)
        return;
    QStringList items;
    for (int i = 0; i < CmBxFrom->count(); ++i)
        items << CmBxFrom->itemText(i);
    QString error;
    // The From list's items are saved on every close, including Exit and failures. Edit text that
    // was never added is not saved, and a write error is shown while the dialog still closes.
    if (!writeFromList(m_parts.programFolder + QStringLiteral("from.txt"), items, &error))
        msg::standardError(this, error);
    TGradientForm::done(result);
}

// ---------------------------------------------------------------------------------------
// The commands

MailSend::MailSend(const MailSendParts& parts, QObject* parent) : QObject(parent), m_parts(parts) {}

void MailSend::openSendForm(TMailSendForm::Mode mode)
{
    // A modal dialog on the stack. It is given m_reply as the last reply click left it; nothing
    // here clears it.
    TMailSendForm form(m_parts, mode, m_reply, m_parts.window);
    // m_form points to the dialog only while exec() runs and is set to null afterwards, so it
    // never outlives the dialog.
    m_form = &form;
    form.exec();
    m_form = nullptr;
}

void MailSend::WpBtnFileEmailClick()
{
    openSendForm(TMailSendForm::Mode::Document);
}

void MailSend::MlBtnFwdClick()
{
    openSendForm(TMailSendForm::Mode::Forward);
}

void MailSend::MlBtnReplyClick()
{
    Dataset* email = m_parts.email;
    // Needs a current mail record and the documents module; otherwise nothing happens.
    if (!email || !email->hasCurrent() || !m_parts.documents)
        return;
    m_reply.address = email->text(QStringLiteral("SenderAddress"));
    m_reply.subject = replySubject(email->text(QStringLiteral("Subject")));
    // The record number locates the stored message file through the store's messagePath.
    const qint64 number = email->field(QStringLiteral("RecordNum")).toLongLong();

    if (m_parts.showWordsPage)
        m_parts.showWordsPage();
    m_parts.documents->WpBtnFileNewClick();
    TvumoRichEdit* doc = m_parts.documents->current();
    if (!doc)
        return;
    QFont f = doc->currentFont();
    // The new reply document is set to 10 point, both for the widget and for text typed at the
    // cursor.
    f.setPointSize(10);
    doc->setFont(f);
    doc->setCurrentFont(f);

    // Quoting happens only when the Setup line asks for it and a store is there to read the
    // original from.
    if (m_parts.settings && m_parts.settings->yes(LnQuoteReply) && m_parts.store) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TmsMessage original;
        QString error;
        const bool loaded = original.loadFromFile(m_parts.store->messagePath(number), &error);
        if (loaded) {
            QTextCursor cursor = doc->textCursor();
            cursor.beginEditBlock();
            cursor.movePosition(QTextCursor::End);
            // A new block is started only when the document already has content, so the quote does
            // not open with an empty line.
            if (!doc->isEmpty())
                cursor.insertBlock();
            // replyQuote builds the quoted lines from the sender's address and the original body;
            // they are added as one edit, so a single Undo removes them.
            cursor.insertText(replyQuote(m_reply.address, original.body).join(QLatin1Char('\n')));
            cursor.endEditBlock();
            doc->setTextCursor(cursor);
        }
        QApplication::restoreOverrideCursor();
        // The error is shown after the wait cursor is restored, so the message box does not show
        // the busy cursor.
        if (!loaded)
            msg::standardError(m_parts.window, error);
    }
    doc->setFocus();
}

void MailSend::BtnAddEmailClick()
{
    // A modal dialog built from the same parts; nothing is read back from it here.
    TAddEmailForm form(m_parts, m_parts.window);
    form.exec();
}

} // namespace vumo
