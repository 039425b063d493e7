/*
 * Opens a data source name and, if that fails, tries again where a hint points. A table name is
 * tried on the hint's drive and then at the hint's whole path; a join name has both its sides
 * repaired and is then opened itself. The names are changed in place, so each former path is first
 * recorded in ReplacedPaths, whose destructor writes back what it still holds.
 */
#include "tables/name_repair.h"

#include "platform/kernos/files.h"
#include "tables/datasets.h"

namespace oxar::carto {
namespace {

BString PathOf(IDatasetName* name) {
    return Get(Get(name, &IDatasetName::GetWorkspaceName), &IWorkspaceName::GetPath);
}

void MoveTo(IDatasetName* name, BSTR path) {
    const auto workspace = Get(name, &IDatasetName::GetWorkspaceName);
    if (!workspace) return;
    workspace->SetPath(path);
    name->SetWorkspaceName(workspace);
}

ComPtr<ITable> OpenAt(IDatasetName* name, const FileSystemPath& path) {
    MoveTo(name, BString(path));
    return OpenAs<ITable>(name);
}

ComPtr<ITable> RepairTableName(IDatasetName* name, IDatasetName* hint, ReplacedPaths& replaced) {
    if (!name || !Get(hint, &IDatasetName::GetWorkspaceName)) return nullptr;
    // Has to come before the first move, or the changed path would be recorded as the former one.
    replaced.Remember(name);
    FileSystemPath path(PathOf(name).View());
    const FileSystemPath hinted(PathOf(hint).View());
    // For C:\data\a.gdb and the hint D:\work\b.gdb, D:\data\a.gdb is tried first, then
    // D:\work\b.gdb. On the same drive only the second is tried.
    if (!EqualNoCase(path.GetDrive(), hinted.GetDrive())) {
        path.SetDrive(hinted.GetDrive());
        if (auto table = OpenAt(name, path)) return table;
    }
    return OpenAt(name, hinted);
}

}  // namespace

void ReplacedPaths::Remember(IDatasetName* name) {
    former_.push_back({name, PathOf(name)});
}

ReplacedPaths::~ReplacedPaths() {
    // Backwards, since names may share a workspace name.
    for (; !former_.empty(); former_.pop_back()) MoveTo(former_.back().name, former_.back().path);
}

ComPtr<IUnknown> RepairDataSourceName(IName* name, IName* hint, ReplacedPaths& replaced) {
    // Without a hint the first attempt is the only one, and null is its answer to failure.
    if (auto object = OpenAs<IUnknown>(name); object || !hint) return object;
    const auto join = JoinNameWithin(name);
    if (!join) return RepairTableName(As<IDatasetName>(name), As<IDatasetName>(hint), replaced);

    // The tables are held, so that the join finds them open.
    const auto first = RepairDataSourceName(Get(join, &IJoinName::GetFirstClassName), hint, replaced);
    if (!first) return nullptr;
    const auto second = RepairDataSourceName(Get(join, &IJoinName::GetSecondClassName), hint, replaced);
    return second ? OpenAs<IUnknown>(name) : nullptr;
}

}  // namespace oxar::carto
