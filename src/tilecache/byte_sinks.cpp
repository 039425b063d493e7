/*
 * Gives the image writer a file or a stream to write to and read back from, and turns each outcome
 * into a `bool`.
 */
#include "tilecache/byte_sinks.h"

namespace oxar::carto {

bool FileIODataAccess::Open(const String& path) {
    // The pointer leads into this object's own `optional`; opening again destroys the earlier
    // `File` first.
    file_ = &own_file_.emplace(path);
    return file_->Open(GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
}

bool FileIODataAccess::GetSize(uint32_t* size) {
    if (IsOpen()) *size = static_cast<uint32_t>(file_->GetSize());
    return IsOpen();
}

StreamIODataAccess::StreamIODataAccess(IMemoryBlobStream* stream) : stream_(stream) {
    // Bytes of an earlier, longer tile would otherwise remain behind the new one.
    stream_->Seek(0, STREAM_SEEK_SET, nullptr);
    stream_->SetSize(0);
}

bool StreamIODataAccess::Write(const void* bytes, uint32_t count) {
    ULONG written = 0;
    return SUCCEEDED(stream_->Write(bytes, count, &written));
}

bool StreamIODataAccess::Read(void* bytes, uint32_t count) {
    ULONG read = 0;
    return SUCCEEDED(stream_->Read(bytes, count, &read)) && read == count;
}

}  // namespace oxar::carto
