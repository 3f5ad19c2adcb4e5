/*
 * The Add Email dialog turns pasted text into a message filed in the InBox as if it had been
 * received. The constructor builds and lays out the From box, the Subject line, the text pane and
 * three buttons, wires the buttons, then calls FormCreate to fill the From list from the contacts.
 * Paste fills the text pane and is the only step that enables OK. OK builds the message through
 * pastedMessage and files it through parts.store; on success it reports the folder through
 * parts.mailFiled and closes the dialog, otherwise it shows the error and stays open.
 */
#include "mail/addemailform.h"

#include "core/dataset.h"
#include "core/messages.h"
#include "core/settings.h"
#include "mail/mailstore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vumo
{

namespace
{
// Settings line read in BtnOKClick for the user's own address, which becomes the message's To.
constexpr int LnYourAddress = 13;
constexpr int FromMax = 48;
// The same limit as the email record's subject field.
constexpr int SubjectMaxLength = 30;
} // namespace

TAddEmailForm::TAddEmailForm(const MailSendParts& parts, QWidget* parent)
    : TGradientForm(parent), m_parts(parts)
{
    setObjectName(QStringLiteral("AddEmailForm"));
    setCaption(QStringLiteral("  Add Email"));
    setModal(true);
    QWidget* c = clientArea();

    CmBxEmlAddress = new QComboBox(c);
    CmBxEmlAddress->setObjectName(QStringLiteral("CmBxEmlAddress"));
    CmBxEmlAddress->setEditable(true);
    // A typed address is used as it stands but is never added to the list.
    CmBxEmlAddress->setInsertPolicy(QComboBox::NoInsert);
    CmBxEmlAddress->lineEdit()->setMaxLength(FromMax);
    EditSubject = new QLineEdit(c);
    EditSubject->setObjectName(QStringLiteral("EditSubject"));
    EditSubject->setMaxLength(SubjectMaxLength);
    AddEmlRichEdit = new QTextEdit(c);
    AddEmlRichEdit->setObjectName(QStringLiteral("AddEmlRichEdit"));
    AddEmlRichEdit->setLineWrapMode(QTextEdit::NoWrap);
    AddEmlRichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AddEmlRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto makeButton = [c](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, c);
        b->setObjectName(QLatin1String(name));
        // Pressing Enter in a field does not press any of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    BtnPaste = makeButton("BtnPaste", QStringLiteral("Paste"));
    BtnOK = makeButton("BtnOK", QStringLiteral("OK"));
    // Only BtnPasteClick enables it; typing in the pane alone leaves it disabled.
    BtnOK->setEnabled(false);
    BtnCancel = makeButton("BtnCancel", QStringLiteral("Cancel"));

    auto* fromLabel = new QLabel(QStringLiteral("From"), c);
    fromLabel->setBuddy(CmBxEmlAddress);
    auto* subjectLabel = new QLabel(QStringLiteral("Subject"), c);
    subjectLabel->setBuddy(EditSubject);
    auto* fields = new QGridLayout;
    fields->addWidget(fromLabel, 0, 0);
    fields->addWidget(CmBxEmlAddress, 0, 1);
    fields->addWidget(subjectLabel, 1, 0);
    fields->addWidget(EditSubject, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnPaste);
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* column = new QVBoxLayout(c);
    column->addLayout(fields);
    column->addWidget(AddEmlRichEdit, 1);
    column->addLayout(buttons);

    c->setMinimumSize(467, 289);
    // Opens at the layout's preferred size, but never smaller than 467 by 289.
    resize(sizeHint().expandedTo(QSize(467, 289)));

    connect(BtnPaste, &QPushButton::clicked, this, &TAddEmailForm::BtnPasteClick);
    connect(BtnOK, &QPushButton::clicked, this, &TAddEmailForm::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TAddEmailForm::reject);
    // Runs last, once the From box exists to be filled.
    FormCreate();
}

void TAddEmailForm::FormCreate()
{
    QStringList addresses;
    // Without a contacts dataset the list stays empty and the address must be typed.
    if (Dataset* contacts = m_parts.contacts) {
        for (int row = 0; row < contacts->rowCount(); ++row) {
            const QString a = contacts->valueAt(row, QStringLiteral("EMailAddress")).toString();
            if (!a.isEmpty())
                addresses << a;
        }
    }
    // Several contacts may share an address; each address is listed once, in case-insensitive
    // order.
    addresses.removeDuplicates();
    addresses.sort(Qt::CaseInsensitive);
    CmBxEmlAddress->addItems(addresses);
    // Clears both the selection and the edit text, so From starts empty rather than showing the
    // first address.
    CmBxEmlAddress->setCurrentIndex(-1);
    CmBxEmlAddress->setEditText(QString());
}

void TAddEmailForm::BtnPasteClick()
{
    MailSendDesktop& desk = MailSendDesktop::instance();
    // When a desktop-wide paste hook is set, it takes over; otherwise the pane's own clipboard
    // paste is used.
    if (desk.paste)
        desk.paste(AddEmlRichEdit);
    else
        AddEmlRichEdit->paste();
    BtnOK->setEnabled(true);
}

void TAddEmailForm::BtnOKClick()
{
    const QString from = CmBxEmlAddress->currentText();
    // Without settings the message gets no To address, because pastedMessage adds none for an
    // empty one.
    const QString your = m_parts.settings ? m_parts.settings->line(LnYourAddress) : QString();
    // One timestamp serves both the message's Date header and the record, so the two agree.
    const QDateTime now = QDateTime::currentDateTime();
    const TmsMessage message = pastedMessage(from, your, EditSubject->text(),
                                             textLines(AddEmlRichEdit->toPlainText()), now);
    MailStore::Record record;
    record.folder = QStringLiteral("InBox");
    record.senderAddress = from;
    record.subject = EditSubject->text();
    record.when = now;
    QString error;
    // A missing store also counts as a failure and is reported with its own text.
    if (!m_parts.store || !m_parts.store->file(message, record, &error)) {
        // The pasted text stays in the dialog, so nothing is lost.
        msg::standardError(this, m_parts.store ? error : QStringLiteral("No mail store"));
        return;
    }
    // Lets the owner refresh the folder the message went into.
    if (m_parts.mailFiled)
        m_parts.mailFiled(QStringLiteral("InBox"));
    msg::message(this, QStringLiteral("Email created in InBox!"));
    accept();
}

} // namespace vumo
