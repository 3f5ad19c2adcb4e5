/*
 * DatasetColumns shows chosen fields of a Dataset as a read-only table and resets whenever the
 * dataset resets. GridLink puts that table on a QTableView and keeps the view's current row and
 * the dataset's current record in step both ways. A row chosen in the view moves the dataset. A
 * move or reset of the dataset selects its row in the view, and m_updating stops that selection
 * from moving the dataset back.
 */
#include "core/gridlink.h"

#include "core/celltext.h"
#include "core/dataset.h"

#include <QItemSelectionModel>
#include <QTableView>

namespace vumo
{

DatasetColumns::DatasetColumns(const QStringList& fields, const QStringList& titles,
                               QObject* parent)
    : QAbstractTableModel(parent), m_fields(fields), m_titles(titles)
{
    // Every column starts left-aligned; setAlignment changes one and ignores columns outside the
    // field list.
    for (int i = 0; i < fields.size(); ++i)
        m_alignments << (Qt::AlignLeft | Qt::AlignVCenter);
}

void DatasetColumns::setDataset(Dataset* dataset)
{
    // The swap sits inside one reset, and only the reset signals are forwarded, so the view reads
    // the row count anew only on a reset.
    beginResetModel();
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    if (dataset) {
        m_connections << connect(dataset, &QAbstractItemModel::modelAboutToBeReset, this,
                                 &DatasetColumns::beginResetModel);
        m_connections << connect(dataset, &QAbstractItemModel::modelReset, this,
                                 &DatasetColumns::endResetModel);
    }
    endResetModel();
}

void DatasetColumns::setAlignment(int column, Qt::Alignment alignment)
{
    if (column >= 0 && column < m_alignments.size())
        m_alignments[column] = alignment;
}

int DatasetColumns::rowCount(const QModelIndex& parent) const
{
    // m_dataset is a QPointer, so a destroyed dataset gives no rows.
    return parent.isValid() || !m_dataset ? 0 : m_dataset->rowCount();
}

int DatasetColumns::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant DatasetColumns::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataset)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_alignments.value(index.column()));
    // The accessible text goes through cellText, while the display and edit roles get the raw
    // value.
    if (role == Qt::AccessibleTextRole)
        return cellText(m_dataset->valueAt(index.row(), m_fields.value(index.column())));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return m_dataset->valueAt(index.row(), m_fields.value(index.column()));
}

QVariant DatasetColumns::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers count from 1, and a column with no title shows its field name.
    if (o == Qt::Vertical)
        return section + 1;
    return m_titles.value(section, m_fields.value(section));
}

GridLink::GridLink(QTableView* view, const QStringList& fields, const QStringList& titles,
                   QObject* parent)
    : QObject(parent), m_view(view), m_model(new DatasetColumns(fields, titles, this))
{
    view->setModel(m_model);
    useCellText(view);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur) {
                Dataset* ds = dataset();
                // Ignores changes made by sync and moves to the record already current, so a view
                // move never echoes back.
                if (m_updating || !ds || !cur.isValid() || cur.row() == ds->recNo())
                    return;
                ds->moveTo(cur.row());
            });
    // Connected before any dataset is set, so the first reset also gets the widths.
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridLink::applyWidths);
}

void GridLink::setDataset(Dataset* dataset)
{
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_model->setDataset(dataset);
    if (dataset) {
        // Every move of the dataset selects its row in the view again.
        m_connections << connect(dataset, &Dataset::currentChanged, this, &GridLink::sync);
        // After a reset the view has dropped its current row; the record is still there.
        m_connections << connect(m_model, &QAbstractItemModel::modelReset, this, &GridLink::sync,
                                 Qt::QueuedConnection);
    }
    sync();
}

void GridLink::setColumnWidths(const QList<int>& widths)
{
    m_widths = widths;
    applyWidths();
}

void GridLink::applyWidths()
{
    if (!m_view)
        return;
    for (int i = 0; i < m_widths.size(); ++i)
        m_view->setColumnWidth(i, m_widths[i]);
}

void GridLink::sync()
{
    Dataset* ds = dataset();
    if (!m_view || !ds)
        return;
    QItemSelectionModel* sel = m_view->selectionModel();
    // Without a current record the selection is cleared. Otherwise the row is set only when it is
    // not already current and selected, so an unchanged row is not scrolled to again.
    const int row = ds->hasCurrent() ? ds->recNo() : -1;
    m_updating = true;
    if (row < 0) {
        sel->clear();
    } else if (sel->currentIndex().row() != row || !sel->isRowSelected(row, {})) {
        // Keeps the column of the current cell. An invalid current index has column -1, which qMax
        // turns into 0.
        const QModelIndex idx = m_model->index(row, qMax(0, sel->currentIndex().column()));
        sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(idx);
    }
    m_updating = false;
}

} // namespace vumo
