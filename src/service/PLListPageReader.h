#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonMapper.h"
#include "platform/foundation/Result.h"
#include "service/PLServiceReply.h"
#include "service/PLTorvaneService.h"

// A page whose long list is read row by row as the reply is decoded (off the main loop), so the
// list never stands as one tree beside the models read from it: the page is the object at
// `pagePath`, its list the vector `list` of Page, declared under `listKey`. Each row is taken apart
// as it is read (its text moved into the model) and freed. `finish` answers what mapping the whole
// page object answers (`PLServiceReply::model<Page>`), the same errors included: the first row that
// cannot be read fails the page, unless a field of the page declared before the list fails first.
// With a row shape (what Row's mapper reads: its declared keys, narrowed to those of the models it
// holds), the rest of each row is never built, and `prepare` sees the row so shaped.
template <class Page, class Row>
class PLListPageReader : public PLListReplyReader<Page> {
 public:
  PLListPageReader(std::vector<std::string> pagePath, std::string listKey, std::vector<Row> Page::*list,
                   std::string what, std::shared_ptr<const platform::JsonShape> rowShape = nullptr)
      : pagePath_(std::move(pagePath)),
        listKey_(std::move(listKey)),
        list_(list),
        what_(std::move(what)),
        rowShape_(std::move(rowShape)),
        rows_(this) {}

  std::vector<std::string> listPath() const override {
    auto path = pagePath_;
    path.push_back(listKey_);
    return path;
  }
  std::shared_ptr<const platform::JsonShape> rowShape() const override { return rowShape_; }
  void begin() override {
    rows_ = Rows(this);
    listed_ = 0;
  }
  void row(nlohmann::json&& row) override { rows_.element(std::move(row)); }
  std::unique_ptr<platform::JsonListRun> run(std::size_t first, std::size_t count) override {
    auto rows = std::make_unique<Rows>(this, first);
    rows->models.reserve(count);
    listed_ = std::max(listed_, first + count);
    return rows;
  }
  void join(std::unique_ptr<platform::JsonListRun> run) override {
    auto& more = static_cast<Rows&>(*run);
    rows_.next = more.next;
    if (rows_.failure) return;  // an earlier row failed the page
    if (more.failure) {
      rows_.failure = std::move(more.failure);
      rows_.models.clear();
      return;
    }
    rows_.prepared += more.prepared;
    // Put together here, on the parsing thread, rather than in `finish` on the main loop.
    rows_.models.reserve(listed_);
    rows_.models.insert(rows_.models.end(), std::make_move_iterator(more.models.begin()),
                        std::make_move_iterator(more.models.end()));
  }

  platform::Result<Page> finish(const nlohmann::json& reply) override {
    const auto& model = Page::jsonModel();
    // The rest of the page, whose list is empty there.
    Page page{};
    platform::json_detail::Failure pageFailure;
    const bool pageReads = model.readInto(pageObject(reply), page, pageFailure);
    if (!pageReads && !(rows_.failure && declaredAfterList(pageFailure))) {
      return platform::Error(platform::json_detail::makeError(model.name(), pageFailure)).addContext(what_);
    }
    if (rows_.failure) {
      auto f = *rows_.failure;
      if (f.model.empty()) {
        f.model = model.name();
        f.key = listKey_;
      }
      f.path = listKey_ + f.path;
      return platform::Error(platform::json_detail::makeError(model.name(), f)).addContext(what_);
    }
    if (rows_.prepared > 0) prepared(rows_.prepared);
    page.*list_ = std::move(rows_.models);
    return page;
  }

 protected:
  // A row's own step before it is read, on the thread that reads it; answers whether it changed
  // the row. None by default.
  virtual bool prepare(nlohmann::json& /*row*/) const { return false; }
  // Told, for a page that reads, how many of its rows `prepare` changed (at least one).
  virtual void prepared(std::size_t /*count*/) const {}
  const std::string& what() const { return what_; }

 private:
  // Consecutive rows read into models, from the list's row `next` on; the page's own rows are one.
  struct Rows : platform::JsonListRun {
    explicit Rows(const PLListPageReader* reader, std::size_t first = 0) : reader(reader), next(first) {}
    void element(nlohmann::json&& row) override {
      const std::size_t index = next++;
      if (failure) return;  // the page fails with its first unreadable row
      if (reader->prepare(row)) ++prepared;
      platform::json_detail::Failure f;
      // Read where it is kept, a failure dropping every row anyway.
      Row& model = models.emplace_back();
      // As the list field reads its elements: a null row is refused, the failure's path starts at it.
      if (row.is_null() || !Row::jsonModel().takeInto(row, model, f)) {
        if (row.is_null()) f.problem = "is null";
        f.path = "[" + std::to_string(index) + "]" + (f.path.empty() || f.path[0] == '[' ? "" : ".") + f.path;
        failure = std::move(f);
        models.clear();
      }
    }
    const PLListPageReader* reader;
    std::size_t next;
    std::vector<Row> models;
    std::size_t prepared = 0;
    // The first row that could not be read; no later row is read.
    std::optional<platform::json_detail::Failure> failure;
  };

  const nlohmann::json& pageObject(const nlohmann::json& reply) const {
    static const nlohmann::json none;
    const nlohmann::json* level = &reply;
    for (const auto& key : pagePath_) {
      if (!level->is_object()) return none;
      auto it = level->find(key);
      if (it == level->end()) return none;
      level = &*it;
    }
    return *level;
  }

  // Whether the page field a failure names comes after the list in the page's table, so that
  // mapping the whole page would have met the list's failure first.
  bool declaredAfterList(const platform::json_detail::Failure& f) const {
    const std::string key = f.path.substr(0, f.path.find_first_of(".["));
    const auto& fields = Page::jsonModel().fields();
    const auto at = [&](const std::string& name) {
      return std::find_if(fields.begin(), fields.end(), [&](const auto& field) { return field.key == name; });
    };
    const auto failed = at(key);
    return failed != fields.end() && failed > at(listKey_);
  }

  std::vector<std::string> pagePath_;
  std::string listKey_;
  std::vector<Row> Page::*list_;
  std::string what_;
  std::shared_ptr<const platform::JsonShape> rowShape_;
  // The rows read one by one, or those of the runs joined so far.
  Rows rows_;
  // The rows of the runs asked for: the joined rows' room, made once.
  std::size_t listed_ = 0;
};
