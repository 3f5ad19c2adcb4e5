// The Secure File Delete window: its progress texts, Cancel, refusing links and special files,
// errors, and its messages.
#include "core/wipefile.h"
#include "messagerecorder.h"
#include "utilities/secdelform.h"

#include <cerrno>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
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

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether every byte is filler, 10 to 129.
bool allFiller(const QByteArray& bytes)
{
    for (char c : bytes)
        if (quint8(c) < 10 || quint8(c) > 129)
            return false;
    return true;
}

} // namespace

class TstSecDel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusesOtherNames_data();
    void refusesOtherNames();
    void missingFile();
    void dialogProgress_data();
    void dialogProgress();
    void dialogCancel();

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.path() + '/' + name; }
};

void TstSecDel::refusesOtherNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("symbolic link") << "symlink"
                                   << "is a symbolic link";
    QTest::newRow("hard link") << "hardlink"
                               << "has 2 names (hard links)";
    QTest::newRow("fifo") << "fifo"
                          << "is not a regular file";
    QTest::newRow("folder") << "folder"
                            << "is not a regular file";
}

void TstSecDel::refusesOtherNames()
{
    QFETCH(QString, kind);
    QFETCH(QString, says);
    const QString target = path("precious-" + kind);
    const QString name = path("name-" + kind);
    const QByteArray content("data under another name");
    writeFile(target, content);
    const QByteArray t = QFile::encodeName(target), n = QFile::encodeName(name);
    if (kind == "symlink")
        QCOMPARE(::symlink(t.constData(), n.constData()), 0);
    else if (kind == "hardlink")
        QCOMPARE(::link(t.constData(), n.constData()), 0);
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(n.constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(name));

    const WipeOutcome o = wipeFile(name, 3);
    QCOMPARE(int(o.result), int(WipeResult::Refused));
    QVERIFY2(o.error.startsWith(name + "\r\n") && o.error.contains(says), qPrintable(o.error));
    QCOMPARE(readFile(target), content);
    QVERIFY(QFileInfo(name).exists() || QFileInfo(name).isSymLink());

    // The window says so in a warning and is ready for the next file.
    TSecDelForm form;
    form.openDialog = [&](QWidget*, const QString&) { return name; };
    test::MessageRecorder boxes;
    form.BtnChooseFile->click();
    QCOMPARE(boxes.texts(), QStringList{o.error});
    QCOMPARE(int(boxes.boxes().first().kind), int(msg::Kind::Warning));
    QCOMPARE(readFile(target), content);
    QVERIFY(form.BtnChooseFile->isEnabled());
    QVERIFY(!form.BtnCancel->isEnabled());
}

void TstSecDel::missingFile()
{
    const QString file = path("never-there.txt");
    const WipeOutcome o = wipeFile(file, 2);
    QCOMPARE(int(o.result), int(WipeResult::Failed));
    QCOMPARE(o.error, file + "\r\n" + qt_error_string(ENOENT));

    TSecDelForm form;
    form.openDialog = [&](QWidget*, const QString&) { return file; };
    test::MessageRecorder boxes;
    form.BtnChooseFile->click();
    QCOMPARE(boxes.texts(), QStringList{o.error});
    QCOMPARE(boxes.boxes().first().title, msg::applicationTitle());
    QCOMPARE(int(boxes.boxes().first().kind), int(msg::Kind::Error));
    QCOMPARE(form.LblFileName->text(), QString());
    QCOMPARE(form.LblStatusDisplay->text(), QString());
}

void TstSecDel::dialogProgress_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("passes");
    QTest::addColumn<QStringList>("texts");
    const QString deleting = "  Deleting ...";
    auto at = [](int pass, int k) {
        return QString("  Pass %1,   %2 K   processed").arg(pass).arg(k);
    };
    QTest::newRow("3000 bytes, 2 passes")
        << 3000 << 2 << QStringList{deleting, at(1, 1), at(1, 2), at(2, 1), at(2, 2)};
    QTest::newRow("2048 bytes, 1 pass") << 2048 << 1 << QStringList{deleting, at(1, 1), at(1, 2)};
    QTest::newRow("empty file, 3 passes") << 0 << 3 << QStringList{deleting};
    QTest::newRow("1023 bytes, 50 passes") << 1023 << 50 << QStringList{deleting};
}

void TstSecDel::dialogProgress()
{
    QFETCH(int, size);
    QFETCH(int, passes);
    QFETCH(QStringList, texts);
    const QString file = path("progress.txt");
    writeFile(file, QByteArray(size, Original));

    TSecDelForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QString("  Secure File Delete"));
    QCOMPARE(form.SpinEdit->value(), 10);
    QCOMPARE(form.SpinEdit->minimum(), 1);
    QCOMPARE(form.SpinEdit->maximum(), 50);
    QVERIFY(!form.BtnCancel->isEnabled());
    form.SpinEdit->setValue(passes);
    QString title;
    form.openDialog = [&](QWidget*, const QString& t) {
        title = t;
        return file;
    };
    QStringList shown;
    QString fileBox;
    form.onStatus = [&](const QString& text) {
        shown << text;
        fileBox = form.LblFileName->text();
        QVERIFY(form.BtnCancel->isEnabled());
    };
    test::MessageRecorder boxes;
    form.BtnChooseFile->click();
    QCOMPARE(title, QString("  Select file to Securely Delete"));
    QCOMPARE(shown, texts);
    QCOMPARE(fileBox, "  " + file);
    QCOMPARE(boxes.texts(), QStringList{"The file\r\n" + file + "\r\nhas been Securely Deleted !"});
    QVERIFY(!QFile::exists(file));
    QCOMPARE(form.LblFileName->text(), QString());
    QCOMPARE(form.LblStatusDisplay->text(), QString());
    QVERIFY(!form.BtnCancel->isEnabled());
    QVERIFY(form.isVisible());
}

void TstSecDel::dialogCancel()
{
    const QString file = path("cancelled.bin");
    const int length = 200 * 1024 + 17;
    writeFile(file, QByteArray(length, Original));
    TSecDelForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.openDialog = [&](QWidget*, const QString&) { return file; };
    const QString stop = "  Pass 3,   5 K   processed";
    QStringList shown;
    form.onStatus = [&](const QString& text) {
        shown << text;
        // A click waiting in the queue, as the user's would be: the wipe lets it run.
        if (text == stop)
            QMetaObject::invokeMethod(form.BtnCancel, "click", Qt::QueuedConnection);
    };
    test::MessageRecorder boxes;
    form.BtnChooseFile->click();
    // It stopped at once: nothing was written or shown after the cancel.
    QCOMPARE(shown.last(), stop);
    QCOMPARE(shown.size(), 1 + 2 * 200 + 5);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(form.LblStatusDisplay->text(), stop);
    QCOMPARE(form.LblFileName->text(), "  " + file);
    QVERIFY(!form.BtnCancel->isEnabled());
    QVERIFY(form.BtnChooseFile->isEnabled());
    // Left in place, no longer than before, and filler throughout after two whole passes.
    const QByteArray left = readFile(file);
    QCOMPARE(left.size(), length);
    QVERIFY(allFiller(left));
    // Escape cancels only a running wipe; when idle it closes the window.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

QTEST_MAIN(TstSecDel)
#include "tst_secdel.moc"
