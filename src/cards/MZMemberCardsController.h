#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "cards/MZMemberCardChanges.h"
#include "cards/MZMemberCardModel.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"

// The shop's member cards, one face a row, twenty a page, the stored first page shown before the
// server answers. A row opens the card's detail with a copy of the card; "记录" opens the take and
// refund records; the create button (not offered at admin level 0) the creation host. It follows
// the member card changed event: any card change reads the first page again, and a listing or
// delisting on the detail it opened brings the merchant back to it.
class MZMemberCardsController : public platform::ViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "MemberCard";
  static constexpr const char* kIdentifier = "membercards";
  static constexpr const char* kTitle = "会员卡管理";
  static constexpr const char* kCreateTitle = "创建会员卡";
  static constexpr const char* kEmptyTitle = "优惠哦～";
  static constexpr const char* kEmptyPrefix = "没有任何";
  using Card = std::shared_ptr<MZMemberCardModel>;
  using List = MZListBinding<Card>;
  using Loader = List::Loader;

  void viewDidLoad() override;

  void initDataFromServer();
  void tryLoadMoreData();
  void addCardAction();
  void showCardRecord();
  // The detail of `card`, as a row's tap opens it.
  void openDetail(const Card& card);

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(cardsArray.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  std::vector<Card> cardsArray;
  // The page the next load asks for.
  std::size_t pageIndex() const { return list_ ? list_->loader()->page() + 1 : 1; }
  const std::shared_ptr<List>& list() const { return list_; }
  Card selectedCard;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::Button> addCardButton;
  const std::shared_ptr<Loader>& loader() const { return list_->loader(); }

 private:
  std::shared_ptr<MZMemberCardsController> self();
  void showCards(const std::vector<Card>& cards);
  void followCardChange(const MZMemberCardChanges::Change& change);
  std::shared_ptr<List> list_;
  platform::Subscriptions cardChanges_;
};
