#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Result.h"

// Maps the platform's JSON replies onto plain C++ models and back. A model declares its fields once,
// in one table:
//
//   struct MZNoticeModel {
//     std::int32_t n_id = 0;
//     std::string title;
//     std::optional<std::string> url;
//     static const platform::JsonModel<MZNoticeModel>& jsonModel() {
//       static const auto model = platform::JsonModel<MZNoticeModel>("MZNoticeModel")
//                                     .required("n_id", &MZNoticeModel::n_id)
//                                     .required("title", &MZNoticeModel::title)
//                                     .optional("url", &MZNoticeModel::url);
//       return model;
//     }
//   };
//
//   auto notice = platform::fromJson<MZNoticeModel>(reply);   // Result<MZNoticeModel>
//   nlohmann::json back = platform::toJson(*notice);
//
// Member types: std::string, bool, every integer type, float, double, nlohmann::json, another model,
// std::vector of any of these, std::optional of any of these, and std::shared_ptr of a model (so a
// model may hold one of its own kind). A JSON null counts as a missing key.
// Conversion is lenient the way the servers need it: numbers from numeric text, text from numbers,
// bools from numbers and from "true"/"false"/"yes"/"no". What cannot be converted is an error in
// kJsonMappingDomain that names the model and the key path; keys the model does not declare are ignored.

namespace platform {

inline constexpr const char* kJsonMappingDomain = "platform.json-mapping";
enum JsonMappingCode : std::int64_t {
  kJsonNotAnObject = 1,
  kJsonMissingKey = 2,
  kJsonWrongType = 3,
  kJsonOutOfRange = 4,
};

template <class M>
class JsonModel;

template <class M>
concept JsonMappable = requires {
  { M::jsonModel() } -> std::convertible_to<const JsonModel<M>&>;
};

namespace json_detail {

// Why one value could not be read; the caller adds where it was.
struct Failure {
  JsonMappingCode code = kJsonWrongType;
  std::string path;     // "data[2].url", from the outermost model down
  std::string model;    // the innermost model that declared the key
  std::string key;      // the key as that model declares it
  std::string problem;  // "is an object, not a number"
};

std::string typeName(const nlohmann::json& v);
// The text form of a number as the mapper gives it to text fields: integral values without a point.
std::string numberText(double d);
// Numeric text to a number; "" and the null spellings are nothing, anything else non-numeric fails.
enum class TextNumber { Number, Missing, NotANumber };
TextNumber parseNumberText(const std::string& text, double& asDouble, std::int64_t& asInt, bool& isInteger);
Error makeError(const std::string& rootModel, const Failure& f);
// Mapping recurses once per level (a model may hold its own kind): values nested deeper than
// kMaximumJsonDepth are refused as out of range before any of it is read.
bool tooDeep(const nlohmann::json& in, Failure& f);

// Trait per member type: read from JSON, write to JSON, and the value text used to compare models.
template <class T, class = void>
struct Value;

// A value read from `in`; from a value that may be spent, text and nested values are moved out
// of it (`take`) rather than copied, where the member type takes them so.
template <class T>
bool readValue(const nlohmann::json& in, T& out, Failure& f) {
  return Value<T>::read(in, out, f);
}
template <class T>
bool readValue(nlohmann::json& in, T& out, Failure& f) {
  if constexpr (requires { Value<T>::take(in, out, f); }) {
    return Value<T>::take(in, out, f);
  } else {
    return Value<T>::read(in, out, f);
  }
}

template <>
struct Value<std::string> {
  static bool read(const nlohmann::json& in, std::string& out, Failure& f);
  static bool take(nlohmann::json& in, std::string& out, Failure& f) {
    if (!in.is_string()) return read(in, out, f);
    out = std::move(in.get_ref<std::string&>());
    return true;
  }
  static nlohmann::json write(const std::string& v) { return v; }
  static std::string text(const std::string& v) { return v; }
};

template <>
struct Value<bool> {
  static bool read(const nlohmann::json& in, bool& out, Failure& f);
  static nlohmann::json write(bool v) { return v; }
  static std::string text(bool v) { return v ? "1" : "0"; }
};

bool readInteger(const nlohmann::json& in, long double lo, long double hi, std::int64_t& asSigned,
                 std::uint64_t& asUnsigned, bool wantUnsigned, Failure& f);
bool readFloating(const nlohmann::json& in, double& out, Failure& f);

template <class T>
struct Value<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool read(const nlohmann::json& in, T& out, Failure& f) {
    std::int64_t s = 0;
    std::uint64_t u = 0;
    constexpr bool wantUnsigned = std::is_unsigned_v<T>;
    if (!readInteger(in, static_cast<long double>(std::numeric_limits<T>::min()),
                     static_cast<long double>(std::numeric_limits<T>::max()), s, u, wantUnsigned, f)) {
      return false;
    }
    out = wantUnsigned ? static_cast<T>(u) : static_cast<T>(s);
    return true;
  }
  static nlohmann::json write(T v) { return v; }
  static std::string text(T v) { return std::to_string(v); }
};

template <class T>
struct Value<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool read(const nlohmann::json& in, T& out, Failure& f) {
    double d = 0;
    if (!readFloating(in, d, f)) return false;
    if (std::is_same_v<T, float> &&
        (d > std::numeric_limits<float>::max() || d < std::numeric_limits<float>::lowest())) {
      f.code = kJsonOutOfRange;
      f.problem = "is out of range";
      return false;
    }
    out = static_cast<T>(d);
    return true;
  }
  static nlohmann::json write(T v) { return v; }
  static std::string text(T v) { return numberText(static_cast<double>(v)); }
};

template <>
struct Value<nlohmann::json> {
  static bool read(const nlohmann::json& in, nlohmann::json& out, Failure&) {
    out = in;
    return true;
  }
  static bool take(nlohmann::json& in, nlohmann::json& out, Failure&) {
    out = std::move(in);
    return true;
  }
  static nlohmann::json write(const nlohmann::json& v) { return v; }
  static std::string text(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }
};

template <class M>
struct Value<M, std::enable_if_t<JsonMappable<M>>> {
  static bool read(const nlohmann::json& in, M& out, Failure& f) { return M::jsonModel().readInto(in, out, f); }
  static bool take(nlohmann::json& in, M& out, Failure& f) { return M::jsonModel().takeInto(in, out, f); }
  static nlohmann::json write(const M& v) { return M::jsonModel().toJson(v); }
  static std::string text(const M& v) { return "{" + M::jsonModel().valueString(v) + "}"; }
};

template <class T>
struct Value<std::vector<T>> {
  static bool read(const nlohmann::json& in, std::vector<T>& out, Failure& f) { return readList(in, out, f); }
  static bool take(nlohmann::json& in, std::vector<T>& out, Failure& f) { return readList(in, out, f); }
  // Each element read, or taken apart as it is read (`take`) when `in` may be spent.
  template <class J>
  static bool readList(J& in, std::vector<T>& out, Failure& f) {
    if (!in.is_array()) {
      f.problem = "is " + typeName(in) + ", not a list";
      return false;
    }
    std::vector<T> items;
    items.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
      T item{};
      bool ok = !in[i].is_null() && readValue(in[i], item, f);
      if (!ok) {
        if (in[i].is_null()) f.problem = "is null";
        f.path = "[" + std::to_string(i) + "]" + (f.path.empty() || f.path[0] == '[' ? "" : ".") + f.path;
        return false;
      }
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
  }
  static nlohmann::json write(const std::vector<T>& v) {
    auto a = nlohmann::json::array();
    for (const auto& item : v) a.push_back(Value<T>::write(item));
    return a;
  }
  static std::string text(const std::vector<T>& v) {
    std::string s = "(";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + Value<T>::text(v[i]);
    return s + ")";
  }
};

// What a missing value contributes to a value text, so that nothing and the empty text differ.
inline constexpr const char* kMissingText = "(null)";

template <class T>
struct Value<std::optional<T>> {
  template <class J>
  static bool readOptional(J& in, std::optional<T>& out, Failure& f) {
    T v{};
    if (!readValue(in, v, f)) return false;
    out = std::move(v);
    return true;
  }
  static bool read(const nlohmann::json& in, std::optional<T>& out, Failure& f) { return readOptional(in, out, f); }
  static bool take(nlohmann::json& in, std::optional<T>& out, Failure& f) { return readOptional(in, out, f); }
  static nlohmann::json write(const std::optional<T>& v) { return v ? Value<T>::write(*v) : nlohmann::json(); }
  static std::string text(const std::optional<T>& v) { return v ? Value<T>::text(*v) : kMissingText; }
};

// Shared models: what the replies nest by reference, and the one way a model can hold itself.
template <class T>
struct Value<std::shared_ptr<T>> {
  template <class J>
  static bool readShared(J& in, std::shared_ptr<T>& out, Failure& f) {
    auto v = std::make_shared<T>();
    if (!readValue(in, *v, f)) return false;
    out = std::move(v);
    return true;
  }
  static bool read(const nlohmann::json& in, std::shared_ptr<T>& out, Failure& f) { return readShared(in, out, f); }
  static bool take(nlohmann::json& in, std::shared_ptr<T>& out, Failure& f) { return readShared(in, out, f); }
  static nlohmann::json write(const std::shared_ptr<T>& v) { return v ? Value<T>::write(*v) : nlohmann::json(); }
  static std::string text(const std::shared_ptr<T>& v) { return v ? Value<T>::text(*v) : kMissingText; }
};

// Members that can hold nothing; nothing is written as a missing key.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsOptional<std::shared_ptr<T>> : std::true_type {};

}  // namespace json_detail

// The field table of one model type M.
template <class M>
class JsonModel {
 public:
  struct Field {
    std::string key;
    bool required = false;
    // Declared by a base model and taken over with inherits(): mapped, but not part of M's own values.
    bool inherited = false;
    std::function<bool(const nlohmann::json&, M&, json_detail::Failure&)> read;
    // The same, moving text and nested values out of a value that is spent afterwards.
    std::function<bool(nlohmann::json&, M&, json_detail::Failure&)> take;
    // Writes the key unless the value is an empty optional.
    std::function<void(const M&, nlohmann::json&)> write;
    std::function<std::string(const M&)> text;
  };

  explicit JsonModel(std::string name) : name_(std::move(name)) {}

  // A key that must be present and not null.
  template <class T>
  JsonModel& required(std::string key, T M::*member) {
    return add(std::move(key), member, true);
  }
  // A key that may be missing or null: the member then keeps its default (an optional becomes empty).
  template <class T>
  JsonModel& optional(std::string key, T M::*member) {
    return add(std::move(key), member, false);
  }

  // Takes over the fields of a base model, ahead of M's own. M must derive from B.
  template <JsonMappable B>
  JsonModel& inherits() {
    static_assert(std::is_base_of_v<B, M>);
    for (const auto& bf : B::jsonModel().fields()) {
      Field f;
      f.key = bf.key;
      f.required = bf.required;
      f.inherited = true;
      f.read = [r = bf.read](const nlohmann::json& in, M& m, json_detail::Failure& fail) {
        return r(in, static_cast<B&>(m), fail);
      };
      f.take = [t = bf.take](nlohmann::json& in, M& m, json_detail::Failure& fail) {
        return t(in, static_cast<B&>(m), fail);
      };
      f.write = [w = bf.write](const M& m, nlohmann::json& out) { w(static_cast<const B&>(m), out); };
      f.text = [t = bf.text](const M& m) { return t(static_cast<const B&>(m)); };
      fields_.push_back(std::move(f));
    }
    return *this;
  }

  const std::string& name() const { return name_; }
  const std::vector<Field>& fields() const { return fields_; }

  Result<M> fromJson(const nlohmann::json& in) const {
    M model{};
    json_detail::Failure f;
    if (json_detail::tooDeep(in, f)) return json_detail::makeError(name_, f);
    if (!readInto(in, model, f)) return json_detail::makeError(name_, f);
    return model;
  }
  // The same from a value spent by the reading: its text moves into the model instead of being
  // copied, so a large reply is not held twice while it is read.
  Result<M> fromJson(nlohmann::json&& in) const {
    M model{};
    json_detail::Failure f;
    if (json_detail::tooDeep(in, f)) return json_detail::makeError(name_, f);
    if (!takeInto(in, model, f)) return json_detail::makeError(name_, f);
    return model;
  }

  nlohmann::json toJson(const M& model) const {
    auto out = nlohmann::json::object();
    for (const auto& f : fields_) f.write(model, out);
    return out;
  }

  // Each own field's value text followed by a comma, in declaration order; inherited fields are left out.
  std::string valueString(const M& model) const {
    std::string s;
    for (const auto& f : fields_) {
      if (!f.inherited) s += f.text(model) + ",";
    }
    return s;
  }

  // Reads into `model`; on failure `f` says where and why. Partial reads are not undone: callers
  // start from a fresh model.
  bool readInto(const nlohmann::json& in, M& model, json_detail::Failure& f) const {
    return readFields(in, model, f, &Field::read);
  }
  // The same, taking `in` apart as it is read: what was read is left moved-from in it.
  bool takeInto(nlohmann::json& in, M& model, json_detail::Failure& f) const {
    return readFields(in, model, f, &Field::take);
  }

 private:
  template <class J, class Reader>
  bool readFields(J& in, M& model, json_detail::Failure& f, Reader Field::*reader) const {
    if (!in.is_object()) {
      f.code = kJsonNotAnObject;
      f.model = name_;
      f.problem = "is " + json_detail::typeName(in) + ", not an object";
      return false;
    }
    for (const auto& field : fields_) {
      auto it = in.find(field.key);
      if (it == in.end() || it->is_null()) {
        if (field.required) {
          f.code = kJsonMissingKey;
          f.model = name_;
          f.key = field.key;
          f.path = field.key;
          f.problem = it == in.end() ? "is missing" : "is null";
          return false;
        }
        continue;
      }
      json_detail::Failure inner;
      if (!(field.*reader)(*it, model, inner)) {
        f = std::move(inner);
        if (f.model.empty()) {
          f.model = name_;
          f.key = field.key;
        }
        f.path = field.key + (f.path.empty() || f.path[0] == '[' ? "" : ".") + f.path;
        return false;
      }
    }
    return true;
  }

  template <class T>
  JsonModel& add(std::string key, T M::*member, bool required) {
    using V = json_detail::Value<T>;
    Field f;
    f.key = std::move(key);
    f.required = required;
    f.read = [member](const nlohmann::json& in, M& m, json_detail::Failure& fail) {
      T value{};
      if (!V::read(in, value, fail)) return false;
      m.*member = std::move(value);
      return true;
    };
    f.take = [member](nlohmann::json& in, M& m, json_detail::Failure& fail) {
      T value{};
      if (!json_detail::readValue(in, value, fail)) return false;
      m.*member = std::move(value);
      return true;
    };
    f.write = [member, k = f.key](const M& m, nlohmann::json& out) {
      if constexpr (json_detail::IsOptional<T>::value) {
        if (!(m.*member)) return;
      }
      out[k] = V::write(m.*member);
    };
    f.text = [member](const M& m) { return V::text(m.*member); };
    fields_.push_back(std::move(f));
    return *this;
  }

  std::string name_;
  std::vector<Field> fields_;
};

template <JsonMappable M>
Result<M> fromJson(const nlohmann::json& in) {
  return M::jsonModel().fromJson(in);
}
template <JsonMappable M>
Result<M> fromJson(nlohmann::json&& in) {
  return M::jsonModel().fromJson(std::move(in));
}

// A JSON list of objects to models; the first element that fails fails the whole list.
template <JsonMappable M>
Result<std::vector<M>> fromJsonArray(const nlohmann::json& in) {
  std::vector<M> out;
  json_detail::Failure f;
  if (json_detail::tooDeep(in, f) || !json_detail::Value<std::vector<M>>::read(in, out, f)) {
    if (f.model.empty()) f.model = M::jsonModel().name();
    return json_detail::makeError("[" + M::jsonModel().name() + "]", f);
  }
  return out;
}

template <JsonMappable M>
nlohmann::json toJson(const M& model) {
  return M::jsonModel().toJson(model);
}

template <JsonMappable M>
nlohmann::json toJsonArray(const std::vector<M>& models) {
  return json_detail::Value<std::vector<M>>::write(models);
}

}  // namespace platform
