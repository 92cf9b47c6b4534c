/*
 * Holds the job list as owned pages and carries out its row edits, the preview's curve picking and
 * box selection, HP-GL export, and opening and saving the task file. Each row edit calls
 * NoteChange, which bumps the counter that Changes() reports. Both ways of storing the list go
 * through KeepingPrinting. It writes a Printing job with its StoredState and puts it back to
 * Printing afterwards, also when the store throws. g_pTaskDoc points at the document from its
 * constructor to its destructor.
 */
#include "jobs/OrlatCenterDoc.h"

#include <algorithm>

#include "jobs/HpglExport.h"
#include "model/Geometry.h"
#include "model/ProfileFile.h"
#include "model/Settings.h"
#include "model/Text.h"

const COrlatCenterDoc* g_pTaskDoc = nullptr;

COrlatCenterDoc::COrlatCenterDoc() { g_pTaskDoc = this; }

COrlatCenterDoc::~COrlatCenterDoc()
{
    DeleteAllPages();
    // Cleared only while it still points here, so a document built later keeps its own pointer.
    if (g_pTaskDoc == this) g_pTaskDoc = nullptr;
}

COnePage* COrlatCenterDoc::Page(int i) const
{
    // A null result for an index outside the list is what makes every index-taking operation below
    // do nothing.
    return (i >= 0 && i < PageCount()) ? m_pages[static_cast<size_t>(i)].get() : nullptr;
}

void COrlatCenterDoc::DeleteAllPages()
{
    m_pages.clear();
    NoteChange();
}

void COrlatCenterDoc::DeletePage(int i)
{
    if (!Page(i)) return;
    m_pages.erase(m_pages.begin() + i);
    NoteChange();
}

void COrlatCenterDoc::DeleteCheckedPages()
{
    // The counter moves before the edit and even when no row is checked, so the change is noted
    // whether or not a row goes.
    NoteChange();
    std::erase_if(m_pages, [](const std::unique_ptr<COnePage>& p) {
        return p->m_checked && p->m_state != JobState::Printing;
    });
}

void COrlatCenterDoc::UncheckAllPages()
{
    NoteChange();
    for (auto& p : m_pages) p->m_checked = 0;
}

void COrlatCenterDoc::CheckPage(int i)
{
    NoteChange();
    if (COnePage* p = Page(i)) p->m_checked = 1;
}

void COrlatCenterDoc::SetCheckedPagesState(int state)
{
    NoteChange();
    for (auto& p : m_pages) {
        if (!p->m_checked || p->m_state == JobState::Printing) continue;
        // A job made runnable again gets at least one copy. For example, a checked job with 0
        // copies set to Auto leaves with copies 1; Done or other states keep their count.
        if ((state == JobState::Manual || state == JobState::Auto) && p->m_copies <= 0) p->m_copies = 1;
        p->m_state = state;
    }
}

void COrlatCenterDoc::ClearPageSelection(int i)
{
    if (COnePage* p = Page(i)) p->DeselectAllCurves();
}

void COrlatCenterDoc::PickCurve(int i, int x, int y)
{
    if (COnePage* p = Page(i)) ::PickCurve(*p, x, y);
}

void COrlatCenterDoc::SelectCurvesInRect(int i, ViewPoint a, ViewPoint b, bool crossing)
{
    if (COnePage* p = Page(i)) ::SelectCurvesInRect(*p, a, b, crossing);
}

void PickCurve(COnePage& page, int x, int y)
{
    COnePage* p = &page;
    if (p->m_curves.empty()) return;
    // The first hit in the lowest kind is toggled and the search ends, so one click toggles one
    // curve at most. Curves of a kind outside 0 to 9 are never picked.
    for (int kind = 0; kind <= 9; ++kind) {
        for (auto& c : p->m_curves) {
            if (c->m_kind != kind || !c->HitTest(x, y)) continue;
            c->m_bSelected = !c->m_bSelected;
            return;
        }
    }
}

void SelectCurvesInRect(COnePage& page, ViewPoint a, ViewPoint b, bool crossing)
{
    COnePage* p = &page;
    if (p->m_curves.empty()) return;
    // The view corners are mapped to plot units, and the rectangle's four edges are built from
    // them: the two at x = a.x and x = b.x, then the two at y = b.y and y = a.y.
    const PlotPoint pa = ViewToPlot(a.x, a.y);
    const PlotPoint pb = ViewToPlot(b.x, b.y);
    const DPoint xaYb{double(pa.x), double(pb.y)}, xaYa{double(pa.x), double(pa.y)};
    const DPoint xbYb{double(pb.x), double(pb.y)}, xbYa{double(pb.x), double(pa.y)};
    const DPoint edges[4][2] = {{xaYb, xaYa}, {xbYb, xbYa}, {xaYb, xbYb}, {xaYa, xbYa}};
    for (auto& c : p->m_curves) {
        c->CalcBoundRect();
        if (c->IsInsideRect(a.x, a.y, b.x, b.y)) {
            c->m_bSelected = 1;
            continue;
        }
        if (!crossing) continue;
        bool crosses = false;
        for (size_t k = 1; k < c->m_points.size() && !crosses; ++k) {
            const PlotPoint& s = c->m_points[k - 1];
            const PlotPoint& e = c->m_points[k];
            // A segment whose PointDistance is under 5 plot units is not tested, so a curve made
            // only of such segments is selected only when it lies inside.
            if (PointDistance(s, e) < 5) continue;
            const DPoint ds{double(s.x), double(s.y)}, de{double(e.x), double(e.y)};
            for (const auto& edge : edges) {
                if (SegmentsCross(ds, de, edge[0], edge[1])) {
                    crosses = true;
                    break;
                }
            }
        }
        if (crosses) c->m_bSelected = 1;
    }
}

bool COrlatCenterDoc::ExportHpgl(const std::u16string& path, std::string* error) const
{
    return WriteFileAtomically(ToUtf8(path), HpglExportText(m_pages), error);
}

TaskFileStatus COrlatCenterDoc::OpenTaskFile(const std::u16string& path)
{
    // On failure the current path and the change counter stay as they were.
    const TaskFileStatus s = LoadTaskFile(path, m_pages);
    if (s != TaskFileStatus::Ok) return s;
    m_currentPath = path;
    NoteChange();
    return s;
}

TaskFileStatus COrlatCenterDoc::SaveTaskFile(const std::u16string& path)
{
    // Saving does not call NoteChange; only a successful save takes the path as current.
    const TaskFileStatus s = Store(path);
    if (s == TaskFileStatus::Ok) m_currentPath = path;
    return s;
}

namespace {

// The file holds a running job as Manual, or as Done once its last copy is
// counted (its end command may still be on its way); in the list it stays
// Printing, so that its end still counts, also when store throws.
template <class Store>
auto KeepingPrinting(std::vector<std::unique_ptr<COnePage>>& pages, Store store)
{
    // Its destructor runs on a normal return and on a throw alike, putting every job it recorded
    // back to Printing.
    struct Restore {
        std::vector<COnePage*> printing;
        ~Restore()
        {
            for (COnePage* p : printing) p->m_state = JobState::Printing;
        }
    } restore;
    for (auto& p : pages) {
        if (p->m_state != JobState::Printing) continue;
        restore.printing.push_back(p.get());
        // A Printing job with 2 copies left is stored as Manual; with 0 left it is stored as Done.
        p->m_state = StoredState(*p);
    }
    return store();
}

}  // namespace

std::vector<uint8_t> COrlatCenterDoc::StoredBytes(std::vector<uint8_t> room)
{
    // room is handed on so that its buffer can be reused. A std::bad_alloc passes out of this call
    // after the Printing states are restored.
    return KeepingPrinting(m_pages, [&] { return StoreTaskBytes(m_pages, std::move(room)); });
}

TaskFileStatus COrlatCenterDoc::Store(const std::u16string& path)
{
    return KeepingPrinting(m_pages, [&] { return ::SaveTaskFile(path, m_pages); });
}
