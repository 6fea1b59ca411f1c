#include "chat/CoreDataManagerUser.h"

#include "chat/MZChatStoreSupport.h"
#include "chat/User.h"
#include "chat/UserMessage.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/FetchRequest.h"

using namespace MZChatStoreSupport;
using platform::Predicate;

namespace {

std::optional<std::size_t> limitOf(std::int32_t limit) {
  if (limit <= 0) return std::nullopt;
  return static_cast<std::size_t>(limit);
}

std::shared_ptr<platform::ManagedObject> firstWithUid(platform::ManagedObjectContext& context, const std::string& uid) {
  auto rows = fetch(context, {UserMessage::kEntityName, Predicate::equal("uid", uid), {}, 1});
  return rows.empty() ? nullptr : rows.front();
}

}  // namespace

void CoreDataManagerUser::readUserMessageWithLimit(std::int32_t limit, std::int32_t status, ConversationsBlock completedBlock) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, limit, status, completedBlock] {
    auto rows = fetch(*context, {UserMessage::kEntityName,
                                 Predicate::allOf({Predicate::equal("team_id", team), Predicate::equal("status", std::int64_t{status})}),
                                 {{"m_id", false}},
                                 limitOf(limit)});
    std::vector<std::shared_ptr<MZUserMessageModel>> models;
    for (const auto& row : rows) models.push_back(UserMessage::convertMZUserMessageModel(*row));
    if (completedBlock) platform::RunLoop::main().post([completedBlock, models] { completedBlock(models); });
  });
}

void CoreDataManagerUser::updateMessageStatus(const std::string& uid) {
  auto context = newContext();
  context->perform([context, uid] {
    auto row = firstWithUid(*context, uid);
    if (!row || !optionalBoolOf(*row, "is_new").value_or(false)) return;
    (void)row->setValue("is_new", false);
    saveOrLog(*context);
  });
}

void CoreDataManagerUser::deleteUserMessage(const std::string& uid) {
  auto context = newContext();
  context->perform([context, uid] {
    auto row = firstWithUid(*context, uid);
    if (!row) return;
    context->deleteObject(row);
    saveOrLog(*context);
  });
}

void CoreDataManagerUser::updateMessage(const std::string& uid, const std::string& content) {
  auto context = newContext();
  context->perform([context, uid, content] {
    auto row = firstWithUid(*context, uid);
    if (!row) return;
    (void)row->setValue("content", content);
    saveOrLog(*context);
  });
}

void CoreDataManagerUser::saveMessageArray(const std::vector<MZUserMessageModel>& models, std::int32_t status) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, models, status] {
    for (const auto& row : fetch(*context, {UserMessage::kEntityName,
                                            Predicate::allOf({Predicate::equal("team_id", team),
                                                              Predicate::equal("status", std::int64_t{status})}),
                                            {},
                                            std::nullopt})) {
      context->deleteObject(row);
    }
    for (const auto& model : models) {
      auto values = UserMessage::valuesOf(model);
      // This list keeps neither the menu nor the customer's account names.
      values.erase("menu_name");
      values.erase("account");
      values.erase("weixin");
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

void CoreDataManagerUser::readUserWithLimit(std::int32_t limit, UsersBlock completedBlock) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, limit, completedBlock] {
    auto rows = fetch(*context, {User::kEntityName, Predicate::equal("team_id", team), {{"follow_time", false}}, limitOf(limit)});
    std::vector<std::shared_ptr<MZUserModel>> users;
    for (const auto& row : rows) users.push_back(User::convertMZUserModel(*row));
    if (completedBlock) platform::RunLoop::main().post([completedBlock, users] { completedBlock(users); });
  });
}

void CoreDataManagerUser::saveUserArray(const std::vector<MZUserModel>& users) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, users] {
    for (const auto& row : fetch(*context, {User::kEntityName, Predicate::equal("team_id", team), {}, std::nullopt})) {
      context->deleteObject(row);
    }
    auto text = [](const std::optional<std::string>& t) -> platform::StoreValue {
      if (t) return *t;
      return std::monostate{};
    };
    for (const auto& u : users) {
      auto object = context->insertNewObject(User::kEntityName);
      if (!object) continue;
      auto set = (*object)->setValues({{"uid", u.uid},
                                       {"fans_id", std::int64_t{u.fans_id}},
                                       {"fans_type", std::int64_t{u.fans_type}},
                                       {"buyer_id", std::int64_t{u.buyer_id}},
                                       {"external_id", std::int64_t{u.external_id}},
                                       {"team_id", team},
                                       {"admin_id", std::int64_t{u.admin_id}},
                                       {"follow_time", std::int64_t{u.follow_time}},
                                       {"type", u.type},
                                       {"comment", u.comment},
                                       {"nickname", u.nickname},
                                       {"account", text(u.account)},
                                       {"weixin", text(u.weixin)},
                                       {"register_type", text(u.register_type)},
                                       {"avatar", text(u.avatar)}});
      if (!set) platform::logError("Error is " + set.error().describe());
    }
    saveOrLog(*context);
  });
}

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
    if (rows.empty() || textOf(*rows.front(), "type") == type) return;
    (void)rows.front()->setValue("type", type);
    saveOrLog(*context);
  });
}
