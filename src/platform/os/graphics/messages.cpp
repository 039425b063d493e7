// Message queues, cursors and message boxes.

#include <algorithm>
#include <cstdio>

#include "oxar/com/text.h"
#include "platform/os/clock.h"
#include "platform/os/graphics/window.h"
#include "platform/os/kernel/posix.h"

using namespace oxar;
using namespace oxar::os;

namespace {

// One handler for the whole process, guarded because boxes may come from several threads.
struct MessageBoxes {
    std::mutex mutex;
    MessageBoxHandler handler;
};

thread_local HCURSOR thread_cursor = nullptr;

// The flag is set under the lock, so that PeekMessageW, which clears it under the same lock,
// cannot wipe out the news of a message just posted.
void Post(MessageQueue& queue, const MSG& message) {
    const std::lock_guard lock(queue.mutex);
    queue.posted.push_back(message);
    queue.may_have_messages = true;
}

}  // namespace

// Each thread gets its queue on first use. Whoever holds a copy of the pointer keeps the queue
// alive after the thread has ended.
const std::shared_ptr<MessageQueue>& MessageQueue::OfThread() {
    thread_local const auto queue = std::make_shared<MessageQueue>();
    return queue;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // A message for a window goes to that window's queue, whichever thread posts it; one without a
    // window goes to the caller's own queue. A handle that is given but not found is an error, not
    // a message without a window.
    const auto target = Find<Window>(window);
    if (window && !target) return Fail(ERROR_INVALID_HANDLE);
    Post(target ? *target->queue : *MessageQueue::OfThread(), {window, message, wparam, lparam, GetTickCount(), {}});
    return TRUE;
}

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT removal) {
    MessageQueue& queue = *MessageQueue::OfThread();
    // Polling an empty queue returns here without taking the lock.
    if (!queue.may_have_messages || !message) return FALSE;
    const auto wanted = [&](const MSG& candidate) {
        // Zero for both bounds means no filter. With both set to WM_PAINT, posted messages of
        // other kinds stay in the queue and keep their order.
        const bool in_range = (first == 0 && last == 0) || (candidate.message >= first && candidate.message <= last);
        return in_range && (!window || candidate.hwnd == window);
    };

    const std::lock_guard lock(queue.mutex);
    if (const auto found = std::find_if(queue.posted.begin(), queue.posted.end(), wanted);
        found != queue.posted.end()) {
        *message = *found;
        if ((removal & PM_REMOVE) != 0) queue.posted.erase(found);
        return TRUE;
    }
    // A paint request comes last, and stays until its window is validated.
    for (const HWND invalid : queue.to_paint) {
        // PM_REMOVE has no effect on a paint request, which is made up here from the list and
        // carries no time.
        if (const MSG paint{invalid, WM_PAINT}; wanted(paint)) {
            *message = paint;
            return TRUE;
        }
    }
    // Reached when nothing matched, which may be due to the filter alone, so the flag is cleared
    // only if both lists are really empty.
    queue.may_have_messages = !queue.posted.empty() || !queue.to_paint.empty();
    return FALSE;
}

BOOL TranslateMessage(const MSG* /*message*/) {
    return FALSE;  // Without a keyboard, no key stands for a character.
}

LRESULT DispatchMessageW(const MSG* message) {
    return message ? SendMessageW(message->hwnd, message->message, message->wParam, message->lParam) : 0;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The procedure runs at once on the calling thread; the queue plays no part.
    const auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    return procedure ? procedure(window, message, wparam, lparam) : 0;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
    // Without this, a window that leaves WM_PAINT to the default would be handed the same request
    // again and again.
    if (message == WM_PAINT) ValidateRect(window, nullptr);
    if (message == WM_SETREDRAW) {
        WithWindow(window, [&](Window& w) {
            w.redraws = wparam != FALSE;
            w.UpdatePaintRequest();
            return TRUE;
        });
    }
    return 0;
}

HCURSOR LoadCursorW(HINSTANCE module, const WCHAR* name) {
    // Nothing shows a cursor, so its number is all that there is to it.
    return !module && (name == IDC_ARROW || name == IDC_WAIT) ? FromOleHandle<HCURSOR>(ToOleHandle(name)) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    return std::exchange(thread_cursor, cursor);
}

// Returns the handler that was set before, so that a caller can put it back. An empty handler
// sends the boxes to stderr again.
MessageBoxHandler oxar::ReplaceMessageBoxHandler(MessageBoxHandler handler) {
    auto& boxes = Lasting<MessageBoxes>();
    const std::lock_guard lock(boxes.mutex);
    return std::exchange(boxes.handler, std::move(handler));
}

int MessageBoxW(HWND /*owner*/, const WCHAR* text, const WCHAR* caption, UINT style) {
    const std::u16string_view body = text ? text : u"";
    const std::u16string_view title = caption ? caption : u"";
    auto& boxes = Lasting<MessageBoxes>();
    std::unique_lock lock(boxes.mutex);
    // The handler is copied and called without the lock, so that it may show a box or replace the
    // handler itself.
    const MessageBoxHandler handler = boxes.handler;
    lock.unlock();
    if (handler) {
        handler(body, title, style);
    } else {
        std::fprintf(stderr, "%s%s%s\n", ToUtf8(title).c_str(), title.empty() ? "" : ": ", ToUtf8(body).c_str());
    }
    return IDOK;
}
