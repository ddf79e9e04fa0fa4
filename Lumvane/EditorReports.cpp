/*
 * Folds the three id ranges of the editor's values into one dense index for the hand-over, and
 * unfolds it again when the message-thread timer drains the values. Both mappings rest on the same
 * range order and sizes, so they must change together.
 */
#include "Lumvane/EditorReports.h"

#include "Lumvane/ui/IQuenvarEditor.h"

namespace {

constexpr int kValues = 128;  // ids 0..127
constexpr int kMarks = 64;    // per highlight and ghost range

} // namespace

CEditorReports::CEditorReports(std::function<void(int, float)> deliver) : mDeliver(std::move(deliver))
{
    startTimer(kIntervalMs);
}

// Stops the callback before mHandOver and mDeliver, which it uses, are destroyed.
CEditorReports::~CEditorReports() { stopTimer(); }

int CEditorReports::indexOf(int id)
{
    if (id >= 0 && id < kValues)
        return id;
    if (id >= gui_ids::kHighlightBase && id < gui_ids::kHighlightBase + kMarks)
        return kValues + id - gui_ids::kHighlightBase;
    if (id >= gui_ids::kGhostBase && id < gui_ids::kGhostBase + kMarks)
        return kValues + kMarks + id - gui_ids::kGhostBase;
    return -1;
}

// Highlight id 100005 travels as 128 + 5 = 133 and ghost id 200005 as 128 + 64 + 5 = 197.
int CEditorReports::idOf(int index)
{
    if (index < kValues)
        return index;
    if (index < kValues + kMarks)
        return gui_ids::kHighlightBase + index - kValues;
    return gui_ids::kGhostBase + index - kValues - kMarks;
}

bool CEditorReports::post(int id, float value)
{
    const int index = indexOf(id);
    return index >= 0 && mHandOver.post(index, value);
}

void CEditorReports::deliverPending()
{
    mHandOver.drain([this](int index, float value) { mDeliver(idOf(index), value); });
}
