#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/MZUserMessageList.h"
#include "platform/foundation/Result.h"
#include "service/PLTorvaneService.h"

// What the chat back-end calls share beyond the service base.
namespace MZChatServiceSupport {

bool isEmpty(const std::optional<std::string>& text);

// A page of conversations (`data` of the conversation page or the waiting list), each row's unread
// count first put within its bounds (`MZUserMessageModel::boundUnreadCount`); `what` names the page
// in the error of one that cannot be read.
platform::Result<MZUserMessageList> conversationPage(const nlohmann::json& data, const std::string& what);

// The same page read from a reply whose conversations come row by row as the reply is decoded (off
// the main loop), so a page of 100,000 conversations never stands as one tree: each row is bounded
// and read as `conversationPage` reads it, and `finish` answers what `conversationPage` answers for
// the whole `data`, the same errors included (the first row that cannot be read fails the page).
class ConversationPageReader : public PLListReplyReader<MZUserMessageList> {
 public:
  explicit ConversationPageReader(std::string what) : what_(std::move(what)) {}
  std::vector<std::string> listPath() const override { return {"data", "data_list"}; }
  void begin() override;
  void row(nlohmann::json&& row) override;
  std::unique_ptr<platform::JsonListRun> run(std::size_t first, std::size_t count) override;
  void join(std::unique_ptr<platform::JsonListRun> run) override;
  platform::Result<MZUserMessageList> finish(const nlohmann::json& reply) override;

 private:
  // Consecutive rows read into models, from the list's row `next` on; the page's own rows are one.
  struct Rows : platform::JsonListRun {
    explicit Rows(std::size_t first = 0) : next(first) {}
    void element(nlohmann::json&& row) override;
    std::size_t next;
    std::vector<MZUserMessageModel> models;
    std::size_t bounded = 0;
    // The first row that could not be read; no later row is read.
    std::optional<platform::json_detail::Failure> failure;
  };

  std::string what_;
  // The rows read one by one, or those of the runs joined so far.
  Rows rows_;
  // The rows of the runs asked for: the joined rows' room, made once.
  std::size_t listed_ = 0;
};

}  // namespace MZChatServiceSupport
