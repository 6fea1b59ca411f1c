#pragma once

// The outside analytics services the application reports to, by the name the platform keeps each
// under.
namespace MZAnalyticsServices {
// Launch, sign-in and registration events.
inline constexpr const char* kApp = "";
// Page views and push counts.
inline constexpr const char* kPages = "mta";
}  // namespace MZAnalyticsServices
