/*
 * Wires four Utilities-tab tools and four Reference-tab information windows, each to a page button
 * and a tray item that share one open functor. connectCommand connects the button only when its
 * tab page is built, but connects the tray item at once when the tray menu has an item of that
 * name. Each functor holds a guarded pointer to the main window and returns without opening
 * anything once that window is gone.
 */
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/traymenu.h"
#include "app/wiring.h"
#include "core/glyphs.h"
#include "utilities/convertform.h"
#include "utilities/infoforms.h"
#include "utilities/loancalcform.h"
#include "utilities/netstatform.h"
#include "utilities/secdelform.h"
#include "utilities/utilitiespage.h"
#include "webmarks/referencepage.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace vumo
{

namespace
{

// Enables a button of a tab page (once the page is built) and its tray item, both opening the
// same window.
template <class Page, class Open>
void connectCommand(TMnForm& form, TDataMod& dm, MnTab tab, QPushButton* Page::*button,
                    const char* trayName, Open open)
{
    // The button is a pointer to a member, so one template serves both page classes. Page must be
    // the class built for tab because the static_cast takes it on trust; for example,
    // UtilitiesPage goes with MnTab::Utilities.
    form.onPageBuilt(tab, [&form, button, open](QWidget* page) {
        QPushButton* b = static_cast<Page*>(page)->*button;
        b->setEnabled(true);
        // With the form as the context object, the connection ends when the form is destroyed. The
        // same open functor is copied into both the button and the tray connections.
        QObject::connect(b, &QPushButton::clicked, &form, open);
    });
    // When trayAction finds no item of that name, only the page button gets wired.
    if (QAction* tray = trayAction(dm.TrayMenu, QLatin1String(trayName))) {
        tray->setEnabled(true);
        QObject::connect(tray, &QAction::triggered, &form, open);
    }
}

} // namespace

void wireUtilities(TMnForm& form, TDataMod& dm)
{
    // Each window is made for one use, modal over the main window, and shows the main
    // window's exit and print pictures on its own buttons.
    const QPointer<TMnForm> mainForm(&form);
    connectCommand(form, dm, MnTab::Utilities, &UtilitiesPage::BtnAmort, "TrayAmort", [mainForm] {
        if (!mainForm)
            return;
        // The window lives on the stack. exec runs its modal loop and returns when it closes, and
        // the window is destroyed when the lambda ends.
        TLoanCalcForm loan(mainForm);
        loan.BtnExit->setIcon(glyph(Pic::Door));
        loan.BtnTablePrint->setIcon(glyph(Pic::Printer));
        loan.exec();
    });
    connectCommand(form, dm, MnTab::Utilities, &UtilitiesPage::BtnConvert, "TrayConvert",
                   [mainForm] {
                       if (!mainForm)
                           return;
                       TConvertForm convert(mainForm);
                       convert.BtnExit->setIcon(glyph(Pic::Door));
                       convert.exec();
                   });
    connectCommand(form, dm, MnTab::Utilities, &UtilitiesPage::BtnWipeFile, "TrayWipeFile",
                   [mainForm] {
                       if (!mainForm)
                           return;
                       TSecDelForm wipe(mainForm);
                       wipe.exec();
                   });
    connectCommand(form, dm, MnTab::Utilities, &UtilitiesPage::BtnNetStat, "TrayNetStat",
                   [mainForm] {
                       if (!mainForm)
                           return;
                       TNetStatForm netStat(mainForm);
                       netStat.BtnExit->setIcon(glyph(Pic::Door));
                       netStat.exec();
                   });

    // The information windows are temporaries, built, run modally and destroyed in one statement,
    // so none are kept between uses.
    connectCommand(form, dm, MnTab::Reference, &ReferencePage::BtnSysInfo, "TraySysInfo",
                   [mainForm] {
                       if (mainForm)
                           TInfoSysForm(mainForm).exec();
                   });
    connectCommand(form, dm, MnTab::Reference, &ReferencePage::BtnMemInfo, "TrayMemInfo",
                   [mainForm] {
                       if (mainForm)
                           TInfoMemForm(mainForm).exec();
                   });
    connectCommand(form, dm, MnTab::Reference, &ReferencePage::BtnDrvInfo, "TrayDrvInfo",
                   [mainForm] {
                       if (mainForm)
                           TInfoDrivesForm(mainForm).exec();
                   });
    connectCommand(form, dm, MnTab::Reference, &ReferencePage::BtnVidInfo, "TrayVidInfo",
                   [mainForm] {
                       if (mainForm)
                           TInfoVidForm(mainForm).exec();
                   });
}

} // namespace vumo
