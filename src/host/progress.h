/// Progress on the terminal, and Ctrl-C.
#pragma once

#include "oxar/com/com_ptr.h"
#include "oxar/suite/cancel.h"

namespace oxar::host {

/// From now on the first Ctrl-C only asks the running operation to stop; a second one ends the program.
void CatchInterrupts();
bool WasInterrupted();

/// A tracker that says stop after Ctrl-C and, when standard error is a terminal, keeps one line of progress on it,
/// which goes away with the tracker. Any thread may call it.
ComPtr<ITrackCancel> MakeTracker();

}  // namespace oxar::host
