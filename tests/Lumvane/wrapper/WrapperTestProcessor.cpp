/*
 * Supplies the processor that the wrapper creates: createPluginFilter copies the shared settings
 * into a new CRecordingFilter and remembers it for the test, so settings must be written before a
 * unit is opened.
 */
#include "WrapperTestProcessor.h"

#include "Lumvane/wrapper/ParameterNames.h"

extern const char* const sParamNames[] = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Eighth"};

namespace {
RecordingConfig gConfig;
CRecordingFilter* gLast = nullptr;
} // namespace

CRecordingEditor::CRecordingEditor(CRecordingFilter* owner, int width, int height)
    : AudioFilterEditor(owner), filter(owner)
{
    setSize(width, height);
}

CRecordingEditor::~CRecordingEditor()
{
    ++filter->editorsDeleted;
    filter->editorWasStillActiveAtDeletion = filter->activeEditor == this;
}

RecordingConfig& nextRecordingConfig() { return gConfig; }
CRecordingFilter* lastRecordingFilter() { return gLast; }

AudioFilterBase* createPluginFilter()
{
    // May throw, in which case gLast still points to the previous filter.
    if (gConfig.onCreate)
        gConfig.onCreate();
    gLast = new CRecordingFilter(gConfig);
    return gLast;
}
