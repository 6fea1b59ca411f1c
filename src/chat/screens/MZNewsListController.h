#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// The articles of a news block in a chat bubble: a large first article and smaller further ones,
// each with its picture and title; a tap opens the article's page on the given navigation stack.
class MZNewsListController : public platform::ViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "Chat";
  static constexpr const char* kIdentifier = "news_list";
  static constexpr const char* kOneNews = "one_news";
  static constexpr const char* kMainNews = "main_news";
  static constexpr const char* kOthersNews = "others_news";
  static constexpr const char* kOthersNewsNoImage = "others_news_noimage";
  static constexpr long kPictureTag = 1;
  static constexpr long kTitleTag = 2;
  static constexpr long kShadeTag = 3;
  static constexpr double kFirstRowHeight = 150;
  static constexpr double kRowHeight = 65;

  std::vector<nlohmann::json> newsList;
  std::shared_ptr<platform::NavigationController> navController;
  std::weak_ptr<platform::TableView> newsListTable;

  void setNewsList(std::vector<nlohmann::json> list) { newsList = std::move(list); }
  void setNavController(std::shared_ptr<platform::NavigationController> nav) { navController = std::move(nav); }
  // The prototype of a row.
  std::string identifierForRow(long row) const;
  // The picture and the page of an article: the first of their keys present.
  static std::string pictureOf(const nlohmann::json& article);
  static std::string pageOf(const nlohmann::json& article);

  void viewDidLoad() override;
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath path) override;
  void didSelectRow(platform::TableView&, platform::IndexPath path) override;

  static void registerScreens();
};
