/// Where the data of a layer or table comes from.
#pragma once

#include "oxar/carto/standalone_table.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/names.h"
#include "oxar/suite/workspaces.h"

namespace oxar::carto {

/// Null for an object that is no dataset.
ComPtr<IWorkspace> WorkspaceOf(IUnknown* dataset);

ComPtr<ITable> BaseTableOf(IStandaloneTable* table);

/// Null for a layer that shows no data set.
ComPtr<IWorkspace> GetLayerWorkspace(ILayer* layer);

/// Same type, name and workspace. Names and paths are compared ignoring case.
bool IsSameDatasetName(IDatasetName* a, IDatasetName* b);

/// Whether the layer is valid and reads the named dataset, or a feature class in the named feature dataset.
bool ReadsFromDataset(ILayer* layer, IName* dataset);

/// Whether the layer is valid and reads a member of the named container.
bool ReadsFromContainer(ILayer* layer, IName* container);

/// Graphics that are stored as features can be changed only while their workspace is being edited.
bool CanHoldGraphics(IUnknown* layer);

}  // namespace oxar::carto
