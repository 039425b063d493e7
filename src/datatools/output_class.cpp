/*
 * Opens or creates the feature class that a tool writes to, and deletes it again when the tool
 * fails. CreateOutputClass takes an existing class as it is; otherwise it gathers the input's
 * fields, has them validated, creates the class and records where each field ended up. ToolOutput
 * carries all this to the caller, and its created flag decides whether DeleteFailedOutput may
 * delete the dataset.
 */
#include "datatools/output_class.h"

#include "datatools/inputs.h"
#include "datatools/shape_field.h"
#include "oxar/suite/overlay_engine.h"

namespace oxar::carto {
namespace {

template <class Interface>
HRESULT OpenNamed(IUnknown* name, ComPtr<Interface>& opened) {
    const auto opener = As<IName>(name);
    if (!opener) return E_FAIL;
    ComPtr<IUnknown> object;
    OXAR_RETURN_IF_FAILED(opener->Open(object.Put()));
    opened = object.As<Interface>();
    return opened ? S_OK : E_FAIL;
}

/// A database derives such fields itself, and copied values would be stale.
HRESULT RemoveAreaLengthFields(IFieldsEdit* fields, std::u16string_view shape_field) {
    for (const std::u16string_view suffix : kDerivedFieldSuffixes) {
        const String name = String::Format(u"%s%s", shape_field, suffix);
        // Looked up afresh after each deletion, because positions shift; the loop ends when no
        // field of that name is left.
        for (int32_t index = 0; (index = IndexOfField(fields, name)) >= 0;) {
            OXAR_RETURN_IF_FAILED(fields->DeleteField(Get(fields, &IFields::GetField, index)));
        }
    }
    return S_OK;
}

HRESULT GatherFields(IUnknown* input, IFields* extra_fields, IUnknown* second_input, ComPtr<IFieldsEdit>& fields) {
    // Starts from a clone, so that adding and deleting fields does not touch the input's own.
    fields = UnqualifyFieldNames(input, CloneOf(Get(As<IClass>(input), &IClass::GetFields))).As<IFieldsEdit>();
    if (!fields) return E_FAIL;
    for (const auto& field : ListFields(extra_fields)) OXAR_RETURN_IF_FAILED(fields->AddField(field));
    // The first call ran before the extra fields came in, so their names are stripped here,
    // against the second input's join.
    if (extra_fields) fields = UnqualifyFieldNames(second_input, fields).As<IFieldsEdit>();
    return fields ? S_OK : E_FAIL;
}

/// A workspace that the checker does not know gets the fields as they are.
HRESULT ValidateFields(IWorkspace* workspace, IFields* fields, ComPtr<IFields>& valid) {
    const auto checker = Create<IFieldChecker>(CLSID_FieldChecker);
    if (!checker || FAILED(checker->SetWorkspace(workspace))) return Store(valid, fields);
    return checker->Validate(fields, nullptr, valid.Put());
}

/// Some stores learn their reference only after a class has been made.
HRESULT HandOverSpatialReference(IUnknown* input, IUnknown* output) {
    const auto alterable = As<IAlterableSpatialReference>(output);
    // Stays false for an output that lacks the interface, and the function then succeeds without a
    // change.
    VARIANT_BOOL can_alter = VARIANT_FALSE;
    if (alterable) OXAR_RETURN_IF_FAILED(alterable->CanAlterSpatialReference(&can_alter));
    if (!can_alter) return S_OK;
    return alterable->AlterSpatialReference(Get(As<IGeoDataset>(input), &IGeoDataset::GetSpatialReference));
}

}  // namespace

ComPtr<IUnknown> OpenExistingOutput(IDatasetName* name) {
    ComPtr<IUnknown> existing;
    // That it is missing is no error, and must not be taken for the reason of a later one.
    if (FAILED(OpenNamed(name, existing))) SetErrorInfo(0, nullptr);
    return existing;
}

HRESULT OpenOutputWorkspace(IDatasetName* name, ComPtr<IWorkspace>& workspace) {
    ComPtr<IWorkspaceName> workspace_name;
    OXAR_RETURN_IF_FAILED(name->GetWorkspaceName(workspace_name.Put()));
    return workspace_name ? OpenNamed(workspace_name, workspace) : E_UNEXPECTED;
}

HRESULT CreateFeatureClass(const GeoprocessingContext& context, IDatasetName* name, IWorkspace* workspace,
                           IFeatureClass* input, IFields* fields, ToolOutput& output) {
    OXAR_RETURN_IF_FAILED(PrepareShapeGeometryDef(context, input, fields));
    ComPtr<IFeatureClass> created;
    // Serves both a feature dataset and a workspace, as the call is the same for either. A class
    // whose name lies in a feature dataset is created there.
    const auto create_in = [&](const auto& place) {
        return place->CreateFeatureClass(Get(name, &IDatasetName::GetName), fields, MakeUid(CLSID_Feature), nullptr,
                                         FeatureType::Simple, Get(FindShapeField(fields), &IField::GetName),
                                         BString(u""), created.Put());
    };
    if (const auto parent_name = Get(As<IFeatureClassName>(name), &IFeatureClassName::GetFeatureDatasetName)) {
        ComPtr<IFeatureDataset> parent;
        OXAR_RETURN_IF_FAILED(OpenNamed(parent_name, parent));
        OXAR_RETURN_IF_FAILED(create_in(parent));
    } else {
        const auto datasets = As<IFeatureWorkspace>(workspace);
        OXAR_RETURN_IF_FAILED(datasets ? create_in(datasets) : E_FAIL);
    }
    output.dataset = created;
    // Set only once the class exists, so a failure before this point does not mark the output for
    // deletion.
    output.created = true;
    return S_OK;
}

HRESULT CreateOutputClass(const GeoprocessingContext& context, IUnknown* input, IFields* extra_fields,
                          IUnknown* second_input, IFeatureClassName* name, ToolOutput& output, bool multipoints) {
    if (!name) return E_POINTER;
    const auto dataset_name = As<IDatasetName>(name);
    if (!dataset_name) return E_FAIL;
    output.dataset = OpenExistingOutput(dataset_name);
    // An existing class is used without a look at its fields, and field_map and given_names are
    // left as they came. An existing dataset of another kind is an error.
    if (output.dataset) return Supports<IFeatureClass>(output.dataset) ? S_OK : E_NOINTERFACE;

    ComPtr<IWorkspace> workspace;
    OXAR_RETURN_IF_FAILED(OpenOutputWorkspace(dataset_name, workspace));
    const auto features = ResolveInputFeatureClass(input);
    if (!features) return ReportError(E_FAIL, u"the input has no features");

    ComPtr<IFieldsEdit> gathered;
    OXAR_RETURN_IF_FAILED(GatherFields(input, extra_fields, second_input, gathered));
    if (multipoints) OXAR_RETURN_IF_FAILED(PromotePointShapeField(features, FindShapeField(gathered.As<IFields>())));
    // A folder workspace keeps the area and length fields. Elsewhere they are looked up by the
    // plain shape field name, since the gathered names have lost their table prefix too.
    if (!Get(workspace, &IWorkspace::IsFolder)) {
        const BString shape_field = Get(features, &IFeatureClass::GetShapeFieldName);
        OXAR_RETURN_IF_FAILED(
            RemoveAreaLengthFields(gathered, UnqualifyFieldName(JoinedSourceOf(input), shape_field.View())));
    }
    ComPtr<IFields> fields;
    OXAR_RETURN_IF_FAILED(ValidateFields(workspace, gathered, fields));
    OXAR_RETURN_IF_FAILED(CreateFeatureClass(context, dataset_name, workspace, features, fields, output));
    // With an output reference in the context, the input's must not replace it.
    if (!context.output_reference) OXAR_RETURN_IF_FAILED(HandOverSpatialReference(input, output.dataset));

    const auto created = output.dataset.As<IFeatureClass>();
    for (const auto& field : ListFields(fields)) {
        // Looked up by name, because the created class may order its fields differently: the field
        // at 2 in the list may be at 4 there.
        output.field_map.push_back(IndexOfField(created, Get(field, &IField::GetName).View()));
    }
    // The checker keeps the fields in their order.
    for (const auto& field : ListFields(gathered.As<IFields>())) {
        // Both lists run in step: given_names[i] is the name that the field at field_map[i] had
        // before validation.
        output.given_names.emplace_back(Get(field, &IField::GetName).View());
    }
    return S_OK;
}

HRESULT AddShapeFieldIndex(IFeatureClass* features) {
    if (!features) return E_POINTER;
    const BString name = Get(features, &IFeatureClass::GetShapeFieldName);
    const int32_t position = IndexOfField(features, name.View());
    const auto fields = Create<IFieldsEdit>(CLSID_Fields);
    const auto index = Create<IIndexEdit>(CLSID_Index);
    if (position < 0 || !fields || !index) return E_FAIL;
    fields->SetFieldCount(1);
    // The index gets a list of its own that holds just the shape field, and below it also takes
    // that field's name.
    fields->SetField(0, Get(Get(features, &IClass::GetFields), &IFields::GetField, position));
    index->SetName(name);
    index->SetFields(fields);
    return features->AddIndex(index);
}

HRESULT DeleteFailedOutput(const ToolOutput& output, HRESULT failure) {
    const auto dataset = output.dataset.As<IDataset>();
    // A dataset that was there before the tool ran is left alone.
    if (!output.created || !dataset) return failure;
    ComPtr<IErrorInfo> reason;
    // GetErrorInfo takes the pending error away from the thread, and Delete may raise one of its
    // own, so the first reason is put back afterwards. `failure` comes back unchanged, so a caller
    // can return this call directly.
    GetErrorInfo(0, reason.Put());
    dataset->Delete();
    SetErrorInfo(0, reason);
    return failure;
}

}  // namespace oxar::carto
