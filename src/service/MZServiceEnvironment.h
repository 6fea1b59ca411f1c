#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// What the service bases need from subsystems built after them. The account library installs the
// session and the signer, the UI kit installs the toast; until then the defaults below answer.

// The session as the service bases read it.
class MZSessionReader {
 public:
  virtual ~MZSessionReader() = default;
  virtual std::string token() const = 0;
  virtual std::string userName() const = 0;
  // The chosen shop's id as text; nothing when no shop is chosen.
  virtual std::optional<std::string> teamId() const = 0;
  // Reports a token error (true) so that the session raises its one forced-logout alert.
  virtual void setAndCheckTokenError(bool isTokenError) = 0;
};

class MZServiceEnvironment {
 public:
  // A null session reads as signed out: no token, no user, no shop; token errors go nowhere.
  static void setSession(std::shared_ptr<MZSessionReader> session);
  static std::shared_ptr<MZSessionReader> session();

  // Shows a short message to the user.
  static void setToast(std::function<void(const std::string&)> toast);
  static void showToast(const std::string& text);
  static bool hasToast();

  // Adds the signed entry's parameters (timestamp, format, sign_method, app_id, v, sign).
  static void setSignedEntryBuilder(std::function<nlohmann::json(const nlohmann::json&)> builder);
  static nlohmann::json buildSignedEntryParameters(const nlohmann::json& parameters);
  static bool hasSignedEntryBuilder();

  static void reset();
};
