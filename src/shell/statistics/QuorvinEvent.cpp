/*
 * Turns a stored event row into a QuorvinEvent, passing on the error if either the event record or
 * the row cannot be read.
 */
#include "shell/statistics/QuorvinEvent.h"

#include <cmath>
#include <limits>

#include "shell/statistics/QuorvinStoreEntities.h"

platform::Result<QuorvinEvent> QuorvinEvent::objectWithManagedObject(const platform::ManagedObject& object) {
  auto segmentation = quorvin_store::eventRecord(object);
  if (!segmentation) return std::move(segmentation).error();
  auto row = quorvin_store::EventRow::storeRecord().fromRow(object);
  if (!row) return std::move(row).error();
  QuorvinEvent event;
  event.key = row->key;
  // A stored count out of range or not a number reads as 0 rather than overflowing.
  const double count = std::trunc(row->count);
  // The fraction is already cut off, so 3.7 gives 3. NaN and 3000000000 give 0, and so does
  // -2147483648, because its absolute value is one above the limit.
  event.count = std::isfinite(count) && std::abs(count) <= std::numeric_limits<std::int32_t>::max()
                    ? static_cast<std::int32_t>(count)
                    : 0;
  event.sum = row->sum;
  event.timestamp = row->timestamp;
  event.segmentation = std::move(*segmentation);
  return event;
}
