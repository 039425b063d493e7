/// What must hold for every object that can be cloned and saved.
#pragma once

#include <vector>

#include "platform/kernos/streams.h"
#include "support/testing.h"

namespace oxar::test {

inline std::vector<BYTE> BytesOfObject(IUnknown* object) {
    ComPtr<IMemoryStream> stream;
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    EXPECT_OK(CreateMemoryStream({}, stream.Put()));
    EXPECT_OK(SaveObject(object, stream, FALSE));
    EXPECT_OK(stream->GetBytes(&bytes, &size));
    return {bytes, bytes + size};
}

/// Null when the bytes cannot be loaded.
inline ComPtr<IUnknown> ObjectFromBytes(std::span<const BYTE> bytes) {
    ComPtr<IMemoryStream> stream;
    EXPECT_OK(CreateMemoryStream(bytes, stream.Put()));
    return StreamReader(stream).Get<ComPtr<IUnknown>>();
}

/// `object` must differ from a new object of its class.
inline void ExpectBehavesAsValue(IUnknown* object) {
    const auto bytes = BytesOfObject(object);
    EXPECT_EQ(BytesOfObject(ObjectFromBytes(bytes)), bytes);
    EXPECT_TRUE(EqualObjects(object, ObjectFromBytes(bytes)));
    EXPECT_EQ(BytesOfObject(CloneOf(object)), bytes);

    const auto fresh = Create<IClone>(Get(As<IPersist>(object), &IPersist::GetClassID));
    EXPECT_FALSE(EqualObjects(fresh, object));
    EXPECT_OK(fresh->Assign(As<IClone>(object)));
    EXPECT_EQ(BytesOfObject(fresh), bytes);

    for (size_t size = 0; size < bytes.size(); ++size) {
        ASSERT_EQ(ObjectFromBytes(std::span(bytes).first(size)), nullptr) << "loaded from " << size << " bytes";
    }
}

}  // namespace oxar::test
