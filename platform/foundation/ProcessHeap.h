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

// A thread that makes what outlives it (a long list's reading runs) marks its heap, once a thread,
// so that `trimProcessHeap` reaches it. glibc hands back the free top of a thread's heap only on a
// free made in that heap while its top is above the trim threshold, which the setting above puts
// out of a thread heap's reach; `malloc_trim` trims the main heap's top alone. The mark is a few
// bytes left in that heap; the last 64 marked are kept.
void reachThisThreadsHeap();

// Hands back to the system all the allocator holds free, the tops of the marked threads' heaps
// included, and leaves the setting of `keepHeapForLargeLists` as it was. For a heap at rest: while
// it runs, a large free anywhere also gives back its heap's top.
void trimProcessHeap();

}  // namespace platform
