/*
 * Lets the user choose categories and prints a list of webmarks by writing it into a shared hidden
 * rich-text editor and handing that editor's document to the printer function. The constructor
 * fills the category check list from the window's own dataset, in name order. OK rewrites the
 * editor from scratch with one two-line entry per webmark: either the whole table unfiltered, or
 * one filtered pass per checked category. A scope guard puts the editor's margins and font back on
 * every way out of OK, and the window closes only when the printer function reports success.
 */
#include "webmarks/wmprtform.h"

#include "core/categorylist.h"
#include "core/dataset.h"
#include "core/messages.h"
#include "words/vumorichedit.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vumo
{

namespace
{

const QString kCategory = QStringLiteral("Category");

// Points on the page as the editor's layout measures them (screen pixels).
double pointsToLayout(double points)
{
    // Falls back to 96 dots per inch when there is no screen; at that density, 200 points come to
    // 200 * 96 / 72, about 266.7.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return points * (screen ? screen->logicalDotsPerInchX() : 96.0) / 72.0;
}

} // namespace

TWmPrtForm::TWmPrtForm(std::unique_ptr<Dataset> webmarks, TvumoRichEdit* scratch, QWidget* parent)
    : TGradientForm(parent), m_webmarks(std::move(webmarks)), m_scratch(scratch)
{
    setObjectName(QStringLiteral("WmPrtForm"));
    setCaption(QStringLiteral("  Print Webmarks"));
    // This is the default printer function; a test may assign another before pressing OK, and an
    // empty one leaves the window open.
    printer = printOnDefaultPrinter;

    QWidget* client = clientArea();
    CkBxAllCats = new QCheckBox(QStringLiteral("All categories"), client);
    CkBxAllCats->setObjectName(QStringLiteral("CkBxAllCats"));
    CkBxAllCats->setChecked(true);
    CkLstCategories = new CategoryCheckList(client);
    CkLstCategories->setObjectName(QStringLiteral("CkLstCategories"));
    // Starts disabled because "All categories" starts checked.
    CkLstCategories->setEnabled(false);
    BtnOK = new QPushButton(QStringLiteral("OK"), client);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), client);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto* column = new QVBoxLayout(client);
    column->addWidget(CkBxAllCats);
    column->addWidget(CkLstCategories, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    column->addLayout(buttons);
    client->setMinimumSize(260, 240);

    connect(CkBxAllCats, &QCheckBox::clicked, this, &TWmPrtForm::CkBxAllCatsClick);
    connect(BtnOK, &QPushButton::clicked, this, &TWmPrtForm::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TWmPrtForm::reject);

    m_webmarks->setIndexName(QStringLiteral("wmname"));
    // Walks every webmark once, passing each one's category to the check list in name order.
    if (m_webmarks->first())
        for (; !m_webmarks->eof(); m_webmarks->next())
            CkLstCategories->addCategory(m_webmarks->text(kCategory));
}

TWmPrtForm::~TWmPrtForm() = default;

void TWmPrtForm::CkBxAllCatsClick()
{
    CkLstCategories->setEnabled(!CkBxAllCats->isChecked());
}

void TWmPrtForm::BtnOKClick()
{
    QStringList chosen;
    if (!CkBxAllCats->isChecked()) {
        chosen = CkLstCategories->checkedCategories();
        if (chosen.isEmpty()) {
            msg::show(this, msg::Kind::Information,
                      QStringLiteral("Must Check at least one Category\nor Check "
                                     "\"All Categories\""));
            return;
        }
    }

    // The scratch editor is shared: whatever happens here, it gets its margins and font back.
    const auto restore = qScopeGuard([this] {
        TMargin* m = m_scratch->Margins();
        m->setTop(0);
        m->setLeft(0);
        m->setRight(0);
        m->setBottom(0);
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSize(8);
        m_scratch->setFont(font);
        m_scratch->document()->setDefaultFont(font);
    });
    TMargin* m = m_scratch->Margins();
    m->setTop(1000);
    m->setLeft(1000);
    m->setRight(1000);
    m->setBottom(1000);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(10);
    m_scratch->setFont(arial);
    m_scratch->document()->setDefaultFont(arial);
    // Empties the editor so that only this list is printed.
    m_scratch->clear();

    QTextCursor c(m_scratch->document());
    QTextBlockFormat block;
    // The second column starts 200 points in; a longer first column moves on to the next
    // tab stop.
    block.setTabPositions({QTextOption::Tab(pointsToLayout(200), QTextOption::LeftTab)});
    c.setBlockFormat(block);
    QTextCharFormat plain;
    plain.setFont(arial);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Vumo Office\tWebmarks List"), bold);
    c.insertBlock(block, plain);
    c.insertBlock(block, plain);

    auto entries = [&] {
        // `more` is read from first() only once: when there is no first record nothing is written;
        // otherwise rows run until eof.
        for (bool more = m_webmarks->first(); more && !m_webmarks->eof(); m_webmarks->next()) {
            c.insertText(
                QStringLiteral("      Name:  ") + m_webmarks->text(QStringLiteral("Name")) +
                    QStringLiteral("\t   URL:  ") + m_webmarks->text(QStringLiteral("URL")),
                plain);
            c.insertBlock(block, plain);
            c.insertText(QStringLiteral(" Category:  ") + m_webmarks->text(kCategory) +
                             QStringLiteral("\t Notes:  ") +
                             m_webmarks->text(QStringLiteral("Notes")),
                         plain);
            // The two lines went in as one item, which ends with a line of its own.
            c.insertBlock(block, plain);
            c.insertBlock(block, plain);
        }
    };
    if (chosen.isEmpty()) {
        m_webmarks->setFiltered(false);
        entries();
    } else {
        // Each checked category whole, in list order, as a bound value.
        for (const QString& category : chosen) {
            // The category goes in as a bound parameter, so quotes in it need no escaping, and
            // IFNULL lets a webmark without a category match an empty category name.
            m_webmarks->setFilter(QStringLiteral("IFNULL(Category, '') = ?"), {category});
            m_webmarks->setFiltered(true);
            // Refreshing applies the new filter before entries() starts again from the first
            // record.
            m_webmarks->refresh();
            entries();
        }
    }
    // A failed print, or no printer function, keeps the window open with the list still in the
    // editor; the guard restores the margins and font either way.
    if (printer && printer(this, *m_scratch->document(), QStringLiteral("Webmarks"), 1.0))
        accept();
}

} // namespace vumo
