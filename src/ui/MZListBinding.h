#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZFailedListNotice.h"
#include "ui/MZListLoader.h"

namespace platform {
class Button;
}

// What a bound list shows around its rows, written in one expression:
// `MZListLook().empty("记录", "没有任何").error("获取数据失败")`.
struct MZListLook {
  // The empty placeholder's text: the prefix, then the title ("没有任何" + "记录"); none: blank.
  std::string emptyTitle;
  std::string emptyPrefix;
  // The failure toast when the server's error says nothing itself; none: the service's default.
  std::optional<std::string> errorText;
  // The toast when a later page brings nothing; empty: none.
  std::string noMoreText = "没有更多了";
  // The status bar's network indicator runs while the list waits.
  bool networkActivity = false;
  // The HUD shows while a later page is on its way too, not only page 1.
  bool waitingOnMore = false;
  // A stored copy only fills the rows: the HUD and the footer wait for the server's answer.
  bool waitingPastCopy = false;
  // A failure opens the footer: a pull asks the failed page again (page 1 when none was taken).
  bool failureRetriedByFooter = false;
  // A failure closes the footer too: the list stays as it is until it is loaded again.
  bool failureEndsMore = false;
  // The placeholder lies in the table rather than in the screen's view.
  bool placeholderInTable = false;
  // The list waits without the HUD, and leaves alone a HUD the screen shows for its own requests.
  bool withoutHud = false;
  // The HUD shows only while no rows are shown: rows already there stay in sight while they renew.
  bool hudOnlyWhenEmpty = false;
  // The binding neither adds nor removes the empty placeholder: the screen places its own.
  bool placeholderOwned = false;
  // A stored copy of page 1 opens the footer whatever its size: the server may have more.
  bool copyOpensMore = false;
  // A failed page 1 takes the rows shown away (no placeholder) until page 1 answers.
  bool failedFirstPageClears = false;
  // A pull at the table's top asks page 1 again, after a failed first read too. A list without one
  // says a failed read that leaves no rows on the screen, and a tap on the words asks again.
  bool pulled = false;

  MZListLook& empty(std::string title, std::string prefix) {
    emptyTitle = std::move(title);
    emptyPrefix = std::move(prefix);
    return *this;
  }
  MZListLook& error(std::string text) {
    errorText = std::move(text);
    return *this;
  }
  MZListLook& noMore(std::string text) {
    noMoreText = std::move(text);
    return *this;
  }
  MZListLook& network() {
    networkActivity = true;
    return *this;
  }
  MZListLook& waitOnMore() {
    waitingOnMore = true;
    return *this;
  }
  MZListLook& waitPastCopy() {
    waitingPastCopy = true;
    return *this;
  }
  MZListLook& retryByFooter() {
    failureRetriedByFooter = true;
    return *this;
  }
  MZListLook& endMoreOnFailure() {
    failureEndsMore = true;
    return *this;
  }
  MZListLook& inTable() {
    placeholderInTable = true;
    return *this;
  }
  MZListLook& noHud() {
    withoutHud = true;
    return *this;
  }
  MZListLook& hudWhenEmpty() {
    hudOnlyWhenEmpty = true;
    return *this;
  }
  MZListLook& clearOnFailedFirst() {
    failedFirstPageClears = true;
    return *this;
  }
  MZListLook& ownPlaceholder() {
    placeholderOwned = true;
    return *this;
  }
  MZListLook& moreAfterCopy() {
    copyOpensMore = true;
    return *this;
  }
  MZListLook& pull() {
    pulled = true;
    return *this;
  }
};

// The screen side of a bound list, the same for every item type: the HUD while waiting, the
// placeholder, the infinite-scroll footer and the toasts. Holds its screen and table weakly, so
// a reply arriving after the screen went does nothing.
class MZListBindingBase {
 public:
  // The failure a source answers for a reply that carried no list and no error.
  static constexpr const char* kUnchangedDomain = "list.unchanged";
  // What a list without a pull says where its rows would be when a read failed and none are shown.
  static constexpr const char* kFailedNotice = MZFailedListNotice::kText;

  // Whether the footer is on: a pull at the bottom asks a page (the next one, or a failed one
  // again where the look retries by the footer). False for an unpaged list.
  bool offersMore() const;

 protected:
  MZListBindingBase(const std::shared_ptr<platform::ViewController>& screen, const std::shared_ptr<platform::TableView>& table,
                    MZListLook look);

  // Adds the footer, off until a page says more follow; `loadMore` runs when it is pulled.
  void addFooter(std::function<void()> loadMore);
  // Adds the pull at the top; `refresh` runs when it is let go, and it ends with the answer.
  void addPull(std::function<void()> refresh);
  // `empty`: no rows are shown while the list waits.
  void showWaiting(bool empty = true);
  void stopFooter();
  const MZListLook& look() const { return look_; }
  // The list settled on `state` (from `before`): answers whether the rows are to be shown.
  bool settled(MZListState before, const std::optional<platform::Error>& failure, std::size_t lastPageCount);
  // The stored copy arrived while the server is still asked: the waiting ends as for an answer.
  bool cachedArrived();
  // After the rows were filled: the table, the placeholder and the footer follow.
  void shown(bool empty, bool hasMore);
  // The rows changed while the list waits; `endMore` closes the footer too.
  void cleared(bool endMore);
  // A list without a pull: a failed read that leaves no rows says so where the placeholder would
  // be (a failure is no empty list), and a tap on it runs `retry`.
  void addRetry(std::function<void()> retry);
  void showFailed();
  // Another list took the table: the waiting of the one shown before ends, then as `shown`.
  void switched(bool empty, bool hasMore);
  bool screenAlive() const { return !screen_.expired(); }

 private:
  std::weak_ptr<platform::ViewController> screen_;
  std::weak_ptr<platform::TableView> table_;
  MZListLook look_;
  bool footer_ = false;
  std::shared_ptr<platform::RefreshControl> pull_;
  std::function<void()> retry_;
  MZFailedListNotice failedNotice_;

  std::shared_ptr<platform::View> placeholderPlace() const;
  void hideFailed();
};

// A list screen's one binding: its loader (the data), its table (rows through `fill`) and the
// feedback around them. A screen gives a source, a row filler and one line:
//
//   list_ = List::bind(self, tableView, std::move(source), &Screen::showRows,
//                      MZListLook().empty("记录", "没有任何"));
//   list_->load();
//
// A paged source gets the infinite-scroll footer; a later page that brings nothing says
// `MZListLook::noMoreText` and ends it. A failure shows the toast and keeps the rows shown (a list
// without a pull that shows none says so on the screen); a stored copy of page 1 shows while the
// server is asked.
template <class Item, class Rows = std::vector<Item>>
class MZListBinding : public MZListBindingBase, public std::enable_shared_from_this<MZListBinding<Item, Rows>> {
 public:
  using Loader = MZListLoader<Item, Rows>;
  using Source = typename Loader::Source;
  using Items = typename Loader::Items;
  using Reply = typename Loader::Reply;

  // `fill(screen, rows)` puts the rows in the table's data source; the binding reloads the table.
  template <class Screen, class Fill>
  static std::shared_ptr<MZListBinding> bind(const std::shared_ptr<Screen>& screen,
                                             const std::shared_ptr<platform::TableView>& table, Source source, Fill fill,
                                             MZListLook look = {}) {
    const bool paged = source.paged;
    const std::size_t pageSize = source.pageSize ? source.pageSize : Loader::kPageSize;
    auto binding = std::shared_ptr<MZListBinding>(new MZListBinding(screen, table, std::move(look)));
    std::weak_ptr<Screen> weakScreen = screen;
    binding->fill_ = [weakScreen, fill = std::move(fill)](const Rows& rows) {
      if (auto held = weakScreen.lock()) std::invoke(fill, *held, rows);
    };
    binding->pageSize_ = pageSize;
    binding->addList(std::move(source));
    binding->loader_ = binding->lists_.front();
    std::weak_ptr<MZListBinding> weak = binding;
    if (paged) {
      binding->addFooter([weak] {
        if (auto held = weak.lock()) held->loadMore();
      });
    }
    auto again = [weak] {
      if (auto held = weak.lock()) held->refresh();
    };
    if (binding->look().pulled) binding->addPull(std::move(again));
    else binding->addRetry(std::move(again));
    return binding;
  }

  // The HUD, then the cached copy and page 1.
  void load() {
    showWaiting(loader_->items().empty());
    loader_->load();
  }
  // The HUD, then page 1 again.
  void refresh() {
    showWaiting(loader_->items().empty());
    loader_->refresh();
  }
  // The HUD, then page 1 of `keyword` (empty: the whole list); the rows shown go at once.
  void search(std::string keyword) {
    showWaiting();
    loader_->search(std::move(keyword));
  }
  // The next page; a pull while nothing more can come (page 1 still on its way) only stops the
  // footer.
  void loadMore() {
    if (look().failureRetriedByFooter && loader_->page() == 0 && loader_->state() == MZListState::Failed) return refresh();
    if (!loader_->canLoadMore()) return stopFooter();
    if (look().waitingOnMore) showWaiting(false);
    loader_->loadMore();
  }
  // A further list on the same table and terms (a search beside the whole list), keeping its own
  // pages. One binding per table: a second binding would share the first one's footer.
  void addList(Source source) {
    auto list = Loader::make(std::move(source));
    std::weak_ptr<MZListBinding> weak = this->weak_from_this();
    list->setOnChange([weak, changedList = list.get()](const std::optional<platform::Error>& failure) {
      // Only the list shown speaks to the table; the other keeps its pages for its return.
      if (auto held = weak.lock(); held && held->loader_.get() == changedList) held->changed(failure);
    });
    lists_.push_back(std::move(list));
  }
  // List `index` (0: the one bound first) takes the table with the rows it kept, asking nothing;
  // load, refresh, search and the footer follow it from now on.
  void show(std::size_t index) {
    const auto& next = lists_.at(index);
    if (next == loader_) return;
    loader_ = next;
    shownState_ = loader_->state();
    generation_ = loader_->generation();
    if (!screenAlive()) return;
    const bool waiting = loader_->generation() > 0 && (shownState_ == MZListState::Loading ||
                                                       shownState_ == MZListState::Refreshing ||
                                                       shownState_ == MZListState::LoadingMore);
    fill();
    switched(shownState_ == MZListState::Empty, loader_->canLoadMore());
    if (waiting) showWaiting(loader_->items().empty());
  }
  // What a source answers for a reply that carried no list and no error: the loader keeps its
  // items and page, and the screen stays as it is, without a toast.
  static Reply unchanged() { return Reply(platform::Error(kUnchangedDomain, 0, "the reply carried no list")); }

  const std::shared_ptr<Loader>& loader() const { return loader_; }
  const Items& items() const { return loader_->items(); }

 private:
  using MZListBindingBase::MZListBindingBase;

  void changed(const std::optional<platform::Error>& failure) {
    const MZListState before = std::exchange(shownState_, loader_->state());
    // A change within the same request while it waits is a stored copy, not the request starting.
    const bool sameRequest = std::exchange(generation_, loader_->generation()) == loader_->generation();
    if (!screenAlive()) return;
    if (shownState_ == MZListState::Loading && !sameRequest) {
      // Nothing to show while page 1 is asked (a search): no rows shown before stay, and nothing
      // more can be asked for.
      if (!filled_) return;
      fill();
      return cleared(true);
    }
    if (shownState_ == MZListState::Loading || shownState_ == MZListState::Refreshing ||
        shownState_ == MZListState::LoadingMore) {
      if (!sameRequest) return;
      fill();
      if (look().waitingPastCopy) return cleared(false);
      if (cachedArrived())
        shown(loader_->items().empty(), look().copyOpensMore || loader_->items().size() >= pageSize_);
      return;
    }
    if (!settled(before, failure, loader_->lastPageCount())) {
      const bool failed = failure && failure->domain != kUnchangedDomain;
      const bool clears = failed && look().failedFirstPageClears && before != MZListState::LoadingMore;
      if (clears) {
        fill_(Rows{});
        cleared(false);
      }
      if (failed && (clears || loader_->items().empty())) showFailed();
      return;
    }
    fill();
    shown(loader_->items().empty(), loader_->hasMore());
  }

  void fill() {
    filled_ = true;
    fill_(loader_->rows());
  }

  std::vector<std::shared_ptr<Loader>> lists_;
  // The list the table shows.
  std::shared_ptr<Loader> loader_;
  bool filled_ = false;
  std::uint64_t generation_ = 0;
  std::size_t pageSize_ = Loader::kPageSize;
  std::function<void(const Rows&)> fill_;
  MZListState shownState_ = MZListState::Loading;
};
