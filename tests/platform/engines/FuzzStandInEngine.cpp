// Any bytes as a session with a stand-in engine: MIDI of every kind and timing,
// parameter, performance, preset and sample-rate changes between slices of any size.
// The output must stay finite.
#include "platform/engines/StandInEngine.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The first input byte picks an entry modulo 5, so byte 4 gives id 6. The modulo must match the
// length of this list.
constexpr int kIds[] = {0, 1, 2, 3, 6};

// Reading past the end yields zero bytes, so a step cut short by the end of the input still runs
// with defined values.
struct SReader
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;

    bool more() const { return position < size; }
    std::uint8_t byte() { return position < size ? data[position++] : 0; }
    // Gives -32768 to 32767. An exhausted input gives -32768, not 0.
    int integer() { return static_cast<int>(byte() | byte() << 8) - 32768; }
    // The four bytes become the float's bit pattern unfiltered, so infinities and NaN occur too:
    // 7F C0 00 00 is a NaN.
    float value()
    {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = bits << 8 | byte();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SReader in{data, size};
    const standin::SInstrumentTable* table = standin::instrumentTable(kIds[in.byte() % 5]);
    auto* engine = new standin::CStandInEngine(*table, nullptr);
    float left[64], right[64];
    float* outputs[2] = {left, right};
    // The cap bounds the time a long input can take.
    for (int step = 0; in.more() && step < 400; ++step)
    {
        switch (in.byte() % 8)
        {
        case 0:
        case 1:
        case 2:
        {
            VstMidiEvent event {};
            event.type = in.byte() % 4 == 0 ? 2 : kVstMidiType;
            event.byteSize = 24;
            // Mostly far outside a slice of at most 64 frames, and often negative.
            event.deltaFrames = in.integer();
            for (int i = 0; i < 3; ++i)
                event.midiData[i] = static_cast<char>(in.byte());
            VstEvents events {};
            // A count of 2 makes the engine meet the null second entry.
            events.numEvents = 1 + in.byte() % 2;
            events.events[0] = reinterpret_cast<VstEvent*>(&event);
            events.events[1] = nullptr;
            engine->dispatch(effProcessEvents, 0, 0, &events, 0.0f);
            break;
        }
        case 3:
            // The remainder keeps its sign, so indexes reach up to 7 past the table's count and
            // equally far below zero.
            engine->setParameter(in.integer() % (table->numParameters + 8), in.value());
            break;
        case 4:
            engine->setPerfParValue(in.byte() % 7, in.integer());
            break;
        case 5:
            engine->setPreset(in.byte() % 3, in.byte() % 3, in.byte() % 8);
            engine->adaptCurrentProgram(true, in.byte() % 2 == 0);
            break;
        case 6:
            engine->setSampleRate(in.value());
            break;
        default:
        {
            // 1 to 64 frames, never more than the buffers hold.
            const int frames = 1 + in.byte() % 64;
            engine->process(nullptr, outputs, frames);
            // Only the requested frames are checked, because the rest of the buffers may never
            // have been written.
            for (int i = 0; i < frames; ++i)
                if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                    __builtin_trap();
            break;
        }
        }
    }
    engine->dispatch(effClose, 0, 0, engine, 0.0f);
    return 0;
}
