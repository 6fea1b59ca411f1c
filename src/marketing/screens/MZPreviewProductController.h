#pragma once

#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <vector>

#include "marketing/screens/MZMarketProductBaseController.h"
#include "marketing/screens/MZMarketProductController.h"

// A row of the review: the goods without the check column, and its delete control, which a prior
// goods item of a voucher cannot use.
class MZPreviewProductCell : public MZMarketProductCell {
 public:
  static constexpr long kOverlayTag = 999;
  MZPreviewProductCell();

  std::shared_ptr<platform::Button> deleteControl;
  // The red 删除 a tap on the delete control brings out at the row's right end: only it deletes.
  std::shared_ptr<platform::Button> confirmButton;
  bool canEdit = true;
  int shopUsedType = 0;

  void setCanEdit(bool flag);
  // The control turned upright, the content cut at the 删除 beside it; or back as it was.
  void setConfirmingDelete(bool confirming);
  bool isConfirmingDelete() const { return !confirmButton->isHidden(); }
  void layoutSubviews() override;
};

// The chosen goods: mode 0 reviews the chooser's choice, deletes goods from it and saves it back to
// the chooser's caller; mode 1 lists a voucher's goods range read-only.
class MZPreviewProductController : public MZMarketProductBaseController {
 public:
  static constexpr const char* kSegueIdentifier = "preview";
  static constexpr const char* kIdentifier = "preview_products";

  std::int64_t previewType = 0;
  std::shared_ptr<std::vector<MZProductModel>> selectedProducts = std::make_shared<std::vector<MZProductModel>>();
  std::vector<MZProductModel> originalSelectedProducts;
  std::vector<MZProductModel> tagProducts;
  std::function<void(const std::vector<MZProductModel>&)> saveBlock;
  std::function<void(const std::vector<MZProductModel>&)> backBlock;
  std::shared_ptr<platform::Button> saveButton;
  std::shared_ptr<platform::View> tabView;

  void viewDidLoad() override;
  void saveAction();
  void doSaveAction();
  void backAction();
  void deleteRow(long row);
  // The goods whose row shows its 删除, one row at a time.
  std::optional<std::int32_t> confirmingDelete;
  void toggleDeleteConfirmation(std::int32_t id);
  void checkEmpty();
  bool checkExistedInOriginalSelectedProducts(const MZProductModel& product) const;

  long numberOfRows(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 110; }
  bool canEditRow(platform::TableView&, platform::IndexPath) override { return previewType == 0; }
  void commitEditingStyle(platform::TableView&, platform::CellEditingStyle, platform::IndexPath) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
};
