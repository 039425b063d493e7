/*
 * Maps the numbers that clients hold as handles to shared objects, in one table behind one mutex.
 * OpenHandle stores a reference, FindObject gives out another, and DropHandle removes the stored
 * one. An object found before its handle is dropped therefore stays usable until the finder lets
 * go.
 */
#include "platform/os/graphics/handle_table.h"

#include <mutex>
#include <unordered_map>

#include "platform/os/kernel/posix.h"

namespace oxar::os {
namespace {

// Small numbers are left out, so that a stray count or flag is never taken for a handle.
constexpr OLE_HANDLE kFirstHandle = 0x10000;
constexpr OLE_HANDLE kLastHandle = 0x7FFFFFFF;

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<const void*, std::shared_ptr<HandleObject>> objects;
    OLE_HANDLE last = kFirstHandle;
};

}  // namespace

void* OpenHandle(std::shared_ptr<HandleObject> object) {
    if (!object) return nullptr;
    auto& table = Lasting<HandleTable>();
    const std::lock_guard lock(table.mutex);
    // A number still in use is refused by try_emplace, and the next one is tried; after 0x7FFFFFFF
    // comes 0x10000.
    do {
        table.last = table.last == kLastHandle ? kFirstHandle : table.last + 1;
        object->handle = FromOleHandle<void*>(table.last);
    } while (!table.objects.try_emplace(object->handle, object).second);
    return object->handle;
}

void DropHandle(const void* handle) {
    auto& table = Lasting<HandleTable>();
    std::unique_lock lock(table.mutex);
    // The entry is destroyed after the unlock, so a destructor may use the table itself.
    const auto dropped = table.objects.extract(handle);
    lock.unlock();
}

std::shared_ptr<HandleObject> FindObject(const void* handle) {
    auto& table = Lasting<HandleTable>();
    const std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(handle);
    return found == table.objects.end() ? nullptr : found->second;
}

}  // namespace oxar::os
