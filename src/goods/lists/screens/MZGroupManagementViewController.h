#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZFailedListNotice.h"

// A card button: a 20-point icon and its title, the pair centred on the button.
class MZGroupBtn : public platform::Button {
 public:
  using Button::Button;
  void layoutSubviews() override;
};

// One group as a card: name (with the description for system groups), goods count, and the edit,
// share and preview buttons. The group is the gateway's dictionary as it came.
class MZGroupCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "cell";
  static constexpr const char* kShareNotification = "shareToCustomer";

  MZGroupCell();
  void fill(const nlohmann::json& group);
  void setSelect(bool on);
  bool select() const { return select_; }

  void editGroup();
  void shareGroup();
  void previewGroup();
  // The screen the card is on, found up the view tree.
  std::shared_ptr<platform::ViewController> getRootVC() const;

  std::shared_ptr<platform::Label> systemTitle = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> systemDetail = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> customTitle = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> productNum = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> group_id = std::make_shared<platform::Label>();
  std::shared_ptr<platform::ImageView> selectImageView = std::make_shared<platform::ImageView>();
  std::shared_ptr<MZGroupBtn> editBtn = std::make_shared<MZGroupBtn>();
  std::shared_ptr<MZGroupBtn> shareBtn = std::make_shared<MZGroupBtn>();
  std::shared_ptr<MZGroupBtn> previewBtn = std::make_shared<MZGroupBtn>();
  nlohmann::json groupInfo;

 private:
  // Actions hold the card weakly, so they are added once it is owned.
  void wireButtons();
  bool select_ = false;
  bool wired_ = false;
};

// All goods groups of the shop as cards, read again on every appearance; admins add groups here.
class MZGroupManagementViewController : public platform::ViewController,
                                        public platform::TableViewDataSource,
                                        public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "GroupManagement";
  static constexpr const char* kIdentifier = "GroupManagement";
  static constexpr const char* kTitle = "分组管理";
  static constexpr const char* kSendStoryboard = "Webview";
  static constexpr const char* kSendIdentifier = "SendChooseUser";
  static constexpr std::int64_t kGroupSendType = 4;

  // The texts the send-to-customer screen gets for a group.
  struct SendContent {
    std::string customerContent;  // "【name】link"; "【name】" without a link
    std::string content;          // the group's id
    std::int64_t sendType = kGroupSendType;
  };
  // How the send screen takes them; installed by the chat screens' folder.
  using SendSetUp = std::function<void(platform::ViewController& sendScreen, const SendContent& content)>;
  static void setSendSetUp(SendSetUp setUp);

  static void registerScreens();

  const nlohmann::json& groupList() const { return groupList_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  void getGroupList();
  void manageGroup();
  void shareToCustomer(const platform::Notification& notification);

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  long numberOfSections(platform::TableView&) override { return static_cast<long>(groupList_.size()); }
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 120.0; }

 private:
  nlohmann::json groupList_ = nlohmann::json::array();
  std::shared_ptr<platform::TableView> tableView_;
  // The groups have no pull: a read that failed with none shown says so, and a tap asks again.
  MZFailedListNotice failedNotice_;
  platform::ObserverToken shareObserver_;
};
