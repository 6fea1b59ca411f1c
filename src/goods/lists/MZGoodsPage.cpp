/*
 * Splits the address at the first '#', extends the query of the front part, then puts the fragment
 * back.
 */
#include "goods/lists/MZGoodsPage.h"

std::string MZGoodsPreviewAddress(const std::string& detailUrl) {
  static constexpr const char* kItem = "hide_buy_btn=true";
  const auto hash = detailUrl.find('#');
  const std::string base = detailUrl.substr(0, hash);
  const std::string fragment = hash == std::string::npos ? "" : detailUrl.substr(hash);
  const auto question = base.find('?');
  std::string joined;
  if (question == std::string::npos) {
    joined = base + "?" + kItem;
  } else if (question + 1 == base.size() || base.back() == '&') {
    // "p?" and "p?a=1&" already end in a separator; another "&" would leave an empty item.
    joined = base + kItem;
  } else {
    joined = base + "&" + kItem;
  }
  return joined + fragment;
}
