/*
 * Lays out the Reference tab as a two-by-two grid of group boxes, placed in the column that
 * pageColumn returns. The four groups are the reference documents (a name list with a display
 * button and an add-edit-delete button), computer information, and the sent and received fax
 * commands. Only widgets are built here and no signal is connected. The buttons act only once the
 * code that owns the page connects them through the public pointers.
 */
#include "webmarks/referencepage.h"

#include "core/glyphs.h"
#include "core/pagewidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vumo
{

using namespace widgets;

ReferencePage::ReferencePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReferencePage"));
    QWidget* page = this;
    auto* outer = pageColumn(page);
    auto* groups = new QGridLayout;
    groups->setSpacing(8);

    GpBxRefDocs = new QGroupBox(QStringLiteral("Reference documents"), page);
    GpBxRefDocs->setObjectName(QStringLiteral("GpBxRefDocs"));
    auto* docs = new QVBoxLayout(GpBxRefDocs);
    // The list starts with no items.
    RfCmBxDocs = dropDown(GpBxRefDocs, "RfCmBxDocs", {});
    // Up to 16 names show when the list opens. The minimum contents length keeps room for about 20
    // characters even when the list is empty.
    RfCmBxDocs->setMaxVisibleItems(16);
    RfCmBxDocs->setMinimumContentsLength(20);
    RfBtnDocSrch = speedButton(GpBxRefDocs, "RfBtnDocSrch", QStringLiteral("Display this document"),
                               standardGlyph(QStyle::SP_FileDialogContentsView));
    // The leading spaces in the caption set the text apart from the glyph, as in the other caption
    // buttons built here.
    BtnRefDocFile =
        captionButton(GpBxRefDocs, "BtnRefDocFile", QStringLiteral("    Add - Edit - Delete"),
                      glyph(Pic::Note, Mark::Plus));
    auto* docRow = new QHBoxLayout;
    docRow->addWidget(RfCmBxDocs, 1);
    docRow->addWidget(RfBtnDocSrch);
    docs->addLayout(docRow);
    docs->addWidget(BtnRefDocFile);
    // The stretch keeps the list and the button at the top when the group is taller than its
    // contents. This happens, for example, when its grid row grows to match the computer
    // information group beside it.
    docs->addStretch(1);
    groups->addWidget(GpBxRefDocs, 0, 0);

    GpBxSysInfo = new QGroupBox(QStringLiteral("Computer Information"), page);
    GpBxSysInfo->setObjectName(QStringLiteral("GpBxSysInfo"));
    // The four buttons sit in a two-by-two grid. The empty row 2 takes the stretch, so the buttons
    // stay at the top.
    auto* info = new QGridLayout(GpBxSysInfo);
    QGroupBox* sys = GpBxSysInfo;
    BtnSysInfo = captionButton(sys, "BtnSysInfo", QStringLiteral("    System"),
                               standardGlyph(QStyle::SP_ComputerIcon));
    BtnMemInfo = captionButton(sys, "BtnMemInfo", QStringLiteral("    Memory"), glyph(Pic::Chip));
    BtnDrvInfo = captionButton(sys, "BtnDrvInfo", QStringLiteral("    Drives"),
                               standardGlyph(QStyle::SP_DriveHDIcon));
    BtnVidInfo = captionButton(sys, "BtnVidInfo", QStringLiteral("    Video"),
                               standardGlyph(QStyle::SP_DesktopIcon));
    info->addWidget(BtnSysInfo, 0, 0);
    info->addWidget(BtnMemInfo, 0, 1);
    info->addWidget(BtnDrvInfo, 1, 0);
    info->addWidget(BtnVidInfo, 1, 1);
    info->setRowStretch(2, 1);
    groups->addWidget(GpBxSysInfo, 0, 1);

    // The two fax groups share the grid's second row. The sent group puts its log first, and the
    // received group puts its faxes first.
    GpBxSendFax = new QGroupBox(QStringLiteral("Sent Faxes"), page);
    GpBxSendFax->setObjectName(QStringLiteral("GpBxSendFax"));
    auto* sent = new QHBoxLayout(GpBxSendFax);
    BtnSentFaxLog = captionButton(GpBxSendFax, "BtnSentFaxLog", QStringLiteral("View Log"),
                                  standardGlyph(QStyle::SP_FileDialogDetailedView));
    BtnViewSentFaxes = captionButton(GpBxSendFax, "BtnViewSentFaxes", QStringLiteral("View Faxes"),
                                     glyph(Pic::Fax));
    sent->addWidget(BtnSentFaxLog);
    sent->addWidget(BtnViewSentFaxes);
    groups->addWidget(GpBxSendFax, 1, 0);

    GpBxRecvFax = new QGroupBox(QStringLiteral("Received Faxes"), page);
    GpBxRecvFax->setObjectName(QStringLiteral("GpBxRecvFax"));
    auto* recv = new QHBoxLayout(GpBxRecvFax);
    BtnViewRecvFaxes = captionButton(GpBxRecvFax, "BtnViewRecvFaxes", QStringLiteral("View Faxes"),
                                     glyph(Pic::Fax));
    BtnRecvFaxLog = captionButton(GpBxRecvFax, "BtnRecvFaxLog", QStringLiteral("View Log"),
                                  standardGlyph(QStyle::SP_FileDialogDetailedView));
    recv->addWidget(BtnViewRecvFaxes);
    recv->addWidget(BtnRecvFaxLog);
    groups->addWidget(GpBxRecvFax, 1, 1);

    // Equal stretch on both columns splits spare width evenly between the left and right groups.
    groups->setColumnStretch(0, 1);
    groups->setColumnStretch(1, 1);
    outer->addLayout(groups);
    // The trailing stretch keeps the grid at the top of the page when the page is taller than the
    // groups.
    outer->addStretch(1);
}

} // namespace vumo
