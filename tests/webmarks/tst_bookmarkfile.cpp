// Browser bookmark files: export and import back, a browser's own file, encodings, files
// that are refused, texts cut to the field widths, the store failing halfway, and the
// Import and Export buttons of the Webmarks tab.
#include "app/datamod.h"
#include "app/mnform.h"
#include "app/startup.h"
#include "core/dataset.h"
#include "core/store.h"
#include "messagerecorder.h"
#include "pages.h"
#include "storefixture.h"
#include "webmarks/bookmarkfile.h"
#include "webmarks/webmarkfiles.h"
#include "webmarks/webmarkspage.h"

#include <algorithm>
#include <memory>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace vumo;
using bookmarks::Bookmark;
using bookmarks::ImportResult;
using Status = bookmarks::ImportResult::Status;
using Rows = QList<Bookmark>;

Q_DECLARE_METATYPE(Rows)

namespace QTest
{
template <> char* toString(const Bookmark& b)
{
    return qstrdup(QStringLiteral("{%1 | %2 | %3 | %4}")
                       .arg(b.name, b.url, b.category, b.notes)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

namespace
{

QString dataFile(const QString& name)
{
    return QStringLiteral(VUMO_TEST_DATA "/webmarks/") + name;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool byFields(const Bookmark& a, const Bookmark& b)
{
    return std::tie(a.category, a.name, a.url, a.notes) <
           std::tie(b.category, b.name, b.url, b.notes);
}

Rows sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end(), byFields);
    return rows;
}

Rows storedRows(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT Name, URL, Category, Notes FROM webmarks"));
    Rows rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString()});
    return sorted(rows);
}

void store(test::StoreFixture& fx, const Rows& rows)
{
    for (const Bookmark& b : rows)
        fx.exec(QStringLiteral("INSERT INTO webmarks (Name, URL, Category, Notes) "
                               "VALUES (?, ?, ?, ?)"),
                {b.name, b.url, b.category, b.notes});
}

// A small bookmark file: a folder and a link inside it, both named `text`.
QByteArray smallFile(const QByteArray& text, const QByteArray& head = {})
{
    return "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n" + head +
           "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
           "    <DT><H3>" +
           text + "</H3>\n    <DL><p>\n        <DT><A HREF=\"https://x.example/\">" + text +
           "</A>\n    </DL><p>\n</DL><p>\n";
}

// The rows the browser file holds, as stored.
Rows browserRows()
{
    const QString toolbar = QStringLiteral("Bookmarks Toolbar"), cafe = QStringLiteral("Café Süß"),
                  other = QStringLiteral("Other Bookmarks");
    return sorted({
        {"Example Domain", "https://www.example.org/", "", "The first bookmark, at the top level"},
        {"Search: vumo & more", "https://search.example.com/?q=vumo&lang=en&page=2", toolbar, ""},
        {"Rock 'n' Roll News", "https://news.example.net/", toolbar,
         "Daily <headlines> & \"quotes\""},
        {"Straßenbahn – Fahrplan", "https://de.example.org/straße", cafe, ""},
        {"日本語のページ", "https://jp.example.jp/", cafe, ""},
        {"FTP archive", "ftp://ftp.example.com/pub/", toolbar, ""},
        {"http://untitled.example.com/page", "http://untitled.example.com/page", other, ""},
        {"Example Domain", "https://www.example.org/", other, ""},
        {"Twice", "https://twice.example.org/", other, ""},
        {"Last at the top level", "https://last.example.org/", "", ""},
    });
}

// The main window on a fresh store, the Webmarks tab shown.
struct Session {
    QTemporaryDir dir;
    std::unique_ptr<VumoSession> s;
    WebmarksPage* page = nullptr;

    bool start()
    {
        Store::createFresh(dir.path() + QStringLiteral("/Data"));
        s = std::make_unique<VumoSession>(dir.path() + QLatin1Char('/'));
        if (!s->start())
            return false;
        page = showPage<WebmarksPage>(s->form);
        return page != nullptr;
    }
};

} // namespace

class TstBookmarkFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void browserFile();
    void encodings_data();
    void encodings();
    void refused_data();
    void refused();
    void unreadableAndTooLarge();
    void fittedToTheTable();
    void manyBookmarks();
    void storeFailsHalfway();
    void buttons();
    void fuzzFindings_data();
    void fuzzFindings();

    void cleanup() { BookmarkFileDialogs::reset(); }
};

void TstBookmarkFile::roundTrip_data()
{
    QTest::addColumn<Rows>("rows");
    const QString category40 = QStringLiteral("Forty characters exactly: abcdefghijklmn");
    const QString url255 =
        QStringLiteral("https://long.example.org/") + QString(230, QLatin1Char('p'));
    QVERIFY(category40.size() == 40 && url255.size() == 255);
    const Bookmark noCategory{"Plain", "https://plain.example/", "", ""};
    const Bookmark notes{"Noted", "http://noted.example/", "Work", "Read before Monday"};
    const Bookmark markup{"Tom & Jerry's <b>\"best\"</b>", "https://m.example/?a=1&b=<2>&c=\"3\"",
                          "A&B <C> \"D\" 'E'", "x < y & y > z, \"quoted\" and 'single'"};
    const Bookmark nonAscii{"Ünïcødé ★ 日本 😀", "https://xn--bcher-kva.example/straße?q=€",
                            "Café Süß", "Ελληνικά ✓ 🎉"};
    const Bookmark wide{"Wide", url255, category40, QString(255, QChar(0x00E9))};
    QTest::newRow("no category") << Rows{noCategory};
    QTest::newRow("notes") << Rows{notes};
    QTest::newRow("markup characters") << Rows{markup};
    QTest::newRow("non-ASCII") << Rows{nonAscii};
    QTest::newRow("full widths") << Rows{wide};
    QTest::newRow("together, two in a category")
        << Rows{noCategory,
                notes,
                markup,
                nonAscii,
                wide,
                {"Second", "https://second.example/", "Work", ""},
                {"Same name", "https://a.example/", "work", ""},
                {"Same name", "https://b.example/", "work", "other address"}};
}

void TstBookmarkFile::roundTrip()
{
    QFETCH(Rows, rows);
    test::StoreFixture fx;
    QVERIFY(fx.isValid());
    store(fx, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.html"));

    const bookmarks::ExportResult out = bookmarks::exportFile(fx.db(), path);
    QVERIFY2(out.ok, qPrintable(out.error));
    QCOMPARE(out.count, int(rows.size()));
    const QByteArray html = readAll(path);
    QVERIFY(html.startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"));
    QVERIFY(html.contains(
        "\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"));

    fx.exec(QStringLiteral("DELETE FROM webmarks"));
    const ImportResult in = bookmarks::importFile(fx.db(), path);
    QCOMPARE(in.status, Status::Ok);
    QCOMPARE(in.counts.added, int(rows.size()));
    QCOMPARE(in.counts.alreadyStored + in.counts.unsupported + in.counts.addressTooLong +
                 in.counts.shortened,
             0);
    QCOMPARE(storedRows(fx.db()), sorted(rows));
}

void TstBookmarkFile::browserFile()
{
    test::StoreFixture fx;
    QVERIFY(fx.isValid());
    const QString path = dataFile(QStringLiteral("browser-export.html"));
    QVERIFY(readAll(path).contains("\r\n"));

    const ImportResult first = bookmarks::importFile(fx.db(), path);
    QCOMPARE(first.status, Status::Ok);
    QCOMPARE(storedRows(fx.db()), browserRows());
    // The bookmarklet, the data: page and the "place:" query are skipped; the second
    // "Twice" is the first one again.
    QCOMPARE(first.counts.added, 10);
    QCOMPARE(first.counts.unsupported, 3);
    QCOMPARE(first.counts.alreadyStored, 1);
    QCOMPARE(first.counts.addressTooLong, 0);
    QCOMPARE(first.counts.shortened, 0);
    QCOMPARE(first.summary(QStringLiteral("browser-export.html")),
             QStringLiteral("10 webmarks added from \"browser-export.html\".\n"
                            "1 webmark was already stored: skipped.\n"
                            "3 links with a javascript:, data:, place: or no address: "
                            "skipped."));

    const ImportResult second = bookmarks::importFile(fx.db(), path);
    QCOMPARE(second.status, Status::Ok);
    QCOMPARE(second.counts.added, 0);
    QCOMPARE(second.counts.alreadyStored, 11);
    QCOMPARE(second.counts.unsupported, 3);
    QCOMPARE(storedRows(fx.db()), browserRows());
}

void TstBookmarkFile::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QByteArray meta =
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=%1\">\n";
    auto declaring = [&](const char* charset) { return QByteArray(meta).replace("%1", charset); };
    QTest::newRow("undeclared Windows-1252") << smallFile("\x93"
                                                          "Caf\xE9\x94 \x80 5 \x81")
                                             << QStringLiteral("“Café” € 5 \u0081");
    QTest::newRow("undeclared UTF-8")
        << smallFile("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80") << QStringLiteral("Café € 😀");
    QTest::newRow("undeclared, one byte not UTF-8")
        << smallFile("Caf\xC3\xA9 \xE9") << QStringLiteral("CafÃ© é");
    QTest::newRow("declared ISO-8859-1, read as browsers do")
        << smallFile("\x80 caf\xE9", declaring("ISO-8859-1")) << QStringLiteral("€ café");
    QTest::newRow("declared UTF-8, one byte not UTF-8")
        << smallFile("Caf\xC3\xA9 \xE9", declaring("UTF-8")) << QStringLiteral("Café \uFFFD");
    QTest::newRow("declared with the short META")
        << smallFile("caf\xE9", "<meta charset='windows-1252'>\n") << QStringLiteral("café");
    QTest::newRow("declared, a name nobody knows")
        << smallFile("Caf\xC3\xA9", declaring("x-no-such-charset")) << QStringLiteral("Café");
    QTest::newRow("UTF-8 byte order mark")
        << "\xEF\xBB\xBF" + smallFile("Caf\xC3\xA9") << QStringLiteral("Café");
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : QString::fromUtf8(smallFile("Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"))) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    QTest::newRow("UTF-16 with its byte order mark") << utf16 << QStringLiteral("Café 日本");
    if (QStringDecoder("windows-1251").isValid())
        QTest::newRow("declared windows-1251")
            << smallFile("\xCF\xF0\xE8\xE2\xE5\xF2", declaring("windows-1251"))
            << QStringLiteral("Привет");
}

void TstBookmarkFile::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const bookmarks::ParsedFile parsed = bookmarks::parse(bytes);
    QCOMPARE(parsed.status, bookmarks::ParsedFile::Status::Ok);
    QCOMPARE(parsed.bookmarks, (Rows{{text, "https://x.example/", text, ""}}));
}

void TstBookmarkFile::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    const QByteArray browser = readAll(dataFile(QStringLiteral("browser-export.html")));
    QVERIFY(!browser.isEmpty());
    // The file cut off just after the first occurrence of `at`, or `back` bytes before it.
    auto cutAt = [&](const char* at, int back = 0) {
        const qsizetype i = browser.indexOf(at);
        return i < 0 ? QByteArray() : browser.left(i + qstrlen(at) - back);
    };
    QTest::newRow("cut in an icon") << cutAt("iVBORw0KGgo") << Status::Incomplete;
    QTest::newRow("cut in a link text") << cutAt(">Rock &#39;n") << Status::Incomplete;
    QTest::newRow("cut in a character") << cutAt("日本語", 2) << Status::Incomplete;
    QTest::newRow("cut after a nested list's end")
        << cutAt("            </DL><p>\r\n") << Status::Incomplete;
    QTest::newRow("cut before the last list end")
        << cutAt("Last at the top level</A>\r\n") << Status::Incomplete;
    QTest::newRow("cut in the last list end")
        << browser.left(browser.size() - 6) << Status::Incomplete;
    QTest::newRow("cut in the head") << cutAt("<TITLE>") << Status::NotBookmarkFile;
    QTest::newRow("no end tag for the list")
        << QByteArray("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><A HREF=\"https://"
                      "a.example/\">A</A>\n<!-- </DL> -->\n")
        << Status::Incomplete;

    QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x10", 24);
    QByteArray noise(4096, '\0');
    QRandomGenerator random(16);
    for (char& c : noise)
        c = char(random.bounded(256));
    QByteArray highBytes;
    for (int i = 0; i < 2000; ++i)
        highBytes.append(char(0x80 + i % 128));
    QTest::newRow("PNG") << png << Status::NotBookmarkFile;
    QTest::newRow("random bytes") << noise << Status::NotBookmarkFile;
    QTest::newRow("bookmark file with a NUL byte")
        << smallFile("ab").insert(60, '\0') << Status::NotBookmarkFile;
    QTest::newRow("high bytes, no NUL") << highBytes << Status::NotBookmarkFile;
    QTest::newRow("empty") << QByteArray() << Status::NotBookmarkFile;
    QTest::newRow("plain text") << QByteArray("Bookmarks:\nhttps://a.example/\n")
                                << Status::NotBookmarkFile;
    QTest::newRow("web page with links, no list")
        << QByteArray("<!DOCTYPE html>\n<html><body><p><a href=\"https://a.example/\">A</a>"
                      "</p></body></html>\n")
        << Status::NotBookmarkFile;
    QTest::newRow("list of links outside a list's items, no doctype")
        << QByteArray("<html><body><a href=\"https://a.example/\">A</a><dl><dt>term</dt>"
                      "<dd>text</dd></dl></body></html>\n")
        << Status::NotBookmarkFile;
}

void TstBookmarkFile::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    test::StoreFixture fx;
    QVERIFY(fx.isValid());
    const Rows before{{"Kept", "https://kept.example/", "", ""}};
    store(fx, before);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.html"));
    QVERIFY(writeFile(path, bytes));

    const ImportResult r = bookmarks::importFile(fx.db(), path);
    QCOMPARE(r.status, status);
    QCOMPARE(r.counts.added, 0);
    QCOMPARE(storedRows(fx.db()), before);
    const QString text = r.summary(QStringLiteral("in.html"));
    QVERIFY2(text.startsWith(QLatin1String("\"in.html\" ")), qPrintable(text));
    QVERIFY2(text.endsWith(QLatin1String("\nNothing was imported.")), qPrintable(text));
}

void TstBookmarkFile::unreadableAndTooLarge()
{
    test::StoreFixture fx;
    QVERIFY(fx.isValid());
    QTemporaryDir dir;

    ImportResult r = bookmarks::importFile(fx.db(), dir.filePath(QStringLiteral("none.html")));
    QCOMPARE(r.status, Status::Unreadable);
    QVERIFY2(r.summary(QStringLiteral("none.html"))
                 .startsWith(QLatin1String("Could not read \"none.html\": ")),
             qPrintable(r.summary(QStringLiteral("none.html"))));
    QCOMPARE(bookmarks::importFile(fx.db(), dir.path()).status, Status::Unreadable);

    const QByteArray bytes = smallFile("Limit");
    const QString path = dir.filePath(QStringLiteral("limit.html"));
    QVERIFY(writeFile(path, bytes));
    r = bookmarks::importFile(fx.db(), path, bytes.size() - 1);
    QCOMPARE(r.status, Status::TooLarge);
    QCOMPARE(r.summary(QStringLiteral("limit.html")),
             QStringLiteral("\"limit.html\" is larger than %1 bytes, too large for a bookmark "
                            "file.\nNothing was imported.")
                 .arg(bytes.size() - 1));
    QVERIFY(storedRows(fx.db()).isEmpty());
    r = bookmarks::importFile(fx.db(), path, bytes.size());
    QCOMPARE(r.status, Status::Ok);
    QCOMPARE(r.counts.added, 1);
}

void TstBookmarkFile::fittedToTheTable()
{
    test::StoreFixture fx;
    QVERIFY(fx.isValid());
    const QString smile = QStringLiteral("😀");
    const QString url255 = QStringLiteral("https://u.example/") + QString(237, QChar(0x00E9));
    const QString url256 = QStringLiteral("https://u.example/") + QString(238, QLatin1Char('x'));
    const QString unnamed = QStringLiteral("https://unnamed.example/") + QString(100, 'n');
    QVERIFY(url255.size() == 255 && url256.size() == 256);
    struct Link {
        QString href, text, dd;
    };
    const QList<Link> links{
        {"https://a.example/", QString(81, 'a'), QString(300, 'd')},
        // 81 characters, the 80th a surrogate pair: cut after the pair, not inside it.
        {"https://b.example/", QString(79, 'b') + smile + smile, ""},
        {url255, "Long address, kept whole", ""},
        {url256, "Too long an address", ""},
        {unnamed, "", ""},
        {"JavaScript:void(0)", "Upper-case bookmarklet", ""},
        {"  javascript:alert(1)", "Blank before", ""},
        {"java&#10;script:alert(2)", "Line break inside", ""},
        {"DATA:text/plain,x", "Upper-case data", ""},
        {"", "Empty address", ""},
        {" https://c.example/ ", "  Two\r\n   lines  ", ""},
        {"https://d.example/", QString(77, 'd') + QStringLiteral(" e f g h"), ""},
    };
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>" +
                      QString(41, 'c').toUtf8() + "</H3>\n<DL><p>\n";
    for (const Link& l : links) {
        html += "<DT><A HREF=\"" + l.href.toUtf8() + "\">" + l.text.toUtf8() + "</A>\n";
        if (!l.dd.isEmpty())
            html += "<DD>" + l.dd.toUtf8() + '\n';
    }
    html += "<DT><A>No address at all</A>\n</DL><p>\n</DL><p>\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.html"));
    QVERIFY(writeFile(path, html));

    const ImportResult r = bookmarks::importFile(fx.db(), path);
    QCOMPARE(r.status, Status::Ok);
    const QString c40(40, 'c');
    QCOMPARE(storedRows(fx.db()),
             sorted({
                 {QString(80, 'a'), "https://a.example/", c40, QString(255, 'd')},
                 {QString(79, 'b') + smile, "https://b.example/", c40, ""},
                 {"Long address, kept whole", url255, c40, ""},
                 {unnamed.left(80), unnamed, c40, ""},
                 {"Two lines", "https://c.example/", c40, ""},
                 // No blank left at the end of a cut.
                 {QString(77, 'd') + QStringLiteral(" e"), "https://d.example/", c40, ""},
             }));
    QCOMPARE(r.counts.added, 6);
    QCOMPARE(r.counts.shortened, 6); // every one: the category is 41 characters
    QCOMPARE(r.counts.addressTooLong, 1);
    QCOMPARE(r.counts.unsupported, 6);
    QCOMPARE(r.counts.alreadyStored, 0);
    QCOMPARE(r.summary(QStringLiteral("wide.html")),
             QStringLiteral("6 webmarks added from \"wide.html\".\n"
                            "6 links with a javascript:, data:, place: or no address: skipped.\n"
                            "1 address longer than 255 characters: skipped.\n"
                            "6 webmarks added with a name, category or notes cut to fit (80, "
                            "40 and 255 characters)."));
}

// More bookmarks than are read and stored at a time, each with a description just after it,
// in folders with folders inside.
void TstBookmarkFile::manyBookmarks()
{
    test::StoreFixture fx;
    QVERIFY(fx.isValid());
    QByteArray html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n";
    Rows expected;
    int n = 0;
    auto links = [&](int count, const QString& category) {
        for (int i = 0; i < count; ++i, ++n) {
            const QString k = QString::number(n);
            html += "<DT><A HREF=\"https://b" + k.toUtf8() +
                    ".example/\" ICON=\"data:image/png;"
                    "base64,AAAA\">Bookmark " +
                    k.toUtf8() + "</A>\n<DD>Note " + k.toUtf8() + '\n';
            expected.append(
                {"Bookmark " + k, "https://b" + k + ".example/", category, "Note " + k});
        }
    };
    for (int f = 0; f < 7; ++f) {
        const QByteArray k = QByteArray::number(f);
        html += "<DT><H3>Folder " + k + "</H3>\n<DD>About the folder\n<DL><p>\n";
        links(350, "Folder " + k);
        html += "<DT><H3>Inner " + k + "</H3>\n<DL><p>\n";
        links(100, "Inner " + k);
        html += "</DL><p>\n";
        links(1, "Folder " + k);
        html += "</DL><p>\n";
    }
    links(1, QString());
    html += "</DL><p>\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.html"));
    QVERIFY(writeFile(path, html));

    const ImportResult r = bookmarks::importFile(fx.db(), path);
    QCOMPARE(r.status, Status::Ok);
    QCOMPARE(r.counts.added, 7 * 451 + 1);
    QCOMPARE(storedRows(fx.db()), sorted(expected));
}

void TstBookmarkFile::storeFailsHalfway()
{
    test::StoreFixture fx;
    QVERIFY(fx.isValid());
    const Rows before{{"Kept", "https://kept.example/", "", ""}};
    store(fx, before);
    // The store refuses one row in the middle of the file.
    fx.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON webmarks "
                           "WHEN NEW.Name = 'FTP archive' "
                           "BEGIN SELECT RAISE(ABORT, 'no FTP here'); END"));
    const ImportResult r =
        bookmarks::importFile(fx.db(), dataFile(QStringLiteral("browser-export.html")));
    QCOMPARE(r.status, Status::StoreFailed);
    QCOMPARE(r.summary(QString()), QStringLiteral("The webmarks could not be stored: no FTP here\n"
                                                  "Nothing was imported."));
    QCOMPARE(storedRows(fx.db()), before);
    // The connection is usable again: no transaction was left open.
    fx.exec(QStringLiteral("DROP TRIGGER refuse"));
    QCOMPARE(bookmarks::importFile(fx.db(), dataFile(QStringLiteral("browser-export.html")))
                 .counts.added,
             10);
}

void TstBookmarkFile::buttons()
{
    Session s;
    QVERIFY(s.start());
    QToolButton* importBtn = s.page->WmBtnImport;
    QToolButton* exportBtn = s.page->WmBtnExport;
    QVERIFY(importBtn->isEnabled());
    QVERIFY(exportBtn->isEnabled());
    Dataset* table = s.s->dm->WebMarksTbl;
    QCOMPARE(table->rowCount(), 0);
    test::MessageRecorder boxes;
    QString chosen;
    QStringList asked;
    BookmarkFileDialogs::instance().openFile = [&](QWidget*, const QString&, const QString& dir) {
        asked << dir;
        return chosen;
    };
    BookmarkFileDialogs::instance().saveFile = [&](QWidget*, const QString&,
                                                   const QString& proposed) {
        asked << proposed;
        return chosen;
    };

    // Cancelled: nothing said, nothing added.
    QTest::mouseClick(importBtn, Qt::LeftButton);
    QCOMPARE(asked, QStringList{QDir::homePath()});
    QVERIFY(boxes.boxes().isEmpty());

    chosen = dataFile(QStringLiteral("browser-export.html"));
    QTest::mouseClick(importBtn, Qt::LeftButton);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].kind, msg::Kind::Information);
    QCOMPARE(boxes.texts()[0],
             (ImportResult{Status::Ok, {}, {10, 1, 3, 0, 0}}.summary("browser-export.html")));
    // The tab's table shows the new rows at once.
    QCOMPARE(table->rowCount(), 10);

    QTemporaryDir dir;
    chosen = dir.filePath(QStringLiteral("saved.html"));
    boxes.clear();
    QTest::mouseClick(exportBtn, Qt::LeftButton);
    // The dialog proposes a name in the folder last used.
    QCOMPARE(asked.last(), QFileInfo(dataFile(QStringLiteral("x"))).absolutePath() +
                               QStringLiteral("/bookmarks.html"));
    QCOMPARE(boxes.texts(), QStringList{"10 webmarks written to \"saved.html\"."});
    const bookmarks::ParsedFile saved = bookmarks::parse(readAll(chosen));
    QCOMPARE(saved.status, bookmarks::ParsedFile::Status::Ok);
    QCOMPARE(sorted(saved.bookmarks), browserRows());

    chosen = dir.filePath(QStringLiteral("no-such-folder/saved.html"));
    boxes.clear();
    QTest::mouseClick(exportBtn, Qt::LeftButton);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].kind, msg::Kind::Error);
    QVERIFY2(boxes.texts()[0].startsWith("Could not write \"saved.html\": "),
             qPrintable(boxes.texts()[0]));

    // One byte over the limit, without writing 100 MB: a file with a hole.
    chosen = dir.filePath(QStringLiteral("huge.html"));
    {
        QFile huge(chosen);
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(bookmarks::MaxFileBytes + 1));
    }
    boxes.clear();
    QTest::mouseClick(importBtn, Qt::LeftButton);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].kind, msg::Kind::Error);
    QCOMPARE(boxes.texts()[0], QStringLiteral("\"huge.html\" is larger than 100 MB, too large "
                                              "for a bookmark file.\nNothing was imported."));

    chosen = dir.filePath(QStringLiteral("page.html"));
    QVERIFY(writeFile(chosen, "<html><body><p>Hello</p></body></html>"));
    boxes.clear();
    QTest::mouseClick(importBtn, Qt::LeftButton);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].kind, msg::Kind::Error);
    QCOMPARE(boxes.texts()[0],
             QStringLiteral("\"page.html\" is not a browser bookmark file (bookmarks exported "
                            "as HTML).\nNothing was imported."));
    QCOMPARE(table->rowCount(), 10);
}

void TstBookmarkFile::fuzzFindings_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(dataFile(QStringLiteral("fuzz")));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    if (files.isEmpty())
        QTest::newRow("none") << QString();
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << dir.filePath(f);
}

// Inputs the fuzzer found: read without a crash, and what is read is written back and read
// again unchanged.
void TstBookmarkFile::fuzzFindings()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no fuzz findings kept");
    const bookmarks::ParsedFile parsed = bookmarks::parse(readAll(path));
    bookmarks::ImportCounts counts;
    const Rows fitted = bookmarks::fitToTable(parsed.bookmarks, counts);
    const bookmarks::ParsedFile again = bookmarks::parse(bookmarks::toHtml(fitted));
    QCOMPARE(again.status, bookmarks::ParsedFile::Status::Ok);
    QCOMPARE(sorted(again.bookmarks), sorted(fitted));
}

QTEST_MAIN(TstBookmarkFile)
#include "tst_bookmarkfile.moc"
