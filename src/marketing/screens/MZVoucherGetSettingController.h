#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "marketing/MZVoucherOptionModel.h"
#include "marketing/screens/MZMarketTagLayout.h"
#include "marketing/screens/MZVoucherSettingScreen.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// Who may claim a voucher and how: the minimum order amount, the member level, the quota per
// customer, the customer tags given to claimers and whether the claim link may be shared. For an
// existing voucher only the tags and the sharing switch change (an invalid one allows neither).
class MZVoucherGetSettingController : public platform::ViewController,
                                      public MZVoucherSettingScreen,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public platform::PickerViewDataSource,
                                      public platform::PickerViewDelegate {
 public:
  static constexpr const char* kIdentifier = "voucherGet";
  static constexpr long kPickerTag = 10109;
  static constexpr long kTagAreaMark = 100;

  ~MZVoucherGetSettingController() override;

  std::vector<MZVoucherOptionItem> limitedArray;
  std::shared_ptr<platform::View> sectionView;  // the tag area
  std::shared_ptr<MZMarketTagCollectionView> collection;
  std::shared_ptr<MarketTagsViewModel> viewModel;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::PickerView> limitedPicker;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Takes the quota list and the quota text of the voucher's quota number.
  void reloadData(const std::shared_ptr<MZVoucherOptionModel>& options);
  void showLimitedPicker();
  void applyLimitedRow(long row);
  // Whether the face value has been set: both bounds of a random value, or the value.
  static bool faceValueSet(const MZVoucherModel& voucher);

  long numberOfSections(platform::TableView&) override { return 4; }
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;

  long numberOfComponents(platform::PickerView&) override { return 1; }
  long numberOfRows(platform::PickerView&, long) override { return static_cast<long>(limitedArray.size()); }
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long) override;

 private:
  bool isExisting() const { return voucherModel->groupId != 0; }
  void openLevels();
  void openTags();
  void push(const char* identifier);
  void layoutHeightChanged();
  double tagAreaHeight_ = 0;
  platform::Observable<double>::Disposable observation_;
};

// The member levels a voucher may be limited to; a tap hands the level to `selectdBlock`.
class MZVoucherUserLevelController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
 public:
  static constexpr const char* kIdentifier = "voucherLevel";

  std::vector<MZVoucherOptionItem> userLevelArray;
  std::string selectedLevel;
  std::function<void(const MZVoucherOptionItem&)> selectdBlock;
  std::shared_ptr<platform::TableView> tableView;

  void viewDidLoad() override;
  void reloadData(const std::shared_ptr<MZVoucherOptionModel>& options);

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(userLevelArray.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
};
