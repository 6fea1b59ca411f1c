#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

// Models owned by later subsystems; this state only holds them.
class MZTeamModel;
class MZNoticeModel;
namespace platform {
class AlertView;
}

// Values that several screens and services share while the program runs and that are never
// stored: each starts empty at launch. Main thread only, like its readers and writers.
class MZSimpleDataManager {
 public:
  static MZSimpleDataManager& sharedInstance();

  // Sets notice_list to nothing.
  void clearData();

  // The account's shops: one list per company, in company order.
  std::optional<std::vector<std::vector<std::shared_ptr<MZTeamModel>>>> teams;
  // The notice centre's first page of notices for the current shop.
  std::optional<std::vector<std::shared_ptr<MZNoticeModel>>> notice_list;
  bool pnsHasSent = false;
  bool emptyPNSCleaned = false;
  // The shop location alert while it is on screen; the root screen closes and forgets it.
  std::shared_ptr<platform::AlertView> alertView;
  // A push payload parked until the main interface exists; null when none.
  nlohmann::json apsUserInfo;
  bool apsActive = false;
};
