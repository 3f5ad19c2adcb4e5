#include "app/datamod.h"
#include "app/mnform.h"
#include "app/traymenu.h"
#include "app/wiring.h"
#include "mail/dialup.h"
#include "mail/emailpage.h"
#include "mail/mailpage.h"
#include "mail/mailsendform.h"
#include "words/wordspage.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace vumo
{

// "Email this document" on the Words page, Reply, Forward and "Create an email from
// Clipboard" on the Email page, and the tray's "Add email from Clipboard". Needs the
// document tabs (wireWords), the Email page and the dial-up backend (wireMail) wired first. The
// commands live as the form's child "MailSend", which also keeps the reply state for the run.
void wireMailSend(TMnForm& form, TDataMod& dm)
{
    const QPointer<TMnForm> mainForm(&form);
    const QPointer<TDataMod> data(&dm);
    const QPointer<DialUp> ras = dm.findChild<DialUp*>(QStringLiteral("MlagRas1"));

    MailSendParts p;
    p.window = &form;
    p.programFolder = form.programFolder();
    p.settings = dm.settings();
    p.accounts = dm.MlAcctTbl;
    p.contacts = dm.CbContTbl;
    p.email = dm.EmailTbl;
    p.store = dm.mailStore();
    p.shared = dm.MlmsMsg;
    p.documents = form.documents;
    p.viewerText = [mainForm] {
        return mainForm ? mainForm->page<EmailPage>()->MlRichEdit->toPlainText() : QString();
    };
    p.internetActive = [ras] { return ras && ras->internetActive(); };
    p.filterSendingAccounts = [data] {
        if (data)
            data->setAccountFilter(TDataMod::AccountFilter::CanSend);
    };
    p.filterContactsWithEmail = [data](bool on) {
        if (data)
            data->setContactFilter(on ? TDataMod::ContactFilter::HasEmail
                                      : TDataMod::ContactFilter::None);
    };
    p.showWordsPage = [mainForm] {
        if (mainForm)
            mainForm->showTab(MnTab::Words);
    };
    // The Email page reads its list again, so a message filed in the folder on display
    // shows at once and the count follows.
    p.mailFiled = [mainForm, data](const QString&) {
        if (mainForm && mainForm->isPageBuilt(MnTab::Email))
            mainForm->page<EmailPage>()->mail->refresh();
        else if (data)
            data->EmailTbl->refresh();
    };
    p.shownAttachments = [mainForm, data] {
        if (mainForm && mainForm->isPageBuilt(MnTab::Email))
            return mainForm->page<EmailPage>()->mail->shownAttachments();
        return data ? data->MlmsMsg->attachments : QList<MailAttachment>();
    };

    auto* send = new MailSend(p, &form);
    send->setObjectName(QStringLiteral("MailSend"));

    form.onPageBuilt(MnTab::Words, [send](QWidget* page) {
        auto& ui = *static_cast<WordsPage*>(page);
        QObject::connect(ui.WpBtnFileEmail, &QToolButton::clicked, send,
                         &MailSend::WpBtnFileEmailClick);
        ui.WpBtnFileEmail->setEnabled(true);
    });
    form.onPageBuilt(MnTab::Email, [send](QWidget* page) {
        auto& ui = *static_cast<EmailPage*>(page);
        QObject::connect(ui.MlBtnReply, &QToolButton::clicked, send, &MailSend::MlBtnReplyClick);
        QObject::connect(ui.MlBtnFwd, &QToolButton::clicked, send, &MailSend::MlBtnFwdClick);
        QObject::connect(ui.BtnAddEmail, &QToolButton::clicked, send, &MailSend::BtnAddEmailClick);
        // Reply and Forward follow the message list (enabled while a message is shown).
        ui.BtnAddEmail->setEnabled(true);
    });
    if (QAction* tray = trayAction(dm.TrayMenu, QStringLiteral("AddanEmailfromClipboard1"))) {
        QObject::connect(tray, &QAction::triggered, send, &MailSend::BtnAddEmailClick);
        tray->setEnabled(true);
    }
}

} // namespace vumo
