/*
 * Reads one HP-GL or DXF plot file into a fresh page and sorts the result into an outcome and a
 * user message. ReadPlotFile wraps the reader so that a std::bad_alloc thrown anywhere in it
 * becomes OutOfMemory with the memory message. Only Ok and Partial hand the page back; every other
 * return drops it.
 */
#include "jobs/PlotFileRead.h"

#include <new>

#include "import/DxfImport.h"
#include "model/Text.h"

namespace {

const UserMessage kOutOfMemory{"ImportNoMemory", u"内存不足，无法读入该文件。",
                               u"there is not enough memory to read the file"};
const UserMessage kPartial{"ImportPartial", u"文件只读入一部分，任务设为手动。",
                           u"The file was read in part; the job is set to Manual."};

PlotReadResult Read(const std::u16string& path, bool mil, bool dataDir, const std::string& fsPath)
{
    PlotReadResult r;
    auto page = std::make_unique<COnePage>();
    PlotImportOptions options;
    options.mil = mil;
    options.prepareEmpty = dataDir;
    options.fsPath = fsPath;
    r.import = ImportPlotFile(path, *page, options);
    r.message = r.import.message;
    // Returned with the outcome left at its default and the importer's message.
    if (r.import.retryLater) return r;  // NotReady: busy HP-GL or DXF
    const bool dxf = r.import.format == PlotFormat::Dxf;
    // The HP-GL reader's refusal of a file for its size in bytes is told as
    // its every other refusal is: the file cannot be opened.
    if (!dxf && (r.import.size == PlotImportResult::Size::TooSmall ||
                 r.import.size == PlotImportResult::Size::TooLarge)) {
        r.outcome = PlotRead::Refused;
        r.message = PlotImportMessage(PlotFormat::Hpgl, r.import.code);
        return r;
    }
    // Nothing to draw: a DXF whose entities draw nothing.
    if (dxf && r.import.code == DxfImportResult::NoDrawing) {
        r.outcome = PlotRead::NoCurves;
        r.message = {};
        return r;
    }
    if (!r.import.read) {
        // The reader's own message is kept when it gave one; otherwise kOutOfMemory is used.
        const bool noMemory = r.import.prepared == PrepareResult::OutOfMemory ||
                              (r.import.format == PlotFormat::Dxf && r.import.code == DxfImportResult::NoMemory);
        r.outcome = noMemory ? PlotRead::OutOfMemory : PlotRead::Refused;
        if (noMemory && !r.message) r.message = kOutOfMemory;
        return r;
    }
    // An HP-GL file with no curves is still accepted when dataDir is set, the case in which the
    // importer was asked to prepare an empty page. A DXF with no curves is always NoCurves.
    if (!r.import.hasCurves && (dxf || !dataDir)) {
        r.outcome = PlotRead::NoCurves;
        return r;
    }
    r.outcome = PlotRead::Ok;
    // A DXF that read with any code other than Ok is kept but set to Manual.
    if (dxf && r.import.code != DxfImportResult::Ok) {
        r.outcome = PlotRead::Partial;
        page->m_state = JobState::Manual;
        if (!r.message) r.message = kPartial;
    }
    r.page = std::move(page);
    return r;
}

}  // namespace

PlotReadResult ReadPlotFile(const std::u16string& path, bool mil, bool dataDir, const std::string& fsPath)
{
    try {
        return Read(path, mil, dataDir, fsPath);
    } catch (const std::bad_alloc&) {
        PlotReadResult r;
        r.outcome = PlotRead::OutOfMemory;
        r.message = kOutOfMemory;
        return r;
    }
}
