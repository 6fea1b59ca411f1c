/*
 * Edits a brochure head through one working copy that the cells, the style thumbnails and the
 * preview all draw from. Loading the view makes the copy; building the table's cells then leaves
 * pointers to the strip, the preview and the fields in the controller. Taps and typing change the
 * copy first and refresh the views through those pointers, which stay null until their rows are
 * built. Confirming passes the copy to confirmBlock, and leaving by the back button passes nothing
 * on.
 */
#include "brochures/MZBrochureBgEditController.h"

#include "brochures/MZBrochurePictures.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/MZBarButtonItem.h"
#include "ui/PLAlertView.h"

namespace {

const platform::Color kSample = platform::Color::rgb255(192, 192, 192);
const platform::Color kTyped = platform::Color::rgb255(80, 80, 80);
// One identifier per row, so a reused cell already holds the right kind of content. The row counts
// in numberOfRows must match the lengths of these two arrays, which are indexed by row without a
// check.
constexpr const char* kFirstSection[] = {"thumbnailCell", "selectedBackgroundCell"};
constexpr const char* kSecondSection[] = {"brochureTitleCell", "subTitleCell", "thirdTitleCell"};
constexpr long kFieldTag = 2;
constexpr long kContentTag = 1;

}  // namespace

// The controller must already be owned by a shared_ptr, so this can't be used from a constructor.
std::shared_ptr<MZBrochureBgEditController> MZBrochureBgEditController::self() {
  return std::static_pointer_cast<MZBrochureBgEditController>(shared_from_this());
}

void MZBrochureBgEditController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto me = self();
  // With no head from the opener, the screen starts on style 1's samples. A default title replaces
  // only the first line: the subtitle stays 2016 and the third title 焕然一新.
  if (!backgroundModel) {
    isDefault = true;
    backgroundModel = MZBrochureBackgroundModel::backgroundModelWithType(1);
    if (defaultTitle && !defaultTitle->empty()) backgroundModel->title = *defaultTitle;
  }
  // The edits go to this copy, so backgroundModel keeps what the screen was opened with.
  model_ = std::make_shared<MZBrochureBackgroundModel>(*backgroundModel);
  setTitle("宣传册背景");
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // Leaving goes through backAction, which asks before the edits are dropped.
  navigationItem().setLeftBarButtonItem(
      MZBarButtonItem::initImgLeftBarBtnWithSelector(MZBarButtonItem::action(&MZBrochureBgEditController::backAction), me));
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZBrochureBgEditController::saveBrochureBackground), "确定", std::nullopt, me));
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  view()->addSubview(tableView);
  tableView->reloadData();
}

void MZBrochureBgEditController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // The callbacks hold the controller weakly, because it owns their tokens and a strong capture
  // would keep it alive through its own observers.
  std::weak_ptr<MZBrochureBgEditController> weak = self();
  textObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::TextField::kTextDidChangeNotification, [weak](const platform::Notification& note) {
        auto self = weak.lock();
        if (!self) return;
        // The notification is matched by the sender's address, so typing in a field that is not
        // one of these three is ignored.
        for (const auto& field : {self->titleField, self->subTitleField, self->thirdTitleField}) {
          if (field && field.get() == note.sender) return self->textFieldDidChanged(*field);
        }
      });
  auto& center = platform::NotificationCenter::defaultCenter();
  keyboardShow_ = center.addObserver(platform::Keyboard::kWillShowNotification, [weak](const platform::Notification& note) {
    if (auto self = weak.lock()) self->keyboardWillShow(note);
  });
  keyboardHide_ = center.addObserver(platform::Keyboard::kWillHideNotification, [weak](const platform::Notification& note) {
    if (auto self = weak.lock()) self->keyboardWillHide(note);
  });
}

void MZBrochureBgEditController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  // Pairs with viewWillAppear, which registers all three again each time the screen comes back.
  textObserver_.reset();
  keyboardShow_.reset();
  keyboardHide_.reset();
}

void MZBrochureBgEditController::keyboardWillShow(const platform::Notification& note) {
  setBottomInset(platform::Keyboard::endFrame(note.userInfo).height(), platform::Keyboard::animationDuration(note.userInfo));
}

void MZBrochureBgEditController::keyboardWillHide(const platform::Notification& note) {
  setBottomInset(0, platform::Keyboard::animationDuration(note.userInfo));
}

// Shared by showing and hiding the keyboard; a bottom of 0 restores the full table. It does
// nothing before viewDidLoad has made the table, and the animation block holds the table weakly in
// case it is gone when the block runs.
void MZBrochureBgEditController::setBottomInset(double bottom, double duration) {
  if (!tableView) return;
  std::weak_ptr<platform::TableView> table = tableView;
  platform::View::animate(duration, [table, bottom] {
    auto shown = table.lock();
    if (!shown) return;
    const platform::EdgeInsets insets{0, 0, bottom, 0};
    shown->setContentInset(insets);
    shown->setScrollIndicatorInsets(insets);
  });
}

// Heights scale with the screen's width: at 375 points the strip's row is 140 high and the
// preview's 160, at 750 they are 280 and 320. The title rows stay at 44.
std::optional<double> MZBrochureBgEditController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  const double w = view()->bounds().width();
  if (indexPath.section == 0 && indexPath.row == 0) return w / 375 * 140;
  if (indexPath.section == 0 && indexPath.row == 1) return w / 750 * 320;
  return 44;
}

// Runs each time the strip's cell is built, and needs thumbnailStrip and model_ to be set. It also
// brings the selection and the scroll position in line with the model's current style.
void MZBrochureBgEditController::fillStrip(double width) {
  const double unit = width / 375;
  // Four thumbnails, three gaps of 20 and a margin of 15 at each end make up the 90. At width 375
  // the thumbnails start at 15, 135, 255 and 375, and the last ends at 475 of 490.
  thumbnailStrip->setContentSize({4 * (unit * 100) + 90, unit * 130});
  for (std::int64_t type = 1; type <= 4; ++type) {
    auto existing = std::dynamic_pointer_cast<MZBrochureHeadImageView>(thumbnailStrip->viewWithTag(type));
    if (!existing) {
      // Dereferenced below without a check, which holds as long as the loop's types 1 to 4 all
      // have a row in the style table.
      const auto style = MZBrochureBackgroundModel::style(type);
      existing = std::make_shared<MZBrochureHeadImageView>(MZBrochurePictures::picture(style->thumbnail));
      // A reader hears the style's name, not its picture's.
      platform::accessibility::setLabel(*existing, style->name);
      existing->setFrame({15 + (type - 1) * (unit * 100 + 20), 0, unit * 100, unit * 120});
      existing->type = type;
      existing->setTag(type);
      // The controller holds the strip and the strip its thumbnails, so a strong capture here
      // would form a cycle. The tap action below holds its own thumbnail weakly for the same
      // reason.
      std::weak_ptr<MZBrochureBgEditController> weak = self();
      existing->tapBlock = [weak](MZBrochureHeadImageView& tapped) {
        if (auto self = weak.lock()) self->chooseStyle(tapped);
      };
      auto tap = std::make_shared<platform::TapGestureRecognizer>();
      std::weak_ptr<MZBrochureHeadImageView> thumb = existing;
      tap->addAction([thumb](platform::GestureRecognizer&) {
        if (auto view = thumb.lock()) view->tap();
      });
      existing->addGestureRecognizer(tap);
      thumbnailStrip->addSubview(existing);
    }
    if (type == model_->type) {
      existing->setSelected(true);
      selectedHeadImageView = existing;
    }
  }
  // The last style opens at its own offset; another chosen style shows whole, its tick in sight.
  if (model_->type == 4) thumbnailStrip->setContentOffset({unit * 100 + 20, 0});
  else if (selectedHeadImageView) thumbnailStrip->scrollRectToVisible(selectedHeadImageView->frame());
}

// A heading, not a row: nothing happens on a tap there.
std::optional<std::string> MZBrochureBgEditController::titleForHeader(platform::TableView&, long section) {
  if (section == 0) return std::string("选择背景");
  return std::nullopt;
}

std::shared_ptr<platform::TableViewCell> MZBrochureBgEditController::cellForRow(platform::TableView& table,
                                                                               platform::IndexPath indexPath) {
  // Section 0 holds the strip and the preview, and section 1 the three titles. Content is looked
  // up by tag inside the cell and created only when the lookup finds nothing of the expected type.
  const char* identifier = indexPath.section == 0 ? kFirstSection[indexPath.row] : kSecondSection[indexPath.row];
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  const double w = view()->bounds().width();
  if (indexPath.section == 0) {
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    if (indexPath.row == 0) {
      thumbnailStrip = std::dynamic_pointer_cast<platform::ScrollView>(cell->contentView()->viewWithTag(kContentTag));
      if (!thumbnailStrip) {
        thumbnailStrip = std::make_shared<platform::ScrollView>(platform::Rect(15, 0, w - 30, w / 375 * 130));
        thumbnailStrip->setTag(kContentTag);
        thumbnailStrip->setShowsHorizontalScrollIndicator(false);
        // The thumbnails scrolled past the strip's edges are not drawn beside it.
        thumbnailStrip->setClipsToBounds(true);
        cell->contentView()->addSubview(thumbnailStrip);
      }
      fillStrip(w);
    } else {
      previewImageView = std::dynamic_pointer_cast<MZBrochureHeadPreviewView>(cell->contentView()->viewWithTag(kContentTag));
      if (!previewImageView) {
        previewImageView = std::make_shared<MZBrochureHeadPreviewView>(platform::Rect(0, 0, w, 0.427 * w));
        previewImageView->setTag(kContentTag);
        cell->contentView()->addSubview(previewImageView);
      }
      // The preview gets the shared model itself, not a copy, so later changes must be made inside
      // the same object.
      previewImageView->setBrochureBackgroundModel(model_);
    }
    return cell;
  }
  auto field = std::dynamic_pointer_cast<platform::TextField>(cell->contentView()->viewWithTag(kFieldTag));
  if (!field) {
    field = std::make_shared<platform::TextField>(platform::Rect(w - 215, 0, 200, 44));
    field->setTag(kFieldTag);
    cell->contentView()->addSubview(field);
  }
  const char* labels[] = {"标题", "副标题", "第三标题"};
  cell->textLabel()->setText(labels[indexPath.row]);
  field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self()));
  field->setReturnKeyType(platform::ReturnKeyType::Done);
  const std::string* texts[] = {&model_->title, &model_->subTitle, &model_->thirdTitle};
  field->setText(*texts[indexPath.row]);
  // Points the matching member at the field now in use; textFieldDidChanged tells the titles apart
  // by these pointers, so a stale one would make typing go unnoticed.
  std::shared_ptr<platform::TextField>* outlets[] = {&titleField, &subTitleField, &thirdTitleField};
  *outlets[indexPath.row] = field;
  // Light grey marks untouched samples. A default title from the opener counts as real text and
  // turns all three fields dark.
  field->setTextColor(isDefault && (!defaultTitle || defaultTitle->empty()) ? kSample : kTyped);
  reloadTextFieldPlaceHolder();
  return cell;
}

void MZBrochureBgEditController::reloadTextFieldPlaceHolder() {
  const std::int64_t type = model_->type;
  // A type outside the table would give empty defaults, so the placeholders are left as they are.
  if (!MZBrochureBackgroundModel::style(type)) return;
  if (titleField) titleField->setPlaceholder(MZBrochureBackgroundModel::defaultTitleByType(type));
  if (subTitleField) subTitleField->setPlaceholder(MZBrochureBackgroundModel::defaultSubTitleByType(type));
  if (thirdTitleField) thirdTitleField->setPlaceholder(MZBrochureBackgroundModel::defaultThirdTitleByType(type));
}

// Order matters here: the old thumbnail is deselected before the member moves on, and the model is
// changed before the preview and the fields read it.
void MZBrochureBgEditController::chooseStyle(MZBrochureHeadImageView& thumbnail) {
  // Tapping the current style again must not rebuild the head.
  if (selectedHeadImageView && thumbnail.type == model_->type) return;
  if (selectedHeadImageView && selectedHeadImageView.get() != &thumbnail) selectedHeadImageView->setSelected(false);
  // For an untouched sample, going from style 1 to 3 replaces the texts with 潮流商务套装, 冬季 and 立即抢购,
  // except that a default title stays first. Otherwise only the type changes. The sample is
  // assigned into the existing object because the preview shares it.
  if (isDefault) {
    auto fresh = MZBrochureBackgroundModel::backgroundModelWithType(thumbnail.type);
    if (defaultTitle && !defaultTitle->empty()) fresh.title = *defaultTitle;
    *model_ = fresh;
  } else {
    model_->type = thumbnail.type;
  }
  selectedHeadImageView = std::dynamic_pointer_cast<MZBrochureHeadImageView>(thumbnail.shared_from_this());
  if (thumbnailStrip) thumbnailStrip->scrollRectToVisible(thumbnail.frame());
  if (previewImageView) previewImageView->setBrochureBackgroundModel(model_);
  if (titleField) titleField->setText(model_->title);
  if (subTitleField) subTitleField->setText(model_->subTitle);
  if (thirdTitleField) thirdTitleField->setText(model_->thirdTitle);
  reloadTextFieldPlaceHolder();
}

// The limit counts UTF-16 units, and an emoji may take two: eleven Chinese characters and such an
// emoji make 13, so the emoji is dropped and eleven characters remain.
void MZBrochureBgEditController::textFieldDidChanged(platform::TextField& field) {
  // Input stops at 12 characters, cut on whole characters (an emoji is never split).
  if (platform::utf16Length(field.text()) > kTitleLimit) field.setText(platform::utf16Prefix(field.text(), kTitleLimit));
  // A cleared field stores its placeholder, the style's sample, so emptying the title under style
  // 1 puts 文艺复古风 in the model and the preview while the field itself stays empty.
  const std::string value = field.text().empty() ? field.placeholder() : field.text();
  if (&field == titleField.get()) {
    model_->title = value;
    if (previewImageView) previewImageView->updateTitle(value);
  } else if (&field == subTitleField.get()) {
    model_->subTitle = value;
    if (previewImageView) previewImageView->updateSubTitle(value);
  } else if (&field == thirdTitleField.get()) {
    model_->thirdTitle = value;
    if (previewImageView) previewImageView->updateThirdTitle(value);
  } else {
    return;
  }
  // One edit makes the whole head count as typed. The two other titles turn dark as well, and a
  // later change of style keeps their current texts.
  isDefault = false;
  for (const auto& f : {titleField, subTitleField, thirdTitleField}) {
    if (f) f->setTextColor(kTyped);
  }
}

bool MZBrochureBgEditController::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

// The model is already up to date, since each text change is written as it happens. The receiver
// gets a reference to the screen's own object and must copy what it wants to keep.
void MZBrochureBgEditController::saveBrochureBackground() {
  if (confirmBlock) confirmBlock(*model_);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void MZBrochureBgEditController::backAction() {
  std::weak_ptr<MZBrochureBgEditController> weak = self();
  PLAlertView::showAlertViewWithTitle("", "确定放弃宣传册背景设置？", "确定", {"取消"}, [weak](const auto&, long index) {
    auto self = weak.lock();
    // Only button index 1 leaves the screen; any other answer keeps it open with the edits intact.
    if (!self || index != 1) return;
    if (auto navigation = self->navigationController()) navigation->popViewController(true);
  });
}
