/*
 * Decides what start-up does with one record entry; the stamp check comes first, so a changed file
 * is forgotten whatever its kind.
 */
#include "jobs/TakenAtStart.h"

#include "model/Text.h"

TakenVerdict TakenAtStart(const TakenSource& s, const std::optional<FileStamp>& now, bool listHolds)
{
    if (!now || !SameVersion(s.stamp, *now)) return TakenVerdict::Forget;
    switch (s.kind) {
    case TakenKind::Kept: return TakenVerdict::Remember;
    case TakenKind::Durable: return TakenVerdict::Delete;
    case TakenKind::Pending: break;
    }
    return listHolds ? TakenVerdict::Doubt : TakenVerdict::Retake;
}

bool ListHoldsJob(const PageList& pages, const TakenSource& s)
{
    for (const auto& p : pages)
        if (p->m_time == s.jobTime && ToUtf8(p->m_strFileName) == s.jobName) return true;
    return false;
}
