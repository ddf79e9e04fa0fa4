// The host's simulated keyboard end to end: the project's host runs a
// component with the mapper inside, hands it its own MIDI outputs, and brings
// the keyboard's answers back in the MIDI of each slice. The whole exchange
// is read from the host's output lines.
#include "KeyboardTestSupport.h"

#include "common/TempFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

using namespace keyboard_test;
using testing_support::TempFolders;

struct HostRun
{
    int code = -1;
    std::vector<std::string> lines;
    std::string err;
};

HostRun runHost(const TempFolders& folders, const std::string& arguments)
{
    const std::string out = folders.root() + "/out.txt";
    const std::string err = folders.root() + "/err.txt";
    const int status = std::system(("'" AUHOST_PATH "' " + arguments + " >'" + out + "' 2>'" + err + "'").c_str());
    HostRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream text(TempFolders::readFile(out));
    for (std::string line; std::getline(text, line);)
        run.lines.push_back(line);
    run.err = TempFolders::readFile(err);
    return run;
}

// "F0 7E 7F 06 01 F7", as the host prints bytes.
std::string printed(const Bytes& b)
{
    std::string s = hex(b);
    s.pop_back();
    return s;
}

std::vector<std::string> withPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

TEST(KeyboardHost, TheWholeExchangeCanBeWatchedFromTheCommandLine)
{
    TempFolders folders;
    const HostRun run = runHost(folders, "--keyboard 3 '" KEYBOARD_PROBE_PATH "' render '" + folders.root()
                                         + "/out.wav' 4 set 17 1 pump 300");
    ASSERT_EQ(run.code, 0) << run.err;

    const std::vector<std::string> sent = withPrefix(run.lines, "midi-out ");
    const std::string request = printed(orv::identityRequest());
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "0 " + request);
    EXPECT_EQ(sent[1], "1 " + request);
    EXPECT_EQ(sent[2], "2 " + request);
    const std::vector<std::string> replies = withPrefix(run.lines, "keyboard-reply ");
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies[0], printed(orv::identityReply(0x10, 1, {1, 0, 0, 0})));

    // After the identity: the configuration request, the values of the
    // parameters with items, the octave request, the LEDs; then the switch.
    std::vector<std::string> expected{"2 " + printed(device(orv::kGroupControllerNumber, orv::kRequest, {0}))};
    const auto values = [&](const std::function<float(int)>& value) {
        expected.push_back("2 " + printed(device(orv::kGroupItemValue, orv::kSet, {48, int(value(0) * 127.0)})));
        for (int p = 1; p <= 14; ++p)
            expected.push_back("2 " + printed(device(orv::kGroupItemValue, orv::kSet, {p, int(value(p) * 127.0)})));
    };
    values([](int) { return 0.5f; });
    expected.push_back("2 " + printed(device(orv::kGroupOctaveShift, orv::kRequest, {})));
    for (int led = 99; led <= 106; ++led)
        expected.push_back("2 " + printed(device(orv::kGroupLedState, orv::kSet, {led, 0})));
    values([](int p) { return static_cast<float>(p) / 16.0f; });
    for (int led = 99; led <= 106; ++led) // the unit closing
        expected.push_back("2 " + printed(device(orv::kGroupLedState, orv::kSet, {led, 0})));
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 3, sent.end()), expected);
    EXPECT_EQ(run.lines.back(), "keyboard summary identity-requests=1 item-values=30 leds=16 octave-sets=0 channel-sets=0");
}

TEST(KeyboardHost, ItsOptionsAreChecked)
{
    TempFolders folders;
    for (const char* options : {"--keyboard 0", "--keyboard 17", "--keyboard-member 4", "--keyboard-latency x"})
    {
        const HostRun run = runHost(folders, std::string(options) + " '" PROBE_PATH "' info");
        EXPECT_EQ(run.code, 2) << options;
        EXPECT_NE(run.err.find("usage"), std::string::npos) << options;
    }
    const HostRun quiet = runHost(folders, "--keyboard 2 '" PROBE_PATH "' info");
    EXPECT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.lines.back(), "keyboard summary identity-requests=0 item-values=0 leds=0 octave-sets=0 channel-sets=0")
        << "a component that looks for no keyboard is told nothing";
}

} // namespace
