// Windows asks a windowed program to end by closing its windows, which the
// frame handles already; there is nothing more to catch.
#include "app/signals.h"

namespace tarnel::app {

void onTerminationRequest(QObject *, std::function<void()>) { }

} // namespace tarnel::app
