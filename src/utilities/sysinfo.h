// Facts about the computer without a window: the system and its processor, and the memory.
// Every reader takes a root folder, so tests feed fixture /proc, /sys and /etc files; the live
// root is "/".
#pragma once

#include <cstdint>
#include <optional>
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

} // namespace vumo
