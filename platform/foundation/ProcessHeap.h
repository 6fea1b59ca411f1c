#pragma once

namespace platform {

// Settles how the process's allocator gives memory back, once at start-up, before the first large
// list: the free top of the heap is kept up to 256 MB (glibc gives it back above 128 KB by
// default, so every list of 100,000 rows freed was faulted in again, page by page, for the next),
// the heap grows 64 MB at a time, and blocks up to 32 MB come from the heap rather than mappings of
// their own. What is kept free goes back to the system while the main loop rests, when it is much
// (`HeapReturn`): a list's memory is at hand for the next list while the program is busy, and not
// held once it is at rest. The program and the benchmarks that stand for it call it the same way.
void keepHeapForLargeLists();

}  // namespace platform
