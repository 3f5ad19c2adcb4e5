// The nine tables of the suite: field names, types, widths, keys and named indexes.
// One description serves creating a fresh store, checking an existing one, converting
// values and limiting what the edits accept.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vumo
{

enum class FieldType {
    Text,    // text(n) when size > 0, otherwise unlimited text
    Memo,    // formatted memo: text of any length
    Integer, // 32-bit long integer
    AutoInc, // auto number, given by the store
    Date,    // stored as "yyyy-MM-dd"
    Time,    // stored as "HH:mm:ss"
    Logical, // stored as 0 or 1
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // characters for Text; 0 = no limit
    bool required = false;
    // Integer and Logical: the value a row gets when none is written, which is also what
    // rows stored before the field existed read.
    int initial = 0;
    // Integer: the largest value allowed, the least being 0; 0 = no limit.
    int maxValue = 0;
    // Added after stores were already in use: opening a store that lacks the field adds
    // it (with the initial value) instead of refusing the store.
    bool addedLater = false;
};

struct IndexDef {
    QString name;        // as the program asks for it ("lastname.idx")
    QStringList columns; // SQL terms of the ORDER BY, leading field first
    bool inStore = true; // also an index in the database file
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
    QString primaryKey; // empty: no key, records in the order stored
    std::vector<IndexDef> indexes;
    QString defaultIndex; // empty: primary key order (or order stored)

    const FieldDef* field(const QString& name) const;
    int fieldIndex(const QString& name) const;
    const IndexDef* index(const QString& name) const;
    // The index whose leading field is the given field, if any.
    const IndexDef* indexByLeadingField(const QString& field) const;
    QString createSql() const;
    QStringList createIndexSql() const;
    // The column definition of one field, as CREATE TABLE and ALTER TABLE ADD COLUMN use it.
    static QString columnSql(const FieldDef& field, bool isKey = false);
};

class Schema
{
public:
    static const std::vector<TableDef>& tables();
    static const TableDef& table(const QString& name);
    static const TableDef* find(const QString& name);
};

} // namespace vumo
