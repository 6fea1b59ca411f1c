/*
 * Holds one item's content view, stretched to the cell's bounds on layout, along with its reuse
 * identifier and its selected and highlighted flags.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {

// An item of a collection view: a content view the screen fills.
class CollectionViewCell : public View {
 public:
  explicit CollectionViewCell(std::string reuseIdentifier = {}) : reuseIdentifier_(std::move(reuseIdentifier)) {}

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  std::shared_ptr<View> contentView() {
    // The cell has no shared owner while it is being constructed, so the content view is attached
    // on the first call made after it has one. layoutSubviews makes that call if nobody did
    // earlier.
    if (!attached_ && !weak_from_this().expired()) {
      attached_ = true;
      addSubview(content_);
    }
    return content_;
  }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s) { selected_ = s; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h) { highlighted_ = h; }
  // Called by dequeueReusableCell on pooled cells only, not on newly made ones.
  virtual void prepareForReuse() {}

  void layoutSubviews() override {
    contentView();
    content_->setFrame(bounds());
  }

 private:
  std::string reuseIdentifier_;
  std::shared_ptr<View> content_ = std::make_shared<View>();
  bool attached_ = false;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace platform
