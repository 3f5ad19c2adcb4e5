/*
 * Makes the Webmarks page's WebmarksTab when the page is built and enables the tray's add item,
 * which reaches that tab through the page.
 */
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/traymenu.h"
#include "app/wiring.h"
#include "webmarks/webmarkspage.h"
#include "webmarks/webmarkstab.h"

#include <QAction>
#include <QMenu>

namespace vumo
{

// The Webmarks tab's own controls and the tray's "Add a New WebMark".
void wireWebmarks(TMnForm& form, TDataMod& dm)
{
    WebmarksContext ctx;
    ctx.table = dm.WebMarksTbl;
    ctx.source = dm.WebMarksSrc;
    ctx.query = dm.WmQuery;
    ctx.window = &form;
    form.onPageBuilt(MnTab::Webmarks, [ctx](QWidget* p) {
        auto* ui = static_cast<WebmarksPage*>(p);
        // The tab is both given the page to work on and parented to it, so it is destroyed with
        // the page.
        auto* tab = new WebmarksTab(ctx, ui, ui);
        tab->setObjectName(QStringLiteral("WebmarksTab"));
        // The tray handler reaches the tab's commands through this field.
        ui->tab = tab;
    });
    if (QAction* tray = trayAction(dm.TrayMenu, QStringLiteral("TrayAddWebmark"))) {
        QObject::connect(tray, &QAction::triggered, &form,
                         [&form] { form.page<WebmarksPage>()->tab->WmBtnAddClick(); });
        tray->setEnabled(true);
    }
}

} // namespace vumo
