#pragma once

#include <memory>
#include <string>

#include "goods/lists/screens/MZProductBaseController.h"

// The goods search results, 20 a page (another page while the last one was full). Only the
// replies of the current search are taken: a late page of an earlier search is dropped.
class MZSearchProductController : public MZProductBaseController {
 public:
  static constexpr const char* kStoryboard = "ProductList";
  static constexpr const char* kIdentifier = "product_search";

  static std::shared_ptr<MZSearchProductController> make(std::weak_ptr<ProductDetailProtocol> parent);

  const std::string& keyWord() const { return keyWord_; }
  void loadSearchProductsWithKeyword(const std::string& keyWord);
  void tryLoadMoreData();
  bool showsEmptyText() const { return emptyShown_; }

  void viewDidLoad() override;

 protected:
  Loader::Source makeSource() override;
  MZListLook listLook() const override;

 private:
  void pageAnswered(const MZListRequest& request, const std::optional<platform::Error>& failure);
  std::string keyWord_;
  bool emptyShown_ = false;
};
