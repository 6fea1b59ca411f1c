#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

// The goods description as plain HTML text, until the rich-text editor takes its place: "完成"
// hands the text back (with no local pictures) and leaves; back leaves without handing anything.
class MZDescriptionTextController : public platform::ViewController {
 public:
  using CompletionBlock = std::function<void(const std::string& html, const std::vector<std::string>& localImageURLs)>;

  bool hasComponents = false;
  std::string htmlString;
  CompletionBlock completionBlock;
  std::shared_ptr<platform::TextView> textView;

  void viewDidLoad() override;
  void done();
};
