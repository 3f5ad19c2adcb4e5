#include "app/datamod.h"
#include "app/mnform.h"
#include "app/wiring.h"
#include "webmarks/webmarkspage.h"
#include "webmarks/wmprtform.h"
#include "words/documents.h"
#include "words/wordspage.h"

#include <QToolButton>

namespace vumo
{

// "Print a list of webmarks": the print window over a private webmarks table, writing into
// the word processor's scratch editor.
void wireWebmarkPrint(TMnForm& form, TDataMod& dm)
{
    form.onPageBuilt(MnTab::Webmarks, [&form, &dm](QWidget* p) {
        auto& ui = *static_cast<WebmarksPage*>(p);
        QObject::connect(ui.WmBtnPrint, &QToolButton::clicked, &form, [&form, &dm] {
            TWmPrtForm window(dm.privateTable(QStringLiteral("webmarks"), QStringLiteral("wmname")),
                              form.page<WordsPage>()->documents->richEditLoad(), &form);
            window.exec();
        });
        ui.WmBtnPrint->setEnabled(true);
    });
}

} // namespace vumo
