#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "customers/MZCustomerTagModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// One customer tag: created (no tag set), or shown, changed and deleted, with its auto-tag
// conditions. An existing tag is read-only to customer service (admin level 0). The opener hears
// of a save through `backReloadBlock` and of a delete through `deleteBlock`.
class MZCreateTagController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public platform::TextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "CustomerTag";
  static constexpr const char* kIdentifier = "createTag";
  static constexpr const char* kConditionsHeader = "自动打标签条件";
  static constexpr const char* kEmptyName = "标签名称不能为空";
  static constexpr const char* kUnsaved = "您的修改还未保存，返回后将会丢失";
  // The customers carrying a tag are listed by the member-card screens, which are built above the
  // customer screens; installed at start-up.
  using TagMembersScreen = std::function<std::shared_ptr<platform::ViewController>(std::int32_t tagId, const std::string& name)>;
  static void setTagMembersScreen(TagMembersScreen maker);

  std::shared_ptr<MZCustomerTagModel> currTag;
  std::function<void()> backReloadBlock;
  std::function<void()> deleteBlock;
  // The member count's trailing space: 15 once the row has no arrow.
  double tailSpaceConstraint = 0;
  std::shared_ptr<platform::TextField> tagNameTF;
  std::shared_ptr<platform::TextField> dealNumTF;
  std::shared_ptr<platform::TextField> buyMoneyTF;
  std::shared_ptr<platform::TextField> integralReachTF;
  std::shared_ptr<platform::Label> memberLabel;
  std::shared_ptr<platform::Button> saveBtn;
  std::shared_ptr<platform::TableView> tableView;
  MZCustomerTagModel theNewTag;

  void setCurrTag(std::shared_ptr<MZCustomerTagModel> tag) { currTag = std::move(tag); }
  void setBackReloadBlock(std::function<void()> block) { backReloadBlock = std::move(block); }
  void setDeleteBlock(std::function<void()> block) { deleteBlock = std::move(block); }

  void viewDidLoad() override;
  void saveData();
  void deleteTag();
  void backAction();
  // The model the fields hold now; also kept as theNewTag.
  MZCustomerTagModel getNewTag();
  // Whether the name is blank.
  bool checkEmpty() const;
  void hideKeyBoard();
  // An existing tag shown to customer service.
  bool isReadOnly() const;
  // Whether the fields differ from the tag shown (or from a new tag's defaults).
  bool hasChanges();

  // --- table
  long numberOfSections(platform::TableView&) override { return currTag ? 3 : 2; }
  long numberOfRows(platform::TableView&, long section) override { return section == 1 ? 3 : 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  std::optional<double> heightForHeader(platform::TableView&, long section) override { return section == 1 ? 30 : 0; }
  std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;

  // --- the three condition fields take amounts with two fraction digits
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range, const std::string& replacement) override;

 private:
  void fillFields();
  void sendDelete();
  void leave();
};
