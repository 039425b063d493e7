/// Progress on the terminal, and Ctrl-C and the other signals that ask a program to stop.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string_view>

#include "oxar/com/com_ptr.h"
#include "oxar/suite/cancel.h"

namespace oxar::host {

/// From now on the first Ctrl-C, SIGTERM or SIGHUP asks the running operation to stop, and ends the program with
/// `InterruptedExitCode()` within a second when the operation is slower to stop; a second one ends the program at once.
/// A SIGHUP that the program was started to ignore, as by nohup, stays ignored.
void CatchInterrupts();
bool WasInterrupted();
/// 128 and the number of the signal that asked to stop, as shells report a program that a signal ended.
int InterruptedExitCode();

/// While it lives, a stop does not end the program: the outputs that it puts in place are placed whole, all or none.
/// Held only for that moment, after a last look at `WasInterrupted()`.
class PlacingOutputs {
public:
    PlacingOutputs();
    ~PlacingOutputs();
    PlacingOutputs(const PlacingOutputs&) = delete;
    PlacingOutputs& operator=(const PlacingOutputs&) = delete;
};

/// A file or folder that stands in for an output until the output is complete. When a stop has to end the program
/// before the draft's owner could clean up, the draft is removed first.
class Draft {
public:
    explicit Draft(std::filesystem::path path);
    ~Draft();
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Where this program's draft for `output` goes: beside it, named ".oxarmap-", the number of this process, a dash, what
/// tells this machine's and container's numbers of processes from others', and then `suffix`, which is empty or starts
/// with a dot. The drafts of that form that programs killed outright left there are removed first; none of a program
/// that may still be going, nor one that numbers its processes otherwise, as another container or machine does.
std::filesystem::path DraftBeside(const std::filesystem::path& output, std::string_view suffix);

/// Removes the drafts "NAME.PID-TID.part" that a writer of `output` left beside it when its program was killed
/// outright: those that nobody holds, as their writer does until they take their name, and whose program has ended.
/// Their numbers may count elsewhere, so the hold is what tells.
void RemoveLeftWriterDrafts(const std::filesystem::path& output);

/// What cache builds tell, block by block, of their tiles.
struct TileCounts {
    std::atomic<int64_t> visited = 0;
    std::atomic<int64_t> drawn = 0;
    std::atomic<int64_t> redrawn = 0;  ///< Those that were damaged.
};

/// A tracker that says stop once a signal asks to and, when standard error is a terminal, keeps one line of progress on
/// it, which goes away with the tracker. Any thread may call it. Builds that report to it add up their tiles in
/// `tiles`; it then shows nothing itself, since a build keeps its own line (BuildProgressLine).
ComPtr<ITrackCancel> MakeTracker(std::shared_ptr<TileCounts> tiles = nullptr);

}  // namespace oxar::host
