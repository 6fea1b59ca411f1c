#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "platform/ui/View.h"

namespace platform {

// Whether a view's class is of kind T, found once per class. The screen's reading and its digest
// try several kinds on every view after each turn of the loop, and a cast that fails walks the
// class's whole ancestry every time. The table is keyed by the class's type record (hashing its
// name would cost as much as the cast) and grows by one entry per view class; like every view,
// it is the main thread's.
template <class T>
bool isViewOfKind(const View& view) {
  static_assert(std::is_base_of_v<View, T>, "a kind of view");
  static std::unordered_map<const std::type_info*, bool> known;
  const auto* type = &typeid(view);
  if (const auto found = known.find(type); found != known.end()) return found->second;
  const bool is = dynamic_cast<const T*>(&view) != nullptr;
  known.emplace(type, is);
  return is;
}

// The view as a T, or null: dynamic_cast's answer at the cost of a lookup. Views derive from View
// without virtual inheritance, so once the class is known to be a T the cast is a static one.
template <class T>
T* viewCast(View* view) {
  return view && isViewOfKind<T>(*view) ? static_cast<T*>(view) : nullptr;
}

template <class T>
const T* viewCast(const View* view) {
  return view && isViewOfKind<T>(*view) ? static_cast<const T*>(view) : nullptr;
}

template <class T, class U>
std::shared_ptr<T> viewCast(const std::shared_ptr<U>& view) {
  static_assert(std::is_base_of_v<View, U>, "a view");
  return view && isViewOfKind<std::remove_const_t<T>>(*view) ? std::static_pointer_cast<T>(view) : nullptr;
}

}  // namespace platform
