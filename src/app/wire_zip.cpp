#include "app/datamod.h"
#include "app/mnform.h"
#include "app/traymenu.h"
#include "app/wiring.h"
#include "core/glyphs.h"
#include "utilities/utilitiespage.h"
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
        zip.BtnExit->setIcon(glyph(Pic::Door));
        zip.exec();
    };
    form.onPageBuilt(MnTab::Utilities, [&form, open](QWidget* page) {
        QPushButton* zip = static_cast<UtilitiesPage*>(page)->BtnZip;
        zip->setEnabled(true);
        QObject::connect(zip, &QPushButton::clicked, &form, open);
    });
    if (QAction* tray = trayAction(dm.TrayMenu, QStringLiteral("TrayZip"))) {
        tray->setEnabled(true);
        QObject::connect(tray, &QAction::triggered, &form, open);
    }
}

} // namespace vumo
