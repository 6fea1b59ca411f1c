#include "shell/statistics/QuorvinStoreEntities.h"

#include "platform/store/StoreValue.h"
#include "shell/statistics/QuorvinWire.h"

namespace quorvin_store {

namespace {

platform::AttributeDescription attribute(std::string name, platform::AttributeType type, bool optional = true) {
  platform::AttributeDescription a;
  a.name = std::move(name);
  a.type = type;
  a.optional = optional;
  return a;
}

platform::Error damaged(const platform::ManagedObject& object, const std::string& why) {
  return platform::Error(platform::kStoreErrorDomain, 0,
                         "damaged " + object.entity().name + " row " + std::to_string(object.objectID().pk) + ": " + why);
}

double numberOr0(const platform::ManagedObject& object, const char* key) {
  const auto v = object.value(key);
  return platform::isNumber(v) ? platform::numberOf(v) : 0;
}

}  // namespace

platform::ManagedObjectModel model() {
  using platform::AttributeType;
  platform::ManagedObjectModel m("Quorvin");
  platform::EntityDescription event{kEventEntity,
                                    {attribute("key", AttributeType::String), attribute("count", AttributeType::Double),
                                     attribute("sum", AttributeType::Double),
                                     attribute("timestamp", AttributeType::Double),
                                     attribute("segmentation", AttributeType::String)},
                                    {}};
  platform::EntityDescription data{kDataEntity, {attribute("post", AttributeType::String)}, {}};
  // Both declarations are fixed and valid; a refusal would be a programming mistake caught by the tests.
  (void)m.addEntity(std::move(event));
  (void)m.addEntity(std::move(data));
  return m;
}

platform::StoreDictionary toValues(const EventRow& row) {
  platform::StoreDictionary values{{"count", row.count},
                                   {"sum", row.sum},
                                   {"timestamp", row.timestamp},
                                   {"segmentation", quorvin_wire::jsonText(row.segmentation)}};
  values["key"] = row.key ? platform::StoreValue(*row.key) : platform::StoreValue();
  return values;
}

platform::StoreDictionary toValues(const DataRow& row) { return {{"post", quorvin_wire::jsonText(row.post)}}; }

platform::Result<EventRow> eventRow(const platform::ManagedObject& object) {
  const auto text = object.value("segmentation");
  if (!std::holds_alternative<std::string>(text)) return damaged(object, "no segmentation");
  auto segmentation = quorvin_wire::dictionaryFromText(std::get<std::string>(text));
  if (!segmentation) return damaged(object, segmentation.error().message);
  EventRow row;
  if (const auto key = object.value("key"); std::holds_alternative<std::string>(key)) row.key = std::get<std::string>(key);
  row.count = numberOr0(object, "count");
  row.sum = numberOr0(object, "sum");
  row.timestamp = numberOr0(object, "timestamp");
  row.segmentation = std::move(*segmentation);
  return row;
}

platform::Result<DataRow> dataRow(const platform::ManagedObject& object) {
  const auto text = object.value("post");
  if (!std::holds_alternative<std::string>(text)) return damaged(object, "no post");
  auto post = quorvin_wire::dictionaryFromText(std::get<std::string>(text));
  if (!post) return damaged(object, post.error().message);
  return DataRow{std::move(*post)};
}

}  // namespace quorvin_store
