/*
 * Converts between UTF-16 and UTF-8 by hand. ToUtf8 encodes and joins surrogate pairs, and turns
 * the lone surrogates U+DC80..U+DCFF back into the raw bytes 0x80..0xFF. FromUtf8 and FromFileName
 * share Decode and differ only in what an undecodable byte becomes. With FromFileName, that byte
 * comes back unchanged from ToUtf8.
 */
#include "model/Text.h"

#include <cstdint>

std::string ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        // A high surrogate followed by a low one is one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600, written as four bytes below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - 0xDC00);  // a file name's byte that was no UTF-8 (FromFileName)
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // lone surrogate
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// Each byte that is not part of a character: U+FFFD, or with escape the lone
// surrogate U+DC00 + byte, which ToUtf8 turns back into that byte.
std::u16string Decode(std::string_view s, bool escape)
{
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        // These defaults cover a byte that starts no sequence, such as a stray 0x80..0xBF or any
        // of 0xF8..0xFF: it stays U+FFFD with length 1.
        uint32_t c = 0xFFFD;
        size_t len = 1;
        if (b0 < 0x80) {
            c = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            bool ok = i + len <= s.size();
            // 0x7F >> len keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
            // 0x07 for four.
            uint32_t v = b0 & (0x7F >> len);
            for (size_t k = 1; ok && k < len; ++k) {
                const auto b = static_cast<unsigned char>(s[i + k]);
                if ((b & 0xC0) != 0x80) ok = false;
                v = (v << 6) | (b & 0x3F);
            }
            // Overlong forms, surrogates and values past U+10FFFF are not
            // characters: one replacement per byte, as for a broken sequence.
            static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && (v < kLeast[len] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF)) ok = false;
            if (ok) {
                c = v;
            } else {
                // Only the lead byte is consumed, so the following bytes are examined again as
                // starts of their own; the overlong C0 80 thus gives two replacements.
                len = 1;
            }
        }
        // Only a single failed byte is escaped. A real U+FFFD decoded from EF BF BD has length 3
        // and stays as it is.
        if (escape && c == 0xFFFD && len == 1) c = 0xDC00 + b0;
        i += len;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

}  // namespace

std::u16string FromUtf8(std::string_view s) { return Decode(s, false); }

std::u16string FromFileName(std::string_view bytes) { return Decode(bytes, true); }
