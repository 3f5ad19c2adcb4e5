/*
 * Builds the Contacts tab's widgets in code. A button panel holds the contact, note and
 * country-code commands. Below it, a vertical splitter has the letter tabs above side-by-side
 * contact and detail grids on top, and the notes grid underneath. The panel, label, speedButton,
 * grid and addSeparator helpers create each control with its objectName; the public fields hold
 * the pointers, and nothing is connected to a command here. LetterTabBar narrows each A–Z tab to
 * about one letter's width and paints the letter itself.
 */
#include "contacts/contactspage.h"

#include "core/glyphs.h"
#include "core/pagewidgets.h"

#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace vumo
{

using namespace widgets;

namespace
{

// Letter tabs as narrow as their one letter, so that all 26 fit across the page. The style
// reserves more padding than such a tab has, so the letter is drawn here.
class LetterTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    // The bar lays itself out again for every tab added, asking every tab each time:
    // remember the answer per letter.
    QSize tabSizeHint(int index) const override
    {
        // Keyed by the tab's text; with one tab per letter the cache holds at most 26 sizes until
        // the font or style changes.
        const QString key = tabText(index);
        auto it = m_hints.constFind(key);
        if (it != m_hints.constEnd())
            return *it;
        const QSize natural = QTabBar::tabSizeHint(index);
        // Example: if W is 10 pixels wide the tab is 22 wide, the floor; if W is 14 it is 26, but
        // never wider than the style's own hint.
        const int width = fontMetrics().horizontalAdvance(QStringLiteral("W")) + 12;
        const QSize hint(qMin(natural.width(), qMax(width, 22)), natural.height());
        m_hints.insert(key, hint);
        return hint;
    }
    // The minimum equals the hint, so the bar has no smaller size to shrink a tab to.
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void changeEvent(QEvent* e) override
    {
        // The cached widths depend on font metrics and style padding, so either change must drop
        // them.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_hints.clear();
        QTabBar::changeEvent(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab tab;
            initStyleOption(&tab, i);
            const QString letter = tab.text;
            // The shape is drawn with no text so the style's padding cannot clip the letter; the
            // letter is then centred in the whole tab rect.
            tab.text.clear();
            p.drawControl(QStyle::CE_TabBarTabShape, tab);
            p.drawItemText(tab.rect, Qt::AlignCenter, tab.palette, isEnabled(), letter,
                           QPalette::WindowText);
        }
    }

private:
    // mutable because the const tabSizeHint fills it.
    mutable QHash<QString, QSize> m_hints;
};

} // namespace

ContactsPage::ContactsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContactsPage"));
    QWidget* page = this;
    auto* column = pageColumn(page);

    CbPanel = panel(page, "CbPanel");
    QFrame* pnl = CbPanel;
    auto* row = panelRow(pnl);
    CbLabelContacts = label(pnl, "CbLabelContacts", QStringLiteral("Contacts"));
    CbBtnAdd = speedButton(pnl, "CbBtnAdd", QStringLiteral("Add a new Contact"),
                           glyph(Pic::Person, Mark::Plus));
    CbBtnDelete = speedButton(pnl, "CbBtnDelete", QStringLiteral("Delete a Contact entry"),
                              glyph(Pic::Person, Mark::Cross));
    CbBtnEdit =
        speedButton(pnl, "CbBtnEdit", QStringLiteral("Edit this Contact"), glyph(Pic::Pencil));
    CbBtnPhone =
        speedButton(pnl, "CbBtnPhone", QStringLiteral("Dial this phone number"), glyph(Pic::Fax));
    CbBtnPrint = speedButton(pnl, "CbBtnPrint", QStringLiteral("Print a list of Contacts"),
                             glyph(Pic::Printer));
    CbLabelNotes = label(pnl, "CbLabelNotes", QStringLiteral("Notes"));
    CbBtnAddNote =
        speedButton(pnl, "CbBtnAddNote", QStringLiteral("Add a new Note for this Contact"),
                    glyph(Pic::Note, Mark::Plus));
    CbBtnNoteDelete = speedButton(pnl, "CbBtnNoteDelete", QStringLiteral("Delete this Note"),
                                  glyph(Pic::Note, Mark::Cross));
    BtnNoteEdit =
        speedButton(pnl, "BtnNoteEdit", QStringLiteral("Edit this note"), glyph(Pic::Pencil));
    BtnCoPhoneCodes = speedButton(pnl, "BtnCoPhoneCodes", QStringLiteral("Country Phone Codes"),
                                  glyph(Pic::Globe));
    // Left to right: the contact label and five buttons, a separator, the notes label and three
    // buttons, a separator, then the country-code button; the stretch pushes them all to the left.
    row->addWidget(CbLabelContacts);
    row->addSpacing(4);
    for (QToolButton* b : {CbBtnAdd, CbBtnDelete, CbBtnEdit, CbBtnPhone, CbBtnPrint})
        row->addWidget(b);
    addSeparator(row, pnl);
    row->addWidget(CbLabelNotes);
    row->addSpacing(4);
    for (QToolButton* b : {CbBtnAddNote, CbBtnNoteDelete, BtnNoteEdit})
        row->addWidget(b);
    addSeparator(row, pnl);
    row->addWidget(BtnCoPhoneCodes);
    row->addStretch(1);
    column->addWidget(pnl);

    auto* split = new QSplitter(Qt::Vertical, page);
    // Neither splitter lets a pane collapse to nothing.
    split->setChildrenCollapsible(false);
    auto* top = new QWidget(split);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(0);
    auto* tabs = new LetterTabBar(top);
    TabCtlContacts = tabs;
    tabs->setObjectName(QStringLiteral("TabCtlContacts"));
    tabs->setExpanding(false);
    // Scroll buttons appear when the page is too narrow for all 26 tabs; ElideNone keeps each
    // letter whole.
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideNone);
    for (char c = 'A'; c <= 'Z'; ++c)
        tabs->addTab(QString(QLatin1Char(c)));
    // The tabs start disabled; nothing on this page enables them.
    tabs->setEnabled(false);
    topColumn->addWidget(tabs);

    auto* grids = new QSplitter(Qt::Horizontal, top);
    grids->setChildrenCollapsible(false);
    CbDBGridContacts = grid(grids, "CbDBGridContacts");
    CbVertGrid = grid(grids, "CbVertGrid");
    // One record as a column: the field titles are the row headers.
    CbVertGrid->verticalHeader()->show();
    CbVertGrid->horizontalHeader()->hide();
    // The detail grid only displays the current record, so selection is turned off.
    CbVertGrid->setSelectionMode(QAbstractItemView::NoSelection);
    grids->addWidget(CbDBGridContacts);
    grids->addWidget(CbVertGrid);
    // Equal stretch gives the contact list and the detail grid the same share of the width.
    grids->setStretchFactor(0, 1);
    grids->setStretchFactor(1, 1);
    // Stretch 1 lets the grids take all the height left under the tabs.
    topColumn->addWidget(grids, 1);

    CbDBGridNotes = grid(split, "CbDBGridNotes");
    split->addWidget(top);
    split->addWidget(CbDBGridNotes);
    // Stretch 3 to 2 gives the tabs and grids three fifths of the height and the notes grid two
    // fifths.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    column->addWidget(split, 1);
}

} // namespace vumo
