// The steps every start of the program takes around the toolkit, shared by
// the program and the bench harness so that both start alike.
#pragma once

#include <functional>

namespace tarnel::browser {
class Engine;
class WebPane;
} // namespace tarnel::browser

namespace tarnel::services {
class ProgramServices;
}

namespace tarnel::start {

// Before the QApplication exists: the engine's process-wide settings, and
// its own lines kept off stderr (browser/engine_messages.h).
void prepareStart();

// Once it exists: the names the desktop knows the program by. No display
// name: the toolkit would append it to every window's title.
void nameApplication();

// Once the application exists, before any text is made: the program's
// language (start/language.h). English: the program's own translation,
// embedded (translations/tarnel_en.ts). Chinese: the toolkit's and the
// engine's own texts (standard buttons, an edit box's menu) in Chinese too;
// without their files (qt6-translations-l10n) those stay English. The
// command line keeps the toolkit's texts (its option parser's) as they are.
enum class ToolkitTexts { inTheProgramsLanguage, asTheyAre };
void installTranslators(ToolkitTexts toolkit = ToolkitTexts::inTheProgramsLanguage);

// The run record hears of every frame that the engine's panes request, and
// the engine's profile takes each run's frame observer; the services ask
// pages again with the profile's user agent and Accept-Language, and a run
// whose network is down ends through the panes' load failure.
// With `paneOf`, each lane's run walks in the pane it names (a command line
// of several jobs); without, every pane takes lane 0's.
void recordFramesOf(browser::Engine &engine, services::ProgramServices &services,
    std::function<browser::WebPane *(int lane)> paneOf = {});

} // namespace tarnel::start
