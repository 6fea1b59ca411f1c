/*
 * Keeps a shop's goods groups as rows whose "index" gives their place, with system groups meant to
 * stand before custom ones. The changing operations go through write, which fixes the shop at the
 * call, queues the work, and then either saves or rolls back. Full and custom-only updates share
 * mergeInto, which matches by id and differs only in the rows offered and the first position. Rows
 * that already hold the right values are not written again.
 */
#include "goods/lists/CoreDataManagerTag.h"

#include <algorithm>

#include "goods/lists/MZGoodsListsStore.h"
#include "goods/lists/ProductTag.h"
#include "platform/foundation/Log.h"

using platform::Predicate;
using Objects = MZCacheQueue::Objects;

namespace {

MZCacheQueue& cache() {
  static MZCacheQueue queue("goods.cache.tags");
  return queue;
}

// Runs a write of the shop's groups: nothing without a shop; a failed step leaves the rows as they were.
void write(const char* what, std::function<platform::Result<void>(platform::ManagedObjectContext&, std::int64_t team)> work) {
  // Read at the call and not in the job, so work already queued stays with the shop it was meant
  // for.
  const auto team = MZGoodsListsStore::currentTeamId();
  if (!team) return;
  // Only the pointer of what is captured, so it must outlive the job; the callers pass string
  // literals.
  cache().perform([team = *team, what, work = std::move(work)](platform::ManagedObjectContext& context) {
    if (auto done = work(context, team); !done) {
      context.rollback();
      return platform::logError(std::string("Unresolved error ") + done.error().describe() + " (" + what + ")");
    }
    (void)MZCacheQueue::saveOrLog(context, what);
  });
}

// Fetches the shop's rows, narrowed to one group when an id is given. Ask for order only where
// position matters: without it the sequence must not be relied on, and matching by id does not
// need it.
platform::Result<Objects> shopRows(platform::ManagedObjectContext& context, std::int64_t team, bool inOrder,
                                   std::optional<std::int64_t> id = std::nullopt) {
  std::vector<Predicate> parts{Predicate::equal("team_id", team)};
  if (id) parts.push_back(Predicate::equal("nId", *id));
  std::vector<platform::SortDescriptor> order;
  if (inOrder) order.push_back({"index", true});
  return MZCacheQueue::fetchRows(context, {ProductTag::kEntityName, Predicate::allOf(std::move(parts)), order, std::nullopt});
}

platform::Result<std::int64_t> idOf(const platform::ManagedObject& row) {
  MZ_TRY(auto stored, ProductTag::record().fromRow(row));
  return stored.id;
}

// Compares before writing so that a row already in place is not marked as changed. The index is
// widened to a 64-bit integer first, the same type insert stores.
platform::Result<void> setIndex(platform::ManagedObject& row, std::size_t index) {
  const platform::StoreValue value = static_cast<std::int64_t>(index);
  if (row.value("index") == value) return platform::success();
  return row.setValue("index", value);
}

// Brings a matched row up to the group (unless it already shows it) and to its place.
platform::Result<void> refresh(platform::ManagedObject& row, const MZTagModel& tag, std::size_t index) {
  MZ_TRY(auto stored, ProductTag::record().fromRow(row));
  if (!ProductTag::isSameAsTag(stored, tag)) {
    auto values = ProductTag::record().toRow(tag);
    // The stored type and shop stay as they are.
    values.erase("type");
    // The row was matched by this id, so there is nothing to update in it.
    values.erase("nId");
    MZ_TRY_VOID(row.setValues(values));
  }
  // Runs even when the contents are equal, because a group can move without changing.
  return setIndex(row, index);
}

platform::Result<void> insert(platform::ManagedObjectContext& context, const MZTagModel& tag, std::int64_t team,
                              std::size_t index) {
  // The shop and the place are set after the conversion, so they hold whatever the group's own
  // values contain.
  auto values = ProductTag::record().toRow(tag);
  values["team_id"] = team;
  values["index"] = static_cast<std::int64_t>(index);
  MZ_TRY(auto row, context.insertNewObject(ProductTag::kEntityName, values));
  (void)row;
  return platform::success();
}

// Matches the groups, in order from position `first`, against the candidate rows: matched rows are
// refreshed, missing groups inserted, and the candidates left over deleted.
platform::Result<void> mergeInto(platform::ManagedObjectContext& context, std::int64_t team, Objects candidates,
                                 const std::vector<MZTagModel>& tags, std::size_t first) {
  // ids runs parallel to candidates: position k means the same row in both, and in matched as
  // well. For candidates 5, 7, 9, groups 7, 4 and first = 2, row 7 is refreshed to index 2, group
  // 4 is inserted at 3, and rows 5 and 9 are deleted.
  std::vector<std::int64_t> ids;
  for (const auto& row : candidates) {
    MZ_TRY(auto id, idOf(*row));
    ids.push_back(id);
  }
  std::vector<bool> matched(candidates.size(), false);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    // Finds the first row with the id; a further cached row with the same id stays unmatched and
    // is deleted below.
    auto at = std::find(ids.begin(), ids.end(), tags[i].id);
    if (at == ids.end()) {
      MZ_TRY_VOID(insert(context, tags[i], team, first + i));
      continue;
    }
    const auto k = static_cast<std::size_t>(at - ids.begin());
    MZ_TRY_VOID(refresh(*candidates[k], tags[i], first + i));
    matched[k] = true;
  }
  // Deleting waits until every group has been matched. An empty group list therefore removes all
  // candidates.
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (!matched[k]) context.deleteObject(candidates[k]);
  }
  return platform::success();
}

}  // namespace

void CoreDataManagerTag::readProductTagFromCacheWithBlock(TagsBlock block) {
  const auto team = MZGoodsListsStore::currentTeamId();
  if (!team) return MZCacheQueue::answerOnMain(std::move(block), platform::Result<std::vector<MZTagModel>>(std::vector<MZTagModel>{}));
  cache().perform([team = *team, block](platform::ManagedObjectContext& context) {
    auto read = [&]() -> platform::Result<std::vector<MZTagModel>> {
      MZ_TRY(auto rows, shopRows(context, team, true));
      // Splitting after the sorted fetch puts system groups in front whatever their index, and
      // keeps the index order within each half.
      std::vector<MZTagModel> system, custom;
      for (const auto& row : rows) {
        MZ_TRY(auto tag, ProductTag::convertMZTagModel(*row));
        (tag.isSystem() ? system : custom).push_back(std::move(tag));
      }
      system.insert(system.end(), std::make_move_iterator(custom.begin()), std::make_move_iterator(custom.end()));
      return system;
    };
    MZCacheQueue::answerOnMain(block, read());
  });
}

// The array must be the shop's complete list, since any cached group missing from it is deleted;
// an empty array clears the shop's groups.
void CoreDataManagerTag::updateTagsArray(const std::vector<MZTagModel>& tags) {
  write("merge goods groups", [tags](platform::ManagedObjectContext& context, std::int64_t team) -> platform::Result<void> {
    MZ_TRY(auto rows, shopRows(context, team, false));
    return mergeInto(context, team, std::move(rows), tags, 0);
  });
}

// Changes the name alone, leaving place and count as they are; a group that is not cached is not
// added.
void CoreDataManagerTag::updateTag(const MZTagModel& tag) {
  write("rename goods group", [tag](platform::ManagedObjectContext& context, std::int64_t team) -> platform::Result<void> {
    MZ_TRY(auto rows, shopRows(context, team, false, tag.id));
    if (rows.empty() || rows.front()->value("name") == platform::StoreValue(tag.name)) return platform::success();
    return rows.front()->setValue("name", tag.name);
  });
}

// The remaining rows keep their index. The gap does no harm, as reading needs only ascending
// values, not consecutive ones.
void CoreDataManagerTag::deleteTag(const MZTagModel& tag) {
  write("delete goods group", [tag](platform::ManagedObjectContext& context, std::int64_t team) -> platform::Result<void> {
    MZ_TRY(auto rows, shopRows(context, team, false, tag.id));
    for (const auto& row : rows) context.deleteObject(row);
    return platform::success();
  });
}

void CoreDataManagerTag::updateTagNum(const std::vector<MZTagModel>& tags) {
  if (tags.empty()) return;
  write("count goods groups", [tags](platform::ManagedObjectContext& context, std::int64_t team) -> platform::Result<void> {
    for (const auto& tag : tags) {
      MZ_TRY(auto rows, shopRows(context, team, false, tag.id));
      // Counts are updated only for cached groups; an unknown one is skipped without failing the
      // rest.
      if (rows.empty()) continue;
      const platform::StoreValue count = std::int64_t{tag.item_num};
      if (rows.front()->value("item_num") != count) MZ_TRY_VOID(rows.front()->setValue("item_num", count));
    }
    return platform::success();
  });
}

void CoreDataManagerTag::updateTagSettingsArray(const std::vector<MZTagModel>& tags) {
  std::vector<MZTagModel> custom;
  // System groups in the argument are dropped here, so this update neither changes nor adds them.
  std::copy_if(tags.begin(), tags.end(), std::back_inserter(custom), [](const MZTagModel& t) { return !t.isSystem(); });
  write("merge custom goods groups", [custom](platform::ManagedObjectContext& context, std::int64_t team) -> platform::Result<void> {
    MZ_TRY(auto rows, shopRows(context, team, true));
    // Counts the system rows at the front, which relies on them preceding the custom ones by
    // index. Everything from the first custom row on becomes a candidate for the merge and is
    // deleted if unmatched.
    std::size_t system = 0;
    for (; system < rows.size(); ++system) {
      MZ_TRY(auto stored, ProductTag::record().fromRow(*rows[system]));
      if (!stored.isSystem()) break;
    }
    Objects candidates(rows.begin() + static_cast<std::ptrdiff_t>(system), rows.end());
    // Custom places continue after the system rows: with three of those, the first custom group
    // gets index 3.
    return mergeInto(context, team, std::move(candidates), custom, system);
  });
}

// Puts the group at the head of the custom ones and renumbers the rest. With system A, B and
// custom C, D, adding E gives A 0, B 1, E 2, C 3, D 4; adding the cached D again gives A 0, B 1, D
// 2, C 3.
void CoreDataManagerTag::insertCustomTag(const MZTagModel& tag) {
  write("insert custom goods group", [tag](platform::ManagedObjectContext& context, std::int64_t team) -> platform::Result<void> {
    MZ_TRY(auto rows, shopRows(context, team, true));
    Objects system, custom;
    std::shared_ptr<platform::ManagedObject> existing;
    for (const auto& row : rows) {
      MZ_TRY(auto stored, ProductTag::record().fromRow(*row));
      if (stored.id == tag.id) {
        existing = row;  // a group cached already moves to its new place instead of being doubled
      } else {
        (stored.isSystem() ? system : custom).push_back(row);
      }
    }
    // System groups keep their order in front; the new group leads the custom ones; every row gets its own place.
    std::size_t index = 0;
    // index++ hands over the current place and then advances, so the three steps must run in this
    // order: system, new group, custom.
    for (const auto& row : system) MZ_TRY_VOID(setIndex(*row, index++));
    if (existing) {
      MZ_TRY_VOID(refresh(*existing, tag, index++));
    } else {
      MZ_TRY_VOID(insert(context, tag, team, index++));
    }
    for (const auto& row : custom) MZ_TRY_VOID(setIndex(*row, index++));
    return platform::success();
  });
}
