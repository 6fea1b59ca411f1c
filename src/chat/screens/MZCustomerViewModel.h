#pragma once

#include "platform/foundation/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "chat/MZConversationList.h"
#include "chat/MZSocketManager.h"
#include "chat/MZUserMessageModel.h"
#include "chat/screens/MZCustomerMessageCell.h"
#include "platform/foundation/Observable.h"
#include "platform/net/HttpTask.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewRowAction.h"
#include "service/PLCachedCompletion.h"
#include "service/PLResultCompletion.h"

// The model behind the customers tab: the conversations (the chat store's first, then pages of 20
// from the chat back end by `limit` and `offset`), the three fixed rows above them (the desktop
// client's notice, the quick links, the waiting customers), the hook into the chat dispatcher and
// quitting a reception. After every good server page the chat store holds exactly the list.
class MZCustomerViewModel : public platform::TableViewDataSource,
                            public MZSwipeTableCellDelegate,
                            public std::enable_shared_from_this<MZCustomerViewModel> {
 public:
  using Conversation = std::shared_ptr<MZUserMessageModel>;
  // One answer of the inbox: the conversations it brought (the stored ones, or a server page's),
  // and whether a later page may follow.
  struct Page {
    std::vector<Conversation> conversations;
    bool hasMore = false;
    // The list's hash of each conversation's key (`MZListKeyHash` of its uid), made with the rows.
    std::vector<std::uint32_t> keys;
  };
  // (the store held rows).
  using CacheResponse = std::function<void(bool hadRows)>;
  // What a change the dispatcher stored did to the list, so the table follows it without asking
  // every row again: a waiting customer wrote (the waiting row shows), one conversation moved
  // (`from` its index before, none when it is new, `to` its index now), or, with no `to`, the list
  // changed as a whole.
  struct ListChange {
    bool waiting = false;
    std::optional<std::size_t> from;
    std::optional<std::size_t> to;
  };
  using ChangeHandler = std::function<void(const ListChange&)>;

  static constexpr long kCellCustomSet = 110011;
  static constexpr long kCellWebOnline = 110012;
  static constexpr long kCellWait = 110013;
  static constexpr long kCellCustomer = 110014;
  static constexpr const char* kCustomSetIdentifier = "customSetCell";
  static constexpr const char* kWaitIdentifier = "WaitCustomerCell";
  static constexpr const char* kQuitTitle = "退出接待";
  static constexpr const char* kOperateQuit = "Cell_Operate_Quit";
  static constexpr const char* kDefaultError = "服务器请求错误";
  static constexpr const char* kWaitText = "等待接待的客户";
  static constexpr const char* kEmptyLabel = "没有任何客户哦～";
  static constexpr long kEmptyLabelTag = 1000001;
  static constexpr std::int64_t kPageSize = 20;

  // The last swipe action asked for: the row it came from and the conversation's uid, kept from
  // the swipe on so that the quit acts on that conversation wherever the list has moved it.
  struct CellOperate {
    std::string operate;
    std::string uid;
    std::weak_ptr<platform::TableViewCell> cell;
  };

  // Asks whether the desktop client is logged in and reads the quick links' permissions. The model
  // made here is the inbox (`becomeTheInbox`).
  static std::shared_ptr<MZCustomerViewModel> make();
  // Hands this model's list to the unread lists as their inbox, for sent messages and opened
  // conversations, and follows their clearing: a shop switch leaves no row of the old shop.
  void becomeTheInbox();

 private:
  std::shared_ptr<MZConversationList> conversations_ = std::make_shared<MZConversationList>();

 public:
  // The conversations, newest first: one list, which the send-to-customer chooser copies and a
  // sent message moves to the head.
  MZConversationList& customerMessages = *conversations_;
  std::int64_t offset_chat = 0;
  bool canLoadMore = false;
  bool isHaveWait = false;
  bool isHideCustomerSetCell = true;
  std::function<void(long)> cellJumpBlock;

  bool isWebOnline() const { return webOnline_.value(); }
  void setIsWebOnline(bool online) { webOnline_.set(online); }
  // Every value of the web-online flag, the current one first.
  platform::Observable<bool>& webOnlineSignal() { return webOnline_; }
  // Every swipe action asked for, the current one (none at first) first.
  platform::Observable<std::optional<CellOperate>>& cellOperateSignal() { return cellOperate_; }

  // --- loading
  // `clean`: from the first page. From the server: as `fetchCustomerMessagesInServiceWithResponse`;
  // else the stored conversations are the whole answer.
  void reloadDataFromServer(bool fromServer, bool clean, PLCachedCompletion<Page> response);
  void fetchCustomerMessagesInCacheWithResponse(CacheResponse response);
  // The page at `offset_chat`; for the first, the stored conversations are answered before it.
  // The server's error comes as it is: the screen says what it shows.
  void fetchCustomerMessagesInServiceWithResponse(PLCachedCompletion<Page> response);
  void fetchWaitCustomerWithResponse(std::function<void(bool)> response);
  void fetchWebOnlineStatue();
  // Hooks into the dispatcher: a stored conversation takes its place by time in this model's list
  // as the event comes, and `onChange` hears in the loop's next turn what a waiting customer's
  // message or the stored changes of that turn did. On the main loop.
  void startSocketAndAPNS(ChangeHandler onChange);
  // The same hooks on a given dispatcher, without connecting it; they replace the ones made before.
  void listenTo(MZSocketManager& socket, ChangeHandler onChange);
  // The table follows a change: the one row moved or inserted, else everything again.
  void showChange(platform::TableView& table, const ListChange& change) const;
  // Releases the conversation of that uid and removes that very entry.
  void exitReceiveWithUid(const std::string& uid, PLResultCompletion<void> response);
  // The conversation at that table row, released by its uid.
  void exitReceiveWithIndex(std::int64_t row, PLResultCompletion<void> response);

  // --- rows
  std::size_t messagesCount() const { return customerMessages.size(); }
  Conversation messageAtIndexPath(platform::IndexPath indexPath) const;
  long getCellTypeWithIndexPath(platform::IndexPath indexPath) const;
  double cellHeightAtIndexPath(platform::IndexPath indexPath) const;
  void checkEmptyListInTableview(const std::shared_ptr<platform::TableView>& table);
  // The conversation rows' one swipe action; none for the other rows.
  std::vector<platform::TableViewRowAction> swipeActionsForRow(platform::TableView& table, platform::IndexPath indexPath);
  std::string webOnlineNotice() const;

  long numberOfRows(platform::TableView&, long section) override;
  // Only conversation rows swipe.
  bool canEditRow(platform::TableView&, platform::IndexPath indexPath) override {
    return getCellTypeWithIndexPath(indexPath) == kCellCustomer;
  }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  bool swipeTableCellTappedButton(MZCustomerMessageCell& cell, long index) override;

  // The quick links: built once per row object.
  void initCustomManagerCell(platform::TableViewCell& cell);
  std::shared_ptr<platform::View> createButtonWithWidth(long width, const std::string& imageName, const std::string& text, long index);

 private:
  long fixedRowsBefore() const;
  void storeList();
  // A change the dispatcher stored: its row takes its place in the list at once; the changes of one
  // turn of the main loop are told together in the next, where the table follows a turn's one move
  // or shows the list again (a change without a row reads the store again).
  void followStoredChange(const MZSocketManager::ConversationChange& stored, ChangeHandler onChange);
  // The unread lists were cleared (a shop switch): the list, its paging and the waiting row go, and
  // the tab shows the list again.
  void forgetShop();
  std::vector<MZConversationList::Move> turnMoves_;
  bool changedAll_ = false;
  bool changeScheduled_ = false;
  platform::Observable<bool> webOnline_{false};
  platform::Observable<std::optional<CellOperate>> cellOperate_{std::nullopt};
  // The dispatcher's signals this model hears, for as long as it lives.
  platform::Subscriptions socketSubscriptions_;
  // The unread lists' changes of the inbox, heard from becoming the inbox; told to the tab's
  // handler once it listens.
  platform::Subscriptions inboxSubscription_;
  ChangeHandler inboxChanged_;
};
