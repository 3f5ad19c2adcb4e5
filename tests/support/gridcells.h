// What a grid's cells show and what a screen reader is told about them, each taken the way
// its user gets it: the text the cell's delegate lays out, and the name of the cell in the
// view's accessible table.
#pragma once

#include <QAbstractItemView>
#include <QAccessible>
#include <QStringList>
#include <QStyledItemDelegate>

namespace vumo::test
{

// Accessibility switched on, as when a screen reader runs: only then do views keep their
// accessible cells in step with the model.
class ScreenReader
{
public:
    ScreenReader() { QAccessible::setActive(true); }
    ~ScreenReader() { QAccessible::setActive(false); }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;
};

// The text the view's delegate draws in a cell, line breaks as typed.
inline QString shownText(const QAbstractItemView* view, int row, int column)
{
    // The style option is what every delegate of the program paints from.
    struct Delegate : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    };
    const QModelIndex index = view->model()->index(row, column);
    auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index));
    if (!delegate)
        return QStringLiteral("(no delegate)");
    QStyleOptionViewItem option;
    option.widget = view;
    (delegate->*(&Delegate::initStyleOption))(&option, index);
    return option.text.replace(QChar::LineSeparator, QLatin1Char('\n'));
}

// The name a screen reader reads for a cell.
inline QString readText(QAbstractItemView* view, int row, int column)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    QAccessibleInterface* cell = cells ? cells->cellAt(row, column) : nullptr;
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("(no cell)");
}

// Every row of the view, its cells joined by "|": as shown, or as read.
inline QStringList shownRows(const QAbstractItemView* view)
{
    QStringList rows;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            cells << shownText(view, r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

inline QStringList readRows(QAbstractItemView* view)
{
    QStringList rows;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            cells << readText(view, r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace vumo::test
