/*
 * Builds the word-processor page as one vertical column: a button panel, then a tab widget holding
 * the first document's rich editor, then a status bar. Each control is kept in a public member and
 * given that member's name as its objectName, so other code can reach it by pointer or by
 * findChild. The constructor only creates and lays out widgets and connects no signals. The
 * helpers from the widgets namespace are used as they return; their own layout rules are not
 * repeated here.
 */
#include "words/wordspage.h"

#include "core/glyphs.h"
#include "core/pagewidgets.h"
#include "words/vumorichedit.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace vumo
{

using namespace widgets;

WordsPage::WordsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WordsPage"));
    QWidget* page = this;
    // The panel, the tab widget and the status bar are appended to this column in that order,
    // which is their order from top to bottom.
    auto* column = pageColumn(page);

    PnlWpBtns = panel(page, "PnlWpBtns");
    // Every button below takes this panel as its first argument, so each one sits inside it.
    QFrame* pnl = PnlWpBtns;
    auto* row = panelRow(pnl);
    // All buttons are created first and placed afterwards by the grouped loops, so the row order
    // comes from those loops, not from the order of creation.
    WpBtnFileNew = speedButton(pnl, "WpBtnFileNew", QStringLiteral("New document"),
                               standardGlyph(QStyle::SP_FileIcon));
    // Generic file actions use a standard style icon; the others use the program's own glyph,
    // chosen by Pic value.
    WpBtnStartLtr =
        speedButton(pnl, "WpBtnStartLtr", QStringLiteral("Start a new letter"), glyph(Pic::Letter));
    WpBtnFileOpen = speedButton(pnl, "WpBtnFileOpen", QStringLiteral("Open an existing document"),
                                standardGlyph(QStyle::SP_DialogOpenButton));
    WpBtnFileSave = speedButton(pnl, "WpBtnFileSave", QStringLiteral("Save this document"),
                                standardGlyph(QStyle::SP_DialogSaveButton));
    WpBtnFileClose = speedButton(pnl, "WpBtnFileClose", QStringLiteral("Close this document"),
                                 standardGlyph(QStyle::SP_DialogCloseButton));
    BtnPrtPrev = speedButton(pnl, "BtnPrtPrev", QStringLiteral("Print Preview"),
                             standardGlyph(QStyle::SP_FileDialogContentsView));
    WpBtnFilePrint = speedButton(pnl, "WpBtnFilePrint", QStringLiteral("Print this document"),
                                 glyph(Pic::Printer));
    WpBtnFileEmail = speedButton(pnl, "WpBtnFileEmail", QStringLiteral("Email this document"),
                                 glyph(Pic::Envelope));
    BtnPgpEmail = speedButton(pnl, "BtnPgpEmail", QStringLiteral("Use PGP and email this document"),
                              glyph(Pic::Lock));
    WpBtnFax = speedButton(pnl, "WpBtnFax", QStringLiteral("Fax this document"), glyph(Pic::Fax));
    WpBtnReplace =
        speedButton(pnl, "WpBtnReplace", QStringLiteral("Search / Replace"), glyph(Pic::Magnifier));
    WpBtnUndo = speedButton(pnl, "WpBtnUndo", QStringLiteral("Undo"), glyph(Pic::Undo));
    WpBtnSpellCk =
        speedButton(pnl, "WpBtnSpellCk", QStringLiteral("Spell Check"), glyph(Pic::Spell));
    WpBtnFont =
        speedButton(pnl, "WpBtnFont", QStringLiteral("Fonts & Attributes"), glyph(Pic::FontA));
    // Grouped as the user works: files, output, editing, then the format of the file.
    for (QToolButton* b :
         {WpBtnFileNew, WpBtnStartLtr, WpBtnFileOpen, WpBtnFileSave, WpBtnFileClose})
        row->addWidget(b);
    // A separator follows each group but the last, so the four groups read as distinct clusters.
    addSeparator(row, pnl);
    for (QToolButton* b : {BtnPrtPrev, WpBtnFilePrint, WpBtnFileEmail, BtnPgpEmail, WpBtnFax})
        row->addWidget(b);
    addSeparator(row, pnl);
    for (QToolButton* b : {WpBtnReplace, WpBtnUndo, WpBtnSpellCk, WpBtnFont})
        row->addWidget(b);
    addSeparator(row, pnl);
    // The checkBox helper takes only a caption, so the tooltip is set in a separate call.
    CkBoxText = checkBox(pnl, "CkBoxText", QStringLiteral("text"));
    CkBoxText->setToolTip(QStringLiteral("plain ASCII file"));
    row->addWidget(CkBoxText);
    // The stretch after the last control keeps the row packed to the left when the page is wider
    // than the row.
    row->addStretch(1);
    column->addWidget(pnl);

    // The tab widget is added with stretch factor 1, so it alone takes the height that the panel
    // and the status bar leave over.
    PageControl1 = new QTabWidget(page);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The sheet is created without a parent; addTab reparents it into the tab widget.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* sheet = new QVBoxLayout(TabSheet1);
    // Zero margins let the editor fill the whole sheet.
    sheet->setContentsMargins(0, 0, 0, 0);
    RichEdit = new TvumoRichEdit(TabSheet1);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    sheet->addWidget(RichEdit);
    // The tab caption stays "[Untitled]" until other code renames the document.
    PageControl1->addTab(TabSheet1, QStringLiteral("[Untitled]"));
    column->addWidget(PageControl1, 1);

    WpStatusBar = new QStatusBar(page);
    WpStatusBar->setObjectName(QStringLiteral("WpStatusBar"));
    // No resize grip is drawn, since this bar sits inside the page layout rather than at a window
    // corner.
    WpStatusBar->setSizeGripEnabled(false);
    QStatusBar* bar = WpStatusBar;
    // Sections are appended in order, giving indices 0 to 5 as the header names them; the number
    // is the width passed to statusSection.
    WpStatFont = statusSection(bar, "WpStatFont", QStringLiteral("Times New Roman"), 150,
                               QStringLiteral("Times New Roman"));
    WpStatPos = statusSection(bar, "WpStatPos", QStringLiteral("Line 1 Col 1"), 120,
                              QStringLiteral("Line 00000  Col 0000"));
    WpStatNum = statusSection(bar, "WpStatNum", QStringLiteral("NUM"), 40, QStringLiteral("nonum"));
    WpStatCaps =
        statusSection(bar, "WpStatCaps", QStringLiteral("caps"), 40, QStringLiteral("CAPS"));
    WpStatIns =
        statusSection(bar, "WpStatIns", QStringLiteral("Insert"), 60, QStringLiteral("OverWrite"));
    WpStatDate = statusSection(bar, "WpStatDate", QStringLiteral("September 30, 2000"), 110,
                               QStringLiteral("September 30, 2000"));
    // Added last and without a stretch factor, the bar keeps its own height at the bottom.
    column->addWidget(bar);
}

} // namespace vumo
