// The host's simulated keyboard options. The whole exchange with the player is
// read from the host's output lines in tests/tools/auhost/PlayerComponentTest.cpp.
#include "common/TempFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

using testing_support::TempFolders;

struct HostRun
{
    // Stays -1 when the run did not exit normally, so it cannot be mistaken for a real exit
    // status.
    int code = -1;
    std::vector<std::string> lines;
    std::string err;
};

// The line goes through a shell, so callers must quote the paths inside `arguments` themselves.
// Each run overwrites out.txt and err.txt, so runs may share a folder only one after another.
HostRun runHost(const TempFolders& folders, const std::string& arguments)
{
    const std::string out = folders.root() + "/out.txt";
    const std::string err = folders.root() + "/err.txt";
    const int status = std::system(("'" AUHOST_PATH "' " + arguments + " >'" + out + "' 2>'" + err + "'").c_str());
    HostRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream text(TempFolders::readFile(out));
    // getline yields no extra empty line after a final newline, so lines.back() is the last line
    // printed.
    for (std::string line; std::getline(text, line);)
        run.lines.push_back(line);
    run.err = TempFolders::readFile(err);
    return run;
}

TEST(KeyboardHost, ItsOptionsAreChecked)
{
    TempFolders folders;
    for (const char* options : {"--keyboard 0", "--keyboard 17", "--keyboard-member 4", "--keyboard-latency x",
                                "--keyboard-octave 64", "--keyboard-octave -65"})
    {
        // Bad options end with status 2 and the usage text, while bad commands further down end
        // with status 1 and a message naming the command.
        const HostRun run = runHost(folders, std::string(options) + " '" PROBE_PATH "' info");
        EXPECT_EQ(run.code, 2) << options;
        EXPECT_NE(run.err.find("usage"), std::string::npos) << options;
    }
    const HostRun quiet = runHost(folders, "--keyboard 2 '" PROBE_PATH "' info");
    EXPECT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.lines.back(), "keyboard summary identity-requests=0 item-values=0 leds=0 octave-sets=0 channel-sets=0")
        << "a component that looks for no keyboard is told nothing";

    // The keyboard's controllers need the keyboard, and numbers in range.
    for (const char* commands : {"keyboard-cc 7 64", "--keyboard 2 '" PROBE_PATH "' keyboard-cc 128 0",
                                 "--keyboard 2 '" PROBE_PATH "' keyboard-cc 7"})
    {
        // rfind with position 0 tests for a prefix. Entries starting with "--" already contain the
        // component's path; the bare "keyboard-cc 7 64" gets it put in front, and so runs without
        // a keyboard.
        const std::string arguments = std::string(commands).rfind("--", 0) == 0 ? commands
                                                                                : "'" PROBE_PATH "' " + std::string(commands);
        const HostRun run = runHost(folders, arguments);
        EXPECT_EQ(run.code, 1) << commands;
        EXPECT_NE(run.err.find("keyboard-cc"), std::string::npos) << commands << ": " << run.err;
    }
}

} // namespace
