/*
 * Dataset is a table model over one SQLite table described by Schema. It holds the ordered rowids
 * that pass the filter, query condition and master link, reads whole records by rowid into a
 * bounded cache, and keeps one current record. Edits go into m_buffer between edit() or insert()
 * and post() or cancel(). post() writes one INSERT or UPDATE in a transaction, then reloads and
 * reselects. The rowid list is built lazily by ensureLoaded, and changes to index, filter, query
 * or master call refresh, which keeps the current record when it still qualifies.
 */
#include "core/dataset.h"

#include "core/celltext.h"

#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <sqlite3.h>

namespace vumo
{

namespace
{

// When the record cache holds this many rows it is emptied whole before the next read, which
// bounds memory for large tables.
constexpr int CacheLimit = 4096;

// Doubles embedded double quotes, so a name a"b becomes "a""b".
QString quoted(const QString& ident)
{
    return QLatin1Char('"') + QString(ident).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QString errorText(const QSqlQuery& q)
{
    // The database's own message is preferred; Qt's text is the fallback when the driver gives
    // none.
    QString t = q.lastError().databaseText();
    return t.isEmpty() ? q.lastError().text() : t;
}

// The driver's code for an error, which is SQLite's extended result code: it tells a
// duplicate key (SQLITE_CONSTRAINT_PRIMARYKEY, _UNIQUE) from other constraints.
int errorCode(const QSqlError& e)
{
    // An empty or non-numeric native code gives 0, which lastErrorIsDuplicate never counts as a
    // duplicate.
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? code : 0;
}

// Turns ":name" placeholders into "?" and collects their values in order.
SqlCondition positional(const QString& sql, const QHash<QString, QVariant>& params)
{
    SqlCondition out;
    // Holds the open quote character while the scan is inside a quoted literal or identifier, so a
    // colon there, as in 'a:b', is copied unchanged.
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            // A doubled quote closes and at once reopens the literal, so the text is still copied
            // exactly.
            if (c == quote)
                quote = QChar();
            out.sql += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out.sql += c;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() &&
                   (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            // Example: in "x = :name_1 AND y" the scan stops j after "name_1" and appends "?".
            // Setting i to j - 1 lets the loop's ++i land on the blank that follows.
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            const QVariant v = params.value(name);
            // A name missing from params becomes a null string value, so every "?" still has a
            // value in its position.
            out.params << (v.isValid() ? v : QVariant(QMetaType::fromType<QString>()));
            out.sql += QLatin1Char('?');
            i = j - 1;
        } else {
            out.sql += c;
        }
    }
    return out;
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    // The raw sqlite3 pointer is returned only when the driver reports its handle as "sqlite3*";
    // any other driver gives nullptr, and callers then use QSqlQuery.
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.data());
    return nullptr;
}

bool bindSqlite(sqlite3_stmt* st, int index, const QVariant& v)
{
    // Null and invalid values bind SQL NULL. Integers and bools bind as 64-bit integers, doubles
    // as doubles, and the rest as UTF-8 text. SQLITE_TRANSIENT makes SQLite copy the text, since b
    // is destroyed on return.
    if (v.isNull() || !v.isValid())
        return sqlite3_bind_null(st, index) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(st, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(st, index, v.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray b = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    }
}

bool bindAll(QSqlQuery& q, const QVariantList& params)
{
    // Values are added by position, so their order must match the order of "?" in the prepared
    // text.
    for (const QVariant& v : params)
        q.addBindValue(v);
    return true;
}

} // namespace

Dataset::Dataset(QSqlDatabase db, const QString& table, QObject* parent)
    : QAbstractTableModel(parent), m_db(std::move(db)), m_def(&Schema::table(table))
{
    // Starts in the schema's default index, with every field shown as a column in schema order.
    m_indexName = m_def->defaultIndex;
    for (const auto& f : m_def->fields)
        m_columns << f.name;
}

// ---- conversions -------------------------------------------------------------------

QVariant Dataset::toStored(const FieldDef& f, const QVariant& v)
{
    // Produces the stored form. Dates become "yyyy-MM-dd" and times "HH:mm:ss", from a QDate or
    // QTime or from ISO text, and both become empty text when invalid. Logicals become 1 or 0, and
    // a null integer becomes 0.
    switch (f.type) {
    case FieldType::Date: {
        const QDate d = v.typeId() == QMetaType::QDate
                            ? v.toDate()
                            : QDate::fromString(v.toString(), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(QLatin1String(""));
    }
    case FieldType::Time: {
        const QTime t = v.typeId() == QMetaType::QTime
                            ? v.toTime()
                            : QTime::fromString(v.toString(), Qt::ISODate);
        return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(QLatin1String(""));
    }
    case FieldType::Logical:
        return v.toBool() ? 1 : 0;
    case FieldType::Integer:
        return v.isNull() ? 0 : v.toInt();
    case FieldType::AutoInc:
        // A null auto-increment value stays an invalid QVariant, which post() leaves out so SQLite
        // assigns the key.
        return v.isNull() || !v.isValid() ? QVariant() : QVariant(v.toLongLong());
    case FieldType::Text:
    case FieldType::Memo: {
        // A null string (QVariant holding QString()) would bind as SQL NULL.
        const QString s = v.toString();
        return s.isNull() ? QString(QLatin1String("")) : s;
    }
    }
    return v;
}

QVariant Dataset::fromStored(const FieldDef& f, const QVariant& v)
{
    // Reverses toStored: stored text becomes a QDate or QTime (invalid when empty or malformed), 0
    // or 1 becomes a bool, and a null integer stays null instead of becoming 0.
    switch (f.type) {
    case FieldType::Date:
        return QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd"));
    case FieldType::Time:
        return QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss"));
    case FieldType::Logical:
        return v.toInt() != 0;
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.isNull() ? QVariant() : QVariant(v.toInt());
    case FieldType::Text:
    case FieldType::Memo:
        return v.isNull() ? QString(QLatin1String("")) : v.toString();
    }
    return v;
}

QVariant Dataset::initialValue(const FieldDef& f)
{
    // Auto-increment fields start without a value. Integers start at the schema's initial number,
    // and logicals are true when that number is nonzero. Other fields take what fromStored gives
    // for null, such as an invalid date or empty text.
    switch (f.type) {
    case FieldType::AutoInc:
        return {};
    case FieldType::Integer:
        return f.initial;
    case FieldType::Logical:
        return f.initial != 0;
    default:
        return fromStored(f, QVariant());
    }
}

// ---- opening, order, filters -----------------------------------------------------

void Dataset::open()
{
    if (isOpen())
        return;
    // ensureLoaded reads nothing while the state is Inactive, so the state is set before refresh.
    setState(State::Browse);
    m_current = -1;
    refresh();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    // The clearing happens inside a model reset, so attached views drop every row before the
    // rowids go.
    beginResetModel();
    m_loaded = false;
    m_rowids.clear();
    m_cache.clear();
    m_current = -1;
    m_buffer.clear();
    endResetModel();
    setState(State::Inactive);
    Q_EMIT currentChanged();
}

void Dataset::setIndexName(const QString& name)
{
    const IndexDef* idx = m_def->index(name);
    // An unknown name clears the index name rather than keeping the previous one.
    m_indexName = idx ? idx->name : QString();
    if (isOpen())
        refresh();
}

bool Dataset::setIndexFieldNames(const QString& field)
{
    // Only an index whose leading field is this one is taken; otherwise the order is unchanged and
    // false is returned.
    const IndexDef* idx = m_def->indexByLeadingField(field);
    if (!idx)
        return false;
    setIndexName(idx->name);
    return true;
}

void Dataset::setFilter(const QString& sql, const QVariantList& params)
{
    m_filter = {sql, params};
    // The filter is stored even while filtering is off and takes effect once setFiltered(true)
    // refreshes.
    if (isOpen() && m_filtered)
        refresh();
}

void Dataset::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (isOpen())
        refresh();
}

void Dataset::setFilterHook(std::function<SqlCondition()> hook)
{
    m_filterHook = std::move(hook);
    if (isOpen() && m_filtered)
        refresh();
}

void Dataset::setQueryCondition(const QString& sql)
{
    m_querySql = sql;
    if (isOpen())
        refresh();
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    // Nothing is re-read here; the value is used whenever whereClause is next built.
    m_params.insert(name, value);
}

void Dataset::setMaster(Dataset* master, const QString& masterField, const QString& detailField)
{
    // Only the old master's connections to this object are cut, so switching masters leaves a
    // single masterMoved handler.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
    if (master)
        connect(master, &Dataset::currentChanged, this, &Dataset::masterMoved);
    if (isOpen())
        refresh();
}

void Dataset::masterMoved()
{
    // While this dataset is editing, master moves are ignored, because refresh would cancel the
    // unsaved buffer.
    if (!isOpen() || isEditing())
        return;
    const QVariant v = m_master ? m_master->storedField(m_masterField) : QVariant();
    // Re-read only when the link value changed: the master also signals edits of
    // other fields.
    static const char* prop = "vumoMasterValue";
    // The last link value is kept as a dynamic property. The m_loaded test makes a list that has
    // been reset load again even when the value is the same.
    if (property(prop) == v && m_loaded)
        return;
    setProperty(prop, v);
    refresh();
}

SqlCondition Dataset::whereClause() const
{
    QStringList parts;
    QVariantList params;
    // Each non-empty condition is wrapped in parentheses before the AND join, so an OR inside one
    // cannot bind across the others. Its parameters are appended in the same order as its text.
    auto add = [&](const SqlCondition& c) {
        if (c.isEmpty())
            return;
        parts << QLatin1Char('(') + c.sql + QLatin1Char(')');
        params << c.params;
    };
    if (m_filtered) {
        add(m_filter);
        if (m_filterHook)
            add(m_filterHook());
    }
    if (!m_querySql.isEmpty())
        add(positional(m_querySql, m_params));
    if (m_master) {
        const FieldDef* mf = m_master->def().field(m_masterField);
        // With no current master record, a master in Insert, or an unknown master field, the
        // condition "0" matches nothing, so the detail shows no rows rather than all of them.
        if (m_master->hasCurrent() && m_master->state() != State::Insert && mf) {
            add({quoted(m_detailField) + QLatin1String(" = ?"),
                 {toStored(*mf, m_master->storedField(m_masterField))}});
        } else {
            add({QStringLiteral("0"), {}});
        }
    }
    return {parts.join(QLatin1String(" AND ")), params};
}

QString Dataset::orderClause() const
{
    QStringList cols;
    if (const IndexDef* idx = m_def->index(m_indexName))
        cols = idx->columns;
    else if (!m_def->primaryKey.isEmpty())
        cols << quoted(m_def->primaryKey);
    // rowid as the last key makes the order total, so records equal in every index column still
    // have a fixed position from one read to the next.
    cols << QStringLiteral("rowid");
    return cols.join(QLatin1String(", "));
}

// ---- reading ---------------------------------------------------------------------

void Dataset::ensureLoaded() const
{
    if (m_loaded || m_state == State::Inactive)
        return;
    // The list is marked loaded before the query runs, so a failed read leaves an empty loaded
    // list with the message in m_error rather than retrying on every call.
    m_loaded = true;
    m_rowids.clear();
    const SqlCondition w = whereClause();
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoted(m_def->name));
    if (!w.isEmpty())
        sql += QLatin1String(" WHERE ") + w.sql;
    sql += QLatin1String(" ORDER BY ") + orderClause();
    // A table of 100,000 records is read here when a grid first shows it: step through
    // SQLite directly, which costs a fraction of a query object's per-row work.
    if (sqlite3* h = sqliteHandle(m_db)) {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK) {
            bool bound = true;
            for (int i = 0; i < int(w.params.size()) && bound; ++i)
                bound = bindSqlite(st, i + 1, w.params[i]);
            // rc starts as SQLITE_DONE, so a failed bind skips the loop and is then caught by the
            // !bound test alone.
            int rc = SQLITE_DONE;
            while (bound && (rc = sqlite3_step(st)) == SQLITE_ROW)
                m_rowids.push_back(sqlite3_column_int64(st, 0));
            if (!bound || rc != SQLITE_DONE)
                const_cast<Dataset*>(this)->m_error = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_finalize(st);
            // Once a statement has been prepared, its result stands even when empty; only a failed
            // prepare falls through to QSqlQuery.
            return;
        }
        sqlite3_finalize(st);
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(sql);
    bindAll(q, w.params);
    if (!q.exec()) {
        const_cast<Dataset*>(this)->m_error = errorText(q);
        return;
    }
    while (q.next())
        m_rowids.push_back(q.value(0).toLongLong());
}

qint64 Dataset::firstRowId() const
{
    // Uses the loaded list when there is one. Otherwise one LIMIT 1 query with the same where and
    // order clauses runs, giving -1 when nothing qualifies or the query fails.
    if (m_loaded)
        return m_rowids.empty() ? -1 : m_rowids.front();
    const SqlCondition w = whereClause();
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoted(m_def->name));
    if (!w.isEmpty())
        sql += QLatin1String(" WHERE ") + w.sql;
    sql += QLatin1String(" ORDER BY ") + orderClause() + QLatin1String(" LIMIT 1");
    QSqlQuery q(m_db);
    q.prepare(sql);
    bindAll(q, w.params);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

bool Dataset::qualifies(qint64 rowid) const
{
    const SqlCondition w = whereClause();
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(quoted(m_def->name));
    if (!w.isEmpty())
        sql += QLatin1String(" AND ") + w.sql;
    QSqlQuery q(m_db);
    q.prepare(sql);
    // The rowid is bound first because its "?" comes before those of the where clause in the text.
    q.addBindValue(rowid);
    bindAll(q, w.params);
    return q.exec() && q.next();
}

int Dataset::recordCount() const
{
    if (!isOpen())
        return 0;
    // Before the list is loaded, a COUNT(*) query answers, so asking for the count does not read
    // every rowid.
    if (m_loaded)
        return int(m_rowids.size());
    const SqlCondition w = whereClause();
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(m_def->name));
    if (!w.isEmpty())
        sql += QLatin1String(" WHERE ") + w.sql;
    QSqlQuery q(m_db);
    q.prepare(sql);
    bindAll(q, w.params);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

const QVector<QVariant>& Dataset::rowValues(qint64 rowid) const
{
    auto it = m_cache.constFind(rowid);
    if (it != m_cache.constEnd())
        return *it;
    // Clearing before the insert below keeps the cache at no more than CacheLimit rows.
    if (m_cache.size() >= CacheLimit)
        m_cache.clear();
    QStringList cols;
    for (const auto& f : m_def->fields)
        cols << quoted(f.name);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                  .arg(cols.join(QLatin1Char(',')), quoted(m_def->name)));
    q.addBindValue(rowid);
    // A rowid that no longer exists gives a vector of invalid values, one per field, which is
    // cached like any other row.
    QVector<QVariant> values(qsizetype(m_def->fields.size()));
    if (q.exec() && q.next())
        for (int i = 0; i < int(m_def->fields.size()); ++i)
            values[i] = fromStored(m_def->fields[size_t(i)], q.value(i));
    return *m_cache.insert(rowid, values);
}

void Dataset::reload()
{
    // Nothing is read here; the next ensureLoaded call builds the list again.
    beginResetModel();
    m_loaded = false;
    m_cache.clear();
    m_rowids.clear();
    endResetModel();
}

void Dataset::refresh()
{
    if (!isOpen())
        return;
    // An edit in progress is cancelled, not posted, before the re-read.
    if (isEditing())
        cancel();
    const qint64 keep = m_current;
    reload();
    // The current record stays when it still passes the new conditions; otherwise the first in the
    // new order, or -1 for none, becomes current. force emits currentChanged even when the rowid
    // is unchanged.
    setCurrent(keep >= 0 && qualifies(keep) ? keep : firstRowId(), true);
    m_eof = m_bof = false;
    Q_EMIT afterRefresh();
}

int Dataset::rowOf(qint64 rowid) const
{
    if (rowid < 0)
        return -1;
    ensureLoaded();
    // This is a linear search of the loaded list, so it costs time in proportion to the record
    // count.
    for (size_t i = 0; i < m_rowids.size(); ++i)
        if (m_rowids[i] == rowid)
            return int(i);
    return -1;
}

void Dataset::setCurrent(qint64 rowid, bool force)
{
    if (rowid == m_current && !force)
        return;
    m_current = rowid;
    Q_EMIT currentChanged();
}

void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT stateChanged(s);
}

// ---- navigation ------------------------------------------------------------------

int Dataset::recNo() const
{
    return rowOf(m_current);
}

bool Dataset::moveTo(int row)
{
    if (!isOpen())
        return false;
    // Moving away from an edit posts it first; a failed post keeps the record where it is and
    // returns false.
    if (isEditing() && !post())
        return false;
    ensureLoaded();
    if (row < 0 || row >= int(m_rowids.size()))
        return false;
    m_eof = m_bof = false;
    setCurrent(m_rowids[size_t(row)]);
    return true;
}

bool Dataset::first()
{
    ensureLoaded();
    const bool ok = moveTo(0);
    // The flags are set after moveTo, which clears both; eof is true here only for an empty list.
    m_bof = true;
    m_eof = m_rowids.empty();
    return ok;
}

bool Dataset::last()
{
    ensureLoaded();
    const bool ok = moveTo(int(m_rowids.size()) - 1);
    m_eof = true;
    m_bof = m_rowids.empty();
    return ok;
}

bool Dataset::next()
{
    const int row = recNo();
    // A current record that is not in the list (row -1) also counts as the end.
    if (row < 0 || row + 1 >= int(m_rowids.size())) {
        m_eof = true;
        return false;
    }
    return moveTo(row + 1);
}

bool Dataset::prior()
{
    const int row = recNo();
    if (row <= 0) {
        m_bof = true;
        return false;
    }
    return moveTo(row - 1);
}

bool Dataset::eof() const
{
    ensureLoaded();
    // An empty list is at both eof and bof, whatever the flags say.
    return m_eof || m_rowids.empty();
}

bool Dataset::bof() const
{
    ensureLoaded();
    return m_bof || m_rowids.empty();
}

bool Dataset::locate(const QString& name, const QVariant& value)
{
    const int col = m_def->fieldIndex(name);
    if (col < 0 || !isOpen())
        return false;
    const FieldDef& f = m_def->fields[size_t(col)];
    const SqlCondition w = whereClause();
    QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?")
                      .arg(quoted(m_def->name), quoted(f.name));
    if (!w.isEmpty())
        sql += QLatin1String(" AND ") + w.sql;
    sql += QLatin1String(" ORDER BY ") + orderClause() + QLatin1String(" LIMIT 1");
    QSqlQuery q(m_db);
    q.prepare(sql);
    q.addBindValue(toStored(f, value));
    bindAll(q, w.params);
    if (!q.exec() || !q.next())
        return false;
    // The query already applies the filters; the found rowid is turned into its position in the
    // list, which moveTo needs.
    const int row = rowOf(q.value(0).toLongLong());
    return row >= 0 && moveTo(row);
}

bool Dataset::findNearest(const QVariant& value)
{
    if (!isOpen())
        return false;
    const IndexDef* idx = m_def->index(m_indexName);
    // The lead term is the index's first column text, or the quoted primary key. An empty key
    // quotes to "" and is rejected. Anything after the first blank is used as the collation:
    // "\"Name\" COLLATE NOCASE" gives the field Name and the collation "COLLATE NOCASE".
    QString leadTerm = idx ? idx->columns.value(0) : quoted(m_def->primaryKey);
    if (leadTerm.isEmpty() || leadTerm == QLatin1String("\"\""))
        return false;
    const QString leadField = leadTerm.section(QLatin1Char(' '), 0, 0);
    const FieldDef* f =
        m_def->field(leadField.startsWith(QLatin1Char('"')) ? leadField.mid(1, leadField.size() - 2)
                                                            : leadField);
    if (!f)
        return false;
    // Compare with the same collation the order uses, so the found row is where the
    // order says it is.
    const QString collate = leadTerm.section(QLatin1Char(' '), 1);
    const SqlCondition w = whereClause();
    QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE %2 >= ? %3")
                      .arg(quoted(m_def->name), quoted(f->name), collate);
    if (!w.isEmpty())
        sql += QLatin1String(" AND ") + w.sql;
    sql += QLatin1String(" ORDER BY ") + orderClause() + QLatin1String(" LIMIT 1");
    QSqlQuery q(m_db);
    q.prepare(sql);
    q.addBindValue(toStored(*f, value));
    bindAll(q, w.params);
    if (q.exec() && q.next()) {
        const int row = rowOf(q.value(0).toLongLong());
        if (row >= 0)
            return moveTo(row);
    }
    // When no record lies at or after the value in index order, the last record becomes current.
    return last();
}

// ---- fields ----------------------------------------------------------------------

QVariant Dataset::field(const QString& name) const
{
    const int col = m_def->fieldIndex(name);
    if (col < 0)
        return {};
    // While editing, values come from the buffer, so unsaved changes are visible. With no current
    // record, each field gives its empty stored form.
    if (isEditing())
        return m_buffer.value(col);
    if (m_current < 0)
        return fromStored(m_def->fields[size_t(col)], QVariant());
    return rowValues(m_current).value(col);
}

QVariant Dataset::storedField(const QString& name) const
{
    const int col = m_def->fieldIndex(name);
    // Unlike field(), this ignores the buffer and reads the saved record. During an insert there
    // is no saved record, so the value is invalid.
    if (col < 0 || m_current < 0 || m_state == State::Insert)
        return {};
    return rowValues(m_current).value(col);
}

QVariant Dataset::valueAt(int row, const QString& name) const
{
    ensureLoaded();
    const int col = m_def->fieldIndex(name);
    if (col < 0 || row < 0 || row >= int(m_rowids.size()))
        return {};
    return rowValues(m_rowids[size_t(row)]).value(col);
}

void Dataset::setField(const QString& name, const QVariant& value)
{
    const int col = m_def->fieldIndex(name);
    if (col < 0 || !isEditing())
        return;
    const FieldDef& f = m_def->fields[size_t(col)];
    // The round trip makes the buffer hold exactly what post will write: text "12:30:00" for a
    // Time field becomes that QTime, and unreadable text becomes an invalid time. Auto-increment
    // fields keep the caller's value unchanged.
    m_buffer[col] = fromStored(f, toStored(f, value));
    if (f.type == FieldType::AutoInc)
        m_buffer[col] = value;
    Q_EMIT currentChanged();
}

// ---- editing ---------------------------------------------------------------------

void Dataset::insert()
{
    if (!isOpen())
        return;
    if (isEditing() && !post())
        return;
    m_buffer.clear();
    // Each field starts as the table's default (its SQL DEFAULT), so a record added here
    // reads the same as one the table filled itself; a key is the caller's or the store's
    // to give.
    for (const auto& f : m_def->fields)
        m_buffer << (f.name == m_def->primaryKey ? fromStored(f, QVariant()) : initialValue(f));
    if (m_master && m_master->hasCurrent()) {
        const int col = m_def->fieldIndex(m_detailField);
        // The detail field takes the master's saved link value, so the new record belongs to that
        // master once it is posted.
        if (col >= 0)
            m_buffer[col] = m_master->storedField(m_masterField);
    }
    m_error.clear();
    m_errorCode = 0;
    setState(State::Insert);
    Q_EMIT currentChanged();
}

void Dataset::append()
{
    insert();
}

bool Dataset::edit()
{
    if (!isOpen())
        return false;
    if (isEditing())
        return true;
    if (m_current < 0)
        return false;
    m_buffer = rowValues(m_current);
    m_error.clear();
    m_errorCode = 0;
    setState(State::Edit);
    return true;
}

bool Dataset::post()
{
    if (!isEditing())
        return true;
    m_error.clear();
    m_errorCode = 0;
    // A beforePost hook that returns false stops the post with the dataset still editing.
    if (m_beforePost && !m_beforePost(*this))
        return false;
    QStringList names, marks;
    QVariantList values;
    for (size_t i = 0; i < m_def->fields.size(); ++i) {
        const FieldDef& f = m_def->fields[i];
        const QVariant v = toStored(f, m_buffer.value(qsizetype(i)));
        // Leaving out a null auto-increment field lets SQLite assign the key on insert and leaves
        // the existing key alone on update.
        if (f.type == FieldType::AutoInc && v.isNull())
            continue;
        names << quoted(f.name);
        values << v;
    }
    QSqlQuery q(m_db);
    if (m_state == State::Insert) {
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(m_def->name), names.join(QLatin1Char(',')),
                           marks.join(QLatin1Char(','))));
    } else {
        QStringList sets;
        for (const QString& n : names)
            sets << n + QLatin1String(" = ?");
        q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                      .arg(quoted(m_def->name), sets.join(QLatin1Char(','))));
        // The edited record's rowid is bound last, matching the final "?" in the WHERE clause.
        values << m_current;
    }
    bindAll(q, values);
    if (!m_db.transaction()) {
        m_error = m_db.lastError().databaseText();
        m_errorCode = errorCode(m_db.lastError());
        return false;
    }
    if (!q.exec()) {
        m_error = errorText(q);
        m_errorCode = errorCode(q.lastError());
        m_db.rollback();
        return false;
    }
    const qint64 rowid = m_state == State::Insert ? q.lastInsertId().toLongLong() : m_current;
    if (!m_db.commit()) {
        m_error = m_db.lastError().databaseText();
        m_errorCode = errorCode(m_db.lastError());
        m_db.rollback();
        return false;
    }
    m_buffer.clear();
    setState(State::Browse);
    reload();
    // The written record stays current when it passes the filters; otherwise the first record
    // becomes current.
    setCurrent(qualifies(rowid) ? rowid : firstRowId(), true);
    Q_EMIT afterPost();
    return true;
}

bool Dataset::lastErrorIsDuplicate() const
{
    // Only primary-key and unique violations count, by SQLite's extended codes; a NOT NULL or
    // CHECK failure does not.
    return m_errorCode == SQLITE_CONSTRAINT_PRIMARYKEY || m_errorCode == SQLITE_CONSTRAINT_UNIQUE;
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    m_buffer.clear();
    m_error.clear();
    m_errorCode = 0;
    setState(State::Browse);
    Q_EMIT currentChanged();
}

bool Dataset::deleteRecord()
{
    // Deleting during an insert discards the unsaved record and counts as success.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (!isOpen() || m_current < 0)
        return false;
    if (isEditing())
        cancel();
    // The row is taken before the delete, so the record that then sits at that position can become
    // current.
    const int row = recNo();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_def->name)));
    q.addBindValue(m_current);
    if (!m_db.transaction()) {
        m_error = m_db.lastError().databaseText();
        m_errorCode = errorCode(m_db.lastError());
        return false;
    }
    if (!q.exec() || !m_db.commit()) {
        m_error = errorText(q);
        m_errorCode = errorCode(q.lastError());
        m_db.rollback();
        return false;
    }
    reload();
    ensureLoaded();
    // The record after the deleted one becomes current, or the new last one.
    const int n = int(m_rowids.size());
    // Example with rows 0 to 4: deleting row 2 leaves n = 4 and makes the former row 3 current at
    // row 2; deleting row 4 gives min(4, 3) = 3, the new last row.
    setCurrent(n == 0 ? -1 : m_rowids[size_t(qMin(row, n - 1))], true);
    Q_EMIT afterDelete();
    return true;
}

// ---- model -----------------------------------------------------------------------

void Dataset::setColumns(const QStringList& fields, const QStringList& titles)
{
    beginResetModel();
    // Titles match fields by position; a column without a title shows its field name.
    m_columns = fields;
    m_titles = titles;
    endResetModel();
}

int Dataset::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    ensureLoaded();
    return int(m_rowids.size());
}

int Dataset::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// A grid shows, and a screen reader hears, a cell's text (AccessibleTextRole); the display
// and edit roles give the value itself, as the code reads it.
QVariant Dataset::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::AccessibleTextRole)
        return cellText(valueAt(index.row(), m_columns.value(index.column())));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return valueAt(index.row(), m_columns.value(index.column()));
}

QVariant Dataset::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1 in the vertical header.
    if (o == Qt::Vertical)
        return section + 1;
    if (section < m_titles.size())
        return m_titles[section];
    return m_columns.value(section);
}

} // namespace vumo
