/*
 * Lists vouchers in one of three ways chosen by voucherViewType: 0 manages them, with an add
 * button and a share sheet, 1 picks one for the caller, and 2 hands one to a given customer.
 * viewDidLoad binds the paged list to the table first, since every later load goes through list_.
 * A tapped or swiped segment sets usedStatus and refreshes; the answer arrives in promocardsArray,
 * from which the rows are drawn. The records are shared pointers, so a change to a voucher's
 * checked flag shows in its row after a reload. Callbacks that need the controller hold it weakly
 * and do nothing once it is gone.
 */
#include "marketing/screens/MZVoucherController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "chat/MZContentToCustomer.h"
#include "chat/MZPostMessage.h"
#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZSendChooseUserViewController.h"
#include "marketing/MZVoucherService.h"
#include "marketing/MZVoucherTexts.h"
#include "marketing/screens/MZVoucherCell.h"
#include "marketing/screens/MZVoucherDetailController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/share/MZShareController.h"
#include "web/share/MZUilityService.h"

namespace {

const platform::Color kAccent = platform::Color::rgb255(255, 80, 80);
const platform::Color kSegmentText = platform::Color::rgb255(85, 85, 85);
// Indexed by the segment numbers usedStatus takes, 0 to 2. makeSegments reads all three even when
// it shows fewer.
constexpr const char* kSegmentTitles[] = {"未开始", "进行中", "已结束"};
// The send-to-customer screen's kind of content for a voucher group.
constexpr std::int32_t kSendVoucherGroup = 1;

}  // namespace

double MZVoucherController::rowHeight(double applicationWidth, bool withShareBar) {
  return (applicationWidth == 414 ? 220.928 : 182) + (withShareBar ? 44 : 0);
}

// Decides both the cell identifier in cellForRow and the height in heightForRow. If the two used
// different rules, a bar would be squeezed into a short row or a plain card stretched. The picker
// and the ended segment have no bar, nor has a voucher of status 2 or one without stock.
bool MZVoucherController::hasShareBar(const MZVoucherModel& v) const {
  return voucherViewType != 1 && usedStatus != 2 && v.status != 2 && v.stock > 0;
}

// Segments 0, 1 and 2 ask for states 1, 2 and 3. The picker has no segments on screen and asks for
// state 0.
unsigned MZVoucherController::requestedState() const {
  if (voucherViewType == 1) return 0;
  return usedStatus + 1;
}

// One more than the loader's page, and 1 before viewDidLoad has bound the list, so it can be read
// at any time.
std::size_t MZVoucherController::pageIndex() const { return list_ ? list_->loader()->page() + 1 : 1; }

void MZVoucherController::viewDidLoad() {
  MZMarketBaseController::viewDidLoad();
  // The state tabs start below the navigation bar.
  setExtendsUnderTopBars(false);
  promocardsArray.clear();
  std::weak_ptr<MZVoucherController> weak = std::static_pointer_cast<MZVoucherController>(shared_from_this());

  List::Source source;
  source.pageSize = kPageSize;
  // A page of 19 or 20 says more may follow.
  source.hasMoreAfter = [](std::size_t, std::size_t count) { return count > 18; };
  // The list's source holds the controller weakly, because the controller owns the list and a
  // strong pointer would tie the two together for good. If the controller is gone the request is
  // still answered, with no change.
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto self = weak.lock();
    if (!self) return done(List::unchanged());
    // Copied now so the answer can be matched without the controller, which may have closed by
    // then.
    const int chosen = self->selectedId;
    const bool picking = self->voucherViewType == 1;
    MZVoucherService::getVouchersByState(
        self->requestedState(), static_cast<std::int64_t>(request.pageSize), static_cast<std::int64_t>(request.page),
        {[weak, done, chosen, picking](platform::Result<MZVoucherPage> page) mutable {
           // A failed request passes its error on for the list to present; a mapping error further
           // down is only logged.
           if (!page) return done(List::Reply(page.error()));
           // A voucher that did not map is left out; the others are shown.
           if (page->mappingError) platform::logWarning("vouchers: " + page->mappingError->describe());
           List::Items items;
           for (auto& voucher : page->vouchers) {
             auto shared = std::make_shared<MZVoucherModel>(std::move(voucher));
             // Restores the caller's earlier choice in the picker, where a selectedId of 0 means
             // none. The record marked here is the same object the row will hold, which lets
             // didSelectRow recognise it by pointer when it is tapped again.
             if (picking && chosen != 0 && shared->groupId == chosen) {
               shared->checked = true;
               if (auto self = weak.lock()) self->selectedVoucher = shared;
             }
             items.push_back(std::move(shared));
           }
           done(List::Reply(std::move(items)));
         },
         "voucher page"});
  };
  // The list hands its vouchers to showVouchers. It must be bound before the first
  // initDataFromServer below, which uses list_ without a check.
  list_ = List::bind(std::static_pointer_cast<MZVoucherController>(shared_from_this()), tableView, std::move(source),
                     &MZVoucherController::showVouchers,
                     MZListLook().empty("优惠哦～", "没有任何").noMore("").network().endMoreOnFailure().clearOnFailedFirst());
  tableView->setTableFooterView(std::make_shared<platform::View>());

  // Runs in the picker too, where headView is built but not put on screen and the table keeps its
  // full height.
  makeSegments();
  if (voucherViewType != 1) {
    // The segment bar stays above the rows, where a person can always reach it.
    const auto bounds = view()->bounds();
    view()->addSubview(headView);
    tableView->setFrame(platform::Rect(0, kHeaderHeight, bounds.width(), bounds.height() - kHeaderHeight));
    // A voucher scrolled on shows only below the bar: the part above is not drawn under it.
    tableView->setClipsToBounds(true);
  }
  // The picker loads directly and leaves here, so it gets no swipes and no add button, and
  // usedStatus keeps the value it had.
  if (voucherViewType == 1) {
    setTitle("选择优惠");
    initDataFromServer();
    return;
  }
  setTitle(voucherViewType == 2 ? "发放优惠券" : "优惠券");
  // Adding is offered in mode 0 alone; mode 2 has the same segments and swipes but no button.
  if (voucherViewType == 0) {
    navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
        MZBarButtonItem::action(&MZVoucherController::addVoucher), "添加", std::nullopt, shared_from_this()));
  }
  for (auto direction : {platform::SwipeGestureRecognizer::Direction::Left, platform::SwipeGestureRecognizer::Direction::Right}) {
    auto swipe = std::make_shared<platform::SwipeGestureRecognizer>(direction);
    swipe->addAction([weak, direction](platform::GestureRecognizer&) {
      if (auto self = weak.lock()) self->swipedAction(direction);
    });
    tableView->addGestureRecognizer(swipe);
  }
  // Opens on the first segment, whatever usedStatus was before, and starts the first load. It
  // comes last because it needs the buttons, the marker bar and list_.
  statusChangeAction(*notUsedBtn);
}

void MZVoucherController::makeSegments() {
  const double width = view()->bounds().width();
  // With a width of 360, three segments are 120 wide and start at 0, 120 and 240. With two they
  // are 180 wide, and the third button is placed at 360 with no width and hidden.
  const double segment = width / segmentCount();
  headView = std::make_shared<platform::View>(platform::Rect(0, 0, width, kHeaderHeight));
  headView->setBackgroundColor(platform::Color::whiteColor());
  std::weak_ptr<MZVoucherController> weak = std::static_pointer_cast<MZVoucherController>(shared_from_this());
  std::vector<std::shared_ptr<platform::Button>> buttons;
  // Three buttons are made whatever segmentCount says, so segmentButton and statusChangeAction can
  // use each one without a null check.
  for (unsigned i = 0; i < 3; ++i) {
    auto button = std::make_shared<platform::Button>();
    button->setTitle(kSegmentTitles[i]);
    button->setTitleColor(kSegmentText);
    button->setAccessibilitySelected(i == usedStatus);
    button->setTag(kFirstSegmentTag + i);
    // The third segment is there only when the list has three.
    const double w = i < segmentCount() ? segment : 0;
    button->setFrame(platform::Rect(segment * i, 0, w, kHeaderHeight - 2));
    button->setHidden(w == 0);
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& control) {
      if (auto self = weak.lock()) self->statusChangeAction(static_cast<platform::Button&>(control));
    });
    headView->addSubview(button);
    buttons.push_back(button);
  }
  notUsedBtn = buttons[0];
  beingUsedBtn = buttons[1];
  haveUsedBtn = buttons[2];
  // The marker is one segment wide and starts under the first; statusChangeAction moves it
  // sideways and keeps its size.
  scrollSeperateV = std::make_shared<platform::View>(platform::Rect(0, 34, segment, 2));
  scrollSeperateV->setBackgroundColor(kAccent);
  headView->addSubview(scrollSeperateV);
  auto hairline = std::make_shared<platform::View>(platform::Rect(0, kHeaderHeight - 0.5, width, 0.5));
  hairline->setBackgroundColor(platform::Color::rgb255(232, 233, 235));
  headView->addSubview(hairline);
}

// Any number other than 0 and 1 gives the third button, so a caller has to check segmentCount
// first, as swipedAction does.
std::shared_ptr<platform::Button> MZVoucherController::segmentButton(unsigned segment) const {
  switch (segment) {
    case 0:
      return notUsedBtn;
    case 1:
      return beingUsedBtn;
    default:
      return haveUsedBtn;
  }
}

// The shop's permissions are asked for again at each appearance, so also on the way back from the
// editor.
void MZVoucherController::viewWillAppear(bool animated) {
  MZMarketBaseController::viewWillAppear(animated);
  MZShopRights::shared().updatePermission();
}

// The segment is known by the button's address, and a button that is neither the second nor the
// third counts as the first. Choosing the current segment again is not skipped: it reloads the
// list, which openEditor relies on after a save.
void MZVoucherController::statusChangeAction(platform::Button& button) {
  usedStatus = &button == beingUsedBtn.get() ? 1 : (&button == haveUsedBtn.get() ? 2 : 0);
  for (unsigned i = 0; i < 3; ++i) {
    segmentButton(i)->setTitleColor(i == usedStatus ? kAccent : kSegmentText);
    segmentButton(i)->setAccessibilitySelected(i == usedStatus);
  }
  // The marker's x is the segment number times the segment width: at 360 wide with three segments,
  // segment 2 puts it at 240. The animation holds the bar and a copy of its frame, not the
  // controller.
  const double segment = view()->bounds().width() / segmentCount();
  auto frame = scrollSeperateV->frame();
  platform::View::animate(0.2, [bar = scrollSeperateV, frame, x = usedStatus * segment] {
    bar->setFrame(platform::Rect(x, frame.y(), frame.width(), frame.height()));
  });
  initDataFromServer();
}

// A swipe to the left goes one segment on and one to the right goes one back. At either end
// nothing happens, not even a reload, and the limit is segmentCount, so a hidden third segment
// cannot be reached.
void MZVoucherController::swipedAction(platform::SwipeGestureRecognizer::Direction direction) {
  using Direction = platform::SwipeGestureRecognizer::Direction;
  if (direction == Direction::Left && usedStatus + 1 < segmentCount()) {
    statusChangeAction(*segmentButton(usedStatus + 1));
  } else if (direction == Direction::Right && usedStatus > 0) {
    statusChangeAction(*segmentButton(usedStatus - 1));
  }
}

void MZVoucherController::initDataFromServer() {
  // Scrolled up first, so the new segment is read from its first row and not from the depth
  // reached in the old one.
  tableView->scrollToTop();
  // The rows of the segment left behind stay until the new one answers; its placeholder goes now.
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  list_->refresh();
}

void MZVoucherController::tryLoadMoreData() { list_->loadMore(); }

// Replaces the array instead of adding to it, so the rows are exactly the vouchers handed over.
// The pointers are copied, not the records.
void MZVoucherController::showVouchers(const std::vector<std::shared_ptr<MZVoucherModel>>& vouchers) {
  promocardsArray = vouchers;
}

// A null voucher opens the editor with none to edit.
void MZVoucherController::addVoucher() { openEditor(nullptr); }

// Without the editor screen or a navigation controller to push it on, the call ends quietly. The
// editor gets the list's own record, not a copy.
void MZVoucherController::openEditor(const std::shared_ptr<MZVoucherModel>& voucher) {
  auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kEditorIdentifier);
  auto editor = made ? std::dynamic_pointer_cast<MZVoucherDetailController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!editor || !navigation) return;
  editor->voucher = voucher;
  std::weak_ptr<MZVoucherController> weak = std::static_pointer_cast<MZVoucherController>(shared_from_this());
  // Called by the editor: it returns to this list and reloads the segment that was open, so the
  // change is fetched from the server and not patched into the row. The weak pointer lets the list
  // go while the editor is still held.
  editor->voucherBlock = [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto navigation = self->navigationController()) navigation->popToViewController(self, true);
    self->statusChangeAction(*self->segmentButton(self->usedStatus));
  };
  navigation->pushViewController(editor, true);
}

long MZVoucherController::numberOfRows(platform::TableView&, long) { return static_cast<long>(promocardsArray.size()); }

std::shared_ptr<platform::TableViewCell> MZVoucherController::cellForRow(platform::TableView& table,
                                                                         platform::IndexPath indexPath) {
  const auto& voucher = promocardsArray.at(static_cast<std::size_t>(indexPath.row));
  // Cells with and without the bar are kept apart by identifier, since a cell's bar is settled
  // when it is built and cannot be added on reuse.
  const char* identifier = hasShareBar(*voucher) ? MZVoucherCell::kShareIdentifier : MZVoucherCell::kPlainIdentifier;
  auto reused = std::dynamic_pointer_cast<MZVoucherCell>(table.dequeueReusableCell(identifier));
  auto cell = reused ? reused : std::make_shared<MZVoucherCell>(identifier);
  cell->setViewsByData(voucher);
  // Set on every pass because a reused cell still carries the block of its former row; the picker
  // clears it.
  if (voucherViewType == 1) {
    cell->shareBlock = nullptr;
  } else {
    std::weak_ptr<MZVoucherController> weak = std::static_pointer_cast<MZVoucherController>(shared_from_this());
    cell->shareBlock = [weak](const std::shared_ptr<MZVoucherModel>& shared) {
      if (auto self = weak.lock()) self->shareVoucher(shared);
    };
  }
  return cell;
}

std::optional<double> MZVoucherController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  const auto& voucher = promocardsArray.at(static_cast<std::size_t>(indexPath.row));
  // Must ask hasShareBar just as cellForRow does, for the height to fit the kind of cell made
  // there.
  return rowHeight(platform::Screen::main().applicationFrame().width(), hasShareBar(*voucher));
}

// No section header is needed: the segment bar is a view of its own above the table, so it does
// not scroll with the rows.
std::optional<double> MZVoucherController::heightForHeader(platform::TableView&, long) { return 0; }

std::shared_ptr<platform::View> MZVoucherController::viewForHeader(platform::TableView&, long) { return nullptr; }

void MZVoucherController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  // A copy of the pointer and not a reference into the array, so the record stays valid even if
  // finishedBlock leads to a new promocardsArray.
  const auto tapped = promocardsArray.at(static_cast<std::size_t>(indexPath.row));
  if (voucherViewType != 1) return openEditor(tapped);
  // The choice handed in at the start ends with the first tap; otherwise a page requested later
  // would check that voucher again.
  selectedId = 0;
  const bool wasChosen = selectedVoucher == tapped;
  // Clears the old mark in every case, which keeps at most one voucher chosen by taps. With A
  // chosen, tapping B unchecks A and checks B; tapping A again leaves none, and finishedBlock gets
  // null.
  if (selectedVoucher) selectedVoucher->checked = false;
  if (wasChosen) {
    selectedVoucher = nullptr;
  } else {
    selectedVoucher = tapped;
    tapped->checked = true;
  }
  if (finishedBlock) finishedBlock(selectedVoucher);
  // The marks were changed in the records alone; the reload makes the cells draw them.
  table.reloadData();
}

// --- sharing and sending

void MZVoucherController::shareVoucher(const std::shared_ptr<MZVoucherModel>& shared) {
  if (!shared) return;
  // A copy, because the share sheet and the address request answer later, when the list may have
  // been refreshed and its record changed or dropped.
  const MZVoucherModel voucher = *shared;
  const std::string description = MZVoucherTexts::shareDescription(voucher);
  if (voucherViewType == 0) {
    const std::string logo = MZKeyChainController::sharedInstance()->fetchTeamLogo().value_or(std::string());
    std::weak_ptr<MZVoucherController> weak = std::static_pointer_cast<MZVoucherController>(shared_from_this());
    // Of the channels listed, this controller handles kSendTitle itself, by opening the send
    // screen; for the others the callback does nothing.
    MZShareController::shareInstance().showShareSheetWithSort(
        {kSendTitle, "微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博", "短信"}, description,
        MZVoucherTexts::shareTitle(voucher), voucher.fetchUrl, logo, logo, std::nullopt,
        [weak, voucher](const std::string& channel, const std::string& url) {
          auto self = weak.lock();
          if (self && channel == kSendTitle) self->presentSendScreen(voucher, url);
        },
        shared_from_this());
    return;
  }
  if (voucherViewType != 2) return;
  // A customer of type "weixin" gets the voucher group's id as a message at once, with no link or
  // question. Other customers go on to the text with an address below.
  if (register_type == "weixin") return postMessage(std::to_string(voucher.groupId), uid, register_type);
  std::weak_ptr<MZVoucherController> weak = std::static_pointer_cast<MZVoucherController>(shared_from_this());
  // Shared by the two ways out below, so an empty address and a shortened one end in the same
  // question to the user. It holds copies, since the short address comes later.
  auto send = [weak, voucher, description](const std::string& url) {
    if (auto self = weak.lock()) self->sendToPeloraUser(voucher, description, url);
  };
  // With no address there is nothing to shorten, and the text is offered without one.
  if (voucher.fetchUrl.empty()) return send(voucher.fetchUrl);
  // A failed shortening is not reported: the voucher's own address serves.
  MZUilityService::urlToShortWithUrl(voucher.fetchUrl, {[send, long_ = voucher.fetchUrl](platform::Result<std::string> shortUrl) {
                                                          send(shortUrl && !shortUrl->empty() ? *shortUrl : long_);
                                                        },
                                                        "voucher short address"});
}

void MZVoucherController::presentSendScreen(const MZVoucherModel& voucher, const std::string& url) {
  auto made = platform::ScreenRegistry::shared().instantiate("Webview", "sendproductnv");
  if (!made) {
    platform::logError("no send-to-customer screen: " + made.error().message);
    return;
  }
  std::shared_ptr<platform::ViewController> first = *made;
  // The registry may return the screen wrapped in a navigation controller. The voucher then goes
  // to the first screen inside, while the wrapper itself is what gets presented.
  if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(first)) {
    const auto stack = navigation->viewControllers();
    if (!stack.empty()) first = stack.front();
  }
  if (first) {
    // Filled before it is presented, so the screen has its content when it appears.
    MZSendChooseUserViewController::fillSendScreenIn(
        *first, {kSendVoucherGroup, std::to_string(voucher.groupId), MZVoucherTexts::customerText(voucher, url), std::nullopt});
  }
  presentViewController(*made, true);
}

void MZVoucherController::postMessage(const std::string& content, const std::string& toUid, const std::string& fansType) {
  // The voucher group's "news" message, built as the send-to-customer screen builds it for a WeChat fan.
  const MZPostMessage message =
      MZSendChooseUserViewController::messageFor(kSendVoucherGroup, content, toUid, fansType, false, std::nullopt);
  // The customer as the list was opened for them: a conversation new to the store shows them.
  std::optional<MZContentToCustomer::Shown> shown;
  // Copied out of user for the send; without a user it stays empty and the message goes without
  // these details.
  if (user) shown = MZContentToCustomer::Shown{user->nickname, user->avatar, user->fans_id, user->type};
  auto& application = platform::Application::shared();
  // Switched off first thing in the completion, before the result is looked at, so a failure
  // cannot leave it on. The completion does not touch the controller and therefore works after the
  // list has closed.
  application.setNetworkActivityIndicatorVisible(true);
  MZContentToCustomer::send(message, std::move(shown),
                            {[](platform::Result<MZSentMessage> sent) {
                               platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                               if (!sent) return MZErrorToast::show(sent.error());
                               MZNotificationManager::showNotificationwith("发送成功");
                             },
                             "voucher chat message"});
}

// Sends nothing by itself: after a confirmation it puts the text on the pasteboard and opens the
// customer's chat with it. A voucher named "A" gives "【A】", then the description, then the
// address, with nothing between them.
void MZVoucherController::sendToPeloraUser(const MZVoucherModel& voucher, const std::string& description,
                                           const std::string& url) {
  const std::string text = "【" + voucher.name + "】" + description + url;
  std::weak_ptr<MZVoucherController> weak = std::static_pointer_cast<MZVoucherController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", MZSendChooseUserViewController::kWebCustomerMessage,
                                      MZSendChooseUserViewController::kCancel, {MZSendChooseUserViewController::kConfirm},
                                      [weak, text](const PLPlatformAlert&, long index) {
                                        // The locked pointer keeps the list alive to the end of
                                        // this block, which is needed because the pop below takes
                                        // it off the stack while uid and sendToCustomerInNavi are
                                        // still to be used. Index 0 is the confirm button; any
                                        // other answer ends here.
                                        auto self = weak.lock();
                                        if (!self || index != 0) return;
                                        platform::Pasteboard::general().setString(text);
                                        auto navigation = self->navigationController();
                                        if (!navigation) return;
                                        // Read before the pop, so the root can be examined
                                        // afterwards. If it is the tab bar, the chat can be opened
                                        // on this same stack.
                                        const auto stack = navigation->viewControllers();
                                        navigation->popToRootViewController(false);
                                        if (!stack.empty() && std::dynamic_pointer_cast<platform::TabBarController>(stack.front())) {
                                          self->sendToCustomerInNavi(navigation, self->uid, text);
                                          return;
                                        }
                                        // The list's stack was presented over another one: go back to that.
                                        auto presenter = navigation->presentingViewController();
                                        // The presenter was taken first, while this stack was
                                        // still presented. The chat opens only if the presenter is
                                        // a navigation controller with the tab bar at its root; if
                                        // not, the text remains on the pasteboard and no chat
                                        // opens.
                                        navigation->dismissViewController(false);
                                        auto below = std::dynamic_pointer_cast<platform::NavigationController>(presenter);
                                        if (!below || below->viewControllers().empty()) return;
                                        if (!std::dynamic_pointer_cast<platform::TabBarController>(below->viewControllers().front())) return;
                                        below->popToRootViewController(false);
                                        self->sendToCustomerInNavi(below, self->uid, text);
                                      });
}

// Expects a navigation controller already popped to its root, as both callers leave it. The tab is
// switched before the push, so going back from the chat lands on tab index 1.
void MZVoucherController::sendToCustomerInNavi(const std::shared_ptr<platform::NavigationController>& navigation,
                                               const std::string& toUid, const std::string& content) {
  const auto stack = navigation->viewControllers();
  if (auto tabs = stack.empty() ? nullptr : std::dynamic_pointer_cast<platform::TabBarController>(stack.front()))
    tabs->setSelectedIndex(1);
  auto made = platform::ScreenRegistry::shared().instantiate("Chat", "chat");
  if (!made) {
    platform::logError("no chat screen: " + made.error().message);
    return;
  }
  // The chat's fields are set before the push, so they are in place when it appears. The user is
  // copied if there is one; toUid and register_type are passed on either way. A registered screen
  // of another type is still pushed, unfilled.
  if (auto* chat = dynamic_cast<MZChatViewController*>(made->get())) {
    chat->copiedString = content;
    if (user) chat->user = *user;
    chat->uid = toUid;
    chat->register_type = register_type;
    chat->is_read = true;
  }
  navigation->pushViewController(*made, false);
}
