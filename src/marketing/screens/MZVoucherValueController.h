#pragma once

#include <memory>
#include <optional>

#include "marketing/screens/MZVoucherSettingScreen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// The face value of a new voucher: one fixed amount, or a random amount between a lowest and a
// highest one. A lowest amount not below the highest is refused with an alert and not stored.
// An existing voucher is shown read-only.
class MZVoucherValueController : public platform::ViewController,
                                 public MZVoucherSettingScreen,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public platform::TextFieldDelegate {
 public:
  static constexpr const char* kIdentifier = "voucherValue";
  static constexpr const char* kBoundsMessage = "最低金额应小于最高金额";

  void viewDidLoad() override;
  bool navigationShouldPopOnBackButton() override;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::TextField> activedTextField;

  long numberOfSections(platform::TableView&) override { return 2; }
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;

  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

  void switchAction(bool on);

 private:
  bool readOnly() const { return !voucherModel || voucherModel->groupId != 0; }
};
