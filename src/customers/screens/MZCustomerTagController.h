#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "customers/MZCustomerTagModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/ArrayDataSource.h"
#include "ui/MZListBinding.h"

// The shop's customer tags with the number of customers carrying each. A tap opens the tag in the
// editor; the editor's delete takes the row out at once, its save reloads the list.
class MZCustomerTagController : public platform::ViewController, public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "CustomerTag";
  static constexpr const char* kIdentifier = "tag";
  static constexpr const char* kCellIdentifier = "customerTagCell";
  static constexpr const char* kTitle = "标签管理";
  static constexpr long kNameTag = 100;
  static constexpr long kCountTag = 101;

  using Tag = std::shared_ptr<MZCustomerTagModel>;
  using List = MZListBinding<Tag>;

  // The list and the editor, under the storyboard "CustomerTag".
  static void registerScreens();

  std::shared_ptr<platform::TableView> tableView;
  // Pulled, the list is asked again; it ends when the answer is in.
  std::shared_ptr<ArrayDataSource<Tag>> dataSource;

  void viewDidLoad() override;
  void loadTags();
  void createTag();
  // The binding of the list, for what it knows (its state, its last page).
  const std::shared_ptr<List>& list() const { return list_; }
  const std::vector<Tag>& rows() const { return dataSource->getListItems(); }

  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void showRows(const std::vector<Tag>& tags);
  void openEditor(const Tag& tag);
  void removeRow(const Tag& tag);

  std::shared_ptr<List> list_;
};
