#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "customers/screens/UserLevelViewModel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"

// The shop's user levels page by page, with a "+" that adds one. Opened for a customer it sets
// that customer's level and hands it back to the profile; opened for nobody a tapped level goes
// to `completeBlock`.
class MZUserLevelViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Contacts";
  static constexpr const char* kIdentifier = "UserLevel";
  static constexpr const char* kTitle = "用户等级";
  static void registerScreens();

  // The customer whose level is set (the fans id, or the buyer id's magnitude); 0 for nobody.
  std::int64_t fan_id = 0;
  std::string register_type;
  // The customer's current level, ticked in the list.
  std::string level_name;
  std::function<void(std::int64_t levelId, const std::string& name)> completeBlock;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::BarButtonItem> addButton;
  std::shared_ptr<UserLevelViewModel> viewModel = std::make_shared<UserLevelViewModel>();
  using List = MZListBinding<MZTeamRuleModel>;
  const std::shared_ptr<List>& list() const { return list_; }

  void viewDidLoad() override;
  void loadLevels();
  void loadMoreLevels();
  void addLevelAction();
  void chooseLevel(const MZTeamRuleModel& level);

  // What the add dialog refuses before sending: the alert's message, or nothing for a valid entry.
  static std::optional<std::string> addProblem(const std::string& name, const std::string& valueText);
  // The integer a text starts with (blanks, a sign and digits), 0 without one; held to 32 bits.
  static std::int32_t leadingValue(const std::string& text);
  // A level as the profile takes it back.
  static nlohmann::json levelDictionary(const MZTeamRuleModel& level);

 private:
  void showLevels(const UserLevelViewModel::Levels& levels);
  void submitLevel(const std::string& name, const std::string& valueText);
  std::shared_ptr<List> list_;
};
