/// Files and their paths.
#pragma once

#include <span>
#include <vector>

#include "platform/kernos/string.h"
#include "platform/os/files.h"

namespace oxar {

/// A path as a text. Either slash separates its elements; a forward one is added, which every system takes.
class FileSystemPath : public String {
public:
    FileSystemPath() = default;
    explicit FileSystemPath(std::u16string_view path) : String(path) {}

    FileSystemPath operator/(std::u16string_view element) const;
    /// Without the last element; empty when there is only one.
    FileSystemPath GetParent() const;
    String GetFileName() const;

    /// "C:", or "\\host\share"; empty for a path without a drive.
    String GetDrive() const;
    void SetDrive(std::u16string_view drive);
};

/// Leaves "cannot ACTION PATH: REASON" as error information, and answers the code of the system's error.
HRESULT ReportFileError(const WCHAR* action, const String& path, DWORD error);

/// What lies at a path.
class FileStat {
public:
    explicit FileStat(const String& path) {
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data_))
            data_.dwFileAttributes = INVALID_FILE_ATTRIBUTES;
    }

    bool Exists() const { return data_.dwFileAttributes != INVALID_FILE_ATTRIBUTES; }
    bool IsDirectory() const { return Exists() && (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    /// 0 for what does not exist.
    uint64_t GetSize() const { return Exists() ? (uint64_t{data_.nFileSizeHigh} << 32) | data_.nFileSizeLow : 0; }

private:
    WIN32_FILE_ATTRIBUTE_DATA data_{};
};

/// A file, which is closed in the end.
class File {
public:
    /// Why the last call to `Open` failed.
    enum class Status { Ok = 0, Failed = 1, InUse = 2, NotFound = 3, Exists = 4 };

    explicit File(String path) : path_(std::move(path)) {}

    /// Takes the arguments of `CreateFileW`.
    bool Open(DWORD access, DWORD sharing, DWORD disposition, DWORD flags = 0);
    void Close() { handle_.reset(); }
    bool IsOpen() const { return handle_ != nullptr; }
    Status GetStatus() const { return status_; }
    /// Whether the last `Open` made the file.
    bool WasCreated() const { return created_; }
    const String& GetPath() const { return path_; }

    /// 0 for a file that is not open.
    uint64_t GetSize() const;
    bool Seek(uint64_t position);
    // Fewer bytes than asked for are a failure.
    bool Read(void* bytes, size_t count);
    bool Write(const void* bytes, size_t count);
    // These two leave the file pointer undefined.
    bool ReadAt(uint64_t position, void* bytes, size_t count);
    bool WriteAt(uint64_t position, const void* bytes, size_t count);
    bool CutAt(uint64_t size) { return Seek(size) && SetEndOfFile(handle_.get()); }
    /// Gives the open file a new name, replacing what has it; fails when another file has taken the file's own name
    /// meanwhile. Needs the file to be opened with DELETE access.
    bool RenameTo(const String& path);
    /// Waits for the disk.
    bool Flush() { return FlushFileBuffers(handle_.get()); }

    /// Creates a folder and its missing parents; true when it is there afterwards.
    static bool CreateDirectoryW(const String& path);

    // These two leave error information that names the file.
    static HRESULT ReadAll(const String& path, std::vector<BYTE>& bytes);
    /// A reader sees the old contents or the new ones, never a part. The new ones are written into a draft beside the
    /// file, named for the writer.
    static HRESULT ReplaceAll(const String& path, std::span<const BYTE> bytes);
    /// Deletes the drafts in a folder whose writers were killed, which nobody holds; those of live writers stay. These
    /// are the drafts that their writers hold open, as `ReplaceAll` does, or only those of the file named `of`; and
    /// the drafts of any name that a `DraftLock` held, with their locks and what their writers kept beside them.
    static void DeleteAbandonedDrafts(const String& folder, std::u16string_view of = {});
    /// Deletes a writer's own draft, a file or a folder, with what its writer kept beside it, whose names go on after a
    /// dot; but not its lock, which goes when it is let go. Links go as links.
    static void DeleteDraft(const String& draft);

private:
    String path_;
    UniqueHandle<HANDLE, CloseHandle> handle_;
    Status status_ = Status::Ok;
    bool created_ = false;
};

/// Holds a writer's own draft that the writer cannot hold open itself, such as a folder or a file that another library
/// writes: by its lock beside it, "DRAFT.lock", which is made anew before the draft and held until it is released,
/// when it goes. A draft whose lock nobody holds is one that a killed writer left (`File::DeleteAbandonedDrafts`).
class DraftLock {
public:
    explicit DraftLock(const String& draft);
    /// Fails when the lock cannot be made, or is there already: `GetStatus()` says which.
    bool Hold();
    File::Status GetStatus() const { return file_.GetStatus(); }
    void Release() { file_.Close(); }

private:
    File file_;
};

namespace OxarOSDir {

/// The folder for temporary files, with a separator at its end.
String GetTempPathW();

}  // namespace OxarOSDir

}  // namespace oxar
