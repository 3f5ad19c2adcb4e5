// Facts about the computer without a window: the system and its processor, the memory and the
// drives.
// Every reader takes a root folder, so tests feed fixture /proc, /sys and /etc files; the live
// root is "/".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <QList>
#include <QObject>
#include <QString>

namespace vumo
{

// The processor as the system window shows it.
struct CpuFacts {
    int count = 0;    // online logical processors
    QString fullname; // the processor's own name; empty when the system gives none
    QString vendor;   // "Vendor Unknown" when the system names none
    QString speed;    // whole MHz + " MHz"; empty when unknown
    bool mmx = false;
    bool overDrive = false;
};

// The vendor name of a processor's vendor text; another text is shown as it is, an empty one
// as "Vendor Unknown".
QString cpuVendorName(const QString& vendorText);

// Counts the processors listed in a cpu list such as "0-3,6"; 0 for a malformed list.
int countCpuList(const QString& list);

// Reads /proc/cpuinfo and the first processor's cpufreq below root. OverDrive comes from the
// identification instruction, so it is only read on the live root of an x86 machine.
CpuFacts readCpuFacts(const QString& root);

struct SystemFacts {
    QString userName;
    QString computerName;
    QString system;  // PRETTY_NAME of os-release, else the kernel's name
    QString version; // the kernel's major.minor
    QString build;   // the kernel's release
    QString tempDir;
    QString homeDir;
    CpuFacts cpu;
};

// "6.1.0-18-amd64" -> "6.1"; empty when the release does not start with two numbers.
QString kernelVersion(const QString& release);

// The PRETTY_NAME of an os-release text (quotes and escapes removed); empty when absent.
QString osReleasePrettyName(const QString& text);

SystemFacts readSystemFacts(const QString& root);

// /proc/meminfo in bytes; a field the file lacks or garbles stays unset.
struct MemoryFacts {
    std::optional<std::uint64_t> memTotal;
    std::optional<std::uint64_t> memAvailable;
    std::optional<std::uint64_t> swapTotal;
    std::optional<std::uint64_t> swapFree;
};

MemoryFacts parseMemInfo(const QString& text);
MemoryFacts readMemoryFacts(const QString& root);

// The memory window's texts and pie positions. Virtual memory is memory plus swap: the
// address space of a 64-bit process would tell a user nothing.
struct MemoryTexts {
    QString physTotal, physAvail, physLoad;
    int physPie = 0;
    QString virtTotal, virtAvail, virtFree;
    int virtPie = 0;
    QString pageTotal, pageAvail, pageFree;
    int pagePie = 0;
};

// bytes as megabytes, two decimals with thousands separators, + " Mb".
QString megabytesText(std::uint64_t bytes);

MemoryTexts memoryTexts(const MemoryFacts& facts);

// The video window's texts: width + "  X  " + height, and the font size of a logical dpi.
QString resolutionText(int width, int height);
QString fontSizeText(int logicalDpi); // "Small Fonts" 96, "Large Fonts" 120, else custom

} // namespace vumo

namespace vumo
{

// One mounted file system of /proc/self/mountinfo, its escapes ("\040") decoded.
struct MountEntry {
    QString device; // major:minor
    QString mountPoint;
    QString fsType;
    QString source;
};

QString decodeMountField(const QString& field);

// The mounted file systems a user keeps files on: pseudo file systems and tmpfs below /dev,
// /run, /sys and /proc are left out, a mount point mounted twice is listed once (its last
// mount, the one that shows). Malformed lines are skipped and counted in *skipped.
QList<MountEntry> parseMountInfo(const QString& text, int* skipped = nullptr);
QList<MountEntry> readMounts(const QString& root);

// "Removable/Floppy", "CD-ROM", "Remote (network)", "Ram Disk", "Fixed", "Can not determine".
QString driveTypeText(const MountEntry& mount, const QString& root);

// Label and serial from /dev/disk/by-label and by-uuid; a FAT volume id is shown as its 32-bit
// serial "%4X-%4X", another file system's id as it is; empty when unknown.
struct VolumeId {
    QString label;
    QString serial;
};
VolumeId readVolumeId(const MountEntry& mount, const QString& root);

// "1A2B-3C4D" -> 0x1A2B3C4D; nothing for another form.
std::optional<quint32> parseFatSerial(const QString& uuid);
QString serialText(quint32 serial); // high and low 16 bits, "%4X-%4X"

// The answer of a space query (statvfs).
struct RawSpace {
    std::uint64_t blockSize = 0; // f_frsize
    std::uint64_t blocks = 0;    // f_blocks
    std::uint64_t available = 0; // f_bavail
};

// The drive window's space fields; a failed query or a file system of 0 blocks leaves them
// empty with the pie at 100.
struct DriveSpaceTexts {
    QString bytesPerSector, sectorsPerCluster, total, free, freePercent;
    int pie = 100;
};

// bytesPerSector: the device's logical block size, 0 when unknown (the block size is used).
DriveSpaceTexts driveSpaceTexts(const std::optional<RawSpace>& space, std::uint64_t bytesPerSector);

// The device's logical block size from sysfs (a partition's is its disk's); 0 when unknown.
std::uint64_t logicalBlockSize(const MountEntry& mount, const QString& root);

using SpaceQuery = std::function<std::optional<RawSpace>(const QString& path)>;
std::optional<RawSpace> statvfsSpace(const QString& path);

// Runs the query on a thread of its own, never waited for: a dead network mount may never
// answer. done() is called on the context's thread with the answer, or with nothing when
// none came within the timeout; not at all when the context is gone first.
void querySpaceAsync(const QString& path, const SpaceQuery& query, QObject* context,
                     std::function<void(std::optional<RawSpace>)> done, int timeoutMs = 2000);

} // namespace vumo
