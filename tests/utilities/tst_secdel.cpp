// The Secure File Delete window: its progress texts, the status box and Cancel while a wipe
// runs, refusing links and special files, errors, and its messages.
#include "core/wipefile.h"
#include "messagerecorder.h"
#include "utilities/secdelform.h"

#include <cerrno>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

using namespace vumo;

namespace
{

// What files hold before a wipe: a byte that is never filler.
constexpr char Original = char(0xf0);

// A failing QVERIFY or QCOMPARE returns from this helper only, so the calling test records the
// failure and carries on, and its later checks on the file then fail as well.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads the same as an empty file, so tests that must know a file is
// gone use QFile::exists instead.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether every byte is filler, 10 to 129.
bool allFiller(const QByteArray& bytes)
{
    // Each byte is compared as unsigned, so bytes above 127 count as 128 to 255; an empty array
    // passes.
    for (char c : bytes)
        if (quint8(c) < 10 || quint8(c) > 129)
            return false;
    return true;
}

// Counts the paint events a widget gets while the window is wiping.
class PaintCounter : public QObject
{
public:
    // Counting starts once the filter is installed on the watched widget; the form pointer must
    // outlive this counter.
    PaintCounter(TSecDelForm* form, QWidget* watched) : m_form(form)
    {
        watched->installEventFilter(this);
    }
    int whileBusy = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Returning false passes every event on to the widget, paints included, so counting never
        // changes what is drawn.
        if (e->type() == QEvent::Paint && m_form->busy())
            ++whileBusy;
        return false;
    }

private:
    TSecDelForm* m_form;
};

// Lets more than the window's status interval pass, so its next progress step is one that
// takes input and shows the newest text.
void outlastStatusInterval()
{
    // The 5 ms margin makes sure the interval has really passed. Called from onStatus, this also
    // holds up the wipe, because the hook runs inside the wipe that the click started.
    QThread::msleep(TSecDelForm::StatusInterval + 5);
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
    void statusMovesWhileWiping();
    void cancelByInputWhileWiping();

private:
    // One temporary folder serves every test function and data row; file names differ per test or
    // carry the row's kind so they never collide, and the folder goes away with the test object.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.path() + '/' + name; }
};

// The hard-link row expects a count of 2 because the wiped name and the target are two names of
// one file; fifo and folder rows share one text since neither is a regular file.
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
    // target holds the data and name is what gets wiped, so each later check that target still
    // holds content shows the refusal left the data behind the other name untouched.
    const QString target = path("precious-" + kind);
    const QString name = path("name-" + kind);
    const QByteArray content("data under another name");
    writeFile(target, content);
    // The POSIX calls need the names in the local file-system encoding rather than as QString.
    const QByteArray t = QFile::encodeName(target), n = QFile::encodeName(name);
    // For the folder row the target is still written but nothing links to it; the folder itself is
    // the refused name.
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
    // The error text is the wiped name, a CR LF, then the reason; the whole text is printed if the
    // check fails.
    QVERIFY2(o.error.startsWith(name + "\r\n") && o.error.contains(says), qPrintable(o.error));
    QCOMPARE(readFile(target), content);
    // exists() follows a symbolic link to its target while isSymLink() looks at the link itself,
    // so either way the name must still be in place.
    QVERIFY(QFileInfo(name).exists() || QFileInfo(name).isSymLink());

    // The window says so in a warning and is ready for the next file.
    TSecDelForm form;
    // Replacing the file dialog with a lambda makes the click start the wipe at once on this name,
    // with no dialog shown.
    form.openDialog = [&](QWidget*, const QString&) { return name; };
    test::MessageRecorder boxes;
    form.BtnChooseFile->click();
    QCOMPARE(boxes.texts(), QStringList{o.error});
    QCOMPARE(int(boxes.boxes().first().kind), int(msg::Kind::Warning));
    QCOMPARE(readFile(target), content);
    // Choose enabled and Cancel disabled: the refusal left the window idle.
    QVERIFY(form.BtnChooseFile->isEnabled());
    QVERIFY(!form.BtnCancel->isEnabled());
}

void TstSecDel::missingFile()
{
    const QString file = path("never-there.txt");
    const WipeOutcome o = wipeFile(file, 2);
    QCOMPARE(int(o.result), int(WipeResult::Failed));
    // A missing file is a failure, not a refusal: the text is the name, CR LF and the system's
    // text for ENOENT.
    QCOMPARE(o.error, file + "\r\n" + qt_error_string(ENOENT));

    TSecDelForm form;
    form.openDialog = [&](QWidget*, const QString&) { return file; };
    test::MessageRecorder boxes;
    form.BtnChooseFile->click();
    QCOMPARE(boxes.texts(), QStringList{o.error});
    QCOMPARE(boxes.boxes().first().title, msg::applicationTitle());
    QCOMPARE(int(boxes.boxes().first().kind), int(msg::Kind::Error));
    // Both labels end empty, so nothing of the failed attempt stays on show.
    QCOMPARE(form.LblFileName->text(), QString());
    QCOMPARE(form.LblStatusDisplay->text(), QString());
}

void TstSecDel::dialogProgress_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("passes");
    QTest::addColumn<QStringList>("texts");
    const QString deleting = "  Deleting ...";
    // One text per whole K per pass and none for a partial K: 3000 bytes is 2048 plus 952, so each
    // of 2 passes shows 1 K and 2 K, while 1023 bytes never reaches 1 K and even 50 passes show
    // only "Deleting".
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
    // The hook runs during the wipe, so it sees the file label before it is cleared and checks
    // Cancel is enabled at every step.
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
    // Success ends in exactly one message naming the file; the window stays open with its labels
    // cleared and Cancel disabled.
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
    // 200 whole K plus a 17-byte tail, so each full pass gives 200 status texts.
    const int length = 200 * 1024 + 17;
    writeFile(file, QByteArray(length, Original));
    TSecDelForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.openDialog = [&](QWidget*, const QString&) { return file; };
    // A step in pass 3, reached only after passes 1 and 2 have each written the whole file.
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
    // The "Deleting" text, 200 steps in each of passes 1 and 2, and 5 in pass 3: 406 in all, none
    // after the cancel.
    QCOMPARE(shown.size(), 1 + 2 * 200 + 5);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(form.LblStatusDisplay->text(), stop);
    QCOMPARE(form.LblFileName->text(), "  " + file);
    QVERIFY(!form.BtnCancel->isEnabled());
    QVERIFY(form.BtnChooseFile->isEnabled());
    // Left in place, no longer than before, and filler throughout after two whole passes.
    const QByteArray left = readFile(file);
    QCOMPARE(left.size(), length);
    // The two whole passes covered the 17-byte tail too, so every byte is filler.
    QVERIFY(allFiller(left));
    // Escape cancels only a running wipe; when idle it closes the window.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

void TstSecDel::statusMovesWhileWiping()
{
    const QString file = path("moving.bin");
    writeFile(file, QByteArray(64 * 1024, Original));
    TSecDelForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SpinEdit->setValue(3);
    form.openDialog = [&](QWidget*, const QString&) { return file; };
    // Counts paints of the status label only, and only while the window reports busy.
    const PaintCounter paints(&form, form.LblStatusDisplay);
    QStringList boxTexts; // what the status box held at each step, changes only
    form.onStatus = [&](const QString& text) {
        // The label is read rather than text because it can lag behind the newest text, so only
        // what it really showed is kept.
        const QString box = form.LblStatusDisplay->text();
        if (boxTexts.isEmpty() || boxTexts.last() != box)
            boxTexts << box;
        // Sleeping at the 8 K step of each pass makes the next step update the label in every one
        // of the three passes.
        if (text.endsWith(",   8 K   processed"))
            outlastStatusInterval();
    };
    test::MessageRecorder boxes;
    form.BtnChooseFile->click();
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY(!QFile::exists(file));

    // The box followed the wipe through every pass, forwards only, and was painted as it went.
    const QRegularExpression progress("^  Pass (\\d),   (\\d+) K   processed$");
    QList<int> passes;
    qint64 last = 0;
    for (const QString& box : boxTexts) {
        const auto m = progress.match(box);
        if (!m.hasMatch())
            continue;
        // Pass and K make one rising key: pass 2 at 8 K is 2008, pass 3 at 9 K is 3009; K stays
        // below 1000 for a 64 K file, so the pass always decides the order.
        const qint64 at = m.captured(1).toInt() * 1000 + m.captured(2).toInt();
        QVERIFY2(at > last, qPrintable(boxTexts.join('|')));
        last = at;
        if (!passes.contains(m.captured(1).toInt()))
            passes << m.captured(1).toInt();
    }
    QCOMPARE(passes, QList<int>({1, 2, 3}));
    // At least one paint per pass while busy: the label was redrawn during the wipe, not only at
    // its end.
    QVERIFY2(paints.whileBusy >= 3, qPrintable(QString::number(paints.whileBusy)));
}

void TstSecDel::cancelByInputWhileWiping()
{
    // Cancel as a timer delivers it: only a whole round of the event loop does, as it does the
    // user's click from the window system.
    const QString file = path("input.bin");
    const int length = 64 * 1024;
    // Pass 1 finishes before the cancel arrives, so every byte is filler afterwards even though
    // pass 2 stops partway.
    writeFile(file, QByteArray(length, Original));
    TSecDelForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SpinEdit->setValue(3);
    form.openDialog = [&](QWidget*, const QString&) { return file; };
    QStringList shown;
    form.onStatus = [&](const QString& text) {
        shown << text;
        if (text == "  Pass 2,   8 K   processed") {
            // The timer fires only when the wipe lets the event loop run a whole round; the sleep
            // that follows makes the next step one that does.
            QTimer::singleShot(1, form.BtnCancel, &QPushButton::click);
            outlastStatusInterval();
        }
    };
    test::MessageRecorder boxes;
    form.BtnChooseFile->click();
    QCOMPARE(boxes.texts(), QStringList());
    // The cancel lands in pass 2, at or after its 8 K step, and no later text is shown.
    QVERIFY2(shown.last().startsWith("  Pass 2,"), qPrintable(shown.last()));
    QCOMPARE(form.LblStatusDisplay->text(), shown.last());
    QVERIFY(!form.BtnCancel->isEnabled());
    QVERIFY(form.BtnChooseFile->isEnabled());
    const QByteArray left = readFile(file);
    QCOMPARE(left.size(), length);
    QVERIFY(allFiller(left));
}

// QTEST_MAIN builds a QApplication, which the widgets under test need.
QTEST_MAIN(TstSecDel)
#include "tst_secdel.moc"
