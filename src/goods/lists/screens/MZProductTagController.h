#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/lists/MZTagModel.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/MZAlertView.h"
#include "ui/MZListBinding.h"

// The host of the group pull-down.
class ChooseTagProtocol {
 public:
  virtual ~ChooseTagProtocol() = default;
  virtual void didChooseTag(const MZTagModel& tag) = 0;
  // `tag` already carries its new name.
  virtual void didEditTag(const MZTagModel& tag) = 0;
  virtual void didDeleteTag(const MZTagModel& tag) = 0;
  // A tap outside the list: the host closes the pull-down.
  virtual void cancelChoise() = 0;
};

// How the pull-down orders and pages the shop's groups: the latest-goods and hidden-in-list
// system groups first, then the custom groups newest first. Pure.
struct MZTagPullDownPages {
  // More pages are offered while a page held more than this many groups (system ones included).
  static constexpr std::size_t kMoreThreshold = 18;

  struct Split {
    std::optional<MZTagModel> latest;
    std::optional<MZTagModel> hidden;  // with its hint
    std::vector<MZTagModel> custom;
  };
  static bool isLatestName(const std::string& name);
  // A newest-first page: the last system group of each name wins; other system groups go.
  static Split split(const std::vector<MZTagModel>& page);
  // An oldest-first page supplies the two system groups in front of `custom`.
  static Split fromOldestFirst(const std::vector<MZTagModel>& page, std::vector<MZTagModel> custom);
  static std::vector<MZTagModel> arranged(const Split& split);
  // `shown` with the custom groups of a further page that it does not hold yet.
  static std::vector<MZTagModel> appendPage(std::vector<MZTagModel> shown, const std::vector<MZTagModel>& page);
  static bool sameTags(const std::vector<MZTagModel>& a, const std::vector<MZTagModel>& b);
  static bool hasMore(std::size_t pageCount) { return pageCount > kMoreThreshold; }
};

// The goods group pull-down: choose a group as the filter of the host's list; with goods rights,
// rename or delete a custom group by swiping its row. The dialogs and requests hold the group's
// id, never its row, so a reload in between cannot make them act on another group.
class MZProductTagController : public platform::ViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public platform::AlertViewDelegate,
                               public platform::TextFieldDelegate,
                               public platform::GestureRecognizerDelegate {
 public:
  static constexpr const char* kCellIdentifier = "CustomProductCategoryCell";
  static constexpr const char* kCheckPicture = "group_check.png";
  static constexpr long kRenameDialog = 10;
  static constexpr long kDeleteDialog = 11;
  static constexpr long kAddDialog = 12;
  static constexpr std::size_t kNameLimit = 50;
  static constexpr double kRowHeight = 44;
  static constexpr double kRowWithHintHeight = 60;

  static std::shared_ptr<MZProductTagController> make(std::weak_ptr<ChooseTagProtocol> delegate);
  explicit MZProductTagController(std::weak_ptr<ChooseTagProtocol> delegate);

  // Shared with the host, which reads the changes made here.
  std::shared_ptr<std::vector<MZTagModel>> tagArray = std::make_shared<std::vector<MZTagModel>>();
  std::optional<MZTagModel> selectedTag;
  bool bUseCacheData = false;

  // The page the next pull of the footer asks for.
  std::size_t tagsPage() const { return list_ ? list_->loader()->page() + 1 : 1; }
  bool disabledSwipe() const { return disabledSwipe_; }
  double maxTableHeight() const;
  double getTableViewHeight() const;
  std::shared_ptr<platform::TableView> tagsTableView;
  // The dimmed area under the list, from its bottom down; a tap on it closes the pull-down.
  std::shared_ptr<platform::View> bgView;
  static constexpr const char* kShadeLabel = "关闭";
  // Lays the dimmed area from `top` (the list's bottom) to `bottom`.
  void placeShade(double top, double bottom);

  void tryLoadFirstPageTags();
  void tryLoadMoreTags();
  // The add dialog (no screen opens it yet) and its request.
  void showAddDialog();
  void tryAddTag(const std::string& name);
  void removeCategoryView();

  void loadView() override;
  void viewDidLoad() override;

  long numberOfRows(platform::TableView&, long) override { return static_cast<long>(tagArray->size()); }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  bool canEditRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  void alertViewClickedButtonAtIndex(platform::AlertView& alert, long index) override;
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer, platform::View& touched) override;

 private:
  void showRenameDialog(const MZTagModel& tag);
  void showDeleteDialog(const MZTagModel& tag);
  // The row of the group with this id, if it is still listed.
  std::optional<std::size_t> rowOf(std::int64_t id) const;
  // Why a typed name is refused, if it is.
  std::optional<std::string> refusal(const std::string& trimmed) const;
  void tryUpdateTag(std::int64_t id, const std::string& name);
  void tryDeleteTag(std::int64_t id);
  using List = MZListBinding<MZTagModel>;
  List::Source tagSource();
  // The rows of a page the list took: the host's shared copy follows, and page 1 is stored.
  void showTags(const std::vector<MZTagModel>& tags);
  // After a rename, delete or add changed the shared copy: the list pages on from it.
  void syncList();
  void resetTableHeight();
  void showBusy();
  void hideBusy();
  void chooseLatestWhenNone(const std::optional<MZTagModel>& latest);

  std::weak_ptr<ChooseTagProtocol> tagDelegate_;
  bool disabledSwipe_ = true;
  // The group the open rename or delete dialog is about.
  std::optional<std::int64_t> dialogTagId_;
  std::shared_ptr<MZAlertView> dialog_;
  std::shared_ptr<platform::GestureRecognizer> tapGesture_;
  std::shared_ptr<List> list_;
};
