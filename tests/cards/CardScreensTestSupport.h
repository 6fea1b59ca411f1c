#pragma once

#include <map>
#include <string>
#include <vector>

#include "cards/MZMemberCardScreens.h"
#include "cards/MZMemberOptionManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "service/MZServiceEnvironment.h"
#include "tests/cards/CardsTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "ui/MZNotificationManager.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace cardstest {

// A signed-in merchant (level 1 unless changed) with the card screens registered, the toast
// installed and a navigation stack in the window.
class CardScreenTest : public accounttest::AccountTest, protected mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZMemberCardScreens::registerScreens();
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    setLevel(1);
    showNavigationStack();
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    AccountTest::TearDown();
  }
  static void setLevel(std::int64_t level) { platform::UserDefaults::standard().set("UserLevel", level); }
  std::vector<mztest::RecordedRequest> sentTo(std::string_view method) const { return requestsTo(gateway(method)); }
  // The texts of every row of a table, a row's texts joined by " | ", section by section.
  static std::vector<std::vector<std::string>> rowTexts(platform::TableView& table) {
    std::vector<std::vector<std::string>> out;
    auto source = table.dataSource();
    if (!source) return out;
    for (long s = 0; s < source->numberOfSections(table); ++s) {
      std::vector<std::string> section;
      for (long r = 0; r < source->numberOfRows(table, s); ++r) {
        auto cell = source->cellForRow(table, platform::IndexPath::forRow(r, s));
        std::string line;
        for (const auto& text : labelTexts(*cell->contentView())) line += (line.empty() ? "" : " | ") + text;
        section.push_back(line);
      }
      out.push_back(section);
    }
    return out;
  }
  // The non-empty texts of the labels under `view`, depth first.
  static std::vector<std::string> labelTexts(platform::View& view) {
    std::vector<std::string> out;
    for (const auto& sub : view.subviews()) {
      if (auto label = std::dynamic_pointer_cast<platform::Label>(sub); label && !label->isHidden() && !label->text().empty())
        out.push_back(label->text());
      for (auto& text : labelTexts(*sub)) out.push_back(std::move(text));
    }
    return out;
  }
  void loadMore(platform::TableView& table) {
    triggerInfiniteScrollingForPosition(table, TrelInfiniteScrollingPositionBottom);
    settle();
  }
  // The shop's permissions, which the creation host refreshes when it starts.
  void stubPermissions(bool sellingCards = true) {
    http->on("POST", "/gw/oauthentry/xsm.account.authority/1.0.0/get")
        .json({{"response", {{"wish_permission", 0}, {"membercard_permission", 1}, {"tag_permission", 0}, {"point_permission", 0},
                             {"is_promocard_weixin_cansync", 0}, {"is_support_sellingcard", sellingCards ? 1 : 0}}}});
  }
  // The selections step two loads (the levels after a timed card's term, the colours).
  void stubSelections() {
    MZMemberOptionManager::sharedInstance().forgetSelections();
    http->on("POST", gateway("mzv.membercard.selections/1.0.0/get"))
        .json({{"response",
                {{"downgrade_cards", {{{"value", "0"}, {"text", "无"}}, {{"value", "5"}, {"text", "普通会员"}}, {{"value", "9"}, {"text", "银卡"}}}},
                 {"colors", {{{"value", "Color010"}, {"text", "#55bd47"}}, {{"value", "Color020"}, {"text", "#ff5050"}}}}}}});
  }
  // The customers' profile a row opens loads its customer at once; each load is refused, so the
  // profile keeps the ids the card screens gave it.
  void stubProfileLoads(std::int32_t buyerId, std::int32_t fansType) {
    const nlohmann::json refused = {{"error_response", {{"code", 50000}, {"msg", "客户资料暂不可用"}}}};
    http->on("GET", gateway("mzv.crm.user.info/1.0.0/summary")).once().json(refused);
    if (buyerId == 0 && fansType == 1) http->on("POST", gateway("mzv.shop.weixin.setting/1.0.0/get")).once().json(refused);
    http->on("GET", "/mobile/api/get/fans/uid").once().json({{"code", 50000}, {"msg", "客户资料暂不可用"}});
  }
  static std::vector<nlohmann::json> cards(int from, int count) {
    std::vector<nlohmann::json> out;
    for (int i = 0; i < count; ++i) out.push_back(card(from + i));
    return out;
  }
};

}  // namespace cardstest
