// The control contract: how handlers see the main window.
//
// Handlers reach the controls only through WindowAccess, by control name and
// property. Texts cross this surface as GBK byte strings; an absent text and
// the empty text are the same value. Nothing here depends on Qt.
#pragma once

#include "contract/words.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tarnel::ui {

class RunDomain;
struct DomainCheck;

using Text = std::string; // GBK bytes, compared byte for byte

enum class Property {
    visible,
    disabled,
    caption,
    content,
    checked,
    position,
    minimum,
    maximum,
    period,
    address,
};

using Value = std::variant<bool, std::int32_t, Text>;

// Why the page last written to the pane's address did not load, or what
// ended it while it ran.
enum class LoadFailure : std::int32_t {
    none,
    unknownHost,
    refused,
    unreachable,
    timedOut, // the server sent nothing in time: EventArgs::status is the wait in
              // milliseconds, or the engine's error code (below 0) where it gave up itself
    unresponsive, // the page's renderer did not answer (stopped, or busy without end)
    httpStatus, // an error status, in EventArgs::status
    certificate,
    crashed, // the page's renderer died
    outOfMemory, // the page passed the memory limit and was stopped
    network, // any other network error, its engine code in EventArgs::status
    offline, // the run's pages all failed before any answer, and the network reaches nothing
};

// Arguments of `left button pressed` (x, y, keyState) and of the pane's
// `load failed` (failure, status, address); the other events carry none.
struct EventArgs {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t keyState = 0; // 1 Ctrl, 2 Shift, 4 Alt
    LoadFailure failure = LoadFailure::none;
    std::int32_t status = 0;
    Text address = {}; // as it was written to the pane
};

inline constexpr std::int32_t keyStateCtrl = 1;
inline constexpr std::int32_t keyStateShift = 2;
inline constexpr std::int32_t keyStateAlt = 4;

// The definition keys under which events are bound.
inline constexpr std::int32_t createdKey = 0;
inline constexpr std::int32_t clickKey = 0;
inline constexpr std::int32_t tickKey = 0;
inline constexpr std::int32_t leftButtonPressedKey = -1;
inline constexpr std::int32_t loadFailedKey = 10; // the pane's `load failed`
inline constexpr std::int32_t closedKey = 11; // the main window's `closed`

// Why no batch-query service can take a run now.
enum class ServiceProblem {
    none,
    cannotListen, // the built-in service has no port
    noQueryPages, // its list of query pages is empty or unreadable; detail is the list's path
};

// Where the query address of a run that starts now goes.
struct BatchService {
    Text host = {}; // host, or host:port, for the query address
    ServiceProblem problem = ServiceProblem::none;
    Text detail = {};
};

// How a run ended: at its last page, by 取消, because its page could not go
// on, or because the window was closed while it ran.
enum class RunOutcome { completed, cancelled, failed, closed };

// Why 开始 started no run, as the "信息：" box then says in words: the domain
// box is empty or holds no domain, the speed box is empty or holds a speed
// out of range, the service cannot take a run, or another process runs the
// domain.
enum class StartRefusal {
    emptyDomain,
    wrongDomain,
    emptySpeed,
    wrongSpeed,
    serviceProblem,
    domainBusy
};

// What a handler may do with the window: read and write control properties
// (synchronously, clamping included), show the "信息：" message box, and open
// an address in the user's web browser. The main window itself is named by
// the empty name.
class WindowAccess {
public:
    virtual Value read(std::string_view control, Property property) = 0;
    virtual void write(std::string_view control, Property property, const Value &value) = 0;

    // Task-modal box titled "信息：" with one OK button and no icon.
    virtual void showMessage(const Text &message) = 0;

    // The platform's own open operation, with no owner window.
    virtual void openAddress(const Text &address) = 0;

    // The words in the window's language, as GBK: the program's windows
    // translate them; here they stay the source language's.
    virtual Text say(const Words &words) { return Text(words.gbk); }

    Text readText(std::string_view control, Property property)
    {
        return std::get<Text>(read(control, property));
    }
    std::int32_t readInteger(std::string_view control, Property property)
    {
        return std::get<std::int32_t>(read(control, property));
    }
    bool readBoolean(std::string_view control, Property property)
    {
        return std::get<bool>(read(control, property));
    }

protected:
    ~WindowAccess() = default;
};

// What a run uses besides the window: the service its query address goes to,
// and the record of runs. A run without a window uses the same.
class RunServices {
public:
    // The service that a run starting now sends its query address to.
    virtual BatchService batchQueryService() = 0;

    // The typed domain checked, once, as a run starts (RunDomain::check with
    // the services' own DomainNames).
    virtual DomainCheck checkDomain(const Text &typed) = 0;

    // Holds `domain` (its host, in ASCII form) for the run starting now, so
    // that no other process runs it meanwhile; the hold ends with
    // recordRunEnd. False while another process runs it. Where no hold can
    // be made, the run goes on.
    virtual bool claimDomain(const RunDomain &domain) = 0;

    // The run record: where the domain was sent, and how each run ended.
    // The address holds the domain's ASCII form. Writing it never fails a run.
    virtual void recordRunStart(const RunDomain &domain, const Text &queryAddress) = 0;
    virtual void recordRunEnd(RunOutcome outcome, const Text &reason) = 0;

    // The run's events as values, for whoever follows a run without reading
    // the window: why a start was refused (before its box is shown), and each
    // page of `count` that the window shows, from the first on.
    virtual void noteStartRefused(StartRefusal refusal) = 0;
    virtual void notePageShown(std::int32_t page, std::int32_t count) = 0;

    // True when every page of the run in progress that has its result so far
    // failed before any answer (no name, no connection): a run that reached
    // nothing does not count as completed. Services that observe no pages
    // never say so.
    virtual bool reachedNothing() { return false; }

protected:
    ~RunServices() = default;
};

} // namespace tarnel::ui
