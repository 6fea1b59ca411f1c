#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "chat/MZUserMessageModel.h"

// The inbox's conversations, newest first, as the customers tab shows them, made for the push: a
// pushed message finds its conversation through an index by uid (a new customer is known to be new
// at once) and moves it to the head without shifting every row above it. The rows are kept in short
// runs, so a move shifts at most one run at each end and walks the runs' sizes; the index holds the
// row each uid shows and its place is found by the row's time (the list is kept in time order), so
// moves cost no index updates. Main loop only.
class MZConversationList {
 public:
  using Row = std::shared_ptr<MZUserMessageModel>;
  using Rows = std::vector<Row>;
  static constexpr std::size_t kRunLength = 256;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Row;
    using difference_type = std::ptrdiff_t;
    using pointer = const Row*;
    using reference = const Row&;
    const_iterator() = default;
    reference operator*() const { return (*runs_)[run_][at_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++at_ == (*runs_)[run_].size()) {
        ++run_;
        at_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      auto before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return run_ == other.run_ && at_ == other.at_; }

   private:
    friend class MZConversationList;
    const_iterator(const std::vector<Rows>* runs, std::size_t run, std::size_t at) : runs_(runs), run_(run), at_(at) {}
    const std::vector<Rows>* runs_ = nullptr;
    std::size_t run_ = 0;
    std::size_t at_ = 0;
  };

  // `runLength`: the rows a run holds before it splits (small ones let tests cross runs).
  explicit MZConversationList(std::size_t runLength = kRunLength) : runLength_(runLength < 2 ? 2 : runLength) {}
  explicit MZConversationList(Rows rows, std::size_t runLength = kRunLength) : MZConversationList(runLength) {
    assign(std::move(rows));
  }

  // A row's identity in a list of conversations (the list screens' key): its uid.
  static std::string keyOf(const Row& row) { return row ? row->uid : std::string(); }

  // A copy of the rows, in order.
  Rows rows() const;
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Row& operator[](std::size_t i) const;
  const Row& front() const { return runs_.front().front(); }
  const_iterator begin() const { return {&runs_, 0, 0}; }
  const_iterator end() const { return {&runs_, runs_.size(), 0}; }

  // The place of conversation `uid`, or `size()` when it is not listed.
  std::size_t find(const std::string& uid) const;
  bool contains(const std::string& uid) const { return index_.contains(uid); }
  // The first place in [from, to) whose row `before` is false for, the rows in that range being
  // those it holds for first.
  std::size_t partitionPoint(std::size_t from, std::size_t to, const std::function<bool(const Row&)>& before) const;

  // The whole list at once (a store read, a first page).
  void assign(Rows rows);
  void clear();
  // Appends `row` unless its conversation is listed already.
  void appendIfNew(const Row& row);
  // The row at `from` (none when `from` is `size()`) leaves its place and `row` (the same
  // conversation as it stands now) takes place `to`, counted without the row at `from`.
  void move(std::size_t from, std::size_t to, const Row& row);
  // Where a row went: its place before (none: it was not listed) and after.
  struct Move {
    std::optional<std::size_t> from;
    std::size_t to = 0;
  };
  // `row` (a conversation as it now stands) takes its conversation's place by time, before the first
  // older conversation as a merge puts it: found through the index and a search by time, so it costs
  // the same whatever the number of conversations. A listed row whose time did not change (an opened
  // conversation) keeps its place among the rows of its time.
  Move place(const Row& row);
  // Removes every row of that uid.
  void erase(const std::string& uid);
  // Removes the rows `drop` picks, then merges `fresh` (newest first) in by time.
  void mergeNewestFirst(const Rows& fresh, const std::function<bool(const Row&)>& drop);
  // Sorts by time, newest first, rows of one time in their order.
  void sortNewestFirst();
  static void sortNewestFirst(Rows& rows);

 private:
  // The run holding place `i` and the place within it; for `i == size()`, the end of the last run.
  std::pair<std::size_t, std::size_t> locate(std::size_t i) const;
  void insert(std::size_t to, const Row& row);
  void removeAt(std::size_t from);
  void reindex();

  std::size_t runLength_;
  // Where each run starts, made again after a change when next asked.
  const std::vector<std::size_t>& starts() const;

  std::vector<Rows> runs_;  // none empty
  std::size_t size_ = 0;
  mutable std::vector<std::size_t> starts_;
  mutable bool startsKept_ = false;
  std::unordered_map<std::string, Row> index_;
};
