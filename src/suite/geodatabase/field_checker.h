#pragma once

#include "suite/geodatabase/fields.h"

namespace oxar::suite::data {

/// `wanted`, or else the first of `wanted_1`, `wanted_2`... that is not among the names taken, ignoring case.
std::string UniqueName(const std::string& wanted, const std::vector<std::string>& taken);

/// A legal name is one that a where clause can use without quotes. All our workspaces have the same rules.
class FieldChecker final : public Implements<Unknown, IFieldChecker> {
public:
    OXAR_CLASS(FieldChecker, CLSID_FieldChecker);
    using Implements::Implements;

    HRESULT SetWorkspace(IWorkspace* workspace) override { return workspace ? S_OK : E_POINTER; }
    HRESULT Validate(IFields* fields, IVariantList** renamed, IFields** fixed) override;
};

}  // namespace oxar::suite::data
