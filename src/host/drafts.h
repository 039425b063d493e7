/// The drafts of the program's outputs: where they go, how they are removed when a stop ends the program, and how the
/// next program removes those that a program killed outright left. They are named as platform/os/draft_names.h says.
#pragma once

#include <filesystem>
#include <system_error>

namespace oxar::host {

/// A file or folder that stands in for an output until the output is complete. When a stop has to end the program
/// before the draft's owner could clean up, the draft is removed first (`RemoveLiveDrafts`).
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

/// Removes every draft that lives now, and the drafts that their writers keep beside them, whose names go on after a
/// dot. For a program that has to end at once.
void RemoveLiveDrafts();

/// Where this program's draft for `output` goes: beside it, "NAME.oxarmap-PROCESS-NUMBERING.part", where NAME is the
/// output's name, PROCESS the number of this process and NUMBERING what tells this machine's and container's numbers
/// of processes from others'. The drafts of programs killed outright that are left there are removed first: those of
/// this form, of any name, and those that earlier builds named ".oxarmap-PROCESS-NUMBERING", alone or followed by a dot
/// and more; with the drafts that their writers kept beside them. None of a program that may still be going, nor of
/// one that numbers its processes otherwise, as another container or machine does.
std::filesystem::path DraftBeside(const std::filesystem::path& output);

/// A folder made anew for `output`, with an ending that nobody can foresee, so that no folder that another made, nor a
/// link, takes the output: "NAME.oxarmap-PROCESS-NUMBERING-ENDING.part", readable by its user alone. The left drafts
/// beside it are removed first, as `DraftBeside` does. Empty, with `error` set, when it cannot be made.
std::filesystem::path MakeDraftFolderBeside(const std::filesystem::path& output, std::error_code& error);

/// Removes the drafts "NAME.PROCESS-THREAD.part" that a writer of `output` left beside it when its program was killed
/// outright: those that nobody holds, as their writer does until they take their name. Their numbers may count
/// elsewhere, so the hold is what tells, as it does for every writer's draft of the platform.
void RemoveLeftWriterDrafts(const std::filesystem::path& output);

}  // namespace oxar::host
