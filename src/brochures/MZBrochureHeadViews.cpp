/*
 * Draws a brochure's head in its style and the thumbnails from which a style is picked. Setting a
 * background model builds a new head, finds its title views by tag and then fills them through the
 * three update methods. Those methods write the full text into the shared model and show a
 * shortened one, so a background model must be set before they are called. Titles sit either in
 * labels or in vertical columns, and the pointers of the other kind stay null.
 */
#include "brochures/MZBrochureHeadViews.h"

#include <algorithm>

#include "brochures/MZBrochurePictures.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

const platform::Color kColumnColour = platform::Color::rgb255(97, 114, 144);

}  // namespace

// Length is counted in UTF-16 units, in which a character outside the Basic Multilingual Plane
// takes two. Such a character uses up two of the limit.
std::string MZBrochureHeadPreviewView::shown(const std::string& text, std::size_t limit) {
  if (platform::utf16Length(text) <= limit) return text;
  return platform::utf16Prefix(text, limit);
}

// A type without a style gets the look of type 1, both picture and columns.
// setBrochureBackgroundModel repeats this test to know which kind of view to look for, so the two
// must change together.
std::shared_ptr<platform::View> MZBrochureHeadPreviewView::makeHeadView(std::int64_t type, platform::Rect bounds) {
  const auto style = MZBrochureBackgroundModel::style(type);
  auto head = std::make_shared<platform::View>(bounds);
  auto background = std::make_shared<platform::ImageView>(bounds);
  background->setImage(MZBrochurePictures::picture(style && type != 1 ? style->thumbnail
                                                                      : "brochure_art_retro_thumbnail"));
  head->addSubview(background);
  const double w = bounds.width(), h = bounds.height();
  if (!style || type == 1) {
    // Vertical columns, right to left.
    const long tags[] = {kTitleTag, kSubTitleTag, kThirdTitleTag};
    // Each column is a tenth of the width and starts 0.12 further left than the last. At a width
    // of 300 they start at 216, 180 and 144, each 30 wide.
    for (int i = 0; i < 3; ++i) {
      auto column = std::make_shared<CoreTextView>(platform::Rect(w * (0.72 - 0.12 * i), h * 0.1, w * 0.1, h * 0.8));
      column->setTag(tags[i]);
      head->addSubview(column);
    }
    return head;
  }
  const long tags[] = {kTitleTag, kSubTitleTag, kThirdTitleTag};
  // The rows start at 0.2, 0.42 and 0.64 of the height. At a height of 100 that is 20, 42 and 64,
  // each 20 high with a gap of 2.
  for (int i = 0; i < 3; ++i) {
    auto label = std::make_shared<platform::Label>(platform::Rect(w * 0.1, h * (0.2 + 0.22 * i), w * 0.8, h * 0.2));
    label->setTag(tags[i]);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::system(i == 0 ? 20 : 14));
    head->addSubview(label);
  }
  // One line lies just above the title row and one at its lower edge. The full width here is only
  // a start: show fits it to the title.
  if (type == 2) {
    for (long tag : {kCuteLeftTag, kCuteRightTag}) {
      auto line = std::make_shared<platform::View>(platform::Rect(w * 0.1, h * (tag == kCuteLeftTag ? 0.18 : 0.4), w * 0.8, 1));
      line->setTag(tag);
      head->addSubview(line);
    }
  }
  return head;
}

void MZBrochureHeadPreviewView::setLengthLimitByType(std::int64_t type) {
  const auto style = MZBrochureBackgroundModel::style(type);
  if (!style) return;  // any other type keeps the limits
  titleLength = style->titleLength;
  subTitleLength = style->subTitleLength;
  thirdTitleLength = style->thirdTitleLength;
}

// The model is shared, not copied, so later updates of the titles reach the caller's object. Null
// gives a fresh model of type 0.
void MZBrochureHeadPreviewView::setBrochureBackgroundModel(const std::shared_ptr<MZBrochureBackgroundModel>& model) {
  backgroundModel = model ? model : std::make_shared<MZBrochureBackgroundModel>(MZBrochureBackgroundModel::backgroundModelWithType(0));
  const std::int64_t type = backgroundModel->type;
  auto head = makeHeadView(type, bounds());
  // The limits must be in place before the titles are written below, as each title is cut when it
  // is shown.
  setLengthLimitByType(type);
  const bool columns = !MZBrochureBackgroundModel::style(type) || type == 1;
  // Both sets are cleared first, so no pointer to a view of the former head survives a change of
  // style.
  titleView = subTitleView = thirdTitleView = nullptr;
  titleLabel = subTitleLabel = thirdTitleLabel = nullptr;
  if (columns) {
    titleView = std::dynamic_pointer_cast<CoreTextView>(head->viewWithTag(kTitleTag));
    subTitleView = std::dynamic_pointer_cast<CoreTextView>(head->viewWithTag(kSubTitleTag));
    thirdTitleView = std::dynamic_pointer_cast<CoreTextView>(head->viewWithTag(kThirdTitleTag));
    // On systems before 9 the title column gets size 20 and the others 14 in a named font; later
    // systems use 14 for all three.
    const bool older = platform::Application::shared().systemVersionNumber() < 9;
    int i = 0;
    for (const auto& view : {titleView, subTitleView, thirdTitleView}) {
      if (!view) continue;
      view->setFont(older ? platform::Font::named("STHeitiSC-Medium", i == 0 ? 20 : 14) : platform::Font::system(14));
      view->setTextColor(kColumnColour);
      view->setWordSpace(0);
      view->setBaseLine(CoreTextView::kHorizontalCenter | CoreTextView::kTop);
      ++i;
    }
  } else {
    titleLabel = std::dynamic_pointer_cast<platform::Label>(head->viewWithTag(kTitleTag));
    subTitleLabel = std::dynamic_pointer_cast<platform::Label>(head->viewWithTag(kSubTitleTag));
    thirdTitleLabel = std::dynamic_pointer_cast<platform::Label>(head->viewWithTag(kThirdTitleTag));
  }
  // This is a copy of the list, so removing views from their parent doesn't disturb the loop.
  const auto older = subviews();
  for (const auto& old : older) old->removeFromSuperview();
  headView = head;
  addSubview(head);
  // The texts come last, since show needs the new labels or columns, and headView to find the
  // lines.
  updateTitle(backgroundModel->title);
  updateSubTitle(backgroundModel->subTitle);
  updateThirdTitle(backgroundModel->thirdTitle);
}

void MZBrochureHeadPreviewView::show(const std::string& text, std::size_t limit,
                                     const std::shared_ptr<platform::Label>& label,
                                     const std::shared_ptr<CoreTextView>& column, bool isTitle) {
  const std::string part = shown(text, limit);
  if (column) column->setText(part);
  if (!label) return;
  label->setText(part);
  if (!isTitle || backgroundModel->type != 2 || !headView) return;
  // The two lines of the second style follow the title's width.
  const double width = std::min(platform::FontMetrics::width(part, label->font()), label->frame().width());
  for (long tag : {kCuteLeftTag, kCuteRightTag}) {
    if (auto line = headView->viewWithTag(tag)) {
      auto frame = line->frame();
      line->setFrame({frame.x(), frame.y(), width, frame.height()});
    }
  }
}

// The model takes the text before it is cut, so a later style with a higher limit can show more of
// it.
void MZBrochureHeadPreviewView::updateTitle(const std::string& text) {
  backgroundModel->title = text;
  show(text, titleLength, titleLabel, titleView, true);
}

void MZBrochureHeadPreviewView::updateSubTitle(const std::string& text) {
  backgroundModel->subTitle = text;
  show(text, subTitleLength, subTitleLabel, subTitleView, false);
}

void MZBrochureHeadPreviewView::updateThirdTitle(const std::string& text) {
  backgroundModel->thirdTitle = text;
  show(text, thirdTitleLength, thirdTitleLabel, thirdTitleView, false);
}

MZBrochureHeadImageView::MZBrochureHeadImageView(std::shared_ptr<platform::Image> image)
    : platform::ImageView(std::move(image)) {
  layer().setCornerRadius(4);
  setClipsToBounds(true);
  setUserInteractionEnabled(true);
}

// The mark is made at the first call and placed by the width at that moment, so the thumbnail
// needs its frame before then. At a width of 100 it sits at 75, 5 from the right edge.
void MZBrochureHeadImageView::setSelected(bool selected) {
  isSelected = selected;
  // The tick is drawn only on the chosen background, as the mark's highlighted picture.
  if (!checkImage) {
    checkImage = std::make_shared<platform::ImageView>(nullptr, MZBrochurePictures::picture("brochure_choose"));
    checkImage->setFrame({bounds().width() - 25, 5, 20, 20});
    addSubview(checkImage);
  }
  checkImage->setHighlighted(selected);
}

// The view is already marked when the block runs. Other thumbnails are not touched here, so
// clearing an earlier choice falls to the block.
void MZBrochureHeadImageView::tap() {
  setSelected(true);
  if (tapBlock) tapBlock(*this);
}
