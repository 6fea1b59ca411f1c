#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/MZCompanyModel.h"
#include "account/MZTeamModel.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "service/PLResultCompletion.h"

// The last shop list the gateway sent, kept in the cache store so the list shows at once on the
// next visit. The whole list is written after each refresh and read whole.
class MZTeamListCache {
 public:
  using Sections = std::vector<std::vector<std::shared_ptr<MZTeamModel>>>;
  struct CachedList {
    std::vector<std::shared_ptr<MZCompanyModel>> companies;
    Sections sections;  // one per company, in company order; empty ones included
    std::size_t total = 0;
  };
  // Runs on the main loop once the save has ended: done, or the error of the first step that failed.
  using SaveDone = PLResultCompletion<void>;

  // Adds the two entities to the cache store's model; before the store is first used.
  static platform::Result<void> registerEntities();

  static MZTeamListCache& sharedInstance();

  // Saves the companies and the shop sections of one refresh. Both are copied to dictionaries here,
  // on the main loop, so later changes to the models and later refreshes cannot mix into this save;
  // saves run one after the other, and a refresh that arrives while one runs replaces any waiting one.
  void cacheTeamlistWithTeamArray(const std::vector<std::shared_ptr<MZCompanyModel>>& companies,
                                  const Sections& sections, SaveDone done = {});

  // Companies by ascending id; each section's unlocked shops first, then by ascending id. Main loop.
  static CachedList readCachedTeamList();

  static bool teamOrder(const MZTeamModel& a, const MZTeamModel& b);

 private:
  struct Snapshot {
    std::vector<nlohmann::json> companies;
    std::vector<std::vector<nlohmann::json>> sections;
    std::vector<SaveDone> waiting;
  };
  void start(Snapshot snapshot);
  void finished(const std::optional<platform::Error>& error, std::vector<SaveDone> waiting);

  bool saving_ = false;
  std::optional<Snapshot> pending_;
};
