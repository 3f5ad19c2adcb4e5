/*
 * Sets up the Reference tab's document commands and the tray's "Reference Documents" item. When
 * the Reference page is built, a RefDocs object is made under the page from a context of
 * callbacks. The tray item looks that object up by name each time it fires and does nothing when
 * none is found.
 */
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/traymenu.h"
#include "app/wiring.h"
#include "webmarks/refdocs.h"
#include "webmarks/referencepage.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace vumo
{

// The reference documents of the Reference tab and the tray's "Reference Documents".
void wireRefDocs(TMnForm& form, TDataMod& dm)
{
    RefDocsContext ctx;
    ctx.window = &form;
    ctx.table = dm.RefDocTbl;
    TDataMod* data = &dm;
    ctx.filterSetup = [data] { data->setRefDocFilterSetup(); };
    ctx.filterDocuments = [data] { data->setRefDocFilterDocuments(); };
    ctx.filterName = [data](const QString& name) { data->setRefDocFilterName(name); };
    // The callback reads form.documents when it is called, not when it is wired, so it returns
    // whatever Documents object wireWords has stored by then.
    ctx.words = [&form] {
        form.showTab(MnTab::Words);
        return form.documents;
    };

    // The lambda takes its own copy of ctx, so the local context may go out of scope when
    // wireRefDocs returns.
    form.onPageBuilt(MnTab::Reference, [ctx](QWidget* p) {
        auto& ui = *static_cast<ReferencePage*>(p);
        auto* docs = new RefDocs(ctx, ui.RfCmBxDocs, &ui);
        docs->setObjectName(QStringLiteral("RefDocs"));
        QObject::connect(ui.RfBtnDocSrch, &QToolButton::clicked, docs, &RefDocs::RfBtnDocSrchClick);
        QObject::connect(ui.BtnRefDocFile, &QPushButton::clicked, docs,
                         &RefDocs::BtnRefDocFileClick);
        // The controls are enabled only after their handlers are connected, so a click always
        // reaches RefDocs.
        for (QWidget* w :
             {static_cast<QWidget*>(ui.RfCmBxDocs), static_cast<QWidget*>(ui.RfBtnDocSrch),
              static_cast<QWidget*>(ui.BtnRefDocFile)})
            w->setEnabled(true);
    });

    if (QAction* a = trayAction(dm.TrayMenu, QStringLiteral("TrayRefDocs"))) {
        QObject::connect(a, &QAction::triggered, &form, [&form] {
            // The lookup depends on the objectName "RefDocs" set above; renaming one means
            // renaming both.
            auto* docs = form.page<ReferencePage>()->findChild<RefDocs*>(QStringLiteral("RefDocs"));
            if (docs)
                docs->BtnRefDocFileClick();
        });
        a->setEnabled(true);
    }
}

} // namespace vumo
