/*
 * Lets a test cancel an operation at a chosen question and see the progress it reported. The
 * tracker is its own progressor, so messages, counts and positions end up in its public fields.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "oxar/suite/cancel.h"
#include "support/testing.h"

namespace oxar::test {

/// Says stop from a given question on, and writes down the progress that it is shown.
class StoppingTracker final : public CountedObject<ITrackCancel, IStepProgressor, Inherited<IProgressor>> {
public:
    // With 2, the answers are yes, yes, then no from there on.
    explicit StoppingTracker(int times_to_go_on = INT32_MAX) : times_to_go_on_(times_to_go_on) {}

    HRESULT CheckContinue(VARIANT_BOOL* go_on) override {
        // Comes before the count is read, so a callback that calls SetCancelled already stops this
        // question.
        if (on_question) on_question();
        *go_on = ToVariantBool(times_to_go_on_-- > 0);
        return *go_on ? S_OK : S_FALSE;
    }
    HRESULT SetCancelled() override { return Store(times_to_go_on_, 0); }
    // A stop cannot be taken back: the count stays as it is.
    HRESULT ClearCancelled() override { return S_FALSE; }
    HRESULT GetProgressor(IProgressor** progressor) override { return CopyOut(this, progressor); }
    HRESULT SetProgressor(IProgressor*) override { return E_NOTIMPL; }
    HRESULT GetStopsOnClick(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetStopsOnClick(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetStopsOnKey(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetStopsOnKey(VARIANT_BOOL) override { return E_NOTIMPL; }

    HRESULT SetMessage(BSTR message) override {
        messages.push_back(ToUtf8(View(message)));
        return S_OK;
    }
    // Stored as 0, so it looks the same as an expected count of 0.
    HRESULT DeclareCountUnknown() override { return Store(expected, 0); }
    HRESULT SetExpectedCount(int32_t count) override { return Store(expected, count); }
    HRESULT SetPosition(int32_t value) override { return Store(position, value); }
    HRESULT GetPosition(int32_t* value) override { return CopyOut(position, value); }

    /// Runs first whenever it is asked whether to go on.
    std::function<void()> on_question;
    std::vector<std::string> messages;
    int32_t expected = 0;
    int32_t position = 0;

private:
    int times_to_go_on_;
};

}  // namespace oxar::test
