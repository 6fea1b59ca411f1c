#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/lists/screens/MZEditCheckMark.h"
#include "marketing/screens/MZMarketProductBaseController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableViewCell.h"

// A goods row of the chooser: picture, title, price, sales and stock, and the check column. In
// edit mode the content moves aside, as the phone's rows do, and the check column lies in the room
// it leaves.
class MZMarketProductCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "Cell";
  MZMarketProductCell();

  std::shared_ptr<platform::ImageView> iconIV, lockedImageView;
  std::shared_ptr<platform::Label> titleLB, priceLB, quantityLB, soldQuantityLabel;
  double titleHeight = 20;  // the title's height constraint: one line or two
  bool checked = false;
  bool isExistedInOriginalSelectProducts = false;
  bool showsCheckColumn = true;  // the preview's rows have none
  std::optional<MZProductModel> theProduct;

  void setViewsByProduct(const MZProductModel& product);
  void setChecked(bool flag);
  void setIsExistedInOriginalSelectProducts(bool flag);
  // The check column shows only while the table is editing.
  void setEditing(bool editing, bool animated) override;
  // The name of the check column's picture.
  std::string checkPicture() const { return checkPicture_; }
  // Null until the row first enters edit mode.
  const std::shared_ptr<platform::ImageView>& checkImageView() const { return checkMark_.view(); }
  // The texts follow the content's width, which edit mode narrows.
  void layoutSubviews() override;

 private:
  void showCheck(const std::string& picture);
  std::string checkPicture_ = MZEditCheckMark::kUnselected;
  MZEditCheckMark checkMark_;
};

// Marks the goods a marketing tool applies to: the shop's on-sale goods by group, select-all for the
// listed goods, a keyword search with its own pages, and the way on to the preview where the
// choice is reviewed and saved. A voucher's goods range may grow but not shrink; a full-cut
// activity cannot take goods of another activity; a brochure holds at most 50 goods.
class MZMarketProductController : public MZMarketProductBaseController, public platform::SearchBarDelegate {
 public:
  static constexpr const char* kIdentifier = "select_products";
  static constexpr std::size_t kBrochureLimit = 50;
  static constexpr const char* kPickFirst = "请先选择商品";

  using SaveBlock = std::function<void(const std::vector<MZProductModel>&)>;
  SaveBlock saveBlock;
  std::vector<MZProductModel> productArray;  // the goods chosen before
  std::vector<std::string> productIds;       // a brochure's stored goods ids, read first
  // The choice; none until a brochure's stored goods have been read. The preview shares it.
  std::shared_ptr<std::vector<MZProductModel>> selectedProducts;
  bool isQueryByProductId = false;
  bool isOpenByBrochure = false;
  std::string keyWord;
  std::vector<MZProductModel> searchItems;  // the search's rows; the ticks are the screen's
  std::shared_ptr<platform::SearchBar> searchBar;
  std::shared_ptr<platform::TableView> searchTable;
  std::shared_ptr<platform::View> selectAllTabbar;
  std::shared_ptr<platform::Button> selectAllButton, previewSelectedButton;
  std::shared_ptr<platform::BarButtonItem> searchButtonItem;

  void viewDidLoad() override;
  void checkSelected() override;
  void checkSearchSelected();
  void selectAllProducts();
  void previewSelectedProducts();
  void setPreviewButtonTitle();
  void fetchPriorProducts();
  void showSearch();
  void endSearch();
  bool isPrior(const MZProductModel& product) const;
  bool searching() const { return searchTable && !searchTable->isHidden(); }

  void didChooseTag(const MZTagModel& tag) override;

  long numberOfRows(platform::TableView& table, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 110; }
  std::optional<double> heightForHeader(platform::TableView& table, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, long section) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;

  void searchBarSearchButtonClicked(platform::SearchBar&) override;
  void searchBarCancelButtonClicked(platform::SearchBar&) override;
  void searchBarTextDidChange(platform::SearchBar&, const std::string& text) override;

 private:
  void tapProduct(platform::TableView& table, MZProductModel& product, platform::IndexPath indexPath);
  void choose(const MZProductModel& product);
  void unchoose(const MZProductModel& product);
  bool chosen(const MZProductModel& product) const;
  void bindSearch();
  void showFound(const std::vector<MZProductModel>& found);
  void closeSearchMore();
  std::shared_ptr<List> searchList_;
  bool readingPrior_ = false;  // a read of the stored goods is under way
};
