#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/MZMessageStatus.h"
#include "chat/MZSocketMessageModel.h"
#include "platform/foundation/Completion.h"
#include "platform/foundation/Result.h"

// The stored messages of every conversation, per shop, kept as runs: stretches known to follow
// one another without a gap. The oldest message of a run is a boundary (coherence 2); reading past
// it must ask the back end. Each operation but readHistoryMessages works on a background context
// of its own; completions run on the main loop.
class CoreDataManagerMessage {
 public:
  using Rows = std::vector<std::shared_ptr<MZSocketMessageModel>>;

  struct Page {
    std::uint32_t coherence = 0;
    Rows data;
  };
  using ReadBlock = platform::Completion<platform::Result<Page>>;
  using SaveBlock = platform::Completion<platform::Result<MZMessageStatus>>;

  // Stores the row as a boundary unless it is stored already.
  static void saveMessage(const std::shared_ptr<MZSocketMessageModel>& row);
  // Stores a history page (newest first) and joins it to the run the status points at.
  static void saveMessageArray(const std::vector<MZSocketMessageModel>& rows, const std::optional<MZMessageStatus>& status,
                               SaveBlock completedBlock);
  static void readHistoryMessagesConcurrencyWithOffset(std::int32_t offset, std::int32_t limit, const std::string& uid,
                                                       ReadBlock completedBlock);
  // Rows older than the id. A boundary among them ends the page there (coherence 2), so a gap is
  // never shown as continuous history; fewer rows than asked without one give 3.
  static void readHistoryMessagesConcurrencyWithMessageId(std::int64_t messageId, std::int32_t limit, const std::string& uid,
                                                          ReadBlock completedBlock);
  // Every conversation of the shop at once, on the main context; main loop only.
  static platform::Result<Page> readHistoryMessages(std::int32_t offset, std::int32_t limit);
};
