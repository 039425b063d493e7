/// Sharing modes, made of the kernel's locks so that they end with their process.
#pragma once

#include <string>

#include "platform/os/kernel/posix.h"

namespace oxar::os {

/// What a handle does with its file and what it lets others do, both as FILE_SHARE bits.
struct SharingClaim {
    DWORD uses = 0;
    DWORD shares = 0;
};

/// Opens a file with the flags of `open` and lays the claim on it, until it is closed. With O_CREAT the file must
/// be new. Answers a Windows error number.
LONG OpenAndClaim(const std::string& path, int flags, SharingClaim claim, Descriptor& file);

}  // namespace oxar::os
