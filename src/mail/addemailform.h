// The Add Email dialog: pasted text filed in "InBox" as a message received from a chosen
// address.
#pragma once

#include "core/gradientform.h"
#include "mail/mailsendform.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace vumo
{

class TAddEmailForm : public TGradientForm
{
    Q_OBJECT
public:
    // Uses parts.contacts (the From list), parts.settings (the user's own address),
    // parts.store and parts.mailFiled.
    explicit TAddEmailForm(const MailSendParts& parts, QWidget* parent = nullptr);

    void BtnPasteClick();
    void BtnOKClick();

private:
    void FormCreate();

    MailSendParts m_parts;
    QComboBox* CmBxEmlAddress;
    QLineEdit* EditSubject;
    QTextEdit* AddEmlRichEdit;
    QPushButton* BtnPaste;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
};

} // namespace vumo
