/*
 * Writes and reads the taken-sources record. EncodeTakenSources builds the header, one
 * space-separated line per entry and an end line whose checksum covers all before it.
 * ParseTakenSources checks the end line and checksum, then the header, the count and each line,
 * and refuses the whole text on any deviation. Escaping and numbers are read strictly, so each
 * value has only one accepted spelling.
 */
#include "jobs/TakenSources.h"

#include <charconv>
#include <set>
#include <type_traits>

namespace {

constexpr std::string_view kHeader = "orlat-taken-sources 2";
constexpr size_t kFields = 8;

void Escaped(std::string& out, std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Only '!'..'~' other than '%' pass plain; the space that separates fields, control bytes,
        // bytes above '~' and '%' become %XX.
        if (c > ' ' && c <= '~' && c != '%') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case is not what the writer writes
}

std::optional<std::string> Unescaped(std::string_view field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c != '%') {
            if (c <= ' ' || c > '~') return std::nullopt;
            out += field[i];
            continue;
        }
        // Two characters must follow '%': with the field "%4", i+2 is 2, which is not below the
        // size 2, so it is refused.
        if (i + 2 >= field.size()) return std::nullopt;
        const int hi = HexDigit(field[i + 1]), lo = HexDigit(field[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const auto b = static_cast<unsigned char>(hi * 16 + lo);
        // Written plain when it can be: another spelling is not ours.
        if ((b > ' ' && b <= '~' && b != '%') || b == 0) return std::nullopt;
        out += static_cast<char>(b);
        i += 2;
    }
    return out;
}

// Decimal digits, a '-' first only where signed; no '+', no leading zeros.
template <class T>
std::optional<T> Number(std::string_view field)
{
    if (field.empty()) return std::nullopt;
    const bool negative = field[0] == '-';
    if (negative && !std::is_signed_v<T>) return std::nullopt;
    const std::string_view digits = negative ? field.substr(1) : field;
    // Example: "007" and "-0" fail here, while "7" and "-7" pass on to from_chars.
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0') || (negative && digits == "0")) return std::nullopt;
    T v{};
    // from_chars must consume the whole field and fit T; "12x" and a value beyond T's range both
    // fail.
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return v;
}

uint64_t Checksum(std::string_view bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string Hex16(uint64_t v)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the last digit backward, so short values get leading zeros; the reader compares
    // these lower-case digits as text.
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kHex[v & 15];
    return out;
}

std::vector<std::string_view> Split(std::string_view s, char sep)
{
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(sep, from);
        // Adjacent separators give empty parts: "a  b" splits into three, which the field count
        // then rejects.
        parts.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

std::optional<TakenSource> Line(std::string_view line)
{
    const std::vector<std::string_view> f = Split(line, ' ');
    if (f.size() != kFields) return std::nullopt;
    TakenSource s;
    if (f[0] == "kept") s.kind = TakenKind::Kept;
    else if (f[0] == "durable") s.kind = TakenKind::Durable;
    else if (f[0] != "pending") return std::nullopt;
    const auto ino = Number<uint64_t>(f[1]);
    const auto size = Number<int64_t>(f[2]);
    const auto mtime = Number<int64_t>(f[3]);
    const auto jobTime = Number<int64_t>(f[4]);
    if (!ino || !size || !mtime || !jobTime || *size < 0) return std::nullopt;
    s.stamp = FileStamp{0, *ino, *size, *mtime};
    s.jobTime = *jobTime;
    auto path = Unescaped(f[5]);
    auto job = Unescaped(f[7]);
    // PATH must be absolute and name a file: "/a/b" passes, while "a/b", "/" and "/a/" fail.
    if (!path || !job || path->empty() || path->front() != '/' || path->back() == '/') return std::nullopt;
    s.path = std::move(*path);
    s.jobName = std::move(*job);
    if (f[6] != "-") {
        auto claim = Unescaped(f[6]);
        if (!claim || claim->empty() || claim->find('/') != std::string::npos) return std::nullopt;
        // CLAIM is stored as a bare name and rebuilt in PATH's folder: path "/w/x.plt" with claim
        // ".x.plt.K-1.claim" gives "/w/.x.plt.K-1.claim".
        s.claim = s.path.substr(0, s.path.rfind('/') + 1) + *claim;
    }
    return s;
}

}  // namespace

std::string EncodeTakenSources(const std::vector<TakenSource>& sources)
{
    std::string out(kHeader);
    out += '\n';
    for (const TakenSource& s : sources) {
        out += s.kind == TakenKind::Kept ? "kept " : s.kind == TakenKind::Durable ? "durable " : "pending ";
        out += std::to_string(s.stamp.ino) + ' ' + std::to_string(s.stamp.size) + ' ' +
               std::to_string(s.stamp.mtimeNs) + ' ' + std::to_string(s.jobTime) + ' ';
        Escaped(out, s.path);
        out += ' ';
        if (s.claim.empty()) out += '-';
        else Escaped(out, std::string_view(s.claim).substr(s.claim.rfind('/') + 1));
        out += ' ';
        Escaped(out, s.jobName);
        out += '\n';
    }
    // The checksum covers the header and every entry line with its newline, but not the end line.
    out += "end " + std::to_string(sources.size()) + ' ' + Hex16(Checksum(out)) + '\n';
    return out;
}

std::optional<std::vector<TakenSource>> ParseTakenSources(std::string_view text)
{
    if (text.empty() || text.back() != '\n') return std::nullopt;  // cut short
    text.remove_suffix(1);
    const size_t lastLine = text.rfind('\n');
    if (lastLine == std::string_view::npos) return std::nullopt;
    const std::string_view body = text.substr(0, lastLine + 1);
    const std::vector<std::string_view> end = Split(text.substr(lastLine + 1), ' ');
    if (end.size() != 3 || end[0] != "end" || end[2] != Hex16(Checksum(body))) return std::nullopt;
    // The final newline is dropped before splitting so no empty last line appears; Split always
    // returns at least one part, so lines[0] exists.
    std::vector<std::string_view> lines = Split(body.substr(0, body.size() - 1), '\n');
    if (lines[0] != kHeader) return std::nullopt;
    const auto count = Number<size_t>(end[1]);
    // With no entries the end line must say 0 and only the header line remains.
    if (!count || *count != lines.size() - 1) return std::nullopt;
    std::vector<TakenSource> sources;
    std::set<std::string_view> locations;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::optional<TakenSource> s = Line(lines[i]);
        if (!s) return std::nullopt;
        sources.push_back(std::move(*s));
    }
    // Two entries at one location (the claim, or the path when there is no claim) make the whole
    // record damaged.
    for (const TakenSource& s : sources)
        if (!locations.insert(s.Location()).second) return std::nullopt;
    return sources;
}
