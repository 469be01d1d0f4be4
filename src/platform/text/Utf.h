#pragma once
// Conversions between the program's wide strings (UTF-32 wchar_t here),
// UTF-8 and UTF-16LE. Invalid input never stops a conversion: an invalid
// sequence becomes U+FFFD.
#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
// True when every byte belongs to a well-formed UTF-8 sequence (no overlong
// form, no surrogate), so FromUtf8 would replace nothing.
bool IsValidUtf8(std::string_view text);

// One character's UTF-8 bytes; a value that is no Unicode scalar value
// (a surrogate, or beyond U+10FFFF) is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

std::u16string ToUtf16(std::wstring_view text);
std::wstring FromUtf16(std::u16string_view text);

}  // namespace platform
