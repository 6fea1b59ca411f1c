#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// One customer's points: the total, giving or taking points with a reason and an optional notice
// to the customer, and the way to the history. A change is offered only once the total has been
// read, so the total it reports is always the customer's.
class MZContactPointsViewController : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public platform::TextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "Points";
  static constexpr const char* kIdentifier = "MZContactPointsViewController";
  static constexpr const char* kSectionTitle = "发放积分";
  static constexpr const char* kRetryTitle = "重新读取";
  static constexpr std::size_t kAmountLimit = 10;
  static constexpr std::size_t kReasonLimit = 60;
  // Registers this screen and the history's two under "Points".
  static void registerScreens();

  std::int64_t fans_id = 0;
  std::int64_t buyer_id = 0;
  std::string fans_name;
  // Told the new total after each successful change.
  std::function<void(std::int64_t total)> updateBlock;

  // The total as last read or computed; meaningful only once `pointsKnown` is set.
  std::int64_t currentPoint = 0;
  bool pointsKnown = false;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::Label> pointsLabel;
  std::shared_ptr<platform::Button> retryButton;
  std::shared_ptr<platform::TextField> amountTextField;
  std::shared_ptr<platform::TextField> reasonTextField;
  std::shared_ptr<platform::Switch> notifySwitch;
  std::shared_ptr<platform::Button> giveButton;

  void viewDidLoad() override;
  void readPoints();
  void giveAction();
  void showHistory();

  // The keystroke rules of the two fields (UTF-16 units, as the field counts them).
  static bool amountChangeAllowed(const std::string& text, platform::TextRange range, const std::string& typed);
  static bool reasonChangeAllowed(const std::string& text, platform::TextRange range, const std::string& typed);
  // The amount text as a whole number: blanks, a sign and leading digits; 0 without digits.
  static std::int64_t amountValue(const std::string& text);

  long numberOfRows(platform::TableView&, long) override { return 3; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath indexPath) override;
  std::optional<std::string> titleForHeader(platform::TableView&, long) override { return std::string(kSectionTitle); }
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44.0; }
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range, const std::string& typed) override;

 private:
  void showPoints();
  std::shared_ptr<platform::TableViewCell> amountCell_, reasonCell_, notifyCell_;
};
