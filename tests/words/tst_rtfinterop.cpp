// RTF written by other programs keeps its structure through Vumo Words: tables (rows,
// columns, merged cells, column widths, nesting), pictures and their sizes, heading levels,
// links and paragraph spacing. Each fixture of tests/data/rtf was written by LibreOffice or
// pandoc (tests/interop/make-fixtures.sh), and its NAME.expected.json is the structure
// LibreOffice itself shows for it. Lengths are pixels at 96 per inch (twips / 15); widths
// and picture sizes may differ by 2 %, spacing by one twip (rtfstructure.h).
#include "rtfstructure.h"
#include "words/rtf.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace vumo;
using vumo::rtftest::compareStructures;
using vumo::rtftest::structureOf;

class TestRtfInterop : public QObject
{
    Q_OBJECT

private:
    static QByteArray fixture(const QString& name)
    {
        QFile f(QStringLiteral(VUMO_TEST_DATA "/rtf/") + name + QStringLiteral(".rtf"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The structure LibreOffice shows for the fixture.
    static QJsonObject expected(const QString& name)
    {
        QFile f(QStringLiteral(VUMO_TEST_DATA "/rtf/") + name + QStringLiteral(".expected.json"));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                           : QJsonObject();
    }

    // pandoc's JSON of the RTF bytes, or an empty object when pandoc fails on them.
    static QJsonObject pandocRead(const QString& pandoc, const QByteArray& rtf)
    {
        QProcess p;
        p.start(pandoc, {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"),
                         QStringLiteral("json")});
        if (!p.waitForStarted(-1))
            return {};
        p.write(rtf);
        p.closeWriteChannel();
        p.waitForFinished(-1);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return {};
        return rtftest::pandocStructure(QJsonDocument::fromJson(p.readAllStandardOutput()));
    }

private Q_SLOTS:
    void fixtures_data();
    void readShowsWhatLibreOfficeShows_data() { fixtures_data(); }
    void readShowsWhatLibreOfficeShows();
    void savingKeepsStructure_data() { fixtures_data(); }
    void savingKeepsStructure();
    void pandocReadsSavedCopyAsOriginal_data() { fixtures_data(); }
    void pandocReadsSavedCopyAsOriginal();
};

void TestRtfInterop::fixtures_data()
{
    QTest::addColumn<QString>("name");
    // Merged cells across and down, column widths, a table inside a cell.
    QTest::newRow("LibreOffice tables") << QStringLiteral("libreoffice-tables");
    // A PNG at its own size and a JPEG scaled up.
    QTest::newRow("LibreOffice pictures") << QStringLiteral("libreoffice-pictures");
    // Heading 1 and 2, space before and after, two links.
    QTest::newRow("LibreOffice headings") << QStringLiteral("libreoffice-headings");
    // A table, pictures, headings and a link as pandoc writes them.
    QTest::newRow("pandoc") << QStringLiteral("pandoc-interop");
}

void TestRtfInterop::readShowsWhatLibreOfficeShows()
{
    QFETCH(QString, name);
    const QByteArray rtf = fixture(name);
    QVERIFY(!rtf.isEmpty());
    const QJsonObject libreOffice = expected(name);
    QVERIFY(!libreOffice.isEmpty());

    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    const QStringList diffs =
        compareStructures(libreOffice, structureOf(&doc), rtftest::structureAspects());
    QVERIFY2(diffs.isEmpty(), qPrintable(QStringLiteral("LibreOffice against Vumo: ") +
                                         diffs.join(QStringLiteral("; "))));
}

void TestRtfInterop::savingKeepsStructure()
{
    QFETCH(QString, name);
    QTextDocument doc;
    QVERIFY(rtf::read(fixture(name), &doc));
    const QByteArray saved = rtf::write(&doc);
    QTextDocument back;
    QVERIFY(rtf::read(saved, &back));
    const QStringList diffs =
        compareStructures(structureOf(&doc), structureOf(&back), rtftest::structureAspects());
    QVERIFY2(diffs.isEmpty(), qPrintable(QStringLiteral("read against saved and read again: ") +
                                         diffs.join(QStringLiteral("; "))));
}

void TestRtfInterop::pandocReadsSavedCopyAsOriginal()
{
    QFETCH(QString, name);
    const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
    if (pandoc.isEmpty())
        QSKIP("pandoc is not installed");
    const QByteArray rtf = fixture(name);
    QTextDocument doc;
    QVERIFY(rtf::read(rtf, &doc));
    const QJsonObject original = pandocRead(pandoc, rtf);
    const QJsonObject saved = pandocRead(pandoc, rtf::write(&doc));
    QVERIFY(!original.isEmpty());
    QVERIFY2(!saved.isEmpty(), "pandoc cannot read the saved copy");
    // Where pandoc misreads the original (it skips LibreOffice's pictures, for one), the saved
    // copy may instead show pandoc what LibreOffice sees in the original.
    const QJsonObject libreOffice = rtftest::pandocView(expected(name));
    QStringList diffs;
    for (const QString& aspect : rtftest::pandocAspects()) {
        const QStringList d = compareStructures(original, saved, {aspect});
        if (!d.isEmpty() && !compareStructures(libreOffice, saved, {aspect}).isEmpty())
            diffs += d;
    }
    QVERIFY2(diffs.isEmpty(), qPrintable(QStringLiteral("pandoc, original against saved: ") +
                                         diffs.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestRtfInterop)
#include "tst_rtfinterop.moc"
