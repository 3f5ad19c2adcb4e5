/*
 * Shows a fixed two-column list that re-sorts when a header is clicked. setRows tags each row with
 * its stored position. columnClicked picks the direction from the last click and the rule. sortBy
 * takes every item out, sorts the items, puts them back and moves the header's sort indicator.
 */
#include "core/codelist.h"

#include <algorithm>
#include <QHeaderView>

namespace vumo
{

namespace
{
constexpr int StoredRole = Qt::UserRole;
}

SortedCodeList::SortedCodeList(OtherColumn rule, const QStringList& headers, QWidget* parent)
    : QTreeWidget(parent), m_rule(rule)
{
    setHeaderLabels(headers);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(true);
    connect(header(), &QHeaderView::sectionClicked, this, &SortedCodeList::columnClicked);
}

void SortedCodeList::setRows(const std::vector<std::pair<QString, QString>>& rows)
{
    clear();
    for (int i = 0; i < int(rows.size()); ++i) {
        auto* item = new QTreeWidgetItem(this, {rows[size_t(i)].first, rows[size_t(i)].second});
        // The stored position is kept in column 0 under UserRole and breaks ties in sortBy.
        item->setData(0, StoredRole, i);
    }
}

void SortedCodeList::columnClicked(int column)
{
    Qt::SortOrder order = m_order;
    // Example: the list is descending by column 0 and column 1 is clicked; under Ascending the
    // result is ascending, under KeepsDirection it stays descending.
    if (column == m_column)
        order = m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else if (m_rule == OtherColumn::Ascending)
        order = Qt::AscendingOrder;
    sortBy(column, order);
}

void SortedCodeList::sortBy(int column, Qt::SortOrder order)
{
    m_column = column;
    m_order = order;
    QList<QTreeWidgetItem*> items;
    // Taking every item out and re-adding it in order reorders the tree directly, apart from
    // QTreeWidget's own sorting.
    while (topLevelItemCount() > 0)
        items << takeTopLevelItem(0);
    // Ordinal text order; equal texts keep the order stored, so every sort is repeatable
    // and descending is exactly ascending reversed.
    auto less = [column](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const int c = a->text(column).compare(b->text(column), Qt::CaseSensitive);
        if (c != 0)
            return c < 0;
        return a->data(0, StoredRole).toInt() < b->data(0, StoredRole).toInt();
    };
    std::sort(items.begin(), items.end(), less);
    if (order == Qt::DescendingOrder)
        std::reverse(items.begin(), items.end());
    addTopLevelItems(items);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, order);
}

QStringList SortedCodeList::columnTexts(int column) const
{
    QStringList out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        out << topLevelItem(i)->text(column);
    return out;
}

} // namespace vumo
