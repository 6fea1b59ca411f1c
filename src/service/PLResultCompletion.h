#pragma once

#include "platform/foundation/Completion.h"
#include "platform/foundation/Result.h"

// The answer of anything that completes later with a value or an error: a service call, and every
// view model or manager step above one. It runs once, on the main loop.
template <class T>
using PLResultCompletion = platform::Completion<platform::Result<T>>;
