#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brochures/MZBrochureModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// Shown once a new brochure was saved: eight share buttons, a row that opens the preview, and
// "关闭" back to the brochure list (or out of the whole navigation when there is none).
class MZCreateBrochureSuccessViewController : public platform::ViewController,
                                              public platform::TableViewDataSource,
                                              public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "CreateBrochureSuccess";
  static constexpr const char* kIdentifier = "createBrochureSuccessVC";
  static constexpr double kButtonWidth = 66;
  static constexpr double kButtonHeight = 79;

  std::shared_ptr<MZBrochureModel> brochure;
  std::shared_ptr<platform::TableView> tableView;
  std::vector<std::string> titleArray;

  // The frame of share button `index` on a view `width` wide: four a row, equal gaps between,
  // three quarters of a gap at both sides, rows 99 apart.
  static platform::Rect shareButtonFrame(double width, int index);

  void viewDidLoad() override;
  void initShareViewUI(platform::View& container);
  void shareBrochure(long tag);
  void shareBrochureWithShortUrl(const std::string& link);
  void previewBrochure();
  void dismissViewController();

  long numberOfSections(platform::TableView&) override { return 2; }
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override {
    return indexPath.section == 0 ? 283 : 44;
  }
  std::optional<double> heightForHeader(platform::TableView&, long section) override { return section == 0 ? 0 : 0.5; }
  std::optional<double> heightForFooter(platform::TableView&, long) override { return 0; }
  void didSelectRow(platform::TableView&, platform::IndexPath) override;

 private:
  std::shared_ptr<MZCreateBrochureSuccessViewController> self();
};
