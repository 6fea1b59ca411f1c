// The articles of a news block: prototypes by row, picture and page keys, row heights and taps.
#include <gtest/gtest.h>

#include "chat/screens/MZNewsListController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "shop/MZShopScreens.h"
#include "tests/chat/ChatTestSupport.h"
#include "tests/support/ui/NavigationStack.h"

namespace {

using nlohmann::json;

class NewsListTest : public chattest::ChatTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    chattest::ChatTest::SetUp();
    showNavigationStack();
  }
  std::shared_ptr<MZNewsListController> list(std::vector<json> articles) {
    auto controller = std::make_shared<MZNewsListController>();
    controller->setNewsList(std::move(articles));
    controller->setNavController(nav);
    controller->view()->setFrame(platform::Rect(0, 0, 230, 400));
    controller->newsListTable.lock()->reloadData();
    return controller;
  }
};

TEST_F(NewsListTest, RowsTakeTheirPrototypeAndHeight) {
  struct Case {
    const char* name;
    std::vector<json> articles;
    std::vector<std::string> identifiers;
    double height;
  };
  const std::vector<Case> cases = {
      {"one article", {{{"title", "一"}}}, {"one_news"}, 150},
      {"three articles",
       {{{"title", "一"}, {"cover_attachment_url", "http://c/1"}}, {{"title", "二"}, {"cover", ""}}, {{"title", "三"}}},
       {"main_news", "others_news", "others_news_noimage"},
       280},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = list(c.articles);
    auto& table = *controller->newsListTable.lock();
    double height = 0;
    for (std::size_t i = 0; i < c.articles.size(); ++i) {
      const auto path = platform::IndexPath::forRow(static_cast<long>(i), 0);
      EXPECT_EQ(controller->identifierForRow(static_cast<long>(i)), c.identifiers[i]);
      height += controller->heightForRow(table, path).value_or(0);
      auto cell = controller->cellForRow(table, path);
      EXPECT_EQ(cell->reuseIdentifier(), c.identifiers[i]);
      auto title = std::dynamic_pointer_cast<platform::Label>(cell->viewWithTag(MZNewsListController::kTitleTag));
      ASSERT_TRUE(title);
      EXPECT_EQ(title->text(), c.articles[i].value("title", ""));
    }
    EXPECT_EQ(height, c.height);
  }
}

TEST_F(NewsListTest, ArticlesReadTheFirstKeyPresentAndTapsOpenTheirPage) {
  struct Case {
    json article;
    std::string picture, page;
  };
  for (const auto& c : std::vector<Case>{{{{"cover_attachment_url", "a"}, {"cover", "b"}, {"url", "u"}, {"link", "l"}}, "a", "u"},
                                         {{{"cover", "b"}, {"link", "l"}}, "b", "l"},
                                         {{{"cover_attachment_url", 5}, {"url", nullptr}}, "", ""},
                                         {json::object(), "", ""}}) {
    EXPECT_EQ(MZNewsListController::pictureOf(c.article), c.picture) << c.article.dump();
    EXPECT_EQ(MZNewsListController::pageOf(c.article), c.page) << c.article.dump();
  }
  http->on("GET", "/2").reply(200, "text/html", "<html><title>文章</title></html>");
  auto controller = list({{{"title", "一"}}, {{"title", "二"}, {"link", "http://shop/2"}}});
  auto& table = *controller->newsListTable.lock();
  controller->didSelectRow(table, platform::IndexPath::forRow(0, 0));
  settle();
  EXPECT_EQ(nav->viewControllers().size(), 1u) << "an article without a page opens nothing";
  controller->didSelectRow(table, platform::IndexPath::forRow(1, 0));
  settle();
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<MZShopHomeWebController>(top()));

  controller->setNavController(nullptr);
  controller->didSelectRow(table, platform::IndexPath::forRow(1, 0));
  settle();
  EXPECT_EQ(nav->viewControllers().size(), 2u) << "without a navigation stack nothing is pushed";
}

}  // namespace
