/*
 * Maps the rows of the statistics store to structs and turns the JSON text in a row back into a
 * dictionary. The two public readers differ only in the row type and text member they give
 * dictionaryOf, which reads the row through its store record and then parses the text. The same
 * store records supply the entity descriptions for the model, so schema and reading share one
 * declaration.
 */
#include "shell/statistics/QuorvinStoreEntities.h"

#include "shell/statistics/QuorvinWire.h"

namespace quorvin_store {

namespace {

// The entity name and primary key in the message tie a log line to one row.
platform::Error damaged(const platform::ManagedObject& object, const std::string& why) {
  return platform::Error(platform::kStoreErrorDomain, 0,
                         "damaged " + object.entity().name + " row " + std::to_string(object.objectID().pk) + ": " + why);
}

// Row selects the store record and the member pointer selects the JSON column, so a row that fails
// to read and text that fails to parse are reported alike.
template <class Row>
platform::Result<nlohmann::json> dictionaryOf(const platform::ManagedObject& object, std::string Row::*text) {
  auto row = Row::storeRecord().fromRow(object);
  if (!row) return damaged(object, row.error().message);
  auto dictionary = quorvin_wire::dictionaryFromText((*row).*text);
  if (!dictionary) return damaged(object, dictionary.error().message);
  return dictionary;
}

}  // namespace

const platform::StoreRecord<EventRow>& EventRow::storeRecord() {
  static const auto record = platform::StoreRecord<EventRow>(kEventEntity)
                                 .attribute("key", &EventRow::key)
                                 .attribute("count", &EventRow::count)
                                 .attribute("sum", &EventRow::sum)
                                 .attribute("timestamp", &EventRow::timestamp)
                                 .attribute("segmentation", &EventRow::segmentation)
                                 .required();
  return record;
}

const platform::StoreRecord<DataRow>& DataRow::storeRecord() {
  static const auto record =
      platform::StoreRecord<DataRow>(kDataEntity).attribute("post", &DataRow::post).required();
  return record;
}

platform::ManagedObjectModel model() {
  platform::ManagedObjectModel m("Quorvin");
  // Both declarations are fixed and valid; a refusal would be a programming mistake the tests catch.
  (void)m.addEntity(EventRow::storeRecord().entityDescription());
  (void)m.addEntity(DataRow::storeRecord().entityDescription());
  return m;
}

platform::Result<nlohmann::json> eventRecord(const platform::ManagedObject& object) {
  return dictionaryOf(object, &EventRow::segmentation);
}

platform::Result<nlohmann::json> requestRecord(const platform::ManagedObject& object) {
  return dictionaryOf(object, &DataRow::post);
}

}  // namespace quorvin_store
