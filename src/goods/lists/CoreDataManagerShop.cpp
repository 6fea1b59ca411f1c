/*
 * Reads and changes cached goods rows, which are picked out by team_id, banner and, for single
 * items, num_iid. Each operation takes the current shop at the moment of the call and then queues
 * a job on one shared queue, so a later change of shop does not redirect work already waiting.
 * Jobs capture copies of their arguments because they run after the caller has moved on. Writes
 * reach the store only through the save at the end of the job.
 */
#include "goods/lists/CoreDataManagerShop.h"

#include "goods/lists/MZGoodsListsStore.h"
#include "goods/lists/Product.h"
#include "platform/foundation/Log.h"

using platform::Predicate;

namespace {

// Created on first use and shared by all operations here; giving one of them its own queue would
// lose the order between reads and writes.
MZCacheQueue& cache() {
  static MZCacheQueue queue("goods.cache.products");
  return queue;
}

void perform(MZCacheQueue::Work work) { cache().perform(std::move(work)); }

Predicate listOf(std::int64_t team, std::int64_t banner) {
  return Predicate::allOf({Predicate::equal("team_id", team), Predicate::equal("banner", banner)});
}

}  // namespace

void CoreDataManagerShop::readShopsWithLimit(std::int32_t limit, std::int64_t banner, ProductsBlock completedBlock) {
  const auto team = MZGoodsListsStore::currentTeamId();
  // Answers with an empty list without touching the queue. It also keeps a negative limit away
  // from the cast to size_t below, where it would become a huge number.
  if (!team || limit <= 0) {
    return MZCacheQueue::answerOnMain(std::move(completedBlock), platform::Result<std::vector<MZProductModel>>(std::vector<MZProductModel>{}));
  }
  perform([team = *team, limit, banner, completedBlock](platform::ManagedObjectContext& context) {
    // The inner lambda lets MZ_TRY leave early with an error while the answer below is still sent,
    // so the block hears of failures too. One row that cannot be converted fails the whole read.
    auto read = [&]() -> platform::Result<std::vector<MZProductModel>> {
      MZ_TRY(auto rows, MZCacheQueue::fetchRows(context, {Product::kEntityName, listOf(team, banner),
                                                          {{"num_iid", false}}, static_cast<std::size_t>(limit)}));
      std::vector<MZProductModel> items;
      for (const auto& row : rows) {
        MZ_TRY(auto item, Product::convertMZProductModel(context, row));
        items.push_back(std::move(item));
      }
      return items;
    };
    MZCacheQueue::answerOnMain(completedBlock, read());
  });
}

void CoreDataManagerShop::saveShopArray(const std::vector<MZProductModel>& items, std::int64_t banner) {
  const auto team = MZGoodsListsStore::currentTeamId();
  if (!team) return;
  perform([team = *team, items, banner](platform::ManagedObjectContext& context) {
    auto replace = [&]() -> platform::Result<void> {
      // Old rows that cannot be read would stay beside the new page: the list is left as it was.
      MZ_TRY(auto old, MZCacheQueue::fetchRows(context, {Product::kEntityName, listOf(team, banner), {}, std::nullopt}));
      for (const auto& row : old) context.deleteObject(row);
      for (const auto& item : items) MZ_TRY_VOID(Product::insert(context, item, team, static_cast<std::int32_t>(banner)));
      return platform::success();
    };
    if (auto replaced = replace(); !replaced) {
      // Drops the deletions and inserts made so far; otherwise the next save on this context could
      // write half a page.
      context.rollback();
      return platform::logError("Error is " + replaced.error().describe());
    }
    (void)MZCacheQueue::saveOrLog(context, "save goods page");
  });
}

void CoreDataManagerShop::putShopItem(const MZProductModel& item, std::int64_t banner, bool add) {
  const auto team = MZGoodsListsStore::currentTeamId();
  if (!team) return;
  perform([team = *team, item, banner, add](platform::ManagedObjectContext& context) {
    auto put = [&]() -> platform::Result<bool> {
      MZ_TRY(auto rows, MZCacheQueue::fetchRows(
                            context, {Product::kEntityName,
                                      Predicate::allOf({listOf(team, banner), Predicate::equal("num_iid", std::int64_t{item.num_iid})}),
                                      {},
                                      std::nullopt}));
      // False means nothing was touched, so the job ends without a save.
      if (rows.empty() && !add) return false;
      // All rows with this num_iid go before the one insert, so duplicates shrink to a single row.
      for (const auto& row : rows) context.deleteObject(row);
      MZ_TRY_VOID(Product::insert(context, item, team, static_cast<std::int32_t>(banner)));
      return true;
    };
    auto changed = put();
    if (!changed) {
      context.rollback();
      return platform::logError("Error is " + changed.error().describe());
    }
    if (*changed) (void)MZCacheQueue::saveOrLog(context, "put cached goods item");
  });
}

void CoreDataManagerShop::deleteShopArray(const std::vector<MZProductModel>& items, std::int64_t banner) {
  const auto team = MZGoodsListsStore::currentTeamId();
  if (!team || items.empty()) return;
  perform([team = *team, items, banner](platform::ManagedObjectContext& context) {
    // Each item removes at most one row, as the fetch is limited to 1; an item that is not cached
    // is passed over.
    for (const auto& item : items) {
      auto rows = MZCacheQueue::fetchRows(
          context, {Product::kEntityName,
                    Predicate::allOf({listOf(team, banner), Predicate::equal("num_iid", std::int64_t{item.num_iid})}),
                    {},
                    1});
      if (!rows) return platform::logError("Error is " + rows.error().describe());
      if (!rows->empty()) context.deleteObject(rows->front());
    }
    (void)MZCacheQueue::saveOrLog(context, "delete cached goods");
  });
}
