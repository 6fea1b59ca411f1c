#include "platform/foundation/ProcessHeap.h"

#include <malloc.h>

#include <memory>

#include "platform/foundation/HeapReturn.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

void keepHeapForLargeLists() {
#if defined(__GLIBC__)
  constexpr int kMB = 1024 * 1024;
  mallopt(M_TRIM_THRESHOLD, 256 * kMB);
  mallopt(M_TOP_PAD, 64 * kMB);
  mallopt(M_MMAP_THRESHOLD, 32 * kMB);
#endif
  RunLoop::main().returnFreeHeapWhenIdle(std::make_unique<HeapReturn>(HeapReturn::processHeap()));
}

}  // namespace platform
