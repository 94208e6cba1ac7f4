// What the program sets up about its own process before anything else runs.
#pragma once

namespace velmora {

// On Windows: DLLs load from the system folder only (never from the
// program's own folder, typically Downloads, nor the current one), and no
// system error dialog (no disk in a drive, a file that cannot open) can stop
// the run. Nothing to do elsewhere. Call first thing in main.
void hardenProcess();

}  // namespace velmora
