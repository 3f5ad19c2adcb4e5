/*
 * Connects the Email tab, the tray's domain codes, the setup dialog's mail accounts and dial-up
 * networking. The mail page is made into a MailPage only when the main window builds it, from the
 * data module's tables and the page's widgets. A DialUp object created on the data module reports
 * its state through signals that rewrite the main window's caption. Its Tag is 1 while a
 * connection is up or being set up, and the connect button either dials or hangs up depending on
 * that value. Handlers capture the main window through QPointer, so they do nothing once it is
 * gone.
 */
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/setupform.h"
#include "app/traymenu.h"
#include "app/wiring.h"
#include "contacts/contactbook.h"
#include "contacts/contactspage.h"
#include "contacts/dialer.h"
#include "core/messages.h"
#include "mail/dialup.h"
#include "mail/emailpage.h"
#include "mail/mailpage.h"
#include "mail/mailstore.h"
#include "mail/selectrasform.h"
#include "webmarks/domainsform.h"
#include "words/vumorichedit.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSerialPort>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace vumo
{

namespace
{

// Index of the setup line that holds the modem port number.
constexpr int LnModemPort = 6;
// How long the Disconnected caption stays before the plain caption returns.
constexpr int DisconnectedCaptionMs = 500;

// The modem port chosen in the setup dialog can be opened for writing, exclusively; a
// port held by the fax engine or another program cannot.
bool modemPortFree(const Settings& settings)
{
    bool ok = false;
    // The value is trimmed before parsing, so " 3 " gives 3. Text that is not a number, or a port
    // outside 0 to PortCount-1, falls back to port 0.
    const int port = settings.line(LnModemPort).trimmed().toInt(&ok);
    QSerialPort serial(Dialer::portDevice(ok && port >= 0 && port < Dialer::PortCount ? port : 0));
    // Opening for writing fails when the port is already held. On success the port is closed again
    // at once, since this is only a check.
    if (!serial.open(QIODevice::WriteOnly))
        return false;
    serial.close();
    return true;
}

void BtnNetConnectClick(TMnForm& form, TDataMod& dm, DialUp* ras)
{
    // Tag 1 means a connection is up or being dialed, so this click hangs up and restores the
    // plain caption.
    if (ras->Tag == 1) {
        ras->hangUp();
        ras->Tag = 0;
        form.setCaption(TMnForm::mainCaption());
        return;
    }
    if (ras->entries().isEmpty()) {
        msg::message(&form, QStringLiteral("No Dial Up connections are set up"));
        return;
    }
    // The port is tested before the choice dialog appears.
    if (!modemPortFree(*dm.settings())) {
        msg::message(&form, QStringLiteral("Modem being used,\nor wrong COM port in Setup"));
        return;
    }
    // Tag stays 1 only when the dialog is accepted and dial() is called; every other result sets
    // it back to 0.
    ras->Tag = 1;
    TSelectRASForm choose(ras, &form);
    const int result = choose.exec();
    if (result == QDialog::Accepted) {
        ras->dial();
    } else if (result == TSelectRASForm::Refused) {
        msg::message(&form, QStringLiteral("Unable to Connect"));
        ras->Tag = 0;
    } else {
        ras->Tag = 0;
    }
}

// The Email page's commands (its child "MailPage"), made with the page: the parts that
// file, move or delete mail call its refresh() (or showFolder()) and MlDBListViewClick()
// afterwards, when the page is built.
void wireMailPage(TMnForm& form, TDataMod& dm, EmailPage& ui)
{
    MailPage::Parts parts;
    parts.email = dm.EmailTbl;
    parts.emailSource = dm.EmailSrc;
    parts.folders = dm.ECatTbl;
    parts.store = dm.mailStore();
    parts.settings = dm.settings();
    parts.message = dm.MlmsMsg;
    parts.window = &form;
    parts.tree = ui.MlTreeView;
    parts.list = ui.MlDBListView;
    parts.viewer = ui.MlRichEdit;
    parts.attachments = ui.MlListView2;
    parts.count = ui.MlLblEmailsNum;
    parts.status = ui.MlStatText;
    parts.print = ui.MlBtnPrint;
    parts.reply = ui.MlBtnReply;
    parts.forward = ui.MlBtnFwd;
    parts.contactAdd = ui.MlBtnContBkAdd;
    parts.decrypt = ui.BtnDecrypt;
    parts.pgpKey = ui.BtnAddPgpKey;
    parts.newFolder = ui.MlBtnNewFolder;
    parts.emptyTrash = ui.BtnEmptyTrash;
    parts.menu = dm.MlMenu;
    parts.bigView = dm.MlMiBigView;
    parts.copy = dm.MlMiCopy;
    parts.close = dm.Close1;
    parts.selectAllCopy = dm.SelectAllandCopy1;
    auto* page = new MailPage(parts, &ui);
    ui.mail = page;
    page->setPrinter(printOnDefaultPrinter);
    // The QPointer becomes null if the main window is deleted, and the adder then does nothing.
    const QPointer<TMnForm> mainForm(&form);
    page->setContactAdder([mainForm](Dataset* mail) {
        if (mainForm)
            mainForm->page<ContactsPage>()->book->MlBtnContBkAddClick(mail);
    });

    QTextEdit* viewer = ui.MlRichEdit;
    QMenu* menu = dm.MlMenu;
    viewer->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu pops up at the click point in global coordinates, and only when it has actions.
    QObject::connect(viewer, &QWidget::customContextMenuRequested, viewer,
                     [viewer, menu](const QPoint& p) {
                         if (!menu->actions().isEmpty())
                             menu->popup(viewer->viewport()->mapToGlobal(p));
                     });
    // The folder tree is filled once, when the page is built.
    page->fillTree();

    QObject::connect(ui.BtnEmailDomain, &QToolButton::clicked, &form,
                     [&form] { TDomainsForm::open(&form); });
    ui.BtnEmailDomain->setEnabled(true);
}

} // namespace

void wireMail(TMnForm& form, TDataMod& dm)
{
    // Page wiring waits until the main window builds the Email page.
    form.onPageBuilt(MnTab::Email, [&form, &dm](QWidget* p) {
        wireMailPage(form, dm, *static_cast<EmailPage*>(p));
    });
    // The domain codes need no page: the tray opens them from anywhere.
    if (QAction* tray = trayAction(dm.TrayMenu, QStringLiteral("TrayDomainCodes"))) {
        QObject::connect(tray, &QAction::triggered, &form, [&form] { TDomainsForm::open(&form); });
        tray->setEnabled(true);
    }

    // Mail accounts on the setup dialog's Email tab.
    if (auto* setup = form.findChild<TSetupForm*>()) {
        const QPointer<TDataMod> data(&dm);
        // The callback clears the account filter, and does nothing once the data module is gone.
        setup->attachAccounts(dm.MlAcctTbl, [data] {
            if (data)
                data->setAccountFilter(TDataMod::AccountFilter::None);
        });
    }

    // Dial-up: the data module owns the dialer for the whole run.
    DialUp* ras = DialUp::create(&dm);
    ras->setObjectName(QStringLiteral("MlagRas1"));
    const QPointer<TMnForm> mainForm(&form);
    // Parented to the dialer, so it lives as long as the dialer. Being single-shot, it restores
    // the caption once, 500 ms after each disconnect.
    auto* restore = new QTimer(ras);
    restore->setSingleShot(true);
    restore->setInterval(DisconnectedCaptionMs);
    QObject::connect(restore, &QTimer::timeout, ras, [mainForm] {
        if (mainForm)
            mainForm->setCaption(TMnForm::mainCaption());
    });
    // For a status of "Dialing", the caption becomes the main caption, then " -         Dialing -
    // ", then the service name.
    QObject::connect(ras, &DialUp::statusChanged, ras, [mainForm, ras](const QString& text) {
        if (mainForm)
            mainForm->setCaption(TMnForm::mainCaption() + QStringLiteral(" -         ") + text +
                                 QStringLiteral(" - ") + ras->service());
    });
    // Shows Disconnected at once and restores the plain caption after DisconnectedCaptionMs. A
    // second disconnect within that time restarts the timer.
    QObject::connect(ras, &DialUp::disconnected, ras, [mainForm, ras, restore] {
        if (!mainForm)
            return;
        mainForm->setCaption(TMnForm::mainCaption() + QStringLiteral(" -         ") +
                             ras->service() + QStringLiteral("  Disconnected"));
        restore->start();
    });
    // Tag is reset even when the window is gone, so the next click dials again instead of hanging
    // up.
    QObject::connect(ras, &DialUp::failed, ras, [mainForm, ras](const QString&) {
        ras->Tag = 0;
        if (mainForm) {
            mainForm->setCaption(TMnForm::mainCaption());
            msg::message(mainForm, QStringLiteral("Unable to Connect"));
        }
    });

    // The button is enabled together with its handler, which captures form and dm by reference, so
    // both must outlive the button.
    form.ui.BtnNetConnect->setEnabled(true);
    QObject::connect(form.ui.BtnNetConnect, &QToolButton::clicked, &form,
                     [&form, &dm, ras] { BtnNetConnectClick(form, dm, ras); });
}

} // namespace vumo
