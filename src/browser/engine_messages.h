// The engine's own lines: Chromium's console and its notes on the graphics
// context, the sandbox and the like, which Qt WebEngine hands to Qt's message
// handler. They say nothing a user can act on, and a command-line run's
// standard error is for its progress; they go to the tarnel.browser debug
// lines (off by default) instead.
#pragma once

#include <QtGlobal>

class QMessageLogContext;
class QString;

namespace tarnel::browser {

// Whether a message is one of the engine's own lines. Fatal messages never
// are: an engine that cannot start must still say why.
bool isEngineMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);

// Call once, before the engine starts. Every other message goes on to the
// handler installed before.
void routeEngineMessages();

} // namespace tarnel::browser
