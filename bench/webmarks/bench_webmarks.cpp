// Browser bookmark file import benchmark driver.
//   bench_webmarks gen FILE COUNT FOLDERS   a bookmark file of COUNT links in FOLDERS folders
//                                           (a fifth at the top, each with four below), every
//                                           link with an ICON data URI, as browsers write them
//   bench_webmarks store DIR                a fresh empty store in DIR/Data
//   bench_webmarks ddl                      the SQL that makes the webmarks table
//   bench_webmarks import DIR FILE          the import into the store in DIR/Data
#include "core/schema.h"
#include "core/store.h"
#include "webmarks/bookmarkfile.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

using namespace vumo;

namespace
{

int generate(const QString& path, int count, int folders)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    QRandomGenerator random(0x5eed);
    static const char b64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // A 16x16 icon is some 300 to 900 bytes of PNG.
    auto icon = [&] {
        QByteArray s("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAYAAAAf8/9hAAA");
        const int n = 400 + int(random.bounded(800));
        for (int i = 0; i < n; ++i)
            s.append(b64[random.bounded(64)]);
        return s + "==";
    };
    QByteArray out = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                     "<!-- This is an automatically generated file.\n"
                     "     It will be read and overwritten.\n"
                     "     DO NOT EDIT! -->\n"
                     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                     "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n";
    const int perFolder = count / folders;
    int link = 0;
    auto links = [&](int n, const QByteArray& indent) {
        for (int i = 0; i < n; ++i, ++link) {
            const QByteArray k = QByteArray::number(link);
            out += indent + "<DT><A HREF=\"https://site" + QByteArray::number(link % 5000) +
                   ".example.com/articles/" + k +
                   "?ref=bookmarks&amp;page=" + QByteArray::number(link % 7) + "\" ADD_DATE=\"" +
                   QByteArray::number(1600000000 + link) + "\" LAST_MODIFIED=\"" +
                   QByteArray::number(1600000100 + link) + "\" ICON=\"" + icon() + "\">Article " +
                   k + " \xE2\x80\x93 caf\xC3\xA9 &amp; more</A>\n";
            if (link % 10 == 0)
                out += indent + "<DD>Read later, note " + k + '\n';
        }
    };
    const int tops = folders / 5;
    for (int t = 0; t < tops; ++t) {
        out += "    <DT><H3 ADD_DATE=\"1600000000\" LAST_MODIFIED=\"1600000001\">Topic " +
               QByteArray::number(t) + "</H3>\n    <DL><p>\n";
        links(perFolder, "        ");
        for (int s = 0; s < 4; ++s) {
            out += "        <DT><H3 ADD_DATE=\"1600000000\">Topic " + QByteArray::number(t) +
                   " part " + QByteArray::number(s) + "</H3>\n        <DL><p>\n";
            links(perFolder, "            ");
            out += "        </DL><p>\n";
        }
        out += "    </DL><p>\n";
    }
    links(count - link, "    ");
    out += "</DL><p>\n";
    return f.write(out) == out.size() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? argv[1] : "";
    if (mode == "gen" && argc == 5)
        return generate(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == "ddl") {
        const TableDef& t = Schema::table(QStringLiteral("webmarks"));
        std::printf("%s;\n", qPrintable(t.createSql()));
        for (const QString& s : t.createIndexSql())
            std::printf("%s;\n", qPrintable(s));
        return 0;
    }
    if (mode == "store" && argc == 3) {
        const QString data = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/Data");
        QDir(data).removeRecursively();
        Store::createFresh(data);
        return 0;
    }
    if (mode == "import" && argc == 4) {
        const QString data = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/Data");
        QSqlDatabase db = Store::open(data, QStringLiteral("bench"));
        const bookmarks::ImportResult r =
            bookmarks::importFile(db, QString::fromLocal8Bit(argv[3]));
        std::fprintf(stderr, "%s\n", qPrintable(r.summary(QString::fromLocal8Bit(argv[3]))));
        db = QSqlDatabase();
        Store::close(QStringLiteral("bench"));
        return r.status == bookmarks::ImportResult::Status::Ok ? 0 : 1;
    }
    std::fprintf(stderr, "usage: bench_webmarks gen FILE COUNT FOLDERS | store DIR | ddl | "
                         "import DIR FILE\n");
    return 2;
}
