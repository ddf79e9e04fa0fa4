// An engine that records every call it receives into its CProbeLog and answers with
// simple, predictable values.
#include "Lumvane/contract/IQuenvarPlugin.h"
#include "ProbeLog.h"

#include <cstdio>
#include <cstring>

namespace {

// Lives as long as the loaded library and not as long as an engine, so a test can still read the
// kDestroy entry after the engine is gone.
CProbeLog gLog;

// Answers a reference to the new entry so that callers can fill in the fields that have no
// argument here, such as the event or the uid text.
CProbeCall& record(EProbeCall kind, long a = 0, long b = 0, long c = 0, float value = 0.0f, const void* ptr = nullptr)
{
    static CProbeCall overflow;
    if (gLog.count >= CProbeLog::kMaxCalls)
    {
        // A full log keeps its first kMaxCalls entries and counts the rest as dropped. Callers
        // still get a cleared scratch entry, so they can write to the reference without checking.
        ++gLog.dropped;
        overflow = CProbeCall{};
        return overflow;
    }
    CProbeCall& call = gLog.calls[gLog.count++];
    // clearCalls() only resets the counters, so a reused slot still holds the fields of an older
    // call until this line.
    call = CProbeCall{};
    call.kind = kind;
    call.a = a;
    call.b = b;
    call.c = c;
    call.value = value;
    call.ptr = ptr;
    return call;
}

bool validParameter(int index)
{
    // A test may set numParameters above the array size, so both limits are needed before
    // parameters is indexed.
    return index >= 0 && index < gLog.numParameters && index < CProbeLog::kMaxParameters;
}

class CProbeEngine final : public IQuenvarPlugin
{
public:
    explicit CProbeEngine(audioMasterCallback host)
    {
        ++gLog.liveEngines;
        gLog.lastCreated = this;
        gLog.hostCallback = host;
        // The host is called back during construction, before kCreate is recorded. Without a host
        // the version stays 0.
        gLog.hostVersion = host != nullptr ? host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) : 0;
        record(EProbeCall::kCreate, 0, 0, 0, 0.0f, this);
    }

    int getPerfParCapability(int type) override
    {
        record(EProbeCall::kGetPerfParCapability, type);
        // Each other type gets its own answer, for example -1003 for type 3, so a mixed-up
        // argument shows in the result.
        return type == 5 ? gLog.tempoSyncCapability : -1000 - type;
    }
    int getPerfParValue(int type) override
    {
        record(EProbeCall::kGetPerfParValue, type);
        return type >= 0 && type < 8 ? gLog.perfValue[type] : -1;
    }
    void setPerfParValue(int type, int value) override
    {
        record(EProbeCall::kSetPerfParValue, type, value);
        if (type >= 0 && type < 8)
            gLog.perfValue[type] = value;
    }
    void protectedSynthInit(audioMasterCallback, void*) override {}

    long dispatch(long opcode, long index, long value, void* ptr, float opt) override
    {
        // The reference points into the log's fixed array, so it stays valid while the fields
        // below are filled in.
        CProbeCall& call = record(EProbeCall::kDispatch, opcode, index, value, opt, ptr);
        if (opcode == effProcessEvents && ptr != nullptr)
        {
            const auto* events = static_cast<const VstEvents*>(ptr);
            call.numEvents = events->numEvents;
            // The second slot is read whatever numEvents says, so the caller's list must have room
            // for two pointers.
            call.secondEventNull = events->events[1] == nullptr;
            // The event is copied because the log may be read after the caller's list is gone. The
            // first event must span a whole VstMidiEvent.
            if (events->numEvents > 0 && events->events[0] != nullptr)
                std::memcpy(&call.event, events->events[0], sizeof(VstMidiEvent));
        }
        if (opcode == effClose)
        {
            // effClose ends the engine's life: the destructor adds kDestroy after this kDispatch
            // entry, and neither this function nor the caller may touch the object afterwards.
            delete this;
            return 0;
        }
        return 1234;
    }

    void process(float** inputs, float** outputs, long frames) override
    {
        CProbeCall& call = record(EProbeCall::kProcess, frames);
        call.inputsNull = inputs == nullptr;
        for (long i = 0; i < frames; ++i)
        {
            // The ramp continues across calls: two blocks of 64 frames give 0 to 63, then 64 to
            // 127. Lost or repeated blocks show as jumps, and swapped channels show in the sign.
            const float v = static_cast<float>(gLog.processedFrames + i);
            outputs[0][i] = v;
            outputs[1][i] = -v;
        }
        gLog.processedFrames += frames;
    }

    void setSampleRate(float rate) override { record(EProbeCall::kSetSampleRate, 0, 0, 0, rate); }

    void setParameter(int index, float value) override
    {
        record(EProbeCall::kSetParameter, index, 0, 0, value);
        // An index out of range is still logged but changes no value, and getParameter answers 0
        // for it.
        if (validParameter(index))
            gLog.parameters[index] = value;
    }
    float getParameter(int index) override
    {
        record(EProbeCall::kGetParameter, index);
        return validParameter(index) ? gLog.parameters[index] : 0.0f;
    }
    int getNumParameters() override
    {
        record(EProbeCall::kGetNumParameters);
        return gLog.numParameters;
    }
    void getParameterName(int index, char* name) override
    {
        record(EProbeCall::kGetParameterName, index);
        // Name buffers must hold 256 bytes, the bound used by all the name methods here.
        std::snprintf(name, 256, "P%d", index);
    }
    void getParameterLongName(int index, char* name) override
    {
        record(EProbeCall::kGetParameterLongName, index);
        std::snprintf(name, 256, "Probe parameter %d", index);
    }
    bool isBankFactory(int bank) override
    {
        record(EProbeCall::kIsBankFactory, bank);
        return bank == 0;
    }
    int getNbBank() override
    {
        record(EProbeCall::kGetNbBank);
        return gLog.banks;
    }
    int getNbSubbank(int bank) override
    {
        record(EProbeCall::kGetNbSubbank, bank);
        // A bank outside the range gets -1, which keeps it apart from a valid bank with no
        // sub-banks.
        return bank >= 0 && bank < gLog.banks ? gLog.subBanks : -1;
    }
    int getNbPreset(int bank, int subBank) override
    {
        record(EProbeCall::kGetNbPreset, bank, subBank);
        return bank >= 0 && bank < gLog.banks && subBank >= 0 && subBank < gLog.subBanks ? gLog.presets : -1;
    }
    void getBankName(char* name, int bank) override
    {
        record(EProbeCall::kGetBankName, bank);
        // Banks 97 to 99 are special names for testing text handling. The index is not checked
        // against gLog.banks, so they work with the default three banks.
        if (bank == 97)
            std::memset(name, 'x', 256); // no terminator
        else if (bank == 98)
            std::snprintf(name, 256, "Caf\xC3\xA9"); // UTF-8
        else if (bank == 99)
            std::snprintf(name, 256, "Caf\xE9"); // Latin-1
        else
            std::snprintf(name, 256, "Bank %d", bank);
    }
    void getSubbankName(char* name, int bank, int subBank) override
    {
        record(EProbeCall::kGetSubbankName, bank, subBank);
        std::snprintf(name, 256, "Sub %d.%d", bank, subBank);
    }
    void getPresetName(char* name, int bank, int subBank, int preset) override
    {
        record(EProbeCall::kGetPresetName, bank, subBank, preset);
        std::snprintf(name, 256, "Preset %d.%d.%d", bank, subBank, preset);
    }
    void setPreset(int bank, int subBank, int preset) override
    {
        record(EProbeCall::kSetPreset, bank, subBank, preset);
        // The default index of -1 fails this check, so a preset change leaves the parameters alone
        // until a test picks one.
        if (validParameter(gLog.presetTuneParameter))
            gLog.parameters[gLog.presetTuneParameter] = gLog.presetTuneValue;
    }
    void setPresetByUid(const char* uid) override
    {
        CProbeCall& call = record(EProbeCall::kSetPresetByUid);
        // The log keeps at most 63 characters of the uid, and a null pointer is stored as
        // "(null)".
        std::snprintf(call.text, sizeof call.text, "%s", uid != nullptr ? uid : "(null)");
    }
    void getPolyphony(int& voices, bool& unison) override
    {
        record(EProbeCall::kGetPolyphony);
        voices = 12;
        unison = true;
    }
    int isParameterPertinent(int index) override
    {
        record(EProbeCall::kIsParameterPertinent, index);
        return index % 2;
    }
    int adaptCurrentProgramMW() override
    {
        record(EProbeCall::kAdaptMW);
        return gLog.mwResult;
    }
    int adaptCurrentProgramAT() override
    {
        record(EProbeCall::kAdaptAT);
        return gLog.atResult;
    }

    // Runs through effClose. The count drops before the entry is written, and the stored pointer
    // serves only to identify the engine.
    ~CProbeEngine()
    {
        --gLog.liveEngines;
        record(EProbeCall::kDestroy, 0, 0, 0, 0.0f, this);
    }
};

} // namespace

QUENVAR_ENGINE_EXPORT CProbeLog* probe_log()
{
    return &gLog;
}

// The caller receives a heap object and releases it by dispatching effClose.
QUENVAR_ENGINE_EXPORT IQuenvarPlugin* main_plugin(audioMasterCallback hostCallback)
{
    return new CProbeEngine(hostCallback);
}
