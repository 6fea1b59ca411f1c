#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/MZChatAdmin.h"
#include "chat/screens/AdminPartitionHelper.h"
#include "chat/screens/ChatTextField.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// Chooses admins of the shop to invite into a reception: all admins in alphabetical sections,
// searchable by the sound of their names, those already in reception greyed; the chosen ones
// gather as small avatars in a strip left of the search field.
class MZChatAdminController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public platform::TextFieldDelegate,
                              public ChatTextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "ChatAdmin";
  // The navigation screen whose first screen is the picker.
  static constexpr const char* kNavigationIdentifier = "chatadminnv";
  static constexpr const char* kIdentifier = "chatadmin";
  static constexpr long kStripTagBase = 3322;
  static constexpr double kAvatarSize = 36;
  static constexpr double kAvatarStep = 48;
  static constexpr double kFieldLeast = 72;
  static constexpr const char* kDone = "确定";

  // Registers the picker and its navigation screen.
  static void registerScreens();

  // --- set by the opener
  std::vector<MZChatAdmin> joinedAdminArray;
  std::function<void(const std::vector<MZChatAdmin>&)> finishBlock;

  // --- state
  std::vector<MZChatAdmin> allAdminArray;
  std::vector<MZChatAdmin> filteredAdminArray;
  std::vector<std::vector<MZChatAdmin>> filteredArray;
  std::vector<std::string> sectionTitles;
  std::vector<std::string> sectionIndexTitles;
  std::vector<MZChatAdmin> selectedArray;
  std::int32_t imageState = 0;
  std::shared_ptr<const AdminPartitionHelper> collation;

  std::shared_ptr<platform::TableView> adminTable;
  std::shared_ptr<platform::View> scrollHostView;
  std::shared_ptr<platform::ScrollView> adminScrollView;
  std::shared_ptr<ChatTextField> searchTextField;
  std::shared_ptr<platform::Button> doneButton;
  std::shared_ptr<platform::BarButtonItem> doneBarButton;

  // Where the strip and the search field go for a strip content width `c` on a screen `width`
  // wide, the strip starting at `stripX`.
  struct StripLayout {
    double stripWidth = 0;
    double offsetX = 0;
    double fieldX = 0;
    double fieldWidth = 0;
  };
  static StripLayout stripLayout(double width, double stripX, double contentWidth);

  // The sections of `admins` with the empty ones left out, as the table shows them.
  struct Sections {
    std::vector<std::vector<MZChatAdmin>> sections;
    std::vector<std::string> titles;
    std::vector<std::string> indexTitles;
  };
  static Sections sectionsOf(const AdminPartitionHelper& collation, const std::vector<MZChatAdmin>& admins);
  // The admins whose phonetic contains the search text's, ignoring case, marks and surrounding
  // blanks; all of them for an empty text.
  static std::vector<MZChatAdmin> matching(const std::vector<MZChatAdmin>& admins, const std::string& text);

  void viewDidLoad() override;
  void showAdminList();
  // Regroups every admin (the search ignored) away from the main thread; the latest build wins.
  void buildDataStructure();
  void filterSearchText(const std::string& text);
  bool hasJoinedInChat(std::int32_t adminId) const;
  bool isSelected(std::int32_t adminId) const;
  void selectAdmin(const MZChatAdmin& admin);
  void deselectAdmin(const MZChatAdmin& admin);
  void addAdminToScroll(const MZChatAdmin& admin);
  void removeAdminFromScroll(const MZChatAdmin& admin);
  void removeAdminFromScrollWithId(std::int32_t adminId);
  void scrollViewButtonTapped(platform::Button& button);
  void textFieldDidChange(const std::string& text);
  void textFieldDidDelete() override;
  void doneAction();
  void dismissViewController();
  // The admin of a row of the table.
  const MZChatAdmin* adminAt(platform::IndexPath path) const;

  // --- table
  long numberOfSections(platform::TableView&) override;
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath path) override;
  void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;

  // --- search field
  void textFieldDidBeginEditing(platform::TextField&) override;
  void textFieldDidEndEditing(platform::TextField&) override;
  bool textFieldShouldReturn(platform::TextField&) override;

 private:
  void publish(Sections sections);
  void relayoutStrip();
  void updateDoneButton();
  std::shared_ptr<platform::View> searchIcon_;
  std::uint64_t generation_ = 0;
  bool serverAnswered_ = false;
};
