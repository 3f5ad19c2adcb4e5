// How the program's memory is handed out.
#pragma once

namespace vumo
{

// Keeps memory the program frees for its next use instead of returning it to the system at
// once: opening and saving a large document allocates and frees buffers of many megabytes,
// and taking each back from the system costs a page fault per page (a fifth of the time of
// an open and save on a virtual machine). At most 64 MB are kept this way.
void keepFreedMemory();

} // namespace vumo
