/// Files and folders. Either slash separates the elements of a path. Sharing modes hold between processes, and end
/// with the process that holds the handle.
#pragma once

#include "platform/os/handles.h"

#define INVALID_HANDLE_VALUE (::oxar::FromOleHandle<HANDLE>(0xFFFFFFFF))

inline constexpr DWORD DELETE = 0x00010000;
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD FILE_SHARE_READ = 1;
inline constexpr DWORD FILE_SHARE_WRITE = 2;
inline constexpr DWORD FILE_SHARE_DELETE = 4;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;

inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
/// A link at the path is not followed: the file is opened only when the path names it itself.
inline constexpr DWORD FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;

/// What `GetFileAttributesExW` answers: the attributes, the times and the size of a file.
enum GET_FILEEX_INFO_LEVELS : int32_t { GetFileExInfoStandard = 0 };
struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 2;

/// What `SetFileInformationByHandle` changes; only a rename is known here.
enum FILE_INFO_BY_HANDLE_CLASS : int32_t { FileRenameInfo = 3 };
/// A new name, of `FileNameLength` bytes, that runs on beyond the structure.
struct FILE_RENAME_INFO {
    union {
        BYTE ReplaceIfExists;
        DWORD Flags;
    };
    HANDLE RootDirectory;
    DWORD FileNameLength;
    WCHAR FileName[1];
};

/// Where `ReadFile` or `WriteFile` reads or writes in place of the file pointer, which is then left undefined. Only
/// the offset is used here; the first two fields are the system's.
struct OVERLAPPED {
    uintptr_t Internal;
    uintptr_t InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};

extern "C" {

HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD sharing, void* security, DWORD disposition, DWORD flags,
                   HANDLE template_file);
BOOL CloseHandle(HANDLE file);
/// `overlapped`, an `OVERLAPPED` or null, gives the place; the handle's own reads and writes are never asynchronous.
BOOL ReadFile(HANDLE file, void* bytes, DWORD count, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written, void* overlapped);
/// Waits for the disk, which is slow.
BOOL FlushFileBuffers(HANDLE file);
DWORD GetFileSize(HANDLE file, DWORD* high_part);
BOOL GetFileSizeEx(HANDLE file, int64_t* size);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high_part, DWORD origin);
BOOL SetFilePointerEx(HANDLE file, int64_t distance, int64_t* position, DWORD origin);
BOOL SetEndOfFile(HANDLE file);

/// Fails with ERROR_SHARING_VIOLATION while the file is open without FILE_SHARE_DELETE.
BOOL DeleteFileW(const WCHAR* path);
BOOL MoveFileExW(const WCHAR* from, const WCHAR* to, DWORD flags);
/// Renames the file that a handle opened with DELETE access holds. Fails with ERROR_FILE_NOT_FOUND when the name
/// that the handle opened, or last gave, no longer leads to its file.
BOOL SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size);
DWORD GetFileAttributesW(const WCHAR* path);
/// Like `GetFileAttributesW`, which no sharing mode refuses, with the size too.
BOOL GetFileAttributesExW(const WCHAR* path, GET_FILEEX_INFO_LEVELS level, void* information);
BOOL CreateDirectoryW(const WCHAR* path, void* security);
BOOL RemoveDirectoryW(const WCHAR* path);

// These answer the length of the path or, when it does not fit, the capacity that it needs.
DWORD GetCurrentDirectoryW(DWORD capacity, WCHAR* path);
DWORD GetTempPathW(DWORD capacity, WCHAR* path);

BOOL SetCurrentDirectoryW(const WCHAR* path);
/// With `unique` 0, creates an empty file of a new name. `path` has room for MAX_PATH characters.
UINT GetTempFileNameW(const WCHAR* folder, const WCHAR* prefix, UINT unique, WCHAR* path);

}  // extern "C"

namespace oxar {

/// For a program that has to end before its threads could close their files: deletes what closing them would have
/// deleted, such as locks, and the drafts that they write and that nobody else writes (named as draft_names.h says),
/// whose writers would have deleted them or given them their names. From then on no such file is opened, renamed or
/// closed, so that none is made behind; the program ends right after. Not on Windows.
void DeleteDraftsAndLocksForEnd();

}  // namespace oxar
