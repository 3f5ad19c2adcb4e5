// libFuzzer target for reading browser bookmark files: any bytes must read without a crash,
// a hang or unbounded memory; what is read, fitted to the table, must be written back and
// read again unchanged, within the field widths. Build and run with
// tests/fuzz/run_bookmarks.sh.
#include "core/schema.h"
#include "webmarks/bookmarkfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <tuple>

using namespace vumo::bookmarks;

namespace
{

QList<Bookmark> sorted(QList<Bookmark> list)
{
    std::sort(list.begin(), list.end(), [](const Bookmark& a, const Bookmark& b) {
        return std::tie(a.category, a.name, a.url, a.notes) <
               std::tie(b.category, b.name, b.url, b.notes);
    });
    return list;
}

qsizetype characters(const QString& s)
{
    return s.toUcs4().size();
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bookmark fuzzer: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const vumo::TableDef& table = vumo::Schema::table(QStringLiteral("webmarks"));
    const ParsedFile parsed =
        parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    ImportCounts counts;
    const QList<Bookmark> fitted = fitToTable(parsed.bookmarks, counts);
    if (fitted.size() + counts.unsupported + counts.addressTooLong != parsed.bookmarks.size())
        fail("a bookmark was lost without being counted");
    for (const Bookmark& b : fitted) {
        if (characters(b.name) > table.field(QStringLiteral("Name"))->size ||
            characters(b.url) > table.field(QStringLiteral("URL"))->size ||
            characters(b.category) > table.field(QStringLiteral("Category"))->size ||
            characters(b.notes) > table.field(QStringLiteral("Notes"))->size)
            fail("a text is wider than its field");
        if (b.url.isEmpty() || b.name.isEmpty())
            fail("an empty address or name");
    }
    const ParsedFile again = parse(toHtml(fitted));
    if (again.status != ParsedFile::Status::Ok)
        fail("an exported file does not read back");
    if (sorted(again.bookmarks) != sorted(fitted))
        fail("an exported file reads back different");
    return 0;
}
