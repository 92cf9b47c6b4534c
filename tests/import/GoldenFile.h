#pragma once
// A golden file: what a reader gave on a list of cases, one record each, as
// "[name]" followed by the lines of its summary; '#' lines before the first
// record say what the file holds and how it was made.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace golden {

struct Record {
    std::string name;
    std::string body;  // lines, each ended by '\n'
};

// name -> body; empty when the file is missing.
inline std::map<std::string, std::string> ReadRecords(const std::string& path)
{
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line, name;
    bool open = false;
    while (std::getline(in, line)) {
        if (!open && (line.empty() || line[0] == '#')) continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            name = line.substr(1, line.size() - 2);
            out[name];
            open = true;
        } else if (open) {
            out[name] += line + '\n';
        }
    }
    return out;
}

// header: the comment lines without their "# ".
inline bool WriteRecords(const std::string& path, const std::vector<std::string>& header,
                         const std::vector<Record>& records)
{
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& h : header) out << (h.empty() ? "#" : "# " + h) << '\n';
    for (const Record& r : records) out << '[' << r.name << "]\n" << r.body;
    return static_cast<bool>(out.flush());
}

// The body of the record of that name, the file read once; null when it has none.
inline const std::string* Recorded(const std::string& path, const std::string& name)
{
    static std::map<std::string, std::map<std::string, std::string>> files;
    auto f = files.find(path);
    if (f == files.end()) f = files.emplace(path, ReadRecords(path)).first;
    const auto r = f->second.find(name);
    return r == f->second.end() ? nullptr : &r->second;
}

// The lines where a record and what the reader gives now differ, each as
// recorded and as now (at most limit of them); empty when they are the same.
inline std::string LineDiff(const std::string& recorded, const std::string& now, size_t limit = 12)
{
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        size_t from = 0;
        while (from < text.size()) {
            const size_t end = text.find('\n', from);
            out.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
            if (end == std::string::npos) break;
            from = end + 1;
        }
        return out;
    };
    const std::vector<std::string> a = lines(recorded), b = lines(now);
    std::string out;
    size_t shown = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()) && shown < limit; ++i) {
        const std::string* was = i < a.size() ? &a[i] : nullptr;
        const std::string* is = i < b.size() ? &b[i] : nullptr;
        if (was != nullptr && is != nullptr && *was == *is) continue;
        ++shown;
        out += "line " + std::to_string(i + 1) + "\n  recorded: " + (was ? *was : "(none)") +
               "\n  now:      " + (is ? *is : "(none)") + '\n';
    }
    if (out.empty() && recorded != now) out = "the same lines, other line ends\n";
    return out;
}

// Set when the golden files are to be written from what the readers give now
// (after a deliberate change of it) instead of compared with it.
inline bool RewriteRequested() { return std::getenv("ORLAT_GOLDEN_WRITE") != nullptr; }

}  // namespace golden
