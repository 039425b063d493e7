/// Saving to a stream that fails once.
#pragma once

#include "platform/kernos/streams.h"
#include "support/testing.h"

namespace oxar::test {

/// Refuses one write and takes all others, so that a failure which is passed over ends in a success.
class FaultyStream final : public CountedObject<IStream> {
public:
    explicit FaultyStream(int faulty_write) : good_writes_left_(faulty_write) { CreateMemoryStream({}, real_.Put()); }

    HRESULT Read(void* bytes, ULONG count, ULONG* read) override { return real_->Read(bytes, count, read); }
    HRESULT Write(const void* bytes, ULONG count, ULONG* written) override {
        return good_writes_left_-- == 0 ? STG_E_MEDIUMFULL : real_->Write(bytes, count, written);
    }
    HRESULT Seek(int64_t offset, DWORD origin, uint64_t* position) override {
        return real_->Seek(offset, origin, position);
    }
    HRESULT SetSize(uint64_t size) override { return real_->SetSize(size); }
    HRESULT Stat(STATSTG* status, DWORD flags) override { return real_->Stat(status, flags); }

    bool HasFailed() const { return good_writes_left_ < 0; }

private:
    ComPtr<IMemoryStream> real_;
    int good_writes_left_;
};

/// Fails each write of a save in turn. That of the version, which comes first, must be answered with E_FAIL.
inline void ExpectEveryFailedWriteIsReported(IUnknown* object) {
    for (int faulty = 0;; ++faulty) {
        const auto stream = Make<FaultyStream>(faulty);
        const HRESULT result = As<IPersistStream>(object)->Save(stream, FALSE);
        ASSERT_EQ(FAILED(result), stream->HasFailed()) << "write " << faulty;
        if (faulty == 0) {
            EXPECT_RESULT(E_FAIL, result);
        }
        if (!stream->HasFailed()) return;
    }
}

}  // namespace oxar::test
