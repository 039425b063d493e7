/// Ctrl-C and the other signals that ask a program to stop.
#pragma once

#include <functional>
#include <string>

namespace oxar::host {

/// From now on the first Ctrl-C, SIGTERM or SIGHUP asks the running operation to stop, and ends the program with
/// `InterruptedExitCode()` within a second when the operation is slower to stop, having removed the drafts that live
/// (see drafts.h) and the locks and drafts of the files that the operation holds open; a second one does the same at
/// once. A SIGHUP that the program was started to ignore, as by nohup, stays ignored.
void CatchInterrupts();
bool WasInterrupted();
/// 128 and the number of the signal that asked to stop, as shells report a program that a signal ended.
int InterruptedExitCode();

/// While it lives and is not dismissed, a stop ends the program with a line on standard error, last, whether the
/// operation stops by itself or is ended for being slow. It tells what the stop left, as `tell` finds it then: on the
/// thread that ends the program, after the drafts are gone, so `tell` looks and never waits for the operation.
class LastWordsOnStop {
public:
    explicit LastWordsOnStop(std::function<std::string()> tell);
    ~LastWordsOnStop();
    LastWordsOnStop(const LastWordsOnStop&) = delete;
    LastWordsOnStop& operator=(const LastWordsOnStop&) = delete;
    /// The operation finished after all: the line would not be true.
    void Dismiss();
};

/// The command's work is done, and stays done whatever follows: from now on a stop neither ends the program nor makes
/// its end a failure. One that came while the work ended is taken back, so the program tells of its success; unless the
/// program had begun to end for it already, when this waits for that end.
void WorkIsDone();

/// While it lives, a stop does not end the program: the outputs that it puts in place are placed whole, all or none.
/// Held only for that moment, after a last look at `WasInterrupted()`.
class PlacingOutputs {
public:
    PlacingOutputs();
    ~PlacingOutputs();
    /// The outputs are in place and the command's work is done, as `WorkIsDone()` says, with no moment between in which
    /// a stop could still end the program.
    void Placed();
    PlacingOutputs(const PlacingOutputs&) = delete;
    PlacingOutputs& operator=(const PlacingOutputs&) = delete;
};

}  // namespace oxar::host
