/*
 * Declares the screen that edits a voucher's minimum order amount in the record it shares through
 * voucherModel. One class takes the table's data source and delegate roles and the text field's
 * delegate role, so callbacks from rows, switch and field all reach the same record. The amount
 * can be changed only while readOnly() is false, which depends on the record alone.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "marketing/screens/MZVoucherSettingScreen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// The minimum order amount of a voucher, or none. The switch reads "no limit", so it is on while
// no minimum applies. The footer states the rule the amount follows; nothing enforces it.
class MZVoucherOrderPriceController : public platform::ViewController,
                                      public MZVoucherSettingScreen,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public platform::TextFieldDelegate {
 public:
  static constexpr const char* kIdentifier = "voucherPrice";

  void viewDidLoad() override;
  void backAction();

  std::shared_ptr<platform::TableView> tableView;
  // Shared ownership: a field held here stays alive even if its cell is rebuilt meanwhile.
  std::shared_ptr<platform::TextField> activedTextField;

  // The footer of the amount's section for a voucher.
  static std::string ruleText(const MZVoucherModel& voucher);

  long numberOfSections(platform::TableView&) override;
  // With one row to a section, the section number alone tells which row is meant.
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;
  void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;

  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

  // The argument follows the switch's wording, so true means that no minimum applies, not that one
  // does.
  void switchAction(bool noLimit);

 private:
  // A missing record counts as read-only, and testing it first keeps groupId from being read
  // through a null pointer. A record with groupId 0 can be edited; one with groupId 12 cannot.
  bool readOnly() const { return !voucherModel || voucherModel->groupId != 0; }
};
