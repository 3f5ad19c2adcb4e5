/*
 * Builds the Webmarks tab: a panel with two lines of controls above a grid that takes all
 * remaining height. The first line has the delete, add, print and edit buttons, then import and
 * export, then the sort choice pushed to the right. The second line has the search check box, edit
 * and button, then the proxy list and its delete button. Nothing is connected here; the page only
 * creates and places the widgets.
 */
#include "webmarks/webmarkspage.h"

#include "core/glyphs.h"
#include "core/pagewidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vumo
{

using namespace widgets;

WebmarksPage::WebmarksPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WebmarksPage"));
    QWidget* page = this;
    auto* column = pageColumn(page);

    WmPanel = panel(page, "WmPanel");
    QFrame* pnl = WmPanel;
    // One grid column with a row for each control line, so both lines span the panel's full width.
    auto* rows = new QGridLayout(pnl);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setHorizontalSpacing(4);
    rows->setVerticalSpacing(2);
    WmBtnDelete = speedButton(pnl, "WmBtnDelete", QStringLiteral("Delete this webmark"),
                              glyph(Pic::Globe, Mark::Cross));
    WmBtnAdd = speedButton(pnl, "WmBtnAdd", QStringLiteral("Add a new webmark"),
                           glyph(Pic::Globe, Mark::Plus));
    WmBtnPrint = speedButton(pnl, "WmBtnPrint", QStringLiteral("Print a list of webmarks"),
                             glyph(Pic::Printer));
    WmBtnEdit =
        speedButton(pnl, "WmBtnEdit", QStringLiteral("Edit this webmark"), glyph(Pic::Pencil));
    WmBtnImport = speedButton(pnl, "WmBtnImport", QStringLiteral("Import a browser bookmark file"),
                              standardGlyph(QStyle::SP_DialogOpenButton));
    WmBtnExport =
        speedButton(pnl, "WmBtnExport", QStringLiteral("Export to a browser bookmark file"),
                    standardGlyph(QStyle::SP_DialogSaveButton));
    WmLabelSort = label(pnl, "WmLabelSort", QStringLiteral("Sort by:"));
    WmComboBoxSort =
        dropDown(pnl, "WmComboBoxSort",
                 {QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("Category")});
    // The buddy ties the label to the list it names.
    WmLabelSort->setBuddy(WmComboBoxSort);
    // Sorted by category until the user chooses.
    WmComboBoxSort->setCurrentIndex(2);
    WmCheckBoxSearch = checkBox(pnl, "WmCheckBoxSearch", QStringLiteral("Search For:"));
    WmEditSearch = lineEdit(pnl, "WmEditSearch");
    WmBtnSearch =
        speedButton(pnl, "WmBtnSearch", QStringLiteral("Begin the Search"), glyph(Pic::Magnifier));
    WmLabelProxy = label(pnl, "WmLabelProxy", QStringLiteral("Proxy"));
    CmBxProxy = dropDown(pnl, "CmBxProxy", {});
    // The list is editable so a proxy can be typed. NoInsert stops the box from adding typed text
    // by itself, so an entry is added only by an explicit addItem.
    CmBxProxy->setEditable(true);
    CmBxProxy->setInsertPolicy(QComboBox::NoInsert);
    CmBxProxy->setMinimumContentsLength(24);
    WmLabelProxy->setBuddy(CmBxProxy);
    BtnDelProxy = captionButton(pnl, "BtnDelProxy", QStringLiteral("Delete Proxy"),
                                standardGlyph(QStyle::SP_DialogDiscardButton));

    auto* commands = new QHBoxLayout;
    commands->setSpacing(2);
    // The four record buttons stand together, and a gap then sets off import and export.
    for (QToolButton* b : {WmBtnDelete, WmBtnAdd, WmBtnPrint, WmBtnEdit})
        commands->addWidget(b);
    commands->addSpacing(8);
    commands->addWidget(WmBtnImport);
    commands->addWidget(WmBtnExport);
    // The stretch pushes the sort label and list to the right edge.
    commands->addStretch(1);
    commands->addWidget(WmLabelSort);
    commands->addWidget(WmComboBoxSort);
    rows->addLayout(commands, 0, 0);

    auto* search = new QHBoxLayout;
    search->setSpacing(4);
    search->addWidget(WmCheckBoxSearch);
    // The search edit and the proxy list each have stretch 1, so they share the spare width
    // equally.
    search->addWidget(WmEditSearch, 1);
    search->addWidget(WmBtnSearch);
    search->addSpacing(16);
    search->addWidget(WmLabelProxy);
    search->addWidget(CmBxProxy, 1);
    search->addWidget(BtnDelProxy);
    rows->addLayout(search, 1, 0);
    column->addWidget(pnl);

    WmDBGrid = grid(page, "WmDBGrid");
    // Stretch 1 gives the grid all the height that the panel leaves.
    column->addWidget(WmDBGrid, 1);
}

} // namespace vumo
