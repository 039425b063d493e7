#include "platform/lamina/data_names.h"

#include <filesystem>

#include "oxar/com/persistence.h"
#include "oxar/com/properties.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/relationships.h"

namespace oxar {

ComPtr<IName> FullNameOf(IUnknown* dataset) {
    return Get(As<IDataset>(dataset), &IDataset::GetFullName);
}

ComPtr<IJoinName> JoinNameWithin(IUnknown* name) {
    const auto table = As<IJoinedTableName>(name);
    return table ? Get(table, &IJoinedTableName::GetRelationshipClassName).As<IJoinName>() : As<IJoinName>(name);
}

bool IsRelClassTheSame(IRelationshipClass* a, IRelationshipClass* b) {
    return a && b && (SameObject(a, b) || EqualObjects(FullNameOf(a), FullNameOf(b)));
}

void ConvertToRelativePath(std::u16string_view base, IName* name) {
    if (const auto join = JoinNameWithin(name)) {
        ConvertToRelativePath(base, Get(join, &IJoinName::GetFirstClassName));
        ConvertToRelativePath(base, Get(join, &IJoinName::GetSecondClassName));
        return;
    }
    const auto workspace = Get(As<IDatasetName>(name), &IDatasetName::GetWorkspaceName);
    const WorkspaceType type = Get(workspace, &IWorkspaceName::GetType);
    if (!workspace || (type != WorkspaceType::Folder && type != WorkspaceType::File)) return;

    const std::filesystem::path path(Get(workspace, &IWorkspaceName::GetPath).Text());
    const auto relative = path.lexically_relative(std::filesystem::path(base).lexically_normal());
    // There is no relative path to another drive.
    if (!relative.empty()) workspace->SetPath(BString(relative.generic_u16string()));
}

}  // namespace oxar
