#pragma once
// Text conversions: the records keep UTF-16, the file system takes UTF-8,
// old task files and labels carry GBK (code page 936).
#include <string>
#include <string_view>

// Lone surrogates U+DC80..U+DCFF become the byte they stand for (FromFileName).
std::string ToUtf8(std::u16string_view s);
std::u16string FromUtf8(std::string_view s);
// A file name as the system gave it: UTF-8 where it is, each other byte b as
// the lone surrogate U+DC00 + b, which ToUtf8 gives back as b. So a name in
// GBK or Latin-1 reaches the file system as the bytes it has.
std::u16string FromFileName(std::string_view bytes);
// GBK bytes to UTF-16; bytes that do not decode become U+FFFD.
std::u16string FromGbk(std::string_view bytes);
