/*
 * Keeps the current shop's conversation and customer lists in the store. An operation opens its
 * own context and does its work in a perform block that captures its arguments by value. Reads
 * turn the fetched rows into models and hand the result to answerOnMain. Writes change rows only
 * in the context, and one save at the end carries them to the store. The two array writers replace
 * a whole list, while the others touch a single row, found by its uid.
 */
#include "chat/CoreDataManagerUser.h"

#include <chrono>

#include "chat/MZChatStoreSupport.h"
#include "chat/User.h"
#include "chat/UserMessage.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/FetchRequest.h"

using namespace MZChatStoreSupport;
using platform::Predicate;

namespace {

// Zero and negative numbers both mean no limit: 20 reads at most 20 rows, 0 and -1 read all.
// Without the check, -1 would become a huge size_t in the cast.
std::optional<std::size_t> limitOf(std::int32_t limit) {
  if (limit <= 0) return std::nullopt;
  return static_cast<std::size_t>(limit);
}

// Matches on uid alone, without the shop or the list number. Null means no row came back, and
// callers then end without saving.
std::shared_ptr<platform::ManagedObject> firstWithUid(platform::ManagedObjectContext& context, const std::string& uid) {
  auto rows = fetch(context, {UserMessage::kEntityName, Predicate::equal("uid", uid), {}, 1});
  return rows.empty() ? nullptr : rows.front();
}

}  // namespace

void CoreDataManagerUser::readUserMessageWithLimit(std::int32_t limit, std::int32_t status, ConversationsBlock completedBlock) {
  auto context = newContext();
  // The shop is read before the block is queued, so the whole read stays with one shop even if the
  // current one changes meanwhile.
  const auto team = currentTeamId();
  context->perform([context, team, limit, status, completedBlock] {
    // The inner lambda gives MZ_TRY a function to return from: a failed fetch becomes its result,
    // and the one answer below delivers rows and errors alike.
    auto read = [&]() -> platform::Result<std::vector<std::shared_ptr<MZUserMessageModel>>> {
      MZ_TRY(auto rows, fetchRows(*context, {UserMessage::kEntityName,
                                             Predicate::allOf({Predicate::equal("team_id", team),
                                                               Predicate::equal("status", std::int64_t{status})}),
                                             {{"m_id", false}},
                                             limitOf(limit)}));
      return modelsOf(UserMessage::record(), rows);
    };
    answerOnMain(completedBlock, read());
  });
}

// Takes the new mark off a conversation.
void CoreDataManagerUser::updateMessageStatus(const std::string& uid) {
  auto context = newContext();
  context->perform([context, uid] {
    auto row = firstWithUid(*context, uid);
    // A row without the mark, or with it already false, needs no change, so no save is made for
    // it.
    if (!row || !optionalBoolOf(*row, "is_new").value_or(false)) return;
    if (auto set = row->setValue("is_new", false); !set) return platform::logError("Error is " + set.error().describe());
    saveOrLog(*context);
  });
}

// Removes one conversation; an unknown uid is no error.
void CoreDataManagerUser::deleteUserMessage(const std::string& uid) {
  auto context = newContext();
  context->perform([context, uid] {
    auto row = firstWithUid(*context, uid);
    if (!row) return;
    // The row is only marked in the context here; it leaves the store with the save below.
    context->deleteObject(row);
    saveOrLog(*context);
  });
}

// Replaces only the text of an existing conversation. Its m_id stays, so its place in the list
// read by readUserMessageWithLimit does not move.
void CoreDataManagerUser::updateMessage(const std::string& uid, const std::string& content) {
  auto context = newContext();
  context->perform([context, uid, content] {
    auto row = firstWithUid(*context, uid);
    if (!row) return;
    if (auto set = row->setValue("content", content); !set) return platform::logError("Error is " + set.error().describe());
    saveOrLog(*context);
  });
}

// Replaces the list of one status number: the old rows go and the new ones come in the same save.
// With 20 rows stored under a status, passing 3 models leaves 3, and an empty vector clears the
// list. Rows of other statuses or shops are not touched.
void CoreDataManagerUser::saveMessageArray(const std::vector<MZUserMessageModel>& models, std::int32_t status) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, models, status] {
    auto old = fetchRows(*context, {UserMessage::kEntityName,
                                    Predicate::allOf({Predicate::equal("team_id", team),
                                                      Predicate::equal("status", std::int64_t{status})}),
                                    {},
                                    std::nullopt});
    // Unread old rows would stay beside the new ones: the list is left as it was instead.
    if (!old) return platform::logError("Error is " + old.error().describe());
    for (const auto& row : *old) context->deleteObject(row);
    for (const auto& model : models) {
      auto values = UserMessage::valuesOf(model);
      // This list keeps neither the menu nor the customer's account names.
      values.erase("menu_name");
      values.erase("account");
      values.erase("weixin");
      // Status and shop come from the call, not from the model. The fetch above and
      // readUserMessageWithLimit filter on both, so a row without them would not be found again.
      values["status"] = std::int64_t{status};
      values["team_id"] = team;
      auto object = context->insertNewObject(UserMessage::kEntityName);
      if (!object) {
        platform::logError("Error is " + object.error().describe());
        continue;
      }
      if (auto set = (*object)->setValues(values); !set) platform::logError("Error is " + set.error().describe());
    }
    saveOrLog(*context);
  });
}

// Updates the conversation's row or adds one. An existing row takes only three values, so its
// shop, status, m_id and new mark stay; a new row takes all the model holds.
void CoreDataManagerUser::recordSentMessage(const MZUserMessageModel& model,
                                            platform::Completion<platform::Result<void>> completedBlock) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, model, completedBlock] {
    auto write = [&]() -> platform::Result<void> {
      // A failed read is returned as an error here. Taken for "no such row", it would lead to a
      // second row for the same uid.
      MZ_TRY(auto rows, fetchRows(*context, {UserMessage::kEntityName, Predicate::equal("uid", model.uid), {}, 1}));
      if (!rows.empty()) {
        MZ_TRY_VOID(rows.front()->setValues({{"content", model.content},
                                             {"created_time", std::int64_t{model.created_time}},
                                             {"message_type", model.message_type}}));
      } else {
        auto values = UserMessage::valuesOf(model);
        values["team_id"] = team;
        MZ_TRY(auto object, context->insertNewObject(UserMessage::kEntityName));
        MZ_TRY_VOID(object->setValues(values));
      }
      // The save is part of the write, so its failure also reaches the caller and the rollback
      // below.
      return save(*context);
    };
    auto written = write();
    if (!written) {
      platform::logError("Error is " + written.error().describe());
      // Drops the added row or the changed values still pending in the context.
      context->rollback();
    }
    answerOnMain(completedBlock, std::move(written));
  });
}

// Builds the row without touching the store. Fields not set here keep the model's defaults, and
// these are stored only if recordSentMessage has to add a row.
MZUserMessageModel CoreDataManagerUser::sentConversation(const MZSocketMessageModel& sent) {
  MZUserMessageModel conversation;
  conversation.uid = sent.uid;
  conversation.register_type = sent.register_type;
  conversation.message_type = sent.message_type;
  // Kinds other than these two keep their own content: "hello" stays "hello", while an image gives
  // the placeholder whatever its content holds.
  conversation.content = sent.message_type == "image"   ? std::string("[图片]")
                         : sent.message_type == "voice" ? std::string("[语音]")
                                                        : sent.content;
  // Whole seconds since 1970 by this device's clock; the time inside the sent message is not used.
  conversation.created_time = static_cast<std::int32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  return conversation;
}

// Reads the shop's customers, latest follow_time first; a limit of 0 or less reads all.
void CoreDataManagerUser::readUserWithLimit(std::int32_t limit, UsersBlock completedBlock) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, limit, completedBlock] {
    auto read = [&]() -> platform::Result<std::vector<std::shared_ptr<MZUserModel>>> {
      MZ_TRY(auto rows, fetchRows(*context, {User::kEntityName, Predicate::equal("team_id", team),
                                             {{"follow_time", false}}, limitOf(limit)}));
      return modelsOf(User::record(), rows);
    };
    answerOnMain(completedBlock, read());
  });
}

// Replaces all the shop's customers in one save; an empty vector clears them.
void CoreDataManagerUser::saveUserArray(const std::vector<MZUserModel>& users) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, users] {
    auto old = fetchRows(*context, {User::kEntityName, Predicate::equal("team_id", team), {}, std::nullopt});
    // Ends before anything is deleted or inserted: unread old rows would otherwise stay beside the
    // new ones.
    if (!old) return platform::logError("Error is " + old.error().describe());
    for (const auto& row : *old) context->deleteObject(row);
    for (const auto& u : users) {
      auto object = context->insertNewObject(User::kEntityName);
      if (!object) continue;
      auto values = User::record().toRow(u);
      // Set after toRow so that the row belongs to the shop whose old rows were just removed.
      values["team_id"] = team;
      if (auto set = (*object)->setValues(values); !set) platform::logError("Error is " + set.error().describe());
    }
    saveOrLog(*context);
  });
}

// Changes the type of a customer already stored under this shop and admin; an unknown one is not
// added.
void CoreDataManagerUser::saveUserWithAdmin(std::int32_t adminId, const std::string& uid, const std::string& type) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, adminId, uid, type] {
    auto rows = fetch(*context, {User::kEntityName,
                                 Predicate::allOf({Predicate::equal("team_id", team),
                                                   Predicate::equal("admin_id", std::int64_t{adminId}),
                                                   Predicate::equal("uid", uid)}),
                                 {},
                                 1});
    // An unchanged type ends here as well, which spares a save.
    if (rows.empty() || textOf(*rows.front(), "type") == type) return;
    if (auto set = rows.front()->setValue("type", type); !set) return platform::logError("Error is " + set.error().describe());
    saveOrLog(*context);
  });
}
