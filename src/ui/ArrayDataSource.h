#pragma once

#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"

// Answered by a screen whose search results should reuse the cells its main table registered.
class SearchCellSource {
 public:
  virtual ~SearchCellSource() = default;
  virtual std::shared_ptr<platform::TableView> tableview() = 0;
};

// What every array data source does whatever its items are: which table is asking, where its
// cells come from, the stripes, and the table side of a deleted row.
class ArrayDataSourceBase : public platform::TableViewDataSource {
 public:
  static constexpr const char* kDuplicatedLog = "Duplicated id!";
  static constexpr const char* kNotFoundLog = "Cannot find the item to delete!";
  static constexpr const char* kDeletedLog = "Deleted row.";
  static constexpr const char* kEditedLog = "Edited row.";

  const std::string& cellIdentifier() const { return cellIdentifier_; }
  bool hasSection() const { return hasSection_; }
  bool needChangeColor() const { return needChangeColor_; }
  platform::Size imageSize() const { return imageSize_; }

  // The results table of the search display controller of the table's own delegate (the screen).
  static bool isSearchResultsTable(platform::TableView& table);
  static platform::Color stripeColor(platform::IndexPath indexPath);

 protected:
  ArrayDataSourceBase(std::string cellIdentifier, bool hasSection, bool needChangeColor, platform::Size imageSize)
      : cellIdentifier_(std::move(cellIdentifier)),
        hasSection_(hasSection),
        needChangeColor_(needChangeColor),
        imageSize_(imageSize) {}

  std::shared_ptr<platform::TableViewCell> dequeueCell(platform::TableView& table, platform::IndexPath indexPath,
                                                       bool search) const;
  void stripe(platform::TableViewCell& cell, platform::IndexPath indexPath) const;
  // Deletes the row from the table, then reloads the visible rows from its place down, so rows
  // below it show their new positions (stripes, numbers).
  static void removeRowFromTable(platform::TableView& table, platform::IndexPath indexPath);

 private:
  std::string cellIdentifier_;
  bool hasSection_;
  bool needChangeColor_;
  platform::Size imageSize_;
};

// Equality and identity of items: shared objects are the same when they are one object and equal
// when their values compare equal; plain values are both when they compare equal.
template <class T>
struct ArrayItemTraits {
  static bool equal(const T& a, const T& b) { return a == b; }
  static bool same(const T& a, const T& b) { return a == b; }
};

template <class T>
struct ArrayItemTraits<std::shared_ptr<T>> {
  static bool equal(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if constexpr (std::equality_comparable<T>) {
      return *a == *b;
    } else {
      return false;
    }
  }
  static bool same(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) { return a == b; }
};

// Serves a table's rows from an array of items (or an array of sections), hands each cell and its
// item to the screen's configure callback, and serves a second array to the screen's search
// results table. Items are usually shared model objects.
template <class Item>
class ArrayDataSource : public ArrayDataSourceBase {
 public:
  using List = std::vector<Item>;
  using Sections = std::vector<List>;
  using Traits = ArrayItemTraits<Item>;
  using ConfigureCellBlock = std::function<void(platform::TableViewCell&, const Item&)>;
  using CanEditCellBlock = std::function<bool()>;
  using IndexCellCanEditBlock = std::function<bool(const Item&)>;
  using DeleteCellBlock = std::function<void(const Item&)>;
  using NumberOfRowsBlock = std::function<long(long section)>;
  using Predicate = std::function<bool(const Item&)>;

  static std::shared_ptr<ArrayDataSource> initWithItems(List items, std::string cellIdentifier,
                                                        ConfigureCellBlock configureCellBlock,
                                                        bool needChangeColor = false, platform::Size imageSize = {}) {
    auto source = std::make_shared<ArrayDataSource>(Key{}, std::move(cellIdentifier), std::move(configureCellBlock),
                                                    false, needChangeColor, imageSize);
    source->items_ = std::move(items);
    return source;
  }
  static std::shared_ptr<ArrayDataSource> initWithSectionItems(Sections sections, std::string cellIdentifier,
                                                               ConfigureCellBlock configureCellBlock,
                                                               bool needChangeColor = false,
                                                               platform::Size imageSize = {}) {
    auto source = std::make_shared<ArrayDataSource>(Key{}, std::move(cellIdentifier), std::move(configureCellBlock),
                                                    true, needChangeColor, imageSize);
    source->sections_ = std::move(sections);
    return source;
  }

  // --- the lists
  void setListItems(List items) {
    if (shapeMismatch(false, "setListItems")) return;
    items_ = std::move(items);
  }
  void setSectionListItems(Sections sections) {
    if (shapeMismatch(true, "setSectionListItems")) return;
    sections_ = std::move(sections);
  }
  void setSearchListItems(List items) {
    if (shapeMismatch(false, "setSearchListItems")) return;
    itemsSearch_ = std::move(items);
  }
  void setSearchSectionListItems(Sections sections) {
    if (shapeMismatch(true, "setSearchSectionListItems")) return;
    sectionsSearch_ = std::move(sections);
  }
  const List& getListItems() const { return items_; }
  const Sections& getSectionListItems() const { return sections_; }
  // Counts elements of the top array: items, or sections when grouped.
  long getListItemsCount() const { return static_cast<long>(hasSection() ? sections_.size() : items_.size()); }
  // Null until search results are first set.
  const List* getSearchListItems() const { return itemsSearch_ ? &*itemsSearch_ : nullptr; }
  const Sections* getSearchSectionListItems() const { return sectionsSearch_ ? &*sectionsSearch_ : nullptr; }
  long getSearchListItemsCount() const {
    if (hasSection()) return sectionsSearch_ ? static_cast<long>(sectionsSearch_->size()) : 0;
    return itemsSearch_ ? static_cast<long>(itemsSearch_->size()) : 0;
  }

  void addItemForNoSectionList(const Item& item) { addUnique(items_, item); }
  void addSearchItemForNoSectionList(const Item& item) {
    if (!itemsSearch_) itemsSearch_.emplace();
    addUnique(*itemsSearch_, item);
  }
  // Removes every occurrence of that very object; answers whether anything was removed, so an
  // equal copy that is not in the list answers false.
  bool deleteItemForNoSectionList(const Item& item) {
    const auto before = items_.size();
    std::erase_if(items_, [&](const Item& x) { return Traits::same(x, item); });
    if (items_.size() == before) {
      platform::logInfo(kNotFoundLog);
      return false;
    }
    return true;
  }
  void deleteListForNoSectionList(const List& list) {
    if (list.empty()) return;
    std::erase_if(items_, [&](const Item& x) {
      return std::any_of(list.begin(), list.end(), [&](const Item& y) { return Traits::equal(x, y); });
    });
  }

  // Null outside the arrays.
  const Item* itemAtIndexPath(platform::IndexPath indexPath) const { return lookup(items_, sections_, indexPath); }
  const Item* itemSearchAtIndexPath(platform::IndexPath indexPath) const {
    static const List kNoList;
    static const Sections kNoSections;
    return lookup(itemsSearch_ ? *itemsSearch_ : kNoList, sectionsSearch_ ? *sectionsSearch_ : kNoSections, indexPath);
  }
  // The first item the predicate accepts; grouped lists answer its section too.
  std::optional<platform::IndexPath> itemIndexWithPredicate(const Predicate& predicate) const {
    if (!predicate) return std::nullopt;
    if (!hasSection()) {
      for (std::size_t i = 0; i < items_.size(); ++i) {
        if (predicate(items_[i])) return platform::IndexPath{0, static_cast<long>(i)};
      }
      return std::nullopt;
    }
    for (std::size_t s = 0; s < sections_.size(); ++s) {
      for (std::size_t r = 0; r < sections_[s].size(); ++r) {
        if (predicate(sections_[s][r])) return platform::IndexPath{static_cast<long>(s), static_cast<long>(r)};
      }
    }
    return std::nullopt;
  }

  // --- callbacks
  void putCanEditAllCellBlock(CanEditCellBlock canEdit, DeleteCellBlock onDelete) {
    canEditCellBlock_ = std::move(canEdit);
    deleteCellBlock_ = std::move(onDelete);
  }
  void putCanEditIndexCellBlock(IndexCellCanEditBlock canEdit, DeleteCellBlock onDelete) {
    indexCellCanEditBlock_ = std::move(canEdit);
    deleteCellBlock_ = std::move(onDelete);
  }
  void putNumberOfRowsBlock(NumberOfRowsBlock block) { numberOfRowsBlock_ = std::move(block); }
  const NumberOfRowsBlock& numberOfRowsBlock() const { return numberOfRowsBlock_; }

  // --- table answers
  long numberOfSections(platform::TableView& table) override {
    if (isSearchResultsTable(table)) {
      if (hasSection()) return sectionsSearch_ ? static_cast<long>(sectionsSearch_->size()) : 0;
      return itemsSearch_ ? 1 : 0;
    }
    return hasSection() ? static_cast<long>(sections_.size()) : 1;
  }

  long numberOfRows(platform::TableView& table, long section) override {
    const bool search = isSearchResultsTable(table);
    if (!hasSection()) {
      const List* list = search ? getSearchListItems() : &items_;
      return list ? static_cast<long>(list->size()) : 0;
    }
    const Sections* sections = search ? getSearchSectionListItems() : &sections_;
    if (!sections || section < 0 || section >= static_cast<long>(sections->size())) return 0;
    return static_cast<long>((*sections)[static_cast<std::size_t>(section)].size());
  }

  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                      platform::IndexPath indexPath) override {
    const bool search = isSearchResultsTable(table);
    auto cell = dequeueCell(table, indexPath, search);
    const Item* item = search ? itemSearchAtIndexPath(indexPath) : itemAtIndexPath(indexPath);
    if (!item) {
      platform::logError("array data source: no item for the asked row");
      return cell;
    }
    if (needChangeColor()) stripe(*cell, indexPath);
    if (configureCellBlock_) {
      configureCellBlock_(*cell, *item);
    } else {
      platform::logError("array data source: no configure callback");
    }
    return cell;
  }

  bool canEditRow(platform::TableView& table, platform::IndexPath indexPath) override {
    if (canEditCellBlock_) return canEditCellBlock_();
    if (indexCellCanEditBlock_) {
      const Item* item = isSearchResultsTable(table) ? itemSearchAtIndexPath(indexPath) : itemAtIndexPath(indexPath);
      return item && indexCellCanEditBlock_(*item);
    }
    return false;
  }

  // The deleted row is the one the table shows at the index path: in the search results it is the
  // search item (and the same object leaves the main list), in a grouped list the section's row.
  void commitEditingStyle(platform::TableView& table, platform::CellEditingStyle style,
                          platform::IndexPath indexPath) override {
    if (style != platform::CellEditingStyle::Delete) {
      platform::logInfo(kEditedLog);
      return;
    }
    platform::logInfo(kDeletedLog);
    const bool search = isSearchResultsTable(table);
    List* list = rowList(search, indexPath.section);
    if (!list || indexPath.row < 0 || indexPath.row >= static_cast<long>(list->size())) {
      platform::logError("array data source: delete of a row outside the list");
      return;
    }
    if (!deleteCellBlock_) {
      platform::logError("array data source: no delete callback, the row stays");
      return;
    }
    const Item item = (*list)[static_cast<std::size_t>(indexPath.row)];
    deleteCellBlock_(item);
    // The callback may already have taken the item out; remove it once, by identity.
    list = rowList(search, indexPath.section);
    if (list) removeOnce(*list, item, indexPath.row);
    if (search) removeFromMainList(item);
    removeRowFromTable(table, indexPath);
  }

 private:
  // Only the initialisers make one: a data source always has its identifier and callback.
  struct Key {
    explicit Key() = default;
  };

 public:
  ArrayDataSource(Key, std::string cellIdentifier, ConfigureCellBlock configure, bool hasSection, bool needChangeColor,
                  platform::Size imageSize)
      : ArrayDataSourceBase(std::move(cellIdentifier), hasSection, needChangeColor, imageSize),
        configureCellBlock_(std::move(configure)) {}

 private:
  bool shapeMismatch(bool grouped, const char* what) const {
    if (grouped == hasSection()) return false;
    platform::logError(std::string("array data source: ") + what +
                       (grouped ? " on a list without sections" : " on a list with sections"));
    return true;
  }

  static void addUnique(List& list, const Item& item) {
    if (std::any_of(list.begin(), list.end(), [&](const Item& x) { return Traits::equal(x, item); })) {
      platform::logInfo(kDuplicatedLog);
      return;
    }
    list.push_back(item);
  }

  const Item* lookup(const List& list, const Sections& sections, platform::IndexPath ip) const {
    if (ip.row < 0 || ip.section < 0) return nullptr;
    if (!hasSection()) {
      return ip.row < static_cast<long>(list.size()) ? &list[static_cast<std::size_t>(ip.row)] : nullptr;
    }
    if (ip.section >= static_cast<long>(sections.size())) return nullptr;
    const List& s = sections[static_cast<std::size_t>(ip.section)];
    return ip.row < static_cast<long>(s.size()) ? &s[static_cast<std::size_t>(ip.row)] : nullptr;
  }

  List* rowList(bool search, long section) {
    if (!hasSection()) return search ? (itemsSearch_ ? &*itemsSearch_ : nullptr) : &items_;
    Sections* sections = search ? (sectionsSearch_ ? &*sectionsSearch_ : nullptr) : &sections_;
    if (!sections || section < 0 || section >= static_cast<long>(sections->size())) return nullptr;
    return &(*sections)[static_cast<std::size_t>(section)];
  }

  static void removeOnce(List& list, const Item& item, long row) {
    if (row < static_cast<long>(list.size()) && Traits::same(list[static_cast<std::size_t>(row)], item)) {
      list.erase(list.begin() + row);
      return;
    }
    auto it = std::find_if(list.begin(), list.end(), [&](const Item& x) { return Traits::same(x, item); });
    if (it != list.end()) list.erase(it);
  }

  void removeFromMainList(const Item& item) {
    auto gone = [&](const Item& x) { return Traits::same(x, item); };
    std::erase_if(items_, gone);
    for (auto& s : sections_) std::erase_if(s, gone);
  }

  List items_;
  Sections sections_;
  std::optional<List> itemsSearch_;
  std::optional<Sections> sectionsSearch_;
  ConfigureCellBlock configureCellBlock_;
  CanEditCellBlock canEditCellBlock_;
  IndexCellCanEditBlock indexCellCanEditBlock_;
  DeleteCellBlock deleteCellBlock_;
  NumberOfRowsBlock numberOfRowsBlock_;
};
