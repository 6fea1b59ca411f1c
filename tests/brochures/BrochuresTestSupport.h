#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "brochures/MZBrochureScreens.h"
#include "brochures/MZBrochureService.h"
#include "goods/lists/MZGoodsListsStore.h"
#include "marketing/screens/MZMarketScreens.h"
#include "platform/ui/Screen.h"
#include "service/MZServiceEnvironment.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "ui/MZNotificationManager.h"
#include "web/MZWebViewController.h"

namespace brochuretest {

using nlohmann::json;

inline std::string gateway(std::string_view method) { return "/gw/oauthentry/" + std::string(method); }

// A brochure object as the platform sends it; `changes` overlays keys (a null removes one).
inline json brochure(std::int64_t id, json changes = json::object()) {
  json b = {{"id", id},
            {"title", "册" + std::to_string(id)},
            {"sub_title", "冬季"},
            {"third_title", "立即抢购"},
            {"goods_ids", {"11", "22", "33"}},
            {"create_time", "2026-12-01 10:00:00"},
            {"show_type", 0},
            {"show_title", "单列模式"},
            {"url", "http://m.example/b/" + std::to_string(id)},
            {"background", 3}};
  for (auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      b.erase(key);
    } else {
      b[key] = value;
    }
  }
  return b;
}

inline json listReply(std::int64_t first, int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) list.push_back(brochure(first + i));
  return {{"response", {{"brochures", list}}}};
}

inline json templatesReply(json templates) { return {{"response", {{"brochure_templates", std::move(templates)}}}}; }

inline MZBrochureModel model(std::int64_t id, json changes = json::object()) {
  return *platform::fromJson<MZBrochureModel>(brochure(id, std::move(changes)));
}

// Signed in to shop 7 with the brochure and marketing screens registered, the toast installed and
// a navigation stack in the window of a 375-point screen.
class BrochureScreensTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // The goods chooser keeps pages in the goods store, whose entities the goods wiring registers.
    MZGoodsListsStore::registerEntities();
    signIn();
    platform::Screen::main().setSize({375, 667});
    MZMarketScreens::registerScreens();
    MZBrochureScreens::registerScreens();
    MZWebViewController::registerScreens();
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    showNavigationStack();
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    AccountTest::TearDown();
  }
  // The short address and the banner pictures a share sheet asks for.
  void stubSharing() {
    http->on("POST", gateway("mzv.utility.url/1.0.0/toShort")).json({{"response", {{"short_url", "http://t.example/s"}}}});
    // The sample brochures' head style 3.
    http->on("GET", "/pictures/7ed321.png").reply(404, "text/plain", "");
  }
  // A brochure's page at `path` of any host.
  void stubPage(const std::string& path, const std::string& title) {
    http->on("GET", path).reply(200, "text/html; charset=utf-8", "<html><head><title>" + title + "</title></head><body><a href=\"/g\">g</a></body></html>");
  }
  // The goods chooser's reads, all empty.
  void stubGoodsChooser() {
    http->on("POST", gateway("mzv.items/1.0.0/get")).json({{"response", {{"total_results", 0}, {"items", json::array()}}}});
    http->on("POST", gateway("mzv.items.onsale/1.0.0/get")).json({{"response", {{"total_results", 0}, {"items", json::array()}}}});
    http->on("POST", gateway("mzv.itemcategories.tags/1.0.0/getpage")).json({{"response", {{"total_results", 0}, {"tags", json::array()}}}});
  }
  static std::string alertMessage() {
    auto alert = mztest::ui::visibleAlert();
    return alert ? alert->message : std::string();
  }
  // The parameters of every request to `method` so far, without the token.
  std::vector<std::map<std::string, std::string>> sent(std::string_view method) const {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : requestsTo(gateway(method))) {
      auto p = r.parameters();
      p.erase("access_token");
      out.push_back(p);
    }
    return out;
  }
};

}  // namespace brochuretest
