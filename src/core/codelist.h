// A fixed list of codes and their meanings that sorts by the column whose header is clicked:
// the country phone codes and the Internet domain codes.
#pragma once

#include <QTreeWidget>
#include <utility>
#include <vector>

namespace vumo
{

class SortedCodeList : public QTreeWidget
{
    Q_OBJECT
public:
    // What a click on the other column does: start ascending, or sort in the direction the
    // list has now. A click on the column clicked last always reverses it.
    enum class OtherColumn { Ascending, KeepsDirection };

    SortedCodeList(OtherColumn rule, const QStringList& headers, QWidget* parent = nullptr);

    // The rows in the order stored; ties of a sort keep that order.
    void setRows(const std::vector<std::pair<QString, QString>>& rows);
    // A header click: sorts by that column's text (ordinal comparison).
    void columnClicked(int column);
    // Sorts by the column in the given direction and makes them the last click's.
    void sortBy(int column, Qt::SortOrder order);

    int sortColumn() const { return m_column; }
    Qt::SortOrder order() const { return m_order; }
    // The texts of a column, top to bottom.
    QStringList columnTexts(int column) const;

private:
    OtherColumn m_rule;
    int m_column = 0;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};

} // namespace vumo
