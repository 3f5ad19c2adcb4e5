/*
 * Factory functions that create each control with its object name and the suite's common settings.
 * Each control is parented to the given widget, so Qt's object tree owns and deletes it. Buttons,
 * check boxes, drop-downs, line edits and grids are returned disabled; labels, panels, separators
 * and layouts are not. The layout helpers construct their layout on the given widget or frame, so
 * creating one also installs it there.
 */
#include "core/pagewidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vumo::widgets
{

// A picture-only command: the hint is all the text it has, so it also names the button for
// screen readers.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon)
{
    auto* b = new QToolButton(parent);
    // The object name lets findChild and tests locate the control by the name given here.
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    // Without this, assistive tools would find no name on a button that shows only an icon.
    b->setAccessibleName(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    // Auto-raise draws the button flat until the pointer is over it.
    b->setAutoRaise(true);
    b->setEnabled(false);
    return b;
}

QPushButton* captionButton(QWidget* parent, const char* name, const QString& caption,
                           const QIcon& icon)
{
    auto* b = new QPushButton(icon, caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setEnabled(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setEnabled(false);
    return c;
}

QComboBox* dropDown(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // Items keep the order of the list, and the first one becomes the current item.
    c->addItems(items);
    c->setEnabled(false);
    return c;
}

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEnabled(false);
    return e;
}

// A read-only grid of records, one selected row at a time.
QTableView* grid(QWidget* parent, const char* name)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    // Whole rows are selected, one at a time, and no cell can be edited in place.
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    // Each row is one line of the grid's own font plus 6 pixels; e.g. a 15-pixel line height gives
    // 21-pixel rows.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    // The last column takes whatever width is left over, so the grid has no empty strip at its
    // right.
    g->horizontalHeader()->setStretchLastSection(true);
    g->setEnabled(false);
    return g;
}

QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

// A row layout for a button panel.
QHBoxLayout* panelRow(QFrame* panel)
{
    // Constructing the layout on the panel installs it there; small margins keep the buttons close
    // to the raised frame.
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    return row;
}

void addSeparator(QBoxLayout* row, QWidget* parent)
{
    // The rule is created as a child of parent, so parent should be the widget that row lays out.
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // Equal spacing on both sides sets the sunken rule apart from its neighbours.
    row->addSpacing(4);
    row->addWidget(line);
    row->addSpacing(4);
}

QVBoxLayout* pageColumn(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    // Margins and spacing of 4 pixels apply to the whole page column.
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    return column;
}

// A fixed-width status section, wide enough for the longest text it will show.
QLabel* statusSection(QStatusBar* bar, const char* name, const QString& text, int width,
                      const QString& widest)
{
    auto* l = label(bar, name, text);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    // The larger of the caller's minimum and the widest text plus 14 pixels; e.g. width 80 with a
    // 100-pixel widest text gives 114, and with a 50-pixel one gives 80.
    l->setFixedWidth(qMax(width, l->fontMetrics().horizontalAdvance(widest) + 14));
    // Sections appear left to right in the order they are created.
    bar->addWidget(l);
    return l;
}

} // namespace vumo::widgets
