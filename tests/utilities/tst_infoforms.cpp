// The computer-information windows on fixture roots: the system window's fields and
// display-only boxes, the memory window and its Refresh, the drive buttons and the space
// fields (also when the space query never answers), and the video texts on a known screen.
// (The Reference page's buttons and tray items that open them are tested with the
// Utilities windows' in tst_loan.)
#include "utilities/infoforms.h"
#include "utilities/simplepie.h"

#include <atomic>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <thread>

using namespace vumo;

namespace
{

// Appends path to root rather than joining them, so root "/tmp/x" and "/proc/cpuinfo" give
// "/tmp/x/proc/cpuinfo"; parent folders are made first. A failed open fails the test, but QVERIFY
// returns only from this helper, not from its caller.
void writeFile(const QString& root, const QString& path, const QByteArray& text)
{
    const QString full = root + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Returns a "<missing name>" marker that no expected text matches, so a renamed label fails the
// comparison and shows its name instead of crashing.
QString text(QWidget* w, const char* name)
{
    auto* l = w->findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Returns -1 for a missing pie, a value that no position check expects.
int pie(QWidget* w, const char* name)
{
    auto* p = w->findChild<TSimplePie*>(QLatin1String(name));
    return p ? p->position() : -1;
}

// The five space labels in a fixed order, so they can be compared as one list.
QStringList spaceFields(QWidget* w)
{
    return {text(w, "LblBytesPerSector"), text(w, "LblSectorsPerCluster"), text(w, "LblTotalSpace"),
            text(w, "LblFreeSpace"), text(w, "LblFreePercent")};
}

// Two drives: a disk with 512-byte sectors and a network share.
void writeDrives(const QString& r)
{
    // Three mounts in the mountinfo layout: the root on device 8:1, /proc, and an NFS share whose
    // mount point writes its space as the escape \040. The tests expect /proc to be skipped and
    // the space to be unescaped.
    writeFile(r, "/proc/self/mountinfo",
              "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
              "23 22 0:5 / /proc rw - proc proc rw\n"
              "29 22 0:50 / /mnt/my\\040share rw - nfs4 server:/export rw\n");
    QVERIFY(QDir().mkpath(r + "/sys/block/sda/sda1"));
    QVERIFY(QDir().mkpath(r + "/sys/dev/block"));
    // The link leads from device number 8:1 to the partition folder under /sys/block/sda, as sysfs
    // does.
    QVERIFY(QFile::link("../../block/sda/sda1", r + "/sys/dev/block/8:1"));
    writeFile(r, "/sys/block/sda/removable", "0\n");
    // This 500 is the figure that the bytes-per-sector field shows in driveSpace.
    writeFile(r, "/sys/block/sda/queue/logical_block_size", "500\n");
    QVERIFY(QDir().mkpath(r + "/dev/disk/by-label"));
    writeFile(r, "/dev/sda1", "");
    // The by-label link resolves to /dev/sda1 under the root, which names the root volume
    // "system".
    QVERIFY(QFile::link("../../sda1", r + "/dev/disk/by-label/system"));
}

} // namespace

class TstInfoForms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void systemWindow();
    void memoryWindowRefresh();
    void driveButtons();
    void driveSpace_data();
    void driveSpace();
    void driveQueryThatNeverAnswers();
    void videoTexts_data();
    void videoTexts();
    void videoOnXvfb();
};

void TstInfoForms::systemWindow()
{
    QTemporaryDir dir;
    const QString r = dir.path();
    writeFile(r, "/etc/os-release", "NAME=Fixture\nPRETTY_NAME=\"Fixture OS 12\"\n");
    writeFile(r, "/proc/cpuinfo",
              "processor\t: 0\nvendor_id\t: AuthenticAMD\n"
              "model name\t: AMD Ryzen 5 3600 6-Core Processor\ncpu MHz\t\t: 2195.123\n"
              "flags\t\t: fpu mmx sse\n\nprocessor\t: 1\nvendor_id\t: AuthenticAMD\n");
    writeFile(r, "/sys/devices/system/cpu/online", "0-1\n");
    writeFile(r, "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3600000\n");

    // The form reads its files under the fixture root r.
    TInfoSysForm form(nullptr, r);
    QCOMPARE(form.windowTitle(), QStringLiteral("  System Information"));
    QCOMPARE(text(&form, "LblSystem"), QStringLiteral("Fixture OS 12"));
    // The count 2 matches both the two processor entries and the online range 0-1.
    QCOMPARE(text(&form, "LblCpuCount"), QStringLiteral("2"));
    QCOMPARE(text(&form, "LblCpuType"), QStringLiteral("AMD Ryzen 5 3600 6-Core Processor"));
    // The raw vendor id is expected to appear as its long name.
    QCOMPARE(text(&form, "LblCpuVendor"), QStringLiteral("Advanced Micro Devices"));
    // The speed comes from cpuinfo_max_freq in kHz, so 3600000 / 1000 gives 3600 MHz rather than
    // the current 2195.123 from cpuinfo.
    QCOMPARE(text(&form, "LblCpuSpeed"), QStringLiteral("3600 MHz"));
    QCOMPARE(text(&form, "LblTempDir"), QDir::toNativeSeparators(QDir::tempPath()));
    QCOMPARE(text(&form, "LblHomeDir"), QDir::toNativeSeparators(QDir::homePath()));
    QVERIFY(!text(&form, "LblUserName").isEmpty());
    QVERIFY(!text(&form, "LblBuild").isEmpty());
    // The build text must begin with the version text.
    QVERIFY(text(&form, "LblBuild").startsWith(text(&form, "LblVersion")));

    // The boxes show the processor and ignore the user.
    auto* mmx = form.findChild<QCheckBox*>("ChkBxMMX");
    auto* overDrive = form.findChild<QCheckBox*>("ChkBxOverDrive");
    QVERIFY(mmx && overDrive);
    // The flags line lists mmx, so the MMX box is checked.
    QVERIFY(mmx->isChecked());
    QVERIFY(!overDrive->isChecked());
    // The window is shown first so that the clicks and the key below arrive as real input.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(mmx, Qt::LeftButton);
    QTest::mouseClick(overDrive, Qt::LeftButton);
    QTest::keyClick(mmx, Qt::Key_Space);
    QVERIFY(mmx->isChecked());
    QVERIFY(!overDrive->isChecked());

    // A machine that names neither vendor nor processor.
    QTemporaryDir bare;
    // Only a processor number and BogoMIPS: no vendor_id, model name, MHz or flags.
    writeFile(bare.path(), "/proc/cpuinfo", "processor\t: 0\nBogoMIPS\t: 50.00\n");
    TInfoSysForm plain(nullptr, bare.path());
    QCOMPARE(text(&plain, "LblCpuVendor"), QStringLiteral("Vendor Unknown"));
    // An unnamed processor leaves the type and speed empty, and with no flags MMX stays unchecked.
    QCOMPARE(text(&plain, "LblCpuType"), QString());
    QCOMPARE(text(&plain, "LblCpuSpeed"), QString());
    QVERIFY(!plain.findChild<QCheckBox*>("ChkBxMMX")->isChecked());
}

void TstInfoForms::memoryWindowRefresh()
{
    QTemporaryDir dir;
    const QString r = dir.path();
    writeFile(r, "/proc/meminfo",
              "MemTotal:        4194304 kB\nMemFree:          100000 kB\n"
              "MemAvailable:    1048576 kB\nSwapTotal:       2097152 kB\n"
              "SwapFree:        1048576 kB\n");
    TInfoMemForm form(nullptr, r);
    QCOMPARE(form.windowTitle(), QStringLiteral("  Memory Information"));
    const QStringList before{
        text(&form, "LblPhysTotal"), text(&form, "LblPhysAvail"), text(&form, "LblPhysLoad"),
        text(&form, "LblVirtTotal"), text(&form, "LblVirtAvail"), text(&form, "LblVirtFree"),
        text(&form, "LblPageTotal"), text(&form, "LblPageAvail"), text(&form, "LblPageFree")};
    // Physical: 4194304 kB is 4096 Mb, and MemAvailable (not MemFree) gives 1024 Mb, a load of
    // 3072/4096 = 75 %. Virtual adds swap: 6144 total and 1024 + 1024 = 2048 available, so 33.33 %
    // is free. Paging is the swap alone: 2048, 1024 and 50.00 %.
    QCOMPARE(before,
             (QStringList{"4,096.00 Mb", "1,024.00 Mb", "75 %", "6,144.00 Mb", "2,048.00 Mb",
                          "33.33 %", "2,048.00 Mb", "1,024.00 Mb", "50.00 %"}));
    QCOMPARE(pie(&form, "PiePhys"), 75);
    // The pies show the used share, so virtual 100 - 33.33 rounds to 67.
    QCOMPARE(pie(&form, "PieVirt"), 67);
    QCOMPARE(pie(&form, "PiePage"), 50);
    auto* p = form.findChild<TSimplePie*>("PiePhys");
    // The free share is drawn in green and the used share in light blue.
    QCOMPARE(p->basecolor(), QColor(0, 255, 0));
    QCOMPARE(p->usedcolor(), QColor(0x80, 0x80, 0xff));

    // Swap switched off, memory freed: Refresh reads the file again; no swap leaves its free
    // share empty rather than dividing by zero.
    writeFile(r, "/proc/meminfo",
              "MemTotal:        4194304 kB\nMemAvailable:    3145728 kB\n"
              "SwapTotal:             0 kB\nSwapFree:              0 kB\n");
    form.findChild<QPushButton*>("BtnRefresh")->click();
    // 3145728 of 4194304 kB available leaves 25 % in use.
    QCOMPARE(text(&form, "LblPhysLoad"), QStringLiteral("25 %"));
    QCOMPARE(pie(&form, "PiePhys"), 25);
    QCOMPARE(text(&form, "LblPageTotal"), QStringLiteral("0.00 Mb"));
    QCOMPARE(text(&form, "LblPageFree"), QString());
    QCOMPARE(pie(&form, "PiePage"), 0);
    // With no swap, virtual memory is physical alone: 3072 of 4096 Mb, so 75.00 % is free.
    QCOMPARE(text(&form, "LblVirtFree"), QStringLiteral("75.00 %"));

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.findChild<QPushButton*>("BtnExit")->click();
    // Exit hides the window.
    QVERIFY(!form.isVisible());
}

void TstInfoForms::driveButtons()
{
    QTemporaryDir dir;
    writeDrives(dir.path());
    // The space query never answers here, since only the buttons and labels are checked.
    TInfoDrivesForm form(nullptr, dir.path(), [](const QString&) { return std::nullopt; });
    QCOMPARE(form.windowTitle(), QStringLiteral("  Drives Information"));
    QCOMPARE(form.DriveButtons.size(), 2);
    QStringList captions, hints;
    for (QToolButton* b : form.DriveButtons) {
        captions << b->text();
        hints << b->toolTip();
        QVERIFY(b->autoRaise());
        QVERIFY(b->isCheckable());
        QVERIFY(b->font().bold());
        // Each button sits in a container inside the scroll box's viewport, so a long list of
        // drives scrolls.
        QCOMPARE(b->parentWidget()->parentWidget(), form.ScrBxDrives->viewport());
    }
    // Captions use the last part of the mount point, and the root keeps "/". Hints keep the full
    // mount point with the space unescaped.
    QCOMPARE(captions, (QStringList{"/", "my share"}));
    QCOMPARE(hints, (QStringList{"/", "/mnt/my share"}));
    // The pie stands at 100 before any space is known.
    QCOMPARE(pie(&form, "PieDrive"), 100);

    // One pressed at a time.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.DriveButtons[0]->click();
    form.DriveButtons[1]->click();
    // The buttons are exclusive: checking the second unchecks the first.
    QVERIFY(!form.DriveButtons[0]->isChecked());
    QVERIFY(form.DriveButtons[1]->isChecked());
    // The nfs4 mount is shown as a network drive, and the disk with removable 0 as Fixed.
    QCOMPARE(text(&form, "LblDriveType"), QStringLiteral("Remote (network)"));
    form.DriveButtons[0]->click();
    QCOMPARE(text(&form, "LblDriveType"), QStringLiteral("Fixed"));
    // The volume name comes from the by-label link that points at /dev/sda1.
    QCOMPARE(text(&form, "LblVolumeName"), QStringLiteral("system"));
}

void TstInfoForms::driveSpace_data()
{
    // Every row uses clusters of 2000 bytes with 250 free; blocks is the cluster count. In
    // "example", 1000 × 2000 bytes / 1048576 gives 1.90735 Mb and 250 × 2000 gives 0.47684 Mb.
    // Sectors per cluster is 2000 / 500 = 4, free is 250/1000 = 25 %, and the pie shows the used
    // 75.
    QTest::addColumn<bool>("answers");
    QTest::addColumn<quint64>("blocks");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("pieAt");
    // 2000-byte clusters of four 500-byte sectors, 1000 of them, 250 free.
    QTest::newRow("example") << true << quint64(1000)
                             << QStringList{"500", "4", "1.90735 Mb", "0.47684 Mb", "25 %"} << 75;
    // A failed query and a drive with zero blocks both leave the fields empty and the pie at 100,
    // with no division by zero.
    QTest::newRow("failed query") << false << quint64(0) << QStringList{"", "", "", "", ""} << 100;
    QTest::newRow("no blocks") << true << quint64(0) << QStringList{"", "", "", "", ""} << 100;
}

void TstInfoForms::driveSpace()
{
    QFETCH(bool, answers);
    QFETCH(quint64, blocks);
    QFETCH(QStringList, fields);
    QFETCH(int, pieAt);
    QTemporaryDir dir;
    writeDrives(dir.path());
    QString asked;
    // Records the path asked for and answers as the row says.
    TInfoDrivesForm form(nullptr, dir.path(), [&, answers, blocks](const QString& path) {
        asked = path;
        return answers ? std::optional<RawSpace>(RawSpace{2000, blocks, 250}) : std::nullopt;
    });
    QSignalSpy shown(&form, &TInfoDrivesForm::driveShown);
    form.DriveButtons[0]->click();
    // The answer arrives asynchronously, so the test waits for driveShown rather than checking
    // right after the click.
    QVERIFY(shown.wait(3000));
    // The root's button queries its mount point, "/".
    QCOMPARE(asked, QStringLiteral("/"));
    QCOMPARE(spaceFields(&form), fields);
    QCOMPARE(pie(&form, "PieDrive"), pieAt);
}

void TstInfoForms::driveQueryThatNeverAnswers()
{
    QTemporaryDir dir;
    writeDrives(dir.path());
    // The share hangs like a dead network mount until the test ends; the disk answers.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // A query made on the window's thread would hang the test: it is let go after 6 s, so
    // such a fault fails the timing checks below instead.
    std::thread([release] {
        std::this_thread::sleep_for(std::chrono::seconds(6));
        release->store(true);
    }).detach();
    // Only paths other than "/" block, polling the flag every 20 ms.
    TInfoDrivesForm form(nullptr, dir.path(), [release](const QString& path) {
        if (path != "/")
            while (!release->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::optional<RawSpace>(RawSpace{2000, 1000, 250});
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.DriveButtons[0]->click();
    // The disk's answer comes back through the event loop, so QTRY polls for it.
    QTRY_COMPARE(text(&form, "LblFreePercent"), QStringLiteral("25 %"));

    QSignalSpy shown(&form, &TInfoDrivesForm::driveShown);
    QElapsedTimer clock;
    clock.start();
    form.DriveButtons[1]->click();
    QVERIFY(clock.elapsed() < 500); // the click returns at once
    // The fields are cleared for the new drive at once, before any answer.
    QCOMPARE(spaceFields(&form), (QStringList{"", "", "", "", ""}));
    QCOMPARE(text(&form, "LblDriveType"), QStringLiteral("Remote (network)"));
    // The window keeps taking events while the query hangs: a timer's ticks are delivered.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    // driveShown still arrives while the query is blocked: the window stops waiting on its own,
    // within the 1900 to 4000 ms bounds checked below.
    QVERIFY(shown.wait(5000));
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= 1900 && waited < 4000, qPrintable(QString::number(waited)));
    // At 50 ms a tick, 20 ticks need about a second of a live event loop during the wait.
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    // The signal's argument is the index of the drive shown, 1 for the share.
    QCOMPARE(shown.first().first().toInt(), 1);
    QCOMPARE(spaceFields(&form), (QStringList{"", "", "", "", ""}));
    QCOMPARE(pie(&form, "PieDrive"), 100);
    // Once the window stops waiting, no query counts as running, even though its thread still
    // blocks.
    QVERIFY(!form.querying());

    // Another drive still answers, and closing does not wait for the hung thread.
    form.DriveButtons[0]->click();
    QTRY_COMPARE(text(&form, "LblFreePercent"), QStringLiteral("25 %"));
    form.DriveButtons[1]->click();
    clock.restart();
    form.close();
    // Closing must not wait for the blocked thread.
    QVERIFY(clock.elapsed() < 500);
    // Lets the blocked query return so that its thread can end.
    release->store(true);
}

void TstInfoForms::videoTexts_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("fontSize");
    // 96 dpi maps to Small Fonts, 120 to Large Fonts, and any other value to Custom Font Size.
    QTest::newRow("96") << 96 << "Small Fonts";
    QTest::newRow("120") << 120 << "Large Fonts";
    QTest::newRow("72") << 72 << "Custom Font Size";
    QTest::newRow("144") << 144 << "Custom Font Size";
}

void TstInfoForms::videoTexts()
{
    QFETCH(int, dpi);
    QFETCH(QString, fontSize);
    QCOMPARE(fontSizeText(dpi), fontSize);
    // Two spaces on each side of the X.
    QCOMPARE(resolutionText(1280, 1024), QStringLiteral("1280  X  1024"));

    // The window shows its screen as that screen reports itself.
    QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    TInfoVidForm form(nullptr, screen);
    QCOMPARE(form.windowTitle(), QStringLiteral("  Video Information"));
    // Geometry is in device-independent pixels, so multiplying by the device pixel ratio gives
    // physical pixels: 640×512 at ratio 2 shows "1280  X  1024".
    const QSize px = screen->geometry().size() * screen->devicePixelRatio();
    QCOMPARE(text(&form, "LblResolution"), resolutionText(px.width(), px.height()));
    // Logical dpi is rounded first, so 96.4 reads as 96 and gives Small Fonts.
    QCOMPARE(text(&form, "LblFontSize"), fontSizeText(qRound(screen->logicalDotsPerInch())));
}

// A real X server of a known size: the test runs itself on it.
void TstInfoForms::videoOnXvfb()
{
    // The variable marks the child started below, where the form uses the default screen, the Xvfb
    // one.
    if (qEnvironmentVariableIsSet("VUMO_XVFB_CHILD")) {
        TInfoVidForm form;
        QCOMPARE(text(&form, "LblResolution"), QStringLiteral("1280  X  1024"));
        QCOMPARE(text(&form, "LblFontSize"), QStringLiteral("Small Fonts"));
        return;
    }
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed");
    QProcess server;
    // -displayfd 1 has Xvfb write the display number it picked to standard output, and -nolisten
    // tcp keeps it off the network.
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-dpi", "96",
                        "-nolisten", "tcp"});
    QVERIFY(server.waitForStarted());
    QString display;
    // Polls for up to 100 × 100 ms, about ten seconds, for that number.
    for (int i = 0; i < 100 && display.isEmpty(); ++i) {
        server.waitForReadyRead(100);
        display = QString::fromLatin1(server.readAllStandardOutput()).trimmed();
    }
    QVERIFY2(!display.isEmpty(), "Xvfb gave no display");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VUMO_XVFB_CHILD", "1");
    // The number read is prefixed with ':' to make DISPLAY, so "99" becomes ":99".
    env.insert("DISPLAY", ':' + display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Scaling and forced-dpi variables are removed so the child sees the server's 1280x1024 at 96
    // dpi unchanged.
    env.remove("QT_SCALE_FACTOR");
    env.remove("QT_FONT_DPI");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same test binary runs only this function in the child.
    child.start(QCoreApplication::applicationFilePath(), {"videoOnXvfb"});
    const bool finished = child.waitForFinished(30000);
    const QByteArray out = child.readAll();
    // The server is stopped before the checks, because a failing QVERIFY returns at once and would
    // leave it running.
    server.terminate();
    server.waitForFinished(5000);
    QVERIFY2(finished && child.exitCode() == 0, out.constData());
    // A skipped child still exits 0, so SKIP in its output fails the parent too.
    QVERIFY2(!out.contains("SKIP"), out.constData());
}

QTEST_MAIN(TstInfoForms)
#include "tst_infoforms.moc"
