#pragma once
// The running main window of the main-window benchmarks, made once: a
// report of 5,000 controls of mixed types open in it, 500 of them selected,
// the properties page shown.

class frmMainFrame;

namespace bench {

inline constexpr int ReportControls = 5000;
inline constexpr int SelectedControls = 500;

frmMainFrame& LargeMainWindow();

} // namespace bench
