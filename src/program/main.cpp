/*
 * Turns the command line into one run and its exit code. Parsing, `--help` and opening the script
 * come before the start, so a failure there leaves no log or application behind; only a run that
 * started reaches the shutdown.
 */
#include <fstream>
#include <iostream>
#include <memory>

#include "platform/foundation/ProcessHeap.h"
#include "program/MZProgram.h"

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
  // Declared out here because `runScript` reads from it after the start; without `--script` it
  // stays unopened and commands come from standard input.
  std::ifstream script;
  if (options->script) {
    if (auto opened = MZProgram::openScript(*options->script, script); !opened) {
      std::cerr << opened.error().message << "\n";
      return MZProgram::kStartFailed;
    }
  }

  if (auto started = MZProgram::start(options->logFile.value_or(MZProgram::defaultLogFile()), options->verbose, std::cerr);
      !started) {
    std::cerr << started.error().describe() << "\n";
    return MZProgram::kStartFailed;
  }
  const int code = options->script ? MZProgram::runScript(script, options->pngFolder, std::cout, std::cerr)
                                   : MZProgram::runInteractive(std::cin, options->pngFolder, std::cout, std::cerr);
  MZProgram::shutDown();
  return code;
}
