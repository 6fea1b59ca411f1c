/*
 * Builds groups and group replies for the goods screen tests and gives those tests a shared
 * fixture. The fixture stores the user level before a test opens its screen, records toasts in the
 * order they come, and can read the cached groups back. Its toast hook is global state that points
 * into the running fixture, so it is set after the base class is up and cleared before the base
 * class goes down.
 */
#pragma once

#include "tests/support/SessionSupport.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "goods/lists/CoreDataManagerTag.h"
#include "goods/lists/MZTagModel.h"
#include "platform/foundation/JsonMapper.h"
#include "platform/ui/TableView.h"
#include "service/MZServiceEnvironment.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "tests/goods/lists/GoodsListsTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace goodstest {

inline constexpr const char* kGateway = "/gw/oauthentry/";

// The date and address follow from the id: id 100 gives 100 % 9 + 1 = 2, so 2026-01-02. The
// remainder keeps the day a single digit from 1 to 9 for ids of 0 and up.
inline MZTagModel group(std::int64_t id, std::string name, std::int32_t type = 0) {
  MZTagModel tag;
  tag.id = id;
  tag.name = std::move(name);
  tag.created = "2026-01-0" + std::to_string(id % 9 + 1);
  tag.tag_url = "https://shop.example/t/" + std::to_string(id);
  tag.type = type;
  return tag;
}

// Whether the footer the list binding keeps on the table takes a pull for more.
inline bool footerOpen(platform::TableView& table) {
  auto control = infiniteScrollingViewForPosition(table, TrelInfiniteScrollingPositionBottom);
  // A table without a bottom footer counts as closed, just like one whose footer is disabled.
  return control && control->enabled();
}

inline std::vector<std::int64_t> tagIds(const std::vector<MZTagModel>& tags) {
  std::vector<std::int64_t> out;
  for (const auto& t : tags) out.push_back(t.id);
  return out;
}

inline nlohmann::json tagsReply(const std::vector<MZTagModel>& tags) {
  auto list = nlohmann::json::array();
  for (const auto& t : tags) list.push_back(platform::toJson(t));
  return {{"response", {{"total_results", tags.size()}, {"tags", list}}}};
}

// A senior admin of shop 7: goods and groups may be changed. Toasts are recorded.
class GoodsScreenTest : public GoodsTest {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    mztest::storeLevel(1);
    MZServiceEnvironment::setToast([this](const std::string& text) { toasts.push_back(text); });
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    GoodsTest::TearDown();
  }

  std::string path(const char* method) const { return std::string(kGateway) + method; }

  // The callback fills a local by reference, so settle has to run it before the return. A failed
  // read and an empty cache both give an empty list.
  std::vector<MZTagModel> cachedTags() {
    std::optional<platform::Result<std::vector<MZTagModel>>> got;
    CoreDataManagerTag::readProductTagFromCacheWithBlock({[&](auto r) { got = std::move(r); }, "read groups"});
    mztest::settle();
    return got && *got ? **got : std::vector<MZTagModel>{};
  }

  std::vector<std::string> toasts;
};

}  // namespace goodstest
