#pragma once

#include "oxar/com/properties.h"
#include "oxar/suite/process_environment.h"

namespace oxar::carto {

/// Null unless the process is a map server.
inline ComPtr<IUnknown> FindServerExtension(IProcessEnvironment* environment) {
    return Get(environment, &IProcessEnvironment::FindExtension, MakeUid(IServerExtension::kIid));
}

}  // namespace oxar::carto
