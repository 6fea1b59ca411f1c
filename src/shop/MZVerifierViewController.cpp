/*
 * Runs the certification form: a segmented control switches between a company table, a personal
 * table and, when updating, an embedded manual screen. verifyType holds the way in use (0 company,
 * 1 manual, 2 quick personal); it is not the segment's index, and it also picks the countdown.
 * Typed text is stored when a field ends editing, and cells are filled from those stored values,
 * so both sides must agree on the rows. SMS codes are sent and checked for the way in use at the
 * tap. The screen is left by skipping, by switching shop or by popping.
 */
#include "shop/MZVerifierViewController.h"

#include "account/MZKeyChainController.h"
#include "account/MZSMSCodeCenter.h"
#include "account/MZShopSwitch.h"
#include "account/MZTeamService.h"
#include "chat/MZSocketManager.h"
#include "media/ImageLoadOperation.h"
#include "media/QueueManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "shop/MZCertificationSkip.h"
#include "shop/MZVerifierService.h"
#include "shop/MZVerifierText.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

const platform::Color kGrey = platform::Color::rgb255(243, 244, 245);
const platform::Color kBorder = platform::Color::rgb255(199, 199, 205);

std::shared_ptr<platform::Label> label(platform::Rect frame, long tag, const std::string& text = "") {
  auto made = std::make_shared<platform::Label>(frame);
  made->setTag(tag);
  made->setText(text);
  return made;
}

// A picture slot: its frame view (a clear view whose first subview carries the border), and in it
// the picture that answers a tap, with its caption over it.
void addPictureSlot(platform::View& content, double x, long frameTag, long pictureTag, long captionTag,
                    const std::function<void(const std::shared_ptr<platform::ImageView>&)>& tapped) {
  // The border is a subview of its own with the frame's size, 100 by 55. The picture keeps 2
  // points free on each side, which gives 96 by 51, and the caption covers the whole picture.
  auto frame = std::make_shared<platform::View>(platform::Rect(x, 5, 100, 55));
  frame->setTag(frameTag);
  frame->setBackgroundColor(platform::Color::clear());
  auto border = std::make_shared<platform::View>(platform::Rect(0, 0, 100, 55));
  border->layer().setBorderWidth(0.5);
  border->layer().setBorderColor(kBorder);
  frame->addSubview(border);
  auto picture = std::make_shared<platform::ImageView>(platform::Rect(2, 2, 96, 51));
  picture->setTag(pictureTag);
  picture->setUserInteractionEnabled(true);
  picture->setClipsToBounds(true);
  auto caption = label(platform::Rect(0, 0, 96, 51), captionTag);
  caption->setTextAlignment(platform::TextAlignment::Center);
  caption->setFont(platform::Font::system(13));
  picture->addSubview(caption);
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // The picture owns the recognizer and the recognizer owns this action; a strong reference here
  // would close a cycle and keep the picture alive.
  std::weak_ptr<platform::ImageView> weakPicture = picture;
  tap->addAction([weakPicture, tapped](platform::GestureRecognizer&) {
    if (auto p = weakPicture.lock()) tapped(p);
  });
  picture->addGestureRecognizer(tap);
  frame->addSubview(picture);
  content.addSubview(frame);
}

void styleSubmitButton(platform::Button& button) {
  button.layer().setCornerRadius(4);
  button.setClipsToBounds(true);
  button.setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(25, 181, 7)));
  button.setTitleColor(platform::Color::whiteColor());
}

// The cell and the table a field sits in, found up its superviews.
std::pair<std::shared_ptr<platform::TableViewCell>, std::shared_ptr<platform::TableView>> cellOf(platform::View& field) {
  // The nearest cell is taken first, and only views above it are tried as the table. A field
  // outside a cell gives two nulls.
  std::shared_ptr<platform::TableViewCell> cell;
  for (auto up = field.superview(); up; up = up->superview()) {
    if (!cell) {
      cell = std::dynamic_pointer_cast<platform::TableViewCell>(up);
    } else if (auto table = std::dynamic_pointer_cast<platform::TableView>(up)) {
      return {cell, table};
    }
  }
  // Reached when the views run out before a table is found, as with a cell that has been taken out
  // of its table; callers must test both parts.
  return {cell, nullptr};
}

// Gives the row a field belongs to, or nothing when it sits in no cell or no table. The keyboard
// code and the storing of typed text both rely on it.
std::optional<platform::IndexPath> rowOf(platform::View& field) {
  auto [cell, table] = cellOf(field);
  if (!cell || !table) return std::nullopt;
  if (auto path = table->indexPathForCell(*cell)) return path;
  // When the table gives no path for the cell, the row at the cell's top left corner stands in for
  // it.
  return table->indexPathForRowAtPoint(cell->frame().origin);
}

// The keyboard's animation time; a missing or odd value is the keyboard's usual one.
}  // namespace

// The countdown timers repeat and run on the main run loop, not under this object's control alone,
// so they are stopped when the screen goes.
VerifierViewController::~VerifierViewController() {
  for (auto& countdown : countdowns_) countdown.timer.invalidate();
}

// Needs the screen to be owned by a shared_ptr already: shared_from_this throws otherwise, so this
// must not be called from a constructor or the destructor.
std::shared_ptr<VerifierViewController> VerifierViewController::self() {
  return std::static_pointer_cast<VerifierViewController>(shared_from_this());
}

// The order of steps matters here: the controls must exist before layoutForm places them, and the
// tables must have their frames before setUpUpdateMode puts the manual screen in the same place.
void VerifierViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("店铺认证");
  companyCodeStr.clear();
  personCodeStr.clear();
  if (companyName == kNoCompanyName) companyName = std::string();
  std::weak_ptr<VerifierViewController> weak = self();
  auto& center = platform::NotificationCenter::defaultCenter();
  keyboardShow_ = center.addObserver(platform::Keyboard::kWillShowNotification, [weak](const platform::Notification& note) {
    if (auto self = weak.lock()) self->keyboardWillShow(note);
  });
  keyboardHide_ = center.addObserver(platform::Keyboard::kWillHideNotification, [weak](const platform::Notification& note) {
    if (auto self = weak.lock()) self->keyboardWillHide(note);
  });
  // The number codes are sent to when connectNum is empty; without an account name it is empty
  // too.
  phoneNum = MZKeyChainController::sharedInstance()->accountName().value_or("");

  verifierKindSegment = std::make_shared<platform::SegmentedControl>(std::vector<std::string>{"企业认证", "个人认证"});
  verifierKindSegment->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->segmentValueChanged();
  });
  view()->addSubview(verifierKindSegment);
  buildTables();
  skipButton = std::make_shared<platform::Button>();
  skipButton->setTitle(std::string(kSkipTitle));
  skipButton->setTitleColor(platform::Color::rgb255(102, 102, 102));
  skipButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->skipVerify();
  });
  // Skipping is for a shop that has not applied; a re-application has nothing to skip.
  skipButton->setHidden(isToUpdate != 0);
  view()->addSubview(skipButton);
  // Reads whether the skip button is hidden, so that must be settled by now: it decides if 50
  // points stay free below the tables.
  layoutForm();

  if (isToUpdate != 0) {
    setUpUpdateMode();
  } else {
    // A first application starts on the company way whatever verifyType held before; update mode
    // instead honours the value it was given.
    verifyType = 0;
    verifierKindSegment->setSelectedSegmentIndex(0);
    showWay(0);
  }
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  navigationItem().setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(
      kHelpTitle, platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto self = weak.lock()) self->openHelp();
      }));
}

// Builds both tables, their cell factories and the footers with the submit buttons. Cells are made
// later, when a table asks for one, so the factories keep copies of the helpers and only a weak
// reference to the screen.
void VerifierViewController::buildTables() {
  std::weak_ptr<VerifierViewController> weak = self();
  auto makeTable = [&] {
    auto table = std::make_shared<platform::TableView>();
    table->setBackgroundColor(kGrey);
    table->setSeparatorInset(platform::EdgeInsets{0, 15, 0, 0});
    table->setLayoutMargins(platform::EdgeInsets{0, 0, 0, 0});
    table->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self()));
    view()->addSubview(table);
    return table;
  };
  companyView = makeTable();
  personalView = makeTable();
  // Taken once, here: the fields, code buttons and footers made below get their widths from this
  // value.
  const double width = view()->bounds().width();
  // Each field starts at x and ends 15 points before the right edge. With a width of 320, a field
  // at 15 is 290 wide and the personal one at 95 is 210 wide. The screen is its delegate, which is
  // how typed text gets stored.
  auto field = [weak, width](double x, long tag, platform::KeyboardType keyboard) {
    auto made = std::make_shared<platform::TextField>(platform::Rect(x, 0, width - x - 15, 44));
    made->setTag(tag);
    made->setKeyboardType(keyboard);
    made->setClearButtonMode(platform::ViewMode::WhileEditing);
    if (auto self = weak.lock()) made->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
    return made;
  };
  // Used by both tables. It leaves the placeholder, the typed code and the button's title unset;
  // cellForRow fills these in each time.
  auto codeCell = [weak, width, field](const std::string& identifier) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    auto code = field(15, kCodeFieldTag, platform::KeyboardType::NumberPad);
    // Shortened to make room for the button: with a width of 320 the field ends at 195 and the
    // button runs from 200 to 305.
    code->setFrame(platform::Rect(15, 0, width - 140, 44));
    cell->contentView()->addSubview(code);
    auto button = std::make_shared<platform::Button>();
    button->setFrame(platform::Rect(width - 120, 7, 105, 30));
    button->setTag(kCodeButtonTag);
    button->titleLabel()->setTag(kCodeCaptionTag);  // the caption is the button's own title
    button->setTitleColor(platform::Color::rgb255(25, 181, 7));
    // The action is held by the button itself, so a strong reference to the button would keep it
    // alive for good.
    std::weak_ptr<platform::Button> weakButton = button;
    button->addAction(platform::kTouchUpInside, [weak, weakButton](platform::Control&) {
      auto self = weak.lock();
      auto b = weakButton.lock();
      if (self && b) self->sendMeCodeAction(b);
    });
    cell->contentView()->addSubview(button);
    return cell;
  };
  companyView->registerCell(kCompanyNameCell, [field](const std::string& identifier) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    auto name = field(15, kFieldTag, platform::KeyboardType::Default);
    name->setPlaceholder("请填写营业执照上的公司名称");
    cell->contentView()->addSubview(name);
    return cell;
  });
  auto tapped = [weak](const std::shared_ptr<platform::ImageView>& picture) {
    if (auto self = weak.lock()) self->choosePhoto(picture);
  };
  companyView->registerCell(kLicenseCell, [tapped](const std::string& identifier) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    addPictureSlot(*cell->contentView(), 15, 1, kLicenseTag, 3, tapped);
    // What the slot wants, beside it: the row reads apart from its slot's caption.
    auto wanted = label(platform::Rect(130, 5, 160, 55), 0, "营业执照副本");
    wanted->setFont(platform::Font::system(13));
    wanted->setTextColor(platform::Color::rgb255(153, 153, 153));
    cell->contentView()->addSubview(wanted);
    return cell;
  });
  companyView->registerCell(kOfficerIDCell, [tapped](const std::string& identifier) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    // The tags are unique within the cell: 4 and 7 for the frames, 6 and 9 for the captions.
    // cellForRow finds the captions by these numbers, so they must be changed in both places.
    addPictureSlot(*cell->contentView(), 15, 4, kFrontTag, 6, tapped);
    addPictureSlot(*cell->contentView(), 130, 7, kBackTag, 9, tapped);
    auto wanted = label(platform::Rect(240, 5, 70, 55), 0, "法人身份证");
    wanted->setFont(platform::Font::system(13));
    wanted->setTextColor(platform::Color::rgb255(153, 153, 153));
    cell->contentView()->addSubview(wanted);
    return cell;
  });
  companyView->registerCell(kCompanyCodeCell, codeCell);
  // One cell serves both the name row and the number row; cellForRow tells them apart by the row
  // and sets caption, text and placeholder.
  personalView->registerCell(kPersonalInfoCell, [field](const std::string& identifier) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
    cell->contentView()->addSubview(label(platform::Rect(15, 0, 80, 44), 1));
    cell->contentView()->addSubview(field(95, kFieldTag, platform::KeyboardType::Default));
    return cell;
  });
  personalView->registerCell(kPersonalCodeCell, codeCell);

  // The submit buttons below the rows.
  auto footer = [&](double height) { return std::make_shared<platform::View>(platform::Rect(0, 0, width, height)); };
  auto companyFooter = footer(74);
  comUpLoadBtn = std::make_shared<platform::Button>();
  comUpLoadBtn->setFrame(platform::Rect(15, 15, width - 30, 44));
  comUpLoadBtn->setTitle(std::string("提交认证"));
  styleSubmitButton(*comUpLoadBtn);
  comUpLoadBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->uploadBtn_Clicked();
  });
  companyFooter->addSubview(comUpLoadBtn);
  companyView->setTableFooterView(companyFooter);
  // Higher than the company's footer, as it holds two buttons: the first ends at 59, the second
  // runs from 69 to 113, and 5 points are left below.
  auto personalFooter = footer(118);
  wxPayButton = std::make_shared<platform::Button>();
  wxPayButton->setFrame(platform::Rect(15, 15, width - 30, 44));
  wxPayButton->setTitle(std::string("微信支付认证"));
  styleSubmitButton(*wxPayButton);
  wxPayButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->wxPayAction();
  });
  personalFooter->addSubview(wxPayButton);
  humanVerifyButton = std::make_shared<platform::Button>();
  humanVerifyButton->setFrame(platform::Rect(15, 69, width - 30, 44));
  humanVerifyButton->setTitle(std::string("个人人工认证"));
  humanVerifyButton->setTitleColor(platform::Color::rgb255(25, 181, 7));
  humanVerifyButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->humanVerifierAction();
  });
  personalFooter->addSubview(humanVerifyButton);
  personalView->setTableFooterView(personalFooter);
}

// Places everything from the view's current bounds. It can run any number of times, as it is
// called once on loading and again on each layout pass.
void VerifierViewController::layoutForm() {
  const auto bounds = view()->bounds();
  // Hosted, the host already sits below its own bar.
  const double top = isHostInView ? 0 : platform::Screen::kStatusBarHeight + platform::Screen::kNavigationBarHeight;
  verifierKindSegment->setFrame(platform::Rect(15, top + 10, bounds.width() - 30, 30));
  const double bottom = skipButton->isHidden() ? 0 : 50;
  // Example: hosted, at 320 by 568 with the skip button shown, top is 0, so the tables start at 50
  // and are 568 - 50 - 50 = 468 high; with the button hidden they are 518 high. The lower bound of
  // 0 keeps a very small view from giving a negative height.
  const platform::Rect tables(0, top + 50, bounds.width(), std::max(0.0, bounds.height() - top - 50 - bottom));
  // Frames that have not changed are not set again, since this runs on each layout pass.
  if (companyView->frame() != tables) companyView->setFrame(tables);
  if (personalView->frame() != tables) personalView->setFrame(tables);
  skipButton->setFrame(platform::Rect(15, bounds.height() - 47, bounds.width() - 30, 40));
  // Hosted, the host sets this view's frame and nobody lays it out: its parts follow by themselves.
  using V = platform::View;
  verifierKindSegment->setAutoresizingMask(V::kFlexibleWidth);
  companyView->setAutoresizingMask(V::kFlexibleWidth | V::kFlexibleHeight);
  personalView->setAutoresizingMask(V::kFlexibleWidth | V::kFlexibleHeight);
  skipButton->setAutoresizingMask(V::kFlexibleWidth | V::kFlexibleTopMargin);
  // isViewLoaded is asked first so that laying out does not itself load the manual screen's view.
  if (humanVerifierController && humanVerifierController->isViewLoaded() &&
      humanVerifierController->view()->frame() != tables)
    humanVerifierController->view()->setFrame(tables);
}

void VerifierViewController::viewDidLayoutSubviews() {
  ViewController::viewDidLayoutSubviews();
  // A layout pass before buildTables has run finds no tables, and layoutForm uses them without
  // testing.
  if (companyView) layoutForm();
}

void VerifierViewController::showWay(std::int32_t way) {
  // The tables lie in the same place: the one in front is the one in use, and those behind are
  // hidden so that nothing reads or takes their rows.
  std::shared_ptr<platform::View> front = way == 0 ? companyView : way == 2 ? personalView : nullptr;
  // Only with a manual screen can way 1 have a front view; without one, front stays null and the
  // view shown before stays as it is.
  if (way == 1 && humanVerifierController) {
    front = humanVerifierController->view();
    front->setAlpha(1);
  }
  // Leaving before the loop matters: going on with a null front would hide both tables and show
  // nothing.
  if (!front) return;
  // The third entry is null outside update mode, which the test in the loop allows for.
  for (const auto& candidate : {std::shared_ptr<platform::View>(companyView), std::shared_ptr<platform::View>(personalView),
                                humanVerifierController ? humanVerifierController->view() : nullptr}) {
    if (candidate) candidate->setHidden(candidate != front);
  }
  view()->bringSubviewToFront(*front);
}

// Turns the form into the one for a re-application: three segments instead of two, the manual
// screen embedded as a third way, and its separate button hidden, since the segment now leads
// there.
void VerifierViewController::setUpUpdateMode() {
  setTitle(kUpdateTitle);
  humanVerifyButton->setHidden(true);
  // Segments now read company, quick, manual, while verifyType counts company, manual, quick. So
  // index 1 goes with 2 and index 2 with 1, here and in segmentValueChanged.
  verifierKindSegment->insertSegment("个人人工认证", 2);
  verifierKindSegment->setTitle("个人快速认证", 1);
  // Must come before configureHumanVerifier, which copies connectNum into the manual screen.
  if (connectNum.empty()) connectNum = phoneNum;
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kHumanIdentifier);
  humanVerifierController = made ? std::dynamic_pointer_cast<HumanVerifierViewController>(*made) : nullptr;
  if (humanVerifierController) {
    // The values are handed over before view() is asked for, so that they are in place by the time
    // the manual screen's view is loaded.
    configureHumanVerifier(*humanVerifierController, true);
    view()->addSubview(humanVerifierController->view());
    humanVerifierController->view()->setFrame(companyView->frame());
    humanVerifierController->view()->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  } else {
    platform::logError("certification: the manual screen is not registered");
  }
  // Opens on the way verifyType already names. For a value other than 0, 1 or 2 no segment is
  // selected and the front view is not changed.
  switch (verifyType) {
    case 2:
      verifierKindSegment->setSelectedSegmentIndex(1);
      showWay(2);
      break;
    case 1:
      verifierKindSegment->setSelectedSegmentIndex(2);
      showWay(1);
      break;
    case 0:
      verifierKindSegment->setSelectedSegmentIndex(0);
      showWay(0);
      break;
    default:
      break;
  }
  // Only a rejected result (status -1) is filled back in, and only when isToUpdate is exactly 1;
  // other non-zero values give update mode with the form left as it was.
  if (isToUpdate == 1 && certificateResult && certificateResult->status == -1) fillFromRejected();
}

// Puts the rejected application's values back so that the user corrects them instead of typing
// anew. The caller has checked that certificateResult is there; it is used here without a test.
void VerifierViewController::fillFromRejected() {
  const auto& result = *certificateResult;
  // Type 2 fills the company table and type 4 the personal one, the same 4 that the quick way
  // sends. Other types fill nothing on this screen.
  if (result.type == 2) {
    companyName = result.company_name.value_or("");
    if (companyName == kNoCompanyName) companyName = std::string();
    companyView->reloadData();
    downloadSlot(kLicenseTag, result.license.value_or(""));
    downloadSlot(kFrontTag, result.identity_front.value_or(""));
    downloadSlot(kBackTag, result.identity_back.value_or(""));
  } else if (result.type == 4) {
    verifyerName = result.id_name.value_or("");
    verifyerId = result.id_number.value_or("");
    // The result carries only the kind's number, so the whole kind is looked up in the bundled
    // list. If the number is absent or not listed, the earlier choice stays.
    for (const auto& kind : MZIdentityModel::bundledList()) {
      if (result.id_type && kind.nid == *result.id_type) {
        selectedIdetityModel = kind;
        break;
      }
    }
    personalView->reloadData();
  }
}

void VerifierViewController::downloadSlot(int slot, const std::string& url) {
  // An absent picture comes as an empty address; the slot then keeps its empty caption and nothing
  // is loaded.
  if (url.empty()) return;
  (slot == kLicenseTag ? com_businessUrl : slot == kFrontTag ? com_personal_frontUrl : com_personal_backUrl) = url;
  // The picture loads and decodes on the media layer's queue, off the main loop; only the result
  // comes back to it. The slot counts as filled only once its picture is here, so a picture that
  // never arrives is asked for by the company checks.
  auto operation = std::make_shared<ImageLoadOperation>(url, false);
  // The operation holds its own completion block; the block must refer back weakly, or the two
  // would keep each other alive.
  std::weak_ptr<ImageLoadOperation> loading = operation;
  std::weak_ptr<VerifierViewController> weak = self();
  operation->completionBlock = [weak, loading, slot] {
    std::shared_ptr<platform::Image> picture;
    // A load without data, or with data that does not decode, leaves picture null, and the slot is
    // then not touched.
    if (auto op = loading.lock(); op && op->resultCache && !op->resultCache->imageData.empty()) {
      if (auto decoded = platform::ImageCodec::decode(op->resultCache->imageData))
        picture = std::make_shared<platform::Image>(std::move(*decoded));
    }
    // The picture is already decoded here; the main loop only stores it and reloads the table, as
    // views and this screen's fields are used from that loop.
    platform::RunLoop::main().post([weak, picture, slot] {
      auto self = weak.lock();
      if (self && picture) self->slotPictureArrived(slot, picture);
    });
  };
  QueueManager::sharedManager().addOperation(std::move(operation));
}

// Stores the picture together with the flag that marks its slot as filled; the two must change
// together. A tag other than the licence's or the front's counts as the back.
void VerifierViewController::slotPictureArrived(int slot, const std::shared_ptr<platform::Image>& picture) {
  if (slot == kLicenseTag) {
    com_businessImage = picture;
    isBusiness = true;
  } else if (slot == kFrontTag) {
    com_personal_frontImage = picture;
    isPersonalFront = true;
  } else {
    com_personal_backImage = picture;
    isPersonalBack = true;
  }
  companyView->reloadData();
}

void VerifierViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  removeBackgroundView();
}

void VerifierViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  std::weak_ptr<VerifierViewController> weak = self();
  // Registered on appearing and dropped on disappearing, so a WeChat result makes this screen ask
  // only while it is shown. The payment alert offers the other way to ask.
  payObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      kWechatPayResultNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->getWXPayResult();
      });
}

void VerifierViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  payObserver_ = {};
}

// Embedded in a host, the screen may have no navigation of its own and uses the one it was given.
// That one is held weakly, so the result can be null and callers test it.
std::shared_ptr<platform::NavigationController> VerifierViewController::navigation() {
  if (auto own = navigationController()) return own;
  return naviController.lock();
}

// Translates the segment's index into verifyType: 0 to 0, 1 to 2, and 2 to 1. The third index
// counts only in update mode.
void VerifierViewController::segmentValueChanged() {
  const long index = verifierKindSegment->selectedSegmentIndex();
  if (index == 0) {
    verifyType = 0;
    showWay(0);
  } else if (index == 1) {
    verifyType = 2;
    showWay(2);
  } else if (index == 2 && isToUpdate != 0) {
    verifyType = 1;
    showWay(1);
  }
  // Runs after verifyType has changed, yet the text being typed still lands in the right place:
  // textFieldDidEndEditing goes by the table the field sits in, not by the way in use.
  resignTextField();
}

// Ending editing is what stores the typed text, so this has to run before the stored values are
// checked or sent. The manual screen looks after its own fields and is told separately.
void VerifierViewController::resignTextField() {
  if (auto field = activedTextField.lock()) field->resignFirstResponder();
  view()->endEditing(true);
  if (humanVerifierController) resignHumanVerifier();
}

void VerifierViewController::openHelp() {
  auto nav = navigation();
  auto page = MZWebViewController::webViewWithUrl(MZURLHelper::verifierHelpURL());
  if (nav && page) nav->pushViewController(page, true);
}

void VerifierViewController::chooseIdentityType() {
  auto nav = navigation();
  auto made = platform::ScreenRegistry::shared().instantiate(MZIdentityViewController::kStoryboard,
                                                             MZIdentityViewController::kIdentifier);
  auto list = made ? std::dynamic_pointer_cast<MZIdentityViewController>(*made) : nullptr;
  if (!nav || !list) return;
  // With no kind chosen yet, the list opens on 1, the mainland identity card.
  list->selectedIdentity = selectedIdetityModel ? selectedIdetityModel->nid : 1;
  std::weak_ptr<VerifierViewController> weak = self();
  // The list may outlive this screen, hence the weak reference. The choice is stored before the
  // table is reloaded.
  list->finishBlock = [weak](const MZIdentityModel& kind) {
    auto self = weak.lock();
    if (!self) return;
    self->selectedIdetityModel = kind;
    self->personalView->reloadData();
  };
  nav->pushViewController(list, true);
}

// Called when the manual screen has finished. With updateType 1 several screens are left at once
// through popControllers; otherwise just one, without animation.
void VerifierViewController::humanVerifierFinished() {
  if (updateType == 1) return popControllers();
  if (auto nav = navigation()) nav->popViewController(false);
}

// ---- Tables

long VerifierViewController::numberOfSections(platform::TableView& table) { return &table == companyView.get() ? 3 : 2; }

// Company: name, two picture rows, code. Personal: name and number, then code. cellForRow,
// codeButton and textFieldDidEndEditing count on these positions, so a row that moves has to move
// in all of them.
long VerifierViewController::numberOfRows(platform::TableView& table, long section) {
  if (&table == companyView.get()) return section == 1 ? 2 : 1;
  return section == 0 ? 2 : 1;
}

// The company's picture rows are higher because a slot starts at 5 and is 55 high: it ends at 60
// and leaves 5 points free in a row of 65.
std::optional<double> VerifierViewController::heightForRow(platform::TableView& table, platform::IndexPath path) {
  return &table == companyView.get() && path.section == 1 ? 65.0 : 44.0;
}

// Has to agree with viewForHeader: a section gets 30 points where that returns a titled view and 0
// where it returns null.
std::optional<double> VerifierViewController::heightForHeader(platform::TableView& table, long section) {
  if (&table == companyView.get()) return section < 2 ? 30.0 : 0.0;
  return section == 0 ? 30.0 : 0.0;
}

std::shared_ptr<platform::View> VerifierViewController::viewForHeader(platform::TableView& table, long section) {
  const char* text = nullptr;
  if (&table == companyView.get()) {
    text = section == 0 ? "店铺认证信息" : section == 1 ? "上传企业经营资质图片" : nullptr;
  } else if (section == 0) {
    text = "填写个人经营者资料";
  }
  if (!text) return nullptr;
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, view()->bounds().width(), 30));
  header->setBackgroundColor(platform::Color::clear());
  auto title = label(platform::Rect(16, 3, 160, 27), 0, text);
  title->setFont(platform::Font::system(13));
  title->setTextColor(platform::Color::rgb255(102, 102, 102));
  header->addSubview(title);
  return header;
}

// Fills a cell from the stored values alone. Cells are reused, so what can differ between two uses
// is set each time, empty values included; text typed but not yet stored would be lost on a
// reload.
std::shared_ptr<platform::TableViewCell> VerifierViewController::cellForRow(platform::TableView& table,
                                                                            platform::IndexPath path) {
  auto textIn = [](const std::shared_ptr<platform::TableViewCell>& cell, long tag) {
    return std::dynamic_pointer_cast<platform::TextField>(cell->contentView()->viewWithTag(tag));
  };
  // Restores the state of the code row after a reload: the last countdown caption, the typed code,
  // and whether the button may be tapped. An empty caption means that no countdown has shown yet,
  // and the usual title is used.
  auto showCode = [&](const std::shared_ptr<platform::TableViewCell>& cell, std::int32_t way) {
    const std::string& caption = way == 0 ? comCodeTime : personCodeTime;
    const std::string& code = way == 0 ? companyCodeStr : personCodeStr;
    if (auto button = std::dynamic_pointer_cast<platform::Button>(cell->contentView()->viewWithTag(kCodeButtonTag))) {
      button->setTitle(caption.empty() ? std::string(kCodeTitle) : caption);
      // running is set as soon as sending starts, before the first tick, so a cell built in that
      // gap also comes up with its button disabled.
      button->setEnabled(!countdowns_[static_cast<std::size_t>(way)].running);
    }
    if (auto field = textIn(cell, kCodeFieldTag)) {
      field->setPlaceholder("输入短信验证码");
      field->setText(code);
    }
  };
  if (&table == companyView.get()) {
    if (path.section == 0) {
      auto cell = table.dequeueReusableCell(kCompanyNameCell, path);
      if (auto field = textIn(cell, kFieldTag)) field->setText(companyName.value_or(""));
      return cell;
    }
    if (path.section == 2) {
      auto cell = table.dequeueReusableCell(kCompanyCodeCell, path);
      showCode(cell, 0);
      return cell;
    }
    auto slot = [&](const std::shared_ptr<platform::TableViewCell>& cell, long pictureTag, long captionTag,
                    const std::shared_ptr<platform::Image>& image, const char* empty) {
      if (auto picture = std::dynamic_pointer_cast<platform::ImageView>(cell->contentView()->viewWithTag(pictureTag)))
        picture->setImage(image);
      // The caption lies over the picture, so it is emptied once there is an image and otherwise
      // says what to add.
      if (auto caption = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(captionTag)))
        caption->setText(image ? "" : empty);
    };
    if (path.row == 0) {
      auto cell = table.dequeueReusableCell(kLicenseCell, path);
      slot(cell, kLicenseTag, 3, com_businessImage, "上传副本");
      return cell;
    }
    auto cell = table.dequeueReusableCell(kOfficerIDCell, path);
    slot(cell, kFrontTag, 6, com_personal_frontImage, "上传正面");
    slot(cell, kBackTag, 9, com_personal_backImage, "上传反面");
    return cell;
  }
  if (path.section == 1) {
    auto cell = table.dequeueReusableCell(kPersonalCodeCell, path);
    showCode(cell, 2);
    return cell;
  }
  auto cell = table.dequeueReusableCell(kPersonalInfoCell, path);
  // Row 0 is the name and row 1 the number, the same order in which textFieldDidEndEditing stores
  // them.
  const bool name = path.row == 0;
  if (auto caption = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(1)))
    caption->setText(name ? "真实姓名" : "证件号码");
  if (auto field = textIn(cell, kFieldTag)) {
    field->setText(name ? verifyerName : verifyerId);
    field->setPlaceholder(name ? "你中国大陆身份证上的名字" : "身份证上的15位或18位身份证号码");
  }
  return cell;
}

void VerifierViewController::didSelectRow(platform::TableView& table, platform::IndexPath path) {
  table.deselectRow(path, true);
  // Both rows of the personal section open the identity list when tapped outside their text field;
  // the code row and the company's rows only lose their highlight.
  if (&table == personalView.get() && path.section == 0) chooseIdentityType();
}

void VerifierViewController::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
  // The table starts to decelerate: editing ends.
  if (willDecelerate) resignTextField();
}

// ---- Typed values and the keyboard

bool VerifierViewController::textFieldShouldBeginEditing(platform::TextField& field) {
  // The keyboard is announced before the field reports that editing began: the inset must
  // already know the field.
  activedTextField = std::static_pointer_cast<platform::TextField>(field.shared_from_this());
  return true;
}

void VerifierViewController::textFieldDidBeginEditing(platform::TextField& field) {
  activedTextField = std::static_pointer_cast<platform::TextField>(field.shared_from_this());
}

// Stores the text by the table and row the field sits in, since the fields share one tag and
// cannot be told apart by it. Until this has run, the checks and requests still see the old value.
void VerifierViewController::textFieldDidEndEditing(platform::TextField& field) {
  auto [cell, table] = cellOf(field);
  const auto path = rowOf(field);
  if (table && path) {
    const std::string& text = field.text();
    // If the field is in no table, or its row cannot be told, nothing is stored and only the
    // active field is cleared below.
    if (table == personalView) {
      if (path->section == 0 && path->row == 0) verifyerName = text;
      else if (path->section == 0 && path->row == 1) verifyerId = text;
      else if (path->section == 1) personCodeStr = text;
    } else if (table == companyView) {
      if (path->section == 0) companyName = text;
      else if (path->section == 2) companyCodeStr = text;
    }
  }
  // When the user moves from one field to another, the new one may have been noted before the old
  // one ends; only the field that is ending may clear the note.
  if (activedTextField.lock().get() == &field) activedTextField.reset();
}

// Gives the table in use room below its rows so that a field low in the form can be scrolled above
// the keyboard. The manual way is left alone.
void VerifierViewController::keyboardWillShow(const platform::Notification& note) {
  auto field = activedTextField.lock();
  if (verifyType == 1 || !field) return;
  const auto path = rowOf(*field);
  // The first section lies at the top of the table, so its fields need no extra room; a field
  // whose row cannot be told gets none either.
  if (!path || path->section == 0) return;
  auto table = verifyType == 0 ? companyView : verifyType == 2 ? personalView : nullptr;
  if (!table) return;
  const double keyboard = platform::Keyboard::endFrame(note.userInfo).height();
  const bool small = platform::Screen::main().bounds().height() < 490 && hostView.lock();
  // The spare room is added to the keyboard's height: a keyboard of 253 gives 333, or 283 when
  // hosted on a screen less than 490 high.
  const double bottom = keyboard + (small ? 30 : 80);
  platform::View::animate(platform::Keyboard::animationDuration(note.userInfo), [table, bottom] {
    // Only the bottom is replaced; the other three sides keep what they had.
    auto inset = table->contentInset();
    inset.bottom = bottom;
    table->setContentInset(inset);
    auto indicators = table->scrollIndicatorInsets();
    indicators.bottom = bottom;
    table->setScrollIndicatorInsets(indicators);
  });
}

void VerifierViewController::keyboardWillHide(const platform::Notification& note) {
  std::weak_ptr<VerifierViewController> weak = self();
  platform::View::animate(platform::Keyboard::animationDuration(note.userInfo), [weak] {
    auto self = weak.lock();
    if (!self) return;
    // Both tables are reset, as the segment may have changed while the keyboard was up and the
    // inset may be on the table now behind.
    for (const auto& table : {self->companyView, self->personalView}) {
      table->setContentInset({});
      table->setScrollIndicatorInsets({});
    }
  });
}

// ---- The SMS code

std::string VerifierViewController::codePhone() {
  // Fills connectNum for good, not just for this call, so sending and checking a code use the same
  // number.
  if (connectNum.empty()) connectNum = phoneNum;
  return connectNum;
}

// Finds the code button that is on screen now, which need not be the one that was tapped: a reload
// may have put another cell there. Gives null for the manual way and when the table has no cell
// for that row.
std::shared_ptr<platform::Button> VerifierViewController::codeButton(std::int32_t way) const {
  auto table = way == 0 ? companyView : way == 2 ? personalView : nullptr;
  if (!table) return nullptr;
  auto cell = table->cellForRow(platform::IndexPath{way == 0 ? 2L : 1L, 0});
  return cell ? std::dynamic_pointer_cast<platform::Button>(cell->contentView()->viewWithTag(kCodeButtonTag)) : nullptr;
}

// Asks the user to confirm the number, sends the code, and starts the countdown only once sending
// has succeeded.
void VerifierViewController::sendMeCodeAction(const std::shared_ptr<platform::Button>& sender) {
  const std::string phone = codePhone();
  // The way and the number are fixed at the tap; changing the segment while the alert or the
  // request is open does not move the countdown to another way.
  const std::int32_t way = verifyType;
  std::weak_ptr<VerifierViewController> weak = self();
  std::weak_ptr<platform::Button> weakSender = sender;
  PLAlertView::showAlertViewWithTitle("确认手机号码", verifiertext::replacingPlaceholder(kCodeQuestion, phone), "取消", {"好"},
                                      [weak, weakSender, phone, way](const PLPlatformAlert&, long index) {
    auto self = weak.lock();
    if (!self || index != 0) return;
    auto& countdown = self->countdowns_[static_cast<std::size_t>(way)];
    countdown.button = weakSender;
    // Set before the request goes out, so that neither the tapped button nor a rebuilt cell lets a
    // second code be sent while the first is under way.
    countdown.running = true;
    if (auto button = weakSender.lock()) button->setEnabled(false);
    MZSMSCodeCenter::sendMeCode(phone, kCodeBiz, {[weak, way](const platform::Result<void>& sent) {
      auto self = weak.lock();
      if (!self) return;
      auto& countdown = self->countdowns_[static_cast<std::size_t>(way)];
      if (!sent) {
        // No countdown has started, so the button is given back at once. Both the tapped button
        // and the one now shown are enabled, as they may differ after a reload.
        countdown.running = false;
        if (auto button = countdown.button.lock()) button->setEnabled(true);
        if (auto shown = self->codeButton(way)) shown->setEnabled(true);
        MZNotificationManager::showNotificationwith(sent.error().message);
        return;
      }
      countdown.count = kCodeSeconds;
      // An earlier timer for this way is stopped before it is replaced; two running together would
      // count down twice as fast.
      countdown.timer.invalidate();
      // The first tick comes a second after this, so the caption does not change until then. The
      // last argument makes the timer repeat; codeTick is what stops it.
      countdown.timer = platform::RunLoop::main().schedule(std::chrono::seconds(1), [weak, way] {
        if (auto self = weak.lock()) self->codeTick(way);
      }, true);
    }, "verifier code sent"});
  });
}

// Shows the number first and lowers it after. From 60, the first tick shows 60 and leaves 59; the
// sixtieth shows 1, leaves 0 and goes on to the end, where the plain caption replaces it in the
// same call.
void VerifierViewController::codeTick(std::int32_t way) {
  auto& countdown = countdowns_[static_cast<std::size_t>(way)];
  showCodeCaption(way, "发送验证码(" + std::to_string(countdown.count) + ")", std::nullopt);
  --countdown.count;
  if (countdown.count > 0) return;
  // The tick that reaches 0 ends the countdown at once: the button is usable after 60 seconds.
  countdown.timer.invalidate();
  countdown.running = false;
  showCodeCaption(way, "发送验证码", true);
}

// Without a value for enabled, only the caption changes and the buttons stay as they are; the
// final call passes true to give them back.
void VerifierViewController::showCodeCaption(std::int32_t way, const std::string& caption, std::optional<bool> enabled) {
  auto& countdown = countdowns_[static_cast<std::size_t>(way)];
  if (enabled) {
    if (auto button = countdown.button.lock()) button->setEnabled(*enabled);
  }
  // A code sent while the manual screen was in front counts down without showing anything.
  if (way == 1) return;
  (way == 0 ? comCodeTime : personCodeTime) = caption;
  // The caption was stored just above, so if the row has no cell at the moment, cellForRow shows
  // it when the row is next built.
  if (auto shown = codeButton(way)) {
    shown->setTitle(caption);
    if (enabled) shown->setEnabled(*enabled);
  }
}

// Checks the typed code with the server and passes a right one on to the next step of its way. The
// caller must have ended editing first, as the code is read from the stored text.
void VerifierViewController::verifierCodeNum(const std::shared_ptr<platform::Button>& sender) {
  sender->setEnabled(false);
  const std::int32_t way = verifyType;
  // Copied now, so later typing does not change what is checked. The manual way has no code on
  // this screen and gives an empty one.
  const std::string code = way == 0 ? companyCodeStr : way == 2 ? personCodeStr : std::string();
  std::weak_ptr<VerifierViewController> weak = self();
  std::weak_ptr<platform::Button> button = sender;
  MZSMSCodeCenter::verifySMSCode(codePhone(), code, kCodeBiz, {[weak, button, way](const platform::Result<bool>& result) {
    // Enabled again before the outcome is looked at, so a failed check, a wrong code and a right
    // one all leave the button usable.
    if (auto b = button.lock()) b->setEnabled(true);
    auto self = weak.lock();
    if (!self) return;
    if (!result) return MZNotificationManager::showNotificationwith(result.error().message);
    if (!*result) return MZNotificationManager::showNotificationwith(kWrongCode);
    // The way whose code was checked goes on, whatever the segments show by now.
    if (way == 0) self->beginUploadAndVerify();
    else if (way == 2) self->showPayNotice();
  }, "verifier code checked"});
}

// ---- Skipping and leaving

void VerifierViewController::skipVerify() {
  std::weak_ptr<VerifierViewController> weak = self();
  PLAlertView::showAlertViewWithTitle("", kSkipMessage, "取消", {kSkipTitle}, [weak](const PLPlatformAlert&, long index) {
    auto self = weak.lock();
    if (!self || index != 0) return;  // 0: the first further button
    MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
    MZVerifierService::skipVerifyWithTeamId(
        self->teamId, {[weak](platform::Result<bool> skipped) {
                         // Comes before the screen is looked up, so the loading view is removed
                         // even if the screen has gone in the meantime.
                         MZViewControllerLoader::dismiss();
                         auto self = weak.lock();
                         if (!self) return;
                         if (!skipped) {
                           MZErrorToast::show(skipped.error(), std::string(PLServiceError::kServerRequestErrorText));
                           return;
                         }
                         // An answer of false is not an error: the request went through but the
                         // skip was not granted, and the user stays on the form.
                         if (!*skipped) return MZNotificationManager::showNotificationwith(kSkipFailed);
                         // The skip is noted before leaving, and only after the server has agreed
                         // to it.
                         MZCertificationSkip::skipped();
                         self->goToShop();
                       },
                       "certification skip"});
  });
}

// Leaves for the shop in one of two ways: back by one screen if isLater is set, otherwise by
// choosing the shop on the server and switching the app over to it.
void VerifierViewController::goToShop() {
  if (isLater) {
    MZCertificationSkip::backInShop();
    if (auto nav = navigation()) nav->popViewController(true);
    return;
  }
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<VerifierViewController> weak = self();
  // Without a shop id the request is made with an empty string.
  const std::string shop = teamId ? std::to_string(*teamId) : std::string();
  MZTeamService::chooseTeam(shop, {[weak](platform::Result<bool> chosen) {
                                     MZViewControllerLoader::dismissWithoutAnimation();
                                     platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                                     auto self = weak.lock();
                                     if (!self) return;
                                     // Done before the outcome is examined, so the form can be
                                     // used again after either kind of failure.
                                     self->setCompanyControlsEnabled(true);
                                     if (!chosen) {
                                       MZErrorToast::show(chosen.error(),
                                                          std::string(PLServiceError::kServerRequestErrorText));
                                       return;
                                     }
                                     if (!*chosen) {
                                       // The platform did not take the shop: nothing was switched.
                                       MZNotificationManager::showNotificationwith(PLServiceError::kServerRequestErrorText);
                                       return;
                                     }
                                     // Only an open chat is closed: asking for the manager would open one.
                                     if (auto chat = MZSocketManager::existingInstance()) chat->disconnectSocket();
                                     // Runs only after the server has taken the shop and an open
                                     // chat has been closed. An absent id is passed as 0 and an
                                     // absent name as an empty one.
                                     MZShopSwitch::shopChosen(
                                         {self->teamId.value_or(0), self->teamName.value_or(""), std::nullopt,
                                          self->companyId, self->companyName});
                                     MZNotificationManager::showNotificationwith("切换到店铺：" +
                                                                                 self->teamName.value_or(""));
                                     auto windows = platform::Application::shared().windows();
                                     auto root = windows.empty() ? nullptr : windows.front()->rootViewController();
                                     // Closes what is presented over the first window's root
                                     // screen, this form included if it was shown that way.
                                     // Without a window or a root nothing is dismissed.
                                     if (root) root->dismissViewController(true);
                                   },
                                   "shop choice after certification"});
}

void VerifierViewController::popControllers() {
  // Done ahead of the navigation test, so a changed shop name is recorded even when there is
  // nothing to pop. An empty name is not passed on.
  if (teamModel && !teamModel->team_name.empty()) MZKeyChainController::sharedInstance()->shopRenamed(teamModel->team_name);
  auto nav = navigation();
  if (!nav) return;
  const auto stack = nav->viewControllers();
  // The size is unsigned, so with fewer than four screens the subtraction below would wrap round
  // to a huge index; the root is the target instead.
  if (stack.size() < 4) {
    nav->popToRootViewController(true);
    return;
  }
  // Goes back three screens: with five on the stack the target is index 1, and with exactly four
  // it is index 0, the root.
  nav->popToViewController(stack[stack.size() - 4], true);
}
