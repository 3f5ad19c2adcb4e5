/*
 * Keeps the print windows' category check-list sorted as items arrive. addCategory finds the
 * insertion point by binary search over item texts with compareNames, itemOf matches the exact
 * prefixed text, and checkedCategories strips the prefix off again. Every item's text is kLead
 * plus the category, so all three methods depend on that one form.
 */
#include "core/categorylist.h"

#include "core/store.h"

namespace vumo
{

namespace
{
const QString kLead = QStringLiteral("  ");
}

CategoryCheckList::CategoryCheckList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QString CategoryCheckList::itemText(const QString& category)
{
    return kLead + category;
}

QListWidgetItem* CategoryCheckList::itemOf(const QString& category) const
{
    const QString text = itemText(category);
    for (int i = 0; i < count(); ++i)
        if (item(i)->text() == text)
            return item(i);
    return nullptr;
}

void CategoryCheckList::addCategory(const QString& category)
{
    // Duplicates are found by exact text, so two categories that differ only in case each get an
    // item.
    if (itemOf(category))
        return;
    const QString text = itemText(category);
    // After every item that sorts before it or equal to it: equal names keep their order.
    int lo = 0, hi = count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compareNames(item(mid)->text(), text) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    auto* it = new QListWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    insertItem(lo, it);
}

QStringList CategoryCheckList::checkedCategories() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            out.append(item(i)->text().mid(kLead.size()));
    return out;
}

} // namespace vumo
