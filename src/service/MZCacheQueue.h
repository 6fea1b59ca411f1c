#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Completion.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/StoreRecord.h"

// The serial road of one cache: every operation runs on a fresh background context of the cache
// store, one after another, so two writes of the cache never interleave and a read sees every
// write queued before it.
class MZCacheQueue {
 public:
  using Work = std::function<void(platform::ManagedObjectContext& context)>;
  using Objects = std::vector<std::shared_ptr<platform::ManagedObject>>;

  explicit MZCacheQueue(std::string label) : queue_(std::move(label)) {}

  // Queues the work; the context is made now, on the caller's (main) loop.
  void perform(Work work);

  // The rows, or why they could not be read: a failed fetch is never "no rows".
  static platform::Result<Objects> fetchRows(platform::ManagedObjectContext& context, platform::FetchRequest request);
  // Saves the context's changes in one transaction; a failure rolls them back, is logged and returned.
  static platform::Result<void> saveOrLog(platform::ManagedObjectContext& context, const std::string& what);

  // Hands a background operation's result to its completion on the main loop.
  template <class T>
  static void answerOnMain(platform::Completion<platform::Result<T>> done, platform::Result<T> result) {
    platform::RunLoop::main().post(
        [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
  }

 private:
  platform::DispatchQueue queue_;
};
