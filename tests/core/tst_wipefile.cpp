// Secure deletion: the filler and where it goes (in place, the whole length, every pass), the
// progress the engine reports, and deleting with or without passes.
#include "core/wipefile.h"

#include <fcntl.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace vumo;

namespace
{

// What files hold before a wipe: a byte that is never filler.
constexpr char Original = char(0xf0);

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Whether every byte is filler, 10 to 129.
bool allFiller(const QByteArray& bytes)
{
    for (char c : bytes)
        if (quint8(c) < 10 || quint8(c) > 129)
            return false;
    return true;
}

QByteArray readFd(int fd, qint64 size)
{
    QByteArray out(size, '\0');
    const ssize_t n = ::pread(fd, out.data(), size_t(size), 0);
    out.resize(n < 0 ? 0 : n);
    return out;
}

} // namespace

class TstWipeFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fillerIsEvenlySpread();
    void overwritesInPlace();
    void wipeFileDeletes_data();
    void wipeFileDeletes();

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.path() + '/' + name; }
};

void TstWipeFile::fillerIsEvenlySpread()
{
    // Every value from 10 to 129 comes up about equally often, and nothing else does.
    QByteArray bytes(1200000, '\0');
    WipeFiller::fromClock().fill(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    QList<int> counts(256, 0);
    for (char c : bytes)
        ++counts[quint8(c)];
    for (int v = 0; v < 256; ++v) {
        if (v < 10 || v > 129)
            QCOMPARE(counts[v], 0);
        else // expected 10000 each; 20 standard deviations is 2000
            QVERIFY2(counts[v] > 8000 && counts[v] < 12000,
                     qPrintable(QString("%1: %2").arg(v).arg(counts[v])));
    }
    // Two wipes seeded at different times write different filler.
    QByteArray again(64, '\0');
    QByteArray other(64, '\0');
    WipeFiller(1).fill(reinterpret_cast<unsigned char*>(again.data()), 64);
    WipeFiller(2).fill(reinterpret_cast<unsigned char*>(other.data()), 64);
    QVERIFY(again != other);
}

void TstWipeFile::overwritesInPlace()
{
    // 2.5 MB: more than the write buffer, so a pass takes several writes.
    const QString file = path("inplace.bin");
    const qint64 length = 2500 * 1024 + 300;
    writeFile(file, QByteArray(length, Original));
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    QVERIFY(fd >= 0);

    QList<QPair<int, qint64>> calls;
    bool seen = false;
    const WipeOutcome o = wipeFile(file, 3, [&](int pass, std::int64_t k) {
        calls << qMakePair(pass, qint64(k));
        struct stat now = {};
        ::stat(QFile::encodeName(file).constData(), &now);
        // Never truncated, never another file: the same inode at its full length throughout.
        if (now.st_ino != before.st_ino || now.st_size != length)
            return false;
        if (pass == 2 && k == 1) {
            // Pass 1 has overwritten every byte with filler.
            seen = allFiller(readFd(fd, length));
        }
        return true;
    });
    QCOMPARE(int(o.result), int(WipeResult::Deleted));
    QVERIFY(seen);
    QCOMPARE(calls.size(), 3 * 2500);
    QCOMPARE(calls.first(), qMakePair(1, qint64(1)));
    QCOMPARE(calls[2499], qMakePair(1, qint64(2500)));
    QCOMPARE(calls.last(), qMakePair(3, qint64(2500)));
    QVERIFY(!QFile::exists(file));
    // What the last pass left on the disk, read through a descriptor held open across the
    // deletion: filler over the whole length.
    struct stat after = {};
    QCOMPARE(::fstat(fd, &after), 0);
    QCOMPARE(qint64(after.st_size), length);
    QVERIFY(allFiller(readFd(fd, length)));
    ::close(fd);
}

void TstWipeFile::wipeFileDeletes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("passes");
    QTest::newRow("seven passes") << 5000 << 7;
    QTest::newRow("no passes") << 5000 << 0;
    QTest::newRow("empty file") << 0 << 3;
}

void TstWipeFile::wipeFileDeletes()
{
    QFETCH(int, size);
    QFETCH(int, passes);
    const QString file = path("seven.tmp");
    writeFile(file, QByteArray(size, Original));
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    QString error;
    QVERIFY(WipeFile(file, passes, &error));
    QCOMPARE(error, QString());
    QVERIFY(!QFile::exists(file));
    const QByteArray left = readFd(fd, size);
    ::close(fd);
    QCOMPARE(left.size(), size);
    // With no pass the file is only deleted.
    QCOMPARE(allFiller(left), passes > 0 || size == 0);
}

QTEST_MAIN(TstWipeFile)
#include "tst_wipefile.moc"
