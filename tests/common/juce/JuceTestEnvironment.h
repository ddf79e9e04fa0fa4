// A real framework message loop for tests.
//
// Linking lumvane_test_juce and including this header installs one gtest
// environment per test program: the framework is initialised on the main
// thread (which becomes the message thread) before the first test and shut
// down after the last one. Tests then pump the loop with the functions below.
// No window is opened, so no display is needed.
#pragma once

#include <functional>

namespace testing_support {

// Runs the message loop until `done` answers true or `timeoutMs` has passed;
// true when `done` answered true.
bool runMessageLoopUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Delivers every message posted before the call: posts a marker message and
// runs the loop until it arrives (the queue is first in, first out).
void deliverPendingMessages();

// Referenced from the header so that every program including it keeps the
// environment's object file.
extern const int kJuceTestEnvironmentInstalled;
[[maybe_unused]] static const int* const kJuceTestEnvironmentAnchor = &kJuceTestEnvironmentInstalled;

} // namespace testing_support
