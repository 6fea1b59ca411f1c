#pragma once

#include "local-platform/ChatLines.h"

namespace mztest {
namespace chatline = localplatform::chatline;
}  // namespace mztest
