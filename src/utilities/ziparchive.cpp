/*
 * Wraps libzip, loaded at run time, to list, test, extract, add to, delete from and comment zip
 * archives. A ZipArchive holds one open archive (m_za) on a kept file source (m_src), and
 * readDirectory turns libzip's stat data into ZipEntry rows. Changes are saved through commit,
 * which closes and reopens the archive so the entries match the file; when no entries would
 * remain, an empty archive is written directly instead. Adding feeds each chosen file through a
 * SourceContext callback; extracting writes each entry under a temporary name in a folder opened
 * without following links. Progress, log lines and questions go through the m_cb callbacks, and
 * m_cancel is polled during reads and writes.
 */
#include "utilities/ziparchive.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace vumo
{

namespace
{

QByteArray encodedPath(const QString& path)
{
    // These are the bytes the file system expects for the name; every POSIX call in this file uses
    // them.
    return QFile::encodeName(path);
}

// libzip is loaded the first time an archive is opened, not at start: it brings OpenSSL's
// libcrypto along, whose loading is a real share of the program's start-up.
struct Libzip {
    bool loaded = false;
    QString error;
// This X-macro lists every libzip function used here. It declares one pointer per name in this
// struct and resolves each one in lz(), so a function called anywhere must be added to the list.
#define VUMO_ZIP_FUNCTIONS(X)                                                                      \
    X(close)                                                                                       \
    X(delete) X(discard) X(error_clear) X(error_code_zip) X(error_fini) X(error_init) X(error_set) \
        X(error_strerror) X(error_to_data) X(fclose) X(file_add) X(file_get_comment)               \
            X(file_get_error) X(file_get_external_attributes) X(file_set_comment)                  \
                X(file_set_encryption) X(file_set_external_attributes) X(file_set_mtime)           \
                    X(file_strerror) X(fopen_index_encrypted) X(fread) X(get_archive_comment)      \
                        X(get_error) X(get_num_entries) X(open_from_source)                        \
                            X(register_cancel_callback_with_state) X(set_archive_comment)          \
                                X(set_file_compression) X(source_file_create) X(source_free)       \
                                    X(source_function) X(source_keep)                              \
                                        X(source_make_command_bitmap) X(source_tell_write)         \
                                            X(stat_index) X(stat_init) X(strerror) X(unchange_all)
// Each pointer takes the exact type of its declaration in zip.h, so calls are type-checked against
// the header while the library itself is bound at run time.
#define VUMO_ZIP_POINTER(name) decltype(&::zip_##name) zip_##name = nullptr;
    VUMO_ZIP_FUNCTIONS(VUMO_ZIP_POINTER)
#undef VUMO_ZIP_POINTER
};

const Libzip& lz()
{
    // The local static is initialised once, and thread-safely under the language rules. A failed
    // load is kept too, so later calls get the same error without trying again.
    static const Libzip lib = [] {
        Libzip l;
        // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps libzip's symbols out
        // of the global namespace. The handle is never closed, so the pointers stay valid for the
        // life of the program.
        void* handle = dlopen(VUMO_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            l.error = QStringLiteral("The zip library cannot be loaded: %1")
                          .arg(QString::fromLocal8Bit(dlerror()));
            return l;
        }
        QStringList missing;
#define VUMO_ZIP_RESOLVE(name)                                                                     \
    l.zip_##name = reinterpret_cast<decltype(l.zip_##name)>(dlsym(handle, "zip_" #name));          \
    if (!l.zip_##name)                                                                             \
        missing << QStringLiteral("zip_" #name);
        VUMO_ZIP_FUNCTIONS(VUMO_ZIP_RESOLVE)
#undef VUMO_ZIP_RESOLVE
        l.loaded = missing.isEmpty();
        if (!l.loaded)
            l.error =
                QStringLiteral("The zip library %1 lacks %2")
                    .arg(QLatin1String(VUMO_LIBZIP_SONAME), missing.join(QLatin1String(", ")));
        return l;
    }();
    return lib;
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString zipError(zip_error_t* e)
{
    return QString::fromUtf8(lz().zip_error_strerror(e));
}

// The process's file-creation mask, read without changing it (umask() would race with
// other threads creating files).
mode_t currentUmask()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The Umask line holds octal text such as 0022. A missing file or a line that does
                // not parse falls back to 022.
                const uint v = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(v);
            }
        }
    }
    return 022;
}

// CRC-32 of the ZIP format, used only to show the computed value when an entry fails its
// check (libzip checks, but does not say what it found).
quint32 crcUpdate(quint32 crc, const unsigned char* p, size_t n)
{
    // The lookup table is built once, from the reflected CRC-32 polynomial.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The value is inverted on entry and on exit, so a caller starts at 0 and can chain calls over
    // successive buffers, as computedCrc does.
    crc = ~crc;
    while (n--)
        crc = table[(crc ^ *p++) & 0xff] ^ (crc >> 8);
    return ~crc;
}

bool hasWildcard(const QString& s)
{
    return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

QRegularExpression wildcard(QString pattern, bool caseSensitive)
{
    // "*.*" means every file, with or without a dot, as on the systems the archives come from.
    if (pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*");
    // UnanchoredWildcardConversion gives only the body of the pattern. Wrapping it in \A(?:...)\z
    // then anchors it to the whole name, so *.txt matches a.txt but not a.txt.bak.
    QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
        pattern, QRegularExpression::UnanchoredWildcardConversion));
    re.setPattern(QLatin1String("\\A(?:") + re.pattern() + QLatin1String(")\\z"));
    if (!caseSensitive)
        re.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Opens (and with create, makes) the folders below a directory without following links:
// an archive must not be able to send its files elsewhere through a link already there.
int openFolders(int baseFd, const QStringList& parts, bool create)
{
    // Works on a duplicate, so the caller's descriptor stays open. Each step closes the previous
    // folder's descriptor, leaving the caller one descriptor to close, or -1 with errno from the
    // failed step. With no parts, it returns a duplicate of baseFd.
    int fd = ::dup(baseFd);
    for (const QString& part : parts) {
        if (fd < 0)
            return -1;
        const QByteArray name = encodedPath(part);
        if (create)
            ::mkdirat(fd, name.constData(), 0777);
        const int next =
            ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = errno;
        ::close(fd);
        errno = err;
        fd = next;
    }
    return fd;
}

bool writeAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. It
        // retries on EINTR and returns false, with errno set, on any other error.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// libzip removes an archive that is left without entries; an emptied archive stays a valid
// (empty) zip file with its comment instead.
bool writeEmptyArchive(const QString& path, const QByteArray& comment, QString* error)
{
    // The record is a bare end-of-central-directory record: the signature and sixteen zero bytes
    // for the disk numbers, counts, directory size and offset. Then come the comment length as two
    // little-endian bytes and the comment itself, cut at 65535 bytes.
    QByteArray eocd("PK\x05\x06", 4);
    eocd.append(16, '\0');
    const quint16 len = quint16(qMin<qsizetype>(comment.size(), 0xffff));
    eocd.append(char(len & 0xff)).append(char(len >> 8)).append(comment.left(len));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the previous file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(eocd) != eocd.size() || !f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Entries and their list columns

QString ZipEntry::methodName() const
{
    switch (method) {
    case ZIP_CM_STORE:
        return QStringLiteral("Stored");
    case ZIP_CM_SHRINK:
        return QStringLiteral("Shrunk");
    case ZIP_CM_REDUCE_1:
    case ZIP_CM_REDUCE_2:
    case ZIP_CM_REDUCE_3:
    case ZIP_CM_REDUCE_4:
        // The four Reduce methods have consecutive codes, so they show as Reduced1 to Reduced4.
        return QStringLiteral("Reduced%1").arg(method - ZIP_CM_REDUCE_1 + 1);
    case ZIP_CM_IMPLODE:
        return QStringLiteral("Imploded");
    case ZIP_CM_DEFLATE:
        return QStringLiteral("Deflated");
    case ZIP_CM_DEFLATE64:
        return QStringLiteral("Deflate64");
    case ZIP_CM_BZIP2:
        return QStringLiteral("BZip2");
    case ZIP_CM_LZMA:
        return QStringLiteral("LZMA");
    case ZIP_CM_XZ:
        return QStringLiteral("XZ");
    default:
        return QStringLiteral("Method %1").arg(method);
    }
}

quint32 ZipEntry::unixMode() const
{
    // Only archives made on Unix carry st_mode bits, in the high 16 bits of the external
    // attributes. For any other maker this returns 0, so isSymLink is false and extraction uses
    // the default mode.
    return madeBy == ZIP_OPSYS_UNIX ? externalAttributes >> 16 : 0;
}

bool ZipEntry::isSymLink() const
{
    return S_ISLNK(unixMode());
}

int zipSavingPercent(quint64 size, quint64 compressed)
{
    if (size == 0)
        return 0;
    // Exact rational rounding: sizes up to 2^64 times 100 need more than 64 bits.
    const __int128 num = (__int128(size) - __int128(compressed)) * 100;
    const __int128 den = size;
    __int128 q = num / den;
    __int128 r = num % den;
    // C++ division truncates toward zero. When compressed is larger than size, num is negative,
    // and this step turns q and r into floor division with 0 <= r < den.
    if (r < 0) {
        r += den;
        q -= 1;
    }
    // Rounds half to even. For example, size 200 and compressed 101 give 9900 / 200 = 49.5, which
    // becomes 50; size 8 and compressed 9 give -12.5, which becomes -12.
    if (2 * r > den || (2 * r == den && (q & 1)))
        q += 1;
    return int(q);
}

QStringList zipEntryColumns(const ZipEntry& e)
{
    QString name = e.fileName;
    if (e.encrypted)
        name += QLatin1Char('+');
    if (e.hasComment())
        name += QLatin1Char('$');
    const QLocale c = QLocale::c();
    // %8s right-aligns the date and %7s the time, for example 09:05pm, in fixed-width columns. The
    // C locale keeps the MM/dd/yy digits unlocalised.
    const QString date = QString::asprintf(
        "%8s", qPrintable(c.toString(e.dateTime.date(), QStringLiteral("MM/dd/yy"))));
    const QTime t = e.dateTime.time();
    // On the 12-hour clock, hour 0 shows as 12am and hour 12 as 12pm.
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    const QString time = QString::asprintf(
        "%7s",
        qPrintable(QString::asprintf("%02d:%02d%s", h12, t.minute(), t.hour() < 12 ? "am" : "pm")));
    // There are eight columns, in this order: the name (with + when encrypted and $ when
    // commented), date, time, size, packed size, saving percent, path and disk.
    return {name,
            date,
            time,
            QString::asprintf("%8llu", static_cast<unsigned long long>(e.size)),
            QString::asprintf("%8llu", static_cast<unsigned long long>(e.compressedSize)),
            QString::asprintf("%3d%s", zipSavingPercent(e.size, e.compressedSize), "%"),
            e.path,
            QString::number(e.disk)};
}

void sortZipEntries(QList<ZipEntry>& entries, ZipSortKey key)
{
    // stable_sort keeps entries that tie under the chosen key in their earlier order, so
    // successive sorts nest.
    auto by = [&entries](auto&& less) { std::stable_sort(entries.begin(), entries.end(), less); };
    switch (key) {
    case ZipSortKey::FileName:
        by([](const ZipEntry& a, const ZipEntry& b) { return a.fileName < b.fileName; });
        break;
    case ZipSortKey::Date:
        by([](const ZipEntry& a, const ZipEntry& b) { return a.dateTime < b.dateTime; });
        break;
    case ZipSortKey::Size:
        by([](const ZipEntry& a, const ZipEntry& b) { return a.size < b.size; });
        break;
    case ZipSortKey::Zipped:
        by([](const ZipEntry& a, const ZipEntry& b) {
            return a.compressedSize < b.compressedSize;
        });
        break;
    case ZipSortKey::Percent:
        by([](const ZipEntry& a, const ZipEntry& b) {
            return zipSavingPercent(a.size, a.compressedSize) <
                   zipSavingPercent(b.size, b.compressedSize);
        });
        break;
    case ZipSortKey::Path:
        by([](const ZipEntry& a, const ZipEntry& b) { return a.path < b.path; });
        break;
    case ZipSortKey::FullName:
        by([](const ZipEntry& a, const ZipEntry& b) { return a.fullName < b.fullName; });
        break;
    }
}

QString zipArchiveNameFor(const QString& chosen)
{
    const QFileInfo fi(chosen);
    const QString suffix = fi.suffix();
    // Any letter case of .zip is kept as chosen; otherwise the last suffix is replaced. For
    // example, notes.txt, notes and notes. all give notes.zip, and a.tar.gz gives a.tar.zip.
    if (suffix.toUpper() == QLatin1String("ZIP"))
        return chosen;
    QString base = chosen;
    if (!suffix.isEmpty() || fi.fileName().endsWith(QLatin1Char('.')))
        base.chop(suffix.size() + 1);
    return base + QLatin1String(".zip");
}

std::optional<QStringList> zipSafeComponents(const QString& name)
{
    // Absolute names, with either slash, are refused outright, as is a drive letter followed by a
    // colon at the front.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return std::nullopt;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return std::nullopt;
    QStringList out;
    static const QRegularExpression sep(QStringLiteral("[/\\\\]"));
    // Both kinds of slash split the name. Empty parts and "." parts are dropped, and any ".."
    // refuses the whole name. For example, a/./b\c gives [a, b, c], and a/../b gives nothing.
    for (const QString& part : name.split(sep, Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return std::nullopt;
        if (part != QLatin1String("."))
            out << part;
    }
    // A name made only of separators or dots leaves no parts and is refused.
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// ---------------------------------------------------------------------------------------
// Opening and reading

ZipArchive::ZipArchive()
{
    // The default probe walks up from the destination to the first folder that exists, since unzip
    // may target a folder not yet made. It reports the space open to unprivileged users, f_bavail
    // times f_frsize; setFreeSpaceProbe can replace it.
    m_freeSpace = [](const QString& dir) -> std::optional<quint64> {
        QString probe = dir;
        while (!probe.isEmpty() && !QFileInfo(probe).isDir()) {
            const QString up = QFileInfo(probe).path();
            // path() of a top-level name returns the name itself; stopping there ends the walk.
            if (up == probe)
                break;
            probe = up;
        }
        struct statvfs vs;
        if (::statvfs(encodedPath(probe).constData(), &vs) != 0)
            return std::nullopt;
        return quint64(vs.f_bavail) * quint64(vs.f_frsize);
    };
}

ZipArchive::~ZipArchive()
{
    close();
}

void ZipArchive::setFreeSpaceProbe(std::function<std::optional<quint64>(const QString&)> probe)
{
    m_freeSpace = std::move(probe);
}

void ZipArchive::close()
{
    // zip_discard drops the open archive without writing pending changes. The kept source holds
    // its own reference, so it is freed separately afterwards.
    if (m_za)
        lz().zip_discard(m_za);
    if (m_src)
        lz().zip_source_free(m_src);
    m_za = nullptr;
    m_src = nullptr;
    m_entries.clear();
    // m_path and m_error are left as they were, so a caller can still reopen the file or report
    // the error after close.
    m_comment.clear();
}

// Replaces any open archive and sets m_path even when the open fails. libzip's error code is
// reported through *code for open() to classify, and its text goes to m_error.
bool ZipArchive::openRaw(const QString& path, int flags, int* code)
{
    close();
    m_path = path;
    if (!lz().loaded) {
        m_error = lz().error;
        *code = ZIP_ER_INTERNAL;
        return false;
    }
    zip_error_t err;
    lz().zip_error_init(&err);
    // The archive is opened on a file source we keep a reference to, so a job can ask how
    // much it has written so far.
    zip_source_t* src = lz().zip_source_file_create(encodedPath(path).constData(), 0, -1, &err);
    zip_t* za = src ? lz().zip_open_from_source(src, flags, &err) : nullptr;
    if (!za) {
        // When the open fails, the source is freed here, so a failed open keeps no source.
        if (src)
            lz().zip_source_free(src);
        *code = lz().zip_error_code_zip(&err);
        m_error = zipError(&err);
        lz().zip_error_fini(&err);
        return false;
    }
    lz().zip_error_fini(&err);
    // The extra reference lets the source outlive zip_close or zip_discard of the archive, so
    // close() and commit() free it themselves.
    lz().zip_source_keep(src);
    m_za = za;
    m_src = src;
    m_error.clear();
    *code = ZIP_ER_OK;
    return true;
}

ZipArchive::OpenStatus ZipArchive::open(const QString& path, bool relaxed)
{
    int code = ZIP_ER_OK;
    // Strict mode asks libzip for its consistency checks. A relaxed open skips them and returns
    // only Ok or Failed, never Damaged.
    if (openRaw(path, relaxed ? 0 : ZIP_CHECKCONS, &code)) {
        readDirectory();
        return OpenStatus::Ok;
    }
    if (relaxed)
        return OpenStatus::Failed;
    // Inconsistent archives and multi-disk archives are reported as Damaged rather than Failed.
    if (code == ZIP_ER_INCONS || code == ZIP_ER_MULTIDISK)
        return OpenStatus::Damaged;
    if (code == ZIP_ER_NOZIP) {
        // A file that starts like a zip archive but has no readable end is an incomplete
        // one; anything else simply is not an archive.
        QFile f(path);
        // Only the first two bytes are checked, so a truncated file that still begins with PK
        // counts as damaged.
        if (f.open(QIODevice::ReadOnly) && f.read(2) == "PK")
            return OpenStatus::Damaged;
    }
    return OpenStatus::Failed;
}

void ZipArchive::readDirectory()
{
    m_entries.clear();
    m_comment.clear();
    if (!m_za)
        return;
    // Comments are text lines; DOS-made archives (and Info-ZIP) end them with CR LF.
    auto text = [](const char* c, qsizetype len) {
        return QString::fromUtf8(c, len).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    };
    int clen = 0;
    if (const char* c = lz().zip_get_archive_comment(m_za, &clen, 0))
        m_comment = text(c, clen);
    const zip_int64_t n = lz().zip_get_num_entries(m_za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        // Entries that libzip cannot stat, or that have no name, are left out. So m_entries may
        // hold fewer rows than the archive, and their indexes need not be consecutive.
        if (lz().zip_stat_index(m_za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        ZipEntry e;
        e.index = zip_uint64_t(i);
        e.fullName = QString::fromUtf8(st.name);
        // For a directory entry the last character is dropped before the search, and the entry
        // keeps its whole name as path with no fileName. For example, docs/a.txt gives fileName
        // a.txt and path docs/. With no slash, slash is -1, so fileName is the whole name and path
        // is empty.
        const QString trimmed = e.isDir() ? e.fullName.left(e.fullName.size() - 1) : e.fullName;
        const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
        e.fileName = e.isDir() ? QString() : trimmed.mid(slash + 1);
        e.path = e.isDir() ? e.fullName : e.fullName.left(slash + 1);
        // Each field is taken only when libzip marks it valid; otherwise it keeps its default of 0
        // or an invalid date.
        if (st.valid & ZIP_STAT_MTIME)
            e.dateTime = QDateTime::fromSecsSinceEpoch(st.mtime);
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        e.method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : 0;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != 0;
        zip_uint32_t len = 0;
        if (const char* c = lz().zip_file_get_comment(m_za, e.index, &len, 0))
            e.comment = text(c, qsizetype(len));
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (lz().zip_file_get_external_attributes(m_za, e.index, 0, &opsys, &attr) == 0) {
            e.madeBy = opsys;
            e.externalAttributes = attr;
        }
        m_entries.append(e);
    }
}

qint64 ZipArchive::archiveSize() const
{
    return QFileInfo(m_path).size();
}

void ZipArchive::log(const QString& line) const
{
    if (m_cb.log)
        m_cb.log(line);
}

void ZipArchive::progress(quint64 fileDone, quint64 fileSize)
{
    // For example, 30 of 120 bytes of a file and 530 of 1000 job bytes give 25 and 53. A zero size
    // counts as 100 percent, and the job percent is capped at 100. The callback fires only when
    // either value changes; callers force a report by setting the last values to -1.
    const int file = fileSize ? int(fileDone * 100 / fileSize) : 100;
    const quint64 done = m_jobDone + fileDone;
    const int total = m_jobTotal ? int(qMin<quint64>(done * 100 / m_jobTotal, 100)) : 100;
    if (file == m_lastFilePercent && total == m_lastTotalPercent)
        return;
    m_lastFilePercent = file;
    m_lastTotalPercent = total;
    if (m_cb.progress)
        m_cb.progress(file, total);
}

// ---------------------------------------------------------------------------------------
// Saving

bool ZipArchive::commit()
{
    if (!m_za)
        return false;
    const QString path = m_path;
    bool ok = true;
    // On success zip_close writes every pending change and frees the archive. On failure the
    // archive is still open, so it is discarded, which drops the changes.
    if (lz().zip_close(m_za) != 0) {
        m_error = QString::fromUtf8(lz().zip_strerror(m_za));
        lz().zip_discard(m_za);
        ok = false;
    }
    m_za = nullptr;
    // The kept source is freed in both cases, and the file is reopened so that m_entries and their
    // indexes match what was written. If the file no longer exists, the object stays closed with
    // m_path kept.
    lz().zip_source_free(m_src);
    m_src = nullptr;
    // The save error is held here because a successful reopen clears m_error; it is put back when
    // the save failed.
    const QString error = m_error;
    int code = 0;
    if (QFileInfo::exists(path) && openRaw(path, 0, &code))
        readDirectory();
    else
        m_path = path;
    if (!ok)
        m_error = error;
    return ok;
}

bool ZipArchive::setArchiveComment(const QString& comment)
{
    if (!m_za)
        return false;
    const QByteArray bytes = comment.toUtf8();
    // A zip comment length is a 16-bit field, so the UTF-8 text may not exceed 65535 bytes.
    if (bytes.size() > 0xffff) {
        m_error = QStringLiteral("The comment is longer than a zip file can hold.");
        return false;
    }
    // With no entries, zip_close would remove the file, so an empty archive carrying the comment
    // is written directly and then reopened relaxed to load it.
    if (m_entries.isEmpty()) {
        const QString path = m_path;
        close();
        const bool ok = writeEmptyArchive(path, bytes, &m_error);
        open(path, true);
        return ok;
    }
    if (lz().zip_set_archive_comment(m_za, bytes.constData(), zip_uint16_t(bytes.size())) != 0) {
        m_error = QString::fromUtf8(lz().zip_strerror(m_za));
        return false;
    }
    return commit();
}

bool ZipArchive::setEntryComment(quint64 index, const QString& comment)
{
    if (!m_za)
        return false;
    const QByteArray bytes = comment.toUtf8();
    if (bytes.size() > 0xffff) {
        m_error = QStringLiteral("The comment is longer than a zip file can hold.");
        return false;
    }
    if (lz().zip_file_set_comment(m_za, index, bytes.constData(), zip_uint16_t(bytes.size()), 0) !=
        0) {
        m_error = QString::fromUtf8(lz().zip_strerror(m_za));
        // The failed change is undone, so a later commit cannot write it.
        lz().zip_unchange_all(m_za);
        return false;
    }
    return commit();
}

int ZipArchive::deleteEntries(const QList<quint64>& indexes)
{
    if (!m_za)
        return 0;
    m_cancel = false;
    // Indexes are matched against the loaded entries, so unknown indexes are ignored and duplicate
    // ones count once.
    QSet<quint64> wanted(indexes.begin(), indexes.end());
    int deleted = 0;
    for (const ZipEntry& e : std::as_const(m_entries)) {
        if (!wanted.contains(e.index))
            continue;
        if (lz().zip_delete(m_za, e.index) == 0) {
            log(QStringLiteral("Removing: ") + e.fullName);
            ++deleted;
        }
    }
    if (deleted == 0)
        return 0;
    // Deleting every entry takes the empty-archive path and keeps the archive comment; the reopen
    // then loads an empty list.
    if (deleted == m_entries.size()) {
        const QString path = m_path;
        const QByteArray comment = m_comment.toUtf8();
        close();
        const bool ok = writeEmptyArchive(path, comment, &m_error);
        open(path, true);
        return ok ? deleted : 0;
    }
    // If the save fails, the result is 0 even though entries were marked, because commit discarded
    // the changes.
    return commit() ? deleted : 0;
}

// ---------------------------------------------------------------------------------------
// Adding

struct ZipArchive::Candidate {
    QString diskPath;
    QString entryName;
    quint64 size = 0;
    QDateTime modified;
    // st_mode from stat(), which follows links; it stays 0 when stat fails, and then no permission
    // bits are stored.
    quint32 mode = 0;
};

// The state of one file being read into the archive. libzip opens the source when it starts
// writing the entry's data and closes it when the data is written, so the archive's write
// position at those moments gives the entry's compressed size.
struct ZipArchive::SourceContext {
    ZipArchive* self = nullptr;
    Candidate file;
    int fd = -1;
    quint64 done = 0;
    // The archive's write position when this entry's data begins, or -1 when unknown. Together
    // with the position at close, it gives the compressed size that is logged.
    zip_int64_t startOffset = -1;
    // The error handed back to libzip on ZIP_SOURCE_ERROR; it is finalised on ZIP_SOURCE_FREE.
    zip_error_t error;

    // libzip calls this for every source command. A return of -1 means failure, with the details
    // left in ctx->error for libzip to fetch with ZIP_SOURCE_ERROR.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* ctx = static_cast<SourceContext*>(state);
        ZipArchive* z = ctx->self;
        switch (cmd) {
        case ZIP_SOURCE_OPEN: {
            // The file is opened only when libzip starts writing this entry, so it is held open
            // only while its own data is written.
            ctx->fd = ::open(encodedPath(ctx->file.diskPath).constData(), O_RDONLY | O_CLOEXEC);
            if (ctx->fd < 0) {
                lz().zip_error_set(&ctx->error, ZIP_ER_OPEN, errno);
                return -1;
            }
            ctx->done = 0;
            ctx->startOffset = z->m_src ? lz().zip_source_tell_write(z->m_src) : -1;
            z->log(QStringLiteral("Zipping ") + ctx->file.diskPath);
            if (z->m_cb.currentFile)
                z->m_cb.currentFile(QFileInfo(ctx->file.diskPath).fileName());
            // Resetting the last file percent makes progress report 0 for this file even when the
            // numbers match the previous file's.
            z->m_lastFilePercent = -1;
            z->progress(0, ctx->file.size);
            return 0;
        }
        case ZIP_SOURCE_READ: {
            // A cancel fails the read with ZIP_ER_CANCELLED, which makes the whole save fail.
            if (z->m_cancel) {
                lz().zip_error_set(&ctx->error, ZIP_ER_CANCELLED, 0);
                return -1;
            }
            // A file that grew since it was listed is cut at its listed size, so the
            // entry agrees with what the archive declares.
            const quint64 want = qMin<quint64>(len, ctx->file.size - ctx->done);
            // For example, with 1000 bytes listed and 1000 already read, want is 0 and the read
            // reports end of data even if the file has grown.
            if (want == 0)
                return 0;
            ssize_t n;
            do
                n = ::read(ctx->fd, data, want);
            while (n < 0 && errno == EINTR);
            if (n < 0) {
                lz().zip_error_set(&ctx->error, ZIP_ER_READ, errno);
                return -1;
            }
            ctx->done += quint64(n);
            z->progress(ctx->done, ctx->file.size);
            return n;
        }
        case ZIP_SOURCE_CLOSE: {
            if (ctx->fd >= 0)
                ::close(ctx->fd);
            ctx->fd = -1;
            // A cancelled entry adds nothing to the job total and writes no log line.
            if (z->m_cancel)
                return 0;
            const zip_int64_t end = z->m_src ? lz().zip_source_tell_write(z->m_src) : -1;
            // The compressed size is the growth of the write position between open and close; for
            // example, 4096 to 5120 gives 1024. If either position is unknown, 0 is logged.
            const quint64 zipped = (ctx->startOffset >= 0 && end >= ctx->startOffset)
                                       ? quint64(end - ctx->startOffset)
                                       : 0;
            // The bytes actually read, not the listed size, are added to the job total.
            z->m_jobDone += ctx->done;
            z->log(QStringLiteral(" %1 zipped. %2 %3 %4%")
                       .arg(QFileInfo(ctx->file.diskPath).fileName())
                       .arg(ctx->done)
                       .arg(zipped)
                       .arg(zipSavingPercent(ctx->done, zipped)));
            if (z->m_cb.archiveSize && end >= 0)
                z->m_cb.archiveSize(end);
            return 0;
        }
        case ZIP_SOURCE_STAT: {
            // A buffer smaller than zip_stat_t is refused. The size comes from the listing, so it
            // agrees with the cut made in READ.
            if (len < sizeof(zip_stat_t))
                return -1;
            auto* st = static_cast<zip_stat_t*>(data);
            lz().zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            st->size = ctx->file.size;
            st->mtime = time_t(ctx->file.modified.toSecsSinceEpoch());
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return lz().zip_error_to_data(&ctx->error, data, len);
        // FREE is the last command: the descriptor is closed if still open and the context deletes
        // itself. Once zip_source_function has taken ctx, freeing the source is the only way to
        // delete it.
        case ZIP_SOURCE_FREE:
            if (ctx->fd >= 0)
                ::close(ctx->fd);
            lz().zip_error_fini(&ctx->error);
            delete ctx;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Only these commands are offered; any other reaches the default case below and gets
            // ZIP_ER_OPNOTSUPP.
            return lz().zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                       ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                       ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            lz().zip_error_set(&ctx->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// Turns the file specs in the options into Candidates. Each spec is a file, a folder (meaning all
// its files) or a wildcard within a folder, walked recursively when asked. The first file that
// yields a given name wins, later ones with the same name are dropped, and the archive itself is
// never added. For actions other than Replace, the list is then filtered against the existing
// entries.
QList<ZipArchive::Candidate> ZipArchive::collect(const ZipAddOptions& o) const
{
    QList<Candidate> out;
    QSet<QString> names;
    const QString archive = QFileInfo(m_path).absoluteFilePath();
    const QString root = o.rootDir.isEmpty() ? QString() : QDir(o.rootDir).absolutePath();

    auto consider = [&](const QFileInfo& fi) {
        // Only regular files are taken; isFile follows links, so a link to a file counts as its
        // target.
        if (!fi.isFile() || fi.absoluteFilePath() == archive)
            return;
        QString name;
        if (!o.storePaths) {
            name = fi.fileName();
        } else {
            const QString abs = fi.absoluteFilePath();
            // With relativePaths, a file under the root is stored from the root down; for example,
            // root /data and file /data/docs/a.txt give docs/a.txt. A file outside the root falls
            // back to its absolute path without the leading slash.
            if (o.relativePaths && !root.isEmpty() && abs.startsWith(root + QLatin1Char('/')))
                name = abs.mid(root.size() + 1);
            else
                name = abs.mid(1); // stored without the leading "/", as zip programs do
        }
        if (names.contains(name))
            return;
        names.insert(name);
        Candidate c;
        c.diskPath = fi.absoluteFilePath();
        c.entryName = name;
        c.size = quint64(fi.size());
        c.modified = fi.lastModified();
        struct stat st;
        if (::stat(encodedPath(c.diskPath).constData(), &st) == 0)
            c.mode = quint32(st.st_mode);
        out << c;
    };

    for (const QString& spec : o.files) {
        if (spec.trimmed().isEmpty())
            continue;
        // Names without a folder, and relative ones, are taken below the root folder.
        const QString base = root.isEmpty() ? QDir::currentPath() : root;
        const QFileInfo fi(QFileInfo(spec).isRelative() ? base + QLatin1Char('/') + spec : spec);
        QString dir = fi.path();
        QString pattern = fi.fileName();
        const QFileInfo whole(QDir(dir).filePath(pattern));
        if (!hasWildcard(pattern) && whole.isDir()) {
            dir = whole.absoluteFilePath();
            pattern = QStringLiteral("*");
        }
        // A plain name without recursion is taken directly. A plain name with recursion is matched
        // by exact name in every subfolder.
        if (!hasWildcard(pattern) && !o.recurse) {
            consider(whole);
            continue;
        }
        // The match is case-sensitive and on the file name only; QDir::Hidden includes dot files.
        const QRegularExpression re = wildcard(pattern, true);
        QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        o.recurse ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        QList<QFileInfo> found;
        while (it.hasNext()) {
            it.next();
            if (re.match(it.fileName()).hasMatch())
                found << it.fileInfo();
        }
        // Sorting by full path makes the order, and which file wins a duplicate name, independent
        // of the order of the directory listing.
        std::sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return a.absoluteFilePath() < b.absoluteFilePath();
        });
        for (const QFileInfo& fi : found)
            consider(fi);
    }

    if (o.action == ZipAddAction::Replace)
        return out;
    QHash<QString, QDateTime> existing;
    for (const ZipEntry& e : m_entries)
        existing.insert(e.fullName, e.dateTime);
    QList<Candidate> kept;
    for (const Candidate& c : out) {
        const auto it = existing.constFind(c.entryName);
        // Zip times have two-second steps: a file is newer only beyond that.
        const bool newer = it != existing.constEnd() &&
                           c.modified.toSecsSinceEpoch() - it->toSecsSinceEpoch() >= 2;
        // A file not yet in the archive is kept only for Update. A file already there is kept only
        // when it is at least two seconds newer, so a file one second newer is not kept.
        if (it == existing.constEnd() ? o.action == ZipAddAction::Update : newer)
            kept << c;
    }
    return kept;
}

// Shared by zip() and zipNew(). Collects the files, drops the unreadable ones, and queues each as
// a libzip source with deflate level 9, its Unix mode and time, and optional traditional PKWARE
// encryption. It then saves with a cancel hook, and returns how many entries were written, or 0
// when none were added or the save failed.
int ZipArchive::addTo(const ZipAddOptions& options)
{
    m_cancel = false;
    QList<Candidate> files = collect(options);
    // Files that cannot be read would make libzip give up the whole archive when it
    // writes it, so they are left out here.
    QList<Candidate> readable;
    for (const Candidate& c : files) {
        // The test descriptor is closed at once; libzip's OPEN command opens the file again when
        // it reads it.
        const int fd = ::open(encodedPath(c.diskPath).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            log(QStringLiteral("...Skipping file %1. Reason: %2")
                    .arg(c.diskPath, systemError(errno)));
            continue;
        }
        ::close(fd);
        readable << c;
    }
    quint64 total = 0;
    for (const Candidate& c : readable)
        total += c.size;
    log(QStringLiteral(" "));
    log(QStringLiteral("Number of files to be zipped: %1").arg(readable.size()));
    log(QStringLiteral("Total bytes to process: %1").arg(total));
    // The job total counts only the readable files, so the total percent reaches 100 once they
    // have all been read.
    m_jobTotal = total;
    m_jobDone = 0;
    m_lastFilePercent = m_lastTotalPercent = -1;

    const QByteArray password = options.password.toUtf8();
    int added = 0;
    for (const Candidate& c : readable) {
        auto* ctx = new SourceContext;
        ctx->self = this;
        ctx->file = c;
        lz().zip_error_init(&ctx->error);
        // From here the source owns ctx, and its FREE command deletes it.
        zip_source_t* src = lz().zip_source_function(m_za, &SourceContext::callback, ctx);
        if (!src) {
            lz().zip_error_fini(&ctx->error);
            delete ctx;
            continue;
        }
        const zip_int64_t idx = lz().zip_file_add(m_za, c.entryName.toUtf8().constData(), src,
                                                  ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
        if (idx < 0) {
            log(QStringLiteral("...Skipping file %1. Reason: %2")
                    .arg(c.diskPath, QString::fromUtf8(lz().zip_strerror(m_za))));
            // Freeing the unused source runs its FREE command, which deletes ctx.
            lz().zip_source_free(src);
            continue;
        }
        const auto i = zip_uint64_t(idx);
        lz().zip_set_file_compression(m_za, i, ZIP_CM_DEFLATE, 9);
        lz().zip_file_set_mtime(m_za, i, time_t(c.modified.toSecsSinceEpoch()), 0);
        // The file's st_mode goes in the high 16 bits with Unix as the maker, the same place
        // unixMode reads it back from.
        lz().zip_file_set_external_attributes(m_za, i, 0, ZIP_OPSYS_UNIX, (c.mode & 0xffffu) << 16);
        if (!password.isEmpty() &&
            lz().zip_file_set_encryption(m_za, i, ZIP_EM_TRAD_PKWARE, password.constData()) != 0) {
            // Never write an entry in clear that was asked to be protected.
            m_error = QString::fromUtf8(lz().zip_strerror(m_za));
            // Every pending change of this job is undone and nothing is saved, so the result is 0
            // even for entries queued before this one.
            lz().zip_unchange_all(m_za);
            log(QStringLiteral("...Could not write %1: %2").arg(m_path, m_error));
            return 0;
        }
        ++added;
    }
    if (added == 0) {
        lz().zip_unchange_all(m_za);
        return 0;
    }
    // The hook lets m_cancel stop libzip during the write itself; returning 1 cancels.
    lz().zip_register_cancel_callback_with_state(
        m_za, [](zip_t*, void* state) { return static_cast<ZipArchive*>(state)->m_cancel ? 1 : 0; },
        nullptr, this);
    if (!commit()) {
        // A cancelled save is not logged as an error.
        if (!m_cancel)
            log(QStringLiteral("...Could not write %1: %2").arg(m_path, m_error));
        return 0;
    }
    return added;
}

int ZipArchive::zip(const ZipAddOptions& options)
{
    // Adds to the archive already open; without one, nothing is done and the result is 0.
    if (!m_za)
        return 0;
    return addTo(options);
}

int ZipArchive::zipNew(const QString& path, const ZipAddOptions& options)
{
    int code = 0;
    // libzip writes into a temporary file and renames it over the old one only when the
    // archive is complete, so a failed or cancelled job leaves an existing file as it was.
    if (!openRaw(path, ZIP_CREATE | ZIP_TRUNCATE, &code)) {
        log(QStringLiteral("...Could not write %1: %2").arg(path, m_error));
        return 0;
    }
    const int added = addTo(options);
    // When nothing was written, the new archive is closed without saving. An older file at the
    // path, left untouched, is reopened relaxed, and m_path keeps the path either way.
    if (added == 0) {
        close();
        if (QFileInfo::exists(path))
            open(path, true);
        m_path = path;
    }
    return added;
}

// ---------------------------------------------------------------------------------------
// Extracting

std::optional<quint32> ZipArchive::computedCrc(const ZipEntry& e, const QString& password)
{
    // Reads the entry again with the same password to compute the CRC of its data; it is called
    // only after a CRC error.
    const QByteArray pw = password.toUtf8();
    zip_file_t* zf =
        lz().zip_fopen_index_encrypted(m_za, e.index, 0, e.encrypted ? pw.constData() : nullptr);
    if (!zf)
        return std::nullopt;
    std::vector<unsigned char> buf(1 << 16);
    quint32 crc = 0;
    quint64 total = 0;
    zip_int64_t n;
    // Reading stops at the end of the data, on an error, or once more than the declared size has
    // been read. The value covers whatever was read up to that point.
    while ((n = lz().zip_fread(zf, buf.data(), buf.size())) > 0 && total <= e.size) {
        crc = crcUpdate(crc, buf.data(), size_t(n));
        total += quint64(n);
    }
    lz().zip_fclose(zf);
    return crc;
}

ZipArchive::Outcome ZipArchive::extractEntry(const ZipEntry& e, int dirFd, const QString& name,
                                             bool retain, QString& password)
{
    // The umask is read once per process and reused for every file.
    static const mode_t umaskBits = currentUmask();
    const QString entry = e.fullName;
    std::vector<char> buf(1 << 18);
    // Each pass is one attempt with the current password. A new password from badPassword starts
    // the loop again; every other result returns.
    for (;;) {
        const QByteArray pw = password.toUtf8();
        zip_file_t* zf = lz().zip_fopen_index_encrypted(m_za, e.index, 0,
                                                        e.encrypted ? pw.constData() : nullptr);
        int code = ZIP_ER_OK;
        QString reason;
        if (!zf) {
            code = lz().zip_error_code_zip(lz().zip_get_error(m_za));
            reason = QString::fromUtf8(lz().zip_strerror(m_za));
            // The archive-level error is cleared so that a later open does not report this one.
            lz().zip_error_clear(m_za);
        }
        auto passwordFailed = [&](int c) {
            return c == ZIP_ER_NOPASSWD || c == ZIP_ER_WRONGPASSWD ||
                   // The traditional check byte lets one wrong password in 256 through;
                   // the data then does not inflate.
                   (e.encrypted && (c == ZIP_ER_COMPRESSED_DATA || c == ZIP_ER_ZLIB));
        };
        // askAgain returns true when the callback offers a new password, which replaces password.
        // That variable is the caller's own, so the new password also serves the entries that
        // follow. Otherwise askAgain reports and logs the skip.
        auto askAgain = [&]() {
            std::optional<QString> again;
            if (m_cb.badPassword)
                again = m_cb.badPassword(entry);
            if (again) {
                password = *again;
                return true;
            }
            if (m_cb.invalidPassword)
                m_cb.invalidPassword(entry);
            log(QStringLiteral("...Invalid password for file ") + entry);
            log(QStringLiteral("...Skipping file %1. Reason: Bad Password").arg(entry));
            return false;
        };
        if (!zf) {
            if (passwordFailed(code)) {
                if (askAgain())
                    continue;
                return Outcome::Skipped;
            }
            log(QStringLiteral("...Error unzipping file %1: %2").arg(entry, reason));
            return Outcome::Failed;
        }

        // Written under a private name next to the target and renamed over it when
        // complete: an existing file survives a failed entry, and the name is created
        // afresh (O_EXCL, no links followed).
        QByteArray tmp;
        int out = -1;
        // Up to 20 random names are tried; only a name collision (EEXIST) leads to another try,
        // and any other error stops at once. The file is created with mode 0600 and gets its real
        // mode after writing.
        for (int attempt = 0; attempt < 20 && out < 0; ++attempt) {
            tmp = ".vumozip-" +
                  QByteArray::number(QRandomGenerator::global()->generate64(), 36).left(10);
            out = ::openat(dirFd, tmp.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (out < 0 && errno != EEXIST)
                break;
        }
        if (out < 0) {
            const int err = errno;
            lz().zip_fclose(zf);
            log(QStringLiteral("...Error unzipping file %1: %2").arg(entry, systemError(err)));
            // A full disk or an exceeded quota gives DiskFull, which makes unzip stop the whole
            // job.
            return (err == ENOSPC || err == EDQUOT) ? Outcome::DiskFull : Outcome::Failed;
        }
        auto discard = [&] {
            ::close(out);
            ::unlinkat(dirFd, tmp.constData(), 0);
        };

        quint64 written = 0;
        m_lastFilePercent = -1;
        // Resetting the last file percent forces a 0 percent report for the new file.
        progress(0, e.size);
        Outcome result = Outcome::Ok;
        for (;;) {
            if (m_cancel) {
                result = Outcome::Cancelled;
                break;
            }
            const zip_int64_t n = lz().zip_fread(zf, buf.data(), buf.size());
            if (n == 0)
                break;
            if (n < 0) {
                code = lz().zip_error_code_zip(lz().zip_file_get_error(zf));
                reason = QString::fromUtf8(lz().zip_file_strerror(zf));
                result = Outcome::Failed;
                break;
            }
            // A damaged or hostile entry may inflate far beyond what it declares; it is
            // stopped at the first byte too many, so the free-space check holds.
            if (written + quint64(n) > e.size) {
                lz().zip_fclose(zf);
                discard();
                log(QStringLiteral("...Skipping file %1. Reason: Larger Than Declared").arg(entry));
                return Outcome::Skipped;
            }
            if (!writeAll(out, buf.data(), size_t(n))) {
                const int err = errno;
                lz().zip_fclose(zf);
                discard();
                log(QStringLiteral("...Error unzipping file %1: %2").arg(entry, systemError(err)));
                return (err == ENOSPC || err == EDQUOT) ? Outcome::DiskFull : Outcome::Failed;
            }
            written += quint64(n);
            progress(written, e.size);
        }
        lz().zip_fclose(zf);

        if (result == Outcome::Cancelled) {
            discard();
            return result;
        }
        if (result == Outcome::Failed) {
            discard();
            // For a CRC error, the data is read once more to show the value computed. The entry
            // then fails without asking for a password again.
            if (code == ZIP_ER_CRC) {
                const quint32 computed = computedCrc(e, password).value_or(0);
                if (m_cb.badCrc)
                    m_cb.badCrc(entry, e.crc, computed);
                log(QStringLiteral("...Bad CRC for file ") + entry);
                log(QStringLiteral("......Stored CRC is     %1").arg(e.crc));
                log(QStringLiteral("......Calculated CRC is %1").arg(computed));
                return Outcome::Failed;
            }
            // A wrong password that passed the check byte shows up here as a data error, and is
            // treated as a bad password.
            if (passwordFailed(code)) {
                if (askAgain())
                    continue;
                return Outcome::Skipped;
            }
            log(QStringLiteral("...Error unzipping file %1: %2").arg(entry, reason));
            return Outcome::Failed;
        }

        // Set-user-ID, set-group-ID and sticky bits never come from an archive.
        mode_t mode = 0666 & ~umaskBits;
        if (retain) {
            // With retained attributes, the archive's permission bits are used as they stand,
            // without the umask. A non-Unix entry with the DOS read-only flag becomes read-only.
            // Otherwise the file gets the default with the umask applied, for example 0644 under
            // umask 022.
            if (e.unixMode() & 0777)
                mode = mode_t(e.unixMode() & 0777);
            else if (e.madeBy != ZIP_OPSYS_UNIX && (e.externalAttributes & 0x01))
                mode = 0444 & ~umaskBits; // DOS read-only
        }
        ::fchmod(out, mode);
        if (e.dateTime.isValid()) {
            // The access time is set to now and the modification time to the entry's time, in
            // whole seconds.
            struct timespec times[2];
            times[0].tv_sec = 0;
            times[0].tv_nsec = UTIME_NOW;
            times[1].tv_sec = time_t(e.dateTime.toSecsSinceEpoch());
            times[1].tv_nsec = 0;
            ::futimens(out, times);
        }
        // close can report a delayed write error, so it is checked before the file is renamed into
        // place.
        if (::close(out) != 0) {
            const int err = errno;
            ::unlinkat(dirFd, tmp.constData(), 0);
            log(QStringLiteral("...Error unzipping file %1: %2").arg(entry, systemError(err)));
            return (err == ENOSPC || err == EDQUOT) ? Outcome::DiskFull : Outcome::Failed;
        }
        // The temporary file and the target always share dirFd, because a Rename answer replaces
        // dirFd before extraction. An existing target is replaced by the rename.
        if (::renameat(dirFd, tmp.constData(), dirFd, encodedPath(name).constData()) != 0) {
            const int err = errno;
            ::unlinkat(dirFd, tmp.constData(), 0);
            log(QStringLiteral("...Error unzipping file %1: %2").arg(entry, systemError(err)));
            return Outcome::Failed;
        }
        // The declared size is added to the job total only once the file is in place.
        m_jobDone += e.size;
        return Outcome::Ok;
    }
}

// Extracts the chosen entries into the destination: those in the index list if one is given, else
// those matching the mask, else all. It checks free space first, opens each entry's folders
// without following links, and settles names that already exist through the overwrite answers. It
// stops on cancel or on a full disk, and reports the count extracted and whether the job was
// cancelled.
ZipArchive::UnzipResult ZipArchive::unzip(const ZipExtractOptions& o)
{
    UnzipResult result;
    m_cancel = false;
    if (!m_za)
        return result;

    QList<ZipEntry> chosen;
    const QSet<quint64> wanted(o.indexes.begin(), o.indexes.end());
    const QRegularExpression mask = wildcard(o.mask, false);
    for (const ZipEntry& e : std::as_const(m_entries)) {
        if (!o.indexes.isEmpty()) {
            if (!wanted.contains(e.index))
                continue;
        } else if (!o.mask.isEmpty()) {
            // A mask containing a slash is matched against the full name, any other mask against
            // the file name only, case-insensitively. Directory entries never match a mask, but an
            // index list can include them.
            const QString subject = o.mask.contains(QLatin1Char('/')) ? e.fullName : e.fileName;
            if (e.isDir() || !mask.match(subject).hasMatch())
                continue;
        }
        chosen << e;
    }
    quint64 total = 0;
    int files = 0;
    // Directories count neither as files nor as bytes.
    for (const ZipEntry& e : std::as_const(chosen)) {
        if (!e.isDir()) {
            total += e.size;
            ++files;
        }
    }
    const QString dest = QDir::cleanPath(o.destination);
    log(QStringLiteral(" "));
    log(QStringLiteral("Number of files to be unzipped: %1").arg(files));
    log(QStringLiteral("Total bytes to process: %1").arg(total));
    log(QStringLiteral("Files unzipping to: ") + dest);
    m_jobTotal = total;
    m_jobDone = 0;
    m_lastFilePercent = m_lastTotalPercent = -1;

    // The sizes come from the archive and may be false; the entries are held to them while
    // extracting, so checking them here keeps the destination from filling up.
    if (m_freeSpace) {
        const std::optional<quint64> avail = m_freeSpace(dest);
        // When the declared total exceeds the free space, lowSpace may allow the job to go on by
        // returning true; otherwise the job ends cancelled before anything is written. When the
        // free space is unknown, the check is skipped.
        if (avail && total > *avail && !(m_cb.lowSpace && m_cb.lowSpace(total, *avail))) {
            log(QStringLiteral("...Not enough free space: %1 bytes needed, %2 bytes free")
                    .arg(total)
                    .arg(*avail));
            result.cancelled = true;
            return result;
        }
    }

    // The destination itself is made and opened by its ordinary path; only the folders inside it
    // go through openFolders.
    QDir().mkpath(dest);
    const int destFd = ::open(encodedPath(dest).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (destFd < 0) {
        log(QStringLiteral("...Error unzipping to %1: %2").arg(dest, systemError(errno)));
        return result;
    }
    QString password = o.password;

    for (const ZipEntry& e : std::as_const(chosen)) {
        if (m_cancel) {
            result.cancelled = true;
            break;
        }
        // Every entry name is checked, directory or not, before anything is made for it.
        const std::optional<QStringList> parts = zipSafeComponents(e.fullName);
        if (!parts) {
            log(QStringLiteral("...Skipping file %1. Reason: Unsafe Path").arg(e.fullName));
            continue;
        }
        if (e.isDir()) {
            if (o.recreateDirs) {
                const int fd = openFolders(destFd, *parts, true);
                if (fd < 0)
                    log(QStringLiteral("...Skipping file %1. Reason: Unsafe Path").arg(e.fullName));
                else
                    ::close(fd);
            }
            continue;
        }
        // Symbolic link entries are never extracted.
        if (e.isSymLink()) {
            log(QStringLiteral("...Skipping file %1. Reason: Symbolic Link").arg(e.fullName));
            continue;
        }
        // Without recreateDirs, every file lands directly in the destination, so entries with the
        // same file name meet the overwrite handling below.
        const QStringList folders =
            o.recreateDirs ? parts->mid(0, parts->size() - 1) : QStringList();
        int dirFd = openFolders(destFd, folders, true);
        if (dirFd < 0) {
            log(QStringLiteral("...Skipping file %1. Reason: Unsafe Path").arg(e.fullName));
            continue;
        }
        QString name = parts->last();
        QString shown =
            dest + QLatin1Char('/') + (folders + QStringList{name}).join(QLatin1Char('/'));
        struct stat st;
        bool skip = false;
        // Loops while the target name exists; a link there counts as existing and is not followed.
        // Always and Yes go ahead, and Cancel stops the whole job. Rename tries the new name and
        // checks again, and a rename folder that cannot be opened leads to the question being
        // asked again. Any other answer, including Prompt with no callback, skips the entry.
        while (::fstatat(dirFd, encodedPath(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (o.overwrite == ZipOverwrite::Always)
                break;
            ZipOverwriteAnswer a;
            if (o.overwrite == ZipOverwrite::Prompt && m_cb.overwrite)
                a = m_cb.overwrite(shown);
            if (a.choice == ZipOverwriteChoice::Yes)
                break;
            if (a.choice == ZipOverwriteChoice::Cancel) {
                m_cancel = true;
                skip = true;
                break;
            }
            if (a.choice == ZipOverwriteChoice::Rename && !a.newPath.isEmpty()) {
                const QFileInfo target(a.newPath);
                const int fd = ::open(encodedPath(target.absolutePath()).constData(),
                                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (fd < 0)
                    continue;
                ::close(dirFd);
                dirFd = fd;
                name = target.fileName();
                shown = target.absoluteFilePath();
                continue;
            }
            log(QStringLiteral("...Skipping file %1. Reason: Avoid Overwrite").arg(e.fullName));
            skip = true;
            break;
        }
        if (skip) {
            ::close(dirFd);
            if (m_cancel) {
                result.cancelled = true;
                break;
            }
            continue;
        }
        log(QStringLiteral("Unzipping %1. Method -> %2").arg(e.fullName, e.methodName()));
        if (m_cb.currentFile)
            m_cb.currentFile(e.fileName);
        const Outcome out = extractEntry(e, dirFd, name, o.retainAttributes, password);
        ::close(dirFd);
        if (out == Outcome::Ok)
            ++result.extracted;
        if (out == Outcome::Cancelled) {
            result.cancelled = true;
            break;
        }
        // A full disk ends the job without marking it cancelled; any other failure or skip goes on
        // to the next entry.
        if (out == Outcome::DiskFull)
            break;
    }
    ::close(destFd);
    return result;
}

// Reads every file entry to its end with one password and returns one line per problem. A problem
// is an entry that will not open, a read error such as a bad CRC, or a size other than the one
// declared. Nothing is written and no progress is reported.
QStringList ZipArchive::test(const QString& password)
{
    QStringList problems;
    if (!m_za)
        return problems;
    const QByteArray pw = password.toUtf8();
    std::vector<char> buf(1 << 18);
    for (const ZipEntry& e : std::as_const(m_entries)) {
        if (e.isDir())
            continue;
        zip_file_t* zf = lz().zip_fopen_index_encrypted(m_za, e.index, 0,
                                                        e.encrypted ? pw.constData() : nullptr);
        if (!zf) {
            problems << e.fullName + QLatin1String(": ") +
                            QString::fromUtf8(lz().zip_strerror(m_za));
            lz().zip_error_clear(m_za);
            continue;
        }
        quint64 total = 0;
        zip_int64_t n;
        while ((n = lz().zip_fread(zf, buf.data(), buf.size())) > 0) {
            total += quint64(n);
            // Reading stops as soon as more than the declared size has come out, so an oversized
            // entry ends the test of that entry at once.
            if (total > e.size)
                break;
        }
        if (n < 0)
            problems << e.fullName + QLatin1String(": ") +
                            QString::fromUtf8(lz().zip_file_strerror(zf));
        else if (total != e.size)
            problems << e.fullName + QLatin1String(": size differs from the one declared");
        lz().zip_fclose(zf);
    }
    return problems;
}

} // namespace vumo
