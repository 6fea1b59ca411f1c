/*
 * Checks the notice prompt loaded from its nib: its shape, its three buttons and the hint and
 * picture it shows. Taps travel from a button through the prompt to its delegate, where a recorder
 * keeps the tags. The layout test sets the hint and picture name, forces a layout pass and
 * compares the result with the bundled image.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ScreenRegistry.h"
#include "shop/NoticeAlertView.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Keeps the tags in the order of the taps, so a missing, doubled or swapped report shows up in one
// comparison.
class Recorder : public NoticeAlertBtnClickedDelegate {
 public:
  void buttonClicked(platform::Button& button) override { tags.push_back(button.tag()); }
  std::vector<long> tags;
};

// Returns null when the nib fails to load or holds another type. The helper returns a value, so it
// cannot use the ASSERT macros, and callers stop on null themselves.
std::shared_ptr<NoticeAlertView> loaded() {
  NoticeAlertView::registerNib();
  auto view = platform::ScreenRegistry::shared().loadView(NoticeAlertView::kNib);
  EXPECT_TRUE(view);
  auto prompt = view ? std::dynamic_pointer_cast<NoticeAlertView>(*view) : nullptr;
  EXPECT_TRUE(prompt);
  return prompt;
}

TEST(NoticeAlertView, TheNibMakesARoundedPromptWhoseThreeButtonsReportTheirTags) {
  auto prompt = loaded();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->layer().cornerRadius(), 4);
  EXPECT_TRUE(prompt->clipsToBounds());
  EXPECT_EQ(prompt->frame().size, platform::Size(280, 276));

  auto recorder = std::make_shared<Recorder>();
  prompt->delegate = recorder;
  const struct {
    std::shared_ptr<platform::Button> button;
    long tag;
  } buttons[] = {{prompt->cancelButton, 111}, {prompt->fromCamera, 112}, {prompt->fromAlbum, 113}};
  for (const auto& b : buttons) {
    ASSERT_TRUE(b.button);
    EXPECT_EQ(b.button->tag(), b.tag);
    EXPECT_TRUE(b.button->isDescendantOf(*prompt));
    EXPECT_TRUE(mztest::ui::tap(*b.button));
  }
  EXPECT_EQ(recorder->tags, (std::vector<long>{111, 112, 113}));
}

TEST(NoticeAlertView, AButtonWithoutADelegateOrAfterItWentDoesNothing) {
  auto prompt = loaded();
  ASSERT_TRUE(prompt);
  EXPECT_TRUE(mztest::ui::tap(*prompt->fromCamera));  // no delegate yet
  {
    // The test's only own reference to this recorder ends with the block, before the next tap.
    // That tap must still go through with nobody left to tell.
    auto gone = std::make_shared<Recorder>();
    prompt->delegate = gone;
  }
  EXPECT_TRUE(mztest::ui::tap(*prompt->fromAlbum));
}

TEST(NoticeAlertView, EveryLayoutShowsTheHintAndTheSamplePictureOfTheBundle) {
  auto prompt = loaded();
  ASSERT_TRUE(prompt);
  const struct {
    const char* hint;
    const char* picture;
  } slots[] = {{"上传营业执照副本图", "comBusiness"}, {"上传身份证正面图", "idCard1_1"}, {"上传身份证反面图", "idCard1_2"}};
  // One prompt serves all three slots, so each pass must also replace the hint and picture of the
  // slot before.
  for (const auto& s : slots) {
    prompt->hintText = s.hint;
    prompt->imageDemoName = s.picture;
    // Marking the prompt first makes the next call run a layout pass at once, so the checks need
    // not wait for the run loop.
    prompt->setNeedsLayout();
    prompt->layoutIfNeeded();
    EXPECT_EQ(prompt->titleLabel->text(), s.hint);
    auto bundled = platform::ImageCodec::named(s.picture);
    ASSERT_TRUE(bundled) << s.picture;
    ASSERT_TRUE(prompt->noticeImg->image()) << s.picture;
    // Compares sizes only, not pixels.
    EXPECT_EQ(prompt->noticeImg->image()->size(), (*bundled)->size()) << s.picture;
  }
  // Placed on screen, it shows what it was given without waiting for a layout pass.
  auto fresh = loaded();
  fresh->hintText = "上传身份证反面图";
  fresh->imageDemoName = "idCard1_2";
  auto backdrop = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 568));
  // No layout call follows, so adding the prompt to a parent must be enough to fill in the title
  // and picture.
  backdrop->addSubview(fresh);
  EXPECT_EQ(fresh->titleLabel->text(), "上传身份证反面图");
  EXPECT_TRUE(fresh->noticeImg->image());

  // A slot without a sample leaves the prompt without a picture.
  prompt->hintText.clear();
  // The prompt still shows the picture of the last slot here, so the final check proves that an
  // empty name removes an image already set.
  prompt->imageDemoName.clear();
  prompt->setNeedsLayout();
  prompt->layoutIfNeeded();
  EXPECT_EQ(prompt->titleLabel->text(), "");
  EXPECT_FALSE(prompt->noticeImg->image());
}

}  // namespace
