#pragma once

#include <map>
#include <string>
#include <vector>

#include "cards/MZCustomerMemberController.h"
#include "cards/MZMemberCardScreens.h"
#include "customers/MZCustomerSettingService.h"
#include "customers/screens/MZCreateTagController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "service/MZServiceEnvironment.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"

namespace tagstest {

using nlohmann::json;
using Params = std::map<std::string, std::string>;

inline std::string gateway(const PLServiceEndpoint& endpoint) { return std::string("/gw/oauthentry/") + std::string(endpoint.path); }

// A signed-in admin (level 1 unless changed) with the tag, rule and member screens registered, the
// toast installed and a navigation stack in the window.
class TagScreenTest : public accounttest::AccountTest, protected mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZMemberCardScreens::registerScreens();
    MZCreateTagController::setTagMembersScreen(MZCustomerMemberController::carryingTag);
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    setLevel(1);
    showNavigationStack();
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    AccountTest::TearDown();
  }
  static void setLevel(std::int64_t level) { platform::UserDefaults::standard().set("UserLevel", level); }
  std::vector<mztest::RecordedRequest> sentTo(const PLServiceEndpoint& endpoint) const { return requestsTo(gateway(endpoint)); }
  static Params parametersOf(const mztest::RecordedRequest& request) {
    auto parameters = request.parameters();
    parameters.erase("access_token");
    return parameters;
  }
  // A row's label texts joined by " | ", as a person reads them: the row the table shows, scrolled
  // into view (a row made apart would take the screen's own fields out of the one shown).
  static std::string rowText(platform::TableView& table, platform::IndexPath indexPath) {
    table.scrollToRow(indexPath, platform::TableScrollPosition::None);
    auto cell = table.cellForRow(indexPath);
    if (!cell) return "(row not shown)";
    std::string line;
    for (const auto& text : labelTexts(*cell->contentView())) line += (line.empty() ? "" : " | ") + text;
    return line;
  }
  static std::vector<std::string> rowTexts(platform::TableView& table, long section = 0) {
    std::vector<std::string> out;
    for (long r = 0; r < table.dataSource()->numberOfRows(table, section); ++r) out.push_back(rowText(table, platform::IndexPath::forRow(r, section)));
    return out;
  }
  static std::vector<std::string> labelTexts(platform::View& view) {
    std::vector<std::string> out;
    for (const auto& sub : view.subviews()) {
      if (auto label = std::dynamic_pointer_cast<platform::Label>(sub); label && !label->isHidden() && !label->text().empty())
        out.push_back(label->text());
      for (auto& text : labelTexts(*sub)) out.push_back(std::move(text));
    }
    return out;
  }
  // Whether the empty-list placeholder lies in the screen's view.
  static bool placeholderShown(platform::ViewController& screen) {
    auto placeholder = MZViewControllerLoader::sharedInstance().emptyIndicator();
    return placeholder && placeholder->superview() == screen.view();
  }
  static bool pressBarItem(const std::shared_ptr<platform::BarButtonItem>& item) { return item && mztest::ui::tap(*item); }
  static std::string alertMessage() {
    auto alert = mztest::ui::visibleAlert();
    return alert ? alert->message : std::string("(no alert)");
  }
};

}  // namespace tagstest
