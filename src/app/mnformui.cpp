/*
 * Builds the main window's widget tree inside a client widget: a vertical column holding the top
 * panel (command buttons and the language list) above a tab widget with seven empty sheets. Every
 * control gets an objectName equal to its MnFormUi member, so lookup by name and member access
 * reach the same widget. Each sheet carries a zero-margin layout ready for the page that fills it.
 */
#include "app/mnformui.h"

#include "core/glyphs.h"
#include "core/pagewidgets.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vumo
{

using namespace widgets;

namespace
{

void setupTopPanel(MnFormUi& ui, QWidget* client)
{
    ui.MnPanel = panel(client, "MnPanel");
    auto* row = panelRow(ui.MnPanel);
    ui.MnBtnSetup =
        speedButton(ui.MnPanel, "MnBtnSetup", QStringLiteral("Setup"), glyph(Pic::Gear));
    ui.MnBtnHelp = speedButton(ui.MnPanel, "MnBtnHelp", QStringLiteral("Help"),
                               standardGlyph(QStyle::SP_DialogHelpButton));
    ui.MnBtnAbout = speedButton(ui.MnPanel, "MnBtnAbout", QStringLiteral("About Vumo Office..."),
                                standardGlyph(QStyle::SP_MessageBoxInformation));
    ui.MnBtnExit =
        speedButton(ui.MnPanel, "MnBtnExit", QStringLiteral("Exit Vumo Office "), glyph(Pic::Door));
    ui.BtnNetConnect = speedButton(ui.MnPanel, "BtnNetConnect",
                                   QStringLiteral("Connect to Internet"), glyph(Pic::Plug));
    // BtnNetConnect is left out of this loop, so it keeps the enabled state speedButton gave it
    // and goes after the separator.
    for (QToolButton* b : {ui.MnBtnSetup, ui.MnBtnHelp, ui.MnBtnAbout, ui.MnBtnExit}) {
        b->setEnabled(true);
        row->addWidget(b);
    }
    addSeparator(row, ui.MnPanel);
    row->addWidget(ui.BtnNetConnect);
    // The stretch pushes the language list to the right end of the row.
    row->addStretch(1);
    // The items follow the lang indexes (Dutch 0 to Swedish 7), so an item's index is the language
    // index.
    ui.MnComboBoxLang =
        dropDown(ui.MnPanel, "MnComboBoxLang",
                 {QStringLiteral("Dutch"), QStringLiteral("English"), QStringLiteral("French"),
                  QStringLiteral("German"), QStringLiteral("Italian"), QStringLiteral("Norwegian"),
                  QStringLiteral("Spanish"), QStringLiteral("Swedish")});
    // The window is built in English; the list says so until the stored language is shown.
    ui.MnComboBoxLang->setCurrentIndex(1);
    ui.MnComboBoxLang->setEnabled(true);
    row->addWidget(ui.MnComboBoxLang);
}

// An empty sheet of the tab row; the page that fills it comes later.
QWidget* sheet(const char* name)
{
    // Created without a parent; addTab later reparents it into the tab widget.
    auto* s = new QWidget;
    s->setObjectName(QLatin1String(name));
    // Zero margins let a page fill its sheet edge to edge.
    auto* lay = new QVBoxLayout(s);
    lay->setContentsMargins(0, 0, 0, 0);
    return s;
}

} // namespace

void MnFormUi::setupUi(QWidget* client)
{
    // The layout installs itself on client, so client must not already have one.
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    setupTopPanel(*this, client);
    column->addWidget(MnPanel);

    MnPageControl = new QTabWidget(client);
    MnPageControl->setObjectName(QStringLiteral("MnPageControl"));
    // Sheets are added in MnTab order, so tab index n matches MnTab value n.
    WpTabSheet = sheet("WpTabSheet");
    CbTabSheet = sheet("CbTabSheet");
    ClTabSheet = sheet("ClTabSheet");
    MlTabSheet = sheet("MlTabSheet");
    WmTabSheet = sheet("WmTabSheet");
    RfTabSheet = sheet("RfTabSheet");
    TabUtils = sheet("TabUtils");
    MnPageControl->addTab(WpTabSheet, QStringLiteral("Vumo Words"));
    MnPageControl->addTab(CbTabSheet, QStringLiteral("Contacts"));
    MnPageControl->addTab(ClTabSheet, QStringLiteral("Calendar"));
    MnPageControl->addTab(MlTabSheet, QStringLiteral("Email"));
    MnPageControl->addTab(WmTabSheet, QStringLiteral("Webmarks"));
    MnPageControl->addTab(RfTabSheet, QStringLiteral("Reference"));
    MnPageControl->addTab(TabUtils, QStringLiteral("Utilities"));
    // Stretch factor 1 gives the tab row all spare height, while the panel keeps its natural
    // height.
    column->addWidget(MnPageControl, 1);
}

} // namespace vumo
