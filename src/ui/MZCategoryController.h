#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

// The host of the category chooser.
class ListCategoryProtocol {
 public:
  virtual ~ListCategoryProtocol() = default;
  virtual void didSelectCategory(const std::string& category) = 0;
  virtual void cancelChoise() = 0;
};

// A drop-down list of category titles under the navigation bar over a dimmed screen; the current
// one is marked in red. It lays itself out and answers taps; the host animates and removes it.
// Its view starts below the bar, so the bar's buttons (back, the title that opens the list) are
// still touched as drawn; a tap on the dimmed screen closes it.
class MZCategoryController : public platform::ViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public platform::GestureRecognizerDelegate {
 public:
  static constexpr double kRowHeight = 48;
  // Where the view starts in its host: the navigation bar's bottom.
  static constexpr double kTop = 64;
  static constexpr long kTitleLabelTag = 2;
  static constexpr const char* kCellIdentifier = "CustomChartCategoryCell";

  MZCategoryController(std::vector<std::string> categories, std::weak_ptr<ListCategoryProtocol> host);
  ~MZCategoryController() override;
  static std::shared_ptr<MZCategoryController> init(const std::vector<std::string>& categories,
                                                    std::weak_ptr<ListCategoryProtocol> host);

  // The list's full height; not capped by the screen.
  float getTableViewHeight();
  std::int32_t maxTableHeight() const { return maxTableHeight_; }
  const std::vector<std::string>& categoryArray() const { return categoryArray_; }
  const std::string& selectedCategory() const { return selectedCategory_; }
  void setSelectedCategory(std::string category) { selectedCategory_ = std::move(category); }
  std::shared_ptr<ListCategoryProtocol> categoryDelegate() const { return categoryDelegate_.lock(); }
  void removeCategoryView();
  // Lays the view over `host` below its navigation bar.
  void layBelowBar(platform::View& host);

  std::shared_ptr<platform::TableView> categoryTableView() const { return categoryTableView_; }
  std::shared_ptr<platform::View> containerView() const { return containerView_; }
  std::shared_ptr<platform::View> bgView() const { return bgView_; }
  std::shared_ptr<platform::TapGestureRecognizer> tapGesture() const { return tapGesture_; }

  void viewDidLoad() override;

  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
  void willDisplayCell(platform::TableView&, platform::TableViewCell&, platform::IndexPath) override;
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, platform::View& touched) override;

 private:
  void initializeGroupTable();

  std::vector<std::string> categoryArray_;
  std::string selectedCategory_;
  std::weak_ptr<ListCategoryProtocol> categoryDelegate_;
  std::shared_ptr<platform::View> containerView_;
  std::shared_ptr<platform::TableView> categoryTableView_;
  std::shared_ptr<platform::View> bgView_;
  std::shared_ptr<platform::TapGestureRecognizer> tapGesture_;
  std::int32_t maxTableHeight_ = 0;
};
