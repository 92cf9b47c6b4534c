#pragma once
// What the readers give, as the short texts of the golden files: a page's
// curve count, points, kinds, line types, bounds and one hash over every
// point (the points themselves where there are few); a DXF import's drawing,
// page and label file; what a DXF reader gives along a script of operations.
// The readers are template parameters so the files could be written from the
// readers these replaced.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "import/DxfLabelFile.h"
#include "model/Curve.h"
#include "model/Page.h"
#include "model/Text.h"
#include "tests/import/DxfDrawingDump.h"

namespace golden {

// FNV-1a, 64 bits.
class Hash {
public:
    void Add(std::string_view s)
    {
        for (const unsigned char c : s) {
            m_h ^= c;
            m_h *= 1099511628211ull;
        }
    }
    std::string Hex() const
    {
        char b[20];
        std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(m_h));
        return b;
    }

private:
    uint64_t m_h = 1469598103934665603ull;
};

inline std::string HashOf(std::string_view s)
{
    Hash h;
    h.Add(s);
    return h.Hex();
}

// Printable ASCII as it is, every other byte and the backslash as \xHH; cut
// after keep bytes (with the length said).
inline std::string Escape(std::string_view s, size_t keep = std::string_view::npos)
{
    std::string out;
    for (size_t i = 0; i < s.size() && i < keep; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        }
    }
    if (s.size() > keep) out += "...(" + std::to_string(s.size()) + " bytes)";
    return out;
}

inline std::string FileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page's bounds fields and every curve's kind, line type and points.
inline std::string CurveLine(const CCurve& c)
{
    std::string s = "curve " + std::to_string(c.m_kind) + ' ' + std::to_string(c.m_lineType) + ':';
    for (const PlotPoint& p : c.m_points) s += ' ' + std::to_string(p.x) + ',' + std::to_string(p.y);
    return s + '\n';
}

// Pages with at most this many points show them in their record.
constexpr size_t kShownPoints = 64;

// One line of counts, kinds, line types, point bounds and the hash of the
// whole page; with detail the curves themselves where they are few.
inline std::string PageSummary(const COnePage& page, bool detail)
{
    Hash h;
    h.Add("bounds " + std::to_string(page.m_minX) + ' ' + std::to_string(page.m_maxX) + ' ' +
          std::to_string(page.m_minY) + ' ' + std::to_string(page.m_maxY) + '\n');
    std::map<int32_t, size_t> kinds, lines;
    size_t points = 0;
    int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    std::string shown;
    for (const auto& c : page.m_curves) {
        const std::string line = CurveLine(*c);
        h.Add(line);
        if (detail) shown += line;
        ++kinds[c->m_kind];
        ++lines[c->m_lineType];
        points += c->m_points.size();
        for (const PlotPoint& p : c->m_points) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    std::string s = "curves " + std::to_string(page.m_curves.size()) + " points " + std::to_string(points) + " kinds";
    for (const auto& [k, n] : kinds) s += ' ' + std::to_string(k) + ':' + std::to_string(n);
    s += " lines";
    for (const auto& [k, n] : lines) s += ' ' + std::to_string(k) + ':' + std::to_string(n);
    s += points ? " bounds " + std::to_string(x0) + ' ' + std::to_string(x1) + ' ' + std::to_string(y0) + ' ' +
                      std::to_string(y1)
                : std::string(" bounds none");
    s += " hash " + h.Hex() + '\n';
    if (points <= kShownPoints) s += shown;
    return s;
}

// ---- HP-GL ----------------------------------------------------------------

// A curve far to the right, so a page break lands beyond it.
inline void Prefill(COnePage& page)
{
    auto c = std::make_unique<CCurve>();
    c->m_points = {{5000, 10}, {70000, 20}};
    page.m_curves.push_back(std::move(c));
}

// The result code, and the page into an empty page and into one that holds
// the curve of Prefill. check(reader, page, prefilled) sees every page
// once it is summed up.
template <class Reader, class Check>
std::string HpglSummary(const std::string& path, size_t block, bool detail, Check&& check)
{
    std::string out;
    for (const bool prefilled : {false, true}) {
        Reader r;
        r.m_strPath = FromUtf8(path);
        r.m_blockSize = block;
        int rc = 0;
        try {
            rc = r.ReadPltFile();
        } catch (const std::exception& e) {
            return "threw " + Escape(e.what()) + '\n';
        }
        if (!prefilled) out += "rc " + std::to_string(rc) + '\n';
        if (rc != 0) return out;
        COnePage page;
        if (prefilled) Prefill(page);
        r.ToPage(page, true);
        out += (prefilled ? "prefilled " : "") + PageSummary(page, detail && !prefilled);
        check(r, page, prefilled);
    }
    return out;
}

// ---- DXF import -------------------------------------------------------------

template <class Drawing>
std::string DrawingSummary(const Drawing& d, bool detail)
{
    const std::string dump = dxfdump::DumpDrawing(d);
    std::string s = "drawing entities " + std::to_string(d.entities.count) + " blocks " +
                    std::to_string(d.blocks.size()) + " ids " + std::to_string(d.idCounter) + " error " +
                    std::to_string(static_cast<int>(d.error)) + " hash " + HashOf(dump) + '\n';
    if (!detail || std::count(dump.begin(), dump.end(), '\n') > 24) return s;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) s += Escape(line, 160) + '\n';
    return s;
}

// The load, the drawing, the conversion's result, page and label file (its
// label file written at labelPath, with the "IN;SP1;" the import starts with).
template <class Dxf>
std::string DxfImportSummary(const std::string& path, const std::filesystem::path& labelPath, bool detail)
{
    Dxf dxf;
    dxf.CreateDrawing();
    const int loaded = dxf.LoadDxf(FromUtf8(path));
    std::string out = "loaded " + std::to_string(loaded) + '\n' + DrawingSummary(*dxf.Drawing(), detail);
    if (loaded != 1) return out;
    COnePage page;
    int result = 0;
    {
        CDxfLabelFile labels;
        labels.Create(FromUtf8(labelPath.string()));
        labels.Write("IN;SP1;");
        result = dxf.ImportToPage(page, labels);
        labels.Close();
    }
    const std::string labels = FileBytes(labelPath);
    out += "result " + std::to_string(result) + '\n' + PageSummary(page, detail);
    out += "labels " + std::to_string(labels.size()) + " bytes hash " + HashOf(labels) + '\n';
    if (detail) out += "label text " + Escape(labels, 400) + '\n';
    return out;
}

// ---- The DXF reader ---------------------------------------------------------

// What the reader shows after an operation: its read position, mark, size,
// open section, table and block, the pair last read (its value cut at keep
// bytes) and the load's progress. How it buffers the file is left out.
template <class R>
std::string ReaderState(const R& r, size_t keep = 40)
{
    std::ostringstream s;
    s << "pos " << r.pos << " mark " << r.mark << " size " << r.size << " section " << r.section << " table "
      << r.table << " block " << r.blockOpen << " pair " << r.code << " [" << Escape(r.value.data(), keep)
      << "] progress " << r.lastPercent;
    return s.str();
}

// One operation of the reader's interface, chosen by op (Api: the reader's
// functions): its name and what it gave.
struct ReaderStep {
    std::string op;      // "pair", "seek ENDSEC", ...
    std::string result;  // empty for operations that give nothing
};

template <class R, class Api>
ReaderStep RunOperation(R& r, int op, const char* text)
{
    switch (op) {
    case 0:
    case 1:
    case 2: return {"pair", std::to_string(Api::ReadPair(r))};
    case 3: {
        char small[6];
        const size_t n = Api::GetLine(r, small, sizeof small);
        return {"line", std::to_string(n) + " [" + Escape(small) + "]"};
    }
    case 4: Api::SetMark(r); return {"mark", ""};
    case 5: Api::Rewind(r); return {"rewind", ""};
    case 6: return {std::string("seek ") + text, std::to_string(Api::SeekGroup(r, 0, text))};
    case 7: return {std::string("seek in section ") + text, std::to_string(Api::SeekGroupInSection(r, 0, text, false))};
    case 8: return {"next section", std::to_string(Api::NextSection(r))};
    case 9: return {"next table", std::to_string(Api::NextTable(r))};
    case 10: Api::CloseSection(r); return {"close section", ""};
    case 11: Api::PassEndBlock(r); return {"pass end block", ""};
    default: Api::ProgressStep(r); return {"progress", ""};
    }
}

// The scripts a file is read through: operations chosen from a seed (mostly
// pairs, so the end is reached), pairs only to the end, or the walk the load
// makes (each section in turn; in TABLES each table by its name; any other
// section searched to its ENDSEC and closed).
enum class ReaderScript { Random, Pairs, Walk };

// Steps up to this many are shown each; after them the steps come in spans
// that end at 16, 64, 256 ... (and at the last step), each shown by a hash of
// its step lines and the reader's state at its end. A walk shows more.
constexpr int kShownSteps = 8;
constexpr int kShownWalkSteps = 64;

// The next operation of a walk (its text in text) after the one before gave
// last; -1 when the walk is over.
inline int NextWalkOperation(int before, const std::string& last, int32_t tablesCode, const char*& text)
{
    text = "ENDSEC";
    switch (before) {
    case -1: return 8;
    case 8:
        if (last == "0") return -1;
        return last == std::to_string(tablesCode) ? 9 : 7;
    case 9: return last == "0" ? 8 : 9;
    case 7: return 10;
    default: return 8;
    }
}

// The state at open; the first steps, each with what it gave and the state
// after it; the spans of the later steps; how often each operation ran with
// what it gave (the pairs read by their result, the sections and tables
// found by code, the seeks by result); the state at the end and the close's
// result. tablesCode: the reader's code of the TABLES section.
// every: when set, every step's line as shown (for the message of a test
// that finds a span changed).
template <class R, class Api>
std::string ReaderTrace(const std::string& path, unsigned seed, ReaderScript script, int32_t tablesCode,
                        std::vector<std::string>* every = nullptr)
{
    auto r = Api::Open(FromUtf8(path));
    if (!r) return "open failed\n";
    static const char* texts[] = {"SECTION", "TABLE", "ENDSEC", "ENTITIES", "EOF", "LINE", "nothing"};
    std::mt19937 rng(seed);
    std::string out = "open " + ReaderState(*r) + '\n';
    std::map<std::string, std::map<std::string, size_t>> tally;  // op -> result -> times
    const int shown = script == ReaderScript::Walk ? kShownWalkSteps : kShownSteps;
    Hash span;
    int spanStart = shown + 1, spanEnd = 16;
    while (spanEnd <= shown) spanEnd *= 4;
    const int steps = script == ReaderScript::Pairs ? 1000000 : 20000;
    int step = 0, op = -1;
    std::string lastState, lastResult;
    for (; step < steps; ++step) {
        const char* text = "";
        if (script == ReaderScript::Walk) {
            op = NextWalkOperation(op, lastResult, tablesCode, text);
            if (op < 0) break;
        } else {
            if (Api::AtEnd(*r) && step > 50) break;
            op = script == ReaderScript::Pairs ? 0 : static_cast<int>(rng() % 14);
            text = texts[rng() % std::size(texts)];
        }
        const ReaderStep done = RunOperation<R, Api>(*r, op, text);
        lastResult = done.result;
        ++tally[done.op][op == 3 ? std::string() : done.result];
        const std::string what = done.op + (done.result.empty() ? "" : " -> " + done.result) + ": ";
        const int n = step + 1;
        if (every != nullptr) every->push_back("step " + std::to_string(n) + ' ' + what + ReaderState(*r));
        if (n <= shown) {
            out += "step " + std::to_string(n) + ' ' + what + ReaderState(*r) + '\n';
            continue;
        }
        // The whole value in the hash, so a change past the shown bytes counts.
        span.Add(what + ReaderState(*r, std::string_view::npos) + '\n');
        lastState = ReaderState(*r);
        if (n == spanEnd) {
            out += "steps " + std::to_string(spanStart) + '-' + std::to_string(n) + " hash " + span.Hex() +
                   ", then: " + lastState + '\n';
            span = Hash();
            spanStart = n + 1;
            spanEnd *= 4;
        }
    }
    if (step >= spanStart)
        out += "steps " + std::to_string(spanStart) + '-' + std::to_string(step) + " hash " + span.Hex() +
               ", then: " + lastState + '\n';
    out += "steps " + std::to_string(step) + '\n';
    for (const auto& [name, results] : tally) {
        out += "  " + name;
        for (const auto& [result, times] : results)
            out += result.empty() ? ' ' + std::to_string(times) : ' ' + result + ':' + std::to_string(times);
        out += '\n';
    }
    out += "end " + ReaderState(*r) + '\n';
    out += "close " + std::to_string(Api::Close(r)) + '\n';
    return out;
}

}  // namespace golden
