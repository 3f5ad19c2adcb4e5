// Zip engine benchmark driver: makes the mixed test files, zips a folder at level 9 and
// extracts an archive with the same engine the Vumo Zip window uses.
//   bench_zip gen DIR MEGABYTES   text files of several sizes in nested folders
//   bench_zip zip ARCHIVE DIR     a new archive of everything below DIR, paths relative
//   bench_zip unzip ARCHIVE DEST  every entry, folders recreated, overwriting
#include "utilities/ziparchive.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

using namespace vumo;

namespace
{

int generate(const QString& dir, qint64 megabytes)
{
    // Word frequencies roughly like prose, so the text compresses as real text does.
    static const char* const words[] = {
        "the",     "of",      "and",     "to",        "a",        "in",       "is",
        "that",    "for",     "it",      "as",        "with",     "was",      "on",
        "be",      "by",      "this",    "are",       "from",     "or",       "have",
        "account", "invoice", "meeting", "schedule",  "customer", "delivery", "quarter",
        "report",  "budget",  "office",  "letter",    "contact",  "address",  "telephone",
        "Monday",  "Friday",  "March",   "September", "payment",  "balance",  "amount"};
    const int nwords = int(sizeof(words) / sizeof(words[0]));
    QRandomGenerator gen(20240601);
    const qint64 target = megabytes << 20;
    qint64 written = 0;
    int n = 0;
    while (written < target) {
        const QString sub = QStringLiteral("%1/set%2/part%3").arg(dir).arg(n % 7).arg(n % 3);
        QDir().mkpath(sub);
        // Sizes from 4 KB to about 4 MB.
        const qint64 size = qMin<qint64>(target - written, 4096LL << gen.bounded(11));
        QByteArray text;
        text.reserve(size + 64);
        int line = 0;
        while (text.size() < size) {
            text += words[gen.bounded(nwords)];
            text += (++line % 12 == 0) ? '\n' : ' ';
            if (line % 97 == 0)
                text += QByteArray::number(gen.bounded(100000)) + ".00\n";
        }
        text.truncate(size);
        QFile f(QStringLiteral("%1/doc%2.txt").arg(sub).arg(n, 4, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return 1;
        written += size;
        ++n;
    }
    std::printf("%d files, %lld bytes\n", n, static_cast<long long>(written));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 4 && a[1] == QLatin1String("gen"))
        return generate(a[2], a[3].toLongLong());
    ZipArchive z;
    if (a.size() == 4 && a[1] == QLatin1String("zip")) {
        ZipAddOptions o;
        o.files = {QStringLiteral("*")};
        o.rootDir = QDir(a[3]).absolutePath();
        o.recurse = true;
        o.storePaths = true;
        o.relativePaths = true;
        o.action = ZipAddAction::Replace;
        const int n = z.zipNew(QDir(a[2]).absolutePath(), o);
        return n > 0 ? 0 : 1;
    }
    if (a.size() == 4 && a[1] == QLatin1String("unzip")) {
        if (z.open(a[2]) != ZipArchive::OpenStatus::Ok)
            return 1;
        ZipExtractOptions o;
        o.destination = a[3];
        o.recreateDirs = true;
        o.overwrite = ZipOverwrite::Always;
        const ZipArchive::UnzipResult r = z.unzip(o);
        return r.extracted > 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: bench_zip gen DIR MB | zip ARCHIVE DIR | unzip ARCHIVE DEST\n");
    return 2;
}
