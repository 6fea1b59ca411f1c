// The manual identity certification against the local platform: the sample shop 12, refused by
// hand, opens the form with its stored pictures downloaded from the static-file host; the code
// goes to the shop's phone, both pictures go up again with the shop's private token and the
// hand-reviewed submission puts the shop under review.
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "shop/HumanVerifierViewController.h"
#include "shop/MZCertificateService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace lptest {
namespace {

// Calls advance(0.05) before each check, so a condition that depends on the screens moving on can
// come true while runUntil polls. Returns false when runUntil gives up, so callers assert on it.
bool waitFor(const std::function<bool()>& done) {
  return mztest::runUntil([&] {
    mztest::ui::advance(0.05);
    return done();
  });
}

// Takes no shop id: the answer is for the shop that choose() set before, so it must run after
// signIn() and choose().
platform::Result<MZCertificateResultModel> state() {
  return await<MZCertificateResultModel>([](auto done) { MZCertificateService::getTeamCertficateDataWithBlock(std::move(done)); });
}

TEST_F(LocalPlatformTest, ARefusedShopIsCertifiedByHandWithItsStoredPicturesUploadedAgain) {
  signIn();
  choose(12);
  auto refused = state();
  ASSERT_TRUE(refused) << refused.error();
  // Type 3 with status -1 is the refused state; the submission below keeps the type and moves the
  // status to 2.
  ASSERT_EQ(refused->type, 3);
  ASSERT_EQ(refused->status, -1);
  ASSERT_TRUE(refused->identity_hold);
  // rfind with position 0 can match only at the start, so this is a prefix test: the stored
  // picture must come from the static-file host.
  EXPECT_EQ(refused->identity_hold->rfind(config.staticFileBase + "/", 0), 0u) << *refused->identity_hold;

  HumanVerifierViewController::registerScreens();
  auto made = platform::ScreenRegistry::shared().instantiate(HumanVerifierViewController::kStoryboard,
                                                            HumanVerifierViewController::kIdentifier);
  ASSERT_TRUE(made);
  auto form = std::dynamic_pointer_cast<HumanVerifierViewController>(*made);
  ASSERT_TRUE(form);
  form->teamId = 12;
  form->shopMobile = kUser;
  // The form gets the record just fetched, and gets it before it is presented, since the stored
  // pictures it loads are named there.
  form->certificateResult = *refused;
  auto root = std::make_shared<platform::ViewController>();
  mztest::ui::showInWindow(platform::NavigationController::make(root));
  root->presentViewController(platform::NavigationController::make(form), false);
  // Both pictures must have arrived before the form is sent, because the submission uploads them
  // again.
  ASSERT_TRUE(waitFor([&] { return form->isIDHold && form->isIDFrontUploaded; }));
  EXPECT_EQ(form->nameTF->text(), "林女士");
  EXPECT_EQ(form->identityNumTF->text(), "330102198801012345");

  ASSERT_TRUE(mztest::ui::tap(*form->sendCodeButton));
  ASSERT_TRUE(mztest::ui::pressAlertButton("好"));
  // The label has to be caught while it reads exactly 60, which the small steps of waitFor allow;
  // a coarse step could pass over it.
  ASSERT_TRUE(waitFor([&] { return form->codeTimeLb->text() == "发送验证码(60)"; })) << form->codeTimeLb->text();
  ASSERT_TRUE(mztest::ui::type(*form->codeTF, "123456"));
  ASSERT_TRUE(mztest::ui::tap(*form->commitActionButton));
  // The alert marks the end of the submission, so the journal is read only after it, when the
  // uploads and the post are recorded.
  ASSERT_TRUE(waitFor([] {
    auto alert = mztest::ui::visibleAlert();
    return alert && alert->title == HumanVerifierViewController::kSubmittedTitle;
  }));

  std::size_t uploads = 0;
  bool submitted = false;
  for (const auto& line : journal()) {
    // Adds 1 for a line of the upload server and 0 for others. It stands before the continue,
    // since upload lines need not name a gateway method.
    uploads += line.value("server", "") == "upload";
    if (line.value("gateway_method", "") != "mzvpartner.account.team.certification/1.0.0/post") continue;
    submitted = true;
    const auto& params = line["params"];
    EXPECT_EQ(params["type"], "3");
    EXPECT_EQ(params["mzv_id"], "12");
    EXPECT_EQ(params["id_type"], "1");
    for (const char* picture : {"identity_hold", "identity_front"}) {
      // Narrower than the check on the stored picture: the address must lie under /uploads/, as a
      // picture sent up again does.
      const std::string url = params.value(picture, "");
      EXPECT_EQ(url.rfind(config.staticFileBase + "/uploads/", 0), 0u) << picture << " " << url;
    }
  }
  EXPECT_TRUE(submitted);
  EXPECT_EQ(uploads, 2u);
  auto reviewed = state();
  ASSERT_TRUE(reviewed) << reviewed.error();
  EXPECT_EQ(reviewed->type, 3);
  EXPECT_EQ(reviewed->status, 2);
}

}  // namespace
}  // namespace lptest
