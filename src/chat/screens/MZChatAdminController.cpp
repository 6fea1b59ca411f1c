/*
 * Lets the user pick staff to invite to a chat from a sectioned, searchable table, with the chosen
 * ones shown as avatars in a strip beside the search field. Loading fills allAdminArray from the
 * local store and then from the server; grouping or a search turns it into sections, and publish
 * hands those to the table. selectedArray holds the choice in strip order, and the strip, the done
 * button and the row marks are brought in line after it changes. A generation counter lets the
 * newest build or search win over grouping still running in the background.
 */
#include "chat/screens/MZChatAdminController.h"

#include <algorithm>
#include <cmath>

#include <unicode/unistr.h>

#include "chat/ChatAdmin.h"
#include "chat/CoreDataManagerChatAdmin.h"
#include "chat/MZChatService.h"
#include "chat/screens/MZChatAdminInfoCell.h"
#include "platform/ui/Accessibility.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

using Self = MZChatAdminController;

constexpr double kFieldHeight = 44;
constexpr double kBarHeight = 56;

// The grouping runs here, one build after another, away from the main thread.
platform::DispatchQueue& groupingQueue() {
  static platform::DispatchQueue queue("chat.admin.sections");
  return queue;
}

// White space at both ends taken off, the ideographic space of a Chinese keyboard included.
std::string trimmed(const std::string& text) {
  auto value = icu::UnicodeString::fromUTF8(text);
  value.trim();
  std::string out;
  value.toUTF8String(out);
  return out;
}

// Folding removes case differences, so matching can compare the typed letters with the phonetic
// text by a plain substring search.
icu::UnicodeString folded(const std::string& text) {
  auto value = icu::UnicodeString::fromUTF8(text);
  value.foldCase();
  return value;
}

double screenWidth() { return platform::Screen::main().applicationFrame().width(); }

}  // namespace

void MZChatAdminController::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<MZChatAdminController>(); });
  // The second identifier yields the same screen already wrapped in a navigation controller, which
  // gives its title and bar buttons a bar to appear in.
  registry.registerScreen(kStoryboard, kNavigationIdentifier,
                          [] { return platform::NavigationController::make(std::make_shared<MZChatAdminController>()); });
}

// Divides the bar between avatars and search field. While at least kFieldLeast remains, the strip
// is as wide as its content and the field follows it: content 100 at stripX 12 puts the field at
// 112. Otherwise the strip stops growing and scrolls by contentWidth - stripWidth, which brings
// its end, the latest choice, into view.
MZChatAdminController::StripLayout MZChatAdminController::stripLayout(double width, double stripX, double contentWidth) {
  StripLayout out;
  if (width - contentWidth < kFieldLeast) {
    out.stripWidth = width - kFieldLeast;
    out.offsetX = contentWidth - width + kFieldLeast;
    out.fieldX = width - 60;
    out.fieldWidth = kFieldLeast;
  } else {
    out.stripWidth = contentWidth;
    out.offsetX = 0;
    out.fieldX = stripX + contentWidth;
    out.fieldWidth = width - contentWidth;
  }
  return out;
}

// Groups the staff and drops sections without members. The three lists are edited in step because
// the table looks up rows and header titles by the same section number.
MZChatAdminController::Sections MZChatAdminController::sectionsOf(const AdminPartitionHelper& collation,
                                                                  const std::vector<MZChatAdmin>& admins) {
  Sections out;
  out.sections = collation.partitionAdmins(admins);
  out.titles = collation.sectionTitles();
  out.indexTitles = collation.sectionIndexTitles();
  // The index advances only past a section that is kept; after an erase the next section has moved
  // into position i and must be examined too.
  for (std::size_t i = 0; i < out.sections.size();) {
    if (!out.sections[i].empty()) {
      ++i;
      continue;
    }
    out.sections.erase(out.sections.begin() + static_cast<long>(i));
    out.titles.erase(out.titles.begin() + static_cast<long>(i));
    // The index titles carry one extra entry in front, so section i belongs to entry i + 1:
    // dropping section 0 removes entry 1 and leaves entry 0 in place. A collation without that
    // extra entry would break this erase.
    out.indexTitles.erase(out.indexTitles.begin() + static_cast<long>(i) + 1);
  }
  return out;
}

// Finds staff whose phonetic text contains the search anywhere, not just at its start, and keeps
// their order. Blank input returns the full list.
std::vector<MZChatAdmin> MZChatAdminController::matching(const std::vector<MZChatAdmin>& admins, const std::string& text) {
  const auto search = trimmed(text);
  if (search.empty()) return admins;
  // The search goes through latinLettersOf before it is compared, so it is matched in the same
  // Latin form as phonetic(), whichever script was typed.
  const auto key = folded(MZChatAdmin::latinLettersOf(search));
  std::vector<MZChatAdmin> out;
  for (const auto& admin : admins) {
    if (folded(admin.phonetic()).indexOf(key) >= 0) out.push_back(admin);
  }
  return out;
}

void MZChatAdminController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // The strip of chosen staff and the search field are laid from the navigation bar's bottom down:
  // the navigation lays the view there, not under the bar.
  setExtendsUnderTopBars(false);
  setTitle("邀请客服");
  // A collation set before the view loads is kept. One must exist before the list requests below,
  // since their answers lead to sectionsOf, which dereferences it.
  if (!collation) collation = std::make_shared<const AdminPartitionHelper>(platform::Application::shared().preferredLanguage());
  auto self = std::static_pointer_cast<Self>(shared_from_this());
  // The callbacks hold the screen weakly: the screen owns the controls that store them, so a
  // strong capture would keep both alive in a cycle, and an answer may also arrive after the
  // screen has closed.
  std::weak_ptr<Self> weak = self;
  const double width = screenWidth();
  view()->setBackgroundColor(platform::Color::whiteColor());

  adminTable = std::make_shared<platform::TableView>(platform::Rect(0, kBarHeight, width, view()->bounds().height() - kBarHeight));
  adminTable->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  adminTable->setBackgroundColor(platform::Color::rgb255(249, 249, 249));
  adminTable->setSeparatorColor(platform::Color::rgb255(217, 217, 217));
  adminTable->registerCell(MZChatAdminInfoCell::kIdentifier,
                           [](const std::string& identifier) { return std::make_shared<MZChatAdminInfoCell>(identifier); });
  adminTable->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
  adminTable->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  view()->addSubview(adminTable);

  scrollHostView = std::make_shared<platform::View>(platform::Rect(0, 0, width, kBarHeight));
  scrollHostView->setBackgroundColor(platform::Color::whiteColor());
  scrollHostView->layer().setShadowColor(platform::Color::darkGray());
  scrollHostView->layer().setShadowOffset(platform::Size(0, 0.9));
  scrollHostView->layer().setShadowOpacity(0.3);
  scrollHostView->layer().setShadowRadius(0.6);
  view()->addSubview(scrollHostView);

  // The strip starts with no width and no content; relayoutStrip widens it as avatars are added
  // and keeps the x of 12 given here.
  adminScrollView = std::make_shared<platform::ScrollView>(platform::Rect(12, 10, 0, kAvatarSize));
  adminScrollView->setBackgroundColor(platform::Color::clear());
  adminScrollView->setShowsHorizontalScrollIndicator(false);
  scrollHostView->addSubview(adminScrollView);

  // An x of 12 is also what stripLayout yields for an empty strip (12 + 0), so the field begins
  // where it returns once the last avatar is removed.
  searchTextField = std::make_shared<ChatTextField>(platform::Rect(12, 6, width, kFieldHeight));
  searchTextField->setPlaceholder("搜索");
  searchTextField->setBorderStyle(platform::TextBorderStyle::None);
  searchTextField->setBackgroundColor(platform::Color::clear());
  searchTextField->setFont(platform::Font::system(14));
  searchTextField->setReturnKeyType(platform::ReturnKeyType::Search);
  auto icon = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 24, kFieldHeight));
  if (auto picture = platform::ImageCodec::named("searchcontacticon")) icon->setImage(*picture);
  searchIcon_ = icon;
  searchTextField->setLeftView(icon);
  searchTextField->setLeftViewMode(platform::ViewMode::UnlessEditing);
  searchTextField->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(self));
  // Deletions are reported through a delegate of their own because pressing delete in an empty
  // field changes no text, while textFieldDidDelete acts precisely when the field is empty.
  searchTextField->deleteDelegate = std::weak_ptr<ChatTextFieldDelegate>(self);
  searchTextField->addAction(platform::kEditingChanged, [weak](platform::Control& sender) {
    auto me = weak.lock();
    if (auto field = dynamic_cast<platform::TextField*>(&sender); me && field) me->textFieldDidChange(field->text());
  });
  scrollHostView->addSubview(searchTextField);

  // Nothing reacts until the server's list has answered.
  adminTable->setUserInteractionEnabled(false);
  searchTextField->setEnabled(false);

  doneButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, 60, 30));
  doneButton->setTitle(std::string(kDone));
  doneButton->setContentHorizontalAlignment(platform::HorizontalAlignment::Right);
  doneButton->titleLabel()->setFont(platform::Font::system(16));
  doneButton->setTitleColor(platform::Color::rgb255(80, 80, 80));
  doneButton->setTitleColor(platform::Color::lightGray(), platform::kStateDisabled);
  doneButton->setEnabled(false);
  doneButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto me = weak.lock()) me->doneAction();
  });
  doneBarButton = std::make_shared<platform::BarButtonItem>(doneButton);
  navigationItem().setRightBarButtonItem(doneBarButton);
  navigationItem().setLeftBarButtonItem(
      std::make_shared<platform::BarButtonItem>("取消", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto me = weak.lock()) me->dismissViewController();
      }));

  // The stored list gives the table something to show while the server is asked. A failed read
  // changes nothing, and the rows it brings cannot be tapped until the server request has ended.
  CoreDataManagerChatAdmin::readChatAdminWhere(
      std::nullopt, ChatAdmin::kEntityName, {[weak](platform::Result<std::vector<MZChatAdmin>> stored) {
                                                auto me = weak.lock();
                                                // A read that ends after the server's list is older than it.
                                                if (!me || !stored || me->serverAnswered_) return;
                                                me->allAdminArray = std::move(stored).value();
                                                me->buildDataStructure();
                                              },
                                              "stored shop admins"});
  showAdminList();
}

// Asks the server for the staff list. Success replaces the working list, stores it and regroups;
// failure shows a toast and leaves whatever the local store delivered.
void MZChatAdminController::showAdminList() {
  MZViewControllerLoader::showBaseLoading();
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  MZChatService::getAdminListWithResultBlock({[weak](platform::Result<std::vector<MZChatAdmin>> admins) {
                                                // The indicators belong to the application, not to
                                                // this screen, so they are cleared before the check
                                                // whether the screen still exists; the other order
                                                // would leave them showing after an early close.
                                                platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                                                MZViewControllerLoader::dismiss();
                                                auto me = weak.lock();
                                                if (!me) return;
                                                // Input is enabled before the result is examined, so
                                                // after a failed request the stored staff can still
                                                // be searched and chosen.
                                                me->adminTable->setUserInteractionEnabled(true);
                                                me->searchTextField->setEnabled(true);
                                                if (!admins)
                                                  return MZErrorToast::show(admins.error(),
                                                                            std::string("服务器请求错误"));
                                                // Set only on success: after a failed request a
                                                // local read that finishes late may still fill the
                                                // list.
                                                me->serverAnswered_ = true;
                                                me->allAdminArray = std::move(admins).value();
                                                CoreDataManagerChatAdmin::saveAdminArray(me->allAdminArray);
                                                me->buildDataStructure();
                                              },
                                              "shop admins"});
}

// Regroups the full list off the main thread and publishes it back on the main thread. Each call
// takes a new generation number, and a result is used only if that number is still current. If
// builds 1 and 2 overlap, the result of 1 finds generation_ at 2 and is discarded.
void MZChatAdminController::buildDataStructure() {
  const auto generation = ++generation_;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  // The task takes its own copy of the list and a shared hold on the collation, so it reads
  // nothing from the screen while the main thread goes on changing it.
  groupingQueue().async([weak, generation, collation = collation, admins = allAdminArray] {
    auto sections = std::make_shared<Sections>(sectionsOf(*collation, admins));
    sections->sections.shrink_to_fit();
    platform::DispatchQueue::main().async([weak, generation, sections, admins] {
      auto me = weak.lock();
      // A later build or search owns the table now.
      if (!me || generation != me->generation_) return;
      me->filteredAdminArray = admins;
      me->publish(std::move(*sections));
    });
  });
}

void MZChatAdminController::filterSearchText(const std::string& text) {
  // Makes a build still in progress outdated; without this its unfiltered sections would replace
  // the search result a moment later.
  ++generation_;
  filteredAdminArray = matching(allAdminArray, text);
  publish(sectionsOf(*collation, filteredAdminArray));
}

// Replaces rows, headers and index together and then reloads, so the table does not ask for a
// section that exists in one list and not in another. Both callers reach it on the main thread.
void MZChatAdminController::publish(Sections sections) {
  filteredArray = std::move(sections.sections);
  sectionTitles = std::move(sections.titles);
  sectionIndexTitles = std::move(sections.indexTitles);
  if (adminTable) adminTable->reloadData();
}

// Staff already in the conversation are recognised by id alone; such rows get their own mark and
// didSelectRow ignores taps on them.
bool MZChatAdminController::hasJoinedInChat(std::int32_t adminId) const {
  return std::any_of(joinedAdminArray.begin(), joinedAdminArray.end(), [&](const MZChatAdmin& a) { return a.admin_id == adminId; });
}

bool MZChatAdminController::isSelected(std::int32_t adminId) const {
  return std::any_of(selectedArray.begin(), selectedArray.end(), [&](const MZChatAdmin& a) { return a.admin_id == adminId; });
}

// Adds to the choice at most once per id. The strip finds its buttons by a tag made from the id,
// so a duplicate would leave two buttons under one tag. Row marks are not refreshed here; the
// caller reloads the table.
void MZChatAdminController::selectAdmin(const MZChatAdmin& admin) {
  if (isSelected(admin.admin_id)) return;
  selectedArray.push_back(admin);
  addAdminToScroll(admin);
}

void MZChatAdminController::deselectAdmin(const MZChatAdmin& admin) { removeAdminFromScroll(admin); }

void MZChatAdminController::addAdminToScroll(const MZChatAdmin& admin) {
  // The new avatar starts where the content ends: the first at 0, the second one kAvatarStep
  // further, rounded down to whole points.
  const double x = std::floor(adminScrollView->contentSize().width);
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(x, 0, kAvatarSize, kAvatarSize));
  // The tag is the link between a button and its admin: removal and dimming look the button up by
  // it, and a tap subtracts the same base to recover the id.
  button->setTag(admin.admin_id + kStripTagBase);
  button->layer().setCornerRadius(4);
  button->layer().setBorderWidth(0.5);
  button->layer().setBorderColor(platform::Color::rgb255(151, 151, 151));
  button->setClipsToBounds(true);
  // A face from the network has no name of its own: a reader hears whom it stands for (a tap
  // takes the admin out of the chosen).
  platform::accessibility::setLabel(*button, "已选 " + admin.nickname);
  const auto placeholder = MZColorManager::imageForDefaultAvatar();
  button->setImage(placeholder);
  if (!admin.avatar.empty()) {
    // The avatar may be removed from the strip before its picture arrives, so the download holds
    // the button weakly. A failed download leaves the placeholder.
    std::weak_ptr<platform::Button> weakButton = button;
    button->imageView()->setImageWithURL(admin.avatar, placeholder, [weakButton](const platform::Result<std::shared_ptr<platform::Image>>& image) {
      if (auto b = weakButton.lock(); b && image && *image) b->setImage(*image);
    });
  }
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
    auto me = weak.lock();
    if (auto b = dynamic_cast<platform::Button*>(&sender); me && b) me->scrollViewButtonTapped(*b);
  });
  adminScrollView->addSubview(button);
  // The content size must grow before relayoutStrip runs, because the layout is computed from it.
  adminScrollView->setContentSize(platform::Size(adminScrollView->contentSize().width + kAvatarStep, kAvatarSize));
  relayoutStrip();
  updateDoneButton();
}

// Applies stripLayout to the current content width. It changes only the horizontal placement of
// strip and field, and has to run after each change of the content size.
void MZChatAdminController::relayoutStrip() {
  const double width = screenWidth();
  auto frame = adminScrollView->frame();
  const auto layout = stripLayout(width, frame.x(), adminScrollView->contentSize().width);
  adminScrollView->setFrame(platform::Rect(frame.x(), frame.y(), layout.stripWidth, frame.height()));
  adminScrollView->setContentOffset(platform::Point(layout.offsetX, 0));
  const auto field = searchTextField->frame();
  searchTextField->setFrame(platform::Rect(layout.fieldX, field.y(), layout.fieldWidth, field.height()));
}

// Keeps the button in step with selectedArray: disabled and plain when nobody is chosen, otherwise
// enabled with the count, so two choices append \"(2)\" to the title.
void MZChatAdminController::updateDoneButton() {
  if (selectedArray.empty()) {
    doneButton->setEnabled(false);
    doneButton->setTitle(std::string(kDone));
  } else {
    doneButton->setEnabled(true);
    doneButton->setTitle(std::string(kDone) + "(" + std::to_string(selectedArray.size()) + ")");
  }
}

void MZChatAdminController::removeAdminFromScroll(const MZChatAdmin& admin) { removeAdminFromScrollWithId(admin.admin_id); }

// The common path for removal by row, avatar tap or delete key. It takes the button out, closes
// the gap, shortens the content and refreshes field, done button and row marks. An id that is not
// chosen changes nothing in the selection.
void MZChatAdminController::removeAdminFromScrollWithId(std::int32_t adminId) {
  if (auto button = adminScrollView->viewWithTag(adminId + kStripTagBase)) button->removeFromSuperview();
  const auto it = std::find_if(selectedArray.begin(), selectedArray.end(), [&](const MZChatAdmin& a) { return a.admin_id == adminId; });
  if (it == selectedArray.end()) return;
  // Buttons after the removed one move one step left: of three avatars at 0, 1 and 2 steps,
  // removing the second brings the third to 1. This precedes the erase, which would make the
  // iterator refer to the following admin and cause that one to be skipped.
  for (auto later = it + 1; later != selectedArray.end(); ++later) {
    if (auto button = adminScrollView->viewWithTag(later->admin_id + kStripTagBase)) {
      auto f = button->frame();
      button->setFrame(platform::Rect(f.x() - kAvatarStep, f.y(), f.width(), f.height()));
    }
  }
  selectedArray.erase(it);
  const double content = std::max(0.0, std::floor(adminScrollView->contentSize().width - kAvatarStep));
  adminScrollView->setContentSize(platform::Size(content, kAvatarSize));
  relayoutStrip();
  updateDoneButton();
  // Clears the chosen mark of the removed admin's row, which may be visible although the removal
  // came from the strip.
  if (adminTable) adminTable->reloadData();
}

void MZChatAdminController::scrollViewButtonTapped(platform::Button& button) {
  // The id is read first, while the button is still in the strip. Once the button has gone, the
  // removal by id finds no view under that tag and just closes the gap and updates the choice.
  const auto id = static_cast<std::int32_t>(button.tag() - kStripTagBase);
  button.removeFromSuperview();
  removeAdminFromScrollWithId(id);
  searchTextField->resignFirstResponder();
}

void MZChatAdminController::textFieldDidChange(const std::string& text) { filterSearchText(text); }

// Deleting in an empty field removes the last chosen admin in two presses. The first dims the
// avatar and sets imageState to 1 as a warning; the second removes it and returns the state to 0.
// With nobody chosen the keyboard is dismissed instead.
void MZChatAdminController::textFieldDidDelete() {
  if (!searchTextField->text().empty()) return;
  if (selectedArray.empty()) {
    searchTextField->resignFirstResponder();
    return;
  }
  const auto& last = selectedArray.back();
  if (imageState == 0) {
    imageState = 1;
    if (auto button = adminScrollView->viewWithTag(last.admin_id + kStripTagBase)) button->setAlpha(0.8);
  } else {
    imageState = 0;
    // last refers to an element of selectedArray, and the removal erases that element, so a copy
    // is handed over.
    removeAdminFromScroll(MZChatAdmin(last));
  }
}

void MZChatAdminController::textFieldDidBeginEditing(platform::TextField&) {
  if (searchIcon_) searchIcon_->setHidden(true);
}

void MZChatAdminController::textFieldDidEndEditing(platform::TextField&) {
  if (searchIcon_) searchIcon_->setHidden(false);
  // Leaving the field withdraws a pending removal: the dimmed avatar becomes opaque again, and the
  // next delete starts from the first press.
  if (selectedArray.empty() || imageState != 1) return;
  imageState = 0;
  if (auto button = adminScrollView->viewWithTag(selectedArray.back().admin_id + kStripTagBase)) button->setAlpha(1);
}

bool MZChatAdminController::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void MZChatAdminController::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
  // Only a drag released with momentum puts the keyboard away; a slow drag that stops on release
  // leaves it up.
  if (willDecelerate && searchTextField) searchTextField->resignFirstResponder();
}

// Confirms the choice: finishBlock receives the admins in the order they were chosen, before the
// screen begins to close.
void MZChatAdminController::doneAction() {
  if (finishBlock) finishBlock(selectedArray);
  searchTextField->resignFirstResponder();
  platform::ViewController::dismissViewController(true);
}

// The cancel path closes the screen without calling finishBlock, so the caller hears nothing of a
// choice made so far.
void MZChatAdminController::dismissViewController() {
  searchTextField->resignFirstResponder();
  platform::ViewController::dismissViewController(true);
}

// Returns null for a path outside the current sections. The pointer leads into filteredArray and
// is valid only until the next publish, so it must not be kept across a search or rebuild.
const MZChatAdmin* MZChatAdminController::adminAt(platform::IndexPath path) const {
  if (path.section < 0 || static_cast<std::size_t>(path.section) >= filteredArray.size()) return nullptr;
  const auto& section = filteredArray[static_cast<std::size_t>(path.section)];
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= section.size()) return nullptr;
  return &section[static_cast<std::size_t>(path.row)];
}

long MZChatAdminController::numberOfSections(platform::TableView&) { return static_cast<long>(filteredArray.size()); }

long MZChatAdminController::numberOfRows(platform::TableView&, long section) {
  if (section < 0 || static_cast<std::size_t>(section) >= filteredArray.size()) return 0;
  return static_cast<long>(filteredArray[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<platform::TableViewCell> MZChatAdminController::cellForRow(platform::TableView& table, platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<MZChatAdminInfoCell>(table.dequeueReusableCell(MZChatAdminInfoCell::kIdentifier, path));
  if (!cell) cell = std::make_shared<MZChatAdminInfoCell>();
  const auto* admin = adminAt(path);
  // A path that no longer matches the sections gets a cell without an admin instead of an access
  // out of range.
  if (!admin) return cell;
  // Being in the conversation takes precedence over being chosen, so an admin found in both lists
  // shows the in-reception mark.
  const char* check = hasJoinedInChat(admin->admin_id) ? MZChatAdminInfoCell::kInReception
                      : isSelected(admin->admin_id)    ? MZChatAdminInfoCell::kChosen
                                                       : MZChatAdminInfoCell::kNotChosen;
  cell->setAdmin(*admin, check);
  return cell;
}

std::optional<double> MZChatAdminController::heightForRow(platform::TableView&, platform::IndexPath) { return MZChatAdminInfoCell::kHeight; }

// Must agree with the height of 30 that viewForHeader gives its view and label.
std::optional<double> MZChatAdminController::heightForHeader(platform::TableView&, long) { return 30; }

std::shared_ptr<platform::View> MZChatAdminController::viewForHeader(platform::TableView& table, long section) {
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, table.bounds().width(), 30));
  header->setBackgroundColor(platform::Color::rgb255(249, 249, 249));
  header->setUserInteractionEnabled(false);
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, table.bounds().width() - 30, 30));
  label->setTag(1);
  label->setFont(platform::Font::system(14));
  label->setTextColor(platform::Color::darkGray());
  // A section number without a title leaves the header blank.
  if (section >= 0 && static_cast<std::size_t>(section) < sectionTitles.size()) label->setText(sectionTitles[static_cast<std::size_t>(section)]);
  header->addSubview(label);
  return header;
}

// Toggles the tapped admin, except for one already in the conversation. The row's own highlight is
// removed at once, as the choice is shown by the check mark.
void MZChatAdminController::didSelectRow(platform::TableView& table, platform::IndexPath path) {
  table.deselectRow(path, false);
  const auto* found = adminAt(path);
  if (!found || hasJoinedInChat(found->admin_id)) return;
  // Copied because found points into the table's data, while the calls below change the selection
  // and reload the table.
  const MZChatAdmin admin = *found;
  if (isSelected(admin.admin_id)) {
    deselectAdmin(admin);
  } else {
    selectAdmin(admin);
    // Only this branch reloads: deselecting already does so at the end of
    // removeAdminFromScrollWithId.
    table.reloadData();
  }
}
