#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "customers/MZCustomerManager.h"
#include "customers/screens/MZCustomerAllTagsViewController.h"
#include "customers/screens/MZCustomerFilterTagViewController.h"
#include "customers/screens/MZCustomerSelectedTagsViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

// One customer's tags: three child screens share the manager's editing state. At the top the
// chosen names as chips with the name input after them; below them the shop's tags to pick, or,
// while a name is typed, the unchosen tags that match it. "完成" saves; leaving with a change asks
// first. The profile is handed the saved names (or those it opened with).
class MZCustomerTagsViewController : public platform::ViewController,
                                     public MZCustomerManagerDelegate,
                                     public MZCustomerSelectedTagsViewControllerDelegate,
                                     public MZCustomerAllTagsViewControllerDelegate,
                                     public MZCustomerFilterTagViewControllerDelegate {
 public:
  static constexpr const char* kDone = "完成";
  // How long the all-tags and filter views take to swap.
  static constexpr double kTransition = 0.2;
  using SelectedTagsBlock = std::function<void(const std::vector<std::string>& names)>;

  static std::shared_ptr<MZCustomerTagsViewController> initWithCustomerName(std::string customerName, std::int32_t fansId,
                                                                           std::int32_t buyerId, SelectedTagsBlock needRefresh);

  std::string customerName;
  std::int32_t fansId = 0;
  std::int32_t buyerId = 0;
  SelectedTagsBlock selectedTagsBlock;
  std::shared_ptr<MZCustomerManager> dataSourceService;
  std::shared_ptr<MZCustomerSelectedTagsViewController> selectedTagsVC;
  std::shared_ptr<MZCustomerAllTagsViewController> allTagsVC;
  std::shared_ptr<MZCustomerFilterTagViewController> filterTagsVC;
  // The children's working views: the chosen chips, the input, the shop's chips, the matches.
  std::shared_ptr<platform::View> selectedView;
  std::shared_ptr<platform::TextField> input;
  std::shared_ptr<platform::View> allView;
  std::shared_ptr<platform::TableView> filterTable;

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillDisappear(bool animated) override;
  bool navigationShouldPopOnBackButton() override;
  void finishEditingTags();

  void beginFetch() override;
  void endFetchWithResult(bool ok) override;
  void beginUpdate() override;
  void endUpdateWithResult(bool ok) override;

  void customerSelectedTagsViewDidFrameChange(MZCustomerSelectedTagsViewController& view, platform::Rect from, platform::Rect to) override;
  void customerSelectedTagsViewTextFieldDidEndChangingWithString(MZCustomerSelectedTagsViewController& view, const std::string& text) override;
  void customerSelectedTagsViewDidModifyUserTag() override;
  void customerAllTagsViewWillBeginDragging(platform::ScrollView& scrollView) override;
  void customerAllTagsViewDidModifyUserTag() override;
  void customerFilterTagViewWillBeginDragging(platform::TableView& table) override;
  void customerFilterTagViewDidModifyUserTag() override;

 private:
  void showAllTagsView();
  void pop();
  bool leaving_ = false;
};
