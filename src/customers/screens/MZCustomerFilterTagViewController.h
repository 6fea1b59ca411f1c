#pragma once

#include <memory>
#include <string>

#include "customers/MZCustomerManager.h"
#include "customers/screens/MZCustomerTagLabel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// One shop tag matching the typed text; the first match, ignoring case, in the accent colour.
class MZCustomerFilterTagTableViewCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "MZCustomerFilterTagTableViewCell";
  explicit MZCustomerFilterTagTableViewCell(std::string reuseIdentifier = kIdentifier);
  std::shared_ptr<MZCustomerTagLabel> filterTagLbl;
  void setContentWithTagName(const std::string& name, const std::string& searchText);
  // The name with the first occurrence of `searchText` (ignoring case) coloured; unmarked when the
  // text does not occur in that sense.
  static platform::AttributedText markedName(const std::string& name, const std::string& searchText);
};

class MZCustomerFilterTagViewControllerDelegate {
 public:
  virtual ~MZCustomerFilterTagViewControllerDelegate() = default;
  virtual void customerFilterTagViewWillBeginDragging(platform::TableView& table) = 0;
  virtual void customerFilterTagViewDidModifyUserTag() = 0;
};

// While a name is typed, the shop's unchosen tags that match it, in place of the all-tags view; a
// tap picks the tag. The rows are read from the manager's filter result at every query.
class MZCustomerFilterTagViewController : public platform::ViewController,
                                          public platform::TableViewDataSource,
                                          public platform::TableViewDelegate {
 public:
  static std::shared_ptr<MZCustomerFilterTagViewController> initWithFrame(platform::Rect frame);

  platform::Rect frame;
  std::weak_ptr<MZCustomerFilterTagViewControllerDelegate> delegate;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<MZCustomerManager> dataSourceService;
  std::string searchContent;

  void setDataSource(std::shared_ptr<MZCustomerManager> manager) { dataSourceService = std::move(manager); }
  // Keeps the text and reloads on the next turn of the main loop.
  void reloadAllDataWithSearchText(const std::string& text);
  void resizeFrameTo(platform::Rect rect);

  void viewDidLoad() override;
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath at) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44.0; }
  void didSelectRow(platform::TableView& table, platform::IndexPath at) override;
  void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;
};
