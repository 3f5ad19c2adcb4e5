/*
 * Gathers system facts for display: processor, kernel and distribution names, memory and swap use,
 * mounted file systems, drive types, volume labels and serials, and free space. Each reader takes
 * a root folder and reads proc, sys, etc and dev files beneath it, so a copied tree can stand in
 * for the running system. The user name, uname values, temp and home folders and cpuid come from
 * the running process instead. Parsers and text builders take plain strings or structs, apart from
 * the readers. querySpaceAsync runs a space query on a detached thread and polls for its answer
 * from the event loop, with a timeout.
 */
#include "utilities/sysinfo.h"

#include "core/formats.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace vumo
{
namespace
{

// Reads the whole file as UTF-8; a missing or unreadable file gives an empty string, which callers
// treat as no data.
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Trailing slashes are chopped before joining: "/" plus "/proc/cpuinfo" gives "/proc/cpuinfo", and
// "/mnt/x/" gives "/mnt/x/proc/cpuinfo".
QString rooted(const QString& root, const QString& path)
{
    QString r = root;
    while (r.endsWith(u'/'))
        r.chop(1);
    return r + path;
}

// A root that does not exist has an empty canonical path and so counts as not live.
bool isLiveRoot(const QString& root)
{
    return root.isEmpty() || QDir(root).canonicalPath() == QLatin1String("/");
}

// Whole MHz, rounded; nothing for a value that is no positive number.
std::optional<qint64> wholeMhz(double mhz)
{
    // The upper bound keeps llround in range; NaN, infinities, zero and negatives give nothing.
    if (!std::isfinite(mhz) || mhz <= 0 || mhz > 1e9)
        return std::nullopt;
    return qint64(std::llround(mhz));
}

} // namespace

// The exact vendor string is compared untrimmed, so table entries must match their trailing
// spaces. Other text is shown trimmed, and empty text as "Vendor Unknown".
QString cpuVendorName(const QString& vendorText)
{
    static const struct {
        const char* text;
        const char* name;
    } vendors[] = {
        {"GenuineIntel", "Intel Corporation"},
        {"AuthenticAMD", "Advanced Micro Devices"},
        {"CyrixInstead", "Cyrix Corporation"},
        {"NexGenDriven", "NexGen Inc"},
        {"CentaurHauls", "IDT/Centaur"},
        {"UMC UMC UMC ", "United Microelectronics Corporation"},
    };
    for (const auto& v : vendors)
        if (vendorText == QLatin1String(v.text))
            return QString::fromLatin1(v.name);
    const QString trimmed = vendorText.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Vendor Unknown") : trimmed;
}

// Counts a CPU list such as "0-3,8,10-11" as 4 + 1 + 2 = 7. A malformed part, a reversed range or
// a range wider than 1<<20 makes the whole result 0, which readCpuFacts treats as unknown.
int countCpuList(const QString& list)
{
    int count = 0;
    const QString t = list.trimmed();
    if (t.isEmpty())
        return 0;
    for (const QString& part : t.split(u',')) {
        const QStringList ends = part.split(u'-');
        bool ok1 = false, ok2 = true;
        const int a = ends.value(0).toInt(&ok1);
        const int b = ends.size() == 2 ? ends[1].toInt(&ok2) : a;
        if (!ok1 || !ok2 || ends.size() > 2 || a < 0 || b < a || b - a > 1 << 20)
            return 0;
        count += b - a + 1;
    }
    return count;
}

CpuFacts readCpuFacts(const QString& root)
{
    CpuFacts facts;
    // Starts from the unknown-vendor text so a missing vendor_id still yields a name.
    facts.vendor = cpuVendorName(QString());
    const QString cpuinfo = readText(rooted(root, QStringLiteral("/proc/cpuinfo")));

    // The first processor's block names the model; the processor lines count them all.
    int listed = 0;
    bool firstBlock = true;
    std::optional<qint64> cpuMhz;
    for (const QString& line : cpuinfo.split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        // A blank line ends a block once a processor line has been seen. Fields in later blocks
        // are then skipped, but their processor lines still count.
        if (line.trimmed().isEmpty()) {
            if (listed > 0)
                firstBlock = false;
            continue;
        }
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("processor")) {
            bool ok = false;
            value.toInt(&ok);
            if (ok)
                ++listed;
            continue;
        }
        if (!firstBlock)
            continue;
        if (key == QLatin1String("vendor_id"))
            facts.vendor = cpuVendorName(value);
        else if (key == QLatin1String("model name"))
            facts.fullname = value;
        else if (key == QLatin1String("flags"))
            facts.mmx = value.split(u' ', Qt::SkipEmptyParts).contains(QLatin1String("mmx"));
        else if (key == QLatin1String("cpu MHz") && !cpuMhz) {
            // Only the first parsable cpu MHz in the first block is kept.
            bool ok = false;
            const double mhz = value.toDouble(&ok);
            if (ok)
                cpuMhz = wholeMhz(mhz);
        }
    }

    // The sysfs online list wins; if it is missing or unparsable, the processor lines counted
    // above are used.
    facts.count =
        countCpuList(readText(rooted(root, QStringLiteral("/sys/devices/system/cpu/online"))));
    if (facts.count == 0)
        facts.count = listed;

    // cpufreq's maximum is the processor's rated speed; "cpu MHz" is the current clock.
    std::optional<qint64> speed;
    bool ok = false;
    const qint64 khz =
        readText(
            rooted(root, QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")))
            .trimmed()
            .toLongLong(&ok);
    // kHz becomes MHz, so 3400000 gives 3400. With no cpufreq value, or a zero one, the current
    // clock from cpuinfo is used; with neither, speed stays as CpuFacts leaves it.
    if (ok && khz > 0)
        speed = wholeMhz(double(khz) / 1000.0);
    if (!speed)
        speed = cpuMhz;
    if (speed)
        facts.speed = QString::number(*speed) + QStringLiteral(" MHz");

#if defined(__i386__) || defined(__x86_64__)
    // cpuid describes the machine running this code, so it is skipped when root points at another
    // tree.
    if (isLiveRoot(root)) {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
            facts.overDrive = ((eax >> 12) & 3) == 1;
    }
#endif
    return facts;
}

// Keeps only major.minor: "12.34.5-x" gives "12.34". Text without leading digits gives an empty
// string.
QString kernelVersion(const QString& release)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const auto m = re.match(release);
    return m.hasMatch() ? m.captured(1) + u'.' + m.captured(2) : QString();
}

// Takes the first PRETTY_NAME line, drops matching outer quotes, and keeps the character after
// each backslash literally: "Foo \"Bar\"" becomes Foo "Bar". Text with no such line gives an empty
// string.
QString osReleasePrettyName(const QString& text)
{
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1String("PRETTY_NAME=")))
            continue;
        QString v = line.mid(12);
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        QString out;
        for (qsizetype i = 0; i < v.size(); ++i) {
            if (v[i] == u'\\' && i + 1 < v.size())
                ++i;
            out += v[i];
        }
        return out;
    }
    return {};
}

SystemFacts readSystemFacts(const QString& root)
{
    SystemFacts facts;
    // getpwuid can return null for a user with no entry; the name then stays empty.
    if (const passwd* pw = getpwuid(geteuid()))
        facts.userName = QString::fromLocal8Bit(pw->pw_name);
    utsname un{};
    const bool haveUname = uname(&un) == 0;
    if (haveUname) {
        facts.computerName = QString::fromLocal8Bit(un.nodename);
        facts.build = QString::fromLocal8Bit(un.release);
        facts.version = kernelVersion(facts.build);
    }
    // os-release is tried in both places under root; with no pretty name in either, the kernel's
    // system name stands in.
    QString osRelease = readText(rooted(root, QStringLiteral("/etc/os-release")));
    if (osRelease.isEmpty())
        osRelease = readText(rooted(root, QStringLiteral("/usr/lib/os-release")));
    facts.system = osReleasePrettyName(osRelease);
    if (facts.system.isEmpty() && haveUname)
        facts.system = QString::fromLocal8Bit(un.sysname);
    facts.tempDir = QDir::toNativeSeparators(QDir::tempPath());
    facts.homeDir = QDir::toNativeSeparators(QDir::homePath());
    facts.cpu = readCpuFacts(root);
    return facts;
}

QString resolutionText(int width, int height)
{
    return QString::number(width) + QStringLiteral("  X  ") + QString::number(height);
}

// Only exactly 96 and 120 logical DPI have names.
QString fontSizeText(int logicalDpi)
{
    if (logicalDpi == 96)
        return QStringLiteral("Small Fonts");
    if (logicalDpi == 120)
        return QStringLiteral("Large Fonts");
    return QStringLiteral("Custom Font Size");
}

// Accepts lines with a key, a number and an optional "kB" unit, so "MemTotal: 16 kB" stores 16384.
// Lines with another unit, an unparsable number or a value that would overflow when scaled are
// skipped, leaving the field unset. A repeated key overwrites the earlier value.
MemoryFacts parseMemInfo(const QString& text)
{
    MemoryFacts facts;
    for (const QString& line : text.split(u'\n')) {
        const QStringList parts = line.simplified().split(u' ');
        if (parts.size() < 2 || parts.size() > 3)
            continue;
        std::optional<std::uint64_t>* field = nullptr;
        if (parts[0] == QLatin1String("MemTotal:"))
            field = &facts.memTotal;
        else if (parts[0] == QLatin1String("MemAvailable:"))
            field = &facts.memAvailable;
        else if (parts[0] == QLatin1String("SwapTotal:"))
            field = &facts.swapTotal;
        else if (parts[0] == QLatin1String("SwapFree:"))
            field = &facts.swapFree;
        if (!field)
            continue;
        std::uint64_t scale = 1;
        if (parts.size() == 3) {
            if (parts[2] != QLatin1String("kB"))
                continue;
            scale = 1024;
        }
        bool ok = false;
        const qulonglong v = parts[1].toULongLong(&ok);
        if (!ok || v > UINT64_MAX / scale)
            continue;
        *field = std::uint64_t(v) * scale;
    }
    return facts;
}

MemoryFacts readMemoryFacts(const QString& root)
{
    return parseMemInfo(readText(rooted(root, QStringLiteral("/proc/meminfo"))));
}

// Converts bytes to binary megabytes: 1572864 is 1.5 before formatting.
QString megabytesText(std::uint64_t bytes)
{
    return formatFixed(double(bytes) / 1048576.0, 2, true) + QStringLiteral(" Mb");
}

namespace
{

// Free share "%.2n %" and pie at 100 - the rounded share; no total (no swap, say) leaves the
// share empty and the pie at 0 rather than dividing by zero.
void freeShare(std::optional<std::uint64_t> total, std::optional<std::uint64_t> avail,
               QString& totalText, QString& availText, QString& freeText, int& pie)
{
    if (total)
        totalText = megabytesText(*total);
    if (avail)
        availText = megabytesText(*avail);
    pie = 0;
    // Inconsistent input leaves the share empty and the pie at 0, including available above total.
    // Total 8 with 2 available gives 25.00 % free and pie 75.
    if (total && avail && *total > 0 && *avail <= *total) {
        const double share = double(*avail) * 100.0 / double(*total);
        freeText = formatFixed(share, 2, true) + QStringLiteral(" %");
        pie = 100 - int(std::lround(share));
    }
}

// If either value is missing, or the sum overflows, this gives nothing, so virtual memory shows as
// unknown when swap is unknown.
std::optional<std::uint64_t> sum(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b)
{
    if (!a || !b || *a > UINT64_MAX - *b)
        return std::nullopt;
    return *a + *b;
}

} // namespace

MemoryTexts memoryTexts(const MemoryFacts& f)
{
    MemoryTexts t;
    if (f.memTotal)
        t.physTotal = megabytesText(*f.memTotal);
    if (f.memAvailable)
        t.physAvail = megabytesText(*f.memAvailable);
    // Physical load is the used share: total 8 with 2 available gives load 75 % and physPie 75.
    if (f.memTotal && f.memAvailable && *f.memTotal > 0 && *f.memAvailable <= *f.memTotal) {
        const double load = double(*f.memTotal - *f.memAvailable) * 100.0 / double(*f.memTotal);
        t.physPie = int(std::lround(load));
        t.physLoad = QString::number(t.physPie) + QStringLiteral(" %");
    }
    // Virtual memory is RAM plus swap, shown as a free share like swap below.
    freeShare(sum(f.memTotal, f.swapTotal), sum(f.memAvailable, f.swapFree), t.virtTotal,
              t.virtAvail, t.virtFree, t.virtPie);
    freeShare(f.swapTotal, f.swapFree, t.pageTotal, t.pageAvail, t.pageFree, t.pagePie);
    return t;
}

// Undoes mountinfo's octal escapes: a backslash and three octal digits below 256 become that
// character, so \040 is a space. Anything else is copied as it stands.
QString decodeMountField(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == u'\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && c < 256) {
                out += QChar(c);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

namespace
{

// Kernel and virtual file systems hold no storage and are dropped. tmpfs is dropped only under
// /dev, /run, /sys or /proc, so a tmpfs on /tmp stays; the slash in the prefix test keeps /devices
// from matching /dev.
bool isPseudoMount(const MountEntry& m)
{
    static const QSet<QString> pseudo = {
        "proc",        "sysfs",      "devtmpfs", "devpts",   "cgroup",    "cgroup2",
        "cpuset",      "securityfs", "pstore",   "efivarfs", "bpf",       "debugfs",
        "tracefs",     "configfs",   "fusectl",  "mqueue",   "hugetlbfs", "autofs",
        "binfmt_misc", "rpc_pipefs", "nsfs",     "selinuxfs"};
    if (pseudo.contains(m.fsType))
        return true;
    if (m.fsType == QLatin1String("tmpfs")) {
        for (const char* top : {"/dev", "/run", "/sys", "/proc"}) {
            const QLatin1String t(top);
            if (m.mountPoint == t || m.mountPoint.startsWith(t + u'/'))
                return true;
        }
    }
    return false;
}

} // namespace

// A line must have the "-" separator at field 6 or later, a major:minor in field 2 and an absolute
// mount point; any other line counts in *skipped. The type and source follow the dash.
QList<MountEntry> parseMountInfo(const QString& text, int* skipped)
{
    QList<MountEntry> mounts;
    int bad = 0;
    for (const QString& line : text.split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // id parent major:minor root mount-point options [optional fields] - type source ...
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        const qsizetype dash = f.indexOf(QStringLiteral("-"), 6);
        if (f.size() < 7 || dash < 0 || dash + 1 >= f.size() || !f[2].contains(u':') ||
            !f[4].startsWith(u'/')) {
            ++bad;
            continue;
        }
        MountEntry m;
        m.device = f[2];
        m.mountPoint = decodeMountField(f[4]);
        m.fsType = decodeMountField(f[dash + 1]);
        m.source = dash + 2 < f.size() ? decodeMountField(f[dash + 2]) : QString();
        // Pseudo mounts are dropped without counting as bad lines.
        if (isPseudoMount(m))
            continue;
        // A later mount on the same point hides the earlier one.
        mounts.removeIf([&](const MountEntry& o) { return o.mountPoint == m.mountPoint; });
        mounts.append(m);
    }
    if (skipped)
        *skipped = bad;
    return mounts;
}

QList<MountEntry> readMounts(const QString& root)
{
    return parseMountInfo(readText(rooted(root, QStringLiteral("/proc/self/mountinfo"))));
}

namespace
{

// A sysfs attribute of the mount's block device, or of its disk when it is a partition.
QString blockAttribute(const MountEntry& m, const QString& root, const QString& name)
{
    // sysfs names each block device by major:minor. The device folder is tried first, then one
    // level up.
    const QString dev = rooted(root, QStringLiteral("/sys/dev/block/") + m.device);
    if (!QFileInfo::exists(dev))
        return {};
    QString v = readText(dev + u'/' + name).trimmed();
    if (v.isEmpty())
        v = readText(dev + QStringLiteral("/../") + name).trimmed();
    return v;
}

} // namespace

QString driveTypeText(const MountEntry& m, const QString& root)
{
    static const QSet<QString> remote = {"nfs", "nfs4", "cifs", "smb3", "9p", "fuse.sshfs"};
    // An optical drive is removable too in sysfs: its file system names it first.
    if (m.fsType == QLatin1String("iso9660") || m.fsType == QLatin1String("udf"))
        return QStringLiteral("CD-ROM");
    // Checks run in order, so a device with a sysfs entry is Fixed only after the optical,
    // removable, network and RAM types are ruled out. A mount with none of these and no block
    // entry cannot be typed.
    if (blockAttribute(m, root, QStringLiteral("removable")) == QLatin1String("1"))
        return QStringLiteral("Removable/Floppy");
    if (remote.contains(m.fsType))
        return QStringLiteral("Remote (network)");
    if (m.fsType == QLatin1String("tmpfs") || m.fsType == QLatin1String("ramfs"))
        return QStringLiteral("Ram Disk");
    if (QFileInfo::exists(rooted(root, QStringLiteral("/sys/dev/block/") + m.device)))
        return QStringLiteral("Fixed");
    return QStringLiteral("Can not determine");
}

// Accepts only hex XXXX-XXXX: "1A2B-3C4D" gives 0x1A2B3C4D. Longer UUIDs give nothing and are
// shown whole.
std::optional<quint32> parseFatSerial(const QString& uuid)
{
    static const QRegularExpression re(QStringLiteral("^([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})$"));
    const auto m = re.match(uuid);
    if (!m.hasMatch())
        return std::nullopt;
    return quint32(m.captured(1).toUInt(nullptr, 16) << 16 | m.captured(2).toUInt(nullptr, 16));
}

QString serialText(quint32 serial)
{
    return QString::asprintf("%4X-%4X", unsigned(serial >> 16), unsigned(serial & 0xFFFF));
}

namespace
{

// udev writes unsafe characters of a link name as "\xHH".
QString decodeUdevName(const QString& name)
{
    QByteArray out;
    const QByteArray in = name.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int c = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out += char(c);
                i += 3;
                continue;
            }
        }
        out += in[i];
    }
    return QString::fromUtf8(out);
}

// The name of the link in a /dev/disk folder that points at the device.
QString linkNameFor(const QString& folder, const QString& device)
{
    // The source may itself be a link (/dev/mapper/NAME -> ../dm-0): compare where both lead.
    const QString wanted = QDir::cleanPath(device);
    // Empty when the device cannot be resolved; then only the cleaned link target is compared.
    const QString wantedReal = QFileInfo(device).canonicalFilePath();
    const QDir dir(folder);
    // System lists symlinks that lead to device nodes, which Files alone does not.
    for (const QFileInfo& fi :
         dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (!fi.isSymLink())
            continue;
        const QString target = QDir::cleanPath(fi.symLinkTarget());
        if (target == wanted || (!wantedReal.isEmpty() && fi.canonicalFilePath() == wantedReal))
            return decodeUdevName(fi.fileName());
    }
    return {};
}

} // namespace

// Sources outside /dev get neither a label nor a serial. A link missing from a folder leaves that
// text empty.
VolumeId readVolumeId(const MountEntry& m, const QString& root)
{
    VolumeId id;
    if (!m.source.startsWith(QLatin1String("/dev/")))
        return id;
    const QString device = rooted(root, m.source);
    id.label = linkNameFor(rooted(root, QStringLiteral("/dev/disk/by-label")), device);
    const QString uuid = linkNameFor(rooted(root, QStringLiteral("/dev/disk/by-uuid")), device);
    if (const auto fat = parseFatSerial(uuid))
        id.serial = serialText(*fat);
    else
        id.serial = uuid;
    return id;
}

// A cluster is spc sectors of bps bytes, which always equals the block size. A sector size that is
// zero, larger than the block or not a divisor of it is replaced by the block size, making spc 1.
// With 4096-byte blocks and 512-byte sectors, spc is 8; 1000 blocks with 250 available show
// 3.90625 Mb total, 25 % free and pie 75.
DriveSpaceTexts driveSpaceTexts(const std::optional<RawSpace>& space, std::uint64_t bytesPerSector)
{
    DriveSpaceTexts t;
    // A file system of 0 blocks has no free share to show.
    if (!space || space->blocks == 0 || space->blockSize == 0 || space->available > space->blocks)
        return t;
    std::uint64_t bps = bytesPerSector;
    if (bps == 0 || bps > space->blockSize || space->blockSize % bps != 0)
        bps = space->blockSize;
    const std::uint64_t spc = space->blockSize / bps;
    const double cluster = double(spc) * double(bps);
    t.bytesPerSector = QString::number(bps);
    t.sectorsPerCluster = QString::number(spc);
    t.total = QString::asprintf("%6.5f", double(space->blocks) * cluster / 1048576.0) +
              QStringLiteral(" Mb");
    t.free = QString::asprintf("%6.5f", double(space->available) * cluster / 1048576.0) +
             QStringLiteral(" Mb");
    const int percent = int(std::lround(double(space->available) * 100.0 / double(space->blocks)));
    t.freePercent = QString::number(percent) + QStringLiteral(" %");
    t.pie = 100 - percent;
    return t;
}

std::uint64_t logicalBlockSize(const MountEntry& m, const QString& root)
{
    bool ok = false;
    const qulonglong v =
        blockAttribute(m, root, QStringLiteral("queue/logical_block_size")).toULongLong(&ok);
    // Returns zero when sysfs has no readable value; driveSpaceTexts then falls back to the block
    // size.
    return ok ? v : 0;
}

std::optional<RawSpace> statvfsSpace(const QString& path)
{
    struct statvfs st {
    };
    if (statvfs(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    RawSpace r;
    // f_frsize is the unit f_blocks and f_bavail count in, so f_bsize is used only when it is
    // zero. f_bavail is the space open to unprivileged users.
    r.blockSize = st.f_frsize ? st.f_frsize : st.f_bsize;
    r.blocks = st.f_blocks;
    r.available = st.f_bavail;
    return r;
}

// The query runs off the calling thread, so a call that blocks cannot hang the event loop. done
// runs on context's thread at most once, with the answer or, after timeoutMs, with nothing.
void querySpaceAsync(const QString& path, const SpaceQuery& query, QObject* context,
                     std::function<void(std::optional<RawSpace>)> done, int timeoutMs)
{
    struct State {
        std::mutex lock;
        bool ready = false;
        std::optional<RawSpace> answer;
    };
    auto state = std::make_shared<State>();
    // The thread owns its share of the state: a query that never returns keeps only that.
    std::thread([state, query, path] {
        // An empty query gives nothing.
        std::optional<RawSpace> answer = query ? query(path) : std::nullopt;
        std::lock_guard g(state->lock);
        state->answer = answer;
        state->ready = true;
    }).detach();

    // The timer belongs to context, so destroying context ends the polling and done is never
    // called; the thread still finishes into its own share of state.
    auto* timer = new QTimer(context);
    timer->setInterval(10);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, context, [=] {
        std::optional<RawSpace> answer;
        {
            std::lock_guard g(state->lock);
            // Polls every 10 ms. Once time runs out with no answer, the answer read is still
            // empty, and a later result is discarded.
            if (!state->ready && clock->elapsed() < timeoutMs)
                return;
            answer = state->answer;
        }
        // Stopped before done so it cannot fire again; deleteLater is used because this runs
        // inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        done(answer);
    });
    timer->start();
}

} // namespace vumo
