/// Where the image writer puts an encoded tile: into a file, or into a stream on the way to a bundle.
#pragma once

#include "oxar/suite/basics.h"
#include "platform/egress/image_io.h"
#include "platform/kernos/files.h"

namespace oxar::carto {

class FileIODataAccess final : public ImageIODataAccess {
public:
    FileIODataAccess() = default;
    /// Borrows a file that is open.
    explicit FileIODataAccess(File& file) : file_(&file) {}

    /// Creates the file, or empties it, for this sink alone.
    bool Open(const String& path);

    bool Write(const void* bytes, uint32_t count) override { return IsOpen() && file_->Write(bytes, count); }
    bool Read(void* bytes, uint32_t count) override { return IsOpen() && file_->Read(bytes, count); }
    bool Flush() override { return !IsOpen() || file_->Flush(); }
    bool GetSize(uint32_t* size) override;
    /// Goes back to the start, whatever the offset.
    bool Reposition(uint32_t /*offset*/) override { return IsOpen() && file_->Seek(0); }

private:
    bool IsOpen() const { return file_ && file_->IsOpen(); }

    std::optional<File> own_file_;
    File* file_ = nullptr;
};

class StreamIODataAccess final : public ImageIODataAccess {
public:
    /// Empties the stream, which the caller keeps alive.
    explicit StreamIODataAccess(IMemoryBlobStream* stream);

    bool Write(const void* bytes, uint32_t count) override;
    /// A read that ends early, at the end of the stream, fails: the rest of the buffer would hold nothing read.
    bool Read(void* bytes, uint32_t count) override;
    bool Flush() override { return true; }
    bool GetSize(uint32_t* size) override { return SUCCEEDED(stream_->GetSize(size)); }
    /// Moves forward by the offset.
    bool Reposition(uint32_t offset) override { return SUCCEEDED(stream_->Seek(offset, STREAM_SEEK_CUR, nullptr)); }

private:
    IMemoryBlobStream* stream_;
};

}  // namespace oxar::carto
