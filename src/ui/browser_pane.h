// What the main window needs of its browser pane (kind HtmlViewer).
//
// The window builds its controls from the definition; the pane itself lives
// in the browser library, which implements this interface. Texts here are
// Unicode: the HtmlViewer control converts from and to GBK at the contract.
#pragma once

#include "contract/contract.h"

#include <QString>

#include <functional>

class QWidget;

namespace tarnel::ui {

// What ended the page last written to a pane's address: it did not load, or
// its renderer ended while it ran.
struct PaneLoadFailure {
    LoadFailure failure = LoadFailure::none;
    int status = 0; // HTTP status, or the engine's error code
    QString address; // as written
};

class BrowserPane {
public:
    virtual ~BrowserPane() = default;

    // The pane's own widget, a child of the window it was created for.
    virtual QWidget *widget() = 0;

    // Starts a normal navigation of the pane's top-level page and returns at
    // once. No comparison with the previous address; a write during a load
    // replaces that load.
    virtual void setAddress(const QString &address) = 0;
    // The address of the document shown now (the end of any redirect).
    virtual QString address() const = 0;

    // Text size step 0 to 4, 2 normal; writes are clamped.
    virtual void setFontSize(int step) = 0;
    virtual int fontSize() const = 0;

    // No network request leaves the pane while offline.
    virtual void setOffline(bool offline) = 0;
    virtual bool offline() const = 0;

    // While silent, no dialog is shown; each gets its safe default answer.
    virtual void setSilent(bool silent) = 0;
    virtual bool silent() const = 0;

    // Called on the GUI thread for each failure of the page written last.
    virtual void onLoadFailed(std::function<void(const PaneLoadFailure &)> handler) = 0;

    virtual QString statusText() const = 0;
    virtual QString caption() const = 0;
};

// Creates a pane as a child of `parent`, or returns nullptr when it cannot.
// The pane is owned by its widget's parent.
using BrowserPaneFactory = std::function<BrowserPane *(QWidget *parent)>;

} // namespace tarnel::ui
