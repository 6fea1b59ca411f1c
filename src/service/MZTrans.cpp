/*
 * Swaps line feeds and "<br>" in one left-to-right pass into a new string.
 */
#include "service/MZTrans.h"

namespace {

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (auto hit = text.find(from); hit != std::string_view::npos; hit = text.find(from, at)) {
    out.append(text.substr(at, hit - at)).append(to);
    // Continues behind the match, so inserted text is never searched again; from must not be
    // empty, or at would never advance.
    at = hit + from.size();
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

std::string MZTrans::transformStringToHTML(std::string_view text) { return replaceAll(text, "\n", "<br>"); }

std::string MZTrans::transformHTMLToString(std::string_view text) { return replaceAll(text, "<br>", "\n"); }
