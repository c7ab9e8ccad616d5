// Process-wide engine settings that Chromium reads once, when it starts.
#pragma once

namespace tarnel::browser {

// Call in main() before the QApplication is constructed. Shares the OpenGL
// contexts, adds to QTWEBENGINE_CHROMIUM_FLAGS (keeping what the user set)
// the switches that keep a hidden page's timers at full speed, and turns the
// Chromium sandbox off only when running as root, where it cannot start.
void prepareProcess();

// Call before the QApplication where one process shows several pages of one
// site side by side (`tarnel run --jobs N`): the pages of a site then share
// one renderer instead of one each. Each site still has renderers of its
// own (--site-per-process stays), so no page shares a process with another
// site's frames.
void sharePageRenderersWithinSite();

// Whether the engine's helper program and resource files are where the engine
// will look for them; it aborts the whole process when they are not. Needs
// the QApplication.
bool engineInstalled();

} // namespace tarnel::browser
