#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace platform {

// Whether an object's class (a view's, a controller's) is of kind T, found once per class. The
// screen's reading and its digest try several kinds on every view and controller after each turn
// of the loop, and a cast that fails walks the class's whole ancestry, comparing type names, every
// time. The table is keyed by the class's type record (hashing its name would cost as much as the
// cast) and grows by one entry per class; like the views it is asked about, it is the main
// thread's.
template <class T, class Base>
bool isOfKind(const Base& object) {
  static_assert(std::is_base_of_v<Base, T> && std::is_polymorphic_v<Base>, "a kind of the object's base");
  static std::unordered_map<const std::type_info*, bool> known;
  const auto* type = &typeid(object);
  if (const auto found = known.find(type); found != known.end()) return found->second;
  const bool is = dynamic_cast<const T*>(&object) != nullptr;
  known.emplace(type, is);
  return is;
}

// The object as a T, or null: dynamic_cast's answer at the cost of a lookup. The platform's
// classes derive from their bases without virtual inheritance, so once the class is known to be
// a T the cast is a static one.
template <class T, class Base>
T* kindCast(Base* object) {
  return object && isOfKind<std::remove_const_t<T>>(*object) ? static_cast<T*>(object) : nullptr;
}

template <class T, class Base>
std::shared_ptr<T> kindCast(const std::shared_ptr<Base>& object) {
  return object && isOfKind<std::remove_const_t<T>>(*object) ? std::static_pointer_cast<T>(object) : nullptr;
}

}  // namespace platform
