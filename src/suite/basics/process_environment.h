#pragma once

#include "framework/unknown.h"
#include "oxar/suite/process_environment.h"

namespace oxar::suite {

/// The environment of an ordinary process, which has no extensions. A server registers a class object of its own.
class ProcessEnvironment final : public Implements<Unknown, IProcessEnvironment> {
public:
    OXAR_CLASS(ProcessEnvironment, CLSID_ProcessEnvironment);
    using Implements::Implements;

    HRESULT FindExtension(IUID* /*id*/, IUnknown** extension) override { return CopyOut(nullptr, extension); }
};

}  // namespace oxar::suite
