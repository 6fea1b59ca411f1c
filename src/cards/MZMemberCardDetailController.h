#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cards/MZMemberCardModel.h"
#include "cards/MZMemberInfoView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// One member card: its face, then rows to its QR code (timed cards), its holders, the editing of
// each creation step and, for a timed card, listing or issuing it. The bar's more button deletes a
// normal card or delists a timed one. A listing or delisting changes the screen in place, a
// deletion closes it; each, like a step's save, is told as the member card changed event
// (`MZMemberCardChanges`), which the card list follows.
class MZMemberCardDetailController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "MemberCard";
  static constexpr const char* kIdentifier = "card_detail";
  static constexpr const char* kTitle = "会员卡详情";
  static constexpr const char* kSendTitle = "发送给客户";
  static constexpr long kFaceTag = 102;

  // What the send-to-customer screen is given for a card (kind 2).
  struct SendContent {
    int sendType = 2;
    std::string content;          // the card's id
    std::string customerContent;  // "【name】link", for a customer who is no WeChat fan
  };

  // One row of the table.
  struct Row {
    std::string identifier;  // "settingsCell", "infoCell", "textCell", "chooseCell"
    std::string text;
    std::string detail;  // the holder count
    std::function<void(MZMemberCardDetailController&)> tap;
  };
  // The sections of `card`'s table.
  static std::vector<std::vector<Row>> sectionsOf(const MZMemberCardModel& card);

  void setMemberCard(std::shared_ptr<MZMemberCardModel> card) { memberCard = std::move(card); }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void addMemberInfoView();
  void moreAction();
  void deleteCard();
  void listingCard(bool list);
  void issueCard();
  void sendToCustomer(const std::string& link);
  // Opens creation step 0, 1 or 2 on a copy of the card.
  void editStep(int step);
  void showQRCode();
  void showHolders();

  long numberOfSections(platform::TableView&) override { return static_cast<long>(sections_.size()); }
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  std::shared_ptr<MZMemberCardModel> memberCard;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::View> headerView;
  std::shared_ptr<platform::View> cardHostView;
  std::shared_ptr<MZMemberInfoView> memberInfoView;

 private:
  std::shared_ptr<MZMemberCardDetailController> self();
  void reloadRows();
  void showMoreButton(bool shown);
  std::vector<std::vector<Row>> sections_;
};
