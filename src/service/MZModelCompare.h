#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/foundation/JsonMapper.h"

// Whether two models hold the same values, as the edit forms ask before letting unsaved input go.
// Models are compared by their value texts: the model's own declared fields (not those taken over
// from a base model) in declaration order, each value's text followed by a comma. So the number 1
// and the text "1" are equal, a missing value differs from the empty text, and models of different
// types compare by their texts alone.
class MZModelCompare {
 public:
  MZModelCompare() = delete;

  // A model, a pointer or shared pointer to one (null is a missing model), or nullptr.
  template <class A, class B>
  static bool compareObject(const A& a, const B& b) {
    return getModelPropertyValueString(a) == getModelPropertyValueString(b);
  }

  template <class T>
  static std::string getModelPropertyValueString(const T& model) {
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
      return {};
    } else if constexpr (std::is_pointer_v<T>) {
      return model ? getModelPropertyValueString(*model) : std::string();
    } else if constexpr (IsSmartOrOptional<T>::value) {
      return model ? getModelPropertyValueString(*model) : std::string();
    } else {
      static_assert(platform::JsonMappable<T>, "compare models that declare their fields (jsonModel())");
      return T::jsonModel().valueString(model);
    }
  }

 private:
  template <class T>
  struct IsSmartOrOptional : std::false_type {};
  template <class T>
  struct IsSmartOrOptional<std::shared_ptr<T>> : std::true_type {};
  template <class T>
  struct IsSmartOrOptional<std::optional<T>> : std::true_type {};
};
