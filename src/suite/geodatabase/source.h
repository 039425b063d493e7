/// What a workspace path stands for.
#pragma once

#include <string>
#include <string_view>

#include "oxar/suite/names.h"

namespace oxar::suite::data {

inline constexpr std::string_view kMemoryPrefix = "memory:";

/// Decided by the text alone, except that a folder is known by looking.
WorkspaceType TypeOfPath(const std::string& path);

/// A connection string or address without its password. Other paths stay as they are.
std::string WithoutPassword(const std::string& path);

/// A document keeps the files and folders in its own folder or below by paths relative to that folder, so that it
/// can be moved together with them. Other paths, and all paths when there is no folder, stay as they are.
std::string PathInDocument(const std::string& path, std::u16string_view folder);
/// The path that `PathInDocument` stored, for a document in `folder`.
std::string PathFromDocument(const std::string& path, std::u16string_view folder);

struct Source {
    explicit Source(const std::string& given_path);

    /// False only for a file, folder or in-memory workspace that is known to be missing.
    bool MayExist() const;
    /// The same for every path to one source. A file that has been replaced is another source.
    std::string Identity() const;

    WorkspaceType type;
    /// As names hold it: absolute for a file or folder.
    std::string path;
    /// As GDAL opens it. An in-memory workspace is a GeoPackage in GDAL's memory file system, so that it speaks the
    /// same SQL as a file and each thread can have its own connection to it.
    std::string gdal_path;
    /// As error texts show it.
    std::string label;
};

}  // namespace oxar::suite::data
