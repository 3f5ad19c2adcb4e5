// One open instance of a table: the current record, ordering by a named index, filters,
// master/detail links and the edit cycle (append/insert/edit, post, cancel, delete).
// It is also the item model that grids show, so every view bound to one instance shares
// its current record.
#pragma once

#include "core/schema.h"

#include <functional>
#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QSqlDatabase>
#include <QVariant>
#include <vector>

namespace vumo
{

// A piece of WHERE clause with its positional ("?") parameters.
struct SqlCondition {
    QString sql;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};

class Dataset : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Dataset(QSqlDatabase db, const QString& table, QObject* parent = nullptr);

    const TableDef& def() const { return *m_def; }
    QString tableName() const { return m_def->name; }

    // Opening applies the index, filter and master link set so far.
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // Order: a named index of the table; an empty name is primary-key order (or the order
    // stored for a table without a key).
    void setIndexName(const QString& name);
    QString indexName() const { return m_indexName; }
    // Orders by the index whose leading field is the given field.
    bool setIndexFieldNames(const QString& field);

    // Expression filter, applied while filtered() is on. User text goes in params only.
    void setFilter(const QString& sql, const QVariantList& params = {});
    QString filter() const { return m_filter.sql; }
    QVariantList filterParams() const { return m_filter.params; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    // Event filter: asked for its condition at each refresh while filtered() is on.
    void setFilterHook(std::function<SqlCondition()> hook);

    // Query form: a fixed condition with named parameters (":searchstring"). A parameter
    // never set is NULL, so a condition comparing it matches nothing.
    void setQueryCondition(const QString& sql);
    QString queryCondition() const { return m_querySql; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const { return m_params.value(name); }

    // Shows only the records whose detailField equals the master's current masterField;
    // a record appended here gets that value.
    void setMaster(Dataset* master, const QString& masterField, const QString& detailField);
    Dataset* master() const { return m_master; }

    // Number of records under the current filters, counted by the store.
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }

    // Navigation; recNo() is the 0-based row of the current record, -1 when there is none.
    int recNo() const;
    bool first();
    bool last();
    bool next();  // at the last record sets eof() and stays
    bool prior(); // at the first record sets bof() and stays
    bool moveTo(int row);
    bool eof() const;
    bool bof() const;
    // Moves to the first record whose field equals value (exact match).
    bool locate(const QString& field, const QVariant& value);
    // Moves to the first record whose leading index field is >= value in index order, or to
    // the last record when none is; false when the table is empty.
    bool findNearest(const QVariant& value);

    bool hasCurrent() const { return m_current >= 0; }
    qint64 currentRowId() const { return m_current; }
    // The current record's value (the edit buffer while editing). Dates are QDate, times
    // QTime, logicals bool, numbers int, texts QString (never null).
    QVariant field(const QString& name) const;
    QString text(const QString& name) const { return field(name).toString(); }
    // The current record's value as stored, ignoring the edit buffer.
    QVariant storedField(const QString& name) const;
    void setField(const QString& name, const QVariant& value);
    QVariant valueAt(int row, const QString& name) const;

    void append(); // a new record; the same as insert() here (the order decides its place)
    void insert();
    bool edit(); // false when there is no current record
    // Writes the record in one committed transaction. On failure nothing is written, the
    // record stays in its edit state and lastError() holds the engine's text.
    bool post();
    void cancel();
    bool deleteRecord();
    // Reads the records again, keeping the current one where it still qualifies.
    void refresh();
    QString lastError() const { return m_error; }
    // The engine's extended result code of the last failed write; 0 when it did not come
    // from the store (a before-post hook, say).
    int lastErrorCode() const { return m_errorCode; }
    // The last write failed because another record already holds the same key or unique
    // value: judged by the engine's code, whatever its message says.
    bool lastErrorIsDuplicate() const;

    // Called before a post writes; returning false stops the post (set the error text).
    void setBeforePost(std::function<bool(Dataset&)> hook) { m_beforePost = std::move(hook); }
    void setLastError(const QString& e)
    {
        m_error = e;
        m_errorCode = 0;
    }

    // Model: the columns shown (all fields unless set) and their titles.
    void setColumns(const QStringList& fields, const QStringList& titles = {});
    QStringList columns() const { return m_columns; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // Converts between the stored form and the value form of a field.
    static QVariant toStored(const FieldDef& f, const QVariant& v);
    static QVariant fromStored(const FieldDef& f, const QVariant& v);
    // The value form of the field's declared default (FieldDef::initial for numbers and
    // logicals, empty for the rest); null for an auto number.
    static QVariant initialValue(const FieldDef& f);

Q_SIGNALS:
    // The current record moved, or its values changed.
    void currentChanged();
    void stateChanged(vumo::Dataset::State state);
    void afterPost();
    void afterDelete();
    void afterRefresh();

private:
    SqlCondition whereClause() const;
    QString orderClause() const;
    void ensureLoaded() const;
    // The first record in order, without reading them all; -1 when there is none.
    qint64 firstRowId() const;
    bool qualifies(qint64 rowid) const;
    void reload();
    const QVector<QVariant>& rowValues(qint64 rowid) const;
    void setCurrent(qint64 rowid, bool force = false);
    void setState(State s);
    void masterMoved();
    int rowOf(qint64 rowid) const;

    QSqlDatabase m_db;
    const TableDef* m_def;
    State m_state = State::Inactive;
    QString m_indexName;
    SqlCondition m_filter;
    bool m_filtered = false;
    std::function<SqlCondition()> m_filterHook;
    QString m_querySql;
    QHash<QString, QVariant> m_params;
    QPointer<Dataset> m_master;
    QString m_masterField, m_detailField;
    std::function<bool(Dataset&)> m_beforePost;

    mutable bool m_loaded = false;
    mutable std::vector<qint64> m_rowids;
    mutable QHash<qint64, QVector<QVariant>> m_cache;
    qint64 m_current = -1;
    bool m_eof = false, m_bof = false;
    QVector<QVariant> m_buffer; // edit buffer, in field order
    QString m_error;
    int m_errorCode = 0;
    QStringList m_columns, m_titles;
};

} // namespace vumo
