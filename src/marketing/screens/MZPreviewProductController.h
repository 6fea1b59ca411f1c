#pragma once

#include <functional>
#include <memory>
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
  bool canEdit = true;
  int shopUsedType = 0;

  void setCanEdit(bool flag);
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
  void checkEmpty();
  bool checkExistedInOriginalSelectedProducts(const MZProductModel& product) const;

  long numberOfRows(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 110; }
  bool canEditRow(platform::TableView&, platform::IndexPath) override { return previewType == 0; }
  void commitEditingStyle(platform::TableView&, platform::CellEditingStyle, platform::IndexPath) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
};
