#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/foundation/Hook.h"

// The entities a store works on, declared as a constant at namespace scope beside the store. The
// start-up registers them (the store never does), and its check reports "entity <name>" for each
// the cache model lacks, so a new entity needs no edit in the check.
class CoreDataEntityDeclaration {
 public:
  CoreDataEntityDeclaration(std::initializer_list<const char*> entityNames);
  CoreDataEntityDeclaration(const CoreDataEntityDeclaration&) = delete;
  CoreDataEntityDeclaration& operator=(const CoreDataEntityDeclaration&) = delete;

 private:
  std::vector<std::unique_ptr<platform::HookDeclaration>> declarations_;
};
