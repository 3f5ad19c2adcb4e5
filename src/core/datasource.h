// A data source carries one dataset's current record to every control bound to it:
// grids follow and move the current record, edits show and change its fields.
#pragma once

#include "core/dataset.h"

#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace vumo
{

class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    // Typing into a bound control puts the dataset into edit mode by itself, unless off.
    // With it off, typing changes a record only while the dataset is already editing.
    void setAutoEdit(bool on) { m_autoEdit = on; }
    bool autoEdit() const { return m_autoEdit; }

    // The view shows the dataset; its current row and the dataset's current record move
    // together.
    void bindView(QAbstractItemView* view);
    // The edit shows the field and takes at most the field's width.
    void bindEdit(QLineEdit* edit, const QString& field);
    void bindCheckBox(QCheckBox* box, const QString& field);
    void bindMemo(QPlainTextEdit* memo, const QString& field);

private:
    bool beginChange();
    void syncView(QAbstractItemView* view);

    QPointer<Dataset> m_dataset;
    bool m_autoEdit = true;
    bool m_updating = false;
};

} // namespace vumo
