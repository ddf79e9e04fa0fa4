// The hand-over between instrument slots that a preset switch prepares on the
// message thread and the render thread carries out: the slot that may be heard
// fades out in one block (kFadeOut), then the incoming slot fades in in the next
// (kFadeIn), then the hand-over is idle again.
//
// The whole state is one atomic word: a generation number, the step, the slot
// fading out and the incoming slot (instrument ids 0..6, kNoSlot for none). The
// message thread publishes a new switch with a new generation; the render thread
// moves a step on only when the word still holds the switch it carried out, so a
// switch published meanwhile is never erased. Neither side locks or waits.
#pragma once

#include <atomic>
#include <cstdint>

class CSlotHandOver
{
public:
    static constexpr int kNoSlot = -1;

    enum class EStep : std::uint8_t
    {
        kIdle = 0,
        kFadeOut = 1,
        kFadeIn = 2,
    };

    struct State
    {
        std::uint32_t generation = 0;
        EStep step = EStep::kIdle;
        int fadingOut = kNoSlot;
        int incoming = kNoSlot;
    };

    // Message thread. Publishes a switch to `incoming` (0..6). The slot that fades
    // out is the one that may be heard: `current` when idle, the slot still to fade
    // out of an unfinished switch, or the slot about to fade in (it may already be
    // rendering its fade-in block). Answers the new generation.
    std::uint32_t publish(int current, int incoming)
    {
        std::uint64_t word = mWord.load(std::memory_order_acquire);
        for (;;)
        {
            const State s = unpack(word);
            State next;
            next.generation = s.generation + 1;
            next.step = EStep::kFadeOut;
            next.incoming = incoming;
            switch (s.step)
            {
            case EStep::kIdle: next.fadingOut = current; break;
            case EStep::kFadeOut: next.fadingOut = s.fadingOut; break;
            case EStep::kFadeIn: next.fadingOut = s.incoming; break;
            }
            if (mWord.compare_exchange_weak(word, pack(next), std::memory_order_acq_rel, std::memory_order_acquire))
                return next.generation;
        }
    }

    // Any thread: the state as it is now.
    State state() const { return unpack(mWord.load(std::memory_order_acquire)); }

    bool isPending() const { return state().step != EStep::kIdle; }

    // Whether `slot` is the slot fading out or the incoming slot of a pending switch.
    bool involves(int slot) const
    {
        const State s = state();
        return s.step != EStep::kIdle && (s.fadingOut == slot || s.incoming == slot);
    }

    // Render thread, after the fade-out block of `done`: the fade-in comes next,
    // unless another switch was published meanwhile.
    void fadedOut(const State& done)
    {
        State next = done;
        next.step = EStep::kFadeIn;
        next.fadingOut = kNoSlot;
        advance(done, next);
    }

    // Render thread, after the fade-in block of `done`.
    void fadedIn(const State& done)
    {
        State next;
        next.generation = done.generation;
        advance(done, next);
    }

private:
    static std::uint64_t pack(const State& s)
    {
        return (static_cast<std::uint64_t>(s.generation) << 32) | (static_cast<std::uint64_t>(s.step) << 16)
             | (static_cast<std::uint64_t>(static_cast<std::uint8_t>(s.fadingOut + 1)) << 8)
             | static_cast<std::uint64_t>(static_cast<std::uint8_t>(s.incoming + 1));
    }

    static State unpack(std::uint64_t word)
    {
        State s;
        s.generation = static_cast<std::uint32_t>(word >> 32);
        s.step = static_cast<EStep>((word >> 16) & 0xFF);
        s.fadingOut = static_cast<int>((word >> 8) & 0xFF) - 1;
        s.incoming = static_cast<int>(word & 0xFF) - 1;
        return s;
    }

    void advance(const State& from, const State& to)
    {
        std::uint64_t expected = pack(from);
        mWord.compare_exchange_strong(expected, pack(to), std::memory_order_acq_rel, std::memory_order_acquire);
    }

    std::atomic<std::uint64_t> mWord{0};
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the hand-over needs a lock-free word");
};
