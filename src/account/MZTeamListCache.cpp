/*
 * Stores the merchant's companies and their shops in the local database and reads them back for
 * display. A save turns the models into dictionaries, deletes the old company rows, writes the new
 * ones, attaches the shops and reports on the main queue through finished. While saving_ is set, a
 * further list waits in pending_, which has room for one; finished then starts it. Reading goes
 * straight to the store and does not look at saving_ or pending_.
 */
#include "account/MZTeamListCache.h"

#include <algorithm>

#include "account/CompanyEntity.h"
#include "account/TeamEntity.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/store/ManagedObjectContext.h"
#include "service/CoreDataEntityDeclaration.h"
#include "service/CoreDataManager.h"
#include "service/ModelConverter.h"

namespace {
const CoreDataEntityDeclaration declaredEntities{TeamEntity::kEntityName, CompanyEntity::kEntityName};
}  // namespace

platform::Result<void> MZTeamListCache::registerEntities() {
  // Both first: each names the other as its relation's destination.
  MZ_TRY_VOID(CoreDataManager::registerEntity(TeamEntity::entityDescription()));
  MZ_TRY_VOID(CoreDataManager::registerEntity(CompanyEntity::entityDescription()));
  return platform::success();
}

MZTeamListCache& MZTeamListCache::sharedInstance() {
  static MZTeamListCache* instance = [] {
    auto* created = new MZTeamListCache;
    // The fields are cleared in place and the object stays, so a store completion that arrives
    // late still finds a valid instance. With saving_ false the next list starts at once instead
    // of waiting for an earlier save.
    platform::registerResetHook([created] {
      created->saving_ = false;
      created->pending_.reset();
    });
    return created;
  }();
  return *instance;
}

// Open shops come before locked ones, and within each group the lower id comes first: 7 open, 3
// locked and 5 open sort as 5, 7, 3. Any nonzero is_lock counts as locked.
bool MZTeamListCache::teamOrder(const MZTeamModel& a, const MZTeamModel& b) {
  const bool lockedA = a.is_lock != 0, lockedB = b.is_lock != 0;
  if (lockedA != lockedB) return !lockedA;
  return a.mzv_id < b.mzv_id;
}

void MZTeamListCache::cacheTeamlistWithTeamArray(const std::vector<std::shared_ptr<MZCompanyModel>>& companies,
                                                 const Sections& sections, SaveDone done) {
  Snapshot snapshot;
  // The models are converted at once, before any waiting, so changes made to them later do not
  // reach the save. The "team" key is left out because the shops are written from the sections.
  snapshot.companies = ModelConverter::toDicArrayWithoutKeys(companies, std::vector<std::string>{"team"});
  snapshot.sections = ModelConverter::toDicArrayWithSection(sections, std::nullopt);
  if (done) snapshot.waiting.push_back(std::move(done));
  if (saving_) {
    // Only the newest list matters; an older waiting one is dropped, its callers told with this one.
    if (pending_) {
      for (auto& w : pending_->waiting) snapshot.waiting.insert(snapshot.waiting.begin(), std::move(w));
    }
    // If lists 2 and 3 arrive while list 1 is being saved, 3 takes the place of 2, and the
    // callbacks of 2 get the result of 3.
    pending_ = std::move(snapshot);
    return;
  }
  start(std::move(snapshot));
}

void MZTeamListCache::start(Snapshot snapshot) {
  saving_ = true;
  auto manager = CoreDataManager::sharedInstance();
  // The snapshot is shared between the nested completions, which run after this method may have
  // returned, so it lives until the last of them is done with it.
  auto shared = std::make_shared<Snapshot>(std::move(snapshot));
  // The store's completions reach the cache by name (the process's one instance, never destroyed),
  // not through this.
  manager->deleteAllEntitiesWithEntityName(CompanyEntity::kEntityName, [manager, shared](platform::Result<void>) {
    // A failed delete does not stop the save: equal companies are matched and their shops replaced.
    manager->saveEntities(
        shared->companies, CompanyEntity::kEntityName, true, true,
        [shared](platform::Result<CoreDataManager::Objects> rows) {
          std::optional<platform::Error> error;
          if (!rows) {
            const std::string message = rows.error().describe();
            platform::logError("缓存公司信息出错:" + message);
            error = platform::Error(platform::kStoreErrorDomain, 1, "缓存公司信息出错:" + message);
          } else {
            // Rows are matched to sections by index, which relies on the rows coming back in the
            // order of the companies saved. For rows A, B, A the third finds its first place at 0
            // and is skipped, so A gets section 0 and section 2 is not written. A company with no
            // section at its index gets no shops here.
            for (std::size_t i = 0; i < rows->size(); ++i) {
              // Equal companies share one row; it takes the shops of its first place.
              const auto first =
                  static_cast<std::size_t>(std::find((*rows).begin(), (*rows).end(), (*rows)[i]) - (*rows).begin());
              if (first != i || first >= shared->sections.size()) continue;
              if (auto added = CompanyEntity::addTeamsWithArray((*rows)[i], shared->sections[first]); !added) {
                platform::logError("Unresolved error " + added.error().describe() + ", {}");
                // One company's failure does not stop the others; the first error is the one the
                // callers are told.
                if (!error) error = added.error();
              }
            }
          }
          // The hop to the main queue means saving_ and pending_ are changed there, not on
          // whatever queue the store answers on.
          platform::DispatchQueue::main().async([error, waiting = std::move(shared->waiting)]() mutable {
            sharedInstance().finished(error, std::move(waiting));
          });
        });
  });
}

void MZTeamListCache::finished(const std::optional<platform::Error>& error, std::vector<SaveDone> waiting) {
  saving_ = false;
  const platform::Result<void> saved = error ? platform::Result<void>(*error) : platform::success();
  for (auto& w : waiting) w(saved);
  if (pending_) {
    auto next = std::move(*pending_);
    // Moving out of an optional leaves it engaged, so without this reset the next finished would
    // start the emptied snapshot again.
    pending_.reset();
    start(std::move(next));
  }
}

// A failed fetch gives an empty list rather than an error. Companies come back by ascending
// company_id, whatever order they were saved in.
MZTeamListCache::CachedList MZTeamListCache::readCachedTeamList() {
  CachedList list;
  auto manager = CoreDataManager::sharedInstance();
  auto rows = manager->fetchAllInfoWithEntity(CompanyEntity::kEntityName, platform::SortDescriptor{"company_id", true},
                                              CoreDataManager::ContextPtr());
  if (!rows) return list;
  const auto& context = manager->managedObjectContext();
  for (const auto& row : *rows) {
    // A row that does not read back is left out rather than shown with made-up values.
    auto company = CompanyEntity::toCompanyModel(*row);
    if (!company) {
      platform::logError("cached company unreadable: " + company.error().describe());
      // Skipping here leaves out the company's shops too, so companies and sections stay the same
      // length.
      continue;
    }
    list.companies.push_back(std::move(company).value());
    std::vector<std::shared_ptr<MZTeamModel>> section;
    if (auto teams = context->relatedObjects(row, "teams")) {
      for (const auto& team : *teams) {
        auto model = TeamEntity::toTeamModel(*team);
        if (model) {
          section.push_back(std::move(model).value());
        } else {
          platform::logError("cached shop unreadable: " + model.error().describe());
        }
      }
    } else {
      platform::logError("cached shops unreadable: " + teams.error().describe());
    }
    std::sort(section.begin(), section.end(), [](const auto& a, const auto& b) { return teamOrder(*a, *b); });
    list.total += section.size();
    // The section is added even when it is empty or its shops could not be read, so sections[i]
    // belongs to companies[i]. Sections of 3, 0 and 2 readable shops give a total of 5.
    list.sections.push_back(std::move(section));
  }
  return list;
}
