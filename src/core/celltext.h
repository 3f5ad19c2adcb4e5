// What a grid cell shows and what a screen reader is told about it are one text. Every grid
// model answers Qt::AccessibleTextRole with the text of each cell (for stored values,
// cellText()), and the grids draw with a CellTextDelegate, which paints exactly the text
// assistive technology reads for the cell; so the two cannot drift apart. DisplayRole keeps
// the value itself for the code that reads it.
#pragma once

#include <QStyledItemDelegate>
#include <QVariant>

class QAbstractItemView;

namespace vumo
{

// A stored value as a grid cell shows it: a date in the short form, a time as "hh:mm am/pm",
// nothing for an unset date or time, anything else as its plain text.
QString cellText(const QVariant& value);

// The text assistive technology reads for a cell: the model's AccessibleTextRole, or its
// DisplayRole as text when that is empty (the order Qt's accessible item views use).
QString accessibleCellText(const QModelIndex& index);

// Paints accessibleCellText() in each cell. The grids' own delegates derive from it and
// change only how a cell looks, never what it says.
class CellTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A bare value as a cell would show it: cellText().
    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Gives the view a CellTextDelegate unless its delegate already is one.
void useCellText(QAbstractItemView* view);

} // namespace vumo
