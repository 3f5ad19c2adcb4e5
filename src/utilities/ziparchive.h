// The zip archive engine of Vumo Zip and of zipped mail attachments: opening, listing,
// adding, extracting, testing, deleting and commenting, on libzip. It has no window: it
// reports progress and asks its questions through callbacks, which may be called on the
// thread that runs the job.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct zip;
struct zip_source;

namespace vumo
{

struct ZipEntry {
    quint64 index = 0; // position in the archive's directory
    QString fullName;  // as stored, with "/" between folders
    QString fileName;  // the part after the last "/"
    QString path;      // the folder part with its trailing "/", or empty
    QDateTime dateTime;
    quint64 size = 0;
    quint64 compressedSize = 0;
    quint32 crc = 0;
    int method = 0;
    bool encrypted = false;
    QString comment;
    int disk = 1; // spanned sets cannot be opened, so every entry starts on the first disk
    quint8 madeBy = 0;
    quint32 externalAttributes = 0;

    bool isDir() const { return fullName.endsWith(QLatin1Char('/')); }
    bool hasComment() const { return !comment.isEmpty(); }
    QString methodName() const;
    // The Unix mode stored with the entry, or 0 when the archive keeps none.
    quint32 unixMode() const;
    bool isSymLink() const;
};

// The saving of an entry in whole percent, rounded to nearest with halves to even; 0 for an
// empty entry.
int zipSavingPercent(quint64 size, quint64 compressed);

// The eight columns of an entry line: file name (with "+" when encrypted and "$" when
// commented), date, time, size, zipped size, saving, path, disk.
QStringList zipEntryColumns(const ZipEntry& e);

enum class ZipSortKey { FileName, Date, Size, Zipped, Percent, Path, FullName };
void sortZipEntries(QList<ZipEntry>& entries, ZipSortKey key);

// The name a new archive gets: the chosen name when its extension is ".zip" in any case,
// otherwise the chosen name with its extension replaced by ".zip".
QString zipArchiveNameFor(const QString& chosen);

// The folder parts of an entry name that is safe to write below a destination folder, or
// nothing when the name is absolute, has a drive letter or climbs out with "..".
std::optional<QStringList> zipSafeComponents(const QString& name);

enum class ZipAddAction { Update, Replace, Freshen };
enum class ZipOverwrite { Prompt, Always, Never };

struct ZipAddOptions {
    QStringList files; // file paths and wildcards; wildcards without a folder use rootDir
    QString rootDir;
    bool recurse = false;
    bool storePaths = false;
    bool relativePaths = false;
    QString password;
    ZipAddAction action = ZipAddAction::Update;
};

struct ZipExtractOptions {
    QString destination;
    ZipOverwrite overwrite = ZipOverwrite::Prompt;
    bool recreateDirs = false;
    bool retainAttributes = true;
    QString password;
    QList<quint64> indexes; // the entries to extract; with mask empty too: all entries
    QString mask;           // a wildcard matched against entry names
};

enum class ZipOverwriteChoice { Yes, Skip, Rename, Cancel };
struct ZipOverwriteAnswer {
    ZipOverwriteChoice choice = ZipOverwriteChoice::Skip;
    QString newPath; // with Rename: where the entry goes instead
};

struct ZipCallbacks {
    std::function<void(const QString& line)> log;
    std::function<void(const QString& fileName)> currentFile;
    std::function<void(int filePercent, int totalPercent)> progress;
    std::function<void(qint64 bytes)> archiveSize;
    // An existing file would be overwritten (prompt mode). Without a handler: skip.
    std::function<ZipOverwriteAnswer(const QString& path)> overwrite;
    // The password does not open an entry: a new one to try, or nothing to skip the entry.
    std::function<std::optional<QString>(const QString& entryName)> badPassword;
    // The user gave up on an entry's password.
    std::function<void(const QString& entryName)> invalidPassword;
    std::function<void(const QString& entryName, quint32 stored, quint32 computed)> badCrc;
    // The entries to extract declare more bytes than the destination has free: go on?
    std::function<bool(quint64 needed, quint64 available)> lowSpace;
};

class ZipArchive
{
public:
    enum class OpenStatus { Ok, Damaged, Failed };
    struct UnzipResult {
        int extracted = 0;
        bool cancelled = false;
    };

    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    void setCallbacks(ZipCallbacks callbacks) { m_cb = std::move(callbacks); }
    // Free bytes below a folder; statvfs unless replaced (tests).
    void setFreeSpaceProbe(std::function<std::optional<quint64>(const QString&)> probe);

    // Opens an archive with libzip's consistency checks (Damaged: incomplete or
    // inconsistent, worth a relaxed try) or without them (relaxed).
    OpenStatus open(const QString& path, bool relaxed = false);
    void close();
    bool isOpen() const { return m_za != nullptr; }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }

    // The directory as read when the archive was last opened or saved.
    const QList<ZipEntry>& entries() const { return m_entries; }
    qint64 archiveSize() const;
    QString archiveComment() const { return m_comment; }

    // Each saves the archive at once; false (see errorString()) leaves it as it was.
    bool setArchiveComment(const QString& comment);
    bool setEntryComment(quint64 index, const QString& comment);
    int deleteEntries(const QList<quint64>& indexes);

    // Adds files to the open archive; the count added. A failure or cancel adds nothing.
    int zip(const ZipAddOptions& options);
    // Writes a new archive at path from the files. An existing file there is replaced only
    // when the new archive is complete. The new archive is open afterwards when it exists.
    int zipNew(const QString& path, const ZipAddOptions& options);
    UnzipResult unzip(const ZipExtractOptions& options);
    // Reads every entry through; the problems found, one line per entry, none when sound.
    QStringList test(const QString& password = {});

    // Stops the running job at the next block; safe from any thread.
    void cancel() { m_cancel = true; }
    bool cancelled() const { return m_cancel; }

private:
    struct Candidate;
    struct SourceContext;
    friend struct SourceContext;
    enum class Outcome { Ok, Skipped, Failed, Cancelled, DiskFull };

    bool openRaw(const QString& path, int flags, int* code);
    void readDirectory();
    bool commit();
    int addTo(const ZipAddOptions& options);
    QList<Candidate> collect(const ZipAddOptions& options) const;
    Outcome extractEntry(const ZipEntry& e, int dirFd, const QString& name, bool retain,
                         QString& password);
    std::optional<quint32> computedCrc(const ZipEntry& e, const QString& password);
    void log(const QString& line) const;
    void progress(quint64 fileDone, quint64 fileSize);

    struct zip* m_za = nullptr;
    struct zip_source* m_src = nullptr;
    QString m_path;
    QString m_error;
    QList<ZipEntry> m_entries;
    QString m_comment;
    ZipCallbacks m_cb;
    std::function<std::optional<quint64>(const QString&)> m_freeSpace;
    std::atomic<bool> m_cancel{false};

    // Progress of the running job.
    quint64 m_jobTotal = 0;
    quint64 m_jobDone = 0;
    int m_lastFilePercent = -1;
    int m_lastTotalPercent = -1;
};

} // namespace vumo
