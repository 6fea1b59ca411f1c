// The outlet form: each check in order, the add and edit saves with an upload failing at each
// position, the picture text and the hours sent, the leave check, the map place and the delete.
#include <gtest/gtest.h>

#include "media/MZQiniuTokenService.h"
#include "goods/MZMoveNewGoodsCollectionViewCell.h"
#include "outlets/MZAddDoorShopViewController.h"
#include "outlets/MZDoorShopBSTimeViewController.h"
#include "outlets/MZDoorShopService.h"
#include "outlets/MZDoorShopSetController.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/media/AlbumSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/PhotoBrowser.h"
#include "tests/outlets/OutletsTestSupport.h"
#include "tests/support/ui/FakeImageLoader.h"
#include "tests/web/BridgePage.h"
#include "web/MZWebViewController.h"

namespace outletstest {
namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using S = MZDoorShopService;
using Form = MZAddDoorShopViewController;

// A plain 8 by 8 image; callers vary the red value so that the pictures of one test differ.
std::shared_ptr<platform::Image> picture(double red) {
  return platform::Image::withColor(platform::Color::rgb(red, 0.2, 0.2), {8, 8});
}

json uploaded(int n) { return {{"code", 0}, {"data", {{"attachment_id", n}, {"attachment_full_url", "http://up/" + std::to_string(n) + ".jpg"}}}}; }

class DoorShopForm : public OutletTest {
 protected:
  void SetUp() override {
    OutletTest::SetUp();
    MZWebViewController::registerScreens();
    images = mztest::FakeImageLoader::install();
    // The list under the form, as the merchant came from it.
    list = std::make_shared<MZDoorShopSetController>();
    // Answers the list's own loading. That request counts among the recorded ones, which matters
    // to tests that count them all.
    http->on("GET", gateway(S::kList.path)).json(listReply(1, 1));
    push(list);
  }
  // The place is set before the push, as if already picked on the map. Type, name, phone and
  // pictures stay empty, so the form does not pass its checks yet.
  std::shared_ptr<Form> openNew() {
    form = MZOutletScreens::make<Form>();
    form->type = Form::kAdd;
    form->address = "天目山路176号";
    form->area = "西湖区";
    form->province = "浙江省";
    form->city = "杭州市";
    form->areacode = "330106";
    form->lat = "30.27";
    form->lng = "120.12";
    push(form);
    return form;
  }
  // The form's map page, opened by its place button, once its page has loaded.
  std::shared_ptr<MZWebViewController> openMap() {
    http->on("GET", "/v2/mzvapp/teamphysical").reply(200, "text/html; charset=utf-8", "<title>map</title>");
    EXPECT_TRUE(ui::tap(*form->editLocationBtn));
    settle();
    auto map = std::dynamic_pointer_cast<MZWebViewController>(top());
    // The page loads on its own time, and the bridge calls that follow need it finished. Without
    // this wait they could reach a page that is still being replaced.
    if (map) mztest::runUntil([&] { return !map->webview()->isLoading(); });
    return map;
  }
  std::shared_ptr<Form> openOutlet(const json& record) {
    // The record must map to a model, as the result is dereferenced unchecked. The place fields
    // are then copied from the model to the form, since the form keeps its own.
    shop = std::make_shared<MZDoorShopModel>(*MZDoorShopModel::fromDictionary(record));
    form = MZOutletScreens::make<Form>();
    form->type = Form::kEdit;
    form->doorShopModel = shop;
    form->address = shop->address;
    form->area = shop->area;
    form->province = shop->province;
    form->city = shop->city;
    form->areacode = shop->county_id;
    form->lat = shop->lat;
    form->lng = shop->lng;
    push(form);
    // Fails the picture loads so that none stays open. The loop runs over a copy of the addresses,
    // so it holds even if failing one changes the loader's list.
    for (const auto& url : std::vector<std::string>(images->requests())) images->fail(url);
    settle();
    return form;
  }
  // Fills in the least that passes the checks: one type, a name, the main phone number and the
  // pictures. The first phone field stays empty because it is optional.
  void fillNew(std::size_t pictures = 1) {
    ASSERT_TRUE(ui::tap(*form->storeBtn));
    ASSERT_TRUE(ui::type(*form->doorShopName, "林记茶铺"));
    ASSERT_TRUE(ui::type(*form->doorshopPhone2, "87001234"));
    std::vector<std::shared_ptr<platform::Image>> picked;
    for (std::size_t i = 0; i < pictures; ++i) picked.push_back(picture(0.1 * static_cast<double>(i + 1)));
    form->pictureGrid->addTaken(picked);
  }
  void stubToken() {
    http->on("POST", "/api/oauthentry").withApiMethod(MZQiniuTokenService::kMethod).json({{"response", {{"upload_token", "T1"}}}});
  }
  // Each reply serves one upload, in the order given, so the position of a refusal in the list
  // decides which picture fails.
  void uploadsAnswer(const std::vector<json>& replies) {
    for (const auto& r : replies) http->on("POST", "/").once().json(r);
  }
  void save() {
    ASSERT_TRUE(ui::tap(*form->saveBtn));
    // The form holds its upload tool while pictures are going up, so a null tool marks the end of
    // that stage. The settle after it lets the save request and the return to the list finish.
    // When a check stops the save, there is nothing to wait for.
    mztest::runUntil([&] { return !form->uploadImageTool; });
    settle();
  }
  // Gives an empty map when nothing was sent, so a later at() throws and the test fails there
  // instead of comparing blank values.
  std::map<std::string, std::string> lastSent(std::string_view method) {
    auto sent = sentTo(method);
    return sent.empty() ? std::map<std::string, std::string>{} : sent.back().parameters();
  }
  std::size_t uploads() const { return requestsTo("/").size(); }
  // Counts the pictures that still have to be uploaded. The add and edit tests differ in what this
  // must be after a failed save.
  std::size_t pendingPictures() const {
    std::size_t n = 0;
    for (const auto& p : form->selectedPhotos) n += p.pending();
    return n;
  }
  std::string fault() {
    auto alert = ui::visibleAlert();
    if (!alert) return "<no alert>";
    // The text is copied before the button is pressed, because pressing closes the alert. The
    // alert has to go, or the next check would read an old message.
    const std::string message = alert->message;
    ui::pressAlertButton(alert->buttons.front());
    return message;
  }
  std::shared_ptr<mztest::FakeImageLoader> images;
  std::shared_ptr<MZDoorShopSetController> list;
  std::shared_ptr<MZDoorShopModel> shop;
  std::shared_ptr<Form> form;
};

// What the form shows reads as one form: each type's words inside its frame, the description
// where its hint was, in the hint's type.
TEST_F(DoorShopForm, TheTypesFitTheirFramesAndTheDescriptionStandsWhereItsHintDoes) {
  openOutlet(outlet("1"));
  // Frames have their final sizes only after layout, so measuring has to wait for it.
  ui::keyWindow()->layoutIfNeeded();
  for (const auto& button : {form->storeBtn, form->extractBtn}) {
    const auto& title = *button->titleLabel();
    EXPECT_LE(platform::FontMetrics::width(title.text(), title.font()) + 8, button->frame().width()) << title.text();
  }
  const auto& description = *form->recommendTV;
  const auto& hint = *form->recommendTips;
  // The text view's words begin at its frame plus the left inset, while the hint is compared by
  // its frame alone; equal values put both at the same left edge.
  EXPECT_EQ(description.frame().x() + description.textContainerInset().left, hint.frame().x());
  EXPECT_EQ(description.font().pointSize, hint.font().pointSize);
}

// A finger on an outlet's picture opens the browser on that picture, as on the goods form.
TEST_F(DoorShopForm, ATapOnAPictureOpensTheBrowserOnIt) {
  openOutlet(outlet("1"));
  ui::keyWindow()->layoutIfNeeded();
  auto cells = platform::findViews<MZMoveNewGoodsCollectionViewCell>(form->moveView);
  ASSERT_EQ(cells.size(), 2u);
  // Taps the cell itself instead of calling the grid's handler, so the path from the finger to the
  // browser is covered too.
  ASSERT_TRUE(ui::tapView(*cells[1]->contentView()));
  settle();
  auto browser = std::dynamic_pointer_cast<platform::PhotoBrowser>(top());
  ASSERT_TRUE(browser) << "the form stayed";
  EXPECT_EQ(browser->currentIndex(), 1u);
}

TEST_F(DoorShopForm, TheChecksRunInOrderAndTheFirstFailingOneStopsTheSave) {
  openNew();
  EXPECT_EQ(form->title(), "添加线下网点");
  EXPECT_EQ(form->doorshopBSHours->text(), "选择营业时间段");
  // Each round fills in just the item the last message asked for and saves again. The next message
  // then shows which check comes after it: type, name, phone, picture.
  ASSERT_TRUE(ui::tap(*form->saveBtn));
  EXPECT_EQ(fault(), "您还未设置线下网点类型哦");
  // Pickup alone is enough; the check asks for at least one of the two types.
  ASSERT_TRUE(ui::tap(*form->extractBtn));
  ASSERT_TRUE(ui::tap(*form->saveBtn));
  EXPECT_EQ(fault(), "请输入网点名称");
  ASSERT_TRUE(ui::type(*form->doorShopName, "林记"));
  ASSERT_TRUE(ui::tap(*form->saveBtn));
  EXPECT_EQ(fault(), "请输入联系电话");
  ASSERT_TRUE(ui::type(*form->doorshopPhone2, "87001234"));
  ASSERT_TRUE(ui::tap(*form->saveBtn));
  EXPECT_EQ(fault(), "请添加至少一张照片");
  form->pictureGrid->addTaken({picture(0.5)});
  // The first phone field may be empty, but a letter in it stops the save. This refusal comes as a
  // toast, not as an alert like the ones before.
  ASSERT_TRUE(ui::type(*form->doorshopPhone1, "05a"));
  ASSERT_TRUE(ui::tap(*form->saveBtn));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"网点参数格式错误"}));
  EXPECT_TRUE(http->requests().size() == 1u);  // only the list's refresh
  // A space between digits counts as a wrong character. An empty text does not, which fits the
  // first phone field being optional.
  EXPECT_TRUE(form->hasEnvoySymbol("12 3"));
  EXPECT_FALSE(form->hasEnvoySymbol(""));
  EXPECT_FALSE(form->hasEnvoySymbol("0571"));
}

TEST_F(DoorShopForm, InputsAreCutAtTheirLimitsOnWholeCharacters) {
  openNew();
  struct Case {
    // A plain pointer is enough here, since the fixture's form owns the fields for the whole test.
    platform::TextField* field;
    std::string typed;
    std::string kept;
  };
  // The name holds 20 units and the emoji takes two in UTF-16. After 19 letters only half of it
  // would fit, so it is dropped whole and 19 remain. The phone fields are cut at 4 and 11 digits.
  const std::vector<Case> cases = {
      {form->doorShopName.get(), std::string(19, 'a') + "😀", std::string(19, 'a')},
      {form->doorShopName.get(), std::string(25, 'b'), std::string(20, 'b')},
      {form->doorshopPhone1.get(), "057123", "0571"},
      {form->doorshopPhone2.get(), "138000000001", "13800000000"},
  };
  for (const auto& c : cases) {
    // Erasing may report failure when there is nothing to erase, so an empty field is accepted as
    // well.
    ASSERT_TRUE(ui::eraseText(*c.field) || c.field->text().empty());
    ASSERT_TRUE(ui::type(*c.field, c.typed));
    EXPECT_EQ(c.field->text(), c.kept);
  }
  ASSERT_TRUE(ui::type(*form->recommendTV, std::string(199, 'c') + "😀"));
  EXPECT_EQ(form->recommendTV->text(), std::string(199, 'c'));
  EXPECT_TRUE(form->recommendTips->isHidden());
}

TEST_F(DoorShopForm, AnAddSaveWhoseUploadFailsAtAnyPositionLeavesEveryPictureNewAndSendsNothing) {
  stubToken();
  // The counter is the number of uploads that succeed before the refused one: at 2, two pictures
  // go up and the third fails.
  for (std::size_t failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE(failing);
    openNew();
    fillNew(3);
    std::vector<json> replies;
    for (std::size_t i = 0; i < failing; ++i) replies.push_back(uploaded(static_cast<int>(i)));
    replies.push_back({{"code", 40001}, {"msg", "上传凭证无效"}});
    uploadsAnswer(replies);
    // Drops the requests of opening and of earlier rounds, so uploads() counts this save alone.
    http->forgetRequests();
    save();
    // The refused upload is the last one; the pictures behind it are not tried.
    EXPECT_EQ(uploads(), failing + 1);
    EXPECT_TRUE(sentTo(S::kAdd.path).empty());
    // Pictures uploaded before the failure count as new again. An add save starts over from the
    // first picture, unlike an edit save, which keeps its finished uploads.
    EXPECT_EQ(pendingPictures(), 3u);
    EXPECT_TRUE(form->saveBtn->isEnabled());
    EXPECT_EQ(toasts(), (std::vector<std::string>{"上传凭证无效"}));
    // Goes back without the leave question, so the next round starts from the list with a new
    // form.
    nav->popToViewController(list, false);
  }
}

TEST_F(DoorShopForm, AnAddSaveUploadsEveryPictureAgainAfterARefusalThenSendsTheFullAddresses) {
  stubToken();
  openNew();
  fillNew(2);
  // Four replies for two pictures, because the refused first save makes the second upload both
  // again.
  uploadsAnswer({uploaded(1), uploaded(2), uploaded(3), uploaded(4)});
  // The stub is kept by reference so that its answer can be changed from refusal to success
  // between the two saves.
  auto& add = http->on("POST", gateway(S::kAdd.path)).json({{"error_response", {{"code", 41502}, {"msg", "网点已存在"}}}});
  save();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"网点已存在"}));
  EXPECT_EQ(pendingPictures(), 2u);
  add.json({{"response", {{"is_success", true}}}});
  save();
  EXPECT_EQ(uploads(), 4u);
  const auto sent = lastSent(S::kAdd.path);
  // These are the addresses of the second round. Sending 1 and 2 would mean that results of the
  // refused save had been kept.
  EXPECT_EQ(sent.at("image"), "http://up/3.jpg,http://up/4.jpg");
  EXPECT_EQ(sent.at("is_store"), "1");
  EXPECT_EQ(sent.at("is_self_fetch"), "0");
  EXPECT_EQ(sent.at("county_id"), "330106");
  EXPECT_EQ(sent.at("address"), "天目山路176号");
  EXPECT_EQ(sent.at("business_hours"), "");
  EXPECT_EQ(sent.at("business_hours_advanced"), "[]");
  EXPECT_EQ(top(), list);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"添加成功"}));
  const auto events = platform::AnalyticsKit::shared()->events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().name, "create_store_success");
}

TEST_F(DoorShopForm, AnEditSaveKeepsUploadedAddressesAfterAFailureAndSendsFullAddressesInDisplayOrder) {
  stubToken();
  openOutlet(outlet("5"));
  EXPECT_EQ(form->title(), "编辑线下网点");
  ASSERT_EQ(form->selectedPhotos.size(), 2u);
  // The form shows a small version of the picture, marked by the !t ending; the save below must
  // send the address without it.
  EXPECT_EQ(form->selectedPhotos[0].address, "http://img/5a.jpg!t");
  form->pictureGrid->addTaken({picture(0.3), picture(0.4)});
  // The first new picture is dragged between the two existing ones.
  form->pictureGrid->moveNewGoodsImagesViewMoveAtIndexPath(*form->moveView->collectionView, {0, 2}, {0, 1});
  // After the drag the order is 5a, first new, 5b, second new. The first new picture becomes 7,
  // the second is refused, and 8 is left for the next save.
  uploadsAnswer({uploaded(7), {{"code", 40001}, {"msg", "bad"}}, uploaded(8)});
  auto& update = http->on("POST", gateway(S::kUpdate.path)).json({{"response", {{"is_success", true}}}});
  (void)update;
  save();
  EXPECT_TRUE(sentTo(S::kUpdate.path).empty());
  EXPECT_EQ(pendingPictures(), 1u);
  EXPECT_EQ(form->selectedPhotos[1].fullAddress, "http://up/7.jpg");
  EXPECT_TRUE(form->navigationItem().rightBarButtonItem()->isEnabled());
  // Reading the toasts also clears them. Without this call the failure message would still be in
  // the list compared at the end.
  toasts();
  save();
  EXPECT_EQ(uploads(), 3u);  // only the remaining one went up again
  const auto sent = lastSent(S::kUpdate.path);
  // Old and new addresses are mixed as displayed, not grouped or put in upload order, so the
  // dragged picture stays second.
  EXPECT_EQ(sent.at("image"), "http://img/5a.jpg,http://up/7.jpg,http://img/5b.jpg,http://up/8.jpg");
  EXPECT_EQ(sent.at("id"), "5");
  EXPECT_EQ(sent.at("method"), "mzv.offline/1.0.0/update");
  EXPECT_EQ(top(), list);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"更新成功"}));
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
}

TEST_F(DoorShopForm, AnOutletWithPlainTextHoursKeepsThemThroughASaveUntilEntriesReplaceThem) {
  openOutlet(outlet("6", {{"business_hours", "每天 10:00-20:00"}}));
  EXPECT_EQ(form->doorshopBSHours->text(), "每天 10:00-20:00");
  auto& update = http->on("POST", gateway(S::kUpdate.path)).json({{"error_response", {{"code", 50001}, {"msg", "稍后再试"}}}});
  ASSERT_TRUE(ui::eraseText(*form->doorShopName));
  ASSERT_TRUE(ui::type(*form->doorShopName, "新名字"));
  // No token or upload is stubbed, as both pictures are already on the server and the save goes
  // straight to the update.
  save();
  auto sent = lastSent(S::kUpdate.path);
  // With no entries the plain text is sent back as it came and the entry list is empty. Sending a
  // blank text here would wipe the outlet's hours.
  EXPECT_EQ(sent.at("business_hours"), "每天 10:00-20:00");
  EXPECT_EQ(sent.at("business_hours_advanced"), "[]");
  EXPECT_EQ(sent.at("image"), "http://img/6a.jpg,http://img/6b.jpg");
  EXPECT_EQ(toasts(), (std::vector<std::string>{"稍后再试"}));
  EXPECT_TRUE(form->navigationItem().rightBarButtonItem()->isEnabled());  // delete is back after a refusal
  // Entries made on the hours screen replace the text.
  form->openHours();
  settle();
  auto hours = std::dynamic_pointer_cast<MZDoorShopBSTimeViewController>(top());
  ASSERT_TRUE(hours);
  hours->bsTimeArray->push_back(std::make_shared<MZDoorShopBSTimeModel>(MZDoorShopBSTimeModel{"09:00", "18:00", {"周一", "周二"}}));
  // Leaving the hours screen hands its entries to the form, which rewrites the row from them.
  hours->backToLastVC();
  settle();
  EXPECT_EQ(form->doorshopBSHours->text(), "周一、周二 09:00 - 18:00；");
  update.json({{"response", {{"is_success", true}}}});
  save();
  sent = lastSent(S::kUpdate.path);
  // Once there are entries, the old text is sent empty so that the two kinds of hours cannot
  // contradict each other.
  EXPECT_EQ(sent.at("business_hours"), "");
  EXPECT_NE(sent.at("business_hours_advanced").find("\"周二\""), std::string::npos);
  EXPECT_EQ(top(), list);  // back one level
}

TEST_F(DoorShopForm, TheHoursRowReadsObjectsAndTextsAndSkipsWhatDoesNotMap) {
  const json object = {{"open_time", "09:00"}, {"close_time", "18:00"}, {"weekdays", {"周一"}}};
  json weekend = object;
  weekend["weekdays"] = {"周六", "周日"};
  // Four elements: an object, the same kind of object as JSON text, a number and broken JSON. The
  // first two become entries and the others are skipped without losing the rest. The plain text is
  // not shown, since entries come first.
  openOutlet(outlet("7", {{"business_hours_advanced", {object, weekend.dump(), 5, "{"}}, {"business_hours", "被取代"}}));
  EXPECT_EQ(form->doorshopBSHours->text(), "周一 09:00 - 18:00；周六、周日 09:00 - 18:00；");
  EXPECT_EQ(form->bsTimeArray->size(), 2u);
  // Skipping unreadable elements while loading must not count as an edit, or leaving an untouched
  // form would ask.
  EXPECT_FALSE(form->hasChanges());
}

TEST_F(DoorShopForm, TheLeaveCheckCountsTypesAndPlaceAndTheSwipeBackIsOffWhileItWouldAsk) {
  openOutlet(outlet("8"));
  EXPECT_TRUE(form->swipeBackEnabled());
  form->backToLastVC();
  settle();
  EXPECT_EQ(top(), list);  // unchanged: no question
  openOutlet(outlet("8"));
  ASSERT_TRUE(ui::tap(*form->extractBtn));
  EXPECT_FALSE(form->swipeBackEnabled());
  form->backToLastVC();
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "确定放弃编辑网点？");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  // A second tap takes the type back to what was loaded, and the form is unchanged again: it
  // compares values and does not remember that something was touched.
  ASSERT_TRUE(ui::tap(*form->extractBtn));
  EXPECT_FALSE(form->hasChanges());
  // Calls the handler that receives a place from the map page, without opening the map. The area
  // is joined from province, city and district, and a new place alone counts as a change.
  form->setDataToNativeWithDataType("store_address", {{"address", "解放路208号"}, {"province", "浙江省"}, {"city", "杭州市"},
                                                      {"district", "上城区"}, {"lat", "30.25"}, {"lng", "120.17"},
                                                      {"areacode", "330102"}});
  EXPECT_EQ(form->area, "浙江省杭州市上城区");
  EXPECT_TRUE(form->hasChanges());
  form->backToLastVC();
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(top(), list);
  // Add mode: a type alone counts, and one character of description does.
  openNew();
  // The place given before the push is not counted, so a new form can be left at once.
  EXPECT_FALSE(form->hasChanges());
  ASSERT_TRUE(ui::tap(*form->storeBtn));
  EXPECT_TRUE(form->hasChanges());
  // Takes the type off again, so that the question below can come only from the single character
  // of description.
  ASSERT_TRUE(ui::tap(*form->storeBtn));
  ASSERT_TRUE(ui::type(*form->recommendTV, "好"));
  form->backToLastVC();
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "确定放弃添加网点？");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
}

TEST_F(DoorShopForm, TheMapPageIsAskedForTheCoordinatesAndItsPlaceIsSent) {
  openOutlet(outlet("9"));
  auto map = openMap();
  ASSERT_TRUE(map);
  EXPECT_NE(map->url().find("teamphysical?type=edit"), std::string::npos);
  EXPECT_NE(map->url().find("access_token=tok"), std::string::npos);
  // The bridge page records the events the app sends, so it has to be in place before the page
  // asks for its data.
  ASSERT_TRUE(installBridgePage(*map->webview()));
  map->webview()->receiveNavigation("pelorajs://getData?datatype=position", platform::WebViewNavigationType::Other);
  settle();
  const auto ready = dataReadyEvents(*map->webview());
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].first, "baidu_map_store_address");
  // The page gets the coordinates of the record as texts, not as numbers.
  EXPECT_EQ(json::parse(ready[0].second), (json{{"lat", "30.28"}, {"lng", "120.13"}}));
  map->webview()->receiveNavigation(
      "pelorajs://putData?datatype=store_address&address=%E4%BA%BA%E6%B0%91%E8%B7%AF1%E5%8F%B7&district=d&city=c"
      "&province=p&lat=31.3&lng=120.62&areacode=320508",
      platform::WebViewNavigationType::Other);
  settle();
  // Receiving the place also closes the map, with no further tap.
  EXPECT_EQ(top(), form);
  http->on("POST", gateway(S::kUpdate.path)).json({{"response", {{"is_success", true}}}});
  save();
  const auto sent = lastSent(S::kUpdate.path);
  EXPECT_EQ(sent.at("address"), "人民路1号");
  // The link names district, city and province in that order, yet the area is sent with the
  // province first. The area code goes out as county_id.
  EXPECT_EQ(sent.at("area"), "pcd");
  EXPECT_EQ(sent.at("county_id"), "320508");
  EXPECT_EQ(sent.at("lat"), "31.3");
}

// The form and its map page hold each other only while the map shows: a form left with its map
// open goes with it, where a strong hold both ways kept the two for ever.
TEST_F(DoorShopForm, AFormLeftWithItsMapOpenIsLetGo) {
  openOutlet(outlet("9"));
  auto shown = openMap();
  ASSERT_TRUE(shown);
  const std::weak_ptr<MZWebViewController> map = shown;
  const std::weak_ptr<Form> left = form;
  // The test's own strong pointers must go first, or neither object could expire and the checks
  // below would fail whatever the form does.
  shown.reset();
  form.reset();
  nav->popToViewController(list, false);
  settle();
  EXPECT_TRUE(map.expired());
  EXPECT_TRUE(left.expired());
}

TEST_F(DoorShopForm, DeletingAsksTwiceAndReportsTheAnswer) {
  openOutlet(outlet("3"));
  // The request itself succeeds here, but its answer says the outlet was not deleted. The form
  // must treat that as a failure and stay open.
  auto& removal = http->on("POST", gateway(S::kDelete.path)).json({{"response", {{"is_success", false}}}});
  auto more = form->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(more);
  ASSERT_TRUE(ui::tap(*more));
  ASSERT_TRUE(ui::pressAlertButton("删除"));
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "你确定删除这个网点的所有信息吗");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"删除失败"}));
  EXPECT_EQ(top(), form);
  removal.json({{"response", {{"is_success", true}}}});
  // The button works again after the failed attempt, and both questions are asked once more.
  ASSERT_TRUE(ui::tap(*more));
  ASSERT_TRUE(ui::pressAlertButton("删除"));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(lastSent(S::kDelete.path).at("id"), "3");
  EXPECT_EQ(toasts(), (std::vector<std::string>{"删除成功"}));
  EXPECT_EQ(top(), list);
}

TEST_F(DoorShopForm, CustomerServiceSeesTheOutletReadOnly) {
  // Must come before the form opens, because the alert and the locked fields appear on opening.
  setLevel(0);
  openOutlet(outlet("4"));
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(fault(), "暂无权限");
  EXPECT_FALSE(form->navigationItem().rightBarButtonItem());
  EXPECT_TRUE(form->saveBtn->isHidden());
  EXPECT_FALSE(form->doorShopName->isEnabled());
  EXPECT_FALSE(form->editLocationBtn->isEnabled());
  EXPECT_FALSE(form->recommendTV->isEditable());
}

TEST_F(DoorShopForm, PicturesComeFromTheAlbumUpToFourAndTheBrowserDeletesThem) {
  auto album = platform::AlbumSource::shared();
  for (int i = 0; i < 3; ++i) {
    album->addAsset({"assets-library://asset/asset.JPG?id=A" + std::to_string(i) + "&ext=JPG", picture(0.2 * i + 0.1),
                     picture(0.2 * i + 0.1)});
  }
  openNew();
  form->pictureGrid->addTaken({picture(0.9), picture(0.8)});
  form->pictureGrid->moveNewGoodsImagesViewDidSelectAddBtn(*form->moveView->collectionView, *form->saveBtn);
  ASSERT_TRUE(ui::pressAlertButton("从相册中选择"));
  ASSERT_TRUE(album->lastRequest());
  // Two of the four places are already filled, so the album may give two more.
  EXPECT_EQ(album->lastRequest()->maxCount, 2u);
  ASSERT_TRUE(album->choose({0, 1}));
  settle();
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "需要裁剪这些图片吗");
  // Declining to crop adds the chosen pictures as they are, which fills the form to four.
  ASSERT_TRUE(ui::pressAlertButton("不用了"));
  EXPECT_EQ(form->selectedPhotos.size(), 4u);
  // The form's list and the grid's own pictures are checked separately, as they must stay in step.
  EXPECT_EQ(form->moveView->imageArr().size(), 4u);
  // The browser's delete, down to the last picture, which closes the browser.
  form->pictureGrid->moveNewGoodsImagesViewDidSelectCellItemAt(*form->moveView->collectionView, {0, 0});
  settle();
  // Deletes index 0 each time, since the remaining pictures move up. The browser must still exist
  // for each call, so it may close only after the fourth.
  for (int left = 4; left > 0; --left) {
    form->pictureGrid->photoBrowserActionButtonPressedForPhotoAtIndex(*form->pictureGrid->browser, 0);
    ASSERT_TRUE(ui::pressAlertButton("确定"));
    settle();
  }
  EXPECT_TRUE(form->selectedPhotos.empty());
  EXPECT_EQ(top(), form);
}

}  // namespace
}  // namespace outletstest
