/*
 * Ties the text a grid paints to the text a screen reader hears. cellText formats stored dates and
 * times, accessibleCellText picks the role a screen reader uses, and CellTextDelegate paints that
 * same string. useCellText installs the delegate once per view.
 */
#include "core/celltext.h"

#include "core/formats.h"

#include <QAbstractItemView>

namespace vumo
{

QString cellText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return shortDate(value.toDate());
    case QMetaType::QTime:
        return timeAmPm(value.toTime());
    default:
        return value.toString();
    }
}

QString accessibleCellText(const QModelIndex& index)
{
    const QString text = index.data(Qt::AccessibleTextRole).toString();
    return text.isEmpty() ? index.data(Qt::DisplayRole).toString() : text;
}

QString CellTextDelegate::displayText(const QVariant& value, const QLocale&) const
{
    return cellText(value);
}

void CellTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Overwrites whatever text the base class derived from DisplayRole, so a date cell paints its
    // AccessibleTextRole string rather than the raw QDate.
    option->text = accessibleCellText(index);
    // The style lays out line breaks only as line separators.
    option->text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    if (!option->text.isEmpty())
        option->features |= QStyleOptionViewItem::HasDisplay;
}

void useCellText(QAbstractItemView* view)
{
    if (!qobject_cast<CellTextDelegate*>(view->itemDelegate()))
        view->setItemDelegate(new CellTextDelegate(view));
}

} // namespace vumo
