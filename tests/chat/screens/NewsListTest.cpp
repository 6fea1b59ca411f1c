// The articles of a news block: prototypes by row, picture and page keys, row heights and taps,
// and the list as a chat shows it in its bubble.
#include <gtest/gtest.h>

#include "chat/screens/MZChatBubbleCell.h"
#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZNewsListController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "shop/MZShopScreens.h"
#include "tests/chat/ChatTestSupport.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "tests/support/ui/NavigationStack.h"

namespace {

using nlohmann::json;

class NewsListTest : public chattest::ChatTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    chattest::ChatTest::SetUp();
    showNavigationStack();
  }
  // Builds a controller outside a chat, in a fixed frame of 230 by 400. The articles are set
  // before reloadData so that the table counts and fills its rows from them. The table is held
  // weakly and is locked without a check, after view() has been asked for.
  std::shared_ptr<MZNewsListController> list(std::vector<json> articles) {
    auto controller = std::make_shared<MZNewsListController>();
    controller->setNewsList(std::move(articles));
    controller->setNavController(nav);
    controller->view()->setFrame(platform::Rect(0, 0, 230, 400));
    controller->newsListTable.lock()->reloadData();
    return controller;
  }
};

// The prototype depends on how many articles there are, on the row and on the picture key. A lone
// article takes one_news even without a picture; among the three, row 0 takes main_news and a
// later row takes others_news or others_news_noimage.
TEST_F(NewsListTest, RowsTakeTheirPrototypeAndHeight) {
  struct Case {
    const char* name;
    std::vector<json> articles;
    std::vector<std::string> identifiers;
    double height;
  };
  // The second of the three articles has an empty cover and still gets others_news: having the key
  // is what counts, not its text. The heights are sums over the rows, 150 for the lone article and
  // 280 for the three together.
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
      // A row without a height adds 0, so the sum below falls short and the case fails instead of
      // reading an empty optional.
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
  // cover_attachment_url goes before cover and url before link, so the first article gives a and u
  // although b and l are there too. A number or a null in a key gives an empty string rather than
  // an error, as an object without keys does.
  for (const auto& c : std::vector<Case>{{{{"cover_attachment_url", "a"}, {"cover", "b"}, {"url", "u"}, {"link", "l"}}, "a", "u"},
                                         {{{"cover", "b"}, {"link", "l"}}, "b", "l"},
                                         {{{"cover_attachment_url", 5}, {"url", nullptr}}, "", ""},
                                         {json::object(), "", ""}}) {
    EXPECT_EQ(MZNewsListController::pictureOf(c.article), c.picture) << c.article.dump();
    EXPECT_EQ(MZNewsListController::pageOf(c.article), c.page) << c.article.dump();
  }
  // The tap on the second article opens a web screen for this address, so the answer is scripted
  // before the tap.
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

  // The stack still holds the two screens from the tap before, so a count of 2 means that this tap
  // added nothing.
  controller->setNavController(nullptr);
  controller->didSelectRow(table, platform::IndexPath::forRow(1, 0));
  settle();
  EXPECT_EQ(nav->viewControllers().size(), 2u) << "without a navigation stack nothing is pushed";
}

// In the chat the bubble gives the list its width: every article's picture and title lie inside
// it, eight points from either edge, and the lines between articles run across the whole list.
TEST_F(NewsListTest, InAChatTheArticlesFitTheListAndTheirLinesCrossIt) {
  const json news = {{"m_id", 5},           {"fans_id", 1},    {"uid", "buyer-1"}, {"register_type", "weixin"},
                     {"is_autoreply", 0},   {"is_star", 0},    {"created_time", 1000}, {"nickname", "陈小姐"},
                     {"content", ""},       {"message_type", "news"}, {"resource_url", ""}, {"memo", ""},
                     {"transmit", "out"},   {"manager_id", 7}, {"manager_nickname", "小王"},
                     {"news_list", {{{"title", "新茶上市"}, {"url", "http://shop/1"}, {"cover_attachment_url", "http://c/1.png"}},
                                    {{"title", "冲泡指南"}, {"url", "http://shop/2"}, {"cover_attachment_url", "http://c/2.png"}},
                                    {{"title", "茶具"}, {"url", "http://shop/3"}}}}};
  MZChatScreens::registerScreens();
  // The dialogue page and the admin list are scripted before the chat is pushed, so the answers
  // are ready when settle lets its requests run.
  http->on("GET", inboxtest::chatPath("chat/dialogues"))
      .json({{"code", 0}, {"msg", ""}, {"data", {{"marked_count", 0}, {"data_list", {news}}}}});
  http->on("GET", inboxtest::chatPath("chat/admin/list")).json({{"code", 0}, {"msg", ""}, {"data", {{"admin_list", json::array()}}}});
  auto chat = std::make_shared<MZChatViewController>();
  auto conversation = std::make_shared<MZUserMessageModel>();
  conversation->uid = "buyer-1";
  conversation->nickname = "陈小姐";
  conversation->register_type = "weixin";
  chat->userMessage = conversation;
  push(chat);
  settle();
  auto table = chat->chatTable.lock();
  ASSERT_TRUE(table);
  std::shared_ptr<MZNewsListController> list;
  // A bubble can hold a news controller whose view is hidden, so having one is not enough. The
  // search stops at the first visible one.
  for (long row = 0; row < table->numberOfRows(0) && !list; ++row) {
    if (auto bubble = std::dynamic_pointer_cast<MZChatBubbleCell>(table->cellForRow(platform::IndexPath::forRow(row, 0)))) {
      if (bubble->newsController && !bubble->newsController->view()->isHidden()) list = bubble->newsController;
    }
  }
  ASSERT_TRUE(list) << "the news block shows its list";
  auto articles = list->newsListTable.lock();
  ASSERT_TRUE(articles);
  articles->layoutIfNeeded();
  const platform::Rect bounds = list->view()->bounds();
  for (long row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    auto cell = articles->cellForRow(platform::IndexPath::forRow(row, 0));
    ASSERT_TRUE(cell);
    cell->layoutIfNeeded();
    for (long tag : {MZNewsListController::kPictureTag, MZNewsListController::kTitleTag}) {
      auto part = cell->viewWithTag(tag);
      // The third article has no cover, so its cell may have no view with the picture tag; that
      // part is then skipped.
      if (!part) continue;
      // The part's own bounds are turned into the list view's coordinates, because a frame inside
      // a cell could not be compared with the list's edges.
      const platform::Rect at = part->convertRect(part->bounds(), list->view().get());
      EXPECT_GE(at.minX(), bounds.minX() + 8) << "tag " << tag;
      EXPECT_LE(at.maxX(), bounds.maxX() - 8) << "tag " << tag;
    }
  }
  auto first = articles->cellForRow(platform::IndexPath::forRow(0, 0));
  const auto picture = first->viewWithTag(MZNewsListController::kPictureTag);
  const platform::Rect drawn = picture->convertRect(picture->bounds(), list->view().get());
  EXPECT_DOUBLE_EQ(drawn.minX() - bounds.minX(), bounds.maxX() - drawn.maxX()) << "the first picture stands in the middle";
  // The line under the first article, from the list's left edge to its right one.
  const platform::Color line = platform::Color::rgb255(200, 199, 204);
  // The line is sampled one point in from the left and right edges and half a point above the
  // bottom of the first row. A line that began at a wider inset would miss the sample at x = 1.
  mztest::ui::expectDrawn(*list->view(), {{1, MZNewsListController::kFirstRowHeight - 0.5, line},
                                          {bounds.width() - 1, MZNewsListController::kFirstRowHeight - 0.5, line}});
}

}  // namespace
