/*
 * Pins down the agreement between the host and its engines: what the host callback answers, how a
 * capability word unfolds into a list of choices, and what the engine interface does by default.
 * Callback tests go through one helper that varies only the opcode and the pointer. Tempo and
 * sample rate live in static time information that outlasts a test, so the tests that set a tempo
 * put it back to 0 at the end. Interface tests use a counting engine to see which adaptation
 * methods a call reaches.
 */
#include "Lumvane/contract/EngineHost.h"
#include "Lumvane/contract/IQuenvarPlugin.h"
#include "Lumvane/contract/PerfParamChoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Calls the host as an engine would, but with no effect instance, so the callback has to cope with
// a null first argument.
std::intptr_t ask(std::int32_t opcode, void* ptr = nullptr)
{
    return CEngineHost::callback(nullptr, opcode, 0, 0, ptr, 0.0f);
}

TEST(HostCallback, AnswersVersionIdAndUnknownOpcodes)
{
    EXPECT_EQ(ask(audioMasterVersion), 7);
    const std::intptr_t id = ask(audioMasterCurrentId);
    EXPECT_EQ(id, CEngineHost::kPlayerId);
    // The id packs four characters into one integer, the highest byte first. The mask keeps each
    // byte within 0 to 255, the range std::isprint accepts.
    for (int shift : {24, 16, 8, 0})
        EXPECT_TRUE(std::isprint(static_cast<int>((id >> shift) & 0xFF))) << "byte at " << shift;

    // The filled buffer shows whether an unknown opcode writes through the pointer it is given; it
    // must answer 0 and leave the memory alone.
    unsigned char untouched[32];
    std::memset(untouched, 0x7F, sizeof untouched);
    for (std::int32_t opcode : {-1, 0, 3, 6, 8, 33, 42, 99, 100000})
    {
        EXPECT_EQ(ask(opcode, untouched), 0) << "opcode " << opcode;
    }
    for (unsigned char byte : untouched)
        EXPECT_EQ(byte, 0x7F);
}

// NaN belongs in the list because it fails every ordered comparison: a check for tempo > 0 refuses
// it, whereas one that only rejects tempo <= 0 would let it through.
TEST(HostCallback, TimeInformationOnlyWithAPositiveTempo)
{
    struct Case { double tempo; bool answered; };
    const Case cases[] = {
        {0.0, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {-12.0, false},
        {120.0, true},
        {0.5, true},
    };
    for (const Case& c : cases)
    {
        CEngineHost::vstTimeInfo.flags = 0x7FFF; // stray flags must not survive
        CEngineHost::setEstimatedTempo(c.tempo);
        const std::intptr_t answer = ask(audioMasterGetTime);
        if (!c.answered)
        {
            EXPECT_EQ(answer, 0) << c.tempo;
            continue;
        }
        // The answer is the address of the shared structure itself, passed as an integer. The
        // assertion comes before the cast and the reads through it.
        ASSERT_EQ(answer, reinterpret_cast<std::intptr_t>(&CEngineHost::vstTimeInfo)) << c.tempo;
        const auto* info = reinterpret_cast<const VstTimeInfo*>(answer);
        EXPECT_EQ(info->tempo, c.tempo);
        // Equality is needed here: the stray value 0x7FFF already contains this bit, so testing
        // the bit alone would not show that the others were cleared.
        EXPECT_EQ(info->flags, 0x400);
    }
    CEngineHost::setEstimatedTempo(0.0);
}

TEST(HostCallback, SampleRateIsSharedThroughTheTimeInformation)
{
    CEngineHost::setSampleRate(48000.0f);
    // The time information is answered only with a positive tempo, so one must be set before the
    // sample rate can be seen.
    CEngineHost::setEstimatedTempo(90.0);
    const auto* info = reinterpret_cast<const VstTimeInfo*>(ask(audioMasterGetTime));
    ASSERT_NE(info, nullptr);
    // 48000 is exact as a float, so widening it to double changes nothing and plain equality
    // holds.
    EXPECT_EQ(info->sampleRate, 48000.0);
    EXPECT_EQ(info->ppqPos, 0.0);
    CEngineHost::setEstimatedTempo(0.0);
}

TEST(HostCallback, VendorStringIsFourteenCharactersAndOneNul)
{
    char text[32];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(ask(audioMasterGetVendorString, text), 0);
    EXPECT_STREQ(text, "QuenvarLumvane");
    // The 14 characters take indexes 0 to 13 and the terminator index 14, so index 15 must still
    // hold the fill character.
    EXPECT_EQ(text[15], '#');
    // A null buffer must be tolerated; the answer is 0 either way and does not tell whether text
    // was written.
    EXPECT_EQ(ask(audioMasterGetVendorString, nullptr), 0);
}

std::vector<std::string> names(int type, std::uint32_t word)
{
    std::vector<std::string> out;
    for (const perfparam::CChoice& c : perfparam::choices(type, word))
        out.push_back(c.name);
    return out;
}

// The value is a position in the list, the amount what that position stands for. In type 2, word 6
// has bits 1 and 2 set, so position 0 is Unison with amount 1, and adding bit 0 puts Mono in
// front. In type 3 the amount is the bit number plus one: 0x800080FF has bits 0 to 7, 15 and 31,
// which makes 10 choices ending in 16 and 32. In type 4 the amount is the bit number itself.
TEST(PerfCapability, DecodesTheDocumentedExamples)
{
    struct Case { int type; std::uint32_t word; std::size_t count; int value; int amount; const char* name; };
    const Case cases[] = {
        {1, 0xC00, 13, 5, 5, "5"},
        {1, 0xC01, 12, 5, 6, "6"},
        {1, 0x11801, 25, 0, perfparam::kLinearRange, "Linear"},
        {1, 0x11801, 25, 24, 24, "24"},
        {1, 0x3001, 48, 47, 48, "48"},
        {3, 0x800080FF, 10, 8, 16, "16"},
        {3, 0x800080FF, 10, 9, 32, "32"},
        {3, 0xFFFFFFFE, 31, 0, 2, "2"},
        {2, 6, 2, 0, 1, "Unison"},
        {2, 6, 2, 1, 2, "Poly"},
        {2, 7, 3, 0, 0, "Mono"},
        {4, 0x1FBBFC00, 17, 0, 10, "T/8"},
        {4, 0x1FBBFC00, 17, 16, 28, "T*8"},
        {4, 0x40000001, 2, 1, 30, "T*10"}, // bits 0 and 30
    };
    for (const Case& c : cases)
    {
        const auto list = perfparam::choices(c.type, c.word);
        SCOPED_TRACE(testing::Message() << "type " << c.type << " word 0x" << std::hex << c.word);
        EXPECT_EQ(list.size(), c.count);
        const perfparam::CChoice* choice = perfparam::choiceAt(list, c.value);
        // Stops the whole test before a null choice is read, so the cases after it do not run.
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->amount, c.amount);
        EXPECT_EQ(choice->name, c.name);
    }
}

TEST(PerfCapability, StepListsKeepBitOrder)
{
    EXPECT_EQ(names(4, 0x1FBBFC00),
              (std::vector<std::string>{"T/8", "T/7", "T/6", "T/5", "T/4", "T/3", "T/2.5", "T/2", "T", "T*1.5",
                                        "T*2", "T*3", "T*4", "T*5", "T*6", "T*7", "T*8"}));
    // Compared with the word above, bit 9 is added and bits 16 and 20 are gone: T/9 appears, T/2.5
    // and T*1.5 disappear, and the rest keep their order.
    EXPECT_EQ(names(4, 0x1FAAFE00),
              (std::vector<std::string>{"T/9", "T/8", "T/7", "T/6", "T/5", "T/4", "T/3", "T/2", "T", "T*2", "T*3",
                                        "T*4", "T*5", "T*6", "T*7", "T*8"}));
    EXPECT_EQ(names(4, 0x7FFFFFFF).size(), 31u);
    EXPECT_EQ(names(4, 0x7FFFFFFF).back(), "T*10");
    EXPECT_EQ(names(4, 0x80000000).size(), 0u); // bit 31 names no step
}

TEST(PerfCapability, ZeroOffersNothingAndTempoSyncIsASwitch)
{
    for (int type = 1; type <= 5; ++type)
        EXPECT_TRUE(perfparam::choices(type, 0).empty()) << type;
    EXPECT_FALSE(perfparam::offersTempoSync(0));
    EXPECT_TRUE(perfparam::offersTempoSync(0xFFFFFFFF));
    EXPECT_TRUE(perfparam::offersTempoSync(1));
    // Type 5 has no list even with every bit set; its word is only asked whether it is zero. Types
    // 0 and 6 lie outside the known range and give empty lists as well.
    EXPECT_TRUE(perfparam::choices(5, 0xFFFFFFFF).empty());
    EXPECT_TRUE(perfparam::choices(0, 7).empty());
    EXPECT_TRUE(perfparam::choices(6, 7).empty());

    const auto list = perfparam::choices(2, 6);
    // The list has positions 0 and 1, so the nearest position on either side must answer null.
    EXPECT_EQ(perfparam::choiceAt(list, -1), nullptr);
    EXPECT_EQ(perfparam::choiceAt(list, 2), nullptr);
}

// An engine that only counts its adaptations.
class CAdaptingEngine final : public IQuenvarPlugin
{
public:
    // The first two are the results to hand back, the other two count how often each method was
    // asked.
    int mw = 0, at = 0, mwCalls = 0, atCalls = 0;

    int adaptCurrentProgramMW() override { ++mwCalls; return mw; }
    int adaptCurrentProgramAT() override { ++atCalls; return at; }

    // The remaining overrides do nothing or answer zero, so a test sees no effect but the
    // counters.
    void protectedSynthInit(audioMasterCallback, void*) override {}
    long dispatch(long, long, long, void*, float) override { return 0; }
    void process(float**, float**, long) override {}
    void setSampleRate(float) override {}
    void setParameter(int, float) override {}
    float getParameter(int) override { return 0.0f; }
    int getNumParameters() override { return 0; }
    void getParameterName(int, char*) override {}
    void getParameterLongName(int, char*) override {}
    bool isBankFactory(int) override { return false; }
    int getNbBank() override { return 0; }
    int getNbSubbank(int) override { return 0; }
    int getNbPreset(int, int) override { return 0; }
    void getBankName(char*, int) override {}
    void getSubbankName(char*, int, int) override {}
    void getPresetName(char*, int, int, int) override {}
    void setPreset(int, int, int) override {}
    void getPolyphony(int&, bool&) override {}
};

// The engine overrides none of the methods called here, so the calls through the base reference
// run the interface's own bodies. Those without an expectation only have to return.
TEST(EngineInterface, DefaultBodies)
{
    CAdaptingEngine engine;
    IQuenvarPlugin& plugin = engine;
    EXPECT_EQ(plugin.getPerfParCapability(1), 0);
    EXPECT_EQ(plugin.getPerfParValue(3), 0);
    plugin.setPerfParValue(3, 4);
    EXPECT_EQ(plugin.isParameterPertinent(17), 1);
    plugin.setPresetByUid("U_1");
    plugin.open();
}

// A result counts only if its flag is set: with only the second flag and results 3 and 2, the
// answer is 2. With both flags both methods must run, even if the first already gives the larger
// number, and with neither the answer is 0.
TEST(EngineInterface, AdaptCurrentProgramAnswersTheLargerResult)
{
    struct Case { bool mw, at; int mwResult, atResult; int expected; int mwCalls, atCalls; };
    const Case cases[] = {
        {false, false, 3, 3, 0, 0, 0},
        {true, false, 3, 1, 3, 1, 0},
        {false, true, 3, 2, 2, 0, 1},
        {true, true, 1, 2, 2, 1, 1},
        {true, true, 3, 1, 3, 1, 1},
        {true, true, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        // A new engine for every case starts the call counters at 0.
        CAdaptingEngine engine;
        engine.mw = c.mwResult;
        engine.at = c.atResult;
        EXPECT_EQ(engine.adaptCurrentProgram(c.mw, c.at), c.expected);
        EXPECT_EQ(engine.mwCalls, c.mwCalls);
        EXPECT_EQ(engine.atCalls, c.atCalls);
    }
}

} // namespace
