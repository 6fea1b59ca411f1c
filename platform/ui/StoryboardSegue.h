#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class ViewController;

// How a segue shows its destination: pushed on the source's navigation stack (presented when
// there is none), presented modally, or by the segue's own code.
enum class SegueKind { Push, Modal, Custom };

// One transition between screens, handed to prepareForSegue before it runs.
class StoryboardSegue {
 public:
  StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source, std::shared_ptr<ViewController> destination,
                  SegueKind kind = SegueKind::Push)
      : identifier_(std::move(identifier)), source_(std::move(source)), destination_(std::move(destination)), kind_(kind) {}

  const std::string& identifier() const { return identifier_; }
  std::shared_ptr<ViewController> sourceViewController() const { return source_; }
  std::shared_ptr<ViewController> destinationViewController() const { return destination_; }
  SegueKind kind() const { return kind_; }

 private:
  std::string identifier_;
  std::shared_ptr<ViewController> source_;
  std::shared_ptr<ViewController> destination_;
  SegueKind kind_;
};

}  // namespace platform
