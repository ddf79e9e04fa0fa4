// The VST-style engine base: the dispatcher's mapping onto virtual operations,
// closing without deleting, and the requests an engine makes of its host.
#include "platform/vst/AudioEffectX.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// One call as Note stored it. Arguments that an operation doesn't pass on stay 0, and the order of
// these records in mAppels is the order in which the operations ran.
struct Appel
{
    std::string operation;
    // Holds whatever small number identifies the call: a parameter index, 1 or 0 for a preset
    // chunk or not, or the event count for processEvents.
    int index;
    // Wide enough to take both the 32-bit sizes and the pointer-sized value of vendorSpecific
    // without narrowing.
    long long value;
    float opt;
};

// Records every operation the dispatcher reaches.
class CEffetEssai : public AudioEffectX
{
public:
    // One program and ten parameters set the limits tested below: program 0 and parameters 0 to 9
    // are in range, program 1 and parameter 10 are the first outside. The base calls the host
    // while it is being constructed, so sHote must already be set when a host callback is given.
    CEffetEssai(audioMasterCallback host, bool* deleted) : AudioEffectX(host, 1, 10), mDeleted(deleted) {}
    ~CEffetEssai() override
    {
        if (mDeleted != nullptr)
            *mDeleted = true;
    }

    void open() override { Note("open"); }
    void close() override { Note("close"); }
    void suspend() override { Note("suspend"); }
    void resume() override { Note("resume"); }
    void setSampleRate(float rate) override
    {
        // The base has to see the rate too, because getSampleRate is later expected to return it.
        // setBlockSize forwards for the same reason.
        AudioEffectX::setSampleRate(rate);
        Note("setSampleRate", 0, 0, rate);
    }
    void setBlockSize(std::int32_t size) override
    {
        AudioEffectX::setBlockSize(size);
        Note("setBlockSize", 0, size);
    }
    // Records every program it is given, with no range check, so a program missing from mAppels
    // was dropped before it got here.
    void setProgram(std::int32_t program) override { Note("setProgram", 0, program); }
    void setProgramName(char* name) override { Note(std::string("setProgramName ") + name); }
    // The text getters fill the buffer without calling Note, so they can be dispatched without
    // disturbing the recorded order.
    void getProgramName(char* name) override { std::strcpy(name, "prog"); }
    void getParameterLabel(std::int32_t index, char* text) override { Texte(text, "label", index); }
    void getParameterDisplay(std::int32_t index, char* text) override { Texte(text, "display", index); }
    void getParameterName(std::int32_t index, char* text) override { Texte(text, "name", index); }
    // Hands out a pointer into the effect itself, valid only while the effect lives and not to be
    // freed by the caller. The result is the size in bytes, 12.
    std::int32_t getChunk(void** data, bool isPreset) override
    {
        *data = mChunk;
        Note("getChunk", isPreset ? 1 : 0);
        return sizeof mChunk;
    }
    // The data pointer is never read, so a test may pass any non-null address with any size. The 7
    // is there to show that the dispatcher returns this result unchanged.
    std::int32_t setChunk(void*, std::int32_t size, bool isPreset) override
    {
        Note("setChunk", isPreset ? 1 : 0, size);
        return 7;
    }
    // Dereferences events without a check and so relies on the dispatcher to stop a null pointer.
    std::int32_t processEvents(VstEvents* events) override
    {
        Note("processEvents", events->numEvents);
        return 1;
    }
    // The category comes first in the parameters but is noted as the value, with the index as the
    // index. Dispatching index 0 and value 5 therefore records index 0, value 5 only if the
    // dispatcher passes 5 as the category.
    bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text) override
    {
        Note("getProgramNameIndexed", index, category);
        std::strcpy(text, "indexed");
        return true;
    }
    bool getOutputProperties(std::int32_t index, VstPinProperties* properties) override
    {
        std::strcpy(properties->label, "out");
        return index == 0;
    }
    // The comma discards Texte's void result and answers true, which the dispatcher turns into 1.
    bool getEffectName(char* text) override { return Texte(text, "effect", 0), true; }
    bool getVendorString(char* text) override { return Texte(text, "vendor", 0), true; }
    bool getProductString(char* text) override { return Texte(text, "product", 0), true; }
    std::int32_t getVendorVersion() override { return 42; }
    std::intptr_t vendorSpecific(std::int32_t index, std::intptr_t value, void*, float opt) override
    {
        Note("vendorSpecific", index, value, opt);
        return 99;
    }
    std::int32_t canDo(char* text) override { return std::strcmp(text, "yes") == 0 ? 1 : -1; }
    void setParameter(std::int32_t index, float value) override { Note("setParameter", index, 0, value); }

    std::vector<Appel> mAppels;

private:
    void Note(const std::string& operation, int index = 0, long long value = 0, float opt = 0.0f)
    {
        mAppels.push_back({operation, index, value, opt});
    }
    // Writes at most 32 bytes with the terminator, so callers need a buffer of at least that size.
    // The index in the text proves which one arrived: "label" with 4 gives "label 4".
    static void Texte(char* text, const char* what, int index)
    {
        std::snprintf(text, 32, "%s %d", what, index);
    }

    bool* mDeleted;
    char mChunk[12] = {};
};

// What the fake host saw. The four vectors grow together, one entry a call, so the same position
// in each describes the same request.
struct Hote
{
    std::vector<std::int32_t> opcodes;
    std::vector<std::intptr_t> values;
    std::vector<int> indexes;
    std::vector<float> opts;
    std::string vendor = "HostVendor";
    VstTimeInfo info{};
};
// The callback's signature has no room for a test's own pointer, so it finds the current host
// here. Rappel dereferences it unchecked, which means it may run only while a fixture exists.
Hote* sHote = nullptr;

std::intptr_t Rappel(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                     float opt)
{
    // Holds for calls made during construction too: the base must already pass its record when it
    // asks for the vendor.
    EXPECT_NE(effect, nullptr);
    // Recorded before the switch, so requests that only get the default answer of 0 are still
    // counted.
    sHote->opcodes.push_back(opcode);
    sHote->indexes.push_back(index);
    sHote->values.push_back(value);
    sHote->opts.push_back(opt);
    switch (opcode)
    {
    case audioMasterGetTime:
        return reinterpret_cast<std::intptr_t>(&sHote->info);
    case audioMasterGetVendorString:
        // Copies the whole string with no limit, so the base must offer room for the longest
        // vendor used, 200 characters and the terminator. The answer is 0 even on success, so
        // getHostVendorString can't take its true from it.
        std::strcpy(static_cast<char*>(ptr), sHote->vendor.c_str());
        return 0;
    case audioMasterProcessEvents:
        return 1;
    case audioMasterVersion:
        return 2400;
    default:
        return 0;
    }
}

class AudioEffectXTest : public ::testing::Test
{
protected:
    // mHote is constructed before this body runs, and the effects are locals of the test bodies,
    // so they are gone before the destructor clears the pointer.
    AudioEffectXTest() { sHote = &mHote; }
    ~AudioEffectXTest() override { sHote = nullptr; }
    Hote mHote;
};

TEST_F(AudioEffectXTest, TheRecordLeadsBackToTheObject)
{
    CEffetEssai effect(&Rappel, nullptr);
    AEffect* record = effect.getAeffect();
    EXPECT_EQ(record->magic, kEffectMagic);
    EXPECT_EQ(record->numPrograms, 1);
    EXPECT_EQ(record->numParams, 10);
    EXPECT_EQ(record->object, &effect);
    char name[64];
    // Goes through the record's function pointer, as a host would, instead of the member function
    // the next test calls.
    EXPECT_EQ(record->dispatcher(record, effGetParamName, 3, 0, name, 0.0f), 0);
    EXPECT_STREQ(name, "name 3");
    // The base asked the host for its vendor at creation.
    EXPECT_STREQ(effect.getHostVendorAtCreation(), "HostVendor");
}

TEST_F(AudioEffectXTest, DispatcherMapsOpcodesOntoOperations)
{
    CEffetEssai effect(&Rappel, nullptr);
    char text[64];
    VstEvents events{};
    events.numEvents = 1;
    void* chunk = nullptr;
    VstPinProperties pin{};

    EXPECT_EQ(effect.dispatcher(effOpen, 0, 0, nullptr, 0.0f), 0);
    effect.dispatcher(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect.dispatcher(effSetBlockSize, 0, 512, nullptr, 0.0f);
    // The value picks the operation: 1 resumes, 0 suspends.
    effect.dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    effect.dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
    effect.dispatcher(effSetProgram, 0, 0, nullptr, 0.0f);
    effect.dispatcher(effSetProgram, 0, 1, nullptr, 0.0f);  // beyond the programs: ignored
    std::strcpy(text, "lead");
    effect.dispatcher(effSetProgramName, 0, 0, text, 0.0f);
    EXPECT_EQ(effect.dispatcher(effProcessEvents, 0, 0, &events, 0.0f), 1);
    EXPECT_EQ(effect.dispatcher(effGetChunk, 1, 0, &chunk, 0.0f), 12);
    EXPECT_NE(chunk, nullptr);
    EXPECT_EQ(effect.dispatcher(effSetChunk, 0, 300, &events, 0.0f), 7);
    EXPECT_EQ(effect.dispatcher(effGetProgramNameIndexed, 0, 5, text, 0.0f), 1);
    EXPECT_STREQ(text, "indexed");
    EXPECT_EQ(effect.dispatcher(effVendorSpecific, 11, 22, nullptr, 2.0f), 99);
    EXPECT_EQ(effect.dispatcher(effClose, 0, 0, nullptr, 0.0f), 0);

    const std::vector<std::string> expected = {"open",       "setSampleRate",  "setBlockSize",
                                               "resume",     "suspend",        "setProgram",
                                               "setProgramName lead", "processEvents", "getChunk",
                                               "setChunk",   "getProgramNameIndexed", "vendorSpecific",
                                               "close"};
    // Fourteen dispatches leave thirteen records, since program 1 is dropped. The assertion stops
    // the test here on a mismatch, before the fixed positions 8 to 11 below are read.
    ASSERT_EQ(effect.mAppels.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(effect.mAppels[i].operation, expected[i]) << i;
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_EQ(effect.getBlockSize(), 512);
    EXPECT_EQ(effect.mAppels[8].index, 1);     // getChunk: a preset chunk
    EXPECT_EQ(effect.mAppels[9].value, 300);   // setChunk: the size
    EXPECT_EQ(effect.mAppels[10].index, 0);    // getProgramNameIndexed: index, then category
    EXPECT_EQ(effect.mAppels[10].value, 5);
    EXPECT_EQ(effect.mAppels[11].index, 11);
    EXPECT_EQ(effect.mAppels[11].value, 22);
    EXPECT_EQ(effect.mAppels[11].opt, 2.0f);

    EXPECT_EQ(effect.dispatcher(effGetProgramName, 0, 0, text, 0.0f), 0);
    EXPECT_STREQ(text, "prog");
    effect.dispatcher(effGetParamLabel, 4, 0, text, 0.0f);
    EXPECT_STREQ(text, "label 4");
    effect.dispatcher(effGetParamDisplay, 5, 0, text, 0.0f);
    EXPECT_STREQ(text, "display 5");
    EXPECT_EQ(effect.dispatcher(effGetEffectName, 0, 0, text, 0.0f), 1);
    EXPECT_STREQ(text, "effect 0");
    EXPECT_EQ(effect.dispatcher(effGetVendorString, 0, 0, text, 0.0f), 1);
    EXPECT_STREQ(text, "vendor 0");
    EXPECT_EQ(effect.dispatcher(effGetProductString, 0, 0, text, 0.0f), 1);
    EXPECT_STREQ(text, "product 0");
    EXPECT_EQ(effect.dispatcher(effGetVendorVersion, 0, 0, nullptr, 0.0f), 42);
    std::strcpy(text, "yes");
    EXPECT_EQ(effect.dispatcher(effCanDo, 0, 0, text, 0.0f), 1);
    std::strcpy(text, "no");
    EXPECT_EQ(effect.dispatcher(effCanDo, 0, 0, text, 0.0f), -1);
    EXPECT_EQ(effect.dispatcher(effGetOutputProperties, 0, 0, &pin, 0.0f), 1);
    EXPECT_EQ(effect.dispatcher(effGetOutputProperties, 1, 0, &pin, 0.0f), 0);
    // Of ten parameters, 9 is the last that can be automated and 10 the first that can't.
    EXPECT_EQ(effect.dispatcher(effCanBeAutomated, 9, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(effect.dispatcher(effCanBeAutomated, 10, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(effect.dispatcher(effGetVstVersion, 0, 0, nullptr, 0.0f), 2400);
    EXPECT_EQ(effect.dispatcher(effGetPlugCategory, 0, 0, nullptr, 0.0f), kPlugCategUnknown);
    effect.isSynth();
    EXPECT_EQ(effect.dispatcher(effGetPlugCategory, 0, 0, nullptr, 0.0f), kPlugCategSynth);
    EXPECT_EQ(effect.dispatcher(9999, 0, 0, nullptr, 0.0f), 0);
    // Null buffers never reach the operations.
    const std::size_t calls = effect.mAppels.size();
    effect.dispatcher(effProcessEvents, 0, 0, nullptr, 0.0f);
    effect.dispatcher(effGetChunk, 0, 0, nullptr, 0.0f);
    effect.dispatcher(effSetProgramName, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(effect.mAppels.size(), calls);
}

TEST_F(AudioEffectXTest, ClosingLeavesTheObjectToItsCreator)
{
    bool deleted = false;
    // On the heap, so that a close which deleted the object would set the flag through the
    // destructor.
    auto* effect = new CEffetEssai(&Rappel, &deleted);
    effect->getAeffect()->dispatcher(effect->getAeffect(), effClose, 0, 0, nullptr, 0.0f);
    EXPECT_FALSE(deleted);
    ASSERT_EQ(effect->mAppels.size(), 1u);
    EXPECT_EQ(effect->mAppels[0].operation, "close");
    delete effect;
    EXPECT_TRUE(deleted);
}

TEST_F(AudioEffectXTest, RequestsToTheHost)
{
    CEffetEssai effect(&Rappel, nullptr);
    // Forgets the vendor request made at construction, so that position 0 below is getTimeInfo.
    // The assignment keeps mHote's address, and sHote stays valid.
    mHote = Hote();
    mHote.info.tempo = 133.0;
    VstTimeInfo* info = effect.getTimeInfo(0x602);
    EXPECT_EQ(info, &mHote.info);
    effect.wantEvents();
    effect.setParameterAutomated(3, 0.25f);
    effect.beginEdit(4);
    effect.endEdit(4);
    effect.sizeWindow(300, 200);
    effect.updateDisplay();
    VstEvents events{};
    EXPECT_TRUE(effect.sendVstEventsToHost(&events));
    EXPECT_EQ(effect.getMasterVersion(), 2400);
    const std::vector<std::int32_t> opcodes = {audioMasterGetTime,   audioMasterWantMidi,      audioMasterAutomate,
                                               audioMasterBeginEdit, audioMasterEndEdit,       audioMasterSizeWindow,
                                               audioMasterUpdateDisplay, audioMasterProcessEvents, audioMasterVersion};
    EXPECT_EQ(mHote.opcodes, opcodes);
    EXPECT_EQ(mHote.values[0], 0x602);
    EXPECT_EQ(mHote.values[1], 1);
    EXPECT_EQ(mHote.indexes[2], 3);
    EXPECT_EQ(mHote.opts[2], 0.25f);
    EXPECT_EQ(mHote.indexes[3], 4);
    // The width travels as the index and the height as the value.
    EXPECT_EQ(mHote.indexes[5], 300);
    EXPECT_EQ(mHote.values[5], 200);
    // Only setParameterAutomated also calls the effect itself; the other requests go to the host
    // alone.
    ASSERT_EQ(effect.mAppels.size(), 1u);
    EXPECT_EQ(effect.mAppels[0].operation, "setParameter");

    mHote.vendor = std::string(200, 'w');  // longer than a host buffer, within what the base reserves
    char text[kVstMaxVendorStrLen + 4];
    // The fill shows where writing stops. The name is cut to one character less than the limit,
    // its terminator takes the last allowed byte, and the byte after that must still be 'x'.
    std::memset(text, 'x', sizeof text);
    EXPECT_TRUE(effect.getHostVendorString(text));
    EXPECT_EQ(std::strlen(text), static_cast<std::size_t>(kVstMaxVendorStrLen - 1));
    EXPECT_EQ(text[kVstMaxVendorStrLen], 'x');
}

TEST_F(AudioEffectXTest, WithoutAHostEveryRequestAnswersNothing)
{
    CEffetEssai effect(nullptr, nullptr);
    EXPECT_EQ(effect.getTimeInfo(0x602), nullptr);
    EXPECT_FALSE(effect.sendVstEventsToHost(nullptr));
    EXPECT_FALSE(effect.beginEdit(1));
    EXPECT_EQ(effect.getMasterVersion(), 1);
    // Left uninitialised, so the empty string expected below shows that the buffer is terminated
    // even when the request fails.
    char text[kVstMaxVendorStrLen];
    EXPECT_FALSE(effect.getHostVendorString(text));
    EXPECT_STREQ(text, "");
    EXPECT_STREQ(effect.getHostVendorAtCreation(), "");
}

TEST_F(AudioEffectXTest, TheDefaultRenderingIsSilence)
{
    AudioEffectX effect(nullptr, 1, 1);
    // Both channels start at 1.0, so zeros can only come from processReplacing writing them. The
    // null inputs mean it must not read any.
    std::vector<float> left(16, 1.0f), right(16, 1.0f);
    float* outputs[2] = {left.data(), right.data()};
    effect.processReplacing(nullptr, outputs, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(left[i] + right[i], 0.0f);
}

}  // namespace
