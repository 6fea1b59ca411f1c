// Gateway and chat back-end replies against arbitrary bytes: the decoder (content checks and the
// depth bound), the same decoder reading a list row by row (which must accept what the whole parse
// accepts and give back the same tree; its quick road, when it takes a text, gives nlohmann's own tree
// to the kind of every number), the error envelope, and the reply cache's reader of stored
// bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/QuietLog.h"
#include "platform/foundation/JsonQuickParse.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/net/JsonReplyDecoder.h"
#include "service/PLServiceError.h"
#include "service/PLTorvaneCache.h"
#include "tests/support/JsonSameTree.h"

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
