/*
 * Runs cache work one piece after another on a background context, and offers that work helpers
 * that read and save, returning failures with their context added.
 */
#include "service/MZCacheQueue.h"

#include "platform/foundation/Log.h"
#include "service/CoreDataManager.h"

void MZCacheQueue::perform(Work work) {
  auto context = CoreDataManager::sharedInstance()->backgroundManagedObjectContext();
  // performAndWait returns after the work is done, so the inner lambda can borrow by reference and
  // the next queued work cannot start early.
  queue_.async([context, work = std::move(work)] { context->performAndWait([&] { work(*context); }); });
}

platform::Result<MZCacheQueue::Objects> MZCacheQueue::fetchRows(platform::ManagedObjectContext& context,
                                                                 platform::FetchRequest request) {
  auto rows = context.execute(request);
  if (!rows) return platform::Error(rows.error()).addContext("fetch " + request.entityName);
  return rows;
}

platform::Result<void> MZCacheQueue::saveOrLog(platform::ManagedObjectContext& context, const std::string& what) {
  if (!context.hasChanges()) return platform::success();
  auto saved = context.save();
  if (saved) return saved;
  // Without this the failed changes would stay pending and go out with the context's next save.
  context.rollback();
  platform::logError("Error is " + saved.error().describe() + " (" + what + ")");
  return platform::Error(saved.error()).addContext(what);
}
