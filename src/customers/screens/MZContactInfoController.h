#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/MZUserModel.h"
#include "customers/MZDistributorModels.h"
#include "customers/MZFansSummaryModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shop/MZShopService.h"
#include "ui/PLSTableViewModel.h"
#include "customers/MZContactInfoService.h"

// A customer's profile: a WeChat fan or a buyer (header, counters, level and tags) or a
// distribution seller (logo, purchase orders and level), and every road from it. Callers set one
// of `fans_id`, `buyer_id` and `external_id` (a buyer id may be negative: its magnitude is sent).
class MZContactInfoController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Contacts";
  static constexpr const char* kIdentifier = "contactInfo";
  static constexpr const char* kNoTags = "暂无标签";
  static constexpr double kOneLineTagsHeight = 44;
  static constexpr double kTwoLineTagsHeight = 74;
  static void registerScreens();

  // A customer's order list, which lives in a library built after this one: made and recognised
  // through hooks the start-up installs.
  struct OrdersOf {
    std::int64_t fans_type = 0;
    std::int64_t fans_id = 0;
    std::int64_t buyer_id = 0;
    std::string fans_name;
    std::string register_type;
  };
  using OrdersScreen = std::function<std::shared_ptr<platform::ViewController>(const OrdersOf& customer)>;
  using ShowsOrders = std::function<bool(const platform::ViewController& screen, const OrdersOf& customer)>;
  static void setOrdersScreens(OrdersScreen make, ShowsOrders shows);

  std::optional<std::int32_t> fans_id;
  std::optional<std::int32_t> buyer_id;
  std::int32_t fans_type = 0;
  // The customer record handed to the chat (MZUserModel as JSON; null: made from the summary).
  nlohmann::json user;
  // Shown before the profile loads.
  std::string fans_name;
  std::string fans_avatar;
  std::string uid;
  // A reseller's id; "fenxiao" profiles load by it.
  std::int32_t external_id = 0;
  // "fenxiao", "weixin" or "pelora"; none lets the ids decide (registerType()).
  std::optional<std::string> register_type;

  void setFans_name(std::string name) { fans_name = std::move(name); }
  void setFans_id(std::int32_t id) { fans_id = id; }
  void setBuyer_id(std::int32_t id) { buyer_id = id; }
  void setFans_type(std::int32_t type) { fans_type = type; }
  void setExternal_id(std::int32_t id) { external_id = id; }
  void setRegister_type(std::string type) { register_type = std::move(type); }
  // The given register type, else "fenxiao" for a reseller id, "pelora" for a buyer id, "weixin"
  // for a fan id; empty when no id is known.
  std::string registerType() const;

  // --- what the profile knows
  std::optional<MZFansSummaryModel> fansSummary;
  std::optional<MZDistributorInfoModel> distributorModel;
  std::optional<MZWXSettingModel> wxSetttingsModel;
  std::optional<MZUserModel> record;
  std::vector<std::string> tagsArray;
  bool bOnlyOneLineInTag = true;
  bool needRereshData = false;

  // --- views
  std::shared_ptr<platform::TableView> fansTableview;
  std::shared_ptr<platform::TableView> distributorTableview;
  std::shared_ptr<platform::View> fansHeadView;
  std::shared_ptr<platform::ImageView> avatarIV;
  std::shared_ptr<platform::Label> nameLB;
  std::shared_ptr<platform::ImageView> sexImageVew;
  std::shared_ptr<platform::Label> locationLB;
  std::shared_ptr<platform::Label> remarkLabel;
  std::shared_ptr<platform::ImageView> fansInfoIndicator;
  std::shared_ptr<platform::View> hostView;
  std::shared_ptr<platform::Label> pointsLabel;
  std::shared_ptr<platform::Label> orderNumLabel;
  std::shared_ptr<platform::Label> voucherNumLabel;
  std::shared_ptr<platform::View> distributorHeadView;
  std::shared_ptr<platform::ImageView> distributorAvatarIV;
  std::shared_ptr<platform::Label> distributorNameLabel;
  std::shared_ptr<platform::Label> distributorLabel;
  std::shared_ptr<platform::ImageView> distributorInfoIndicator;
  std::shared_ptr<platform::View> bottomView;
  std::shared_ptr<platform::Button> messageBT;
  // The x at which the sex icon stands (the name rule moves it).
  double sexIconX = 0;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  bool canChat();
  bool canOperateFansProperty() const;
  bool canOpenVouchers() const;
  bool canOpenOrders() const;
  // The level screen hands back a level: {"membercard_id", "level_num", "name"}.
  void resetFanLevel(const nlohmann::json& level);
  void resetFanTags(std::vector<std::string> names);

  void viewBasicInfoAction();
  void chatAction();
  void viewPointsAction();
  void viewVouchersAction();
  void viewOrdersAction();

  // --- the rules, for the screen and its tests
  struct Facts {
    std::int32_t fans_id = 0;
    std::int32_t buyer_id = 0;
    std::int32_t fans_type = 0;
    std::string register_type;
    bool summaryLoaded = false;
    std::int32_t is_follow = 0;
    std::optional<MZWXSettingModel> settings;
  };
  static bool canChatWith(const Facts& facts);
  static bool canOperateFansPropertyWith(const Facts& facts);
  static bool vouchersOpenWith(const Facts& facts);
  static bool ordersOpenWith(const Facts& facts);

  struct TagLines {
    std::string first;
    std::string second;
    bool oneLine = true;
  };
  // The width the tag lines may take: the screen's less the row's margins.
  static double tagWidthLimit(double screenWidth);
  static bool tagsFitOneLine(const std::vector<std::string>& tags, double limit);
  static TagLines tagLines(const std::vector<std::string>& tags, double limit);
  static platform::Font tagFont() { return platform::Font::system(14); }
  // "country province city" with every double blank made one.
  static std::string locationText(const std::string& country, const std::string& province, const std::string& city);

 private:
  Facts facts() const;
  void initFansGUI();
  void initDistributorGUI();
  void initFansData();
  void initFansHttpData();
  void initDistributorHttpData();
  void getWXSettings();
  void convertUID();
  void loadFansName(const std::optional<std::string>& name);
  void checkTags();
  void goToChat();
  void viewFansOrders();
  void viewDistributorOrders();
  void viewDistributorInfo();
  void viewDistributorLevel();
  void viewFansLevel();
  void viewFansTags();
  void changeComment(const platform::Notification& notification);
  void showCanChat(bool can);
  void reloadFansTable();
  void reloadDistributorTable();
  std::shared_ptr<platform::View> counter(double x, double width, const std::string& caption,
                                          std::shared_ptr<platform::Label>& value, std::function<void()> action);
  bool isSeller() const { return registerType() == "fenxiao"; }
  std::int32_t fansId() const { return fans_id.value_or(0); }
  std::int32_t buyerId() const { return buyer_id.value_or(0); }
  MZUserModel& ensureRecord();
  void pushOrFindOrders(std::int64_t fansType, std::int64_t fansId, std::int64_t buyerId);

  std::shared_ptr<PLSTableViewModel> fansModel_ = std::make_shared<PLSTableViewModel>();
  std::shared_ptr<PLSTableViewModel> distributorModel_ = std::make_shared<PLSTableViewModel>();
  platform::ObserverToken remarkObserver_;
};
