/*
 * Declares the class behind CLSID_ChangeDatabaseVersion, whose single operation takes two
 * workspaces and a map and hands back a set of layers.
 */
#pragma once

#include "framework/unknown.h"
#include "oxar/carto/version_change.h"

namespace oxar::carto {

class ChangeDatabaseVersion final : public Implements<Unknown, IChangeDatabaseVersion> {
public:
    OXAR_CLASS(ChangeDatabaseVersion, CLSID_ChangeDatabaseVersion);
    using Implements::Implements;

    HRESULT Execute(IUnknown* old_workspace, IUnknown* new_workspace, IBasicMap* map, ISet** changed_layers) override;
};

}  // namespace oxar::carto
