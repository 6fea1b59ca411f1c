/*
 * Stores chat messages and reads them back in pages, newest first. Each row carries a coherence
 * mark: a boundary says that the run of messages known to be contiguous ends at that row, and that
 * older rows in the store may lie beyond a gap. Saving a page moves the boundary to the page's
 * last row, and reading stops at the first boundary it meets, so a page does not run across a gap.
 * Saves and the conversation reads use a context of their own, while readHistoryMessages uses the
 * shared one.
 */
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

// The stored message, none, or why the store could not say (a failed look-up must not lead to a
// second copy).
platform::Result<std::shared_ptr<platform::ManagedObject>> storedMessage(platform::ManagedObjectContext& context,
                                                                         std::int64_t team, std::int64_t mId,
                                                                         const std::string& uid) {
  // One row is enough to tell whether the message exists. A message repeated within a page is
  // found as the earlier insert and updated, not inserted again.
  MZ_TRY(auto rows, fetchRows(context, {MZChat::kEntityName,
                                        // The id first: it is what tells one message from the others, also
                                        // among the page's unsaved inserts.
                                        Predicate::allOf({Predicate::equal("m_id", mId), Predicate::equal("uid", uid),
                                                          Predicate::equal("team_id", team)}),
                                        {},
                                        1}));
  return rows.empty() ? nullptr : rows.front();
}

const std::vector<platform::SortDescriptor>& newestFirst() {
  // The reads depend on this order: the walk takes the first boundary it meets as the end of the
  // newest run. The time only settles equal ids.
  static const std::vector<platform::SortDescriptor> order = {{"m_id", false}, {"created_time", false}};
  return order;
}

// Rows up to and including the first boundary, with the coherence the walk ends with.
template <class Row, class Convert, class Coherence>
platform::Result<CoreDataManagerMessage::Page> walkToBoundary(const std::vector<Row>& rows, std::size_t skip, Convert convert,
                                                              Coherence coherence) {
  CoreDataManagerMessage::Page page;
  page.coherence = MZMessageStatus::kMoreStored;
  // Rows before `skip` are passed over without looking at their marks. With marks "more, more,
  // boundary, more" and a skip of 1, the page holds the second and third rows and ends as a
  // boundary; without a boundary it ends as kMoreStored, also when it is empty.
  for (std::size_t i = skip; i < rows.size(); ++i) {
    // A row that cannot be converted fails the page, since leaving it out would hide a hole in the
    // history.
    MZ_TRY(auto model, convert(rows[i]));
    page.data.push_back(std::move(model));
    if (coherence(rows[i]) >= MZMessageStatus::kBoundary) {
      page.coherence = MZMessageStatus::kBoundary;
      break;
    }
  }
  return page;
}

// A page read on a background context: the rows' values alone, made into models without objects.
platform::Result<CoreDataManagerMessage::Page> readPage(platform::ManagedObjectContext& context, platform::FetchRequest request,
                                                        std::size_t skip, std::size_t* read) {
  auto rows = context.executeValues(request);
  if (!rows) return platform::Error(rows.error()).addContext("fetch " + request.entityName);
  // The count is taken before the walk, which may cut the page short at a boundary. The caller
  // needs it to tell a short read from a short page.
  if (read) *read = rows->size();
  const auto* entity = context.persistentStoreCoordinator()->managedObjectModel().entity(MZChat::kEntityName);
  // Plain rows hold their values by position, so the column is looked up once for the whole page.
  // If it is not found, the bounds test below fails and each row counts as 0.
  const auto coherenceAt = entity ? entity->attributeIndex("coherence") : platform::EntityDescription::npos;
  return walkToBoundary(
      *rows, skip, [&](const platform::PersistentStoreCoordinator::Row& row) { return MZChat::convertStored(context, row); },
      [&](const platform::PersistentStoreCoordinator::Row& row) {
        return coherenceAt < row.values.size() ? integerOf(row.values[coherenceAt]) : std::int64_t{0};
      });
}

void setValueOrLog(platform::ManagedObject& object, const std::string& key, const platform::StoreValue& value) {
  if (auto set = object.setValue(key, value); !set) platform::logError("Error is " + set.error().describe());
}

platform::StoreValue textValue(const std::optional<std::string>& text) {
  // An absent text is written as the store's null, so updating a message clears an old value
  // instead of keeping it.
  if (text) return *text;
  return std::monostate{};
}

}  // namespace

void CoreDataManagerMessage::saveMessage(const std::shared_ptr<MZSocketMessageModel>& row) {
  if (!row) return;
  auto context = newContext();
  const auto team = currentTeamId();
  // The block shares the caller's message object and reads it when it runs, so the message must
  // not be changed in the meantime.
  context->perform([context, team, row] {
    auto stored = storedMessage(*context, team, row->m_id, row->uid);
    if (!stored) return platform::logError("Error is " + stored.error().describe());
    // A message already stored is left untouched, with its coherence mark.
    if (*stored) return;
    // A single message says nothing about what came before it, so it is stored as a boundary.
    // Reading stops there until a page saved with this message as its status joins older ones to
    // it.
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
  if (rows.empty()) {
    // An empty page changes nothing and is not answered.
    completedBlock.abandon();
    return;
  }
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, rows, status, completedBlock] {
    // A failed look-up leaves this lambda before the save, so nothing of the page is stored and
    // the caller gets the error. A failed insert or column is just logged, and the rest of the
    // page goes on.
    auto savePage = [&]() -> platform::Result<MZMessageStatus> {
      MZMessageStatus result;
      if (status && status->coherence >= MZMessageStatus::kBoundary) {
        // The page continues the run that ended at the status's message.
        MZ_TRY(auto joined, storedMessage(*context, team, status->m_id, status->uid.value_or(std::string())));
        // The old boundary is lifted because the page now follows it. With a status at 21 and rows
        // 20, 19 and 18, message 21 becomes kMoreStored, 20 and 19 are inserted as kMoreStored and
        // 18 as the boundary, so a later read runs from 21 down to 18.
        if (joined && integerOf(*joined, "coherence") >= MZMessageStatus::kBoundary) {
          setValueOrLog(*joined, "coherence", std::int64_t{MZMessageStatus::kMoreStored});
        }
      }
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // The last row is where the page's known run ends, so the rows must come newest first.
        const bool last = i + 1 == rows.size();
        MZ_TRY(auto stored, storedMessage(*context, team, row.m_id, row.uid));
        if (stored) {
          setValueOrLog(*stored, "created_time", std::int64_t{row.created_time});
          setValueOrLog(*stored, "resource_url", row.resource_url);
          setValueOrLog(*stored, "manager_id", std::int64_t{row.manager_id});
          setValueOrLog(*stored, "manager_nickname", row.manager_nickname);
          setValueOrLog(*stored, "avatar", textValue(row.avatar));
          setValueOrLog(*stored, "menu_name", textValue(row.menu_name));
          setValueOrLog(*stored, "manager_avatar", textValue(row.manager_avatar));
          result.m_id = integerOf(*stored, "m_id");
          result.uid = textOf(*stored, "uid");
          // A stored row inside the page has its neighbour in the page too, so a boundary on it no
          // longer holds. The last row keeps the mark it had: if it already lay inside a stored
          // run, the page has met older messages, and the result says so.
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
      MZ_TRY_VOID(save(*context));
      // The result names the page's last message and its mark, which is the form the next older
      // page's `status` takes.
      return result;
    };
    answerOnMain(completedBlock, savePage());
  });
}

void CoreDataManagerMessage::readHistoryMessagesConcurrencyWithOffset(std::int32_t offset, std::int32_t limit,
                                                                      const std::string& uid,
                                                                      ReadBlock completedBlock) {
  auto context = newContext();
  const auto team = currentTeamId();
  // A fresh context's queue is idle, so the read runs on the calling thread: a page of ten rows read
  // by the index costs less than waking the queue's worker and then the caller for its answer. The
  // answer still comes in a later turn of the main loop.
  context->performAndWait([context, team, offset, limit, uid, completedBlock] {
    // The limit counts the skipped rows as well: an offset of 20 and a limit of 10 fetch 30 rows
    // and walk the last 10. A negative offset counts as 0, and a limit of 0 or less reads
    // everything.
    const auto skip = static_cast<std::size_t>(std::max(offset, 0));
    std::optional<std::size_t> fetchLimit;
    if (limit > 0) fetchLimit = skip + static_cast<std::size_t>(limit);
    answerOnMain(completedBlock,
                 readPage(*context,
                          {MZChat::kEntityName, Predicate::allOf({Predicate::equal("team_id", team), Predicate::equal("uid", uid)}),
                           newestFirst(), fetchLimit},
                          skip, nullptr));
  });
}

void CoreDataManagerMessage::readHistoryMessagesConcurrencyWithMessageId(std::int64_t messageId, std::int32_t limit,
                                                                         const std::string& uid,
                                                                         ReadBlock completedBlock) {
  auto context = newContext();
  const auto team = currentTeamId();
  context->perform([context, team, messageId, limit, uid, completedBlock] {
    std::optional<std::size_t> fetchLimit;
    if (limit > 0) fetchLimit = static_cast<std::size_t>(limit);
    auto read = [&]() -> platform::Result<Page> {
      std::size_t rows = 0;
      // Paging by id needs no offset: the comparison is strict, so the message the caller already
      // has is not repeated, and messages arriving meanwhile do not shift the page.
      MZ_TRY(auto page, readPage(*context,
                                 {MZChat::kEntityName,
                                  Predicate::allOf({Predicate::equal("team_id", team), Predicate::equal("uid", uid),
                                                    Predicate::compare("m_id", Predicate::Op::Less, messageId)}),
                                  newestFirst(), fetchLimit},
                                 0, &rows));
      // Fewer rows than asked for means the store has run out: 7 rows for a limit of 10, none of
      // them a boundary, give kNothingOlder. A boundary keeps its own mark, and without a limit
      // the count proves nothing, so kMoreStored stays.
      if (page.coherence != MZMessageStatus::kBoundary && fetchLimit && rows < *fetchLimit) {
        page.coherence = MZMessageStatus::kNothingOlder;
      }
      return page;
    };
    answerOnMain(completedBlock, read());
  });
}

platform::Result<CoreDataManagerMessage::Page> CoreDataManagerMessage::readHistoryMessages(std::int32_t offset,
                                                                                           std::int32_t limit) {
  // This read is synchronous and covers the whole shop, not one conversation. It runs on the
  // shared context and hands its page straight back to the caller.
  auto& context = *CoreDataManager::sharedInstance()->managedObjectContext();
  const auto skip = static_cast<std::size_t>(std::max(offset, 0));
  std::optional<std::size_t> fetchLimit;
  if (limit > 0) fetchLimit = skip + static_cast<std::size_t>(limit);
  // The conversation comes last in the order to settle rows with equal id and time, so that
  // offsets cut the same list on each call.
  MZ_TRY(auto rows, fetchRows(context, {MZChat::kEntityName,
                                        Predicate::equal("team_id", currentTeamId()),
                                        {{"m_id", false}, {"created_time", false}, {"uid", false}},
                                        fetchLimit}));
  // The rows are managed objects here, so the mark is read by name instead of by position; the
  // walk itself is the one the background reads use.
  return walkToBoundary(
      rows, skip, [&](const std::shared_ptr<platform::ManagedObject>& row) { return MZChat::convertMZChat(context, row); },
      [](const std::shared_ptr<platform::ManagedObject>& row) { return integerOf(*row, "coherence"); });
}
