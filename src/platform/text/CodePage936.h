#pragma once
// Code page 936 (the simplified-Chinese double-byte code page that lyric
// files are written in) to and from the program's wide strings. glibc's
// iconv stops at the first bad byte; these wrappers never stop: a byte that
// does not start a valid character becomes U+FFFD and decoding goes on with
// the next byte, and a character the code page cannot hold is written as
// '?'.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::wstring FromCodePage936(std::string_view bytes);
std::string ToCodePage936(std::wstring_view text);

// Windows-1252 (the Western code page of older song texts), decoded the
// same way: the five bytes it leaves undefined become U+FFFD.
std::wstring FromWindows1252(std::string_view bytes);

// Bytes in a character set named by iconv ("UTF-8", "CP1250", "ISO-8859-2",
// ...), decoded the same way; nullopt when iconv knows no such set.
std::optional<std::wstring> FromCharset(std::string_view bytes, const char* charset);

}  // namespace platform
