// Secure deletion of one file: its bytes are overwritten in place with random filler a number
// of times, each pass forced to the disk, and then the file is deleted.
#pragma once

#include <cstdint>
#include <functional>
#include <QString>

namespace vumo
{

enum class WipeResult {
    Deleted,   // overwritten and deleted
    Cancelled, // stopped by the progress callback: the file stays, partly overwritten
    Refused,   // not a regular file with a single name: nothing was touched
    Failed     // the system refused (missing, read-only, write error); `error` says why
};

struct WipeOutcome {
    WipeResult result = WipeResult::Failed;
    QString error;
};

// Called after every 1024 bytes of a pass with the pass number (from 1) and the kilobytes
// written in that pass; returning false cancels the wipe.
using WipeProgress = std::function<bool(int pass, std::int64_t kilobytes)>;

// Overwrites the file `passes` times and deletes it; with 0 passes or fewer it only deletes
// it. Only a regular file with one link is wiped, and a symbolic link is never followed:
// overwriting through another name would destroy data the user did not choose.
WipeOutcome wipeFile(const QString& path, int passes, const WipeProgress& progress = {});

// The same without progress, for the features that destroy their temporary files (they call
// it with 7 passes). False, with the reason in *errorText, when the file was not deleted.
bool WipeFile(const QString& path, int passes, QString* errorText = nullptr);

// The filler: uniformly random bytes from 10 to 129, from a generator seeded from the clock.
class WipeFiller
{
public:
    explicit WipeFiller(std::uint64_t seed);
    static WipeFiller fromClock();
    void fill(unsigned char* out, std::size_t n);

private:
    std::uint64_t next();
    std::uint64_t m_s[4];
};

} // namespace vumo
