#pragma once
// Window words of the browser's main window (class QVRBrowserFormClass).

namespace qvrweb {

inline constexpr int kMainWindowToolbarWord = 0;        // button table of toolbar 1027
inline constexpr int kMainWindowHiddenToolbarWord = 4;  // button table of toolbar 1039
inline constexpr int kMainWindowWidgetWord = 8;         // the engine's widget
inline constexpr int kMainWindowBusyImagesWord = 12;    // image list of the busy animation
inline constexpr int kMainWindowOfflineStoreWord = 16;  // the offline request store
inline constexpr int kMainWindowWords = 5;

}  // namespace qvrweb
