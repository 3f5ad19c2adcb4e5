#include "app/datamod.h"
#include "app/mnform.h"
#include "app/wiring.h"
#include "mail/dialup.h"
#include "mail/emailpage.h"
#include "mail/mailpage.h"
#include "mail/retrieval.h"
#include "mail/selectpopserverform.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace vumo
{

// "Get email" and Cancel on the Email page, and the data module's check-mail timer. Needs
// the dial-up backend (wireMail) wired first. The run lives as the data module's child
// "MlRetrieval"; wiring twice changes nothing.
void wireMailGet(TMnForm& form, TDataMod& dm)
{
    if (dm.findChild<MailRetrieval*>(QStringLiteral("MlRetrieval")))
        return;
    const QPointer<TMnForm> mainForm(&form);
    const QPointer<TDataMod> data(&dm);

    MailRetrieval::Context ctx;
    ctx.connection = dm.database().connectionName();
    ctx.accounts = dm.MlAcctTbl;
    ctx.email = dm.EmailTbl;
    ctx.settings = dm.settings();
    ctx.store = dm.mailStore();
    ctx.shared = dm.MlmsMsg;
    ctx.dialUp = dm.findChild<DialUp*>(QStringLiteral("MlagRas1"));
    ctx.window = &form;
    auto* run = new MailRetrieval(ctx, &dm);
    run->setObjectName(QStringLiteral("MlRetrieval"));

    run->chooseAccount = [mainForm, data] {
        if (!mainForm || !data)
            return false;
        TSelectPopServerForm choose(
            data->MlAcctTbl,
            [data] {
                if (data)
                    data->setAccountFilter(TDataMod::AccountFilter::CanReceive);
            },
            mainForm);
        return choose.exec() == QDialog::Accepted;
    };
    run->askPassword = [mainForm]() -> std::optional<QString> { return askMailPassword(mainForm); };

    // The page waits while a run goes on: the tree, the list (with the hourglass over it)
    // and "Get email" are off and Cancel is shown. A run from the check-mail timer may go on
    // before the page was ever shown: the page then shows the run's state when it is built.
    const auto showRunning = [](EmailPage& u, bool on) {
        u.MlTreeView->setEnabled(on);
        u.MlDBListView->setEnabled(on);
        if (on)
            u.MlDBListView->unsetCursor();
        else
            u.MlDBListView->setCursor(Qt::WaitCursor);
        u.MlBtnGetNewMail->setEnabled(on);
        u.MlBtnCancel->setVisible(!on);
    };
    QObject::connect(run, &MailRetrieval::pageEnabled, &form,
                     [mainForm, data, showRunning](bool on) {
                         if (!mainForm || !data)
                             return;
                         if (!mainForm->isPageBuilt(MnTab::Email)) {
                             if (on)
                                 data->EmailTbl->refresh();
                             return;
                         }
                         auto* u = mainForm->page<EmailPage>();
                         showRunning(*u, on);
                         // Messages filed or moved by the run show once the list is read again.
                         if (on)
                             u->mail->refresh();
                     });

    form.onPageBuilt(MnTab::Email, [run, showRunning](QWidget* p) {
        auto& ui = *static_cast<EmailPage*>(p);
        QObject::connect(run, &MailRetrieval::statusText, ui.MlStatText, &QLabel::setText);
        QObject::connect(run, &MailRetrieval::progressChanged, ui.MlProgressBar,
                         &QProgressBar::setValue);
        ui.MlBtnGetNewMail->setEnabled(true);
        ui.MlBtnCancel->setEnabled(true); // shown only while a run goes on
        QObject::connect(ui.MlBtnGetNewMail, &QToolButton::clicked, run, &MailRetrieval::start);
        QObject::connect(ui.MlBtnCancel, &QToolButton::clicked, run, &MailRetrieval::cancel);
        if (run->isRunning())
            showRunning(ui, false);
    });

    // A run still going when the program ends logs out first.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, run, &MailRetrieval::cancel);

    QObject::connect(dm.TimerCkMail, &QTimer::timeout, run,
                     [run, data] { run->checkMail(data ? data->TimerCkMail : nullptr); });
}

} // namespace vumo
