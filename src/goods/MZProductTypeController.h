#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// One row of the goods type chooser; the check mark shows on the row of the current type.
class MZProductTypeCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "typeProductCell";
  static constexpr long kTitleTag = 1;
  static constexpr long kHintTag = 2;
  using TableViewCell::TableViewCell;

  long type = 0;
  std::shared_ptr<platform::ImageView> checkMark;
};

// Physical or virtual goods for a new item. The chosen type goes to confirmTypeBlock and the
// chooser leaves; what a type means for the item is the form's business.
class MZProductTypeController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "CreateProduct";
  static constexpr const char* kIdentifier = "ProductType";
  static constexpr long kPhysical = 1;
  static constexpr long kVirtual = 2;
  static constexpr const char* kPhysicalNote = "　 •实物商品：买家下单后，卖家需要选择物流公司并安排发货。";
  static constexpr const char* kVirtualNote = "　 •虚拟商品：买家下单后获取订单的电子凭证，卖家无需发货。";

  long productType = kPhysical;
  std::function<void(long)> confirmTypeBlock;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<PLSTableViewModel> viewModel;

  void viewDidLoad() override;

  struct Row {
    long type;
    const char* title;
    const char* hint;
  };
  static const Row kRows[2];

 private:
  void initDataSource();
  std::shared_ptr<platform::View> footer(platform::TableView& table) const;
};
