#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "orders/screens/MZOrderBaseViewController.h"
#include "ui/MZListBinding.h"

// Every trade of one buyer, eight a page, newest first. Coming back refreshes the pages shown in
// whole pages and load more continues after them; a trade already listed is never added again.
class MZFansOrderViewController : public MZOrderBaseViewController {
 public:
  static constexpr const char* kStoryboard = "Order";
  static constexpr const char* kIdentifier = "fansOrderlist";
  using List = MZListBinding<std::shared_ptr<MZOrderModel>>;
  using Loader = List::Loader;

  static std::shared_ptr<MZFansOrderViewController> initWithFansType(std::int64_t fansType, std::int64_t fansId,
                                                                    std::int64_t buyerId, std::string fansName,
                                                                    std::string registerType);

  std::int64_t fans_id = 0;
  std::int64_t buyer_id = 0;
  std::int64_t fans_type = 0;
  std::string fans_name;
  std::string register_type;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void refreshAction() override;
  void loadTradesForUserWithFirstPage();
  void loadMoreTradesForUser();
  const std::shared_ptr<Loader>& loader() const { return list_->loader(); }

 private:
  void showTrades(const std::vector<std::shared_ptr<MZOrderModel>>& trades);
  std::shared_ptr<List> list_;
  // Set while a return to the screen asks page 1 again: that request reads no stored page.
  bool refreshingShown_ = false;
};
