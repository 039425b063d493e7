/// The bodies of `IStream` over bytes in memory.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "oxar/com/persistence.h"

namespace oxar {

/// Stands in a class's interface list in the place of `Interface`, which is `IStream` or extends it.
template <class Interface>
class ByteStream : public Interface {
public:
    HRESULT Read(void* bytes, ULONG count, ULONG* read) override {
        if (!bytes && count > 0) return E_POINTER;
        const size_t taken = position_ < bytes_.size() ? std::min<size_t>(count, bytes_.size() - position_) : 0;
        if (taken > 0) std::memcpy(bytes, bytes_.data() + position_, taken);
        position_ += taken;
        if (read) *read = static_cast<ULONG>(taken);
        return S_OK;
    }

    HRESULT Write(const void* bytes, ULONG count, ULONG* written) override {
        if (written) *written = 0;
        if (count == 0) return S_OK;
        if (!bytes) return E_POINTER;
        if (position_ + count > bytes_.size()) OXAR_RETURN_IF_FAILED(ByteStream::SetSize(position_ + count));
        std::memcpy(bytes_.data() + position_, bytes, count);
        position_ += count;
        if (written) *written = count;
        return S_OK;
    }

    HRESULT Seek(int64_t offset, DWORD origin, uint64_t* position) override {
        if (origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
        const uint64_t base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? position_ : bytes_.size();
        // A step to before the start wraps around, and is caught with the steps that go too far.
        const uint64_t target = base + static_cast<uint64_t>(offset);
        if (target > kMaxSize) return STG_E_INVALIDFUNCTION;
        position_ = target;
        if (position) *position = target;
        return S_OK;
    }

    HRESULT SetSize(uint64_t size) override {
        if (size > kMaxSize) return STG_E_MEDIUMFULL;
        try {
            bytes_.resize(size);
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }

    HRESULT Stat(STATSTG* status, DWORD /*flags*/) override {
        OXAR_CLEAR_OUT(status);
        status->type = kStorageTypeStream;
        status->cbSize = bytes_.size();
        return S_OK;
    }

protected:
    const std::vector<BYTE>& Bytes() const { return bytes_; }

    /// Replaces the contents and rewinds.
    void SetBytes(std::vector<BYTE> bytes) {
        bytes_ = std::move(bytes);
        position_ = 0;
    }

private:
    static constexpr uint64_t kMaxSize = UINT32_MAX;
    static constexpr DWORD kStorageTypeStream = 2;

    std::vector<BYTE> bytes_;
    size_t position_ = 0;
};

}  // namespace oxar
