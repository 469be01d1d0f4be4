#pragma once
// The window messages, timer and command through which the main window and
// the waiting dialog take part in the self-update.
namespace update {

// Main window: the version check's timer, started when the window is
// ready; when it fires it is killed and the window calls
// GetVersionManager()->OnVersionTimer().
inline constexpr unsigned kVersionTimerId = 1234;
inline constexpr unsigned kVersionTimerMs = 3000;
// Main window: wParam 0, lParam the result code of a failed download; the
// window shows that result's texts (ResultMessageKeysFor).
inline constexpr unsigned kMsgDownloadFailed = 1135;
// Main window: install the downloaded package; when
// GetVersionManager()->Install() returns true the window posts itself
// kCmdExit.
inline constexpr unsigned kMsgInstall = 1136;
// Main window: the version answer that its timer found missing has
// arrived; the window calls GetVersionManager()->OnVersionTimer() again.
inline constexpr unsigned kMsgVersionChecked = 1137;
inline constexpr unsigned kCmdExit = 32888;
// Waiting dialog in progress mode: wParam the percentage, lParam 0.
inline constexpr unsigned kMsgProgress = 13367;

}  // namespace update
