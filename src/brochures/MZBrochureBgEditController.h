#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "brochures/MZBrochureBackgroundModel.h"
#include "brochures/MZBrochureHeadViews.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// Picks a brochure's head style and types its three titles over a live preview. While the head is
// a fresh sample (isDefault), switching styles gives the new style's sample texts; once a title was
// typed, switching keeps the typed texts. Titles stop at 12 characters.
class MZBrochureBgEditController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate,
                                   public platform::TextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "BrochureBackground";
  static constexpr const char* kIdentifier = "brochureBackgroundVC";
  static constexpr std::size_t kTitleLimit = 12;

  std::optional<MZBrochureBackgroundModel> backgroundModel;  // given by the opener, or made at load
  std::optional<std::string> defaultTitle;
  std::function<void(const MZBrochureBackgroundModel&)> confirmBlock;
  bool isDefault = false;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<MZBrochureHeadImageView> selectedHeadImageView;
  std::shared_ptr<MZBrochureHeadPreviewView> previewImageView;
  std::shared_ptr<platform::TextField> titleField, subTitleField, thirdTitleField;
  std::shared_ptr<platform::ScrollView> thumbnailStrip;

  // The model the screen edits (shared with the preview).
  const MZBrochureBackgroundModel& head() const { return *model_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void chooseStyle(MZBrochureHeadImageView& thumbnail);
  void reloadTextFieldPlaceHolder();
  void textFieldDidChanged(platform::TextField& field);
  void saveBrochureBackground();
  void backAction();
  bool textFieldShouldReturn(platform::TextField& field) override;
  // The keyboard's height becomes the table's bottom inset (content and indicators) while it shows,
  // so the last title field can be scrolled above it.
  void keyboardWillShow(const platform::Notification& note);
  void keyboardWillHide(const platform::Notification& note);

  long numberOfSections(platform::TableView&) override { return 2; }
  // The strip and the preview; the first section's heading says what the strip is for.
  long numberOfRows(platform::TableView&, long section) override { return section == 0 ? 2 : 3; }
  std::optional<std::string> titleForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override { return section == 0 ? 44 : 20; }
  std::optional<double> heightForFooter(platform::TableView&, long section) override { return section == 0 ? 0.1 : 20; }

 private:
  std::shared_ptr<MZBrochureBgEditController> self();
  void fillStrip(double width);
  std::shared_ptr<MZBrochureBackgroundModel> model_;
  void setBottomInset(double bottom, double duration);
  platform::ObserverToken textObserver_, keyboardShow_, keyboardHide_;
};
