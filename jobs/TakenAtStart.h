#pragma once
// What a start does with each file of the taken-sources record, once the
// last-task file is loaded and before the first scan. A file gone or changed
// is a new matter: forgotten (a new file is taken as any other). A kept file
// stays remembered. A durable one (the list holding its job was on disk) is
// deleted. A pending one was taken just before the last run ended: when the
// loaded list holds no job of its name and time its list never reached the
// disk, and it is taken again; when it holds one, that may be its own job or
// an equal one of an earlier list (the same marker dropped again), so it is
// neither taken nor deleted: it stays, named on the status bar.
#include <optional>

#include "jobs/FileStamp.h"
#include "jobs/PageList.h"
#include "jobs/TakenSources.h"

enum class TakenVerdict { Forget, Delete, Remember, Retake, Doubt };

// now: the file where it lies (none: gone); listHolds: the loaded list
// holds a job of the entry's name and time.
TakenVerdict TakenAtStart(const TakenSource& s, const std::optional<FileStamp>& now, bool listHolds);

// Whether pages hold a job of the entry's name and time.
bool ListHoldsJob(const PageList& pages, const TakenSource& s);
