#include <fstream>
#include <iostream>
#include <memory>

#include "app/MZAppIdentity.h"
#include "platform/foundation/ProcessHeap.h"
#include "platform/foundation/RunLoop.h"
#include "program/MZProgram.h"
#include "service/MZServerConfig.h"

int main(int argc, char** argv) {
  platform::keepHeapForLargeLists();
  auto options = MZProgram::parseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::cerr << options.error().message << "\n" << MZProgram::usage();
    return MZProgram::kStartFailed;
  }
  if (options->help) {
    std::cout << MZProgram::usage();
    return 0;
  }
  std::ifstream script;
  if (options->script) {
    if (auto opened = MZProgram::openScript(*options->script, script); !opened) {
      std::cerr << opened.error().message << "\n";
      return MZProgram::kStartFailed;
    }
  }

  MZAppIdentity::apply();
  // The terminal keeps to the screens; the log goes to its file (the home folder is known now).
  MZProgram::startLog(options->logFile.value_or(MZProgram::defaultLogFile()), options->verbose, std::cerr);
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  const auto config = MZServerConfig::fromEnvironment();
  MZServerConfig::set(config);
  if (auto launched = MZProgram::launch(config); !launched) {
    std::cerr << launched.error().describe() << "\n";
    return MZProgram::kStartFailed;
  }
  const int code = options->script ? MZProgram::runScript(script, options->pngFolder, std::cout, std::cerr)
                                   : MZProgram::runInteractive(std::cin, options->pngFolder, std::cout, std::cerr);
  MZProgram::shutDown();
  return code;
}
