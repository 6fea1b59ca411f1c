/*
 * Lets an owner allow or refuse a text view's editing steps and hear of them; it extends the
 * scroll delegate, so one object serves both roles, and unoverridden questions answer yes.
 */
#pragma once

#include <string>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TextInput.h"

namespace platform {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
 public:
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  virtual bool textViewShouldChangeText(TextView&, TextRange, const std::string&) { return true; }
  virtual void textViewDidChange(TextView&) {}
};

}  // namespace platform
