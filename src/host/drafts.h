/// The drafts of the program's outputs: where they go, how they are held so that no other program takes them for left
/// ones, and how they are removed when a stop ends the program. They are named as platform/os/draft_names.h says.
#pragma once

#include <filesystem>
#include <memory>
#include <system_error>

namespace oxar {
class DraftLock;
}  // namespace oxar

namespace oxar::host {

/// A file or folder that stands in for an output until the output is complete, beside it:
/// "NAME.oxarmap-PROCESS-ENDING.part", where NAME is the output's name and ENDING letters and digits that nobody can
/// foresee. It is held by its lock beside it while it lives, so that a program that writes there, on this machine or on
/// another that shares the folder, removes it only once nobody holds it, as every program removes the drafts that
/// programs killed outright left (`File::DeleteAbandonedDrafts`). When a stop has to end the program before the
/// draft's owner could clean up, the draft is removed first (`RemoveLiveDrafts`).
class Draft {
public:
    enum class Kind { File, Folder };

    /// A draft for `output`, once the drafts that programs killed outright left beside it are gone. A folder is made
    /// here, readable by its user alone; a file is left to its writer, and nothing is there yet. Null, with `error`
    /// set, when it cannot be made.
    static std::unique_ptr<Draft> Beside(const std::filesystem::path& output, Kind kind, std::error_code& error);
    /// Removes the draft, unless it has become the output, and what its writer kept beside it.
    ~Draft();
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    explicit Draft(std::filesystem::path path);

    std::filesystem::path path_;
    std::unique_ptr<DraftLock> lock_;
};

/// Removes every draft that lives now, and what their writers keep beside them, whose names go on after a dot; no draft
/// is made or let go after it. For a program that has to end at once.
void RemoveLiveDrafts();

/// Removes the drafts "NAME.PROCESS-THREAD.part" that a writer of `output` left beside it when its program was killed
/// outright, and the drafts of any name there that a program killed outright left: those that nobody holds, and those
/// whose lock is gone.
void RemoveLeftWriterDrafts(const std::filesystem::path& output);

}  // namespace oxar::host
