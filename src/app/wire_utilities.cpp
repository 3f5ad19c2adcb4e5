#include "app/datamod.h"
#include "app/mnform.h"
#include "app/traymenu.h"
#include "app/wiring.h"
#include "utilities/convertform.h"
#include "utilities/loancalcform.h"
#include "utilities/secdelform.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace vumo
{

namespace
{

// Enables a Utilities button and its tray item, both opening the same window.
template <class Open>
void connectCommand(TMnForm& form, TDataMod& dm, QPushButton* button, const char* trayName,
                    Open open)
{
    button->setEnabled(true);
    QObject::connect(button, &QPushButton::clicked, &form, open);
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
    connectCommand(form, dm, form.ui.BtnAmort, "TrayAmort", [mainForm] {
        if (!mainForm)
            return;
        TLoanCalcForm loan(mainForm);
        loan.BtnExit->setIcon(mainForm->ui.MnBtnExit->icon());
        loan.BtnTablePrint->setIcon(mainForm->ui.WpBtnFilePrint->icon());
        loan.exec();
    });
    connectCommand(form, dm, form.ui.BtnConvert, "TrayConvert", [mainForm] {
        if (!mainForm)
            return;
        TConvertForm convert(mainForm);
        convert.BtnExit->setIcon(mainForm->ui.MnBtnExit->icon());
        convert.exec();
    });
    connectCommand(form, dm, form.ui.BtnWipeFile, "TrayWipeFile", [mainForm] {
        if (!mainForm)
            return;
        TSecDelForm wipe(mainForm);
        wipe.exec();
    });
}

} // namespace vumo
