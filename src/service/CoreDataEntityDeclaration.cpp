/*
 * Turns each entity name into a hook declaration whose check looks that name up in the cache
 * model.
 */
#include "service/CoreDataEntityDeclaration.h"

#include <string>

#include "platform/store/ManagedObjectModel.h"
#include "service/CoreDataManager.h"

CoreDataEntityDeclaration::CoreDataEntityDeclaration(std::initializer_list<const char*> entityNames) {
  for (const char* name : entityNames) {
    // The model is looked up when the check runs, so entities registered after construction count.
    declarations_.push_back(
        std::make_unique<platform::HookDeclaration>(std::string("entity ") + name, [entity = std::string(name)] {
          return platform::ManagedObjectModel::named(CoreDataManager::kModelName).entity(entity) != nullptr;
        }));
  }
}
