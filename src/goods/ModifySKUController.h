#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "goods/SKUGroupController.h"
#include "goods/SKUGroupModel.h"
#include "goods/SKUModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// Stock and price of each SKU of an item whose specifications are locked, on working copies, with a
// bar of drop-down filters by specification value. Each stock and price field is bound to the SKU
// it shows, so a value typed while the filter changes still reaches its own SKU.
class ModifySKUController : public platform::ViewController,
                            public platform::TextFieldDelegate,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate,
                            public SKUGroupProtocol {
 public:
  using Skus = std::vector<std::shared_ptr<SKUModel>>;
  using FinishBlock = std::function<void(const Skus&)>;
  static constexpr double kRowHeight = 45;
  static constexpr double kBarHeight = 45;
  static constexpr long kQuantityRow = 1;
  static constexpr long kPriceRow = 2;

  FinishBlock finishBlock;
  std::shared_ptr<platform::View> headerView;
  std::shared_ptr<platform::TableView> tableView;
  std::weak_ptr<platform::TextField> activedTextField;
  Skus skuCopiedArray;
  Skus filteredSKUArray;
  std::vector<std::shared_ptr<SKUGroupModel>> skuGroupArray;
  std::shared_ptr<SKUGroupController> skuGroupController;

  // Makes the working copies; the given SKUs are never changed.
  void setSkuArray(const Skus& skus);

  void viewDidLoad() override;
  void cancelAction();
  void doneAction();
  void choosePropertyAction(CustomTextImageButton& button);
  void showGroupView(const std::vector<std::shared_ptr<SKUGroupModel>>& groups, long index);
  void didSetSKUGroup(const std::vector<std::shared_ptr<SKUGroupModel>>& groups) override;
  void cancelChoise();
  void initHeaderView();

  // The first-tap dimensions: one per property of the first SKU, "全部" first, values in the order
  // they first occur.
  static std::vector<std::shared_ptr<SKUGroupModel>> buildGroups(const Skus& skus);
  // The height of a SKU's specification row on a screen of the given width.
  static double propertyRowHeight(const std::string& properties, double screenWidth);
  std::shared_ptr<CustomTextImageButton> filterButton(long tag) const;

  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  long numberOfSections(platform::TableView&) override { return static_cast<long>(filteredSKUArray.size()); }
  long numberOfRows(platform::TableView&, long) override { return 3; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long) override { return 30; }
  std::optional<double> heightForFooter(platform::TableView&, long) override { return 4; }
  std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView& table, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void endEditing();
  void leave();
  std::vector<std::shared_ptr<CustomTextImageButton>> buttons_;
  platform::ObserverToken keyboardShow_;
  platform::ObserverToken keyboardHide_;
};
