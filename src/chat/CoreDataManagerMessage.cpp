#include "chat/CoreDataManagerMessage.h"

#include "chat/MZChat.h"
#include "chat/MZChatStoreSupport.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/FetchRequest.h"
#include "service/CoreDataManager.h"

using namespace MZChatStoreSupport;
using platform::Predicate;

namespace {

std::shared_ptr<platform::ManagedObject> storedMessage(platform::ManagedObjectContext& context, std::int64_t team, std::int64_t mId,
                                                       const std::string& uid) {
  auto rows = fetch(context, {MZChat::kEntityName,
                              // The id first: it is what tells one message from the others, also
                              // among the page's unsaved inserts.
                              Predicate::allOf({Predicate::equal("m_id", mId), Predicate::equal("uid", uid),
                                                Predicate::equal("team_id", team)}),
                              {},
                              1});
  return rows.empty() ? nullptr : rows.front();
}

const std::vector<platform::SortDescriptor>& newestFirst() {
  static const std::vector<platform::SortDescriptor> order = {{"m_id", false}, {"created_time", false}};
  return order;
}

// Rows up to and including the first boundary; the coherence the walk ends with.
std::pair<CoreDataManagerMessage::Rows, std::int32_t> walkToBoundary(platform::ManagedObjectContext& context,
                                                                     const Objects& rows, std::size_t skip) {
  CoreDataManagerMessage::Rows out;
  for (std::size_t i = skip; i < rows.size(); ++i) {
    out.push_back(MZChat::convertMZChat(context, rows[i]));
    if (integerOf(*rows[i], "coherence") >= MZMessageStatus::kBoundary) return {std::move(out), MZMessageStatus::kBoundary};
  }
  return {std::move(out), MZMessageStatus::kMoreStored};
}

void setValueOrLog(platform::ManagedObject& object, const std::string& key, const platform::StoreValue& value) {
  if (auto set = object.setValue(key, value); !set) platform::logError("Error is " + set.error().describe());
}

platform::StoreValue textValue(const std::optional<std::string>& text) {
  if (text) return *text;
  return std::monostate{};
}

}  // namespace

void CoreDataManagerMessage::saveMessage(const std::shared_ptr<MZSocketMessageModel>& row) {
  if (!row) return;
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, row] {
    if (storedMessage(*context, team, row->m_id, row->uid)) return;
    auto inserted = MZChat::insert(*context, *row, team, MZMessageStatus::kBoundary);
    if (!inserted) {
      platform::logError("Error is " + inserted.error().describe());
      context->rollback();
      return;
    }
    saveOrLog(*context);
  });
}

void CoreDataManagerMessage::saveMessageArray(const std::vector<MZSocketMessageModel>& rows,
                                              const std::optional<MZMessageStatus>& status, SaveBlock completedBlock) {
  if (rows.empty()) return;
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, rows, status, completedBlock] {
    MZMessageStatus result;
    if (status && status->coherence >= MZMessageStatus::kBoundary) {
      // The page continues the run that ended at the status's message.
      auto joined = storedMessage(*context, team, status->m_id, status->uid.value_or(std::string()));
      if (joined && integerOf(*joined, "coherence") >= MZMessageStatus::kBoundary) {
        setValueOrLog(*joined, "coherence", std::int64_t{MZMessageStatus::kMoreStored});
      }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& row = rows[i];
      const bool last = i + 1 == rows.size();
      if (auto stored = storedMessage(*context, team, row.m_id, row.uid)) {
        setValueOrLog(*stored, "created_time", std::int64_t{row.created_time});
        setValueOrLog(*stored, "resource_url", row.resource_url);
        setValueOrLog(*stored, "manager_id", std::int64_t{row.manager_id});
        setValueOrLog(*stored, "manager_nickname", row.manager_nickname);
        setValueOrLog(*stored, "avatar", textValue(row.avatar));
        setValueOrLog(*stored, "menu_name", textValue(row.menu_name));
        setValueOrLog(*stored, "manager_avatar", textValue(row.manager_avatar));
        result.m_id = integerOf(*stored, "m_id");
        result.uid = textOf(*stored, "uid");
        if (!last) {
          if (integerOf(*stored, "coherence") >= MZMessageStatus::kBoundary) {
            setValueOrLog(*stored, "coherence", std::int64_t{MZMessageStatus::kMoreStored});
          }
        } else {
          result.coherence = int32Of(*stored, "coherence");
        }
      } else {
        const auto coherence = last ? MZMessageStatus::kBoundary : MZMessageStatus::kMoreStored;
        if (auto inserted = MZChat::insert(*context, row, team, coherence); !inserted) {
          platform::logError("Error is " + inserted.error().describe());
        }
        if (last) {
          result.m_id = row.m_id;
          result.uid = row.uid;
          result.coherence = MZMessageStatus::kBoundary;
        }
      }
    }
    saveOrLog(*context);
    if (completedBlock) platform::RunLoop::main().post([completedBlock, result] { completedBlock(result); });
  });
}

void CoreDataManagerMessage::readHistoryMessagesConcurrencyWithOffset(std::int32_t offset, std::int32_t limit,
                                                                      const std::string& uid, ReadBlock completedBlock) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, offset, limit, uid, completedBlock] {
    const auto skip = static_cast<std::size_t>(std::max(offset, 0));
    std::optional<std::size_t> fetchLimit;
    if (limit > 0) fetchLimit = skip + static_cast<std::size_t>(limit);
    auto rows = fetch(*context, {MZChat::kEntityName,
                                 Predicate::allOf({Predicate::equal("team_id", team), Predicate::equal("uid", uid)}),
                                 newestFirst(), fetchLimit});
    auto [out, coherence] = walkToBoundary(*context, rows, skip);
    if (completedBlock) {
      platform::RunLoop::main().post([completedBlock, out = std::move(out), coherence]() mutable {
        completedBlock(std::move(out), coherence);
      });
    }
  });
}

void CoreDataManagerMessage::readHistoryMessagesConcurrencyWithMessageId(std::int64_t messageId, std::int32_t limit,
                                                                         const std::string& uid, ReadBlock completedBlock) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, messageId, limit, uid, completedBlock] {
    std::optional<std::size_t> fetchLimit;
    if (limit > 0) fetchLimit = static_cast<std::size_t>(limit);
    auto rows = fetch(*context, {MZChat::kEntityName,
                                 Predicate::allOf({Predicate::equal("team_id", team), Predicate::equal("uid", uid),
                                                   Predicate::compare("m_id", Predicate::Op::Less, messageId)}),
                                 newestFirst(), fetchLimit});
    auto [out, coherence] = walkToBoundary(*context, rows, 0);
    if (coherence != MZMessageStatus::kBoundary && fetchLimit && rows.size() < *fetchLimit) {
      coherence = MZMessageStatus::kNothingOlder;
    }
    if (completedBlock) {
      platform::RunLoop::main().post([completedBlock, out = std::move(out), coherence]() mutable {
        completedBlock(std::move(out), coherence);
      });
    }
  });
}

CoreDataManagerMessage::Page CoreDataManagerMessage::readHistoryMessages(std::int32_t offset, std::int32_t limit) {
  registerEntities();
  auto& context = *CoreDataManager::sharedInstance()->managedObjectContext();
  const auto skip = static_cast<std::size_t>(std::max(offset, 0));
  std::optional<std::size_t> fetchLimit;
  if (limit > 0) fetchLimit = skip + static_cast<std::size_t>(limit);
  auto rows = fetch(context, {MZChat::kEntityName, Predicate::equal("team_id", currentTeamId()),
                              {{"m_id", false}, {"created_time", false}, {"uid", false}}, fetchLimit});
  auto [out, coherence] = walkToBoundary(context, rows, skip);
  return {static_cast<std::uint32_t>(coherence), std::move(out)};
}
