#pragma once

#include <string>
#include <string_view>

// The text without spaces and tabs (tab and every Unicode space separator) at either end; line
// breaks stay.
std::string trimmedOfWhitespace(std::string_view text);
