#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// What a reader reads of an outside JSON object: the keys it reads, and under each what it reads of
// the value there (nothing said: all of it). A value's shape holds for an object and, through any
// lists, for the objects they hold; other values are read as they stand. A parse given a shape
// drops the values of the keys it does not name without building them, while still refusing what
// is not JSON, so a reader that only ever looks up the keys it names reads the same.
class JsonShape {
 public:
  // A key read, all of its value.
  JsonShape& key(std::string name) {
    if (const std::size_t at = indexOf(name); at != slots_.size()) {
      slots_[at].under = nullptr;
      return *this;
    }
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(Slot{std::move(name), nullptr, true});
    ++count_;
    return *this;
  }
  // A key already read, of whose value only what `under` names is read. Narrowing a key the shape
  // does not read is a fault of the code that builds it.
  JsonShape& narrow(const std::string& name, std::shared_ptr<const JsonShape> under) {
    const std::size_t at = indexOf(name);
    if (at == slots_.size()) throw std::logic_error("JsonShape: no key " + name + " to narrow");
    slots_[at].under = std::move(under);
    return *this;
  }

  // Whether `name` is read; `under` is then what is read of its value (null: all of it). Asked for
  // every key of every row a long list holds, so it costs a few bytes' look, not a hash of the key.
  bool reads(std::string_view name, const JsonShape*& under) const {
    const std::size_t at = indexOf(name);
    if (at == slots_.size()) return false;
    under = slots_[at].under.get();
    return true;
  }

 private:
  struct Slot {
    std::string key;
    std::shared_ptr<const JsonShape> under;
    bool used = false;
  };

  // From the key's length and three of its bytes: the keys of one model mostly differ there.
  static std::size_t spread(std::string_view name) {
    if (name.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(name[i])); };
    return name.size() * 131 + byte(0) * 31 + byte(name.size() / 2) * 7 + byte(name.size() - 1);
  }

  // The slot of `name`; the number of slots when it has none.
  std::size_t indexOf(std::string_view name) const {
    if (slots_.empty()) return 0;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = spread(name) & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (!slot.used) return slots_.size();
      if (slot.key == name) return i;
    }
  }

  void place(Slot&& slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = spread(slot.key) & mask;
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = std::move(slot);
  }

  // Twice the room, at least 16 slots: at most half of them used, so a look that misses stops soon.
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(std::max<std::size_t>(16, old.size() * 2));
    for (auto& slot : old) {
      if (slot.used) place(std::move(slot));
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// The keys a model's field table (`JsonModel`) declares, each read whole: what its mapper looks up,
// inherited fields included.
template <class M>
std::shared_ptr<JsonShape> jsonShapeOf() {
  auto shape = std::make_shared<JsonShape>();
  for (const auto& field : M::jsonModel().fields()) shape->key(field.key);
  return shape;
}

}  // namespace platform
