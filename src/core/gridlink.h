// A grid that shows chosen fields of a dataset and keeps its current row and the dataset's
// current record together. Unlike a DataSource it can be pointed at another dataset (the
// appointment grid switches between the date view and the search results), and its
// columns are its own, so a window can show a shared table with columns of its choosing
// without changing what other grids of that table show.
#pragma once

#include "core/dataset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTableView>

namespace vumo
{

class DatasetColumns : public QAbstractTableModel
{
    Q_OBJECT
public:
    DatasetColumns(const QStringList& fields, const QStringList& titles, QObject* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    QStringList fields() const { return m_fields; }
    void setAlignment(int column, Qt::Alignment alignment);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    QPointer<Dataset> m_dataset;
    QStringList m_fields, m_titles;
    QList<Qt::Alignment> m_alignments;
    QList<QMetaObject::Connection> m_connections;
};

class GridLink : public QObject
{
    Q_OBJECT
public:
    // The view gets a read-only model of the given columns, whole-row selection.
    GridLink(QTableView* view, const QStringList& fields, const QStringList& titles,
             QObject* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_model->dataset(); }
    DatasetColumns* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    // Column widths, applied again whenever the dataset is read anew (the header forgets
    // them on every reset).
    void setColumnWidths(const QList<int>& widths);

private:
    void sync();
    void applyWidths();

    QPointer<QTableView> m_view;
    DatasetColumns* m_model;
    QList<int> m_widths;
    QList<QMetaObject::Connection> m_connections;
    bool m_updating = false;
};

} // namespace vumo
