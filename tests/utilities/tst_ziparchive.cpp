// The zip engine against Info-ZIP: what we write passes unzip, what zip writes we list, test
// and extract, damaged and hostile archives are reported and never escape the destination.
#include "utilities/ziparchive.h"
#include "zippassword.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

using namespace vumo;

using Files = QMap<QString, QByteArray>;

namespace
{

// Result of one child process: its exit code and its stdout and stderr merged into one text. The
// code stays -1 when the program never started, because run then returns a default Run.
struct Run {
    int code = -1;
    QString out;
};

// Starts the program (in cwd when given), writes input to its stdin and closes the channel, then
// waits up to 60 seconds. Output channels are merged so assertions on out see error messages too.
// If the program cannot start, for example when unzip or zip is not installed, the result has code
// -1 and empty output.
Run run(const QString& program, const QStringList& args, const QString& cwd = {},
        const QByteArray& input = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    p.start(program, args);
    if (!p.waitForStarted())
        return {};
    p.write(input);
    // Closing stdin matters for zip -z and zip -c, which read comments from stdin: without end of
    // input they would wait until the timeout.
    p.closeWriteChannel();
    // The return value of waitForFinished is not checked; after a timeout the exit code is
    // whatever QProcess reports for the still running process.
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromLocal8Bit(p.readAll())};
}

// An unreadable or missing file reads as an empty array, so it compares equal to an empty file.
// Tests that need to tell them apart use QFileInfo::exists instead.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    // Parent folders are created first, so nested keys such as "sub/deeper/report.csv" can be
    // written directly. A failing QVERIFY here returns only from this helper, not from the calling
    // test.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A folder of mixed files: compressible text, random bytes, an empty file, a nested file.
QMap<QString, QByteArray> makeTree(const QString& root)
{
    // Each key is a path relative to root and each value is the content written there. The
    // returned map is what readTree must give back after a round trip through an archive.
    QMap<QString, QByteArray> files;
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += "Line " + QByteArray::number(i) + " of the quarterly notes, nothing secret.\n";
    QByteArray random(300000, '\0');
    // The fixed seed makes the random bytes the same on every run, so sizes in logs and archives
    // are reproducible.
    QRandomGenerator gen(42);
    // 300000 bytes are exactly 75000 quint32 words, so every byte is filled. Random data gains
    // almost nothing from deflate, unlike the repeated text lines.
    gen.fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    files["notes.txt"] = text;
    files["data.bin"] = random;
    files["empty.txt"] = QByteArray();
    files["sub/deeper/report.csv"] = "a,b,c\n1,2,3\n";
    for (auto it = files.begin(); it != files.end(); ++it)
        writeFile(root + '/' + it.key(), it.value());
    return files;
}

// Mirrors makeTree: keys are relative paths with '/' separators, and values are file contents.
// Only files are listed, hidden ones included, so empty folders never appear and stray dot files
// would show up in comparisons. An empty file appears with an empty value, which matches
// "empty.txt".
QMap<QString, QByteArray> readTree(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files[QDir(root).relativeFilePath(it.filePath())] = readFile(it.filePath());
    }
    return files;
}

// Writes an archive directly through libzip, for entries our own engine would never make.
struct RawEntry {
    // Stored exactly as given, so names such as "../x" or "C:/x" reach the archive unchanged.
    QByteArray name;
    QByteArray data;
    // Full Unix st_mode including the file type bits; 0100644 is a regular file with rw-r--r--,
    // and 0120777 would mark a symbolic link.
    quint32 unixMode = 0100644;
    // true stores the data uncompressed, so later code can find and patch the plain bytes in the
    // file.
    bool store = false;
};

void writeRaw(const QString& path, const QList<RawEntry>& entries)
{
    int err = 0;
    // ZIP_TRUNCATE discards whatever archive was at path before.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(za);
    for (const RawEntry& e : entries) {
        // A freep of 0 means libzip does not take ownership of the buffer. libzip reads the
        // sources only in zip_close, so the entries' data must stay alive until then; the caller's
        // list does.
        zip_source_t* src =
            zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t i = zip_file_add(za, e.name.constData(), src, 0);
        QVERIFY(i >= 0);
        zip_set_file_compression(za, zip_uint64_t(i), e.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
        // For ZIP_OPSYS_UNIX the mode lives in the upper 16 bits of the external attributes. For
        // example, 0100755 << 16 is what the engine decodes back into 0755.
        zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
    }
    // The archive is written only here. A nonzero result fails the calling test before any caller
    // reads a half-written file.
    QCOMPARE(zip_close(za), 0);
}

// Reads a little-endian 32-bit value at offset at. Each byte is cast to quint8 first so that bytes
// above 0x7f do not sign-extend. For example, bytes 00 00 40 00 give 0x00400000 = 4194304 = 4 <<
// 20.
quint32 le32(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}

// Inverse of le32: writes v low byte first. For example, 1000 = 0x3e8 becomes e8 03 00 00.
void setLe32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = char((v >> (8 * k)) & 0xff);
}

// Little-endian 16-bit read, used for the name and extra field lengths of a local file header.
quint16 le16(const QByteArray& b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// Collects what the engine tells its window.
struct Recorder {
    // Every log line, in the order the engine sends them.
    QStringList lines;
    // One string per question or warning callback, in call order, so a test can assert the exact
    // sequence and that nothing else was asked.
    QStringList events;
    // Builds callbacks that record into this Recorder. The lambdas capture this, so the Recorder
    // must outlive every use of the returned callbacks. Without a password function, a password
    // prompt answers nullopt, meaning no new password. Without a space function, the low space
    // question answers false.
    ZipCallbacks callbacks(std::function<std::optional<QString>(const QString&)> password = {},
                           std::function<bool(quint64, quint64)> space = {})
    {
        ZipCallbacks cb;
        cb.log = [this](const QString& l) { lines << l; };
        cb.badPassword = [this, password](const QString& name) -> std::optional<QString> {
            events << "password:" + name;
            return password ? password(name) : std::nullopt;
        };
        cb.invalidPassword = [this](const QString& name) { events << "invalid:" + name; };
        cb.badCrc = [this](const QString& name, quint32 stored, quint32 computed) {
            // Recorded as "crc:name:stored:computed" with both CRCs in decimal, matching how
            // badInput builds its expected string.
            events << QStringLiteral("crc:%1:%2:%3").arg(name).arg(stored).arg(computed);
        };
        cb.lowSpace = [this, space](quint64 need, quint64 avail) {
            events << QStringLiteral("space:%1:%2").arg(need).arg(avail);
            return space ? space(need, avail) : false;
        };
        return cb;
    }
};

// Options that zip everything under root recursively and store paths relative to root. The entries
// are then named like "sub/deeper/report.csv", the same keys makeTree returns. An empty password
// means no encryption.
ZipAddOptions treeOptions(const QString& root, const QString& password = {})
{
    ZipAddOptions o;
    o.files = {root + "/*"};
    o.rootDir = root;
    o.recurse = true;
    o.storePaths = true;
    o.relativePaths = true;
    o.password = password;
    return o;
}

// Sorted so comparisons do not depend on entry order in the archive. QMap keys come out sorted by
// the same QString ordering, so files.keys() can be compared directly.
QStringList names(const ZipArchive& z)
{
    QStringList out;
    for (const ZipEntry& e : z.entries())
        out << e.fullName;
    out.sort();
    return out;
}

} // namespace

class TstZipArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columns_data();
    void columns();
    void archiveName_data();
    void archiveName();
    void sorting_data();
    void sorting();
    void weWriteInfoZipReads_data();
    void weWriteInfoZipReads();
    void infoZipWritesWeRead_data();
    void infoZipWritesWeRead();
    void addActions_data();
    void addActions();
    void storedNames_data();
    void storedNames();
    void badInput_data();
    void badInput();
    void unsafeEntries_data();
    void unsafeEntries();
    void existingLinksAreNotFollowed();
    void attributes_data();
    void attributes();
    void lowSpace_data();
    void lowSpace();
    void cancelledNewArchiveKeepsOldFile();
    void deleteAndComments();
};

// Each row gives an entry's properties and the columns zipEntryColumns must produce: name, date,
// 12-hour time, size and zipped size right aligned to 8, saving percent, path and a final "1".
// Saving is 100 * (size - zipped) / size. For 1000 and 400 that is 60%.
void TstZipArchive::columns_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<quint64>("zipped");
    QTest::addColumn<QStringList>("columns");

    // 15:04 must show as "03:04pm", with a two-digit hour and a lower case suffix.
    const QDateTime pm(QDate(2024, 3, 7), QTime(15, 4));
    QTest::newRow("plain 60%") << "docs/letter.txt" << false << "" << pm << quint64(1000)
                               << quint64(400)
                               << QStringList{"letter.txt", "03/07/24", "03:04pm", "    1000",
                                              "     400",   " 60%",     "docs/",   "1"};
    // Encryption adds "+" and a comment adds "$" to the name. 123456789 packed from 12345678 is
    // about ten times the size, so the saving is -900%; nine digits overflow the width of 8
    // instead of being cut. 00:30 shows as "12:30am".
    QTest::newRow("encrypted, commented, midnight")
        << "a.bin" << true << "note" << QDateTime(QDate(1999, 12, 31), QTime(0, 30))
        << quint64(12345678) << quint64(123456789)
        << QStringList{"a.bin+$", "12/31/99", "12:30am", "12345678", "123456789", "-900%", "", "1"};
    // A zero size must give "0%" rather than a division by zero. Noon shows as "12:00pm".
    QTest::newRow("noon, empty entry")
        << "x/y/z.txt" << false << "" << QDateTime(QDate(2001, 1, 2), QTime(12, 0)) << quint64(0)
        << quint64(0)
        << QStringList{"z.txt", "01/02/01", "12:00pm", "       0", "       0", "  0%", "x/y/", "1"};
    // Halves go to the even neighbour: 12.5 -> 12, 37.5 -> 38, 0.5 -> 0, 1.5 -> 2.
    QTest::newRow("12.5 to 12") << "h" << false << "" << pm << quint64(8) << quint64(7)
                                << QStringList{"h",        "03/07/24", "03:04pm", "       8",
                                               "       7", " 12%",     "",        "1"};
    // 5 of 8 bytes kept: 100 * 3 / 8 = 37.5, which rounds to the even 38.
    QTest::newRow("37.5 to 38") << "h" << false << "" << pm << quint64(8) << quint64(5)
                                << QStringList{"h",        "03/07/24", "03:04pm", "       8",
                                               "       5", " 38%",     "",        "1"};
    QTest::newRow("0.5 to 0") << "h" << false << "" << pm << quint64(200) << quint64(199)
                              << QStringList{"h",        "03/07/24", "03:04pm", "     200",
                                             "     199", "  0%",     "",        "1"};
    QTest::newRow("1.5 to 2") << "h" << false << "" << pm << quint64(200) << quint64(197)
                              << QStringList{"h",        "03/07/24", "03:04pm", "     200",
                                             "     197", "  2%",     "",        "1"};
    // A name ending in '/' has an empty file name column and the whole name as its path.
    QTest::newRow("folder") << "pics/" << false << "" << pm << quint64(0) << quint64(0)
                            << QStringList{"",         "03/07/24", "03:04pm", "       0",
                                           "       0", "  0%",     "pics/",   "1"};
}

// Reads the entry back through ZipArchive::open so the date and comment come from the engine's own
// parsing. It then overwrites the sizes and the encrypted flag, which an empty entry cannot carry.
void TstZipArchive::columns()
{
    QFETCH(QString, fullName);
    QFETCH(bool, encrypted);
    QFETCH(QString, comment);
    QFETCH(QDateTime, when);
    QFETCH(quint64, size);
    QFETCH(quint64, zipped);
    QFETCH(QStringList, columns);

    // Build the entry the way the engine reads it, from an archive on disk.
    QTemporaryDir dir;
    const QString path = dir.filePath("c.zip");
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &err);
    const QByteArray name = fullName.toUtf8();
    // A trailing '/' selects zip_dir_add, giving a real folder entry for the "folder" row;
    // otherwise an empty file entry is added.
    const zip_int64_t i = fullName.endsWith('/') ? zip_dir_add(za, name.constData(), 0)
                                                 : zip_file_add(za, name.constData(),
                                                                zip_source_buffer(za, "", 0, 0), 0);
    QVERIFY(i >= 0);
    // ZIP stores DOS times with 2-second resolution. Every test time is a whole minute, so the
    // exact comparison below survives the round trip.
    zip_file_set_mtime(za, zip_uint64_t(i), time_t(when.toSecsSinceEpoch()), 0);
    if (!comment.isEmpty())
        zip_file_set_comment(za, zip_uint64_t(i), comment.toUtf8().constData(),
                             zip_uint16_t(comment.size()), 0);
    QCOMPARE(zip_close(za), 0);
    ZipArchive z;
    QCOMPARE(z.open(path), ZipArchive::OpenStatus::Ok);
    QCOMPARE(z.entries().size(), 1);
    ZipEntry e = z.entries().first();
    QCOMPARE(e.hasComment(), !comment.isEmpty());
    // The date must round trip unchanged through libzip's write and the engine's read.
    QCOMPARE(e.dateTime, when);
    // Sizes and encryption as an archive would declare them.
    e.size = size;
    e.compressedSize = zipped;
    e.encrypted = encrypted;
    QCOMPARE(zipEntryColumns(e), columns);
}

void TstZipArchive::archiveName_data()
{
    // The user's chosen path and the archive path that zipArchiveNameFor must return. Rows show
    // that only the last extension is replaced by ".zip", that ".zip" in any letter case is kept
    // as is, that a missing extension gets ".zip" appended, and that a dot in a folder name is not
    // taken as an extension.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("name");
    QTest::newRow("other extension") << "/d/backup.txt"
                                     << "/d/backup.zip";
    QTest::newRow("upper case kept") << "/d/BACKUP.ZIP"
                                     << "/d/BACKUP.ZIP";
    QTest::newRow("mixed case kept") << "/d/Backup.Zip"
                                     << "/d/Backup.Zip";
    QTest::newRow("no extension") << "/d/report"
                                  << "/d/report.zip";
    QTest::newRow("last extension only") << "/d.x/a.tar.gz"
                                         << "/d.x/a.tar.zip";
}

void TstZipArchive::archiveName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, name);
    QCOMPARE(zipArchiveNameFor(chosen), name);
}

// The three entries from sorting with their keys. z/a: day 9, size 100, zipped 10, saving 90%.
// a/c: day 5, size 50, zipped 45, saving 10%. b/b: day 1, size 200, zipped 100, saving 50%. Every
// expected order is ascending; for example, FileName compares "a", "b", "c" after the
// two-character path, giving z/a, b/b, a/c.
void TstZipArchive::sorting_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("file name") << int(ZipSortKey::FileName) << QStringList{"z/a", "b/b", "a/c"};
    QTest::newRow("date") << int(ZipSortKey::Date) << QStringList{"b/b", "a/c", "z/a"};
    QTest::newRow("size") << int(ZipSortKey::Size) << QStringList{"a/c", "z/a", "b/b"};
    QTest::newRow("zipped") << int(ZipSortKey::Zipped) << QStringList{"z/a", "a/c", "b/b"};
    QTest::newRow("percent") << int(ZipSortKey::Percent) << QStringList{"a/c", "b/b", "z/a"};
    QTest::newRow("path") << int(ZipSortKey::Path) << QStringList{"a/c", "b/b", "z/a"};
    QTest::newRow("full name") << int(ZipSortKey::FullName) << QStringList{"a/c", "b/b", "z/a"};
}

void TstZipArchive::sorting()
{
    QFETCH(int, key);
    QFETCH(QStringList, order);
    // path is always the first two characters and fileName the rest, so "z/a" splits into "z/" and
    // "a".
    auto entry = [](const char* full, int day, quint64 size, quint64 zipped) {
        ZipEntry e;
        e.fullName = QString::fromLatin1(full);
        e.path = e.fullName.left(2);
        e.fileName = e.fullName.mid(2);
        e.dateTime = QDateTime(QDate(2020, 1, day), QTime(10, 0));
        e.size = size;
        e.compressedSize = zipped;
        return e;
    };
    // Savings: z/a 90%, b/b 50%, a/c 10%.
    QList<ZipEntry> list{entry("z/a", 9, 100, 10), entry("a/c", 5, 50, 45),
                         entry("b/b", 1, 200, 100)};
    sortZipEntries(list, ZipSortKey(key));
    QStringList got;
    for (const ZipEntry& e : list)
        got << e.fullName;
    QCOMPARE(got, order);
}

void TstZipArchive::weWriteInfoZipReads_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("archiveComment");
    QTest::addColumn<QString>("entryComment");
    QTest::newRow("plain") << ""
                           << ""
                           << "";
    QTest::newRow("password") << "s3cret pass"
                              << ""
                              << "";
    QTest::newRow("comments") << ""
                              << "Quarterly archive\nsecond line"
                              << "the notes";
    QTest::newRow("password and comments") << "pw"
                                           << "Zip comment"
                                           << "entry comment";
}

// Writes makeTree's files with our engine, then checks them with Info-ZIP. unzip -t must pass, a
// wrong password must fail, extraction must give back identical bytes, and comments must show in
// unzip's listings. names(z) equal to the file keys also means zipNew stores no separate folder
// entries here.
void TstZipArchive::weWriteInfoZipReads()
{
    QFETCH(QString, password);
    QFETCH(QString, archiveComment);
    QFETCH(QString, entryComment);

    QTemporaryDir dir;
    const QString root = dir.filePath("tree");
    const auto files = makeTree(root);
    const QString archive = dir.filePath("ours.zip");
    Recorder rec;
    ZipArchive z;
    z.setCallbacks(rec.callbacks());
    QCOMPARE(z.zipNew(archive, treeOptions(root, password)), files.size());
    QCOMPARE(names(z), QStringList(files.keys()));
    for (const ZipEntry& e : z.entries()) {
        QCOMPARE(e.encrypted, !password.isEmpty());
        // Non-empty entries must be deflated; an empty entry is compared with itself, so any
        // method passes for it.
        QCOMPARE(e.method, e.size ? ZIP_CM_DEFLATE : e.method);
        // The log's per-file line carries the sizes the archive really holds.
        QVERIFY2(rec.lines.contains(QStringLiteral(" %1 zipped. %2 %3 %4%")
                                        .arg(e.fileName)
                                        .arg(e.size)
                                        .arg(e.compressedSize)
                                        .arg(zipSavingPercent(e.size, e.compressedSize))),
                 qPrintable(e.fullName + "\n" + rec.lines.join('\n')));
        QVERIFY(rec.lines.contains("Zipping " + root + '/' + e.fullName));
    }
    // The log starts with a line holding a single space, the file count, and the total input
    // bytes. Here that total is 300000 + the size of notes.txt + 12, where 12 is "a,b,c\n1,2,3\n"
    // and empty.txt adds 0.
    QCOMPARE(rec.lines.mid(0, 3),
             (QStringList{" ", QStringLiteral("Number of files to be zipped: %1").arg(files.size()),
                          QStringLiteral("Total bytes to process: %1")
                              .arg(300000 + files["notes.txt"].size() + 12)}));
    if (!archiveComment.isEmpty()) {
        // Comments are set on the already written, still open archive, which shows they can be
        // changed after zipNew.
        QVERIFY(z.setArchiveComment(archiveComment));
        // notes.txt is always one of makeTree's files, so find_if finds it.
        const ZipEntry notes =
            *std::find_if(z.entries().begin(), z.entries().end(),
                          [](const ZipEntry& e) { return e.fullName == "notes.txt"; });
        QVERIFY(z.setEntryComment(notes.index, entryComment));
    }
    // Closed before any external tool opens the file.
    z.close();

    const QStringList pw = password.isEmpty() ? QStringList() : QStringList{"-P", password};
    const Run t = run("unzip", QStringList{"-t"} + pw + QStringList{archive});
    QVERIFY2(t.code == 0 && t.out.contains("No errors detected"), qPrintable(t.out));
    if (!password.isEmpty()) {
        // A wrong password must make unzip fail. This shows the entries really are encrypted and
        // not merely flagged.
        const Run wrong = run("unzip", {"-t", "-P", "not it", archive});
        QVERIFY2(wrong.code != 0, qPrintable(wrong.out));
    }
    const QString out = dir.filePath("out");
    const Run x = run("unzip", QStringList{"-q"} + pw + QStringList{archive, "-d", out});
    QVERIFY2(x.code == 0, qPrintable(x.out));
    QCOMPARE(readTree(out), files);
    if (!archiveComment.isEmpty()) {
        // unzip -z prints an "Archive:" header line and then the archive comment; trimmed drops
        // the trailing newline.
        QCOMPARE(run("unzip", {"-z", archive}).out.trimmed(),
                 "Archive:  " + archive + '\n' + archiveComment);
        const Run l = run("unzip", {"-l", "-v", archive});
        // With -l -v, unzip prints an entry's comment on the line after its name.
        QVERIFY2(l.out.contains(QRegularExpression("notes.txt\\n" + entryComment + "\\n")),
                 qPrintable(l.out));
    }
}

void TstZipArchive::infoZipWritesWeRead_data()
{
    QTest::addColumn<QStringList>("zipArgs");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("archiveComment");
    QTest::addColumn<QString>("entryComment");
    // Each row gives zip's options and the password and comments the engine must then report. -r
    // recurses into sub/, and -0 stores entries without compression.
    QTest::newRow("folders") << QStringList{"-r"} << ""
                             << ""
                             << "";
    QTest::newRow("password") << QStringList{"-r", "-P", "open sesame"} << "open sesame"
                              << ""
                              << "";
    QTest::newRow("comments") << QStringList{"-r"} << ""
                              << "Made by Info-ZIP\nline 2"
                              << "about the notes";
    QTest::newRow("level 0, password") << QStringList{"-r", "-0", "-P", "x"} << "x"
                                       << ""
                                       << "";
}

// Info-ZIP builds the archive and our engine must list it, read its comments, test it and extract
// it without asking any question.
void TstZipArchive::infoZipWritesWeRead()
{
    QFETCH(QStringList, zipArgs);
    QFETCH(QString, password);
    QFETCH(QString, archiveComment);
    QFETCH(QString, entryComment);

    QTemporaryDir dir;
    const QString root = dir.filePath("tree");
    const auto files = makeTree(root);
    const QString archive = dir.filePath("theirs.zip");
    // zip runs inside root with ".", so entry names are relative. Unlike our engine, zip also
    // writes folder entries, which is why "sub/" and "sub/deeper/" appear in the list below.
    QCOMPARE(run("zip", QStringList{"-q"} + zipArgs + QStringList{archive, "."}, root).code, 0);
    if (!archiveComment.isEmpty()) {
        // zip -z reads the archive comment from stdin, and zip -c reads one comment line from
        // stdin for each named entry.
        QCOMPARE(run("zip", {"-z", archive}, root, archiveComment.toUtf8() + '\n').code, 0);
        QCOMPARE(run("zip", {"-c", archive, "notes.txt"}, root, entryComment.toUtf8() + '\n').code,
                 0);
    }

    ZipArchive z;
    QCOMPARE(z.open(archive), ZipArchive::OpenStatus::Ok);
    QCOMPARE(names(z), (QStringList{"data.bin", "empty.txt", "notes.txt", "sub/", "sub/deeper/",
                                    "sub/deeper/report.csv"}));
    QCOMPARE(z.archiveComment().trimmed(), archiveComment);
    for (const ZipEntry& e : z.entries()) {
        // Folder entries are expected unencrypted even when a password is set.
        QCOMPARE(e.encrypted, !password.isEmpty() && !e.isDir());
        QCOMPARE(e.comment, e.fullName == "notes.txt" ? entryComment : QString());
        // Folders are not in files, so value() gives an empty array and the expected size is 0.
        QCOMPARE(e.size, quint64(files.value(e.fullName).size()));
    }
    // test returns one line per failed entry; an empty list means every entry passed.
    QCOMPARE(z.test(password), QStringList());

    Recorder rec;
    z.setCallbacks(rec.callbacks());
    ZipExtractOptions o;
    o.destination = dir.filePath("out");
    o.recreateDirs = true;
    o.password = password;
    const ZipArchive::UnzipResult r = z.unzip(o);
    QCOMPARE(r.extracted, files.size());
    QVERIFY(!r.cancelled);
    QCOMPARE(readTree(o.destination), files);
    // With the right password given up front, no password, CRC or space callback may fire.
    QCOMPARE(rec.events, QStringList());
    QVERIFY(rec.lines.contains("Files unzipping to: " + o.destination));
    // The log names the compression method, so level 0 must report "Stored".
    QVERIFY(rec.lines.contains("Unzipping notes.txt. Method -> " +
                               QString(zipArgs.contains("-0") ? "Stored" : "Deflated")));
}

void TstZipArchive::addActions_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("added");
    QTest::addColumn<Files>("contents");
    const QMap<QString, QByteArray> old{{"a.txt", "old a"}, {"b.txt", "old b"}};
    QTest::newRow("update: new and newer")
        << int(ZipAddAction::Update) << 2
        << Files{{"a.txt", "new a"}, {"b.txt", "old b"}, {"c.txt", "new c"}};
    QTest::newRow("replace: everything")
        << int(ZipAddAction::Replace) << 3
        << Files{{"a.txt", "new a"}, {"b.txt", "same b"}, {"c.txt", "new c"}};
    QTest::newRow("freshen: only newer, no new")
        << int(ZipAddAction::Freshen) << 1 << Files{{"a.txt", "new a"}, {"b.txt", "old b"}};
}

void TstZipArchive::addActions()
{
    QFETCH(int, action);
    QFETCH(int, added);
    QFETCH(Files, contents);

    QTemporaryDir dir;
    const QString src = dir.filePath("src");
    // Two days back is far beyond the 2-second DOS time resolution, so later writes are clearly
    // newer.
    const QDateTime then = QDateTime::currentDateTime().addDays(-2);
    writeFile(src + "/a.txt", "old a");
    writeFile(src + "/b.txt", "old b");
    // The time is set after writing, because writing the file sets its modification time to now.
    for (const char* n : {"a.txt", "b.txt"}) {
        QFile f(src + '/' + n);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(then, QFileDevice::FileModificationTime));
    }
    const QString archive = dir.filePath("a.zip");
    ZipArchive z;
    ZipAddOptions o;
    o.files = {src + "/*.txt"};
    // Neither recursion nor paths are set, so the entries are the flat names a.txt and b.txt.
    QCOMPARE(z.zipNew(archive, o), 2);

    // a.txt changes and is newer; b.txt changes but keeps its time; c.txt is new.
    writeFile(src + "/a.txt", "new a");
    writeFile(src + "/b.txt", "same b");
    {
        QFile f(src + "/b.txt");
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(then, QFileDevice::FileModificationTime));
    }
    writeFile(src + "/c.txt", "new c");
    Recorder rec;
    z.setCallbacks(rec.callbacks());
    o.action = ZipAddAction(action);
    // zip adds to the archive that zipNew left open in z.
    QCOMPARE(z.zip(o), added);
    // The logged count is the number of files actually added, not the number that matched the
    // pattern.
    QVERIFY(rec.lines.contains(QStringLiteral("Number of files to be zipped: %1").arg(added)));
    z.close();
    const QString out = dir.filePath("out");
    QCOMPARE(run("unzip", {"-q", archive, "-d", out}).code, 0);
    QCOMPARE(readTree(out), contents);
}

// The tree is root/a.txt, root/b.dat and root/s/c.txt, and rootDir is root in every row. Without
// recursion "*.txt" matches only a.txt, and with recursion but no paths it adds c.txt from s. Full
// paths store the absolute path without its leading slash, and relative paths are taken from root.
void TstZipArchive::storedNames_data()
{
    QTest::addColumn<QStringList>("specs"); // relative to the test folder, "@" = root
    QTest::addColumn<bool>("recurse");
    QTest::addColumn<bool>("storePaths");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QStringList>("entries"); // "/" + path = the absolute path without "/"

    QTest::newRow("wildcard at root, flat")
        << QStringList{"*.txt"} << false << false << false << QStringList{"a.txt"};
    QTest::newRow("recurse, no paths")
        << QStringList{"*.txt"} << true << false << false << QStringList{"a.txt", "c.txt"};
    QTest::newRow("recurse, relative paths")
        << QStringList{"*.*"} << true << true << true << QStringList{"a.txt", "b.dat", "s/c.txt"};
    QTest::newRow("full paths") << QStringList{"@/s/c.txt"} << false << true << false
                                << QStringList{"/s/c.txt"};
    QTest::newRow("named file and wildcard") << QStringList{"@/b.dat", "s/*.txt"} << false << true
                                             << true << QStringList{"b.dat", "s/c.txt"};
}

void TstZipArchive::storedNames()
{
    QFETCH(QStringList, specs);
    QFETCH(bool, recurse);
    QFETCH(bool, storePaths);
    QFETCH(bool, relative);
    QFETCH(QStringList, entries);

    QTemporaryDir dir;
    const QString root = dir.filePath("root");
    writeFile(root + "/a.txt", "a");
    writeFile(root + "/b.dat", "b");
    writeFile(root + "/s/c.txt", "c");
    ZipAddOptions o;
    for (const QString& s : specs)
        o.files << QString(s).replace("@", root);
    o.rootDir = root;
    o.recurse = recurse;
    o.storePaths = storePaths;
    o.relativePaths = relative;
    ZipArchive z;
    QCOMPARE(z.zipNew(dir.filePath("n.zip"), o), entries.size());
    // Full-path expectations are made absolute here. For example, with root "/t/root", "/s/c.txt"
    // becomes "t/root/s/c.txt".
    for (QString& e : entries)
        if (e.startsWith('/'))
            e = (root + e).mid(1);
    entries.sort();
    QCOMPARE(names(z), entries);
}

void TstZipArchive::badInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("damaged local header") << "damaged";
    QTest::newRow("wrong password, given up") << "password-cancel";
    QTest::newRow("wrong password, then right") << "password-retry";
    QTest::newRow("corrupted entry") << "crc";
    QTest::newRow("larger than declared") << "bomb";
}

// Each row damages an archive in one way and checks the status, the callbacks, the log and what
// lands in out. The callbacks answer every password prompt with "right".
void TstZipArchive::badInput()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString archive = dir.filePath("bad.zip");
    const QString out = dir.filePath("out");
    const QByteArray text = QByteArray("All work and no play. ").repeated(5000);
    Recorder rec;
    ZipArchive z;
    z.setCallbacks(rec.callbacks(
        [](const QString&) -> std::optional<QString> { return QStringLiteral("right"); }));
    ZipExtractOptions o;
    o.destination = out;

    if (kind == "truncated") {
        // Keeping the first half cuts off the central directory and its end record, which ZIP
        // keeps at the end of the file.
        writeRaw(archive, {{"a.txt", text}, {"b.txt", text}});
        QByteArray bytes = readFile(archive);
        writeFile(archive, bytes.left(bytes.size() / 2));
        QCOMPARE(z.open(archive), ZipArchive::OpenStatus::Damaged);
        // Even with the extra open flag, a truncated file cannot be opened: the status is Failed,
        // errorString gives the reason, and no archive stays open.
        QCOMPARE(z.open(archive, true), ZipArchive::OpenStatus::Failed);
        QCOMPARE(z.errorString(), QString("Not a zip archive"));
        QVERIFY(!z.isOpen());
        return;
    }
    if (kind == "damaged") {
        writeRaw(archive, {{"a.txt", text}, {"b.txt", "short"}});
        QByteArray bytes = readFile(archive);
        // The first local header starts at offset 0, and its name follows the 30 fixed header
        // bytes, so offset 30 holds "a.txt".
        QCOMPARE(bytes.mid(30, 5), QByteArray("a.txt"));
        bytes[30] = 'X'; // the local header no longer matches the central directory
        writeFile(archive, bytes);
        QCOMPARE(z.open(archive), ZipArchive::OpenStatus::Damaged);
        // The plain open reports Damaged, while the open with the flag still lists both entries
        // from the central directory and extracts both; b.txt comes out intact.
        QCOMPARE(z.open(archive, true), ZipArchive::OpenStatus::Ok);
        QCOMPARE(names(z), (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(z.unzip(o).extracted, 2);
        QCOMPARE(readFile(out + "/b.txt"), QByteArray("short"));
        return;
    }
    if (kind.startsWith("password")) {
        const QString src = dir.filePath("src");
        writeFile(src + "/secret.txt", text);
        // Info-ZIP encrypts secret.txt with the password "right".
        QCOMPARE(run("zip", {"-q", "-P", "right", archive, "secret.txt"}, src).code, 0);
        QCOMPARE(z.open(archive), ZipArchive::OpenStatus::Ok);
        // Drops the password answerer, so the prompt returns nullopt and the engine gives up on
        // the entry.
        if (kind == "password-cancel")
            z.setCallbacks(rec.callbacks());
        // refusedPassword returns a non-empty password. The test expects the engine to reject it
        // for this archive and then ask through badPassword.
        o.password = refusedPassword(archive);
        QVERIFY(!o.password.isEmpty());
        const ZipArchive::UnzipResult r = z.unzip(o);
        // With "right" from the prompt, the entry extracts after exactly one question. Without an
        // answer, the engine reports invalid, logs two lines and writes no file.
        if (kind == "password-retry") {
            QCOMPARE(r.extracted, 1);
            QCOMPARE(rec.events, QStringList{"password:secret.txt"});
            QCOMPARE(readFile(out + "/secret.txt"), text);
        } else {
            QCOMPARE(r.extracted, 0);
            QCOMPARE(rec.events, (QStringList{"password:secret.txt", "invalid:secret.txt"}));
            QCOMPARE(rec.lines.mid(rec.lines.size() - 2),
                     (QStringList{"...Invalid password for file secret.txt",
                                  "...Skipping file secret.txt. Reason: Bad Password"}));
            QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        return;
    }
    if (kind == "crc") {
        const QByteArray data = "The quick brown fox jumps over the lazy dog";
        writeRaw(archive, {{"fox.txt", data, 0100644, true}});
        QByteArray bytes = readFile(archive);
        // In a local header the name length is at offset 26 and the extra length at 28, so data
        // starts at 30 + name + extra. The entry is stored, so its bytes are the plain text, and
        // +4 skips "The " to land on "quick".
        const qsizetype at = 30 + le16(bytes, 26) + le16(bytes, 28) + 4;
        QCOMPARE(bytes.mid(at, 5), QByteArray("quick"));
        bytes[at] = 'Q';
        writeFile(archive, bytes);
        // Info-ZIP tells us the CRC of what the entry now holds.
        QByteArray damaged = data;
        damaged[4] = 'Q';
        writeFile(dir.filePath("ref/fox.txt"), damaged);
        QCOMPARE(
            run("zip", {"-q", "-0", dir.filePath("ref.zip"), "fox.txt"}, dir.filePath("ref")).code,
            0);
        ZipArchive ref;
        QCOMPARE(ref.open(dir.filePath("ref.zip")), ZipArchive::OpenStatus::Ok);
        const quint32 computed = ref.entries().first().crc;

        QCOMPARE(z.open(archive), ZipArchive::OpenStatus::Ok);
        const quint32 stored = z.entries().first().crc;
        QVERIFY(stored != computed);
        // A CRC mismatch extracts nothing and leaves no fox.txt behind. The callback and the last
        // three log lines carry both CRCs, and test reports the same entry.
        QCOMPARE(z.unzip(o).extracted, 0);
        QCOMPARE(rec.events,
                 QStringList{QStringLiteral("crc:fox.txt:%1:%2").arg(stored).arg(computed)});
        QCOMPARE(rec.lines.mid(rec.lines.size() - 3),
                 (QStringList{"...Bad CRC for file fox.txt",
                              QStringLiteral("......Stored CRC is     %1").arg(stored),
                              QStringLiteral("......Calculated CRC is %1").arg(computed)}));
        QVERIFY(!QFileInfo::exists(out + "/fox.txt"));
        QCOMPARE(z.test(), QStringList{"fox.txt: CRC error"});
        return;
    }
    if (kind == "bomb") {
        // 4 MB of zeros deflate to a few kilobytes; the headers then claim 1000 bytes.
        writeRaw(archive, {{"zeros.bin", QByteArray(4 << 20, '\0')}});
        QByteArray bytes = readFile(archive);
        // In the local header the uncompressed size sits at offset 22; 4 << 20 is 4194304 bytes.
        QCOMPARE(le32(bytes, 22), quint32(4 << 20));
        setLe32(bytes, 22, 1000);
        // "PK\x01\x02" starts the central directory header, where the uncompressed size is at
        // offset 24. Both sizes are patched so open sees a consistent 1000.
        const qsizetype cd = bytes.indexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(cd > 0);
        QCOMPARE(le32(bytes, cd + 24), quint32(4 << 20));
        setLe32(bytes, cd + 24, 1000);
        writeFile(archive, bytes);
        QCOMPARE(z.open(archive), ZipArchive::OpenStatus::Ok);
        QCOMPARE(z.entries().first().size, quint64(1000));
        // Extraction must stop once output passes the declared 1000 bytes, skip the entry with its
        // reason and leave no partial file.
        const ZipArchive::UnzipResult r = z.unzip(o);
        QCOMPARE(r.extracted, 0);
        QCOMPARE(rec.lines.last(),
                 QString("...Skipping file zeros.bin. Reason: Larger Than Declared"));
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QFAIL("unknown row");
}

void TstZipArchive::unsafeEntries_data()
{
    // Each row is an entry name, its Unix mode and the reason that must be logged for skipping it.
    // Rows cover "..", backslashes, an absolute path and a drive letter, all as regular files. The
    // last row is a symbolic link entry, mode 0120777, whose data would be its target.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<quint32>("mode");
    QTest::addColumn<QString>("reason");
    QTest::newRow("parent folder")
        << QByteArray("../evil.txt") << quint32(0100644) << "Unsafe Path";
    QTest::newRow("climbing out of a folder")
        << QByteArray("a/../../evil.txt") << quint32(0100644) << "Unsafe Path";
    QTest::newRow("backslashes") << QByteArray("..\\evil.txt") << quint32(0100644) << "Unsafe Path";
    QTest::newRow("absolute") << QByteArray("/tmp/vumo-evil.txt") << quint32(0100644)
                              << "Unsafe Path";
    QTest::newRow("drive letter") << QByteArray("C:/evil.txt") << quint32(0100644) << "Unsafe Path";
    QTest::newRow("symbolic link") << QByteArray("link") << quint32(0120777) << "Symbolic Link";
}

// The archive holds the bad entry and fine.txt. Extraction runs both with and without
// recreateDirs, overwriting always. Only fine.txt may appear. The whole temp folder is listed, so
// anything written above dest, such as a/b/evil.txt from "../evil.txt" or a link in dest, fails
// the comparison.
void TstZipArchive::unsafeEntries()
{
    QFETCH(QByteArray, name);
    QFETCH(quint32, mode);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString archive = dir.filePath("evil.zip");
    // dest is three levels deep, so "../../../outside" resolved from dest points at the temp
    // folder itself, where the listing below would catch it.
    const QString dest = dir.filePath("a/b/dest");
    writeRaw(archive, {{name, "../../../outside", mode}, {"fine.txt", "fine"}});
    for (const bool recreate : {true, false}) {
        ZipArchive z;
        Recorder rec;
        z.setCallbacks(rec.callbacks());
        QCOMPARE(z.open(archive), ZipArchive::OpenStatus::Ok);
        ZipExtractOptions o;
        o.destination = dest;
        o.recreateDirs = recreate;
        o.overwrite = ZipOverwrite::Always;
        QCOMPARE(z.unzip(o).extracted, 1);
        QVERIFY(rec.lines.contains(QStringLiteral("...Skipping file %1. Reason: %2")
                                       .arg(QString::fromUtf8(name), reason)));
        QStringList everything;
        QDirIterator it(dir.path(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            everything << QDir(dir.path()).relativeFilePath(it.next());
        everything.sort();
        QCOMPARE(everything,
                 (QStringList{"a", "a/b", "a/b/dest", "a/b/dest/fine.txt", "evil.zip"}));
    }
    // The absolute row must not have written its real target.
    QVERIFY(!QFileInfo::exists("/tmp/vumo-evil.txt"));
}

// dest already holds a link victim.txt to a file outside and a link sub to the folder outside.
// Extraction must replace the file link rather than write through it, and must skip an entry whose
// parent folder is a link leading out.
void TstZipArchive::existingLinksAreNotFollowed()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("l.zip");
    const QString dest = dir.filePath("dest");
    const QString outside = dir.filePath("outside");
    writeFile(outside + "/victim.txt", "precious");
    QDir().mkpath(dest);
    QVERIFY(QFile::link(outside + "/victim.txt", dest + "/victim.txt"));
    QVERIFY(QFile::link(outside, dest + "/sub"));
    writeRaw(archive, {{"victim.txt", "overwritten"}, {"sub/planted.txt", "planted"}});

    ZipArchive z;
    Recorder rec;
    z.setCallbacks(rec.callbacks());
    QCOMPARE(z.open(archive), ZipArchive::OpenStatus::Ok);
    ZipExtractOptions o;
    o.destination = dest;
    o.recreateDirs = true;
    o.overwrite = ZipOverwrite::Always;
    QCOMPARE(z.unzip(o).extracted, 1);
    QCOMPARE(readFile(outside + "/victim.txt"), QByteArray("precious"));
    QVERIFY(!QFileInfo::exists(outside + "/planted.txt"));
    // The link itself is replaced by the extracted file.
    QVERIFY(!QFileInfo(dest + "/victim.txt").isSymLink());
    QCOMPARE(readFile(dest + "/victim.txt"), QByteArray("overwritten"));
    QVERIFY(rec.lines.contains("...Skipping file sub/planted.txt. Reason: Unsafe Path"));
}

// Only the low 12 permission bits are compared. Setuid (04000), setgid (02000) and sticky (01000)
// must be dropped, so 0103775 gives 0775. Without retainAttributes the file gets the default for
// new files.
void TstZipArchive::attributes_data()
{
    QTest::addColumn<quint32>("stored");
    QTest::addColumn<bool>("retain");
    QTest::addColumn<quint32>("expected"); // 0: the default for new files
    QTest::newRow("executable kept") << quint32(0100755) << true << quint32(0755);
    QTest::newRow("private kept") << quint32(0100600) << true << quint32(0600);
    QTest::newRow("setuid dropped") << quint32(0104755) << true << quint32(0755);
    QTest::newRow("setgid and sticky dropped") << quint32(0103775) << true << quint32(0775);
    QTest::newRow("not retained") << quint32(0100700) << false << quint32(0);
}

void TstZipArchive::attributes()
{
    QFETCH(quint32, stored);
    QFETCH(bool, retain);
    QFETCH(quint32, expected);
    // umask can only be read by setting it, so it is set and then restored at once. With umask 022
    // the default becomes 0666 & ~022 = 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    if (expected == 0)
        expected = 0666 & ~mask;

    QTemporaryDir dir;
    const QString archive = dir.filePath("m.zip");
    writeRaw(archive, {{"tool", "#!/bin/sh\n", stored}});
    ZipArchive z;
    QCOMPARE(z.open(archive), ZipArchive::OpenStatus::Ok);
    ZipExtractOptions o;
    o.destination = dir.filePath("out");
    o.retainAttributes = retain;
    QCOMPARE(z.unzip(o).extracted, 1);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(o.destination + "/tool").constData(), &st), 0);
    QCOMPARE(quint32(st.st_mode & 07777), expected);
    // The file's modification time is taken from the entry, whether or not attributes are
    // retained.
    QCOMPARE(QFileInfo(o.destination + "/tool").lastModified().toSecsSinceEpoch(),
             z.entries().first().dateTime.toSecsSinceEpoch());
}

void TstZipArchive::lowSpace_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("user stops") << false;
    QTest::newRow("user goes on") << true;
}

// The probe reports 999 free bytes while the entries need 700 + 300 = 1000. The engine must ask
// once with those numbers; the callback's answer either extracts both files or cancels before any
// file is written.
void TstZipArchive::lowSpace()
{
    QFETCH(bool, goOn);
    QTemporaryDir dir;
    const QString archive = dir.filePath("s.zip");
    writeRaw(archive, {{"a.txt", QByteArray(700, 'a')}, {"b.txt", QByteArray(300, 'b')}});
    ZipArchive z;
    Recorder rec;
    z.setCallbacks(rec.callbacks({}, [goOn](quint64, quint64) { return goOn; }));
    QString probed;
    // Replaces the real free-space query for this archive and records which folder was asked
    // about.
    z.setFreeSpaceProbe([&probed](const QString& d) -> std::optional<quint64> {
        probed = d;
        return 999;
    });
    QCOMPARE(z.open(archive), ZipArchive::OpenStatus::Ok);
    ZipExtractOptions o;
    o.destination = dir.filePath("out");
    const ZipArchive::UnzipResult r = z.unzip(o);
    QCOMPARE(probed, o.destination);
    QCOMPARE(rec.events, QStringList{"space:1000:999"});
    QCOMPARE(r.extracted, goOn ? 2 : 0);
    QCOMPARE(r.cancelled, !goOn);
    QCOMPARE(QFileInfo::exists(o.destination + "/a.txt"), goOn);
}

// Zipping 20 MB of random data runs long enough for progress to fire many times. A cancel during
// zipNew must leave the existing old.zip byte for byte as it was and leave no other file beside
// it. The same job without a cancel must then succeed.
void TstZipArchive::cancelledNewArchiveKeepsOldFile()
{
    QTemporaryDir dir;
    const QString big = dir.filePath("src/big.bin");
    QByteArray data(20 << 20, '\0');
    // 20 << 20 is 20971520 bytes, a multiple of 4, so fillRange covers all of it.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    writeFile(big, data);
    const QString archive = dir.filePath("old.zip");
    writeRaw(archive, {{"keep.txt", "the old archive"}});
    const QByteArray before = readFile(archive);

    ZipArchive z;
    Recorder rec;
    ZipCallbacks cb = rec.callbacks();
    // Calls cancel from inside the engine's own progress callback once the first argument reaches
    // 10.
    cb.progress = [&z](int file, int) {
        if (file >= 10)
            z.cancel();
    };
    z.setCallbacks(cb);
    ZipAddOptions o;
    o.files = {big};
    QCOMPARE(z.zipNew(archive, o), 0);
    QVERIFY(z.cancelled());
    QCOMPARE(readFile(archive), before);
    // Only files are listed, so the src folder is excluded; any leftover working file would show
    // up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.zip"});
    QVERIFY(rec.lines.contains("Zipping " + big));
    // Without a cancel, the same job replaces the file.
    z.setCallbacks({});
    QCOMPARE(z.zipNew(archive, o), 1);
    QCOMPARE(names(z), QStringList{"big.bin"});
}

// Deletes two of three entries, then sets comments and checks them with unzip. Deleting the last
// entry must keep an open, valid, empty archive whose comment can still be changed, and a fresh
// ZipArchive must read the new comment.
void TstZipArchive::deleteAndComments()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("d.zip");
    writeRaw(archive, {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    ZipArchive z;
    Recorder rec;
    z.setCallbacks(rec.callbacks());
    QCOMPARE(z.open(archive), ZipArchive::OpenStatus::Ok);
    // entries()[0] and [2] are a.txt and c.txt, as the log check shows, and "Removing:" lines
    // follow the order of the given indices.
    QCOMPARE(z.deleteEntries({z.entries()[0].index, z.entries()[2].index}), 2);
    QCOMPARE(rec.lines, (QStringList{"Removing: a.txt", "Removing: c.txt"}));
    QCOMPARE(names(z), QStringList{"b.txt"});
    QVERIFY(z.setEntryComment(z.entries()[0].index, "about b"));
    QVERIFY(z.setArchiveComment("the box"));
    QCOMPARE(z.entries()[0].comment, QString("about b"));
    Run t = run("unzip", {"-t", archive});
    QVERIFY2(t.code == 0 && t.out.contains("the box"), qPrintable(t.out));

    // The last entry gone, the archive stays: empty, valid, with its comment.
    QCOMPARE(z.deleteEntries({z.entries()[0].index}), 1);
    QVERIFY(z.isOpen());
    QCOMPARE(z.entries().size(), 0);
    QCOMPARE(z.archiveComment(), QString("the box"));
    t = run("zipinfo", {archive});
    // Either wording is accepted, as long as zipinfo describes an archive with no entries.
    QVERIFY2(t.out.contains("Empty zipfile") || t.out.contains("number of entries: 0"),
             qPrintable(t.out));
    QVERIFY(z.setArchiveComment("still here"));
    ZipArchive again;
    QCOMPARE(again.open(archive), ZipArchive::OpenStatus::Ok);
    QCOMPARE(again.archiveComment(), QString("still here"));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TstZipArchive)
#include "tst_ziparchive.moc"
