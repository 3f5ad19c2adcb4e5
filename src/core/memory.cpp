/*
 * Raises glibc's mmap and trim thresholds so freed large blocks stay in the heap.
 */
#include "core/memory.h"

#include <malloc.h>

namespace vumo
{

void keepFreedMemory()
{
    constexpr int Kept = 64 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, Kept);
    mallopt(M_TRIM_THRESHOLD, Kept);
}

} // namespace vumo
