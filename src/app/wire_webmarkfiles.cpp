#include "app/datamod.h"
#include "app/mnform.h"
#include "app/wiring.h"
#include "webmarks/webmarkfiles.h"
#include "webmarks/webmarkspage.h"

#include <QToolButton>

namespace vumo
{

// The Webmarks tab's Import and Export buttons for browser bookmark files.
void wireWebmarkFiles(TMnForm& form, TDataMod& dm)
{
    WebmarkFiles::Context ctx;
    ctx.window = &form;
    ctx.db = dm.database();
    ctx.table = dm.WebMarksTbl;
    form.onPageBuilt(MnTab::Webmarks, [ctx](QWidget* p) {
        auto& ui = *static_cast<WebmarksPage*>(p);
        auto* files = new WebmarkFiles(ctx, &ui);
        files->setObjectName(QStringLiteral("WebmarkFiles"));
        QObject::connect(ui.WmBtnImport, &QToolButton::clicked, files,
                         &WebmarkFiles::WmBtnImportClick);
        QObject::connect(ui.WmBtnExport, &QToolButton::clicked, files,
                         &WebmarkFiles::WmBtnExportClick);
        // The page starts in its normal view, where both work; the search view turns them off.
        ui.WmBtnImport->setEnabled(true);
        ui.WmBtnExport->setEnabled(true);
    });
}

} // namespace vumo
