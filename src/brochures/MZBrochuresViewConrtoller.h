#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "brochures/MZBrochureModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"

// The shop's brochures, read again from page 1 on every appearance, 20 a page, with a bottom load
// more, an empty text, an add button and edit, preview and share on every row.
class MZBrochuresViewConrtoller : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "MZBrochureList";
  static constexpr const char* kIdentifier = "brochureVC";
  static constexpr const char* kEditorIdentifier = "EditBrochureVC";
  static constexpr const char* kTitle = "宣传册";
  static constexpr const char* kEmptyResource = "BrochureEmptyContent.html";
  using Brochure = std::shared_ptr<MZBrochureModel>;
  using List = MZListBinding<Brochure>;

  // Every screen of the brochures.
  static void registerScreens();
  // The empty text: the page's text with its paragraphs, or "" when the page cannot be read.
  static std::string emptyText();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void loadBrochuresData();
  void loadMoreBrochure();
  void checkEmpty();
  void gotoAddBrochureVC();
  void gotoEditWithBrochure(const Brochure& brochure);
  void gotoPreviewWithBrochure(const Brochure& brochure);
  void shareBrochureWithBrochure(const Brochure& brochure);

  // The brochures loaded so far (the list's items); the table shows `shown`, emptied on each appearance.
  const std::vector<Brochure>& brochureList() const { return list->items(); }
  std::vector<Brochure> shown;

  std::shared_ptr<platform::TableView> tableview;
  std::shared_ptr<platform::Button> addBrochureBtn;
  std::shared_ptr<platform::TextView> emptyView;
  std::shared_ptr<List> list;

  // --- table
  long numberOfSections(platform::TableView&) override { return static_cast<long>(shown.size()); }
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 120; }
  std::optional<double> heightForHeader(platform::TableView&, long) override { return 0; }
  std::optional<double> heightForFooter(platform::TableView&, long) override { return 20; }
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long) override;

 private:
  std::shared_ptr<MZBrochuresViewConrtoller> self();
  void showBrochures(const std::vector<Brochure>& brochures);
};
