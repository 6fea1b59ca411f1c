#pragma once

#include <cstddef>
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
  platform::Result<MZUserMessageList> finish(const nlohmann::json& reply) override;

 private:
  std::string what_;
  std::vector<MZUserMessageModel> rows_;
  std::size_t read_ = 0;
  std::size_t bounded_ = 0;
  std::optional<platform::json_detail::Failure> failure_;
};

}  // namespace MZChatServiceSupport
