#pragma once

#include <memory>
#include <vector>

#include "goods/SKUGroupModel.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "ui/CustomTextImageButton.h"

// The SKU screen's drop-down chooser: the values of one specification dimension under a bar of all
// dimensions. Choosing a value, tapping the open dimension again or tapping outside hands the
// dimensions back to the delegate, which closes the chooser.
class SKUGroupProtocol {
 public:
  virtual ~SKUGroupProtocol() = default;
  virtual void didSetSKUGroup(const std::vector<std::shared_ptr<SKUGroupModel>>& groups) = 0;
};

class SKUGroupController : public platform::ViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public platform::GestureRecognizerDelegate {
 public:
  static constexpr double kRowHeight = 45;
  static constexpr double kBarTop = 64;
  static constexpr double kListTop = 109;
  static constexpr long kUnderlineTagOffset = 11;

  static std::shared_ptr<SKUGroupController> initWithDelegate(const std::shared_ptr<SKUGroupProtocol>& delegate);

  std::weak_ptr<SKUGroupProtocol> skuDelegate;
  std::vector<std::shared_ptr<SKUGroupModel>> skuGroupArray;
  long indexOfGroup = 0;
  std::shared_ptr<platform::TableView> skuTableView;
  std::shared_ptr<platform::View> bgView;
  std::shared_ptr<platform::View> groupView;
  std::shared_ptr<platform::TapGestureRecognizer> tapGesture;

  void viewDidLoad() override;
  void initializeGroupTable();
  void addHeaderView();
  void switchGroup(CustomTextImageButton& button);
  double getTableViewHeight();
  void removeCategoryView();

  // The title rule of a filter button, shared with the SKU screen's bar.
  static void titleButton(CustomTextImageButton& button, const SKUGroupModel& group);
  static std::shared_ptr<CustomTextImageButton> filterButton(platform::Rect frame, long tag);

  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
  bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, platform::View& touched) override;

 private:
  const std::shared_ptr<SKUGroupModel>& openGroup() const;
  void markOpen();
  std::vector<std::shared_ptr<CustomTextImageButton>> buttons_;
};
