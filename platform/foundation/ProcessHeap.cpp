#include "platform/foundation/ProcessHeap.h"

#include <malloc.h>

namespace platform {

void keepHeapForLargeLists() {
#if defined(__GLIBC__)
  constexpr int kMB = 1024 * 1024;
  mallopt(M_TRIM_THRESHOLD, 256 * kMB);
  mallopt(M_TOP_PAD, 64 * kMB);
  mallopt(M_MMAP_THRESHOLD, 32 * kMB);
#endif
}

}  // namespace platform
