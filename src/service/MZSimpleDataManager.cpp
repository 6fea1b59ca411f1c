/*
 * Hands out the shared state; clearing it drops only the notice list.
 */
#include "service/MZSimpleDataManager.h"

#include <mutex>

#include "platform/foundation/Singletons.h"

MZSimpleDataManager& MZSimpleDataManager::sharedInstance() { return platform::resettableSingleton<MZSimpleDataManager>(); }

void MZSimpleDataManager::clearData() { notice_list.reset(); }
