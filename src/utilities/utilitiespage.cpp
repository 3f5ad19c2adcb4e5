/*
 * Builds the Utilities page: eight captioned buttons, each with a 32-pixel glyph, are laid out two
 * to a row in a grid. The grid sits between equal stretches and is pushed to the top of the page.
 * The buttons are kept in public members so the owner of the page can connect them; this
 * constructor connects no actions itself.
 */
#include "utilities/utilitiespage.h"

#include "core/glyphs.h"
#include "core/pagewidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vumo
{

using namespace widgets;

UtilitiesPage::UtilitiesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UtilitiesPage"));
    QWidget* page = this;
    auto* outer = pageColumn(page);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(8);

    BtnConvert = captionButton(page, "BtnConvert", QStringLiteral("Convert  US <--> Metric"),
                               glyph(Pic::Convert));
    BtnAmort = captionButton(page, "BtnAmort", QStringLiteral("Loan Payment Amortization"),
                             glyph(Pic::Money));
    BtnAmort->setToolTip(QStringLiteral("Calculate loan payments"));
    BtnZip = captionButton(page, "BtnZip", QStringLiteral("       Vumo Zip"), glyph(Pic::Zip));
    BtnRecvFax = captionButton(page, "BtnRecvFax", QStringLiteral("Receive a Fax"),
                               glyph(Pic::Fax, Mark::Down));
    BtnPgp = captionButton(page, "BtnPgp", QStringLiteral("        PGP"), glyph(Pic::Key));
    BtnWipeFile = captionButton(page, "BtnWipeFile", QStringLiteral("    Secure File Delete"),
                                standardGlyph(QStyle::SP_TrashIcon));
    BtnMix = captionButton(page, "BtnMix", QStringLiteral("    MixMaster files update"),
                           standardGlyph(QStyle::SP_BrowserReload));
    BtnNetStat = captionButton(page, "BtnNetStat", QStringLiteral("    Port Connections"),
                               glyph(Pic::Network));
    // The order of this list sets each button's grid cell: index i goes to row i / 2, column i %
    // 2. So BtnConvert and BtnAmort share row 0, and BtnNetStat, index 7, ends at row 3, column 1.
    const QList<QPushButton*> all{BtnConvert, BtnAmort,    BtnZip, BtnRecvFax,
                                  BtnPgp,     BtnWipeFile, BtnMix, BtnNetStat};
    for (int i = 0; i < all.size(); ++i) {
        QPushButton* b = all[i];
        b->setIconSize(QSize(32, 32));
        b->setMinimumHeight(52);
        b->setMaximumWidth(420);
        buttons->addWidget(b, i / 2, i % 2);
    }
    // Large buttons centred on the page rather than stretched across a maximised window.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // Stretch factors 1:4:1 give the button grid four sixths of any spare width, still bounded by
    // each button's 420-pixel maximum.
    centred->addLayout(buttons, 4);
    centred->addStretch(1);
    outer->addLayout(centred);
    // The trailing stretch takes the remaining height, so the buttons stay at the top instead of
    // spreading down a tall window.
    outer->addStretch(1);
}

} // namespace vumo
