/*
 * Declares the all-tags chip view and the delegate through which its owner hears of drags and of
 * changed tags. The owner makes it with initWithFrame(), sets the manager and the delegate, and
 * calls reloadAllData() after loading and whenever the tags or the selection change elsewhere.
 */
#pragma once

#include <memory>
#include <vector>

#include "customers/MZCustomerManager.h"
#include "customers/screens/MZCustomerTagButtonCell.h"
#include "customers/screens/MZCustomerTagsFlowLayout.h"
#include "customers/screens/MZCustomerTagsHeaderView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

class MZCustomerAllTagsViewControllerDelegate {
 public:
  virtual ~MZCustomerAllTagsViewControllerDelegate() = default;
  virtual void customerAllTagsViewWillBeginDragging(platform::ScrollView& scrollView) = 0;
  // Sent after the manager has been updated, so the receiver can read the new selection from it.
  virtual void customerAllTagsViewDidModifyUserTag() = 0;
};

// All the shop's tags as chips under a header; a tap chooses or un-chooses a tag for the customer.
class MZCustomerAllTagsViewController : public platform::ViewController,
                                        public MZCustomerTagsFlowLayoutDelegate,
                                        public platform::ScrollViewDelegate {
 public:
  static std::shared_ptr<MZCustomerAllTagsViewController> initWithFrame(platform::Rect frame);

  // Weak, so an owner that also holds this controller forms no cycle.
  std::weak_ptr<MZCustomerAllTagsViewControllerDelegate> delegate;
  platform::Rect frame;
  std::shared_ptr<platform::ScrollView> allTagsView;
  std::shared_ptr<MZCustomerTagsHeaderView> headerView;
  std::shared_ptr<MZCustomerManager> dataSourceService;
  MZCustomerTagsFlowLayout layout;

  void setDataSource(std::shared_ptr<MZCustomerManager> manager) { dataSourceService = std::move(manager); }
  void reloadAllData();
  void resizeFrameTo(platform::Rect rect);
  std::vector<std::shared_ptr<MZCustomerTagButtonCell>> chips() const { return chips_; }

  void viewDidLoad() override;
  double widthForItemAtIndex(std::size_t index) override;
  void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;

 private:
  void tapChip(std::size_t index);
  // Chip i stands for tag i of the last reload; tapChip() relies on that order.
  std::vector<std::shared_ptr<MZCustomerTagButtonCell>> chips_;
};
