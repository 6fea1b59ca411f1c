#include "chat/screens/MZChatScreens.h"

#include "chat/screens/MZNewsListController.h"
#include "chat/MZChatService.h"
#include "chat/MZHistoryMessageHelper.h"
#include "chat/MZSocketMessageModel.h"
#include "platform/foundation/DateFormat.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZPreferenceDataManager.h"
#include "service/MZService.h"

void MZChatViewController::initIds() {
  message_min = 2;
  if (limit != 0) return;
  limit = 10;
  if (user || !userMessage) return;
  const auto unread = userMessage->message_unread_count;
  if (unread >= 40) {
    limit = 40;
    message_min = 10;
  } else if (unread >= 11) {
    limit = unread;
    message_min = 3;
  }
}

void MZChatViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  if (user) {
    setTitle(user->nickname);
    if (uid.empty()) uid = user->uid;
    if (register_type.empty()) register_type = user->register_type.value_or("");
  } else if (userMessage) {
    setTitle(userMessage->nickname);
    if (uid.empty()) uid = userMessage->uid;
    if (register_type.empty()) register_type = userMessage->register_type.value_or("");
  }
  auto table = std::make_shared<platform::TableView>(view()->bounds());
  table->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  table->setBackgroundColor(platform::Color::clear());
  table->setTableFooterView(std::make_shared<platform::View>());
  table->registerCell("bubble", [](const std::string& id) {
    return std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, id);
  });
  auto self = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  table->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
  table->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  view()->addSubview(table);
  chatTable = table;
  initIds();
  getDataFromHttp();
}

void MZChatViewController::getDataFromHttp() {
  const std::string autoreply = MZPreferenceDataManager::sharedInstance().isOnFromUserInfoWithItem("2") ? "1" : "0";
  const bool isNew = userMessage && userMessage->is_new.value_or(false);
  MZHistoryMessageHelper helper(uid, register_type, kHistoryFields, std::to_string(limit), std::to_string(m_id), isNew,
                                is_read, autoreply, std::string("1"));
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  MZChatService::getHistoryMessageWithHistoryMessageHelper(
      helper, {[weak](platform::Result<MZSocketMessageResponse> page) {
                 auto self = weak.lock();
                 if (!self) return;
                 if (!page) {
                   MZService::showNotificationwithError(page.error());
                   return;
                 }
                 self->is_read = false;
                 auto lists = MZBubbleCellModel::getBubbleArrayFromDialogList(page->data.data_list, self->items, self->images);
                 self->items = std::move(lists.items);
                 self->images = std::move(lists.images);
                 if (auto table = self->chatTable.lock()) table->reloadData();
               },
               "chat history"});
}

long MZChatViewController::numberOfRows(platform::TableView&, long) { return static_cast<long>(items.size()); }

std::shared_ptr<platform::TableViewCell> MZChatViewController::cellForRow(platform::TableView& table, platform::IndexPath path) {
  auto cell = table.dequeueReusableCell("bubble", path);
  // A content view belongs to its model and moves between cells: take the previous one away.
  for (const auto& sub : std::vector<std::shared_ptr<platform::View>>(cell->contentView()->subviews())) sub->removeFromSuperview();
  const auto& model = items.at(static_cast<std::size_t>(path.row));
  if (model->contetnCTV) {
    cell->contentView()->addSubview(model->contetnCTV);
  } else {
    std::string text;
    if (model->getCellType() == MZBubbleCellModel::kTimeRow) {
      static const auto formatter = platform::DateFormatter::make("MM-dd HH:mm");
      if (formatter) text = (*formatter)->formatUnixSeconds(model->message->created_time);
    } else {
      text = model->message->content;
    }
    auto label = std::make_shared<platform::Label>(platform::Rect(0, 0, table.frame().width(), model->height + 20));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::system(12));
    label->setTextColor(platform::Color::gray());
    label->setText(text);
    cell->contentView()->addSubview(label);
  }
  return cell;
}

std::optional<double> MZChatViewController::heightForRow(platform::TableView&, platform::IndexPath path) {
  return items.at(static_cast<std::size_t>(path.row))->getCellHeight();
}

void MZWaitCustomerViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::whiteColor());
  setTitle(kTitle);
}

void MZChatScreens::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(MZChatViewController::kStoryboard, MZChatViewController::kIdentifier,
                          [] { return std::make_shared<MZChatViewController>(); });
  registry.registerScreen(MZWaitCustomerViewController::kStoryboard, MZWaitCustomerViewController::kIdentifier,
                          [] { return std::make_shared<MZWaitCustomerViewController>(); });
  MZNewsListController::registerScreens();
}
