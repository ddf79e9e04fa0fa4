// The slots of the built-in engine: their store identities, their mappings, and the
// hand-over of engine parameters above 107 to the message thread on instrument 5.
#include "Lumvane/instruments/HalcynEx.h"
#include "Lumvane/instruments/VantorEx.h"

#include "common/AllocCounter.h"
#include "common/TempFolders.h"
#include "common/juce/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::TempFoldersTest;

// Runs `work` on a thread of its own (never the message thread) and waits for it.
void onOtherThread(const std::function<void()>& work)
{
    // The join ends the thread before this returns, so work may capture the caller's locals by
    // reference, and the caller sees everything it wrote without further locking.
    std::thread thread(work);
    thread.join();
}

// An engine that records its parameter changes and the thread they came from, in
// fixed storage so that recording allocates nothing.
class CRecordingEngine final : public IQuenvarPlugin
{
public:
    struct Call
    {
        int index;
        float value;
        bool onMessageThread;
    };

    // The thread that builds the engine is taken as the message thread, so the engine must be
    // constructed on the test's own thread, as the fixture member is.
    CRecordingEngine() : mMessageThread(std::this_thread::get_id()) {}

    void protectedSynthInit(audioMasterCallback, void*) override {}
    long dispatch(long, long, long, void*, float) override { return 0; }
    void process(float**, float**, long) override {}
    void setSampleRate(float) override {}
    void setParameter(int index, float value) override
    {
        // The entry is filled before the count is raised, so a reader that goes by mCount sees
        // only finished entries. Loading and storing the count separately relies on one thread at
        // a time making changes.
        const int n = mCount.load();
        if (n < kMaxCalls)
        {
            mCalls[n] = {index, value, std::this_thread::get_id() == mMessageThread};
            mCount.store(n + 1);
        }
        // The value is kept even when the call list is full, so getParameter still gives the
        // latest one. Indexes outside 0 to 255 are not stored and read back as 0.
        if (index >= 0 && index < 256)
            mValues[index] = value;
    }
    float getParameter(int index) override { return index >= 0 && index < 256 ? mValues[index] : 0.0f; }
    // The same number of parameters as the real engine reports in EachSlotHasItsOwnStoreIdentity.
    int getNumParameters() override { return 156; }
    void getParameterName(int, char* name) override { name[0] = '\0'; }
    void getParameterLongName(int, char* name) override { name[0] = '\0'; }
    bool isBankFactory(int) override { return false; }
    int getNbBank() override { return 0; }
    int getNbSubbank(int) override { return 0; }
    int getNbPreset(int, int) override { return 0; }
    void getBankName(char* name, int) override { name[0] = '\0'; }
    void getSubbankName(char* name, int, int) override { name[0] = '\0'; }
    void getPresetName(char* name, int, int, int) override { name[0] = '\0'; }
    void setPreset(int, int, int) override {}
    void getPolyphony(int& voices, bool& unison) override
    {
        voices = 1;
        unison = false;
    }

    // The changes of engine parameter `index`, in the order they arrived.
    std::vector<Call> callsOf(int index) const
    {
        // This may allocate, unlike the recording itself, because the tests call it from their own
        // thread after the changes were made.
        std::vector<Call> calls;
        for (int i = 0; i < mCount.load(); ++i)
            if (mCalls[i].index == index)
                calls.push_back(mCalls[i]);
        return calls;
    }

    static constexpr int kMaxCalls = 4096;

private:
    const std::thread::id mMessageThread;
    std::atomic<int> mCount{0};
    Call mCalls[kMaxCalls] = {};
    float mValues[256] = {};
};

// A slot whose engine is a recording one, kept by the test.
template <class Slot>
class CRecordedSlot : public Slot
{
public:
    // The engine is set directly, so these tests need no loadPlugin and no store. The slot only
    // borrows it, and the engine has to outlive the slot. The base class depends on Slot, so the
    // member is reached through this.
    explicit CRecordedSlot(CRecordingEngine& engine) { this->mPlugin = &engine; }
};

std::vector<float> valuesOf(const std::vector<CRecordingEngine::Call>& calls)
{
    std::vector<float> values;
    for (const auto& call : calls)
        values.push_back(call.value);
    return values;
}

class BuiltInSlot : public TempFoldersTest
{
protected:
    // Google Test builds a new fixture for each test, so the recording starts empty. As a member
    // it also outlives the slots declared in a test's body.
    CRecordingEngine engine;
};

TEST_F(BuiltInSlot, EachSlotHasItsOwnStoreIdentity)
{
    struct Case
    {
        std::function<std::unique_ptr<CQuenvarInstrument>()> make;
        // getSpecific is called on the concrete class, so each case brings its own cast, which is
        // valid only because make in the same case builds that class.
        std::function<const PluginSpecific&(CQuenvarInstrument&)> specific;
        int id;
        const char* name;
        const char* root;
        const char* registryKey;
        const char* folder;
    };
    const Case cases[] = {
        {[] { return std::unique_ptr<CQuenvarInstrument>(new CHalcynEx()); },
         [](CQuenvarInstrument& slot) -> const PluginSpecific& { return static_cast<CHalcynEx&>(slot).getSpecific(); },
         5, "PELLIX", "Quenvar:Brimvale:Halcyn", "Software\\Quenvar\\Brimvale\\Halcyn", "Halcyn"},
        {[] { return std::unique_ptr<CQuenvarInstrument>(new CVantorEx()); },
         [](CQuenvarInstrument& slot) -> const PluginSpecific& { return static_cast<CVantorEx&>(slot).getSpecific(); },
         4, "VANTOR", "Quenvar:Brimvale:Vantor", "Software\\Quenvar\\Brimvale\\Vantor", "Vantor"},
    };
    // The slots are kept until the end, so the second one is checked while the first is still
    // alive, and their identities must hold side by side.
    std::vector<std::unique_ptr<CQuenvarInstrument>> slots;
    for (const Case& c : cases)
    {
        slots.push_back(c.make());
        CQuenvarInstrument& slot = *slots.back();
        const PluginSpecific& s = c.specific(slot);
        EXPECT_EQ(s.mRootName, c.root);
        // The chunk name is the same for both slots, also for VANTOR; the root, the registry key
        // and the folder are what tell their stores apart.
        EXPECT_EQ(s.getFirstChunkName(), "PELLIX");
        EXPECT_EQ(s.getSavePath(), std::string(":") + c.root + ":save");
        EXPECT_EQ(s.mWindowsRegistry, c.registryKey);
        EXPECT_EQ(s.mMacFileCreator, 0x5170656C);  // 'Qpel'
        EXPECT_EQ(s.mMacFileTypeBank, 0x4D70656C); // 'Mpel'
        EXPECT_EQ(s.mMacFileTypeOther, 0);
        EXPECT_EQ(s.mExportExtension, ".pellixbank");
        EXPECT_EQ(s.mFileTypeFilter, "Pellix Preset File (*.pellixbank)|*.pellixbank||");
        EXPECT_EQ(s.mFolderBaseIdentifier, 0x61737570);  // 'asup'

        EXPECT_EQ(slot.getInstrumentId(), c.id);
        EXPECT_EQ(slot.getInstrumentName(), c.name);
        EXPECT_EQ(slot.loadPlugin(), 0);
        EXPECT_EQ(slot.getNumParameters(), 156);
        // The constant has its top bit set and does not fit a positive int, so the expected value
        // is the negative number with the same bits, -2147450625.
        EXPECT_EQ(slot.getPerfParCapability(3), static_cast<int>(0x800080FFu));
        EXPECT_EQ(slot.getPerfParCapability(5), -1);  // the engine's own answer
        // The engine keeps its store below its own root.
        EXPECT_TRUE(testing_support::TempFolders::exists(folders.data() + "/Quenvar/Brimvale/" + c.folder +
                                                         "/save/controlMidi"))
            << c.folder;
    }
}

TEST_F(BuiltInSlot, MappingsAndForcedParameters)
{
    CVantorEx vantor;
    CHalcynEx halcyn;
    // The position is the macro and the value its engine parameter, with -1 for none. Macro 4, for
    // example, is free on instrument 4 but drives engine parameter 104 on instrument 5, which
    // later tests use.
    const int vantorMapping[17] = {106, 22, 23, 52, -1, -1, -1, -1, -1, 98, 101, 42, 43, 45, 49, 104, 103};
    const int halcynMapping[17] = {106, 17, 19, 51, 104, -1, -1, -1, -1, 98, 101, 28, 29, 30, 31, 104, 103};
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ(vantor.getMapping(i), vantorMapping[i]) << i;
        EXPECT_EQ(halcyn.getMapping(i), halcynMapping[i]) << i;
    }
    ASSERT_EQ(vantor.loadPlugin(), 0);
    ASSERT_EQ(halcyn.loadPlugin(), 0);
    for (CQuenvarInstrument* slot : {static_cast<CQuenvarInstrument*>(&vantor), static_cast<CQuenvarInstrument*>(&halcyn)})
    {
        // Macros 9 and 10 start at 98 and 101 on both slots, so both changes are visible before
        // forceParameters runs.
        slot->associateParameter(9, 130);
        slot->associateParameter(10, -1);
        slot->forceParameters();
    }
    // forceParameters puts 98 and 101 back on instrument 4, while instrument 5 keeps what the
    // associations set, 130 and -1.
    EXPECT_EQ(vantor.getMapping(9), 98);
    EXPECT_EQ(vantor.getMapping(10), 101);
    EXPECT_EQ(halcyn.getMapping(9), 130);
    EXPECT_EQ(halcyn.getMapping(10), -1);
}

TEST_F(BuiltInSlot, ChangesAbove107FromOtherThreadsReachTheEngineOnTheMessageThreadInOrder)
{
    CRecordedSlot<CHalcynEx> slot(engine);
    // Macro 5 has no engine parameter by default. Tying it to 130 puts it above the limit of 107,
    // so its changes from other threads take the hand-over path.
    slot.associateParameter(5, 130);
    onOtherThread([&] {
        slot.setParameter(4, 0.4f);  // LFO Amnt: engine parameter 104, at once
        for (const float v : {0.1f, 0.2f, 0.3f})
            slot.setParameter(5, v);
    });
    const auto direct = engine.callsOf(104);
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_FALSE(direct[0].onMessageThread);
    EXPECT_TRUE(engine.callsOf(130).empty());  // not before the message thread runs

    // The hand-over happens while the message loop runs, so the test waits for the third change
    // before it checks order and thread.
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return engine.callsOf(130).size() >= 3; }));
    const auto handedOver = engine.callsOf(130);
    EXPECT_EQ(valuesOf(handedOver), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    for (const auto& call : handedOver)
        EXPECT_TRUE(call.onMessageThread);
    EXPECT_EQ(slot.getParameter(5), 0.3f);
}

TEST_F(BuiltInSlot, ChangesOnTheMessageThreadReachTheEngineAtOnceAfterEarlierOnes)
{
    CRecordedSlot<CHalcynEx> slot(engine);
    slot.associateParameter(5, 130);
    onOtherThread([&] { slot.setParameter(5, 0.1f); });
    // This change goes straight to the engine, but the waiting 0.1 has to be delivered first.
    // Otherwise it would arrive later and overwrite the newer 0.9.
    slot.setParameter(5, 0.9f);
    EXPECT_EQ(valuesOf(engine.callsOf(130)), (std::vector<float>{0.1f, 0.9f}));
    // Neither the message loop nor a direct delivery may bring 0.1 a second time, so the recorded
    // list has to stay the same.
    testing_support::deliverPendingMessages();
    slot.deliverHandedOverChanges();
    EXPECT_EQ(valuesOf(engine.callsOf(130)), (std::vector<float>{0.1f, 0.9f}));
}

TEST_F(BuiltInSlot, TheRealEngineTakesChangesAsEachSlotPromises)
{
    CHalcynEx halcyn;
    CVantorEx vantor;
    ASSERT_EQ(halcyn.loadPlugin(), 0);
    ASSERT_EQ(vantor.loadPlugin(), 0);
    // The parameters 130 and 107 lie on either side of the limit, with 107 itself still on the
    // direct side.
    halcyn.associateParameter(5, 130);
    halcyn.associateParameter(6, 107);
    vantor.associateParameter(5, 130);

    // Message thread: at once on both.
    halcyn.setParameter(5, 0.25f);
    EXPECT_EQ(halcyn.getParameter(5), 0.25f);

    // Another thread: 107 and below at once on instrument 5, everything at once on 4.
    onOtherThread([&] {
        halcyn.setParameter(6, 0.625f);
        halcyn.setParameter(5, 0.75f);
        vantor.setParameter(5, 0.75f);
    });
    EXPECT_EQ(halcyn.getParameter(6), 0.625f);
    EXPECT_EQ(vantor.getParameter(5), 0.75f);
    // The 0.75 is still waiting for the message thread, so the engine shows the earlier 0.25 until
    // the loop below runs.
    EXPECT_EQ(halcyn.getParameter(5), 0.25f);
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return halcyn.getParameter(5) == 0.75f; }));
}

TEST_F(BuiltInSlot, RenderThreadChangesAllocateNothing)
{
    if (!testing_support::allocationCountingEnabled())
        GTEST_SKIP() << "allocations are not counted in this build";
    CHalcynEx slot;
    ASSERT_EQ(slot.loadPlugin(), 0);
    slot.associateParameter(5, 130);
    // Starting at 1 makes the check fail if the thread never stores its count.
    std::size_t allocations = 1;
    onOtherThread([&] {
        // The scope opens inside the thread, so what it costs to start the thread is not counted.
        testing_support::AllocationScope scope;
        // The message thread is blocked in the join and takes nothing out meanwhile, so the 2001
        // changes to macro 5 overfill the ring, and that case must not allocate either.
        for (int i = 0; i <= 2000; ++i)  // more than the ring holds
        {
            slot.setParameter(5, static_cast<float>(i % 101) / 100.0f);
            slot.setParameter(4, static_cast<float>(i % 7) / 7.0f);  // engine parameter 104, at once
        }
        allocations = scope.count();
    });
    EXPECT_EQ(allocations, 0u);
    // The remainder is 81, since 19 times 101 is 1919, so the value to wait for is 0.81, the last
    // one set in the loop.
    const float last = static_cast<float>(2000 % 101) / 100.0f;
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return slot.getParameter(5) == last; }));
}

TEST_F(BuiltInSlot, DestroyingTheSlotDropsChangesNotYetHandedOver)
{
    // The slot is held by pointer so that the test can destroy it while the engine lives on to
    // record any late change.
    auto slot = std::make_unique<CRecordedSlot<CHalcynEx> >(engine);
    slot->associateParameter(5, 130);
    onOtherThread([&] {
        for (const float v : {0.1f, 0.2f})
            slot->setParameter(5, v);
    });
    slot.reset();
    testing_support::deliverPendingMessages();
    // The condition is never true, so the loop runs for its full time of five hand-over intervals,
    // long enough for a delivery still scheduled after the slot's end to show up.
    testing_support::runMessageLoopUntil([] { return false; }, 5 * CHalcynEx::kHandOverIntervalMs);
    EXPECT_TRUE(engine.callsOf(130).empty());
}

} // namespace
