#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZChatAdmin.h"
#include "chat/MZUserDetailModel.h"
#include "chat/MZUserMessageModel.h"
#include "chat/MZUserModel.h"
#include "chat/screens/MZChatInfoOpening.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "customers/MZContactInfoService.h"

// Who the customer of one conversation is and which admins are in its reception: the customer row
// opens the profile, a tile an admin's details, the add button the admin picker; the quit button
// ends this admin's reception and leaves the chat.
class MZChatInfoController : public platform::ViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public MZChatInfoOpened {
 public:
  static constexpr const char* kStoryboard = "Chat";
  static constexpr const char* kIdentifier = "chatinfo";
  static constexpr const char* kRemarkNotification = kFansRemarkUpdatedNotification;
  static constexpr long kTileTagBase = 3322;
  static constexpr long kAddButtonTag = 998877;
  static constexpr double kTileWidth = 60;
  static constexpr double kTileHeight = 85;
  static constexpr const char* kServerError = "服务器请求错误";

  static void registerScreens();

  // The customer profile as this screen opens it (the profile lives in a library built later).
  struct ProfileOf {
    std::optional<std::int32_t> fans_id;
    std::optional<std::int32_t> buyer_id;
    std::string uid;
    std::int32_t external_id = 0;
    std::string register_type;
    std::optional<std::int32_t> fans_type;
    std::string fans_avatar;
    std::string fans_name;
    std::optional<MZUserModel> user;
  };
  using ProfileScreen = std::function<std::shared_ptr<platform::ViewController>(const ProfileOf&)>;
  using AdminScreen = std::function<std::shared_ptr<platform::ViewController>(std::int64_t adminId, const std::string& nickname)>;
  static void setProfileScreen(ProfileScreen make);
  static void setAdminScreen(AdminScreen make);

  // --- set by the opener
  std::string uid;
  std::string register_type;
  std::int32_t fans_id = 0;
  std::int64_t last_m_id = 0;
  std::shared_ptr<MZUserMessageModel> userMessage;
  std::optional<MZUserModel> user;
  // The chat's segue hands over the conversation before the screen loads.
  void openFromChat(const MZChatInfoOpening& opening) override;

  // --- state
  std::vector<MZChatAdmin> chatAdminArray;
  std::optional<MZUserDetailModel> theUser;
  bool canManageChat = false;
  std::int32_t numberPerLine = 0;
  double padding = 0;
  double containerHeight = 105;

  std::shared_ptr<platform::TableView> infoTable;
  std::shared_ptr<platform::ImageView> userImageView;
  std::shared_ptr<platform::Label> nicknameLabel;
  std::shared_ptr<platform::Label> locationLabel;
  std::shared_ptr<platform::View> containerView;
  std::shared_ptr<platform::Button> quitChatButton;

  // --- the grid's maths, for a screen `width` points wide
  struct Grid {
    std::int32_t numberPerLine = 1;
    double padding = 0;
  };
  static Grid gridFor(double width);
  // The top left corner of slot `index` (from 0).
  static platform::Point slotOrigin(std::size_t index, const Grid& grid);
  // The reception row's height for `admins` tiles and the add button.
  static double containerHeightFor(std::size_t admins, std::int32_t numberPerLine);
  // "name (remark)" with the remark trimmed, or the name alone for an empty remark.
  static std::string nameWithRemark(const std::string& name, const std::string& remark);
  // "接待信息(N人)", or "接待信息" for none.
  static std::string titleFor(std::size_t admins);

  void viewDidLoad() override;
  void initHttpData();
  void initFansHttpData();
  void initDistributorHttpData();
  void getChatAdminList();
  // For the chat screen: the admins in reception again from the server.
  void reloadChatList() { getChatAdminList(); }
  void initAdminContainer();
  void customAdminContainer();
  void loadChatListHeight();
  void addAddAdminButton();
  void addChatAdmin() { showAdminList(); }
  void showAdminList();
  void joinChat(const std::vector<MZChatAdmin>& chosen);
  void addNewChatAdmins(const std::vector<MZChatAdmin>& added);
  void exitChatGroup();
  void leaveChat();
  void toDetail();
  void viewAdmin(long tag);
  void changeComment(const platform::Notification& notification);

  // --- table
  long numberOfSections(platform::TableView&) override { return 2; }
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath path) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

 private:
  std::shared_ptr<platform::View> tileFor(const MZChatAdmin& admin, std::size_t index);
  void setAdmins(std::vector<MZChatAdmin> admins);
  std::shared_ptr<platform::TableViewCell> customerCell_;
  std::shared_ptr<platform::TableViewCell> receptionCell_;
  platform::ObserverToken remarkObserver_;
  bool serverListShown_ = false;
};
