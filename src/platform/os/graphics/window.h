#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <set>

#include "platform/os/graphics/bitmap.h"
#include "platform/os/windows.h"

namespace oxar::os {

/// A thread's messages.
struct MessageQueue {
    static const std::shared_ptr<MessageQueue>& OfThread();

    /// Guards the queue and the changing members of its thread's windows.
    std::mutex mutex;
    std::deque<MSG> posted;
    std::set<HWND> to_paint;
    /// Lets the cancel checks, which look at the queue for every feature, pass an empty one without the lock.
    std::atomic<bool> may_have_messages = false;
};

struct Window final : HandleObject {
    /// Enters the window in its queue's list of those to paint, or takes it out. Call it under the lock.
    void UpdatePaintRequest();

    const std::shared_ptr<MessageQueue> queue = MessageQueue::OfThread();
    SIZE size{};
    std::shared_ptr<Bitmap> pixels;  ///< Made when it is first drawn on.
    RECT invalid{};
    bool visible = false;
    bool redraws = true;
    intptr_t procedure = reinterpret_cast<intptr_t>(&DefWindowProcW);
    intptr_t user_data = 0;
};

/// Runs `action` on a window under its lock and answers its result; zero for a bad handle.
template <class Action>
auto WithWindow(HWND handle, Action action) {
    const auto window = Find<Window>(handle);
    if (!window) return decltype(action(*window)){};
    const std::lock_guard lock(window->queue->mutex);
    return action(*window);
}

}  // namespace oxar::os
