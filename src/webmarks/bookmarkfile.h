// Browser bookmark files (the Netscape bookmark HTML that every browser reads and writes)
// for the webmarks table: writing all webmarks to one, reading one into the table.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace vumo::bookmarks
{

// One bookmark as the file holds it, or as it is stored.
struct Bookmark {
    QString name, url, category, notes;
    bool operator==(const Bookmark&) const = default;
};

// The largest file an import reads.
constexpr qint64 MaxFileBytes = qint64(100) * 1024 * 1024;

// What reading a file's bytes found. Bookmarks keep the file's texts (blanks collapsed as a
// browser shows them, nothing cut or skipped yet); each has the innermost folder above it as
// its category, empty at the top level.
struct ParsedFile {
    enum class Status {
        Ok,
        NotBookmarkFile, // no bookmark list in it, or not text at all
        Incomplete,      // a folder list never closed: the file was cut off
    };
    Status status = Status::NotBookmarkFile;
    QList<Bookmark> bookmarks;
};

// Reads the bytes of a bookmark file. The encoding is the one the file's META line declares;
// without one, UTF-8 when the bytes are valid UTF-8, else Windows-1252.
ParsedFile parse(QByteArray bytes);

// What an import did, for the summary the user sees.
struct ImportCounts {
    int added = 0;
    int alreadyStored = 0;  // same name, address and category as a stored webmark
    int unsupported = 0;    // javascript:, data: and place: addresses, links without address
    int addressTooLong = 0; // longer than the address field holds; an address is never cut
    int shortened = 0;      // added with a text cut to its field's width
};

// Applies the table's rules to parsed bookmarks: skips (and counts) the addresses the table
// can't take, takes the address as the name when the name is empty and cuts the texts to
// the field widths at a character boundary. Duplicates are left to storing.
QList<Bookmark> fitToTable(const QList<Bookmark>& parsed, ImportCounts& counts);

struct ImportResult {
    enum class Status { Ok, Unreadable, TooLarge, NotBookmarkFile, Incomplete, StoreFailed };
    Status status = Status::Ok;
    QString detail; // the system's or the store's own text for Unreadable and StoreFailed
    ImportCounts counts;
    qint64 maxBytes = MaxFileBytes; // the limit a TooLarge file went over
    // The box text: the counts on success, else what went wrong (fileName is shown).
    QString summary(const QString& fileName) const;
};

// Reads the file at path into the webmarks table: all of it in one transaction, or, on any
// failure, nothing.
ImportResult importFile(QSqlDatabase db, const QString& path, qint64 maxBytes = MaxFileBytes);

// The bookmark file for a list of webmarks: UTF-8, a folder for each category (sorted, the
// bookmarks in each by name), the webmarks without one at the top level, notes as
// descriptions.
QByteArray toHtml(QList<Bookmark> bookmarks);

struct ExportResult {
    bool ok = false;
    int count = 0;
    QString error;
};

// Writes every webmark to the file at path, replacing it only once all is written.
ExportResult exportFile(QSqlDatabase db, const QString& path);

} // namespace vumo::bookmarks
