#pragma once
// The form in which the catalogue announces a package's hash: the SHA-1
// digest written as 40 upper-case hexadecimal characters, and those
// characters encoded as Base64 (56 characters).
#include <optional>
#include <string>
#include <string_view>

#include "platform/crypto/Sha1.h"

namespace update {

std::string PackageHashText(const platform::Sha1::Digest& digest);

// The hash text of a file's contents; nullopt when it cannot be read.
std::optional<std::string> PackageHashOfFile(const std::wstring& path);

// True only for a non-empty announced hash equal (case-sensitive) to the
// file's; an unreadable file or a missing hash does not verify.
bool PackageMatches(const std::wstring& path, std::wstring_view announced);

}  // namespace update
