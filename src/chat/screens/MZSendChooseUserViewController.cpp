/*
 * Shows a list of customers and sends the chosen one the shop content that setSendContent stored
 * beforehand. The inbox rows fill the table first, and the server's page replaces them when it
 * arrives. A tap then takes one of two paths: postMessage sends through the service and closes the
 * screen, or, after a confirmation, handLinkToPeloraUser copies the text, closes the screen and
 * opens a chat in the main navigation stack. isSending is set from the start of a post until its
 * result and makes didSelectRow ignore taps in between.
 */
#include "chat/screens/MZSendChooseUserViewController.h"

#include <utility>

#include "chat/MZContentToCustomer.h"
#include "chat/MZChatService.h"
#include "chat/MZMessageDataManager.h"
#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZMessageCell.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "service/MZErrorToast.h"
#include "ui/MZNotificationManager.h"
#include "ui/PLAlertView.h"

namespace {

using Row = MZSendChooseUserViewController::Row;

void setNetworkActivity(bool on) { platform::Application::shared().setNetworkActivityIndicatorVisible(on); }

// Gives null once the screen is gone. The cast is unchecked, so the weak pointer passed in must
// come from a MZSendChooseUserViewController.
std::shared_ptr<MZSendChooseUserViewController> lockScreen(const std::weak_ptr<platform::ViewController>& weak) {
  return std::static_pointer_cast<MZSendChooseUserViewController>(weak.lock());
}

// The navigation stack `p` when it holds screens and its root is the main tab bar (the one tab bar
// that roots a navigation stack; the shell is built above this folder), after popping
// it to that root; null otherwise (it is still popped when it holds screens).
std::shared_ptr<platform::NavigationController> mainStackOf(const std::shared_ptr<platform::ViewController>& p) {
  auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(p);
  if (!navigation || navigation->viewControllers().empty()) return nullptr;
  // For example, a stack of tab bar, list and detail is cut down to the tab bar, so the chat
  // pushed later sits directly above it.
  navigation->popToRootViewController(false);
  auto tabs = std::dynamic_pointer_cast<platform::TabBarController>(navigation->viewControllers().front());
  if (!tabs) return nullptr;
  // Selected under the coming chat, so going back from that chat lands on this tab.
  tabs->setSelectedIndex(MZSendChooseUserViewController::kCustomersTab);
  return navigation;
}

}  // namespace

// The same screen is registered bare and as the root of a navigation controller, and sendScreenIn
// finds it in either form.
void MZSendChooseUserViewController::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<MZSendChooseUserViewController>(); });
  registry.registerScreen(kStoryboard, kNavigationIdentifier, [] {
    return platform::NavigationController::make(std::make_shared<MZSendChooseUserViewController>());
  });
}

// The pointer is borrowed and lasts no longer than the screen passed in. Another kind of screen,
// or a navigation controller without screens, gives null, and fillSendScreenIn then does nothing.
MZSendChooseUserViewController* MZSendChooseUserViewController::sendScreenIn(platform::ViewController& made) {
  if (auto* screen = dynamic_cast<MZSendChooseUserViewController*>(&made)) return screen;
  auto* navigation = dynamic_cast<platform::NavigationController*>(&made);
  if (!navigation || navigation->viewControllers().empty()) return nullptr;
  return dynamic_cast<MZSendChooseUserViewController*>(navigation->viewControllers().front().get());
}

void MZSendChooseUserViewController::fillSendScreenIn(platform::ViewController& made, const MZSendContent& record) {
  if (auto* screen = sendScreenIn(made)) screen->setSendContent(record);
}

// Must run before a row is tapped, as didSelectRow, postMessage and handLinkToPeloraUser read
// these fields at that moment.
void MZSendChooseUserViewController::setSendContent(const MZSendContent& record) {
  sendType = record.sendType;
  content = record.content;
  customerContent = record.customerContent;
  contentForPeloraUser = record.contentForPeloraUser;
}

// The kind is an index into the table, so the order of the names matters: 0 gives "goods", 5 gives
// "brochure", and -1 or 6 gives no type.
std::optional<std::string> MZSendChooseUserViewController::dataTypeFor(std::int32_t kind) {
  static const char* const kTypes[] = {"goods", "couponGroup", "membercard", "qrpay", "tag", "brochure"};
  if (kind < 0 || kind >= static_cast<std::int32_t>(std::size(kTypes))) return std::nullopt;
  return kTypes[kind];
}

MZPostMessage MZSendChooseUserViewController::messageFor(std::int32_t kind, const std::string& text,
                                                         const std::string& uid, const std::string& fansType,
                                                         bool toPeloraUser, const std::optional<std::string>& card) {
  MZPostMessage message;
  message.uid = uid;
  message.fans_type = fansType;
  message.content = text;
  message.resource_url = "";
  message.response_type = "news";
  message.data_type = dataTypeFor(kind);
  // The card replaces the text set above, while data_type stays. Kind 1 gives "news" with
  // data_type "couponGroup" and the text; with toPeloraUser set it gives "card", the same
  // data_type and the card as content, or an empty string when there is no card.
  if (toPeloraUser) {
    message.response_type = "card";
    message.content = card.value_or(std::string());
    message.message_type = "card";
  }
  return message;
}

void MZSendChooseUserViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  // Held weakly because the screen owns the button through its navigation item, and a strong
  // pointer in the handler would keep the screen alive.
  std::weak_ptr<platform::ViewController> weak = shared_from_this();
  navigationItem().setLeftBarButtonItem(
      std::make_shared<platform::BarButtonItem>(kCancel, platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto self = lockScreen(weak)) self->cancelButtonPress();
      }));
  auto table = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  table->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  table->registerCell(kCellIdentifier, [](const std::string& id) { return std::make_shared<MZMessageCell>(id); });
  table->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(
      std::static_pointer_cast<MZSendChooseUserViewController>(shared_from_this())));
  view()->addSubview(table);
  // Set before initTableDataSource, which locks this pointer and returns without connecting the
  // data source if it is empty.
  tableView = table;
  initTableDataSource();
  initData();
}

// Gives the table something to show while the request in initData runs; without an inbox it starts
// empty. It also creates the data source that showRows and didSelectRow need.
void MZSendChooseUserViewController::initTableDataSource() {
  const auto inbox = MZMessageDataManager::sharedInstance().inbox();
  itemsArrayDataSource = ArrayDataSource<Row>::initWithItems(
      inbox ? inbox->rows() : std::vector<Row>{}, kCellIdentifier, [](platform::TableViewCell& cell, const Row& row) {
        if (auto* shown = dynamic_cast<MZMessageCell*>(&cell); shown && row) shown->setViewsByMessageForShort(*row);
      });
  auto table = tableView.lock();
  if (!table) return;
  table->setDataSource(itemsArrayDataSource);
  table->setTableFooterView(std::make_shared<platform::View>());
  table->reloadData();
}

// The shared empty list allows a reference to be returned even before the data source exists.
const std::vector<Row>& MZSendChooseUserViewController::customers() const {
  static const std::vector<Row> none;
  return itemsArrayDataSource ? itemsArrayDataSource->getListItems() : none;
}

void MZSendChooseUserViewController::showRows(std::vector<Row> rows) {
  if (!itemsArrayDataSource) return;
  itemsArrayDataSource->setListItems(std::move(rows));
  if (auto table = tableView.lock()) table->reloadData();
}

// An error or an empty page shows a message and leaves the rows already in the table as they are.
void MZSendChooseUserViewController::initData() {
  setNetworkActivity(true);
  std::weak_ptr<platform::ViewController> weak = shared_from_this();
  MZChatService::getChatListWithLimit(
      "20", "0",
      {[weak](platform::Result<MZUserMessageList> list) {
         // Switched off before the screen is checked, because the indicator belongs to the
         // application and would stay on if the screen had closed.
         setNetworkActivity(false);
         auto self = lockScreen(weak);
         if (!self) return;
         if (!list) return MZErrorToast::show(list.error(), std::string(kServerError));
         if (list->data_list.empty()) return MZNotificationManager::showNotificationwith(kNoCustomers);
         // Sellers cannot be sent shop content. The filtered page stays with this screen: the
         // inbox keeps its own conversations, unread total and badge.
         std::vector<Row> kept;
         for (auto& row : list->data_list) {
           if (row.register_type.value_or("") == kSellerType) continue;
           // Moves the row out of the answer, so the type test has to come first.
           kept.push_back(std::make_shared<MZUserMessageModel>(std::move(row)));
         }
         self->showRows(std::move(kept));
       },
       "send-to-customer list"});
}

void MZSendChooseUserViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (isSending || !itemsArrayDataSource) return;
  const Row* picked = itemsArrayDataSource->itemAtIndexPath(indexPath);
  if (!picked || !*picked) return;
  // Copies the shared pointer, so the customer outlives a showRows call that replaces the list
  // while the alert is open.
  const Row row = *picked;
  const std::string type = row->register_type.value_or("");
  if (type == kWeChatType) {
    isSendToPeloraUser = false;
    return postMessage(content, row->uid, type);
  }
  // Set before postMessage, which reads it to choose between the plain message and the card.
  isSendToPeloraUser = true;
  if (sendType == 0) return postMessage(contentForPeloraUser.value_or(std::string()), row->uid, type);
  std::weak_ptr<platform::ViewController> weak = shared_from_this();
  PLAlertView::showAlertViewWithTitle("", kWebCustomerMessage, kCancel, {kConfirm}, [weak, row](const PLPlatformAlert&, long index) {
    auto self = lockScreen(weak);
    // Index 0 goes on to the handoff. With another index nothing happens and the list stays open
    // for a new choice.
    if (self && index == 0) self->handLinkToPeloraUser(row);
  });
}

void MZSendChooseUserViewController::postMessage(const std::string& text, const std::string& uid,
                                                 const std::string& fansType) {
  isSending = true;
  setNetworkActivity(true);
  if (isSendToPeloraUser && !contentForPeloraUser) contentForPeloraUser = std::string();
  const auto message = messageFor(sendType, text, uid, fansType, isSendToPeloraUser, contentForPeloraUser);
  // A customer new to the store gets a row with the name and picture the list showed.
  std::optional<MZContentToCustomer::Shown> shown;
  // The loop runs to the end, so the last row with this uid wins. With no match, shown stays empty
  // and is passed on that way.
  for (const auto& row : customers()) {
    if (row && row->uid == uid) shown = MZContentToCustomer::Shown{row->nickname, row->avatar, row->fans_id, row->type};
  }
  std::weak_ptr<platform::ViewController> weak = shared_from_this();
  MZContentToCustomer::send(
      message, std::move(shown),
      {[weak](platform::Result<MZSentMessage> sent) {
         setNetworkActivity(false);
         auto self = lockScreen(weak);
         if (!self) return;
         // Cleared before the error check, so after a failed send the user can tap a row again.
         self->isSending = false;
         if (!sent) return MZErrorToast::show(sent.error(), std::string(kServerError));
         // The notice waits for the end of the dismissal, so it appears once this screen has gone.
         self->dismissViewController(true, [] { MZNotificationManager::showNotificationwith(kSent); });
       },
       "send-to-customer message"});
}

void MZSendChooseUserViewController::handLinkToPeloraUser(const Row& user) {
  const std::string text = customerContent;
  platform::Pasteboard::general().setString(text);
  auto navigation = navigationController();
  // The presenter is read before the dismissal, which breaks that link. The completion captures
  // the presenter, customer and text by value and does not need this screen to be alive.
  std::shared_ptr<platform::ViewController> p =
      navigation ? navigation->presentingViewController() : presentingViewController();
  dismissViewController(true, [p, user, text] {
    // If the opener is a navigation stack rooted in the tab bar, it is popped to that root and the
    // chat goes on top. Otherwise the screen below the opener is tried.
    if (auto stack = mainStackOf(p)) return sendToCustomerInNavi(stack, user, text);
    if (!p) return;
    // The opener was itself presented: close its layer and go on in the stack below it.
    auto q = p->presentingViewController();
    if (!q) return;
    // Closed only after q was read from it, since p can no longer name its presenter afterwards.
    // If q is not the main stack either, no chat opens, but the text remains on the pasteboard.
    p->dismissViewController(false);
    if (auto stack = mainStackOf(q)) sendToCustomerInNavi(stack, user, text);
  });
}

void MZSendChooseUserViewController::sendToCustomerInNavi(const std::shared_ptr<platform::NavigationController>& navigation,
                                                          const Row& user, const std::string& text) {
  if (!navigation) return;
  auto made = platform::ScreenRegistry::shared().instantiate(MZChatViewController::kStoryboard, MZChatViewController::kIdentifier);
  auto chat = made ? std::dynamic_pointer_cast<MZChatViewController>(*made) : nullptr;
  // The stack was already popped and its tab chosen by mainStackOf, so on this path the user is
  // left on the customers tab.
  if (!chat) {
    platform::logError("no chat screen to open for the customer");
    return;
  }
  // The chat gets its customer and the copied text before the push, so they are in place when it
  // comes on screen.
  chat->copiedString = text;
  chat->is_read = true;
  chat->userMessage = user;
  chat->user.reset();
  navigation->pushViewController(chat, false);
}

void MZSendChooseUserViewController::cancelButtonPress() { dismissViewController(true); }
