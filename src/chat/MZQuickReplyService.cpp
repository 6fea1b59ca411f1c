/*
 * Keeps a shop's quick replies in step between the server and a local JSON file. A list load
 * answers from the file first, then asks for what changed since the stored mark and merges it in.
 * An add, change or delete goes to the server and touches the file only after success. Each file
 * operation reads the whole copy, alters it in memory and writes it back whole, so nothing is
 * cached between calls. The copy is handled as raw JSON and mapped to models for answers.
 */
#include "chat/MZQuickReplyService.h"

#include <algorithm>
#include <system_error>

#include "account/MZKeyChainController.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "service/PLCompletionStep.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

// The sort is stable, so replies created at the same time keep the order they came in.
std::vector<QuickReplyModel> QuickReplyModel::sortReplys(std::vector<QuickReplyModel> replies) {
  std::stable_sort(replies.begin(), replies.end(),
                   [](const QuickReplyModel& a, const QuickReplyModel& b) { return a.created_time > b.created_time; });
  return replies;
}

namespace {

using nlohmann::json;
using Replies = MZQuickReplyService::Replies;

constexpr const char* kRepliesKey = "replies";
constexpr const char* kMarkKey = "sync_mark";

// A non-object, a missing key and an unreadable value all give 0, so sorting and merging need no
// error path: a reply without `created_time` simply sorts behind those with a positive one.
std::int64_t integerOf(const json& reply, const char* key) {
  if (!reply.is_object()) return 0;
  auto it = reply.find(key);
  if (it == reply.end()) return 0;
  return PLServiceError::integerValue(*it).value_or(0);
}

// Unlike `integerOf`, a missing or unreadable id matches nothing here, so a search for id 0 does
// not hit replies that have no id.
bool sameId(const json& reply, std::int64_t id) {
  if (!reply.is_object() || !reply.contains("id")) return false;
  auto value = PLServiceError::integerValue(reply.at("id"));
  return value && *value == id;
}

// The flag may come as a boolean, a number or a string: true, 1 and "1" mean deleted, while null,
// "0" or no flag do not. Strings are compared exactly, so "True" does not count.
bool isDeleted(const json& reply) {
  auto it = reply.find("is_delete");
  if (it == reply.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) {
    const auto& t = it->get_ref<const std::string&>();
    return t == "1" || t == "true" || t == "yes";
  }
  return false;
}

// The copy as it is on disk: the replies and the mark.
struct LocalCopy {
  json replies = json::array();
  // Empty when the file holds no mark or one that is not an integer; the next list request then
  // carries no `updated_time`.
  std::optional<std::int64_t> mark;
};

LocalCopy readCopy() {
  LocalCopy copy;
  const auto path = MZQuickReplyService::localPath();
  std::error_code ec;
  // The overload with `ec` does not throw; a check that fails reads as no copy.
  if (!std::filesystem::exists(path, ec)) return copy;
  auto text = platform::readFile(path);
  std::string problem;
  if (!text) {
    problem = text.error().describe();
  } else {
    auto doc = json::parse(*text, nullptr, false);
    // Text that is not JSON parses to a discarded value, which is not an object, so this test
    // covers it too.
    if (!doc.is_object() || !doc.contains(kRepliesKey) || !doc.at(kRepliesKey).is_array()) {
      problem = "not an object with a replies array";
    } else {
      // One element that is not an object condemns the whole file, so callers can rely on each
      // stored reply being an object.
      for (const auto& reply : doc.at(kRepliesKey)) {
        if (!reply.is_object()) {
          problem = "a reply that is not an object";
          break;
        }
      }
      if (problem.empty()) {
        copy.replies = doc.at(kRepliesKey);
        if (auto it = doc.find(kMarkKey); it != doc.end()) copy.mark = PLServiceError::integerValue(*it);
        return copy;
      }
    }
  }
  // Set the file aside with its bytes, so the next load starts again from the server.
  auto aside = path;
  aside += ".damaged";
  // The rename replaces an earlier file of that name, so at most the latest damaged copy of a shop
  // is kept.
  std::filesystem::rename(path, aside, ec);
  platform::logError("Quick replies: the local copy " + path.string() + " does not read (" + problem +
                     "); set aside as " + aside.filename().string());
  return LocalCopy{};
}

// A failed write is only logged: callers go on and answer with the result they hold in memory.
void writeCopy(const LocalCopy& copy) {
  const auto path = MZQuickReplyService::localPath();
  json doc = {{kRepliesKey, copy.replies}};
  if (copy.mark) doc[kMarkKey] = *copy.mark;
  auto made = platform::createDirectories(path.parent_path());
  // When the folder cannot be made, its error is passed on as `written`, so one log line serves
  // both failures. The file is readable and writable by its owner alone.
  auto written = made ? platform::writeFileAtomically(path, doc.dump(), std::filesystem::perms::owner_read |
                                                                            std::filesystem::perms::owner_write,
                                                      platform::Durability::NoFlush)
                      : made;
  if (!written) platform::logError("Quick replies: the local copy was not written: " + written.error().describe());
}

// A reply that does not map is skipped, so the result can be shorter than the array; the stored
// object itself is untouched.
Replies toModels(const json& replies) {
  Replies out;
  for (const auto& reply : replies) {
    auto model = platform::fromJson<QuickReplyModel>(reply);
    if (model) {
      out.push_back(std::move(*model));
    } else {
      platform::logWarning("Quick replies: a stored reply left out: " + model.error().describe());
    }
  }
  return out;
}

json toArray(const Replies& replies) { return platform::toJsonArray(replies); }

// The stored objects in the order of `sortReplys`, newest created first.
json sortedArray(json replies) {
  std::stable_sort(replies.begin(), replies.end(), [](const json& a, const json& b) {
    return integerOf(a, "created_time") > integerOf(b, "created_time");
  });
  return replies;
}

// The mark after a list reply: the largest `updated_time` of the replies and the old mark.
std::optional<std::int64_t> markAfter(std::optional<std::int64_t> mark, const Replies& replies) {
  // With mark 100 and replies updated at 90 and 120 the result is 120. An empty list returns the
  // old mark, and without an old mark the first reply sets it.
  for (const auto& r : replies) {
    if (!mark || r.updated_time > *mark) mark = r.updated_time;
  }
  return mark;
}

// Needs `origin` newest first for new replies to land correctly. With created times 50, 30 and 10,
// a new reply created at 40 goes to index 1, before 30. One created at 30 goes to index 2, behind
// its equal, because the comparison is strict.
json mergedArray(json origin, const json& changes) {
  for (const auto& change : changes) {
    if (!change.is_object()) continue;
    const auto id = integerOf(change, "id");
    std::optional<std::size_t> place;
    for (std::size_t i = 0; i < origin.size(); ++i) {
      if (sameId(origin[i], id)) {
        place = i;
        // Later elements move down by one, so inserting at `place` puts the changed reply exactly
        // where it was. The loop must stop here, and removes just the first match, so ids are
        // taken to be unique.
        origin.erase(origin.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    // Tested after the removal: a known reply is gone by now, and a deletion of an unknown one has
    // no effect.
    if (isDeleted(change)) continue;
    if (!place) {
      const auto created = integerOf(change, "created_time");
      place = origin.size();
      for (std::size_t i = 0; i < origin.size(); ++i) {
        if (integerOf(origin[i], "created_time") < created) {
          place = i;
          break;
        }
      }
    }
    origin.insert(origin.begin() + static_cast<std::ptrdiff_t>(*place), change);
  }
  return origin;
}

}  // namespace

MZQuickReplyService& MZQuickReplyService::klass() {
  static MZQuickReplyService instance;
  return instance;
}

std::filesystem::path MZQuickReplyService::localPath() {
  // Worked out on each call, so a shop switch changes the file used from the next operation on.
  // Without a shop id the name starts with 0.
  const auto team = MZKeyChainController::sharedInstance()->shopId().value_or(0);
  return platform::AppPaths::caches() / (std::to_string(team) + "_QuickReplys.json");
}

json MZQuickReplyService::localArray() { return readCopy().replies; }

std::size_t MZQuickReplyService::localReplyCount() { return readCopy().replies.size(); }

std::optional<std::int64_t> MZQuickReplyService::syncMark() { return readCopy().mark; }

// The two branches answer differently: cover returns the raw objects as stored, while the merge
// returns objects rebuilt from models, without the replies that do not map.
json MZQuickReplyService::writeArrayToLocal(const json& replies, bool isCover) {
  if (!isCover) return toArray(mergeToLocalWithOriginArr(localArray(), replies));
  // Read before replacing, so that the mark survives the write.
  auto copy = readCopy();
  copy.replies = json::array();
  for (const auto& reply : replies) {
    // Other elements must stay out: a single one would make `readCopy` reject the whole file next
    // time.
    if (reply.is_object()) copy.replies.push_back(reply);
  }
  writeCopy(copy);
  return copy.replies;
}

// The replies pass through the mapper first, so the objects written carry the model's fields only.
Replies MZQuickReplyService::writeModelsToLocal(const Replies& replies, bool isCover) {
  return toModels(writeArrayToLocal(toArray(replies), isCover));
}

Replies MZQuickReplyService::mergeToLocalWithOriginArr(const json& origin, const json& changes) {
  // Only the mark is taken from the file. The merge starts from `origin`, so stored replies absent
  // from it are dropped by the write.
  auto copy = readCopy();
  // Anything but an array counts as empty: null changes leave `origin` as it is.
  copy.replies = mergedArray(origin.is_array() ? origin : json::array(), changes.is_array() ? changes : json::array());
  writeCopy(copy);
  return toModels(copy.replies);
}

Replies MZQuickReplyService::mergeToLocalWithOriginArr(const Replies& origin, const Replies& changes) {
  return mergeToLocalWithOriginArr(toArray(origin), toArray(changes));
}

void MZQuickReplyService::addAtLocal(const json& reply) {
  std::error_code ec;
  // Without this check an add would create a copy of one reply, which the next load would take for
  // the shop's list.
  if (!reply.is_object() || !std::filesystem::exists(localPath(), ec)) return;
  auto copy = readCopy();
  copy.replies.insert(copy.replies.begin(), reply);
  writeCopy(copy);
}

// The stored object is replaced whole and keeps its position. When no id matches, nothing is
// written, so a change creates no file.
void MZQuickReplyService::updateAtLocal(const json& reply) {
  if (!reply.is_object()) return;
  auto copy = readCopy();
  const auto id = integerOf(reply, "id");
  for (auto& stored : copy.replies) {
    if (sameId(stored, id)) {
      stored = reply;
      writeCopy(copy);
      return;
    }
  }
}

// Only the `id` of `reply` is read, so an object with that one key is enough.
void MZQuickReplyService::deleteAtLocal(const json& reply) {
  auto copy = readCopy();
  const auto id = integerOf(reply, "id");
  for (std::size_t i = 0; i < copy.replies.size(); ++i) {
    if (sameId(copy.replies[i], id)) {
      copy.replies.erase(copy.replies.begin() + static_cast<std::ptrdiff_t>(i));
      writeCopy(copy);
      return;
    }
  }
}

platform::Result<Replies> MZQuickReplyService::listFromReply(const json& reply) {
  const auto& data = PLServiceReply::at(reply, {"data"});
  // A reply whose `data` is not an array is an error rather than an empty list; an empty array
  // passes this check.
  if (!data.is_array()) return PLServiceError::replyWithoutFields("quick reply list");
  auto list = platform::fromJsonArray<QuickReplyModel>(data);
  if (!list) return platform::Error(list.error()).addContext("quick reply list");
  return list;
}

platform::Result<json> MZQuickReplyService::firstReplyFromReply(const json& reply) {
  const auto& data = PLServiceReply::at(reply, {"data"});
  if (!data.is_array() || data.empty() || !data.front().is_object())
    return PLServiceError::replyWithoutFields("quick reply");
  // The mapping serves as a check only. The raw object is returned, so the copy stores what the
  // server sent.
  auto model = PLServiceReply::model<QuickReplyModel>(data.front(), "quick reply");
  if (!model) return model.error();
  return data.front();
}

std::shared_ptr<platform::HttpTask> MZQuickReplyService::getReplyListWithLastTime(std::optional<std::int64_t> mark,
                                                                                  PLResultCompletion<Replies> completion) {
  json parameters = json::object();
  if (mark) parameters["updated_time"] = *mark;
  return klass().call<Replies>(kList, parameters, listFromReply, std::move(completion));
}

namespace {

// The raw `data` array of a list reply, for the copy, which keeps the server's objects as they came.
struct ListAnswer {
  // One reply is kept in two forms: the array goes into the file, the models supply the mark and,
  // on a full load, the answer.
  json array;
  Replies models;
};

platform::Result<ListAnswer> listAnswerFromReply(const json& reply) {
  // A list that does not map returns its error here, before the copy is touched.
  MZ_TRY(auto models, MZQuickReplyService::listFromReply(reply));
  return ListAnswer{PLServiceReply::at(reply, {"data"}), std::move(models)};
}

}  // namespace

std::shared_ptr<platform::HttpTask> MZQuickReplyService::getReplyListAndUpdateCache(bool update,
                                                                                    ListBlock completionBlock) {
  auto copy = readCopy();
  // An empty copy falls through to the full fetch, even when `update` is false.
  if (!copy.replies.empty()) {
    // Sorted for display only; the file keeps its own order until changes are merged.
    completionBlock.stored(QuickReplyModel::sortReplys(toModels(copy.replies)));
    if (!update) {
      // The copy was the whole answer: the server is not asked.
      completionBlock.server().abandon();
      return nullptr;
    }
    json parameters = json::object();
    if (copy.mark) parameters["updated_time"] = *copy.mark;
    return klass().call<ListAnswer>(
        kList, parameters, listAnswerFromReply,
        PLCompletionStep<ListAnswer>(completionBlock.server(), "quick reply changes",
                                     [](platform::Result<ListAnswer> answer, const PLResultCompletion<Replies>& next) {
                                       // The copy and its mark stay as they were, so the next load
                                       // asks for the same changes again.
                                       if (!answer) return next(answer.error());
                                       // The copy as it is now (an add may have landed meanwhile), in list order.
                                       auto now = readCopy();
                                       // Sorting comes first because the merge finds the place of
                                       // a new reply by assuming newest first.
                                       now.replies = mergedArray(sortedArray(now.replies), answer->array);
                                       // Starting from the stored mark means a list of older or no
                                       // changes cannot move it back. It is written together with
                                       // the merged replies, so it does not run ahead of them.
                                       now.mark = markAfter(now.mark, answer->models);
                                       writeCopy(now);
                                       next(toModels(now.replies));
                                     }));
  }
  return klass().call<ListAnswer>(kList, json::object(), listAnswerFromReply,
                                  PLCompletionStep<ListAnswer>(
                                      completionBlock.server(), "quick reply list",
                                      [](platform::Result<ListAnswer> answer, const PLResultCompletion<Replies>& next) {
                                        if (!answer) return next(answer.error());
                                        // Built from nothing, so the fetched list replaces
                                        // whatever the file held, including an old mark.
                                        LocalCopy copy;
                                        for (const auto& reply : answer->array) {
                                          if (reply.is_object()) copy.replies.push_back(reply);
                                        }
                                        // An empty list leaves the mark unset, and the next load
                                        // fetches everything again.
                                        copy.mark = markAfter(std::nullopt, answer->models);
                                        writeCopy(copy);
                                        next(std::move(answer->models));
                                      }));
}

std::shared_ptr<platform::HttpTask> MZQuickReplyService::addReply(const std::optional<std::string>& text,
                                                                 PLResultCompletion<void> completion) {
  // The completion runs before this call returns, and no request is made.
  if (!text || text->empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<json>(kAdd, {{"content", *text}}, firstReplyFromReply,
                            PLCompletionStep<json>(std::move(completion), "quick reply add",
                                                   [](platform::Result<json> reply, auto& next) {
                                                     if (!reply) return next(reply.error());
                                                     // Stores the server's object rather than the text
                                                     // sent, so the entry has the id that later changes
                                                     // and deletes look for.
                                                     addAtLocal(*reply);
                                                     next(platform::success());
                                                   }));
}

std::shared_ptr<platform::HttpTask> MZQuickReplyService::updateReply(const std::optional<QuickReplyModel>& reply,
                                                                    PLResultCompletion<void> completion) {
  if (!reply || reply->content.empty()) {
    completion(PLServiceError::argumentError());
    return nullptr;
  }
  // Must come before the path is built, or the request would go to `quick_reply/-1`.
  if (reply->replyId == -1) return addReply(reply->content, std::move(completion));
  // Id 42 gives the path `quick_reply/42`.
  const std::string path = std::string(kOneReplyPath) + std::to_string(reply->replyId);
  return klass().call<json>(PLServiceEndpoint{path, "PUT"}, {{"content", reply->content}}, firstReplyFromReply,
                            PLCompletionStep<json>(std::move(completion), "quick reply change",
                                                   [](platform::Result<json> changed, auto& next) {
                                                     if (!changed) return next(changed.error());
                                                     updateAtLocal(*changed);
                                                     next(platform::success());
                                                   }));
}

std::shared_ptr<platform::HttpTask> MZQuickReplyService::deleteReply(std::int64_t replyId,
                                                                    PLResultCompletion<void> completion) {
  const std::string path = std::string(kOneReplyPath) + std::to_string(replyId);
  return klass().call<void>(PLServiceEndpoint{path, "DELETE"}, json::object(), PLServiceReply::nothing,
                            PLCompletionStep<void>(std::move(completion), "quick reply delete",
                                                   [replyId](platform::Result<void> done, auto& next) {
                                                     if (!done) return next(done.error());
                                                     // Reached only on success, so a refused delete
                                                     // leaves the reply in the copy.
                                                     deleteAtLocal({{"id", replyId}});
                                                     next(platform::success());
                                                   }));
}
