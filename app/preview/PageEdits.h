#pragma once
// The preview's page commands as edits the job list applies to the job
// shown (the list keeps the page and tells the frame).
#include <functional>

class COnePage;

// Changes the page; false when there was nothing to change.
using PageEdit = std::function<bool(COnePage&)>;

// The edit of a preview command id; empty for a command that edits no page.
PageEdit PreviewPageEdit(int id);
// Every curve deselected; false when none was selected.
bool DeselectAll(COnePage& page);
