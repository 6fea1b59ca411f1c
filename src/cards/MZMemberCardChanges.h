#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/Observable.h"

// The "member card changed" event: the one road by which a change a card screen made (a card
// created, a step edited, a timed card listed or delisted, a card deleted) reaches the card list.
// Screens tell it once the server said yes; the list follows it.
class MZMemberCardChanges {
 public:
  struct Change {
    enum class Kind { Created, Edited, Listed, Delisted, Removed };
    Kind kind = Kind::Edited;
    std::optional<std::int64_t> cardId;  // none for a created card: the reply names none
    bool operator==(const Change&) const = default;
  };
  using Observer = platform::Signal<Change>::Handler;

  static MZMemberCardChanges& shared();

  void notifyCardChanged(const Change& change) { changes_.send(change); }
  // Observers hear each change as long as they keep the handle.
  [[nodiscard]] platform::Signal<Change>::Disposable observeCardChanged(Observer observer) {
    return changes_.subscribe(std::move(observer));
  }

 private:
  platform::Signal<Change> changes_;
};
