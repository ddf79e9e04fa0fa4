// A real framework message loop for tests.
//
// Linking lumvane_test_juce (an object library, so it is always linked in)
// installs one gtest environment per test program: the framework is initialised on the main
// thread (which becomes the message thread) before the first test and shut
// down after the last one. Tests then pump the loop with the functions below.
// Nothing here needs a display; tests that open windows are marked DISPLAY (run
// under xvfb-run), and the environment prepares that bare X server so that the
// framework's windows survive on it (see JuceTestEnvironment.cpp).
#pragma once

#include <functional>

namespace testing_support {

// Runs the message loop until `done` answers true or `timeoutMs` has passed;
// true when `done` answered true.
bool runMessageLoopUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Delivers every message posted before the call: posts a marker message and
// runs the loop until it arrives (the queue is first in, first out).
void deliverPendingMessages();

} // namespace testing_support
