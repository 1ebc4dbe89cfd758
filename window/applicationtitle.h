#pragma once

// The application's name on the desktop: its task-bar button, its entry in
// the task switcher and the caption of every error box.
inline constexpr const char *kApplicationTitle = "Dedarezava by Dirararev";
