// The certification form's frame: the modes its openers set, the typed values kept by the row of
// their cell, the keyboard insets, the two code countdowns, the identity list and the help page.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <mutex>

#include "media/ImageLoadOperation.h"
#include "media/QueueManager.h"
#include "platform/graphics/ImageCodec.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "shop/MZCertificateScreens.h"
#include "shop/MZIdentityViewController.h"
#include "tests/shop/ShopHubTestSupport.h"
#include "tests/shop/VerifierTestSupport.h"
#include "web/MZWebViewController.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;

std::string entry(const std::string& method) { return "/gw/entry/" + method; }
const std::string kSend = entry("mzv.auth.sms/1.0.0/send");

class VerifierFormTest : public shoptest::ShopScreenTest {
 protected:
  // The form leads on to the identity list, the web page and the manual screen, so all three are
  // registered before any test opens them. The blank screen gives the form something to return to.
  void SetUp() override {
    ShopScreenTest::SetUp();
    MZIdentityViewController::registerScreens();
    MZWebViewController::registerScreens();
    HumanVerifierViewController::registerScreens();
    nav->pushViewController(std::make_shared<platform::ViewController>(), false);
  }
  // A test's fetcher refers to that test's local variables. Removing it here keeps it from
  // outliving them when an ASSERT ends the test early.
  void TearDown() override {
    ImageLoadOperation::setFetcher(nullptr);
    ShopScreenTest::TearDown();
  }
  // The defaults describe a form opened outside update mode. configure may change them, and it
  // runs before the push so that the form is built from the final values.
  std::shared_ptr<VerifierViewController> open(const std::function<void(VerifierViewController&)>& configure = nullptr) {
    form = std::make_shared<VerifierViewController>();
    form->teamId = 7;
    form->connectNum = "13900000000";
    form->isLater = true;
    if (configure) configure(*form);
    nav->pushViewController(form, false);
    settle();
    return form;
  }
  std::vector<std::string> segments() {
    std::vector<std::string> out;
    for (long i = 0; i < form->verifierKindSegment->numberOfSegments(); ++i)
      out.push_back(form->verifierKindSegment->titleForSegment(i));
    return out;
  }
  // The view a person sees in front: the table or the manual screen's view that is not hidden.
  std::string front() {
    std::vector<std::string> shown;
    if (!form->companyView->isHidden()) shown.push_back("company");
    if (!form->personalView->isHidden()) shown.push_back("personal");
    if (form->humanVerifierController && !form->humanVerifierController->view()->isHidden()) shown.push_back("manual");
    // Exactly one of the three views may be visible. None or several gives "?", which matches no
    // expected name and so fails the test.
    if (shown.size() != 1) return "?";
    // Later subviews are drawn over earlier ones, so the search below runs from the end of the
    // list.
    const auto& last = form->view()->subviews();
    auto frontView = shown[0] == "company" ? std::shared_ptr<platform::View>(form->companyView)
                     : shown[0] == "personal" ? std::shared_ptr<platform::View>(form->personalView)
                                              : form->humanVerifierController->view();
    // In front of the other two, whatever else lies above.
    for (auto it = last.rbegin(); it != last.rend(); ++it) {
      // The first of the three views met from the top decides. Views that do not belong to the
      // three are passed over.
      if (*it == frontView) return shown[0];
      if (*it == form->companyView || *it == form->personalView ||
          (form->humanVerifierController && *it == form->humanVerifierController->view()))
        return "?";
    }
    return "?";
  }
  std::shared_ptr<VerifierViewController> form;
};

TEST_F(VerifierFormTest, EachOpenersModeSetsTheSegmentsTheFrontAndTheTitle) {
  struct Case {
    const char* name;
    std::int32_t isToUpdate;
    std::int32_t verifyType;
    std::vector<std::string> segments;
    long selected;
    std::string front;
    const char* title;
    bool skipShown;
  };
  // The segment position is not the verifyType number: type 0 selects segment 0, type 1 selects
  // segment 2 and type 2 selects segment 1. Outside update mode there are only two segments, and a
  // verifyType of 2 is ignored in favour of the company way.
  const std::vector<Case> cases = {
      {"hub, not applied", 0, 0, {"企业认证", "个人认证"}, 0, "company", "店铺认证", true},
      {"a stray way outside update mode", 0, 2, {"企业认证", "个人认证"}, 0, "company", "店铺认证", true},
      {"re-application by hand", 1, 1, {"企业认证", "个人快速认证", "个人人工认证"}, 2, "manual", "重新申请认证", false},
      {"re-application quick", 1, 2, {"企业认证", "个人快速认证", "个人人工认证"}, 1, "personal", "重新申请认证", false},
      {"upgrade", 2, 0, {"企业认证", "个人快速认证", "个人人工认证"}, 0, "company", "重新申请认证", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open([&](VerifierViewController& f) {
      f.isToUpdate = c.isToUpdate;
      f.verifyType = c.verifyType;
    });
    EXPECT_EQ(segments(), c.segments);
    EXPECT_EQ(form->verifierKindSegment->selectedSegmentIndex(), c.selected);
    EXPECT_EQ(front(), c.front);
    EXPECT_EQ(form->title(), c.title);
    // In update mode the manual way has a segment of its own, so the separate button is hidden
    // there.
    EXPECT_EQ(form->humanVerifyButton->isHidden(), c.isToUpdate != 0);
    EXPECT_EQ(!form->skipButton->isHidden(), c.skipShown);
    nav->popViewController(false);
    settle();
  }
}

TEST_F(VerifierFormTest, SegmentsChangeTheWayAndEndEditing) {
  // Update mode gives the form its third segment, which the tap on index 2 further down needs.
  open([](VerifierViewController& f) { f.isToUpdate = 2; });
  auto name = verifiertest::companyNameField(*form);
  ASSERT_TRUE(name->becomeFirstResponder());
  ASSERT_TRUE(ui::type(*name, "林记"));
  ASSERT_TRUE(form->verifierKindSegment->tapSegment(1));
  EXPECT_EQ(form->verifyType, 2);
  EXPECT_EQ(front(), "personal");
  EXPECT_FALSE(name->isFirstResponder());
  EXPECT_EQ(form->companyName, "林记");  // what was typed is kept as editing ends
  ASSERT_TRUE(form->verifierKindSegment->tapSegment(2));
  // Segment 2 stands for verifyType 1, the reverse of the pair checked above, where segment 1 gave
  // type 2.
  EXPECT_EQ(form->verifyType, 1);
  EXPECT_EQ(front(), "manual");
  EXPECT_EQ(form->humanVerifierController->view()->alpha(), 1);
  ASSERT_TRUE(form->verifierKindSegment->tapSegment(0));
  EXPECT_EQ(form->verifyType, 0);
  EXPECT_EQ(front(), "company");
}

TEST_F(VerifierFormTest, ARejectedCertificationFillsTheFieldsOnlyInItsOwnMode) {
  // The promise holds every fetch back until the test releases it, which makes the state before
  // the pictures arrive observable. A shared future is needed because several fetches wait for the
  // same signal.
  std::promise<void> release;
  auto released = release.get_future().share();
  // A real encoded picture, so that decoding succeeds for the addresses that receive it.
  const std::string png = *platform::ImageCodec::encodePNG(platform::Image(8, 8, 1, platform::Color::black()));
  std::vector<std::string> asked;
  std::mutex askedMutex;
  // The fetcher runs on the loader's threads, so the list of addresses is guarded by a mutex. The
  // lock ends with its block, before the wait. Held across the wait, it would keep the other
  // fetches from recording their address and block the test.
  ImageLoadOperation::setFetcher([&, released, png](const std::string& url) -> platform::Result<std::string> {
    {
      std::lock_guard lock(askedMutex);
      asked.push_back(url);
    }
    released.wait();
    // The front picture is fetched without an error but its content cannot be decoded, which must
    // count as no picture.
    if (url.find("front") != std::string::npos) return std::string("<html>not a picture</html>");
    return png;
  });
  MZCertificateResultModel company;
  company.type = 2;
  company.status = -1;
  company.company_name = "林记商贸";
  company.license = "http://pic/license.jpg";
  company.identity_front = "http://pic/front.jpg";
  company.identity_back = "http://pic/back.jpg";
  open([&](VerifierViewController& f) {
    f.isToUpdate = 1;
    f.certificateResult = company;
  });
  EXPECT_EQ(verifiertest::companyNameField(*form)->text(), "林记商贸");
  // Known addresses alone count for nothing until their pictures are here.
  EXPECT_FALSE(form->isBusiness || form->isPersonalFront || form->isPersonalBack);
  release.set_value();
  // The order matters: the fetches are released, the loader's queue runs empty, and only then does
  // the main loop process what they left for it.
  QueueManager::sharedManager().waitUntilAllOperationsAreFinished();
  platform::RunLoop::main().runPending();
  settle();
  {
    std::lock_guard lock(askedMutex);
    // The fetches may start in any order, so the addresses are sorted before they are compared.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"http://pic/back.jpg", "http://pic/front.jpg", "http://pic/license.jpg"}));
  }
  ImageLoadOperation::setFetcher(nullptr);
  EXPECT_TRUE(form->isBusiness);
  // Only the front failed to decode. Its slot keeps the caption, and the submission below stops at
  // exactly that picture.
  EXPECT_FALSE(form->isPersonalFront);
  EXPECT_TRUE(form->isPersonalBack);
  EXPECT_EQ(form->com_businessUrl, "http://pic/license.jpg");
  EXPECT_FALSE(ui::findByText(form->companyView, "上传副本"));
  EXPECT_TRUE(ui::findByText(form->companyView, "上传正面"));
  ASSERT_TRUE(verifiertest::enter(*verifiertest::codeField(*form, 0), "123456"));
  ASSERT_TRUE(ui::tap(*form->comUpLoadBtn));
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "请选择身份证正面照片");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  nav->popViewController(false);
  settle();

  // A refused quick certification, with a name and an identity type but no identity number.
  MZCertificateResultModel quick;
  quick.type = 4;
  quick.status = -1;
  quick.id_name = "林小梅";
  quick.id_type = 5;
  struct Case {
    std::int32_t isToUpdate;
    std::int64_t status;
    bool filled;
  };
  // Filling in needs both isToUpdate 1 and status -1. The second case changes only the mode and
  // the third only the status, and each alone is enough to leave the fields blank.
  for (const auto& c : {Case{1, -1, true}, Case{2, -1, false}, Case{1, 2, false}}) {
    SCOPED_TRACE(std::to_string(c.isToUpdate) + "/" + std::to_string(c.status));
    quick.status = c.status;
    open([&](VerifierViewController& f) {
      f.isToUpdate = c.isToUpdate;
      f.verifyType = 2;
      f.certificateResult = quick;
    });
    EXPECT_EQ(verifiertest::personalField(*form, 0)->text(), c.filled ? "林小梅" : "");
    // The number field stays blank in every case, so the person has to type it again even when the
    // name was filled in.
    EXPECT_EQ(verifiertest::personalField(*form, 1)->text(), "");
    EXPECT_EQ(form->selectedIdetityModel.has_value(), c.filled);
    if (c.filled) {
      EXPECT_EQ(form->selectedIdetityModel->nid, 5);
    }
    nav->popViewController(false);
    settle();
  }
}

TEST_F(VerifierFormTest, TypedValuesAreKeptByTheRowOfTheirCell) {
  open();
  ASSERT_TRUE(verifiertest::enter(*verifiertest::companyNameField(*form), "林记商贸"));
  ASSERT_TRUE(verifiertest::enter(*verifiertest::codeField(*form, 0), "1111"));
  ASSERT_TRUE(form->verifierKindSegment->tapSegment(1));
  ASSERT_TRUE(verifiertest::enter(*verifiertest::personalField(*form, 0), "林小梅"));
  ASSERT_TRUE(verifiertest::enter(*verifiertest::personalField(*form, 1), "330102199001011234"));
  ASSERT_TRUE(verifiertest::enter(*verifiertest::codeField(*form, 2), "2222"));
  EXPECT_EQ(form->companyName, "林记商贸");
  // The two ways keep separate codes: what was typed in the company table is untouched by the
  // personal one.
  EXPECT_EQ(form->companyCodeStr, "1111");
  EXPECT_EQ(form->verifyerName, "林小梅");
  EXPECT_EQ(form->verifyerId, "330102199001011234");
  EXPECT_EQ(form->personCodeStr, "2222");
  // The form refers to the field being edited weakly, and once editing has ended that reference
  // must be gone.
  EXPECT_TRUE(form->activedTextField.expired());
  // Reloaded cells show what was kept.
  form->personalView->reloadData();
  EXPECT_EQ(verifiertest::personalField(*form, 0)->text(), "林小梅");
}

TEST_F(VerifierFormTest, TheKeyboardMovesTheTableInUseOnlyForTheCodeRow) {
  struct Case {
    const char* name;
    bool hosted;
    double screenHeight;
    int way;
    bool codeRow;
    double inset;
  };
  // The inset is the keyboard's 216 points plus a margin. The margin is normally 80, giving 296,
  // and drops to 30, giving 246, for a hosted form on a screen 480 high. The last case has the
  // same small screen without a host and keeps 80, so the height alone does not decide. Rows other
  // than the code row leave the inset at 0.
  const std::vector<Case> cases = {
      {"company name", false, 568, 0, false, 0},
      {"company code", false, 568, 0, true, 216 + 80},
      {"personal code", false, 568, 2, true, 216 + 80},
      {"personal code, hosted on a small screen", true, 480, 2, true, 216 + 30},
      {"company code, small screen, not hosted", false, 480, 0, true, 216 + 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The size is set before the form opens, because both its layout and the choice of margin
    // depend on it.
    platform::Screen::main().setSize({320, c.screenHeight});
    auto host = std::make_shared<platform::View>(platform::Rect(0, 0, 320, c.screenHeight));
    open([&](VerifierViewController& f) {
      if (c.hosted) f.hostView = host;
    });
    if (c.way == 2) {
      ASSERT_TRUE(form->verifierKindSegment->tapSegment(1));
    }
    // way uses the same numbers as verifyType, 0 for the company table and 2 for the personal one.
    auto table = c.way == 0 ? form->companyView : form->personalView;
    auto other = c.way == 0 ? form->personalView : form->companyView;
    auto field = c.codeRow ? verifiertest::codeField(*form, c.way)
                           : (c.way == 0 ? verifiertest::companyNameField(*form) : verifiertest::personalField(*form, 0));
    ASSERT_TRUE(field->becomeFirstResponder());
    // Lets the keyboard's animation run out before the inset is read.
    ui::advance(0.3);
    EXPECT_EQ(table->contentInset().bottom, c.inset);
    EXPECT_EQ(table->scrollIndicatorInsets().bottom, c.inset);
    // The table that is not in use must stay as it is, or it would appear shifted when the person
    // switches to it.
    EXPECT_EQ(other->contentInset().bottom, 0);
    ASSERT_TRUE(field->resignFirstResponder());
    ui::advance(0.3);
    EXPECT_EQ(table->contentInset().bottom, 0);
    EXPECT_EQ(table->scrollIndicatorInsets().bottom, 0);
    nav->popViewController(false);
    settle();
  }
  // A keyboard notice without a frame or with an odd duration moves the table by the margin alone.
  platform::Screen::main().setSize({320, 568});
  open();
  ASSERT_TRUE(verifiertest::codeField(*form, 0)->becomeFirstResponder());
  platform::Notification odd;
  // The code field has already brought up the normal keyboard. This second notice replaces that
  // inset and does not add to it, which leaves 80.
  odd.name = platform::Keyboard::kWillShowNotification;
  odd.userInfo = {{platform::Keyboard::kDurationKey, "slow"}};
  platform::NotificationCenter::defaultCenter().post(odd);
  ui::advance(0.3);
  EXPECT_EQ(form->companyView->contentInset().bottom, 80);
}

TEST_F(VerifierFormTest, EachWayCountsDownOnItsOwnCodeButton) {
  open([](VerifierViewController& f) { f.connectNum.clear(); });
  http->on("POST", entry("mzv.utility.time/1.0.0/get")).json({{"response", {{"stamp_second", 1767225600}}}});
  http->on("POST", kSend).json({{"response", {{"is_success", true}}}});
  // Without the shop's phone the code goes to the account's own number.
  ASSERT_TRUE(ui::tap(*verifiertest::codeButton(*form, 0)));
  auto question = ui::visibleAlert();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->title, "确认手机号码");
  EXPECT_EQ(question->message, "我们将发送验证码短信到店铺绑定的手机号上：+86 13800000000");
  ASSERT_TRUE(ui::pressAlertButton("好"));
  settle();
  ui::advance(10);
  ASSERT_TRUE(form->verifierKindSegment->tapSegment(1));
  // The company countdown is running by now, and the personal button must still carry its first
  // title.
  EXPECT_EQ(verifiertest::codeButton(*form, 2)->currentTitle(), "获取验证码");
  ASSERT_TRUE(ui::tap(*verifiertest::codeButton(*form, 2)));
  ASSERT_TRUE(ui::pressAlertButton("好"));
  settle();
  ui::advance(1);
  // The count starts at 60 on the first second, so it shows 61 minus the seconds since sending.
  // The company code was sent 10 + 1 = 11 seconds ago and shows 50, the personal one a single
  // second ago and shows 60.
  EXPECT_EQ(form->comCodeTime, "发送验证码(50)");
  EXPECT_EQ(form->personCodeTime, "发送验证码(60)");
  EXPECT_EQ(verifiertest::codeButton(*form, 2)->currentTitle(), "发送验证码(60)");
  ui::advance(50);
  // The company's countdown ended while its table was behind; the personal one still runs.
  EXPECT_EQ(form->comCodeTime, "发送验证码");
  // The personal code is now 1 + 50 = 51 seconds old, and 61 - 51 = 10. The company code is at 61
  // seconds, so its count has run out.
  EXPECT_EQ(form->personCodeTime, "发送验证码(10)");
  EXPECT_FALSE(verifiertest::codeButton(*form, 2)->isEnabled());
  ASSERT_TRUE(form->verifierKindSegment->tapSegment(0));
  EXPECT_EQ(verifiertest::codeButton(*form, 0)->currentTitle(), "发送验证码");
  EXPECT_TRUE(verifiertest::codeButton(*form, 0)->isEnabled());
  ASSERT_EQ(http->requests().size() > 0, true);
  // One request for each way is expected, both going to the account's number because the form was
  // opened without one.
  std::size_t sends = 0;
  for (const auto& r : http->requests()) {
    if (r.path != kSend) continue;
    ++sends;
    EXPECT_EQ(r.parameters().at("mobile"), "13800000000");
    EXPECT_EQ(r.parameters().at("biz"), VerifierViewController::kCodeBiz);
  }
  EXPECT_EQ(sends, 2u);
}

TEST_F(VerifierFormTest, TheIdentityListIsPreselectedWithTheLastChoiceAndTheHelpPageOpens) {
  open();
  ASSERT_TRUE(form->verifierKindSegment->tapSegment(1));
  ASSERT_TRUE(ui::selectRow(*form->personalView, {0, 1}));
  settle();
  auto list = std::dynamic_pointer_cast<MZIdentityViewController>(top());
  ASSERT_TRUE(list);
  // With no choice made yet, the list opens with identity 1 selected.
  EXPECT_EQ(list->selectedIdentity, 1);
  // Guards the use of index 4 below, both in the pick and in the comparison.
  ASSERT_GT(list->identityList.size(), 4u);
  list->pick(4);
  settle();
  EXPECT_EQ(top(), form);
  ASSERT_TRUE(form->selectedIdetityModel);
  EXPECT_EQ(form->selectedIdetityModel->nid, list->identityList[4].nid);
  // The row that opened the list must not stay highlighted after the return.
  EXPECT_FALSE(form->personalView->indexPathForSelectedRow());
  ASSERT_TRUE(ui::selectRow(*form->personalView, {0, 0}));
  settle();
  list = std::dynamic_pointer_cast<MZIdentityViewController>(top());
  ASSERT_TRUE(list);
  // The preselection is passed on as the identity's nid, not as its position in the list.
  EXPECT_EQ(list->selectedIdentity, form->selectedIdetityModel->nid);
  nav->popViewController(false);
  settle();

  http->on("GET", "/v2/feature/pg01code").reply(200, "text/html", "<html><body>认证帮助</body></html>");
  ASSERT_EQ(form->navigationItem().rightBarButtonItem()->title(), "认证帮助");
  ASSERT_TRUE(ui::tap(*form->navigationItem().rightBarButtonItem()));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZWebViewController>(top()));
  EXPECT_EQ(http->requests().back().path, "/v2/feature/pg01code");
}

TEST_F(VerifierFormTest, TheManualScreenIsEmbeddedInUpdateModeAndPresentedOtherwise) {
  open([](VerifierViewController& f) {
    f.isToUpdate = 1;
    f.verifyType = 1;
    f.updateType = 1;
    f.connectNum.clear();
  });
  auto human = form->humanVerifierController;
  ASSERT_TRUE(human);
  EXPECT_EQ(human->shopMobile, "13800000000");  // the account's own number stands in for the shop's
  EXPECT_EQ(human->teamId, 7);
  EXPECT_EQ(human->updateType, 1);
  // The embedded screen is given the form's view as its host and the form's navigation controller.
  // It holds both weakly, so it does not keep its owner alive.
  EXPECT_EQ(human->hostView.lock(), form->view());
  EXPECT_EQ(human->naviController.lock(), nav);
  EXPECT_TRUE(human->view()->isDescendantOf(*form->view()));
  // It takes the same place as the company table, so switching segments does not move the content.
  EXPECT_EQ(human->view()->frame(), form->companyView->frame());
  // Finished embedded in a re-certification: three screens back (the root here).
  human->delegate.lock()->humanVerifierFinished();
  settle();
  EXPECT_EQ(ui::navigationStack(*nav).size(), 1u);

  // The finish above went back to the root, so a screen is pushed again to give the second form
  // something to return to.
  nav->pushViewController(std::make_shared<platform::ViewController>(), false);
  open([](VerifierViewController& f) { f.updateType = 2; });
  ASSERT_TRUE(form->verifierKindSegment->tapSegment(1));
  ASSERT_TRUE(ui::tap(*form->humanVerifyButton));
  settle();
  auto presented = std::dynamic_pointer_cast<platform::NavigationController>(form->presentedViewController());
  ASSERT_TRUE(presented);
  auto alone = std::dynamic_pointer_cast<HumanVerifierViewController>(presented->viewControllers().front());
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->shopMobile, "13900000000");
  EXPECT_EQ(alone->updateType, 2);
  // Having no host is what sets the presented screen apart from the embedded one. The form does
  // not keep it as its own manual screen either.
  EXPECT_FALSE(alone->hostView.lock());
  EXPECT_FALSE(form->humanVerifierController);
  // The presented screen is taken away first, and then the finish is reported to the form
  // directly. The depth is read in between, so the check measures only what the report does.
  form->dismissViewController(false);
  settle();
  // Finished standing alone in a plain certification: one screen back.
  const auto before = ui::navigationStack(*nav).size();
  form->humanVerifierFinished();
  settle();
  EXPECT_EQ(ui::navigationStack(*nav).size(), before - 1);
}

}  // namespace
