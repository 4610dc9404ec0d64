#pragma once

// The session-bus contract between the application and the desktop widget program, which serves
// it: the application asks it to redraw and which widgets it shows. Both programs build against
// this header; plain constants, no Qt.
namespace WidgetCenterBus {

inline constexpr const char* kService = "app.brightwell.Widget";
inline constexpr const char* kPath = "/app/brightwell/Widget";
inline constexpr const char* kInterface = "app.brightwell.Widget";

// ReloadAllTimelines() → nothing: every placed widget reads the snapshot file again.
inline constexpr const char* kReloadAll = "ReloadAllTimelines";
// ReloadTimelines(s kind) → nothing: the placed widgets of that kind read it again.
inline constexpr const char* kReloadKind = "ReloadTimelines";
// CurrentConfigurations() → a(ss): each placed widget's kind and family.
inline constexpr const char* kCurrentConfigurations = "CurrentConfigurations";
inline constexpr const char* kConfigurationsSignature = "a(ss)";

// The families a widget comes in; only the medium one lists devices.
inline constexpr const char* kFamilySmall = "systemSmall";
inline constexpr const char* kFamilyMedium = "systemMedium";

}  // namespace WidgetCenterBus
