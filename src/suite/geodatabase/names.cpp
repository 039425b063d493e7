#include "suite/geodatabase/names.h"

#include <filesystem>

#include "oxar/suite/basics.h"
#include "platform/kernos/streams.h"
#include "suite/geodatabase/workspace.h"

namespace oxar::suite::data {
namespace {

constexpr int16_t kVersion = 1;

}  // namespace

HRESULT WorkspaceName::Open(IUnknown** object) {
    return HandOut(object, [&] { return ComPtr<IWorkspace>(Workspace::Open(path_)); });
}

HRESULT WorkspaceName::GetType(WorkspaceType* type) {
    return HandOut(type, [&] { return TypeOfPath(path_); });
}

HRESULT WorkspaceName::GetPath(BSTR* path) {
    return HandOut(path, [&] { return ToUtf16(path_); });
}

HRESULT WorkspaceName::SetPath(BSTR path) {
    return Reported([&] { path_ = Utf8(path); });
}

HRESULT WorkspaceName::GetConnectionProperties(IPropertySet** properties) {
    return HandOut(properties, [&] {
        ComPtr<IPropertySet> set;
        Check(Create(CLSID_PropertySet, set));
        Check(set->SetProperty(BString(u"PATH"), Variant(ToBString(WithoutPassword(path_)))));
        return set;
    });
}

HRESULT WorkspaceName::Load(IStream* stream) {
    return Reported([&] {
        StreamReader in(stream);
        in.ReadVersion(kVersion);
        const auto path = in.Get<std::u16string>();
        if (in.Read(needs_credentials_).Ok()) path_ = PathFromDocument(ToUtf8(path), KxStreamGetDocumentFolder(stream));
        return in.Result();
    });
}

HRESULT WorkspaceName::Save(IStream* stream, BOOL clear_dirty) {
    return Reported([&] {
        const std::string safe = WithoutPassword(path_);
        const std::string stored = PathInDocument(safe, KxStreamGetDocumentFolder(stream));
        StreamWriter out(stream, clear_dirty);
        return out.Write(kVersion, ToUtf16(stored), needs_credentials_ || safe != path_).Result();
    });
}

HRESULT WorkspaceName::Clone(IClone** copy) {
    return HandOut(copy, [&] {
        const auto name = Make<WorkspaceName>(path_);
        name->needs_credentials_ = needs_credentials_;
        return name;
    });
}

HRESULT TableName::Open(IUnknown** object) {
    return HandOut(object, [&] {
        ComPtr<ITable> table;
        Check(OpenNamed<IFeatureWorkspace>(workspace_)->OpenTable(BString(name_), table.Put()));
        return table;
    });
}

HRESULT TableName::Load(IStream* stream) {
    return Reported([&] {
        StreamReader in(stream);
        in.ReadVersion(kVersion);
        return in.Read(name_, workspace_).Result();
    });
}

HRESULT TableName::Save(IStream* stream, BOOL clear_dirty) {
    // A copy is written: names may share a workspace name, and callers change its path from one save to the next.
    return Reported(
        [&] { return StreamWriter(stream, clear_dirty).Write(kVersion, name_, CloneOf(workspace_)).Result(); });
}

HRESULT TableName::Clone(IClone** copy) {
    return HandOut(copy,
                   [&] { return MakeDatasetName(Get(this, &IDatasetName::GetType), CloneOf(workspace_), name_); });
}

ComPtr<TableName> MakeDatasetName(DatasetType type, IWorkspaceName* workspace, std::u16string_view name) {
    ComPtr<TableName> made =
        type == DatasetType::FeatureClass ? ComPtr<TableName>(Make<FeatureClassName>()) : Make<TableName>();
    made->SetName(BString(name));
    made->SetWorkspaceName(workspace);
    return made;
}

}  // namespace oxar::suite::data
