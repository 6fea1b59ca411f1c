// Gateway and chat back-end replies against arbitrary bytes: the decoder (content checks and the
// depth bound), the same decoder reading a list row by row (which must accept what the whole parse
// accepts and give back the same tree; its quick road, when it takes a text, gives nlohmann's own tree
// to the kind of every number; with a shape, rows holding only what it reads of the whole tree's),
// the error envelope, and the reply cache's reader of stored bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/QuietLog.h"
#include "platform/foundation/JsonQuickParse.h"
#include "platform/foundation/JsonShape.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/net/JsonReplyDecoder.h"
#include "service/PLServiceError.h"
#include "service/PLTorvaneCache.h"
#include "tests/support/JsonSameTree.h"

namespace {

// What the shaped sinks below read of a row: "id", and of "a" (or the objects its lists hold) "id"
// and "b", each whole.
std::shared_ptr<const platform::JsonShape> rowShape() {
  static const auto shape = [] {
    auto under = std::make_shared<platform::JsonShape>();
    under->key("id").key("b");
    auto row = std::make_shared<platform::JsonShape>();
    row->key("id").key("a").narrow("a", under);
    return row;
  }();
  return shape;
}

// `value` with only what `shape` reads, taken from the whole tree.
nlohmann::json shaped(const nlohmann::json& value, const platform::JsonShape* shape) {
  if (!shape) return value;
  if (value.is_array()) {
    auto out = nlohmann::json::array();
    for (const auto& element : value) out.push_back(shaped(element, shape));
    return out;
  }
  if (!value.is_object()) return value;
  auto out = nlohmann::json::object();
  for (const auto& [key, inner] : value.items()) {
    const platform::JsonShape* under = nullptr;
    if (shape->reads(key, under)) out[key] = shaped(inner, under);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quietLog();
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  platform::HttpResponse response;
  response.statusCode = 200;
  response.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
  auto decoded = platform::JsonReplyDecoder().decode(response, bytes);
  if (decoded) {
    // Whatever was accepted can be copied and printed without unbounded recursion.
    if (platform::jsonNestsDeeperThan(*decoded)) std::abort();
    nlohmann::json copy = *decoded;
    (void)copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)PLServiceError::errorWithResponse(copy);
  }

  // The list at data.data_list handed over row by row; put back, the rows give the whole tree.
  std::vector<nlohmann::json> rows;
  auto sink = std::make_shared<platform::JsonListSink>();
  sink->path = {"data", "data_list"};
  sink->begin = [&] { rows.clear(); };
  sink->element = [&](nlohmann::json&& row) { rows.push_back(std::move(row)); };
  platform::JsonReplyDecoder streaming;
  streaming.listSink = sink;
  auto streamed = streaming.decode(response, bytes);
  if (bool(streamed) != bool(decoded)) std::abort();
  if (streamed) {
    nlohmann::json& tree = *streamed;
    if (tree.is_object() && tree.contains("data") && tree["data"].is_object() && tree["data"].contains("data_list") &&
        tree["data"]["data_list"].is_array()) {
      if (!tree["data"]["data_list"].empty()) std::abort();
      tree["data"]["data_list"] = nlohmann::json(std::move(rows));
    }
    if (!mztest::sameTree(tree, *decoded)) std::abort();
  }

  // The same with the rows shaped, row by row and in runs of one: each row is the whole tree's with
  // only the keys the shape reads, and the text is taken or refused as without it.
  if (decoded) {
    nlohmann::json rest = *decoded;
    std::vector<nlohmann::json> expected;
    // Rows are compared only where the tree's last value at the path is the list.
    const bool listed = rest.is_object() && rest.contains("data") && rest["data"].is_object() &&
                        rest["data"].contains("data_list") && rest["data"]["data_list"].is_array();
    if (listed) {
      for (const auto& row : rest["data"]["data_list"]) expected.push_back(shaped(row, rowShape().get()));
      rest["data"]["data_list"] = nlohmann::json::array();
    }
    std::vector<nlohmann::json> rowsShaped;
    auto shapedSink = std::make_shared<platform::JsonListSink>(*sink);
    shapedSink->begin = [&] { rowsShaped.clear(); };
    shapedSink->element = [&](nlohmann::json&& row) { rowsShaped.push_back(std::move(row)); };
    shapedSink->rows = rowShape();
    platform::JsonReplyDecoder shapedDecoder;
    shapedDecoder.listSink = shapedSink;
    auto read = shapedDecoder.decode(response, bytes);
    if (!read || !mztest::sameTree(*read, rest)) std::abort();
    if (listed && !mztest::sameTree(nlohmann::json(rowsShaped), nlohmann::json(expected))) std::abort();

    struct Run : platform::JsonListRun {
      void element(nlohmann::json&& e) override { elements.push_back(std::move(e)); }
      std::vector<nlohmann::json> elements;
    };
    rowsShaped.clear();
    shapedSink->run = [](std::size_t, std::size_t) { return std::make_unique<Run>(); };
    shapedSink->join = [&](std::unique_ptr<platform::JsonListRun> run) {
      for (auto& e : static_cast<Run&>(*run).elements) rowsShaped.push_back(std::move(e));
    };
    if (auto inRuns = platform::parseJsonTextQuickly(bytes, *shapedSink, {1, 4})) {
      if (!mztest::sameTree(*inRuns, rest)) std::abort();
      if (listed && !mztest::sameTree(nlohmann::json(rowsShaped), nlohmann::json(expected))) std::abort();
    }
  } else if (!decoded) {
    auto shapedSink = std::make_shared<platform::JsonListSink>(*sink);
    shapedSink->begin = [] {};
    shapedSink->element = [](nlohmann::json&&) {};
    shapedSink->rows = rowShape();
    platform::JsonReplyDecoder shapedDecoder;
    shapedDecoder.listSink = shapedSink;
    if (shapedDecoder.decode(response, bytes)) std::abort();
  }

  // The quick road alone, before the full road's second chance hides what it got wrong.
  if (!platform::jsonTextNestsDeeperThan(bytes)) {
    platform::JsonListSink none;
    none.begin = [] {};
    none.element = [](nlohmann::json&&) {};
    const auto whole = nlohmann::json::parse(bytes, nullptr, false);
    if (auto quick = platform::parseJsonTextQuickly(bytes, none)) {
      if (whole.is_discarded() || !mztest::sameTree(*quick, whole)) std::abort();
    }

    // The list at data.data_list in runs of one element on threads of their own, joined in order.
    struct Run : platform::JsonListRun {
      void element(nlohmann::json&& e) override { elements.push_back(std::move(e)); }
      std::vector<nlohmann::json> elements;
    };
    std::vector<nlohmann::json> joined;
    platform::JsonListSink runs;
    runs.path = {"data", "data_list"};
    runs.begin = [&] { joined.clear(); };
    runs.element = [&](nlohmann::json&& row) { joined.push_back(std::move(row)); };
    runs.run = [](std::size_t, std::size_t) { return std::make_unique<Run>(); };
    runs.join = [&](std::unique_ptr<platform::JsonListRun> run) {
      for (auto& e : static_cast<Run&>(*run).elements) joined.push_back(std::move(e));
    };
    if (auto inRuns = platform::parseJsonTextQuickly(bytes, runs, {1, 4})) {
      if (whole.is_discarded()) std::abort();
      nlohmann::json& tree = *inRuns;
      if (tree.is_object() && tree.contains("data") && tree["data"].is_object() && tree["data"].contains("data_list") &&
          tree["data"]["data_list"].is_array()) {
        tree["data"]["data_list"] = nlohmann::json(std::move(joined));
      }
      if (!mztest::sameTree(tree, whole)) std::abort();
    }
  }

  PLTorvaneCache record(bytes, {}, platform::HttpRequest{});
  if (auto stored = record.cacheDictionary(); stored && !stored->is_object()) std::abort();
  return 0;
}
