/*
 * Builds the Email tab's whole widget tree in one constructor. The top panel row holds tool
 * buttons in five groups split by separators, with the email count at its right end. Below it, a
 * horizontal splitter puts the folder tree beside a vertical splitter of message list over message
 * viewer, followed by a hidden attachment strip and a status bar. Each control is stored in the
 * public member of the same name, which is also its objectName, so other code can find and wire it
 * later. No signals are connected here.
 */
#include "mail/emailpage.h"

#include "core/glyphs.h"
#include "core/pagewidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vumo
{

using namespace widgets;

EmailPage::EmailPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EmailPage"));
    QWidget* page = this;
    // The column takes the panel, the splitter, the attachment strip and the status bar, top to
    // bottom, in the order they are added below.
    auto* column = pageColumn(page);

    MlPanel1 = panel(page, "MlPanel1");
    QFrame* pnl = MlPanel1;
    auto* row = panelRow(pnl);
    MlBtnGetNewMail = speedButton(pnl, "MlBtnGetNewMail", QStringLiteral("Get email"),
                                  glyph(Pic::Envelope, Mark::Down));
    MlBtnCancel = speedButton(pnl, "MlBtnCancel", QStringLiteral("Cancel mail transfer"),
                              standardGlyph(QStyle::SP_BrowserStop));
    // Shown only while mail is being transferred.
    MlBtnCancel->setVisible(false);
    MlBtnPrint = speedButton(pnl, "MlBtnPrint", QStringLiteral("Print this mail message"),
                             glyph(Pic::Printer));
    MlBtnReply = speedButton(pnl, "MlBtnReply", QStringLiteral("Reply to this mail message"),
                             glyph(Pic::Envelope, Mark::Left));
    MlBtnFwd =
        speedButton(pnl, "MlBtnFwd", QStringLiteral("Forward"), glyph(Pic::Envelope, Mark::Right));
    MlBtnContBkAdd = speedButton(pnl, "MlBtnContBkAdd",
                                 QStringLiteral("Add this Email address to the Contact Book"),
                                 glyph(Pic::Person, Mark::Plus));
    MlBtnNewFolder = speedButton(pnl, "MlBtnNewFolder", QStringLiteral("Create a new mail folder"),
                                 standardGlyph(QStyle::SP_FileDialogNewFolder));
    // The button has no hint; screen readers still need a name for it.
    BtnEmptyTrash = speedButton(pnl, "BtnEmptyTrash", {}, standardGlyph(QStyle::SP_TrashIcon));
    BtnEmptyTrash->setAccessibleName(QStringLiteral("Empty the Trash"));
    BtnDecrypt = speedButton(pnl, "BtnDecrypt", QStringLiteral("Decrypt this email with PGP"),
                             glyph(Pic::OpenLock));
    BtnAddPgpKey = speedButton(
        pnl, "BtnAddPgpKey", QStringLiteral("Get this email's PGP key\nand add to public key ring"),
        glyph(Pic::Key, Mark::Plus));
    BtnAddEmail = speedButton(pnl, "BtnAddEmail", QStringLiteral("Create an email from Clipboard"),
                              glyph(Pic::Clipboard));
    BtnEmailDomain = speedButton(
        pnl, "BtnEmailDomain", QStringLiteral("List of Internet domain codes"), glyph(Pic::Globe));
    for (QToolButton* b : {MlBtnGetNewMail, MlBtnCancel})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {MlBtnPrint, MlBtnReply, MlBtnFwd, MlBtnContBkAdd})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {MlBtnNewFolder, BtnEmptyTrash})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {BtnDecrypt, BtnAddPgpKey})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {BtnAddEmail, BtnEmailDomain})
        row->addWidget(b);
    // The stretch pushes the count label and its number to the right end of the row.
    row->addStretch(1);
    MlLblEmails = label(pnl, "MlLblEmails", QStringLiteral("# Emails"));
    MlLblEmailsNum = label(pnl, "MlLblEmailsNum", {});
    // The label is wide enough for six digits, so the row keeps its layout as the count grows,
    // e.g. from 9 to 100000.
    MlLblEmailsNum->setMinimumWidth(
        MlLblEmailsNum->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    row->addWidget(MlLblEmails);
    row->addSpacing(6);
    row->addWidget(MlLblEmailsNum);
    column->addWidget(pnl);

    auto* split = new QSplitter(Qt::Horizontal, page);
    // Neither splitter lets a pane be dragged down to nothing, so the tree, the list and the
    // viewer always stay reachable.
    split->setChildrenCollapsible(false);
    MlTreeView = new QTreeWidget(split);
    MlTreeView->setObjectName(QStringLiteral("MlTreeView"));
    MlTreeView->setHeaderHidden(true);
    MlTreeView->setRootIsDecorated(false);
    // The tree starts disabled, as do the message list, the viewer and the attachment strip below;
    // nothing in this constructor enables them.
    MlTreeView->setEnabled(false);
    auto* view = new QSplitter(Qt::Vertical, split);
    view->setChildrenCollapsible(false);
    MlDBListView = new QTreeView(view);
    MlDBListView->setObjectName(QStringLiteral("MlDBListView"));
    MlDBListView->setRootIsDecorated(false);
    MlDBListView->setUniformRowHeights(true);
    // Only one whole row can be selected at a time and no cell can be edited, so the list works as
    // a read-only message picker.
    MlDBListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    MlDBListView->setSelectionMode(QAbstractItemView::SingleSelection);
    MlDBListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Header sections report clicks, so code that wires the page can react to a click on a column.
    MlDBListView->header()->setSectionsClickable(true);
    MlDBListView->setEnabled(false);
    MlRichEdit = new QTextEdit(view);
    MlRichEdit->setObjectName(QStringLiteral("MlRichEdit"));
    MlRichEdit->setReadOnly(true);
    MlRichEdit->setEnabled(false);
    view->addWidget(MlDBListView);
    view->addWidget(MlRichEdit);
    // Spare height is split 2:3 between the list and the viewer; below, spare width is split 1:4
    // between the folder tree and the right side.
    view->setStretchFactor(0, 2);
    view->setStretchFactor(1, 3);
    split->addWidget(MlTreeView);
    split->addWidget(view);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    // Stretch 1 gives the splitter all the height that the panel, the attachment strip and the
    // status bar leave free.
    column->addWidget(split, 1);

    MlListView2 = new QListWidget(page);
    MlListView2->setObjectName(QStringLiteral("MlListView2"));
    // The icons sit in one left-to-right row that never wraps and cannot be dragged, inside a
    // strip fixed at 76 pixels.
    MlListView2->setViewMode(QListView::IconMode);
    MlListView2->setFlow(QListView::LeftToRight);
    MlListView2->setWrapping(false);
    MlListView2->setMovement(QListView::Static);
    MlListView2->setFixedHeight(76);
    MlListView2->setEnabled(false);
    // Shown only for a message with attachments.
    MlListView2->setVisible(false);
    column->addWidget(MlListView2);

    MlStatusBar = new QStatusBar(page);
    MlStatusBar->setObjectName(QStringLiteral("MlStatusBar"));
    MlStatusBar->setSizeGripEnabled(false);
    MlStatText = label(MlStatusBar, "MlStatText", {});
    MlStatText->setMinimumWidth(334);
    MlProgressBar = new QProgressBar(MlStatusBar);
    MlProgressBar->setObjectName(QStringLiteral("MlProgressBar"));
    // The range is a percentage, starting empty.
    MlProgressBar->setRange(0, 100);
    MlProgressBar->setValue(0);
    MlProgressBar->setFixedWidth(162);
    MlStatEnd = label(MlStatusBar, "MlStatEnd", {});
    MlStatEnd->setMinimumWidth(50);
    // The progress bar sits over the second panel; the last panel takes what is left.
    MlStatusBar->addWidget(MlStatText);
    MlStatusBar->addWidget(MlProgressBar);
    MlStatusBar->addWidget(MlStatEnd, 1);
    column->addWidget(MlStatusBar);
}

} // namespace vumo
