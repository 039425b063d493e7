/*
 * Continues a CRC-32 through libdeflate; without bytes, `initial` comes back unchanged.
 */
#include "platform/os/checksum.h"

#include <libdeflate.h>

DWORD RtlComputeCrc32(DWORD initial, const BYTE* data, int length) {
    return length > 0 ? libdeflate_crc32(initial, data, static_cast<size_t>(length)) : initial;
}
