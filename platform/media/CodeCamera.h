#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace platform {

// The machine-readable code types a camera can be asked to look for.
enum class MachineCodeType { Aztec, Code128, Code39, Code39Mod43, EAN13, EAN8, PDF417, QR };

struct MachineCode {
  MachineCodeType type = MachineCodeType::QR;
  std::string text;
};

// The camera as a code reader: while running it reads every frame in front of the lens with a
// barcode reader and reports the codes of the allowed types on the main loop. The stand-in's
// frames are the pictures a test (or the program's settings) shows it.
class CodeCamera : public std::enable_shared_from_this<CodeCamera> {
 public:
  using Handler = std::function<void(const MachineCode& code)>;

  virtual ~CodeCamera() = default;
  static std::shared_ptr<CodeCamera> shared();
  // Null restores a fresh camera.
  static void setShared(std::shared_ptr<CodeCamera> camera);

  // The types this camera can read: every type above.
  static std::vector<MachineCodeType> availableTypes();
  // Codes of the given types in a picture, top to bottom as the reader finds them.
  static std::vector<MachineCode> readCodes(const Image& frame, const std::vector<MachineCodeType>& types);

  void setAllowedTypes(std::vector<MachineCodeType> types) { allowed_ = std::move(types); }
  const std::vector<MachineCodeType>& allowedTypes() const { return allowed_; }
  // One handler at a time: the screen that set it last.
  void setHandler(Handler handler) { handler_ = std::move(handler); }
  void startRunning() { running_ = true; }
  void stopRunning() { running_ = false; }
  bool isRunning() const { return running_; }

  // A frame in front of the lens; read only while running. Returns how many codes it held.
  std::size_t showFrame(const Image& frame);

 private:
  std::vector<MachineCodeType> allowed_;
  Handler handler_;
  bool running_ = false;
};

}  // namespace platform
