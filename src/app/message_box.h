// What every message box of the program gets before it is shown.
#pragma once

class QMessageBox;

namespace tarnel::app {

// Its buttons named in the program's language whatever the toolkit's own
// translations say (they may be missing), and a width at which the window manager's
// frame shows its title whole beside the frame's buttons.
void dressMessageBox(QMessageBox &box);

} // namespace tarnel::app
