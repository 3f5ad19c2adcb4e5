/*
 * Keeps Qt widgets and one dataset's current record in step, both ways. Dataset changes arrive
 * through currentChanged (and modelReset, for views) and are written into the widgets. User
 * changes pass through beginChange, which may open an edit, and then go to setField. The shared
 * m_updating flag marks writes this object makes itself, so the signals those writes raise are not
 * sent back where they came from.
 */
#include "core/datasource.h"

#include "core/celltext.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace vumo
{

DataSource::DataSource(Dataset* dataset, QObject* parent) : QObject(parent), m_dataset(dataset) {}

// A field write may go ahead only when the dataset is open and already editing, or when autoEdit
// is on and edit() succeeds; edit() fails without a current record.
bool DataSource::beginChange()
{
    if (!m_dataset || !m_dataset->isOpen())
        return false;
    if (m_dataset->isEditing())
        return true;
    return m_autoEdit && m_dataset->edit();
}

void DataSource::syncView(QAbstractItemView* view)
{
    if (!view->model())
        return;
    const int row = m_dataset->hasCurrent() ? m_dataset->recNo() : -1;
    QItemSelectionModel* sel = view->selectionModel();
    if (!sel)
        return;
    // Set while moving the selection so the currentChanged handler from bindView does not call
    // moveTo in return.
    m_updating = true;
    if (row < 0) {
        sel->clearCurrentIndex();
    } else if (sel->currentIndex().row() != row) {
        // Keeps the user's column; with no current index the column is -1, so column 0 is used.
        const int col = qMax(0, sel->currentIndex().column());
        const QModelIndex idx = view->model()->index(row, col);
        sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(idx);
    }
    m_updating = false;
}

void DataSource::bindView(QAbstractItemView* view)
{
    view->setModel(m_dataset);
    useCellText(view);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur) {
                // Skips the moves syncView makes itself, and rows that already match the dataset.
                if (m_updating || !cur.isValid() || cur.row() == m_dataset->recNo())
                    return;
                m_dataset->moveTo(cur.row());
            });
    QPointer<QAbstractItemView> v(view);
    auto sync = [this, v] {
        if (v)
            syncView(v);
    };
    connect(m_dataset, &Dataset::currentChanged, view, sync);
    // Queued so the sync runs after the view has handled the reset itself.
    connect(m_dataset, &QAbstractItemModel::modelReset, view, sync, Qt::QueuedConnection);
    syncView(view);
}

void DataSource::bindEdit(QLineEdit* edit, const QString& name)
{
    // Only a positive size limits the length; otherwise the edit keeps its default limit.
    if (const FieldDef* f = m_dataset->def().field(name); f && f->size > 0)
        edit->setMaxLength(f->size);
    QPointer<QLineEdit> e(edit);
    auto show = [this, e, name] {
        if (!e || m_updating)
            return;
        const QString t = m_dataset->text(name);
        // Comparing first avoids replacing unchanged text, which would reset the cursor.
        if (e->text() != t) {
            m_updating = true;
            e->setText(t);
            m_updating = false;
        }
    };
    connect(m_dataset, &Dataset::currentChanged, edit, show);
    // textEdited fires only for user input, not setText. If beginChange refuses, show puts back
    // the stored value, undoing the keystroke.
    connect(edit, &QLineEdit::textEdited, this, [this, e, name, show](const QString& t) {
        if (!beginChange()) {
            show();
            return;
        }
        // Keeps show, reached through currentChanged, from rewriting the control being typed in.
        m_updating = true;
        m_dataset->setField(name, t);
        m_updating = false;
        Q_UNUSED(e);
    });
    show();
}

void DataSource::bindCheckBox(QCheckBox* box, const QString& name)
{
    QPointer<QCheckBox> b(box);
    auto show = [this, b, name] {
        if (!b || m_updating)
            return;
        m_updating = true;
        b->setChecked(m_dataset->field(name).toBool());
        m_updating = false;
    };
    connect(m_dataset, &Dataset::currentChanged, box, show);
    // The state, not the click: assistive technology toggles a box without clicking it.
    connect(box, &QCheckBox::toggled, this, [this, name, show](bool on) {
        // toggled also fires for setChecked, so show's own writes must be ignored here.
        if (m_updating)
            return;
        if (!beginChange()) {
            show();
            return;
        }
        m_updating = true;
        m_dataset->setField(name, on);
        m_updating = false;
    });
    show();
}

void DataSource::bindMemo(QPlainTextEdit* memo, const QString& name)
{
    QPointer<QPlainTextEdit> m(memo);
    auto show = [this, m, name] {
        if (!m || m_updating)
            return;
        const QString t = m_dataset->text(name);
        if (m->toPlainText() != t) {
            m_updating = true;
            m->setPlainText(t);
            m_updating = false;
        }
    };
    connect(m_dataset, &Dataset::currentChanged, memo, show);
    connect(memo, &QPlainTextEdit::textChanged, this, [this, m, name, show] {
        // textChanged also fires for setPlainText, hence the m_updating check.
        if (!m || m_updating)
            return;
        if (!beginChange()) {
            show();
            return;
        }
        m_updating = true;
        m_dataset->setField(name, m->toPlainText());
        m_updating = false;
    });
    show();
}

} // namespace vumo
