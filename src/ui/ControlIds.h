// Stable control ids (the GetDlgCtrlID of each window), so that the test driver
// can find every control of the main window.
#pragma once

namespace ids {
constexpr int MainForm = 0;
constexpr int LinkLabel = 101;
constexpr int MainPanel = 102;
constexpr int DestinationLabel = 103;
constexpr int StatusLabel = 104;
constexpr int PasswordLabel = 105;
constexpr int PasswordEdit = 106;
constexpr int DestinationEdit = 107;
constexpr int MaskButton = 108;
constexpr int BrowseButton = 109;
constexpr int OkButton = 110;
constexpr int CancelButton = 111;
constexpr int LogoBox = 112;
constexpr int ProgressBar = 113;
constexpr int InfoView = 114;
}  // namespace ids
