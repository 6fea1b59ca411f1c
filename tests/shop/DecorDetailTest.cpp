// The template detail and its header backgrounds: the header's shape, a pending header for a
// template not in use and one sent at once for the template in use, the enabling flows, the
// background chooser's grid and crop, and the preview's paging.
#include <gtest/gtest.h>

#include <cmath>

#include "media/PLCropViewController.h"
#include "platform/ui/Screen.h"
#include "shop/MZTemplateDetailController.h"
#include "shop/TempletController.h"
#include "tests/shop/ShopHubTestSupport.h"

namespace {

using nlohmann::json;

MZTemplateModel makeTemplate(std::int64_t id, const std::string& name, bool inUse) {
  MZTemplateModel t;
  t.tid = id;
  t.type = 3;
  t.name = name;
  t.is_homepage = inUse;
  t.head_img_url = "http://img/old.png";
  t.example_url = "http://img/example.png";
  return t;
}

// The screens are registered after the base class has set up and before a test opens one. The
// tests then drive the controllers directly and read the results from their views, the navigation
// stack and the recorded requests.
class DecorDetailTest : public shoptest::ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    TempletController::registerScreens();
  }
  // Pushes without animation and settles, so the detail is on top and its views can be read when
  // this returns. With isPC left out the detail is opened for a shop that was not created on a PC,
  // and startAction then goes on without a question.
  std::shared_ptr<MZTemplateDetailController> open(MZTemplateModel chosen, bool isPC = false) {
    auto detail = MZTemplateDetailController::initWithTemplate(std::move(chosen), isPC);
    nav->pushViewController(detail, false);
    settle();
    return detail;
  }
  // The reply is not limited by once(), so a test that repeats the request gets the same success
  // again.
  void ok(const char* method) { http->on("POST", shoptest::gateway(method)).json({{"response", {{"is_success", true}}}}); }
};

// Checks the pure size and paging functions without opening a screen. For a width of 320 the wide
// header is about 150.07 high and the narrow one about 101.52.
TEST(TemplateHeaderShape, TheFlowerTemplateIsWideAndEveryOtherNarrow) {
  const double w = 320;
  EXPECT_DOUBLE_EQ(MZTemplateDetailController::headerHeight(w, true), w / 2.1323529411764706);
  EXPECT_DOUBLE_EQ(MZTemplateDetailController::headerHeight(w, false), w / 3.1521739130434785);
  // Seven backgrounds make four item rows, plus 15.
  const double side = (w - 45) / 2;
  // With a width of 320 the side is 137.5, so the narrow row is 4 * 137.5 * 0.4375 + 15 = 255.625
  // high and the wide one 4 * 137.5 * 0.59375 + 15 = 341.5625.
  EXPECT_DOUBLE_EQ(MZTemplateChooseBGController::gridRowHeight(w, 7, false), 4 * side * 0.4375 + 15);
  EXPECT_DOUBLE_EQ(MZTemplateChooseBGController::gridRowHeight(w, 7, true), 4 * side * 0.59375 + 15);
  struct Case {
    double offset;
    std::int64_t page;
  };
  // The offset is rounded to the nearest page and an exact half goes up: 0.4 of a width stays on
  // page 0, 0.5 gives 1 and 1.5 gives 2. Rounding halves to the even number would give 0 for the
  // 0.5 case and fail here.
  for (const auto& c : {Case{0, 0}, Case{0.4 * w, 0}, Case{0.5 * w, 1}, Case{1.5 * w, 2}, Case{2 * w, 2}}) {
    EXPECT_EQ(MZTemplatePreviewBGController::settledPage(c.offset, w), c.page) << c.offset;
  }
}

// Follows one header all the way: detail, chooser, preview, back to the detail, and then out with
// the open button. Until that button is used the header lives in needUploadShopBgUrl alone, and no
// update request may exist.
TEST_F(DecorDetailTest, AHeaderForATemplateNotInUseWaitsForTheOpenButton) {
  ok("mzv.shop.template/1.0.0/update");
  ok("mzv.shop.template/1.0.0/choose");
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/images")).json({{"response", {{"images", {"http://bg/1", "http://bg/2"}}}}});
  auto detail = open(makeTemplate(4, "鲜花速递", false));
  const double w = platform::Screen::main().bounds().width();
  EXPECT_DOUBLE_EQ(detail->headBgIV->frame().height(), w / 2.1323529411764706);
  EXPECT_EQ(detail->openBtn->currentTitle(), "启用该模板");

  // The header opens the background chooser for the wide shape; a background is previewed and taken.
  detail->bgViewTaped();
  settle();
  auto chooser = std::dynamic_pointer_cast<MZTemplateChooseBGController>(top());
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(chooser->is_flower_template);
  EXPECT_EQ(sent("mzv.shop.template/1.0.0/images").at(0).at("size"), "16x9");
  ASSERT_EQ(chooser->collectionV->numberOfItems(0), 2);
  // Taps the second background, so the preview has to open at index 1 and not at its first page.
  ASSERT_TRUE(chooser->collectionV->tapItem({0, 1}));
  settle();
  auto preview = std::dynamic_pointer_cast<MZTemplatePreviewBGController>(top());
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->currentIndex, 1);
  EXPECT_EQ(preview->pageControl->currentPage(), 1);
  // An offset of 0.2 widths rounds back to page 0. The end of the scroll is reported by hand, and
  // that call brings currentIndex and the page control into line with the offset.
  preview->scrollView->setContentOffset({0.2 * w, 0});
  preview->scrollViewDidEndDecelerating(*preview->scrollView);
  EXPECT_EQ(preview->currentIndex, 0);
  EXPECT_EQ(preview->pageControl->currentPage(), 0);
  preview->okAction();
  settle();
  EXPECT_EQ(top(), detail);
  // The pending header is an optional around a variant that holds either an address or a picture.
  // It must be filled before it is dereferenced, and a background from the list arrives as the
  // address.
  ASSERT_TRUE(detail->needUploadShopBgUrl);
  EXPECT_EQ(std::get<std::string>(*detail->needUploadShopBgUrl), "http://bg/1");
  EXPECT_TRUE(sent("mzv.shop.template/1.0.0/update").empty());

  // Enabling sends the header, then chooses the template with it.
  detail->startAction();
  // Read before settle(), while the requests are still under way: the button is disabled at once,
  // which keeps a second tap from starting another run.
  EXPECT_FALSE(detail->openBtn->isEnabled());
  settle();
  EXPECT_EQ(sent("mzv.shop.template/1.0.0/update").at(0).at("head_img"), "http://bg/1");
  EXPECT_EQ(sent("mzv.shop.template/1.0.0/choose").at(0).at("head_img"), "http://bg/1");
  EXPECT_EQ(top(), root);
}

// The counterpart of the waiting header: for the template in use, headerChosen itself sends the
// update, and the open button plays no part.
TEST_F(DecorDetailTest, AHeaderForTheTemplateInUseIsSentAtOnce) {
  ok("mzv.shop.template/1.0.0/update");
  auto detail = open(makeTemplate(2, "餐饮外卖", true));
  const double w = platform::Screen::main().bounds().width();
  EXPECT_DOUBLE_EQ(detail->headBgIV->frame().height(), w / 3.1521739130434785);
  EXPECT_EQ(detail->openBtn->currentTitle(), "正在使用");
  EXPECT_FALSE(detail->openBtn->isEnabled());
  detail->headerChosen(std::string("http://bg/9"));
  settle();
  // The whole parameter map is compared, so an extra parameter fails the test just as a missing
  // one does.
  EXPECT_EQ(sent("mzv.shop.template/1.0.0/update").at(0),
            (std::map<std::string, std::string>{{"access_token", "tok"}, {"head_img", "http://bg/9"}, {"id", "2"}, {"type", "3"}}));
  // After the successful update nothing is pending any more, and both the model and the shown
  // header have moved from old.png to the new address.
  EXPECT_FALSE(detail->needUploadShopBgUrl);
  EXPECT_EQ(detail->templateModel.head_img_url, "http://bg/9");
  EXPECT_EQ(detail->headBgIV->imageURL(), "http://bg/9");
  // The in-use button stays without action.
  EXPECT_FALSE(detail->openBtn->isEnabled());
}

// With an id of 0 there is no template record to update, so the header travels in the choose
// request alone. A normal id sends update first and choose after it.
TEST_F(DecorDetailTest, ATemplateWithoutIdTakesItsHeaderWithTheChoice) {
  ok("mzv.shop.template/1.0.0/choose");
  auto detail = open(makeTemplate(0, "通用模板", false));
  detail->headerChosen(std::string("http://bg/3"));
  detail->startAction();
  settle();
  EXPECT_TRUE(sent("mzv.shop.template/1.0.0/update").empty());
  EXPECT_EQ(sent("mzv.shop.template/1.0.0/choose").at(0).at("head_img"), "http://bg/3");
}

TEST_F(DecorDetailTest, APCCreatedShopIsAskedFirstAndFailuresKeepTheScreen) {
  // The replies are used in order: the first attempt gets the gateway error, which once() then
  // retires, and the second gets a well-formed reply whose is_success is false.
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/update")).json(shoptest::gatewayError(50003, "图片地址无效")).once();
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/update")).json({{"response", {{"is_success", false}}}});
  auto detail = open(makeTemplate(5, "美妆电商", false), true);
  detail->headerChosen(std::string("http://bg/4"));
  detail->startAction();
  auto question = mztest::ui::visibleAlert();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->message, MZTemplateDetailController::pcQuestion());
  ASSERT_TRUE(mztest::ui::pressAlertButton("取消"));
  settle();
  // Declining the question must undo the disabling done by startAction, and nothing may have been
  // sent.
  EXPECT_TRUE(detail->openBtn->isEnabled());
  EXPECT_TRUE(http->requests().empty());

  // Each attempt asks the question again. The header stays pending after both kinds of failure, so
  // a further attempt would still have it to send.
  for (const char* failure : {"error", "not a success"}) {
    SCOPED_TRACE(failure);
    detail->startAction();
    ASSERT_TRUE(mztest::ui::pressAlertButton("启用"));
    settle();
    EXPECT_TRUE(detail->openBtn->isEnabled());
    EXPECT_EQ(top(), detail);
    EXPECT_TRUE(detail->needUploadShopBgUrl);
  }
  // Two failed attempts give one toast, the gateway's own message. The reply without success adds
  // no text.
  EXPECT_EQ(toasts(), std::vector<std::string>{"图片地址无效"});
  EXPECT_TRUE(sent("mzv.shop.template/1.0.0/choose").empty());
}

TEST_F(DecorDetailTest, TheCropFollowsTheHeaderShapeAndItsCancelReturnsToTheChooser) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide);
    http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/images")).json({{"response", {{"images", json::array()}}}}).once();
    // The two passes use the same id and type and differ in the name alone, so it is the name that
    // decides between the wide and the narrow shape.
    auto detail = open(makeTemplate(4, wide ? "鲜花速递" : "通用模板", false));
    detail->bgViewTaped();
    settle();
    auto chooser = std::dynamic_pointer_cast<MZTemplateChooseBGController>(top());
    ASSERT_TRUE(chooser);
    auto picture = std::make_shared<platform::Image>(320, 200, 1, platform::Color::rgb(0.5, 0.2, 0.2));
    chooser->pushToCropVCWithImage(picture);
    settle();
    auto crop = std::dynamic_pointer_cast<PLCropViewController>(top());
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->cropRatio, wide ? 5 : 6);
    crop->cancel();
    // Cancelling the crop asks for confirmation first. After "放弃" the chooser is on top again, and
    // the same picture can be cropped a second time below.
    ASSERT_TRUE(mztest::ui::pressAlertButton("放弃"));
    settle();
    EXPECT_EQ(top(), chooser);
    // Done hands the cropped picture to the detail, which keeps it pending.
    chooser->pushToCropVCWithImage(picture);
    settle();
    std::dynamic_pointer_cast<PLCropViewController>(top())->done();
    settle();
    EXPECT_EQ(top(), detail);
    ASSERT_TRUE(detail->needUploadShopBgUrl);
    // A cropped picture is held as the image itself, unlike a background from the list, which is
    // held as its address.
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<platform::Image>>(*detail->needUploadShopBgUrl));
    // Takes the detail and the chooser off the stack so that the second pass starts from the same
    // root as the first.
    nav->popToViewController(root, false);
    settle();
  }
}

// What a person sees of the detail: a chosen header shows under its frame line with "更换" over it,
// and the example page is cut where the open button begins, its rest scrolled to, not drawn below.
TEST_F(DecorDetailTest, TheHeaderShowsThroughItsFrameAndTheExampleEndsAboveTheButton) {
  http->on("POST", shoptest::gateway("mzv.shop.template/1.0.0/images")).json({{"response", {{"images", json::array()}}}}).once();
  auto detail = open(makeTemplate(4, "鲜花速递", false));
  detail->bgViewTaped();
  settle();
  auto chooser = std::dynamic_pointer_cast<MZTemplateChooseBGController>(top());
  ASSERT_TRUE(chooser);
  // One flat colour fills the whole picture, so cropping cannot change it and a rendered pixel can
  // be compared exactly.
  const auto chosen = platform::Color::rgb255(40, 90, 200);
  chooser->pushToCropVCWithImage(std::make_shared<platform::Image>(320, 180, 1, chosen));
  settle();
  std::dynamic_pointer_cast<PLCropViewController>(top())->done();
  settle();
  ASSERT_EQ(top(), detail);
  const auto window = detail->view()->window();
  // Rendered at scale 1, so one point is one pixel and the window coordinates from inWindow can
  // index the picture directly.
  const auto picture = window->renderImage(1);
  const auto inWindow = [](const platform::View& v) { return v.convertRect(v.bounds(), nullptr); };
  const auto header = inWindow(*detail->headBgIV);
  EXPECT_EQ(picture->pixel(static_cast<int>(header.midX()), static_cast<int>(header.midY())), chosen);
  // "更换" in white over the header: some of its box is the words' white, the rest the header.
  const auto change = inWindow(*detail->headBgIV->subviews().front());
  // Pixels blended at the edges of the letters match neither colour, so the two counts do not add
  // up to the box. That is why the test asks for more than 10 of each and not for exact numbers.
  int white = 0, shown = 0;
  for (int y = static_cast<int>(change.minY()); y < static_cast<int>(change.maxY()); ++y) {
    for (int x = static_cast<int>(change.minX()); x < static_cast<int>(change.maxX()); ++x) {
      const auto c = picture->pixel(x, y);
      white += c == platform::Color::whiteColor() ? 1 : 0;
      shown += c == chosen ? 1 : 0;
    }
  }
  EXPECT_GT(white, 10);
  EXPECT_GT(shown, 10);
  // Below the open button the screen's own white, though the example page reaches further down.
  const auto button = inWindow(*detail->openBtn);
  const auto example = inWindow(*detail->exampleIV);
  const double below = button.maxY() + 8;
  // Guards the last check: if the example ended above this height, white there would prove nothing
  // about the cut.
  ASSERT_GT(example.maxY(), below);
  const auto examplePicture = detail->exampleIV->renderImage(1);
  // The example is rendered by itself and must not be white at the same spot. Subtracting
  // example.minY() turns the window height into a height inside the example.
  ASSERT_NE(examplePicture->pixel(static_cast<int>(example.width() / 2), static_cast<int>(below - example.minY())), platform::Color::whiteColor());
  EXPECT_EQ(picture->pixel(static_cast<int>(button.midX()), static_cast<int>(below)), platform::Color::whiteColor());
}

}  // namespace
