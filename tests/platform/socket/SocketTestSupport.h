/*
 * Turns the reports of a TcpClient into strings a test can compare as one ordered list. Each
 * callback appends one event, and the lines, the connected flag and the close are also kept apart
 * so that wait conditions can poll them.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/socket/TcpClient.h"

namespace sockettest {

// Writes down every report of a TcpClient as one readable event, in order.
struct Recorder : platform::TcpClientDelegate {
  std::vector<std::string> events;
  std::vector<std::string> lines;
  bool connected = false;
  // The outer optional tells whether a close was reported, the inner one whether it carried an
  // error.
  std::optional<std::optional<platform::Error>> disconnected;  // set once the close is reported
  int disconnectCount = 0;
  std::function<void(platform::TcpClient&, const std::string&)> onLine;

  void didConnect(platform::TcpClient&, const std::string& host, std::uint16_t port) override {
    connected = true;
    events.push_back("connected " + host + ":" + std::to_string(port));
  }
  void didReadLine(platform::TcpClient& socket, std::string line, std::int64_t tag) override {
    events.push_back("line " + std::to_string(tag) + " " + line);
    lines.push_back(line);
    // Runs after the line is stored, so a hook that closes the client still leaves that line
    // recorded.
    if (onLine) onLine(socket, line);
  }
  void didWrite(platform::TcpClient&, std::int64_t tag) override { events.push_back("wrote " + std::to_string(tag)); }
  void didDisconnect(platform::TcpClient&, const std::optional<platform::Error>& error) override {
    ++disconnectCount;
    disconnected = error;
    events.push_back(error ? "disconnected " + std::to_string(error->code) : "disconnected");
  }
};

}  // namespace sockettest
