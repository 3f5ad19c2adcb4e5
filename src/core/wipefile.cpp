#include "core/wipefile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vumo
{

namespace
{

constexpr std::size_t BufferSize = 1 << 20; // a whole number of kilobytes
constexpr std::int64_t Kilobyte = 1024;

std::uint64_t rotl(std::uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

std::uint64_t splitmix(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

QString systemError(const QString& path, int error)
{
    return path + QStringLiteral("\r\n") + qt_error_string(error);
}

WipeOutcome outcome(WipeResult r, const QString& error = {})
{
    return {r, error};
}

// Why a path is not wiped, or an empty text when it is a regular file with a single name.
QString refusal(const QString& path, const struct stat& st)
{
    if (S_ISLNK(st.st_mode))
        return path + QStringLiteral("\r\nis a symbolic link, not the file itself. Nothing was "
                                     "deleted: choose the file the link points to.");
    if (!S_ISREG(st.st_mode))
        return path + QStringLiteral("\r\nis not a regular file (a folder, a device or a pipe). "
                                     "Nothing was deleted.");
    if (st.st_nlink > 1)
        return path + QStringLiteral("\r\nhas %1 names (hard links). Nothing was deleted: "
                                     "overwriting it would destroy the data under the other "
                                     "names too.")
                          .arg(qulonglong(st.st_nlink));
    return {};
}

// Writes all n bytes at the offset, going on after a partial write or an interruption.
bool writeAt(int fd, const unsigned char* data, std::size_t n, std::int64_t offset, int* error)
{
    while (n > 0) {
        const ssize_t done = ::pwrite(fd, data, n, off_t(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += done;
        n -= std::size_t(done);
        offset += done;
    }
    return true;
}

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Closes now; false with errno set when the close reported an error.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

} // namespace

WipeFiller::WipeFiller(std::uint64_t seed)
{
    for (std::uint64_t& s : m_s)
        s = splitmix(seed);
}

WipeFiller WipeFiller::fromClock()
{
    return WipeFiller(std::uint64_t(std::chrono::system_clock::now().time_since_epoch() /
                                    std::chrono::nanoseconds(1)));
}

std::uint64_t WipeFiller::next()
{
    // xoshiro256**: fast, and the filler needs no more than an even spread.
    const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
    const std::uint64_t t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = rotl(m_s[3], 45);
    return result;
}

void WipeFiller::fill(unsigned char* out, std::size_t n)
{
    // Seven random bits at a time, values 120 to 127 thrown away, so each of the 120
    // values is equally likely.
    std::size_t i = 0;
    while (i < n) {
        std::uint64_t r = next();
        for (int k = 0; k < 9 && i < n; ++k, r >>= 7) {
            const unsigned v = unsigned(r & 0x7f);
            out[i] = static_cast<unsigned char>(10 + v);
            i += v < 120;
        }
    }
}

WipeOutcome wipeFile(const QString& path, int passes, const WipeProgress& progress)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before = {};
    if (::lstat(name.constData(), &before) != 0)
        return outcome(WipeResult::Failed, systemError(path, errno));
    if (const QString why = refusal(path, before); !why.isEmpty())
        return outcome(WipeResult::Refused, why);

    // O_NOFOLLOW: a link put in its place meanwhile is not followed; O_NONBLOCK: nor does a
    // pipe put there hang the open.
    Fd fd(::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        const int e = errno;
        if (e == ELOOP) {
            struct stat now = {};
            ::lstat(name.constData(), &now);
            return outcome(WipeResult::Refused, refusal(path, now));
        }
        return outcome(WipeResult::Failed, systemError(path, e));
    }
    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0)
        return outcome(WipeResult::Failed, systemError(path, errno));
    if (const QString why = refusal(path, st); !why.isEmpty())
        return outcome(WipeResult::Refused, why);
    if (st.st_dev != before.st_dev || st.st_ino != before.st_ino)
        return outcome(WipeResult::Failed,
                       path + QStringLiteral("\r\nwas replaced while it was opened."));

    // Each pass overwrites the bytes where they are: the same length, no truncation, so the
    // file system has no reason to put the filler in fresh blocks and leave the old ones.
    const std::int64_t length = st.st_size;
    WipeFiller filler = WipeFiller::fromClock();
    std::vector<unsigned char> buffer(std::size_t(std::min<std::int64_t>(length, BufferSize)));
    int error = 0;
    for (int pass = 1; pass <= passes; ++pass) {
        for (std::int64_t offset = 0; offset < length;) {
            const std::size_t chunk =
                std::size_t(std::min<std::int64_t>(length - offset, std::int64_t(BufferSize)));
            if (!progress) {
                filler.fill(buffer.data(), chunk);
            } else {
                for (std::size_t done = 0; done < chunk;) {
                    const std::size_t step = std::min<std::size_t>(Kilobyte, chunk - done);
                    filler.fill(buffer.data() + done, step);
                    done += step;
                    const std::int64_t written = offset + std::int64_t(done);
                    if (written % Kilobyte == 0 && !progress(pass, written / Kilobyte)) {
                        // What was reported as written is on the disk; the rest stays.
                        if (!writeAt(fd.get(), buffer.data(), done, offset, &error))
                            return outcome(WipeResult::Failed, systemError(path, error));
                        ::fsync(fd.get());
                        return outcome(WipeResult::Cancelled);
                    }
                }
            }
            if (!writeAt(fd.get(), buffer.data(), chunk, offset, &error))
                return outcome(WipeResult::Failed, systemError(path, error));
            offset += std::int64_t(chunk);
        }
        if (::fsync(fd.get()) != 0)
            return outcome(WipeResult::Failed, systemError(path, errno));
    }
    if (!fd.close())
        return outcome(WipeResult::Failed, systemError(path, errno));

    // The name is removed only while it still names the file just overwritten.
    struct stat now = {};
    if (::lstat(name.constData(), &now) != 0)
        return outcome(WipeResult::Failed, systemError(path, errno));
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino)
        return outcome(WipeResult::Failed,
                       path + QStringLiteral("\r\nwas replaced while it was overwritten, "
                                             "and was not deleted."));
    if (::unlink(name.constData()) != 0)
        return outcome(WipeResult::Failed, systemError(path, errno));
    return outcome(WipeResult::Deleted);
}

bool WipeFile(const QString& path, int passes, QString* errorText)
{
    const WipeOutcome o = wipeFile(path, passes);
    if (errorText)
        *errorText = o.error;
    return o.result == WipeResult::Deleted;
}

} // namespace vumo
