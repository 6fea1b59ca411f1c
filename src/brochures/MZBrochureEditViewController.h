#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brochures/MZBrochureModel.h"
#include "goods/lists/MZProductModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// Creates a brochure, or changes or deletes one: four rows (name, head, goods template, goods), a
// save button and, when editing, a delete button. The rows' screens write into a working copy; the
// opener's brochure takes the saved values only after a successful save, so leaving without
// saving leaves it as it was.
class MZBrochureEditViewController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
 public:
  static constexpr const char* kDefaultError = "服务器请求错误";

  // The opener's brochure; the screen edits a copy of it.
  void setModel(const std::shared_ptr<MZBrochureModel>& brochure);
  std::shared_ptr<MZBrochureModel> model;   // the working copy
  std::shared_ptr<MZBrochureModel> opened;  // the opener's object, written after a save
  bool addNewBrochure = false;
  std::vector<MZProductModel> productModelArray;  // goods chosen in the chooser on this visit

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::Button> saveButton, deleteButton;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  std::string brochureBgName() const;
  static std::string backgroundName(std::int64_t background);
  bool checkParam();
  void checkProductNumbers();
  void saveBtnAction();
  void deleteBtnAction();
  void backAction();

  void openName();
  void openBackground();
  void openTemplate();
  void openGoods();
  // The title and value a row shows.
  std::pair<std::string, std::string> rowTexts(platform::IndexPath indexPath) const;

  long numberOfSections(platform::TableView&) override { return 2; }
  long numberOfRows(platform::TableView&, long) override { return 2; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 45; }
  std::optional<double> heightForHeader(platform::TableView&, long section) override { return section == 0 ? 0.0001 : 20; }
  std::optional<double> heightForFooter(platform::TableView&, long section) override { return section == 0 ? 0.0001 : 30; }
  void didSelectRow(platform::TableView&, platform::IndexPath) override;

 private:
  std::shared_ptr<MZBrochureEditViewController> self();
  void saved(const MZBrochureModel& brochure);
  void deleted();
};
