// Computer facts: the processor from cpuinfo and cpufreq fixtures (Intel, AMD, a virtual
// machine, aarch64), the kernel version and os-release, the memory texts with and without
// swap, malformed lines, and the live facts against uname, id, nproc and /proc/meminfo.
#include "utilities/sysinfo.h"

#include <atomic>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <thread>

using namespace vumo;

namespace
{

// Parent folders are made first, so fixture paths such as /proc/cpuinfo land under the temporary
// root the readers are given in place of /. The count of bytes written is not checked.
void writeFile(const QString& root, const QString& path, const QByteArray& text)
{
    const QString full = root + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Empty when the program does not finish within 10 s or exits non-zero; otherwise its output
// without the trailing newline, ready to compare with a read fact.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Two processor blocks with different cpu MHz values; the expected count of 12 comes from the
// online list and the speed from cpufreq, not from these blocks.
const char intelCpu[] = "processor\t: 0\n"
                        "vendor_id\t: GenuineIntel\n"
                        "cpu family\t: 6\n"
                        "model\t\t: 158\n"
                        "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n"
                        "cpu MHz\t\t: 800.012\n"
                        "flags\t\t: fpu vme de pse tsc msr mmx fxsr sse sse2\n"
                        "\n"
                        "processor\t: 1\n"
                        "vendor_id\t: GenuineIntel\n"
                        "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n"
                        "cpu MHz\t\t: 4600.000\n"
                        "flags\t\t: fpu mmx\n\n";

// The flags hold both mmxext and mmx, and 2199.5 MHz rounds to 2200.
const char amdCpu[] = "processor\t: 0\n"
                      "vendor_id\t: AuthenticAMD\n"
                      "model name\t: AMD Ryzen 7 5800X 8-Core Processor\n"
                      "cpu MHz\t\t: 2199.5\n"
                      "flags\t\t: fpu mmxext mmx sse\n\n";

// A hypervisor's processor: a vendor outside the table, no cpufreq, no MMX flag.
const char vmCpu[] = "processor\t: 0\n"
                     "vendor_id\t: HygonGenuine\n"
                     "model name\t: QEMU Virtual CPU version 2.5+\n"
                     "cpu MHz\t\t: 2999.998\n"
                     "flags\t\t: fpu de pse tsc mmxext\n\n"
                     "processor\t: 1\n"
                     "vendor_id\t: HygonGenuine\n\n"
                     "processor\t: 2\n\n";

// aarch64 names neither a vendor nor a model, nor a speed.
const char armCpu[] = "processor\t: 0\n"
                      "BogoMIPS\t: 48.00\n"
                      "Features\t: fp asimd evtstrm crc32 cpuid\n"
                      "CPU implementer\t: 0x41\n"
                      "CPU part\t: 0xd08\n\n"
                      "processor\t: 1\n"
                      "BogoMIPS\t: 48.00\n\n";

} // namespace

class TstSysInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void vendorTable_data();
    void vendorTable();
    void cpuList_data();
    void cpuList();
    void cpuFixtures_data();
    void cpuFixtures();
    void cpuSpeedEdges_data();
    void cpuSpeedEdges();
    void missingAndGarbledCpuinfo();
    void kernelAndOsRelease_data();
    void kernelAndOsRelease();
    void systemNameFallsBackToKernel();
    void memoryTexts_data();
    void memoryTexts();
    void liveSystem();
    void liveMemory();
    void mountFieldEscapes_data();
    void mountFieldEscapes();
    void drives();
    void serials_data();
    void serials();
    void driveSpace_data();
    void driveSpace();
    void liveDriveSpace();
    void spaceQueryAnswers();
    void spaceQueryThatNeverAnswers();
    void spaceQueryOutlivedByItsWindow();
};

// Names are matched exactly: case counts, and the trailing space belongs to the UMC text. Other
// non-blank text is shown as given; empty or blank text becomes "Vendor Unknown".
void TstSysInfo::vendorTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("intel") << "GenuineIntel"
                           << "Intel Corporation";
    QTest::newRow("amd") << "AuthenticAMD"
                         << "Advanced Micro Devices";
    QTest::newRow("cyrix") << "CyrixInstead"
                           << "Cyrix Corporation";
    QTest::newRow("nexgen") << "NexGenDriven"
                            << "NexGen Inc";
    QTest::newRow("idt") << "CentaurHauls"
                         << "IDT/Centaur";
    QTest::newRow("umc, spaces kept") << "UMC UMC UMC "
                                      << "United Microelectronics Corporation";
    QTest::newRow("other text as it is") << "HygonGenuine"
                                         << "HygonGenuine";
    QTest::newRow("case matters") << "genuineintel"
                                  << "genuineintel";
    QTest::newRow("none") << ""
                          << "Vendor Unknown";
    QTest::newRow("blank") << "   "
                           << "Vendor Unknown";
}

void TstSysInfo::vendorTable()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(cpuVendorName(text), name);
}

// Ranges count both ends: "0-1,4,6-7" is 2 + 1 + 2 = 5. A trailing newline is accepted, but one
// bad part, a reversed range, a letter or a minus sign, makes the whole list count 0 rather than a
// partial sum.
void TstSysInfo::cpuList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("count");
    QTest::newRow("single") << "0\n" << 1;
    QTest::newRow("range") << "0-3\n" << 4;
    QTest::newRow("ranges and singles") << "0-1,4,6-7" << 5;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("reversed") << "3-1" << 0;
    QTest::newRow("garbage") << "0-x" << 0;
    QTest::newRow("negative") << "-1" << 0;
}

void TstSysInfo::cpuList()
{
    QFETCH(QString, list);
    QFETCH(int, count);
    QCOMPARE(countCpuList(list), count);
}

// An empty online or maxFreq value means that file is not written at all, so the reader must do
// without it.
void TstSysInfo::cpuFixtures_data()
{
    QTest::addColumn<QByteArray>("cpuinfo");
    QTest::addColumn<QByteArray>("online");  // empty: no file
    QTest::addColumn<QByteArray>("maxFreq"); // empty: no cpufreq
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<bool>("mmx");

    // cpuinfo_max_freq is in kHz: 4600000 is 4600 MHz, preferred over both cpu MHz values of the
    // fixture.
    QTest::newRow("intel, cpufreq maximum over cpu MHz")
        << QByteArray(intelCpu) << QByteArray("0-11\n") << QByteArray("4600000\n") << 12
        << "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"
        << "Intel Corporation"
        << "4600 MHz" << true;
    QTest::newRow("amd, cpu MHz rounded, mmxext is not mmx but mmx is there")
        << QByteArray(amdCpu) << QByteArray("0\n") << QByteArray() << 1
        << "AMD Ryzen 7 5800X 8-Core Processor"
        << "Advanced Micro Devices"
        << "2200 MHz" << true;
    // Without an online file the count comes from the three processor lines; mmxext alone does not
    // set mmx, so flags match as whole words.
    QTest::newRow("virtual machine, processors counted without the online list")
        << QByteArray(vmCpu) << QByteArray() << QByteArray() << 3 << "QEMU Virtual CPU version 2.5+"
        << "HygonGenuine"
        << "3000 MHz" << false;
    // cpuinfo names no vendor, model or speed, so type and speed are empty and the vendor is the
    // unknown text.
    QTest::newRow("aarch64 without vendor, name or speed")
        << QByteArray(armCpu) << QByteArray("0-1\n") << QByteArray() << 2 << ""
        << "Vendor Unknown"
        << "" << false;
    // 3399500 kHz is 3399.5 MHz, shown as 3400.
    QTest::newRow("cpufreq in kHz rounds to whole MHz")
        << QByteArray(amdCpu) << QByteArray("0\n") << QByteArray("3399500\n") << 1
        << "AMD Ryzen 7 5800X 8-Core Processor"
        << "Advanced Micro Devices"
        << "3400 MHz" << true;
    // A cpufreq value that is not a number is ignored, and cpu MHz 2199.5 gives 2200 as if the
    // file were absent.
    QTest::newRow("garbled cpufreq falls back to cpu MHz")
        << QByteArray(amdCpu) << QByteArray("0\n") << QByteArray("fast\n") << 1
        << "AMD Ryzen 7 5800X 8-Core Processor"
        << "Advanced Micro Devices"
        << "2200 MHz" << true;
}

void TstSysInfo::cpuFixtures()
{
    QFETCH(QByteArray, cpuinfo);
    QFETCH(QByteArray, online);
    QFETCH(QByteArray, maxFreq);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The files sit at their usual paths under the temporary root, which readCpuFacts takes as its
    // root.
    writeFile(dir.path(), "/proc/cpuinfo", cpuinfo);
    if (!online.isEmpty())
        writeFile(dir.path(), "/sys/devices/system/cpu/online", online);
    if (!maxFreq.isEmpty())
        writeFile(dir.path(), "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", maxFreq);

    const CpuFacts f = readCpuFacts(dir.path());
    QTEST(f.count, "count");
    QTEST(f.fullname, "type");
    QTEST(f.vendor, "vendor");
    QTEST(f.speed, "speed");
    QTEST(f.mmx, "mmx");
    QVERIFY(!f.overDrive); // only the live processor is asked
}

// 2995.6 rounds to 2996; zero and non-numeric text both give an empty speed rather than "0 MHz".
void TstSysInfo::cpuSpeedEdges_data()
{
    QTest::addColumn<QByteArray>("mhz");
    QTest::addColumn<QString>("speed");
    // The reported speed is shown as it is: no table snaps it to a 1998 clock.
    QTest::newRow("298") << QByteArray("298.000") << "298 MHz";
    QTest::newRow("1000") << QByteArray("1000.000") << "1000 MHz";
    QTest::newRow("3 GHz") << QByteArray("2995.6") << "2996 MHz";
    QTest::newRow("zero") << QByteArray("0.000") << "";
    QTest::newRow("not a number") << QByteArray("unknown") << "";
}

void TstSysInfo::cpuSpeedEdges()
{
    QFETCH(QByteArray, mhz);
    QTemporaryDir dir;
    // Only a processor line and a cpu MHz line, so the speed must come from cpu MHz alone.
    writeFile(dir.path(), "/proc/cpuinfo", "processor\t: 0\ncpu MHz\t\t: " + mhz + "\n");
    QTEST(readCpuFacts(dir.path()).speed, "speed");
}

void TstSysInfo::missingAndGarbledCpuinfo()
{
    QTemporaryDir dir;
    // With no cpuinfo at all every fact is empty except the vendor's fallback text.
    CpuFacts f = readCpuFacts(dir.path());
    QCOMPARE(f.count, 0);
    QCOMPARE(f.fullname, QString());
    QCOMPARE(f.vendor, QString("Vendor Unknown"));
    QCOMPARE(f.speed, QString());

    // The explicit length keeps the two NUL bytes. The processor value is no number, so it is not
    // counted; the model name still reads, and an overflowing MHz gives no speed.
    writeFile(dir.path(), "/proc/cpuinfo",
              QByteArray("\0\0", 2) + "garbage without colon\nprocessor : x\n: \n\n\n"
                                      "model name : Real\ncpu MHz : 99999999999999999999999999\n");
    f = readCpuFacts(dir.path());
    QCOMPARE(f.count, 0);
    QCOMPARE(f.fullname, QString("Real"));
    QCOMPARE(f.speed, QString());
}

// Kernel rows keep the first two dot-separated numbers: "6.1.0-18-amd64" gives "6.1", while
// "6-custom" has no minor number and gives nothing. os-release rows take PRETTY_NAME only, with
// double or single quotes removed and backslash escapes undone; without it the text is empty.
void TstSysInfo::kernelAndOsRelease_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("isRelease");
    QTest::newRow("debian kernel") << "6.1.0-18-amd64"
                                   << "6.1" << false;
    QTest::newRow("two numbers only") << "5.15"
                                      << "5.15" << false;
    QTest::newRow("no minor") << "6-custom"
                              << "" << false;
    QTest::newRow("empty kernel") << ""
                                  << "" << false;
    QTest::newRow("quoted")
        << "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
        << "Debian GNU/Linux 12 (bookworm)" << true;
    QTest::newRow("unquoted") << "PRETTY_NAME=Alpine\n"
                              << "Alpine" << true;
    QTest::newRow("single quotes, escape") << "PRETTY_NAME='A \\\"b\\\"'\n"
                                           << "A \"b\"" << true;
    QTest::newRow("missing") << "NAME=Debian\n"
                             << "" << true;
}

void TstSysInfo::kernelAndOsRelease()
{
    QFETCH(QString, input);
    QFETCH(bool, isRelease);
    // isRelease picks which of the two parsers the row feeds.
    if (isRelease)
        QTEST(osReleasePrettyName(input), "output");
    else
        QTEST(kernelVersion(input), "output");
}

void TstSysInfo::systemNameFallsBackToKernel()
{
    QTemporaryDir dir;
    writeFile(dir.path(), "/etc/os-release", "PRETTY_NAME=\"Fixture OS 1\"\n");
    QCOMPARE(readSystemFacts(dir.path()).system, QString("Fixture OS 1"));

    // A root without /etc/os-release falls back to the kernel's name as uname -s prints it.
    QTemporaryDir empty;
    QCOMPARE(readSystemFacts(empty.path()).system, run("uname", {"-s"}));
}

// Mb is kB divided by 1024. With swap, 8388608 kB is 8,192.00 Mb and 6291456 kB available is
// 6,144.00 Mb, a 25 % load; virtual adds swap, 8,192 + 2,048 = 10,240 total and 6,144 + 1,536 =
// 7,680 available, 75.00 % free. Each pie is the used share, 25.
void TstSysInfo::memoryTexts_data()
{
    QTest::addColumn<QByteArray>("meminfo");
    QTest::addColumn<QStringList>("texts"); // phys total, avail, load; virt ...; page ...
    QTest::addColumn<QList<int>>("pies");

    // 8 GiB memory, 6 GiB available; 2 GiB swap, 1.5 GiB free.
    QTest::newRow("with swap") << QByteArray(
                                      "MemTotal:        8388608 kB\nMemFree:   1000 kB\n"
                                      "MemAvailable:    6291456 kB\nSwapTotal:       2097152 kB\n"
                                      "SwapFree:        1572864 kB\n")
                               << QStringList{"8,192.00 Mb",  "6,144.00 Mb", "25 %",
                                              "10,240.00 Mb", "7,680.00 Mb", "75.00 %",
                                              "2,048.00 Mb",  "1,536.00 Mb", "75.00 %"}
                               << QList<int>{25, 25, 25};
    // Without swap the page file's free share would divide by zero: it stays empty.
    QTest::newRow("without swap")
        << QByteArray("MemTotal:  1024000 kB\nMemAvailable: 1000 kB\nSwapTotal: 0 kB\n"
                      "SwapFree: 0 kB\n")
        << QStringList{"1,000.00 Mb", "0.98 Mb", "100 %", "1,000.00 Mb", "0.98 Mb", "0.10 %",
                       "0.00 Mb",     "0.00 Mb", ""}
        << QList<int>{100, 100, 0};
    // 333 of 1000 kB available gives a load of 67; virtual free is 333 + 335 of 2000 kB, 33.40 %,
    // pie 67; the page file's 335 of 1000 is 33.50 %, and its pie is 66, not 67.
    QTest::newRow("rounding of the pies")
        << QByteArray("MemTotal: 1000 kB\nMemAvailable: 333 kB\nSwapTotal: 1000 kB\n"
                      "SwapFree: 335 kB\n")
        << QStringList{"0.98 Mb", "0.33 Mb", "67 %",    "1.95 Mb", "0.65 Mb",
                       "33.40 %", "0.98 Mb", "0.33 Mb", "33.50 %"}
        << QList<int>{67, 67, 66};
    // Garbled lines leave their fields empty, never a wrong number.
    QTest::newRow("garbled") << QByteArray(
                                    "MemTotal: 99999999999999999999 kB\nMemAvailable: 12x kB\n"
                                    "SwapTotal: 1024 MB\nSwapFree 1024 kB\n\n")
                             << QStringList{"", "", "", "", "", "", "", "", ""}
                             << QList<int>{0, 0, 0};
    // An empty meminfo gives the same empty texts and zero pies as the garbled one.
    QTest::newRow("empty") << QByteArray() << QStringList{"", "", "", "", "", "", "", "", ""}
                           << QList<int>{0, 0, 0};
}

void TstSysInfo::memoryTexts()
{
    QFETCH(QByteArray, meminfo);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, pies);
    QTemporaryDir dir;
    writeFile(dir.path(), "/proc/meminfo", meminfo);
    // The class's own memoryTexts slot hides the free function of that name here, hence the vumo::
    // prefix.
    const MemoryTexts t = vumo::memoryTexts(readMemoryFacts(dir.path()));
    QCOMPARE((QStringList{t.physTotal, t.physAvail, t.physLoad, t.virtTotal, t.virtAvail,
                          t.virtFree, t.pageTotal, t.pageAvail, t.pageFree}),
             texts);
    QCOMPARE((QList<int>{t.physPie, t.virtPie, t.pagePie}), pies);
}

// Facts read from the real root are compared with what the system's own tools print; the version
// must be a prefix of the kernel release followed by a dot or a dash.
void TstSysInfo::liveSystem()
{
    const SystemFacts f = readSystemFacts("/");
    QCOMPARE(f.computerName, run("uname", {"-n"}));
    QCOMPARE(f.userName, run("id", {"-un"}));
    QCOMPARE(f.build, run("uname", {"-r"}));
    QVERIFY(f.build.startsWith(f.version + u'.') || f.build.startsWith(f.version + u'-'));
    QVERIFY(!f.system.isEmpty());
    QCOMPARE(f.tempDir, QDir::tempPath());
    QCOMPARE(f.homeDir, QDir::homePath());
    // nproc counts the processors this process may use, at most the online ones.
    QCOMPARE(QString::number(f.cpu.count), run("getconf", {"_NPROCESSORS_ONLN"}));
    QVERIFY(run("nproc", {}).toInt() <= f.cpu.count);
    QVERIFY(f.cpu.count >= 1);
}

void TstSysInfo::liveMemory()
{
    // All four meminfo fields must be present on a live system; a missing one fails here before
    // any comparison.
    const MemoryFacts f = readMemoryFacts("/");
    QVERIFY(f.memTotal && f.memAvailable && f.swapTotal && f.swapFree);
    // free -b reads the same file: its total is MemTotal in bytes.
    const QStringList mem = run("free", {"-b"}).split(u'\n').value(1).simplified().split(u' ');
    // The second line of free's output, collapsed to single spaces, is "Mem:" and then the total,
    // so field 1 is the total in bytes; fewer fields mean there was no such line.
    if (mem.size() < 2)
        QSKIP("free gives no memory line");
    // Compared with free's byte count, so the fact must hold the total in bytes.
    QCOMPARE(QString::number(*f.memTotal), mem[1]);
}

// Only a backslash followed by three octal digits is decoded: \040 is a space, \011 a tab, \012 a
// newline, \134 a backslash. A two-digit escape or one containing a 9 stays as written.
void TstSysInfo::mountFieldEscapes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("space") << "/media/me/MY\\040STICK"
                           << "/media/me/MY STICK";
    QTest::newRow("tab, newline, backslash") << "/a\\011b\\012c\\134d"
                                             << "/a\tb\nc\\d";
    QTest::newRow("plain") << "/home"
                           << "/home";
    QTest::newRow("short escape kept") << "/x\\04"
                                       << "/x\\04";
    QTest::newRow("not octal kept") << "/x\\09a"
                                    << "/x\\09a";
}

void TstSysInfo::mountFieldEscapes()
{
    QFETCH(QString, field);
    QTEST(decodeMountField(field), "decoded");
}

void TstSysInfo::drives()
{
    QTemporaryDir dir;
    const QString r = dir.path();
    writeFile(r, "/proc/self/mountinfo",
              "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
              "23 22 0:5 / /proc rw,nosuid - proc proc rw\n"
              "24 22 0:20 / /dev/shm rw - tmpfs tmpfs rw\n"
              "25 22 0:21 / /run/user/1000 rw - tmpfs tmpfs rw\n"
              "26 22 0:22 / /tmp rw - tmpfs tmpfs rw\n"
              "27 22 8:17 / /media/me/MY\\040STICK rw - vfat /dev/sdb1 rw\n"
              "28 22 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
              "29 22 0:50 / /mnt/nas rw shared:5 master:2 - nfs4 server:/export rw\n"
              "30 22 8:2 / /home rw - ext4 /dev/sda2 rw\n"
              "31 22 8:2 / /home rw - ext4 /dev/sda2 rw\n"
              "32 22 0:23 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
              "33 22 0:60 / /mnt/ssh rw - fuse.sshfs me@host: rw\n"
              "34 22 0:61 / /mnt/odd rw - overlay overlay rw\n"
              "35 22 0:62 / /mnt/ram rw - ramfs ramfs rw\n"
              "38 22 254:0 / /data rw - xfs /dev/mapper/vg-data rw\n"
              "garbage line\n"
              "36 22 8:1 / /short\n"
              "37 22 8:1 / /nodash rw shared:1 ext4 /dev/sda1 rw\n");
    // sysfs: the device numbers lead to the partitions, the disk holds the attributes.
    for (const char* disk : {"sda", "sdb", "sr0"})
        QVERIFY(QDir().mkpath(r + "/sys/block/" + disk));
    // Partitions sit below their disk and the device-number links under /sys/dev/block lead to
    // them, while the disk's folder holds removable and logical_block_size; sr0 and dm-0 have no
    // partition, so their links lead to the disk itself.
    QVERIFY(QDir().mkpath(r + "/sys/block/sda/sda1"));
    QVERIFY(QDir().mkpath(r + "/sys/block/sda/sda2"));
    QVERIFY(QDir().mkpath(r + "/sys/block/sdb/sdb1"));
    QVERIFY(QDir().mkpath(r + "/sys/dev/block"));
    QVERIFY(QFile::link("../../block/sda/sda1", r + "/sys/dev/block/8:1"));
    QVERIFY(QFile::link("../../block/sda/sda2", r + "/sys/dev/block/8:2"));
    QVERIFY(QFile::link("../../block/sdb/sdb1", r + "/sys/dev/block/8:17"));
    QVERIFY(QFile::link("../../block/sr0", r + "/sys/dev/block/11:0"));
    QVERIFY(QDir().mkpath(r + "/sys/block/dm-0"));
    QVERIFY(QFile::link("../../block/dm-0", r + "/sys/dev/block/254:0"));
    // A mapped device is named through a link of its own.
    QVERIFY(QDir().mkpath(r + "/dev/mapper"));
    // /dev/mapper/vg-data resolves to /dev/dm-0, the device the by-label link "data" names, which
    // is how /data gets its label.
    writeFile(r, "/dev/dm-0", "");
    QVERIFY(QFile::link("../dm-0", r + "/dev/mapper/vg-data"));
    // sr0 gets no logical_block_size and dm-0 no attributes at all, so both expect a sector size
    // of 0.
    writeFile(r, "/sys/block/sda/removable", "0\n");
    writeFile(r, "/sys/block/sda/queue/logical_block_size", "4096\n");
    writeFile(r, "/sys/block/sdb/removable", "1\n");
    writeFile(r, "/sys/block/sdb/queue/logical_block_size", "512\n");
    writeFile(r, "/sys/block/sr0/removable", "1\n");
    // udev's links, a label with an escaped space.
    QVERIFY(QDir().mkpath(r + "/dev/disk/by-label"));
    QVERIFY(QDir().mkpath(r + "/dev/disk/by-uuid"));
    QVERIFY(QFile::link("../../sda1", r + "/dev/disk/by-label/root"));
    QVERIFY(QFile::link("../../dm-0", r + "/dev/disk/by-label/data"));
    // The space is escaped as \x20 in the link name; the label is expected with a real space.
    QVERIFY(QFile::link("../../sdb1", r + "/dev/disk/by-label/MY\\x20STICK"));
    QVERIFY(QFile::link("../../sdb1", r + "/dev/disk/by-uuid/0A2B-3C4D"));
    QVERIFY(
        QFile::link("../../sda1", r + "/dev/disk/by-uuid/7d0b1c1e-39a5-4c4e-9a0b-2f3c1d2e3f40"));

    // Starts at -1 so a parser that never writes the count fails the check below.
    int skipped = -1;
    const QList<MountEntry> mounts =
        parseMountInfo(QString::fromUtf8([&] {
                           QFile f(r + "/proc/self/mountinfo");
                           return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                       }()),
                       &skipped);
    // The three malformed lines, one without fields, one too short and one without the "-"
    // separator, are the skipped ones; the proc and cgroup2 mounts, the tmpfs under /dev/shm and
    // /run/user, and the repeated /home line are left out without being counted.
    QCOMPARE(skipped, 3);
    // readMounts on the same root must keep as many entries as parsing the file directly.
    QCOMPARE(readMounts(r).size(), mounts.size());

    struct Want {
        const char *point, *type, *label, *serial;
        std::uint64_t sector;
    };
    // Rows follow the order of the kept lines. The stick's FAT serial shows its leading zero as a
    // space, the root's UUID is no FAT id and is kept whole, and /home shares sda with / but has
    // no udev link, so only its block size is known.
    const Want want[] = {
        {"/", "Fixed", "root", "7d0b1c1e-39a5-4c4e-9a0b-2f3c1d2e3f40", 4096},
        {"/tmp", "Ram Disk", "", "", 0},
        {"/media/me/MY STICK", "Removable/Floppy", "MY STICK", " A2B-3C4D", 512},
        {"/media/cd", "CD-ROM", "", "", 0},
        {"/mnt/nas", "Remote (network)", "", "", 0},
        {"/home", "Fixed", "", "", 4096},
        {"/mnt/ssh", "Remote (network)", "", "", 0},
        {"/mnt/odd", "Can not determine", "", "", 0},
        {"/mnt/ram", "Ram Disk", "", "", 0},
        {"/data", "Fixed", "data", "", 0},
    };
    QCOMPARE(mounts.size(), qsizetype(std::size(want)));
    for (qsizetype i = 0; i < mounts.size(); ++i) {
        const MountEntry& m = mounts[i];
        QCOMPARE(m.mountPoint, QString(want[i].point));
        // Expected types: sda and dm-0 Fixed, the stick Removable/Floppy, sr0 CD-ROM, nfs4 and
        // fuse.sshfs Remote, tmpfs and ramfs Ram Disk, overlay undetermined.
        QCOMPARE(driveTypeText(m, r), QString(want[i].type));
        const VolumeId id = readVolumeId(m, r);
        QCOMPARE(id.label, QString(want[i].label));
        QCOMPARE(id.serial, QString(want[i].serial));
        QCOMPARE(logicalBlockSize(m, r), want[i].sector);
    }
}

// A FAT id is two halves of four hex digits joined by a dash, shown in upper case with each half's
// leading zeros as spaces, "0000" keeping its last digit. Sixteen digits, a five-digit half or a
// letter past F are not FAT ids.
void TstSysInfo::serials_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("serial"); // empty: not a FAT id
    QTest::newRow("fat") << "1A2B-3C4D"
                         << "1A2B-3C4D";
    QTest::newRow("lower case shown upper") << "abcd-ef01"
                                            << "ABCD-EF01";
    QTest::newRow("leading zeros become spaces") << "0001-00A0"
                                                 << "   1-  A0";
    QTest::newRow("zero") << "0000-0000"
                          << "   0-   0";
    QTest::newRow("ntfs") << "3A5C1E2B4D6F7081"
                          << "";
    QTest::newRow("too long half") << "1A2B3-C4D"
                                   << "";
    QTest::newRow("not hex") << "1A2G-3C4D"
                             << "";
}

void TstSysInfo::serials()
{
    QFETCH(QString, uuid);
    QFETCH(QString, serial);
    const auto fat = parseFatSerial(uuid);
    // An empty expected serial means no FAT id may be found at all.
    QCOMPARE(fat.has_value(), !serial.isEmpty());
    if (fat)
        QCOMPARE(serialText(*fat), serial);
}

// In the first row 2000 / 500 gives 4 sectors per cluster; 1000 × 2000 bytes is 2,000,000, or
// 1.90735 Mb of 1048576 bytes; 250 free blocks are 500,000 bytes, 0.47684 Mb and 25 % free, and
// the pie is the used share, 75.
void TstSysInfo::driveSpace_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<quint64>("blockSize");
    QTest::addColumn<quint64>("blocks");
    QTest::addColumn<quint64>("available");
    QTest::addColumn<quint64>("sector");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("pie");
    // 2000-byte clusters, 1000 of them, 250 free.
    QTest::newRow("the 2000-byte example")
        << true << 2000ull << 1000ull << 250ull << 500ull
        << QStringList{"500", "4", "1.90735 Mb", "0.47684 Mb", "25 %"} << 75;
    // A sector size of 0 means unknown: the block size is shown as bytes per sector, with one
    // sector per cluster.
    QTest::newRow("sector size unknown: the block size")
        << true << 2000ull << 1000ull << 250ull << 0ull
        << QStringList{"2000", "1", "1.90735 Mb", "0.47684 Mb", "25 %"} << 75;
    // A sector larger than the block is not shown: bytes per sector is the block size, 1024, with
    // one per cluster.
    QTest::newRow("sector larger than the block")
        << true << 1024ull << 10ull << 10ull << 4096ull
        << QStringList{"1024", "1", "0.00977 Mb", "0.00977 Mb", "100 %"} << 0;
    QTest::newRow("large disk") << true << 4096ull << 244190646ull << 122095323ull << 512ull
                                << QStringList{"512", "8", "953869.71094 Mb", "476934.85547 Mb",
                                               "50 %"}
                                << 50;
    // With nothing free the free text is 0.00000 Mb and the pie is full at 100.
    QTest::newRow("full") << true << 4096ull << 100ull << 0ull << 512ull
                          << QStringList{"512", "8", "0.39063 Mb", "0.00000 Mb", "0 %"} << 100;
    // No blocks would divide by zero: as a failed query.
    QTest::newRow("zero blocks") << true << 4096ull << 0ull << 0ull << 512ull
                                 << QStringList{"", "", "", "", ""} << 100;
    // A failed query gives empty texts and a full pie, the same as a disk of zero blocks.
    QTest::newRow("failed query") << false << 0ull << 0ull << 0ull << 512ull
                                  << QStringList{"", "", "", "", ""} << 100;
}

void TstSysInfo::driveSpace()
{
    QFETCH(bool, answered);
    QFETCH(quint64, blockSize);
    QFETCH(quint64, blocks);
    QFETCH(quint64, available);
    QFETCH(quint64, sector);
    QFETCH(QStringList, texts);
    // Left empty for an unanswered query, the form a hung query is reported in as well.
    std::optional<RawSpace> space;
    if (answered)
        space = RawSpace{blockSize, blocks, available};
    const DriveSpaceTexts t = driveSpaceTexts(space, sector);
    QCOMPARE((QStringList{t.bytesPerSector, t.sectorsPerCluster, t.total, t.free, t.freePercent}),
             texts);
    QTEST(t.pie, "pie");
}

void TstSysInfo::liveDriveSpace()
{
    QTemporaryDir dir;
    const auto space = statvfsSpace(dir.path());
    QVERIFY(space);
    // -B1 makes df count in bytes; its second line gives size, available space and mount point, in
    // that order.
    const QStringList df = run("df", {"-B1", "--output=size,avail,target", dir.path()})
                               .split(u'\n')
                               .value(1)
                               .simplified()
                               .split(u' ');
    QCOMPARE(df.size(), 3);
    // The total must match to the byte: blocks times block size.
    QCOMPARE(QString::number(space->blocks * space->blockSize), df[0]);
    // Other programs write meanwhile: the free space agrees to 64 MB.
    QVERIFY(qAbs(qint64(space->available * space->blockSize) - df[1].toLongLong()) < (64 << 20));
    // df's mount point must be one readMounts lists, or be "/".
    bool listed = false;
    for (const MountEntry& m : readMounts("/"))
        listed = listed || m.mountPoint == df[2];
    QVERIFY2(listed || df[2] == "/", qPrintable(df[2]));
    // A path that does not exist gives no answer.
    QVERIFY(!statvfsSpace(dir.path() + "/missing"));
}

void TstSysInfo::spaceQueryAnswers()
{
    QObject context;
    // The outer optional records that the callback ran at all; the inner one is the answer, which
    // may itself be empty.
    std::optional<std::optional<RawSpace>> got;
    QString asked;
    // The answer comes back through the event loop, which QTRY_VERIFY_WITH_TIMEOUT keeps spinning
    // for up to 1000 ms.
    querySpaceAsync(
        "/some/point",
        [&asked](const QString& p) {
            asked = p;
            return std::optional<RawSpace>(RawSpace{2000, 1000, 250});
        },
        &context, [&](std::optional<RawSpace> a) { got = a; });
    QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 1000);
    QCOMPARE(asked, QString("/some/point"));
    QVERIFY(got->has_value());
    QCOMPARE((*got)->blocks, 1000ull);
}

namespace
{
// A mount that does not answer until the test lets it go.
struct Blocker {
    // Held through a shared pointer so the query's copy of the flag stays valid even if the query
    // outlives this Blocker.
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
    SpaceQuery query() const
    {
        return [r = release](const QString&) {
            // Waits in 10 ms steps until released, 3000 steps or about 30 s at most, then answers
            // 10 blocks of 4096 bytes with 5 free.
            for (int i = 0; i < 3000 && !*r; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return std::optional<RawSpace>(RawSpace{4096, 10, 5});
        };
    }
    // Releasing on destruction lets a blocked query end soon after its test does.
    ~Blocker() { *release = true; }
};
} // namespace

void TstSysInfo::spaceQueryThatNeverAnswers()
{
    Blocker blocker;
    QObject context;
    std::optional<std::optional<RawSpace>> got;
    // A 50 ms timer counts how often this thread's event loop ran while the query hung.
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(50);
    QElapsedTimer clock;
    clock.start();
    querySpaceAsync("/mnt/dead", blocker.query(), &context,
                    [&](std::optional<RawSpace> a) { got = a; });
    QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 5000);
    const qint64 waited = clock.elapsed();
    // The wait must be cut off at about two seconds, with room up to four; waiting for the query
    // itself would take up to 30 s.
    QVERIFY2(waited >= 1990 && waited < 4000, qPrintable(QString::number(waited)));
    QVERIFY(!got->has_value());                                // no answer counts as a failed query
    QVERIFY2(ticks >= 25, qPrintable(QString::number(ticks))); // the caller's thread kept running
    // A query that never answered shows like a failed one, with a full pie of 100.
    QCOMPARE(driveSpaceTexts(*got, 512).pie, 100);
}

void TstSysInfo::spaceQueryOutlivedByItsWindow()
{
    Blocker blocker;
    bool called = false;
    auto* context = new QObject;
    querySpaceAsync("/mnt/dead", blocker.query(), context,
                    [&](std::optional<RawSpace>) { called = true; });
    // Deleting the context before any answer must keep the callback from ever running, since it
    // writes to a local of this function.
    delete context;
    // 2300 ms outlasts the roughly two seconds after which a hung query reports no answer.
    QTest::qWait(2300);
    QVERIFY(!called);
}

// No widgets are tested here, so a core application is enough; its event loop still runs the
// timers and delivers the answers.
QTEST_GUILESS_MAIN(TstSysInfo)
#include "tst_sysinfo.moc"
