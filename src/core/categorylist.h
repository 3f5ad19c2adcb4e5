// The check-list of categories the print windows offer: one item per category, two blanks
// before the name (the empty category is the two blanks alone), sorted by name without
// regard to case, as the store sorts names.
#pragma once

#include <QListWidget>
#include <QStringList>

namespace vumo
{

class CategoryCheckList : public QListWidget
{
    Q_OBJECT
public:
    explicit CategoryCheckList(QWidget* parent = nullptr);

    // Adds the category's item, unchecked, unless that exact item is there already.
    void addCategory(const QString& category);
    // The checked categories, whole, in list order.
    QStringList checkedCategories() const;
    // The item of a category; nullptr when there is none.
    QListWidgetItem* itemOf(const QString& category) const;

    static QString itemText(const QString& category);
};

} // namespace vumo
