/// The objects behind the handles of windows and of everything that is drawn with.
#pragma once

#include <memory>

#include "platform/os/handles.h"

namespace oxar::os {

struct HandleObject {
    virtual ~HandleObject() = default;

    void* handle = nullptr;
};

/// Gives the object a handle that fits 31 bits; null for no object. Any thread may use these functions.
void* OpenHandle(std::shared_ptr<HandleObject> object);
/// The object lives on for as long as others hold it.
void DropHandle(const void* handle);
std::shared_ptr<HandleObject> FindObject(const void* handle);

/// Null for a handle that is closed, or of another kind.
template <class Object>
std::shared_ptr<Object> Find(const void* handle) {
    return std::dynamic_pointer_cast<Object>(FindObject(handle));
}

}  // namespace oxar::os
