/*
 * Describes every table once, then turns that description into SQLite statements. buildTables
 * fills the list a single time and Schema::tables keeps it in a function-local static; find and
 * table look a table up by its exact name. A TableDef's own lookups match field and index names
 * without regard to case. columnSql turns each field into one column definition, and createSql and
 * createIndexSql join those definitions into CREATE statements.
 */
#include "core/schema.h"

#include <stdexcept>

namespace vumo
{

namespace
{

using F = FieldType;

// Each entry gives, in order: the table name, its fields, the primary key, the named indexes and
// the default index. Each field gives its name, type, size and required flag, then optionally its
// initial value, its largest value and whether it was added later.
std::vector<TableDef> buildTables()
{
    std::vector<TableDef> t;
    // RecordNumber is an Integer primary key, so columnSql makes it INTEGER PRIMARY KEY, the
    // SQLite rowid alias.
    t.push_back({"contacts",
                 {
                     {"RecordNumber", F::Integer, 0, false},
                     {"LastName", F::Text, 15, true},
                     {"CompanyName", F::Text, 24, false},
                     {"Greeting", F::Text, 12, false},
                     {"FirstName", F::Text, 12, false},
                     {"Address1", F::Text, 24, false},
                     {"Address2", F::Text, 24, false},
                     {"Address3", F::Text, 24, false},
                     {"PhoneNumber", F::Text, 18, false},
                     {"FaxNumber", F::Text, 18, false},
                     {"EMailAddress", F::Text, 48, false},
                     {"PGPIdentity", F::Text, 48, false},
                     {"Category", F::Text, 12, false},
                     {"Notes", F::Text, 80, false},
                 },
                 "RecordNumber",
                 // Names sort without regard to case for every letter (VUMOCASE, registered
                 // by the store on each connection); equal names keep the order they came in.
                 {
                     {"lastname.idx", {"LastName COLLATE VUMOCASE", "RecordNumber"}},
                     {"compname.idx", {"CompanyName COLLATE VUMOCASE", "RecordNumber"}},
                     {"category.idx", {"Category COLLATE VUMOCASE", "RecordNumber"}},
                 },
                 "lastname.idx"});
    // The notes index and the default index share the name "RecordNumber". A contact's notes
    // therefore come in NoteId order.
    t.push_back({"cbnotes",
                 {
                     {"NoteId", F::AutoInc, 0, false},
                     {"RecordNumber", F::Integer, 0, false},
                     {"NoteDate", F::Date, 0, false},
                     {"Notes", F::Memo, 0, false},
                 },
                 "NoteId",
                 {{"RecordNumber", {"RecordNumber", "NoteId"}}},
                 "RecordNumber"});
    // Both CalDate and CalTime are required, so their CHECKs refuse the empty text that the column
    // default supplies: an insert must write both.
    t.push_back({"calappts",
                 {
                     {"RecordNumber", F::AutoInc, 0, false},
                     {"CalDate", F::Date, 0, true},
                     {"CalTime", F::Time, 0, true},
                     {"Appt", F::Text, 50, true},
                 },
                 "RecordNumber",
                 {{"datetimeidx", {"CalDate", "CalTime"}}},
                 "datetimeidx"});
    // There are no indexes and no default index, so records come in primary key order.
    t.push_back({"caltasks",
                 {
                     {"TaskRecord", F::AutoInc, 0, false},
                     {"Task", F::Memo, 0, false},
                 },
                 "TaskRecord",
                 {},
                 ""});
    t.push_back({"webmarks",
                 {
                     {"WebMarkId", F::AutoInc, 0, false},
                     {"Name", F::Text, 80, false},
                     {"URL", F::Text, 255, false},
                     {"Category", F::Text, 40, false},
                     {"Notes", F::Text, 255, false},
                 },
                 "WebMarkId",
                 // As the contacts' names: every letter without regard to case.
                 {
                     {"wmname", {"Name COLLATE VUMOCASE", "WebMarkId"}},
                     {"wmaddress", {"URL COLLATE VUMOCASE", "WebMarkId"}},
                     {"wmcategory", {"Category COLLATE VUMOCASE", "WebMarkId"}},
                 },
                 "wmcategory"});
    // CategoryName is a required Text key. Its column reads TEXT NOT NULL DEFAULT '' PRIMARY KEY
    // CHECK ("CategoryName" <> '' AND length("CategoryName") <= 12).
    t.push_back({"mailcats", {{"CategoryName", F::Text, 12, true}}, "CategoryName", {}, ""});
    t.push_back({"refdocs",
                 {
                     {"RecordName", F::Text, 80, true},
                     {"Memo1", F::Memo, 0, false},
                 },
                 "RecordName",
                 {},
                 ""});
    // NOCASE is SQLite's built-in collation, which folds only ASCII letters, unlike VUMOCASE on
    // the contacts and webmarks.
    t.push_back({"email",
                 {
                     {"RecordNum", F::Integer, 0, false},
                     {"MailCategory", F::Text, 12, false},
                     {"SenderName", F::Text, 30, false},
                     {"SenderAddress", F::Text, 36, false},
                     {"MailDate", F::Date, 0, false},
                     {"MailTime", F::Time, 0, false},
                     {"Subject", F::Text, 30, false},
                     {"Body", F::Memo, 0, false},
                 },
                 "RecordNum",
                 {
                     {"mltime.idx", {"MailDate", "MailTime", "RecordNum"}},
                     {"mlsender.idx", {"SenderAddress COLLATE NOCASE", "RecordNum"}},
                     {"mlsubject.idx", {"Subject COLLATE NOCASE", "RecordNum"}},
                     // Serves the folder filter with the default order; never asked for by name.
                     {"mlfolder.idx", {"MailCategory", "MailDate", "MailTime", "RecordNum"}},
                 },
                 "mltime.idx"});
    // With no primary key, rows stay in rowid order. Fields marked added later are given to older
    // stores through ALTER TABLE; PopPort, for example, becomes INTEGER NOT NULL DEFAULT 110 CHECK
    // ("PopPort" BETWEEN 0 AND 65535).
    t.push_back({"mailaccts",
                 {
                     // Host names run to 255; a login is often the full address (up to
                     // 254). Passwords are enciphered (2 + 2n digits): room for 64.
                     {"PopServer", F::Text, 255, false},
                     {"PopUserName", F::Text, 255, false},
                     {"PopPassword", F::Text, 130, false},
                     {"SmtpServer", F::Text, 255, false},
                     {"SmtpUserName", F::Text, 255, false},
                     {"DialUp", F::Logical, 0, false},
                     {"ReturnAddress", F::Logical, 0, false},
                     // How each server is reached. Security: 0 plain, 1 STLS/STARTTLS,
                     // 2 TLS from the first byte; a port of 0 means the usual one for the
                     // security. Rows from before these fields read plain on 110 and 25
                     // without login, as the accounts worked then.
                     {"PopSecurity", F::Integer, 0, false, 0, 2, true},
                     {"PopPort", F::Integer, 0, false, 110, 65535, true},
                     {"SmtpSecurity", F::Integer, 0, false, 0, 2, true},
                     {"SmtpPort", F::Integer, 0, false, 25, 65535, true},
                     {"SmtpLogin", F::Logical, 0, false, 0, 0, true},
                     // Enciphered like PopPassword (2 + 2n digits): room for 64 characters.
                     {"SmtpPassword", F::Text, 130, false, 0, 0, true},
                     // Extra trusted certificates (PEM) for a private server; PATH_MAX long.
                     {"CaFile", F::Text, 4096, false, 0, 0, true},
                 },
                 "",
                 {},
                 ""});
    return t;
}

// Doubles every inner double quote and wraps the result in quotes, so ab"c becomes "ab""c".
QString quoted(const QString& ident)
{
    return QLatin1Char('"') + QString(ident).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

} // namespace

// Each column is NOT NULL with a default, so a row always holds a value of its field's kind.
QString TableDef::columnSql(const FieldDef& f, bool isKey)
{
    const QString n = quoted(f.name);
    switch (f.type) {
    // AutoInc ignores isKey: the field is always the rowid alias.
    case F::AutoInc:
        return n + QLatin1String(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case F::Integer: {
        if (isKey)
            return n + QLatin1String(" INTEGER PRIMARY KEY");
        // For example, PopSecurity gives "PopSecurity" INTEGER NOT NULL DEFAULT 0 CHECK
        // ("PopSecurity" BETWEEN 0 AND 2). A maxValue of 0 adds no check at all, not even one
        // against negative values.
        QString s = QStringLiteral("%1 INTEGER NOT NULL DEFAULT %2").arg(n).arg(f.initial);
        if (f.maxValue > 0)
            s += QStringLiteral(" CHECK (%1 BETWEEN 0 AND %2)").arg(n).arg(f.maxValue);
        return s;
    }
    // %1 and %2 are both filled by the two arg calls, in that order. Any nonzero initial value
    // becomes a default of 1.
    case F::Logical:
        return n + QStringLiteral(" INTEGER NOT NULL DEFAULT %2 CHECK (%1 IN (0, 1))")
                       .arg(n)
                       .arg(f.initial ? 1 : 0);
    // When the field is required, the %2 slot is empty and the CHECK needs the pattern, so the
    // default '' fails. Otherwise it reads = '' OR "name" GLOB ..., which lets empty pass. The
    // pattern checks only the digit shape, not the calendar.
    case F::Date:
        return n + QStringLiteral(" TEXT NOT NULL DEFAULT '' CHECK (%1 %2 GLOB "
                                  "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]')")
                       .arg(n, f.required ? QString() : QStringLiteral("= '' OR %1").arg(n));
    case F::Time:
        return n + QStringLiteral(" TEXT NOT NULL DEFAULT '' CHECK (%1 %2 GLOB "
                                  "'[0-2][0-9]:[0-5][0-9]:[0-5][0-9]')")
                       .arg(n, f.required ? QString() : QStringLiteral("= '' OR %1").arg(n));
    // A Memo has size 0, so the only possible check is the required one. SQLite's length counts
    // characters, not bytes.
    case F::Text:
    case F::Memo: {
        QString s = n + QLatin1String(" TEXT NOT NULL DEFAULT ''");
        if (isKey)
            s += QLatin1String(" PRIMARY KEY");
        QStringList checks;
        if (f.required)
            checks << QStringLiteral("%1 <> ''").arg(n);
        if (f.size > 0)
            checks << QStringLiteral("length(%1) <= %2").arg(n).arg(f.size);
        if (!checks.isEmpty())
            s += QLatin1String(" CHECK (") + checks.join(QLatin1String(" AND ")) + QLatin1Char(')');
        return s;
    }
    }
    // Reached only for a value outside the enum; it returns the bare quoted name.
    return n;
}

// A linear search: the first field whose name matches in any letter case wins.
const FieldDef* TableDef::field(const QString& n) const
{
    for (const auto& f : fields)
        if (f.name.compare(n, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Returns the field's position in fields, or -1 when no name matches.
int TableDef::fieldIndex(const QString& n) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const IndexDef* TableDef::index(const QString& n) const
{
    for (const auto& i : indexes)
        if (i.name.compare(n, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

// Returns the first index, in declared order, whose leading column matches the field.
const IndexDef* TableDef::indexByLeadingField(const QString& f) const
{
    for (const auto& i : indexes) {
        // Takes the first word of the first column, so "LastName COLLATE VUMOCASE" gives LastName.
        // An index without columns gives empty text.
        const QString lead = i.columns.value(0).section(QLatin1Char(' '), 0, 0);
        if (lead.compare(f, Qt::CaseInsensitive) == 0)
            return &i;
    }
    return nullptr;
}

// Unlike the lookups, the key test compares names case-sensitively. With an empty primaryKey, no
// column is made a key.
QString TableDef::createSql() const
{
    QStringList cols;
    for (const auto& f : fields)
        cols << columnSql(f, f.name == primaryKey);
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(quoted(name), cols.join(",\n  "));
}

// Each index is named table/index, for example "contacts/lastname.idx". Its columns go in as
// written, since they are SQL terms with collations. Indexes that are not inStore are skipped.
QStringList TableDef::createIndexSql() const
{
    QStringList out;
    for (const auto& i : indexes)
        if (i.inStore)
            out << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                       .arg(quoted(name + QLatin1Char('/') + i.name), quoted(name),
                            i.columns.join(QLatin1String(", ")));
    return out;
}

// Built on the first call. The returned references and pointers stay valid for the rest of the
// run.
const std::vector<TableDef>& Schema::tables()
{
    static const std::vector<TableDef> t = buildTables();
    return t;
}

// The name must match exactly, letter case included. An unknown name gives nullptr.
const TableDef* Schema::find(const QString& name)
{
    for (const auto& t : tables())
        if (t.name == name)
            return &t;
    return nullptr;
}

// Like find, but an unknown name throws std::invalid_argument instead of returning null.
const TableDef& Schema::table(const QString& name)
{
    if (const TableDef* t = find(name))
        return *t;
    throw std::invalid_argument("unknown table " + name.toStdString());
}

} // namespace vumo
