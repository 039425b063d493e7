/// Checksums of bytes.
#pragma once

#include "oxar/com/types.h"

extern "C" {

/// The CRC-32 of zlib and PNG, going on from `initial`, the checksum of the bytes before (0 for none).
DWORD RtlComputeCrc32(DWORD initial, const BYTE* data, int length);

}  // extern "C"
