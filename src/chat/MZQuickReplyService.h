#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/QuickReplyModel.h"
#include "service/MZBaseService.h"

// The shop's quick replies on the chat back end, and the copy of them this device keeps per shop.
//
// The copy is a JSON file of ours in the caches folder, "<team_id>_QuickReplys.json": an object
// whose "replies" array holds the server's reply objects as they came, newest created first, and
// whose "sync_mark" is the largest `updated_time` a list reply has brought. The mark is kept apart
// from the replies and moves only with list replies: a reply added or changed here enters the copy
// with the server's time, which must not hide changes other devices made before it. A missing
// file, or one whose array is empty, is no copy. A file that does not read is set aside as
// "*.damaged" (its bytes kept) and counts as no copy, so the next load fetches the whole list.
//
// Every operation runs on the main loop; the file is read and written there.
class MZQuickReplyService : public MZBaseService {
 public:
  using Replies = std::vector<QuickReplyModel>;
  // The list with the copy: the local copy as the stored answer, then the server's.
  using ListBlock = PLCachedCompletion<Replies>;

  static constexpr PLServiceEndpoint kList{"quick_reply", "GET"};
  static constexpr PLServiceEndpoint kAdd{"quick_reply", "POST"};
  // A change is PUT and a delete DELETE to this path followed by the reply's id.
  static constexpr const char* kOneReplyPath = "quick_reply/";

  static MZQuickReplyService& klass();
  std::string defaultHTTPMethod() const override { return "GET"; }

  // One list request: the whole list without a mark, else the replies changed since it.
  static std::shared_ptr<platform::HttpTask> getReplyListWithLastTime(std::optional<std::int64_t> mark,
                                                                      PLResultCompletion<Replies> completion);
  // The list with the local copy. With a copy, `completionBlock` gets it at once (as the stored
  // answer); with `update` the changes since the mark are then fetched, merged into the copy and
  // answered (as the server's), without it the server is not asked. Without a copy the whole list
  // is fetched and becomes the copy. The running request is returned (none when nothing is sent).
  static std::shared_ptr<platform::HttpTask> getReplyListAndUpdateCache(bool update, ListBlock completionBlock);
  // An empty text is refused at once. The new reply enters the copy at its head once the server
  // confirmed it (when there is a copy file).
  static std::shared_ptr<platform::HttpTask> addReply(const std::optional<std::string>& text,
                                                      PLResultCompletion<void> completion);
  // A reply not yet on the server (id -1) is added instead.
  static std::shared_ptr<platform::HttpTask> updateReply(const std::optional<QuickReplyModel>& reply,
                                                         PLResultCompletion<void> completion);
  static std::shared_ptr<platform::HttpTask> deleteReply(std::int64_t replyId, PLResultCompletion<void> completion);

  // ---- The local copy (current shop) ----
  static std::filesystem::path localPath();
  static std::size_t localReplyCount();
  // The copy's reply objects; empty without a copy.
  static nlohmann::json localArray();
  static std::optional<std::int64_t> syncMark();
  // Cover replaces the copy's replies; otherwise the list is merged into them. The mark stays.
  static Replies writeModelsToLocal(const Replies& replies, bool isCover);
  static nlohmann::json writeArrayToLocal(const nlohmann::json& replies, bool isCover);
  // Each changed reply, in order, leaves its place (if any) and, unless deleted, comes back at that
  // place, else before the first reply created earlier, else at the end. The result becomes the
  // copy's replies and is answered as models (those that do not map are left out of the answer).
  static Replies mergeToLocalWithOriginArr(const nlohmann::json& origin, const nlohmann::json& changes);
  static Replies mergeToLocalWithOriginArr(const Replies& origin, const Replies& changes);
  static void addAtLocal(const nlohmann::json& reply);
  static void updateAtLocal(const nlohmann::json& reply);
  static void deleteAtLocal(const nlohmann::json& reply);

  // ---- Reply mappers ----
  static platform::Result<Replies> listFromReply(const nlohmann::json& reply);
  // The first element of `data`, which must be a reply object with an id.
  static platform::Result<nlohmann::json> firstReplyFromReply(const nlohmann::json& reply);
};
