/*
 * Puts the calls made through one queue object behind its mutex, so an event recorded while the
 * stored rows are being handed over waits until that batch is complete.
 */
#include "shell/statistics/QuorvinEventQueue.h"

#include "platform/foundation/Log.h"
#include "shell/statistics/QuorvinDB.h"
#include "shell/statistics/QuorvinEvent.h"

void QuorvinEventQueue::recordEvent(const nlohmann::json& record) {
  std::lock_guard lock(mutex_);
  QuorvinDB::sharedInstance().createEvent(std::nullopt, 0, 0, record, 0);
}

std::size_t QuorvinEventQueue::count() {
  std::lock_guard lock(mutex_);
  return QuorvinDB::sharedInstance().getEventCount();
}

nlohmann::json QuorvinEventQueue::eventArray() {
  std::lock_guard lock(mutex_);
  auto& store = QuorvinDB::sharedInstance();
  nlohmann::json events = nlohmann::json::array();
  for (const auto& object : store.getEvents()) {
    if (auto event = QuorvinEvent::objectWithManagedObject(*object)) {
      events.push_back(event->serializedData());
    } else {
      platform::logWarning("statistics event dropped: " + event.error().describe());
    }
    // Runs for a damaged row too, once it is logged; a row left here would come up again in the
    // next batch.
    store.deleteManagedObject(object);
  }
  return events;
}
