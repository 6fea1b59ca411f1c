#pragma once

#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace mztest {

// Every QR symbol zbar finds in the picture (transparent pixels read as white paper), in the
// order it reports them.
std::vector<std::string> readQrCodes(const platform::Image& image);

}  // namespace mztest
