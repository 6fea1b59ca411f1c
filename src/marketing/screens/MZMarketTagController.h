#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "marketing/MZVoucherOptionModel.h"
#include "marketing/screens/MZVoucherSettingScreen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// The shop's customer tags with a mark on each one the voucher gives its claimers; a tap adds or
// removes the tag in the voucher's own list, so the claim settings read the choice when they
// reappear. The add button opens the shop's tag editor for a new tag.
class MZMarketTagController : public platform::ViewController,
                              public MZVoucherSettingScreen,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
 public:
  static constexpr const char* kIdentifier = "marketTag";
  static constexpr const char* kEditorStoryboard = "CustomerTag";
  static constexpr const char* kEditorIdentifier = "createTag";
  static constexpr long kNameTag = 100;
  static constexpr long kMarkTag = 101;

  std::vector<MZVoucherOptionItem> dataSourceArray;
  std::shared_ptr<platform::TableView> tableView;

  void viewDidLoad() override;
  void createTag();
  void loadTags();
  void reloadData(const std::shared_ptr<MZVoucherOptionModel>& options);
  // Whether the voucher holds the tag (its value compared as text).
  bool isChosen(const MZVoucherOptionItem& tag) const;

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(dataSourceArray.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
};
