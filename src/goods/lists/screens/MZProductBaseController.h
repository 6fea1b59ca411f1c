#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/lists/MZProductModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"

// What a goods list hands up to the screen that holds it.
class ProductDetailProtocol {
 public:
  virtual ~ProductDetailProtocol() = default;
  virtual void editProductDetail(const MZProductModel& product) = 0;
  virtual void viewProductDetail(const MZProductModel& product) = 0;
  virtual void isCheckAllProducts(bool all) = 0;
  virtual void shareProduct(const MZProductModel& product, const std::string& title, const std::string& shortUrl) = 0;
  // YES: show the top area; NO: slide the search bar out.
  virtual void scrollTableView(bool showTop) { (void)showTop; }
  // The view the list's empty text and loading show over.
  virtual std::shared_ptr<platform::View> listHostView() { return nullptr; }
};

// What the goods lists and the search results share: rows of goods, the row menu with its actions
// (edit, list or delist, delete, promote), the refusal of supplier goods and the ticks of edit
// mode. The rows live in a list binding the subclasses give a source and a look.
class MZProductBaseController : public platform::ViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
 public:
  using List = MZListBinding<MZProductModel>;
  using Loader = List::Loader;
  static constexpr double kRowHeight = 110;
  static constexpr const char* kServerError = "服务器请求错误";
  // Where the supplier alerts send the merchant; the distribution site's address.
  static constexpr const char* kSupplierSite = "https://fx.pelora.example";
  static constexpr const char* kSupplierMessage = "供货商商品请登录";
  static constexpr const char* kSelectedSupplierMessage = "选中的商品包含供货商商品, 请登录";

  // 0 on sale, 1 sold out, anything else the warehouse.
  std::int64_t productTypeIndex = 0;
  std::weak_ptr<ProductDetailProtocol> productActionDelegate;
  bool isSearchMode = false;
  // The item whose row menu was opened last; the menu's actions work on it.
  std::optional<MZProductModel> actionProduct;

  virtual void reloadDataFromRemote() {}

  const std::vector<MZProductModel>& items() const;
  std::optional<MZProductModel> getProduct(platform::IndexPath indexPath) const;
  std::optional<platform::IndexPath> getIndexPathForProduct(const MZProductModel& product) const;
  void selectAllProduct(bool checked);
  std::vector<MZProductModel> getSelectedProducts() const;
  std::vector<platform::IndexPath> getSelectedIndexPaths() const;
  struct SelectedIds {
    std::size_t sum = 0;
    std::string num_iids;  // "11,42", in row order
  };
  SelectedIds getSelectedNumIIds() const;

  // A goods item saved elsewhere: its row shows the saved item, keeping the row's tick and
  // full-cut mark. False when no row holds it.
  bool showSavedItem(const MZProductModel& saved);

  // A goods item removed: its row goes. True when that took the last row (the caller decides
  // whether the list reads its first page again).
  bool dropRemovedItem(const MZProductModel& gone);

  // Both answer true when they refused (and showed why).
  bool checkSupplierProduct() const;
  bool checkSelectedProductIfSupplier() const;

  // The row menu of an item, and its actions. A listing change or a deletion goes out as the goods
  // item changed event (`MZProductDataManager::notifyItemChanged`), which every list follows.
  void showMenu(const MZProductModel& product, platform::Button& sender);
  std::vector<std::string> menuTitles(const MZProductModel& product) const;
  void editProduct();
  void shelfProduct();
  void deleteProduct();
  void shareProduct();

  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  bool isEditingList() const { return tableView_ && tableView_->isEditing(); }

  void loadView() override;
  void viewDidLoad() override;

  long numberOfRows(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  bool canEditRow(platform::TableView&, platform::IndexPath) override { return true; }
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  std::optional<platform::CellEditingStyle> editingStyleForRow(platform::TableView&, platform::IndexPath) override {
    return platform::CellEditingStyle::None;
  }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void scrollViewWillBeginDragging(platform::ScrollView&) override;

 protected:
  // The subclass's source of rows and what its list shows around them; the base binds the table.
  virtual Loader::Source makeSource() = 0;
  virtual MZListLook listLook() const = 0;
  void replaceItems(std::vector<MZProductModel> items);
  std::shared_ptr<platform::View> hostView();

  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<List> list_;

 private:
  void showProducts(const std::vector<MZProductModel>& products);
};

// Shows "供货商商品请登录"-style refusals: the message, the site, then "设置", and "好的".
void MZShowSupplierAlert(const std::string& message);
