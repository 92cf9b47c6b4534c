/*
 * Turns preview command ids into page edits: each known id yields a lambda that changes the page
 * and returns true, and an unknown id yields an empty PageEdit. DeselectAll is the one edit here
 * that reports false, when no curve was selected.
 */
#include "app/preview/PageEdits.h"

#include "app/commands/CommandIds.h"
#include "model/Curve.h"
#include "model/Page.h"

namespace {

void ConvertSelected(COnePage& page, int kind, int reorder)
{
    for (auto& c : page.m_curves)
        if (c->m_bSelected) c->m_kind = kind;
    // Only selected curves change kind; ReorderByKind then runs with the flag each caller passes,
    // 1 for plot and 0 for cut.
    page.ReorderByKind(reorder);
}

}  // namespace

bool DeselectAll(COnePage& page)
{
    bool any = false;
    // Once any is true the || skips the rest, and DeselectAllCurves is called only when some curve
    // was selected.
    for (const auto& c : page.m_curves) any = any || c->m_bSelected != 0;
    if (any) page.DeselectAllCurves();
    return any;
}

PageEdit PreviewPageEdit(int id)
{
    switch (id) {
    case PreviewCmd::SelectAll:
        return [](COnePage& page) {
            for (auto& c : page.m_curves) c->m_bSelected = 1;
            return true;
        };
    // The comma operator returns true after the void call, so these edits report a change even
    // when nothing was selected or present.
    case PreviewCmd::ConvertToPlot: return [](COnePage& page) { return ConvertSelected(page, CurveKind::Plot, 1), true; };
    case PreviewCmd::ConvertToCut: return [](COnePage& page) { return ConvertSelected(page, CurveKind::Cut, 0), true; };
    case PreviewCmd::Rotate90: return [](COnePage& page) { return page.Rotate90(), true; };
    case PreviewCmd::MoveToLowerLeft: return [](COnePage& page) { return page.MoveToLowerLeft(), true; };
    case PreviewCmd::DeleteInk: return [](COnePage& page) { return page.DeleteInkCurves(), true; };
    case PreviewCmd::DeleteCut: return [](COnePage& page) { return page.DeleteCutCurves(), true; };
    case PreviewCmd::DeleteSelectedCurves:
        return [](COnePage& page) {
            page.DeleteSelectedCurves();
            // CalcPageBounds runs after the deletion, so it sees only the curves that remain.
            page.CalcPageBounds();
            return true;
        };
    default: return {};
    }
}
