#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"

// Readers of text that comes from the edited content: HTML given to the editor and the page's
// reports, which carry link addresses, titles and colours out of that HTML.
namespace editor_text {

// The src of every img tag, in order, read within the tag itself; unquoted values are not read.
std::vector<std::string> pictureAddresses(const std::string& html);
// The first three numbers of "rgb(r, g, b)" out of 255, alpha 1; fewer than three give nothing.
std::optional<platform::Color> colorFromCss(const std::string& text);
// "+" as a space, then percent escapes as UTF-8; text with a broken escape stays as it came.
std::string decodeURLFormat(const std::string& text);

}  // namespace editor_text
