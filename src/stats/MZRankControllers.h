#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "service/MZErrorToast.h"
#include "stats/MZRankCell.h"
#include "stats/MZRankService.h"
#include "ui/MZListBinding.h"
#include "ui/MZViewControllerLoader.h"

// What the rankings of the storyboard "Rank" share: a table headed by the screen's head view, the
// help button, and rows read as JSON objects. The head view heads the table rather than its one
// section: the program's screen reading offers the controls of a table's header to a person, while
// a section's header is read as a heading only, so the period buttons would be out of reach.
class MZRankTableController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "Rank";
  static constexpr const char* kHelpPicture = "nav_help_btn";
  static constexpr const char* kHelpLabel = "帮助";
  using Row = nlohmann::json;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::View> headView;
  // The head view kept strongly.
  std::shared_ptr<platform::View> sectionView;
  double maxRank1 = 0, maxRank2 = 0;

  void loadView() override;
  // The chart help page, pushed.
  void showHelp();


 protected:
  // The common set-up: title, help bar button, empty back title, the head view, a 10 x 15 footer.
  void setUp(const std::string& title, double headHeight);
  // The table reloads on the next turn of the main loop, after whatever else the answer does.
  void reloadLater();
};

// The rankings by period (goods, pages, regions): the 7, 30 and 90-day buttons, the cache-then-
// server load with the loading indicator, and an answer taken only while its period is still
// chosen.
class MZRankPeriodController : public MZRankTableController {
 public:
  static constexpr const char* kEmptyText = "暂无数据";
  static inline const platform::Color kChosen = platform::Color::rgb255(71, 180, 247);
  static inline const platform::Color kOther = platform::Color::rgb255(102, 102, 102);
  static constexpr double kPeriodBand = 36;

  std::shared_ptr<platform::Button> sevenDayBtn, thirtyDayBtn, nightyDayBtn;
  std::string filter = "week";

  void filterBtnAction(platform::Button& sender);
  static std::string periodOf(const platform::Button& button);

 protected:
  // The period buttons in the top band of the head view (across `width` from `left`), with the
  // band's hairline box.
  void buildPeriodBand(double width);
  void buildPeriodBand(double left, double width);
  // Whether a tap on the period in force loads it again.
  virtual bool reloadsSamePeriod() const { return true; }
  virtual void load() = 0;
  void colourButtons(const platform::Button& chosen);

  // The road of one load: the stored answer for the period, else the server's with the
  // indicator; an answer for a period no longer chosen is dropped.
  template <class T, class Self>
  void loadRoad(std::function<MZRankService::Task(bool, const std::string&, PLResultCompletion<MZRankAnswer<T>>)> call,
                std::function<void(Self&, T)> apply);
};

template <class T, class Self>
void MZRankPeriodController::loadRoad(
    std::function<MZRankService::Task(bool, const std::string&, PLResultCompletion<MZRankAnswer<T>>)> call,
    std::function<void(Self&, T)> apply) {
  const std::string period = filter;
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  auto current = [weak, period]() -> std::shared_ptr<Self> {
    auto self = std::dynamic_pointer_cast<Self>(weak.lock());
    if (!self) return nullptr;
    if (self->filter != period) {
      platform::logInfo("Tap changed!");
      return nullptr;
    }
    return self;
  };
  call(false, period,
       {[current, call, apply, period](platform::Result<MZRankAnswer<T>> stored) {
          auto self = current();
          if (!self) return;
          if (stored && stored->value) return apply(*self, std::move(*stored->value));
          MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
          call(true, period,
               {[current, apply](platform::Result<MZRankAnswer<T>> fresh) {
                  MZViewControllerLoader::dismiss();
                  auto self = current();
                  if (!self) return;
                  if (!fresh) return MZErrorToast::show(fresh.error(), "服务器请求错误");
                  if (fresh->value) apply(*self, std::move(*fresh->value));
                },
                "ranking"});
        },
        "ranking stored"});
}

// Goods ranked by exposure (with clicks), views (PV with UV) or sales for the period; a goods
// name opens its page.
class MZRankViewController : public MZRankPeriodController {
 public:
  static constexpr const char* kIdentifier = "rank";
  static constexpr const char* kTitle = "商品统计";
  static constexpr double kFullHead = 91;
  static inline const std::vector<std::string> kinds = {"曝光", "浏览", "销量"};
  static inline const std::vector<std::string> key1s = {"expose_pv", "pv", "goods_inbuy_pv"};
  static inline const std::vector<std::string> key2s = {"reach_pv", "uv", ""};

  std::shared_ptr<platform::SegmentedControl> kindSegment;
  std::shared_ptr<platform::Label> headerLB1, headerLB2;
  std::map<std::string, std::vector<Row>> dataDic;

  void viewDidLoad() override;
  void loadFilterRank();
  void dealData(const MZProductRankModel& model);
  void getRank();
  void rankKindChanged();
  // The rows of the measure selected now.
  const std::vector<Row>& rows() const;

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(rows().size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;
  // A row chosen as a whole does what a tap on its goods name does: the name is the row's one
  // target, and the program's screen reading offers the row, not the label inside it.
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 protected:
  bool reloadsSamePeriod() const override { return false; }
  void load() override { loadFilterRank(); }

 private:
  void sortMeasure(long index);
};

// The shop's pages ranked by page views for the period.
class MZRankBrowseController : public MZRankPeriodController {
 public:
  static constexpr const char* kIdentifier = "browseRank";
  static constexpr const char* kTitle = "页面浏览排行";

  std::vector<Row> dataArray;

  void viewDidLoad() override;
  void loadFilterRank();
  void dealData(const std::string& text);
  void getBrowseRank();

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(dataArray.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return MZRankCell::kRowHeight; }

 protected:
  void load() override { loadFilterRank(); }
};

// The visitors' provinces ranked by page views, with visitors as a second bar, for the period.
class MZRankRegionController : public MZRankPeriodController {
 public:
  static constexpr const char* kIdentifier = "regionRank";
  static constexpr const char* kTitle = "访客地域";

  std::vector<Row> regionArray;

  void viewDidLoad() override;
  void loadRank();
  void dealData(const std::string& text);
  void getRegionRank();

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(regionArray.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override {
    return MZDoubleRankCell::kRowHeight;
  }

 protected:
  void load() override { loadRank(); }
};

// The shop's traffic day by day, 20 days a page with the load-more control, each day with its
// page views and visitors against the busiest day loaded and a link to the day's page.
class MZRankFlowController : public MZRankTableController {
 public:
  static constexpr const char* kIdentifier = "flowRank";
  static constexpr const char* kTitle = "每日流量统计";
  using List = MZListBinding<Row>;
  using Loader = List::Loader;

  std::vector<Row> dataArray;

  void viewDidLoad() override;
  void loadRank();
  void getflowRank();
  const std::shared_ptr<List>& list() const { return list_; }
  const std::shared_ptr<Loader>& loader() const { return list_->loader(); }

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(dataArray.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override {
    return MZDoubleRankCell::kRowHeight;
  }

 private:
  void showDays(const std::vector<Row>& days);
  std::shared_ptr<List> list_;
};

class MZRankScreens {
 public:
  static void registerScreens();
};
