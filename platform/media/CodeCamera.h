#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform {

// The machine-readable code types a camera can be asked to look for.
enum class MachineCodeType { Aztec, Code128, Code39, Code39Mod43, EAN13, EAN8, PDF417, QR };

struct MachineCode {
  MachineCodeType type = MachineCodeType::QR;
  std::string text;
};

// One thing the detector reports in a frame: a machine-readable code, or another kind of object
// (a face) when such kinds are detected too, which carries no code.
struct MetadataObject {
  std::string kind = "code";
  std::optional<MachineCode> code;

  static MetadataObject of(MachineCode code) { return {"code", std::move(code)}; }
  static MetadataObject face() { return {"face", std::nullopt}; }
};

// The camera as a code reader (capture session and code detector in one): while running it reads
// every frame in front of the lens with a barcode reader and reports what one frame held, as one
// list in the reader's order, on the main loop. It reads only the detected types and only inside
// the region of interest, and nothing without camera access (`CameraSource`'s authorisation) or
// while stopped. The stand-in's frames are the pictures a test or the program shows it.
class CodeCamera : public std::enable_shared_from_this<CodeCamera> {
 public:
  using ObjectsHandler = std::function<void(const std::vector<MetadataObject>& objects)>;
  using Handler = std::function<void(const MachineCode& code)>;

  virtual ~CodeCamera() = default;
  // The device's one camera.
  static std::shared_ptr<CodeCamera> shared();
  // Null restores a fresh camera.
  static void setShared(std::shared_ptr<CodeCamera> camera);

  // The types this camera can read, in the detector's order.
  static std::vector<MachineCodeType> availableTypes();
  // Codes of the given types in a picture, top to bottom as the reader finds them.
  static std::vector<MachineCode> readCodes(const Image& frame, const std::vector<MachineCodeType>& types);

  // The detected types; none detects nothing.
  void setAllowedTypes(std::vector<MachineCodeType> types) { allowed_ = std::move(types); }
  const std::vector<MachineCodeType>& allowedTypes() const { return allowed_; }
  // The part of the frame read, as fractions in the device's space, which is the picture turned a
  // quarter: x runs down the picture and y across it, so a region (x, y, w, h) of a picture W x H
  // is the rectangle (y·W, x·H, h·W, w·H) of its pixels. The whole frame unless set.
  void setRectOfInterest(Rect rect) { interest_ = rect; }
  Rect rectOfInterest() const { return interest_; }
  // The region of interest in a frame's pixels (clipped to the frame).
  Rect interestInPixels(int frameWidth, int frameHeight) const;

  // One receiver at a time: the one that set it last. `owner` tells who that is.
  void setObjectsHandler(ObjectsHandler handler, const void* owner = nullptr);
  // A receiver of the first code of each report only.
  void setHandler(Handler handler, const void* owner = nullptr);
  const void* handlerOwner() const { return owner_; }

  void startRunning() { running_ = true; }
  void stopRunning() { running_ = false; }
  bool isRunning() const { return running_; }
  // Whether the person let the application use the camera (the session takes no input without).
  static bool hasAccess();

  // What the whole lens sees, read while running with access: a frame stands for the preview, its
  // fractions are the view's. Returns how many codes it held inside the region of interest.
  std::size_t showScene(const Image& frame);
  // A picture held up to the camera, as a person holds a code up to a scanner: it lies inside the
  // region of interest on white card with a margin, on grey (`frameHolding`). Returns how many
  // codes were read.
  std::size_t showFrame(const Image& picture);
  // The scene `showFrame` shows for a picture.
  Image frameHolding(const Image& picture) const;
  // Objects the detector reports as they are (a test's objects that are not codes); the same
  // rules as frames: nothing while stopped or without access.
  bool deliverObjects(std::vector<MetadataObject> objects);

 private:
  void report(std::vector<MetadataObject> objects);

  std::vector<MachineCodeType> allowed_;
  Rect interest_{0, 0, 1, 1};
  ObjectsHandler handler_;
  const void* owner_ = nullptr;
  bool running_ = false;
};

}  // namespace platform
