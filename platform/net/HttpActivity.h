#pragma once

#include <cstddef>

namespace platform {

// HTTP exchanges under way in the process: tasks resumed (or cancelled before they started) whose
// completion has not run on the main loop yet. What waits for the program to come to rest reads it.
std::size_t unfinishedHttpTasks();

}  // namespace platform
