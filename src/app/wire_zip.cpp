#include "app/datamod.h"
#include "app/mnform.h"
#include "app/traymenu.h"
#include "app/wiring.h"
#include "utilities/zipform.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace vumo
{

void wireZip(TMnForm& form, TDataMod& dm)
{
    // One window per use, modal over the main window; its Exit button shows the main
    // window's exit picture.
    auto open = [mainForm = QPointer<TMnForm>(&form)] {
        if (!mainForm)
            return;
        TZipForm zip(mainForm);
        zip.BtnExit->setIcon(mainForm->ui.MnBtnExit->icon());
        zip.exec();
    };
    form.ui.BtnZip->setEnabled(true);
    QObject::connect(form.ui.BtnZip, &QPushButton::clicked, &form, open);
    if (QAction* tray = trayAction(dm.TrayMenu, QStringLiteral("TrayZip"))) {
        tray->setEnabled(true);
        QObject::connect(tray, &QAction::triggered, &form, open);
    }
}

} // namespace vumo
