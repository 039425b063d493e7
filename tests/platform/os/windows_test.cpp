/*
 * Checks message queues, painting and drawing on a real popup window of 64 by 48 that the fixture
 * makes for each test. Receive replaces the window's procedure and notes WM_USER in received_,
 * which it finds through the window's user data. Posted messages arrive when Pump runs on the
 * thread that made the window, while sent ones arrive at once.
 */
#include "platform/os/windows.h"

#include <thread>

#include "platform/os/gdi.h"
#include "support/testing.h"

namespace oxar {
namespace {

/// A window that notes the private messages that it gets.
class Windows : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window_);
        // Set before the procedure, since Receive follows this pointer without a check.
        SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<intptr_t>(&received_));
        SetWindowLongPtrW(window_.get(), GWLP_WNDPROC, reinterpret_cast<intptr_t>(&Receive));
        // Clears away what creating the window has queued, so a test starts with an empty queue.
        Pump();
    }

    static LRESULT Receive(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_USER)
            reinterpret_cast<std::vector<WPARAM>*>(GetWindowLongPtrW(window, GWLP_USERDATA))->push_back(wparam);
        return DefWindowProcW(window, message, wparam, lparam);
    }

    static void Pump() {
        for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&message);
    }

    // Declared before the window and so destroyed after it: the window's pointer to it stays valid
    // to the end.
    std::vector<WPARAM> received_;
    UniqueWindow window_{
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr)};
};

TEST_F(Windows, MessagesReachTheOwningThreadInOrder) {
    PostMessageW(window_.get(), WM_USER, 1, 0);
    std::thread([&] {
        PostMessageW(window_.get(), WM_USER, 2, 0);
        // Finds nothing, because a thread sees the messages of its own windows only.
        Pump();
    }).join();
    // Sent from the owning thread, this calls Receive directly and overtakes the two posted
    // messages, hence 3, 1, 2.
    SendMessageW(window_.get(), WM_USER, 3, 0);
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    // PM_NOREMOVE leaves the message queued for the Pump that follows.
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
    Pump();
    EXPECT_EQ(received_, (std::vector<WPARAM>{3, 1, 2}));
}

TEST_F(Windows, InvalidPartsAskForOnePaint) {
    // The parts join to {5, 5, 100, 30}, and the window's width of 64 cuts the right edge.
    for (const RECT part : {RECT{5, 5, 10, 10}, RECT{50, 20, 100, 30}}) InvalidateRect(window_.get(), &part, FALSE);
    RECT invalid{};
    EXPECT_TRUE(GetUpdateRect(window_.get(), &invalid, FALSE));
    EXPECT_EQ(invalid, (RECT{5, 5, 64, 30}));

    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    // The default procedure validates the window while it handles the paint, so no second one is
    // due.
    DispatchMessageW(&message);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));

    SendMessageW(window_.get(), WM_SETREDRAW, FALSE, 0);
    InvalidateRect(window_.get(), nullptr, FALSE);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
}

TEST_F(Windows, AWindowKeepsWhatIsDrawnOnIt) {
    const HWND window = window_.get();
    HDC dc = GetDC(window);
    EXPECT_EQ(GetObjectType(dc), OBJ_DC);
    EXPECT_EQ(WindowFromDC(dc), window);
    // A bitmap can be selected into a memory context only, so the window's context refuses it.
    EXPECT_EQ(SelectObject(dc, UniqueBitmap(CreateBitmap(1, 1, 1, 1, nullptr)).get()), nullptr);
    // Right and bottom are exclusive, which makes (63, 47) the last pixel filled.
    const RECT corner{60, 40, 64, 48};
    FillRect(dc, &corner, UniqueBrush(CreateSolidBrush(RGB(255, 0, 0))).get());
    ReleaseDC(window, dc);

    dc = GetDC(window);
    EXPECT_EQ(GetPixel(dc, 63, 47), RGB(255, 0, 0));
    ReleaseDC(window, dc);
    window_.reset();
    EXPECT_EQ(GetDC(window), nullptr);
}

}  // namespace
}  // namespace oxar
