// The host driving the probe component end to end: as a command-line tool in
// processes of its own, and in this process through its library.
#include "HostTestSupport.h"
#include "SliceCounts.h"
#include "FolderNames.h"
#include "SmfBuilder.h"
#include "tools/auhost/AuHost.h"
#include "tools/auhost/HostView.h"
#include "tools/auhost/probe/ProbeReport.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace host_test;
using testing_support::TempFolders;

// Drives one probe component, whose path the build supplies, in two ways. The HostTool tests
// compose a shell command line, run it in a process of its own and judge the exit code, the
// captured output and the files left behind. The HostInProcess tests load, open and normally
// initialise the unit through CAuHost, render into vectors and then ask the probe itself what it
// received. HostState builds on the latter to edit the saved class-info dictionary between a save
// and a restore.
const std::string kProbe = PROBE_PATH;

// ---- the command-line host ------------------------------------------------------

class HostTool : public testing_support::TempFoldersTest
{
protected:
    // `before` holds shell commands that take effect for the host process, such as a change of
    // folder or a file size limit.
    HostRun host(const std::string& arguments, const std::string& before = "")
    {
        return runHost(folders, arguments, before);
    }
    std::string path(const std::string& name) const { return folders.root() + "/" + name; }
    // Single quotes keep spaces and shell characters in the path literal; a name with a single
    // quote in it would break the command.
    std::string quoted(const std::string& name) const { return "'" + path(name) + "'"; }

    // What the test put in its temporary folder.
    std::set<std::string> names() const { return host_test::folderNames(folders.root(), {"config", "data", "stdout.txt", "stderr.txt"}); }
};

TEST_F(HostTool, DiscoveryShowsWhatTheUnitPublishes)
{
    const HostRun run = host("'" + kProbe + "' info list");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const auto out = lines(run.out);
    for (const char* expected : {"version 0x00020500", "channel-configurations 1", "channels in=0 out=2", "views 1",
                                 "view type=auvw subtype=Brim manufacturer=Quen flags=0 mask=0", "parameters 4"})
        EXPECT_GE(lineIndex(out, expected), 0) << expected << "\n" << run.out;
    // The position in this array is the parameter id.
    const char* names[] = {"Level", "Tone", "Mod", "Suspend"};
    for (int id = 0; id < 4; ++id)
        EXPECT_GE(lineIndex(out, "param " + std::to_string(id) + " name=\"" + names[id] + "\" cfname=\"" + names[id]
                                     + "\" min=0 max=1 default=0 flags=0xE8000000", true), 0)
            << names[id] << "\n" << run.out;
}

// The unit publishes only 0 inputs with 2 outputs, so one channel fits no configuration. This
// message is looked for in standard output, unlike the parameter errors below.
TEST_F(HostTool, OneChannelOutputIsRefusedAtInitialisation)
{
    const HostRun run = host("--channels 1 '" + kProbe + "' info");
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(contains(run.out, "Initialize failed: -10868")) << run.out;
}

// The ids run from 0 to 3, so 4 is the first invalid one. 4294967295 is the largest 32-bit value:
// it would become -1 in a signed comparison and 0 after adding one. Both pass the command's own
// parsing and are refused with a status.
TEST_F(HostTool, ParameterIdsBeyondTheListAreInvalid)
{
    for (const std::string& command : {std::string("get 4"), std::string("set 4 0.5"), std::string("get 4294967295")})
    {
        const HostRun run = host("'" + kProbe + "' " + command);
        EXPECT_EQ(run.code, 1) << command;
        EXPECT_TRUE(contains(run.err, "failed: -10878")) << command << ": " << run.err;
    }
}

TEST_F(HostTool, NoteScriptRendersToAWaveFile)
{
    const std::string wav = path("notes.wav");
    const HostRun run = host("'" + kProbe + "' render '" + wav + "' 1.0 --script '0.1 on 69 127; 0.2 cc 1 64; 0.5 off 69'");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // One second at 44100 frames a second; the three script entries are all counted, the
    // controller included.
    EXPECT_TRUE(contains(run.out, "rendered " + wav + " frames=44100 events=3")) << run.out;
    // Controller 1 moves "Mod" from the render thread; the host hears of it.
    EXPECT_TRUE(contains(run.out, "notify param-change 2 0.503937")) << run.out;

    const Wav w = readWav(wav);
    ASSERT_EQ(w.rate, 44100);
    ASSERT_EQ(w.channels, 2);
    ASSERT_EQ(w.left.size(), 44100u);
    // The note starts at 0.1 s, which is frame 4410, so the first 4000 frames must be silent.
    EXPECT_LT(peak(std::vector<float>(w.left.begin(), w.left.begin() + 4000)), 1e-6);
    EXPECT_GT(rms(w.left, 6000, 20000), 0.05);
    // The note ends at 0.5 s, frame 22050. Starting at 26000 leaves the sound 3950 frames, about
    // 90 ms, to die away.
    EXPECT_LT(peak(std::vector<float>(w.left.begin() + 26000, w.left.end())), 1e-6);
    EXPECT_EQ(w.left, w.right);
}

TEST_F(HostTool, MidiFileRendersItsNotes)
{
    const std::string mid = path("tune.mid");
    // 0.25 s and 0.5 s at 120 beats per minute and 96 ticks per quarter note.
    using namespace smf_builder;
    // The second delta counts from the first event, so the note-off lies at tick 96 and not at 48.
    folders.writeFile("tune.mid", header(0, 1, 96) + track(event(48, {0x90, 64, 100}) + event(48, {0x80, 64, 0})));
    const std::string wav = path("tune.wav");
    const HostRun run = host("'" + kProbe + "' render '" + wav + "' 1.0 --midi-file '" + mid + "'");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const Wav w = readWav(wav);
    // The note sounds from frame 11025 to 22050. The three windows keep clear of both edges:
    // before it, inside it, and after a release of up to 2950 frames.
    EXPECT_LT(rms(w.left, 0, 10000), 1e-6);
    EXPECT_GT(rms(w.left, 12000, 21000), 0.05);
    EXPECT_LT(rms(w.left, 25000, 44100), 1e-6);
}

TEST_F(HostTool, StateSavedInOneProcessIsRestoredInAnother)
{
    const std::string state = path("probe.state");
    // Commands run from left to right in one process, so both values are set before the save.
    const HostRun save = host("'" + kProbe + "' set 0 0.25 set 1 0.75 save '" + state + "'");
    ASSERT_EQ(save.code, 0) << save.out << save.err;
    EXPECT_FALSE(TempFolders::exists(state + ".tmp"));

    const HostRun restore = host("'" + kProbe + "' restore '" + state + "' get 0 get 1 get 3");
    ASSERT_EQ(restore.code, 0) << restore.out << restore.err;
    const auto out = lines(restore.out);
    EXPECT_GE(lineIndex(out, "value 0 0.250000"), 0) << restore.out;
    EXPECT_GE(lineIndex(out, "value 1 0.750000"), 0) << restore.out;
    // Parameter 3 was not set before saving and must come back at its default.
    EXPECT_GE(lineIndex(out, "value 3 0.000000"), 0) << restore.out;

    // A damaged file is refused and the unit keeps what it had.
    std::string bytes = TempFolders::readFile(state);
    // Half of the real file keeps a valid beginning, so looking at the first bytes alone would not
    // reveal the damage.
    bytes.resize(bytes.size() / 2);
    folders.writeFile("damaged.state", bytes);
    const HostRun damaged = host("'" + kProbe + "' set 0 0.5 restore '" + path("damaged.state") + "'");
    EXPECT_EQ(damaged.code, 1);
    EXPECT_TRUE(contains(damaged.err, "is not a saved state")) << damaged.err;
}

TEST_F(HostTool, SaveReplacesOnlyARegularFileAndFollowsNoLink)
{
    folders.writeFile("victim", "untouched");
    // A link waiting where a predictable temporary file would go.
    ASSERT_EQ(symlink(path("victim").c_str(), path("state.tmp").c_str()), 0);
    const HostRun save = host("'" + kProbe + "' set 0 0.25 save " + quoted("state"));
    ASSERT_EQ(save.code, 0) << save.out << save.err;
    EXPECT_EQ(TempFolders::readFile(path("victim")), "untouched");
    struct stat status{};
    ASSERT_EQ(lstat(path("state").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // The saved file begins with these four bytes.
    EXPECT_EQ(TempFolders::readFile(path("state")).substr(0, 4), "LVPL");
    EXPECT_EQ(names(), (std::set<std::string>{"victim", "state.tmp", "state"}));

    // Targets that are not regular files stay as they are.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(path("folder").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/null", path("device").c_str()), 0);
    ASSERT_EQ(symlink(path("victim").c_str(), path("link").c_str()), 0);
    // The last entry leads to a regular file and is refused all the same: the kind of the link
    // counts, not that of its target.
    for (const std::string target : {"fifo", "folder", "device", "link"})
    {
        struct stat before{};
        ASSERT_EQ(lstat(path(target).c_str(), &before), 0);
        const HostRun run = host("'" + kProbe + "' save " + quoted(target));
        EXPECT_EQ(run.code, 1) << target << ": " << run.out << run.err;
        EXPECT_TRUE(contains(run.err, "will not replace " + path(target) + ": it is a")) << run.err;
        struct stat after{};
        ASSERT_EQ(lstat(path(target).c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << target;
        // An equal inode number shows that the entry was left in place and not deleted and made
        // again with the same type.
        EXPECT_EQ(after.st_ino, before.st_ino) << target;
    }
    EXPECT_EQ(TempFolders::readFile(path("victim")), "untouched");

    // A write that fails (no room for any byte, not even for the host's
    // messages) keeps the old file.
    const std::string old = TempFolders::readFile(path("state"));
    // With a file size limit of zero, writing to a regular file fails. The ignored signal stays
    // ignored in the started host, so it sees a failed write and can exit with 1 instead of being
    // killed. Its messages are lost too, which is why only the exit code and the files are
    // checked.
    const HostRun full = host("'" + kProbe + "' set 0 0.75 save " + quoted("state"), "trap '' XFSZ; ulimit -f 0");
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(TempFolders::readFile(path("state")), old);
    EXPECT_EQ(names(), (std::set<std::string>{"victim", "state.tmp", "state", "fifo", "folder", "device", "link"}));
}

// Opening a FIFO normally waits for the other end, and none comes here, so a host that opened one
// before looking at its type would hang this test. The cases put a FIFO in each role: component,
// state, script, MIDI file and output.
TEST_F(HostTool, PathsThatAreNotRegularFilesAreRefusedWithoutWaiting)
{
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(path("folder").c_str(), 0700), 0);
    const std::string probe = "'" + kProbe + "' ";
    const struct
    {
        std::string arguments;
        std::string message;
    } cases[] = {
        {quoted("fifo") + " info", "cannot load " + path("fifo") + ": it is a FIFO, not a regular file"},
        {quoted("folder") + " info", "cannot load " + path("folder") + ": it is a folder, not a regular file"},
        {probe + "restore " + quoted("fifo"), "cannot read " + path("fifo") + ": it is a FIFO"},
        {probe + "render " + quoted("out.wav") + " 0.1 --script-file " + quoted("fifo"), "cannot read " + path("fifo")},
        {probe + "render " + quoted("out.wav") + " 0.1 --midi-file " + quoted("fifo"), "cannot read " + path("fifo")},
        {probe + "render " + quoted("fifo") + " 0.1", "will not replace " + path("fifo")},
        {probe + "restore /dev/zero", "cannot read /dev/zero: it is a device"},
    };
    for (const auto& c : cases)
    {
        const HostRun run = host(c.arguments);
        EXPECT_EQ(run.code, 1) << c.arguments << "\n" << run.out << run.err;
        EXPECT_TRUE(contains(run.err, c.message)) << c.arguments << "\n" << run.err;
    }
}

TEST_F(HostTool, ComponentsAreCheckedBeforeTheyAreLoaded)
{
    const std::string whole = TempFolders::readFile(kProbe);
    // Makes sure the cuts below really remove something and that half the file is far longer than
    // its header.
    ASSERT_GT(whole.size(), 100000u);
    folders.writeFile("half.so", whole.substr(0, whole.size() / 2));
    // Section headers commonly sit at the end of an ELF file, so this small cut may leave
    // everything the loader maps intact; the length must still be noticed.
    folders.writeFile("tail-cut.so", whole.substr(0, whole.size() - 10));
    // 64 bytes is the size of a 64-bit ELF header: the header is whole, but what it points to is
    // absent.
    folders.writeFile("header-only.so", whole.substr(0, 64));
    folders.writeFile("text.so", "not a library at all\n");
    for (const std::string name : {"half.so", "tail-cut.so", "header-only.so"})
    {
        const HostRun run = host(quoted(name) + " info");
        EXPECT_EQ(run.code, 1) << name << ": " << run.out << run.err;
        // The text stops at the bracket because the details after it differ from cut to cut.
        EXPECT_TRUE(contains(run.err, "cannot load " + path(name) + ": it is truncated (")) << run.err;
    }
    const HostRun text = host(quoted("text.so") + " info");
    EXPECT_EQ(text.code, 1);
    EXPECT_TRUE(contains(text.err, "it is not an ELF shared library")) << text.err;

    // A bare name is a file in the current folder, not a name the loader searches for.
    folders.writeFile("P.so", whole);
    ASSERT_EQ(chmod(path("P.so").c_str(), 0755), 0);
    // The folder is changed first, so that "P.so" without a slash can only be found there.
    const HostRun bare = host("P.so info", "cd '" + folders.root() + "'");
    EXPECT_EQ(bare.code, 0) << bare.out << bare.err;
    EXPECT_GE(lineIndex(lines(bare.out), "version 0x00020500"), 0) << bare.out;
    // The system loader would find this name in its own search path. The error shows "./" put in
    // front, which keeps the lookup to the current folder.
    const HostRun absent = host("libc.so.6 info", "cd '" + folders.root() + "'");
    EXPECT_EQ(absent.code, 1);
    EXPECT_TRUE(contains(absent.err, "cannot load ./libc.so.6: No such file or directory")) << absent.err;
}

TEST_F(HostTool, DamagedMidiFilesAreRefusedPlainly)
{
    using namespace smf_builder;
    const std::string note = event(0, {0x90, 60, 100}) + event(96, {0x80, 60, 0});
    const std::string good = header(0, 1, 96) + track(note);
    std::string longTrack = good;
    // The header chunk takes bytes 0 to 13, "MTrk" 14 to 17 and the big-endian length 18 to 21.
    // Changing its lowest byte claims 127 bytes where the two events and the end marker take only
    // about a dozen.
    longTrack[21] = 0x7F; // the track's length runs past the end of the file
    // "cut.mid" keeps its stated track length but loses three bytes. The escape claims 0x7F = 127
    // bytes and has one. In the division 0xE250 the top bit selects SMPTE time: 0xE2 is -30 as a
    // signed byte, for 30 frames a second, and 0x50 is 80 ticks a frame.
    const struct
    {
        const char* name;
        std::string file;
        std::string message;
    } cases[] = {
        {"cut.mid", good.substr(0, good.size() - 3), "past the end of the file"},
        {"no-end.mid", header(0, 1, 96) + chunk("MTrk", note), "track 1 of 1 has no end-of-track event"},
        {"long-track.mid", longTrack, "past the end of the file"},
        {"escape.mid", header(0, 1, 96) + track(event(0, {0xF7, 0x7F, 0x01})), "runs past the end of the track"},
        {"smpte.mid", header(0, 1, 0xE250) + track(note), "SMPTE time division is not supported"},
    };
    for (const auto& c : cases)
    {
        folders.writeFile(c.name, c.file);
        const HostRun run = host("'" + kProbe + "' render " + quoted("out.wav") + " 0.5 --midi-file " + quoted(c.name));
        EXPECT_EQ(run.code, 1) << c.name << ": " << run.out << run.err;
        EXPECT_TRUE(contains(run.err, "auhost: cannot read MIDI file " + path(c.name) + ": ")) << run.err;
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
        // The MIDI file must be read and accepted before the output is created, so a refusal
        // leaves no empty WAV behind.
        EXPECT_FALSE(TempFolders::exists(path("out.wav"))) << c.name;
    }
    // An escape within its track is skipped.
    folders.writeFile("escape-ok.mid", header(0, 1, 96) + track(event(0, {0xF7, 0x02, 0xF3, 0x01}) + note));
    const HostRun ok = host("'" + kProbe + "' render " + quoted("out.wav") + " 0.5 --midi-file " + quoted("escape-ok.mid"));
    EXPECT_EQ(ok.code, 0) << ok.out << ok.err;
    // Only the note-on and note-off count, not the escape. The note-off at tick 96 falls at 0.5 s,
    // exactly the end of the render, and is still counted.
    EXPECT_TRUE(contains(ok.out, "events=2")) << ok.out;
}

TEST_F(HostTool, NumbersOutOfRangeAreRefused)
{
    const std::string probe = "'" + kProbe + "' ";
    // Ends in a space so that each case can append its seconds and options.
    const std::string render = probe + "render " + quoted("out.wav") + " ";
    // Options ahead of the component end with code 2, a command's own arguments with code 1. Some
    // values catch a particular mistake: nan fails every comparison, so a test for "too small or
    // too large" would let it through; 18446744073709551617 is 2^64 + 1 and would wrap to a valid
    // 1; hex 100 is 256, one more than a byte holds; "4/4x" has text after a valid number.
    const struct
    {
        std::string arguments;
        int code;
        std::string message;
    } cases[] = {
        {render + "1e300", 1, "render needs OUT.wav and SECONDS from 0 to 3600"},
        {render + "3600.5", 1, "SECONDS from 0 to 3600"},
        {render + "nan", 1, "SECONDS from 0 to 3600"},
        {render + "-1", 1, "SECONDS from 0 to 3600"},
        {render + "0.1 --script '1e300 on 60'", 1, "times run from 0 to 3600 seconds"},
        {render + "0.1 --script '0 tempo 0.001'", 1, "tempo takes 1 to 999 beats per minute"},
        {render + "0.1 --script '0 set 0 1e300'", 1, "script entry 1"},
        {render + "0.1 --script '0 sig 99999999999/4'", 1, "script entry 1"},
        {probe + "play 1e9", 1, "play needs SECONDS from 0 to 3600"},
        {probe + "view 4000", 1, "view needs SECONDS from 0 to 3600"},
        {probe + "pump -1", 1, "pump needs MILLISECONDS"},
        {probe + "pump 99999999999", 1, "pump needs MILLISECONDS"},
        {probe + "set 0 1e300", 1, "set needs a value"},
        {probe + "get -1", 1, "get needs a parameter id"},
        {probe + "midi 90 3C 100", 1, "midi needs three hex bytes"},
        {probe + "play 0.1 --midi-port 99999999999999", 1, "--midi-port takes a port number"},
        {"--tempo 0.001 " + probe + "info", 2, "--tempo takes 1 to 999 beats per minute"},
        {"--tempo 1000 " + probe + "info", 2, "--tempo takes 1 to 999"},
        {"--rate 1e300 " + probe + "info", 2, "--rate takes 1000 to 384000"},
        {"--frames -1 " + probe + "info", 2, "--frames takes 1 to 16384"},
        {"--frames 18446744073709551617 " + probe + "info", 2, "--frames takes 1 to 16384"},
        {"--channels 0 " + probe + "info", 2, "--channels takes 1 to 8"},
        {"--timesig 4/0 " + probe + "info", 2, "--timesig takes N/D"},
        {"--timesig 99999999999/4 " + probe + "info", 2, "--timesig takes N/D"},
        {"--timesig 4/4x " + probe + "info", 2, "--timesig takes N/D"},
        {"--smpte -1 " + probe + "info", 2, "--smpte takes a type number"},
    };
    for (const auto& c : cases)
    {
        const HostRun run = host(c.arguments);
        EXPECT_EQ(run.code, c.code) << c.arguments << "\n" << run.out << run.err;
        EXPECT_TRUE(contains(run.err, c.message)) << c.arguments << "\n" << run.err;
    }
    // The bounds themselves are taken.
    const HostRun slow = host("--tempo 1 --timesig 64/64 " + render + "0.05 --script '0.05 tempo 999'");
    // Covers both ends of the tempo range, the signature 64/64 and a script entry at the very end
    // of the render.
    EXPECT_EQ(slow.code, 0) << slow.out << slow.err;
}

// Either outcome passes, since the machine may or may not have a sound card. A missing device is
// not an error: the exit code stays 0 and the `info` command after it still runs.
TEST_F(HostTool, LivePlaySaysPlainlyWhenThereIsNoSoundCard)
{
    const HostRun run = host("'" + kProbe + "' play 0.2 --script '0 on 60 100' info");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "no audio output device: live play is not available here")
                || contains(run.out, "playing live"))
        << run.out;
    EXPECT_TRUE(contains(run.out, "version 0x00020500")); // the run goes on
}

TEST_F(HostTool, ViewOpenedTwiceReplacesItsEditorAndShowsIt)
{
    // Without a display the view cannot open, so the test is skipped rather than failed.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    const std::string shot = path("view.png");
    // A drag along the level slider, from its left end to its right end.
    const HostRun run = host("'" + kProbe + "' view 0.3 --twice --drag 95 82 330 82 --screenshot '" + shot + "' get 0");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const auto out = lines(run.out);

    const int created1 = lineIndex(out, "probe editor 1 created");
    const int createUi = lineIndex(out, "Create UI 0.000000 0.000000 ");
    const int bounds = lineIndex(out, "Set Bounds 0 0 360 200");
    const int force = lineIndex(out, "Create ui, force repaint ! ");
    const int forced = lineIndex(out, "repaint forced ! ");
    const int deleted1 = lineIndex(out, "probe editor 1 deleted");
    const int created2 = lineIndex(out, "probe editor 2 created");
    const int deleted2 = lineIndex(out, "probe editor 2 deleted");
    // An absent line has a negative index, so checking the first index and a strict rise from
    // there proves that all five lines are present and in order.
    EXPECT_TRUE(created1 >= 0 && created1 < createUi && createUi < bounds && bounds < force && force < forced) << run.out;
    // The first editor must be gone before the second one is created; the two never exist side by
    // side.
    EXPECT_TRUE(forced < deleted1 && deleted1 < created2 && created2 < deleted2) << run.out;
    EXPECT_GE(lineIndex(out, "view pane 360 200"), 0) << run.out;
    EXPECT_FALSE(contains(run.err, "JUCE Assertion failure")) << run.err;

    // The drag is a gesture on "Level": the view's listener and the event
    // listeners hear of it, and the value reaches the unit.
    const int viewDown = lineIndex(out, "notify view-mouse-down 0");
    const int begin = lineIndex(out, "notify gesture-begin 0");
    const int change = lineIndex(out, "notify param-change 0", true);
    const int end = lineIndex(out, "notify gesture-end 0");
    const int viewUp = lineIndex(out, "notify view-mouse-up 0");
    // The gesture must enclose the value change and follow the view's mouse-down. The view's
    // mouse-up only has to arrive, as its order against the gesture's end is left open.
    EXPECT_TRUE(viewDown >= 0 && begin > viewDown && change > begin && end > change && viewUp >= 0) << run.out;
    // The drag ends at the slider's right end, so the value read after the view is the maximum.
    EXPECT_GE(lineIndex(out, "value 0 1.000000"), 0) << run.out;

    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(readPng(shot, width, height, rgb));
    EXPECT_EQ(width, 360);
    EXPECT_EQ(height, 200);
    std::set<unsigned> colours;
    // Each pixel takes three bytes and is packed into one number, for example 255, 128, 0 into
    // 0xFF8000, so that the set counts distinct colours. A blank picture would give just one.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        colours.insert((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
    EXPECT_GT(colours.size(), 50u) << "the editor did not paint";
    // The title is drawn in light text on the dark top of the gradient.
    EXPECT_GT(countBrighter(rgb, width, 20, 18, 180, 44, 600), 100);
    // An all-white picture would pass the count of bright pixels above; a dark pixel near the
    // corner rules that out.
    EXPECT_LT(brightness(rgb, width, 5, 5), 300);
}

TEST_F(HostTool, ViewThatOutlivesItsUnitLetsGoFirst)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    const HostRun run = host("'" + kProbe + "' view 0.1 --close-unit-first");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // The editor must be deleted even though its unit was closed first, and the process must still
    // end normally.
    EXPECT_GE(lineIndex(lines(run.out), "probe editor 1 deleted"), 0) << run.out;
    EXPECT_FALSE(contains(run.err, "JUCE Assertion failure")) << run.err;
}

// ---- the host in this process ----------------------------------------------------

class HostInProcess : public ::testing::Test
{
protected:
    // Loads the component, opens the unit, looks up the probe's inspection function and
    // initialises, in that order. Passing false for `initialise` leaves the unit open but not
    // ready to render. A fatal check leaves only this helper, so the calling test carries on after
    // a failure. A second call replaces the host, so the old one should be closed first.
    void open(const HostSettings& settings = HostSettings(), bool initialise = true)
    {
        host = std::make_unique<CAuHost>(settings);
        std::string error;
        ASSERT_TRUE(host->load(kProbe, error)) << error;
        // Set before open, so that notifications sent while the unit opens are collected too.
        host->setNotificationSink([this](const std::string& line) { notifications.push_back(line); });
        ASSERT_EQ(host->open(error), noErr) << error;
        // symbol gives an untyped address, so the compiler cannot check this signature against the
        // probe's; the two must be changed together.
        inspect = reinterpret_cast<int (*)(void*, LumvaneProbeReport*)>(host->symbol("LumvaneProbeInspect"));
        ASSERT_NE(inspect, nullptr);
        if (initialise)
        {
            ASSERT_EQ(host->initialize(), noErr);
        }
    }

    // Closes the host while `notifications` still exists: members are destroyed in reverse order,
    // which would take the list away before the host whose sink writes to it. `host` is null if a
    // test never opened it, and a test that closed it itself gets a second close here.
    void TearDown() override
    {
        if (host != nullptr)
            host->close();
    }

    // Asks the unit for its processor's address through property 64000 and hands that to the
    // probe's function, which fills the report. Needs open() first. If a call fails, the failure
    // is recorded and fields not filled in stay zero.
    LumvaneProbeReport report()
    {
        void* processor = nullptr;
        UInt32 size = sizeof processor;
        LumvaneProbeReport r{};
        EXPECT_EQ(AudioUnitGetProperty(host->unit(), 64000, kAudioUnitScope_Global, 0, &processor, &size), noErr);
        EXPECT_EQ(inspect(processor, &r), 0);
        return r;
    }

    // Parses the script into a request and returns the host's status unchecked, so that tests can
    // expect a refusal as well as success. `buffers` is the number of output buffers the host
    // offers.
    OSStatus render(double seconds, const std::string& script, std::vector<float>& left, std::vector<float>& right,
                    UInt32 buffers = 2)
    {
        CAuHost::RenderRequest request;
        request.seconds = seconds;
        request.buffers = buffers;
        std::string error;
        EXPECT_TRUE(parseScript(script, request.events, error)) << error;
        return host->render(request, left, right);
    }

    std::unique_ptr<CAuHost> host;
    // Points into the loaded component, so it is renewed by each open() and must not be called
    // once that component is unloaded.
    int (*inspect)(void*, LumvaneProbeReport*) = nullptr;
    std::vector<std::string> notifications;
};

TEST_F(HostInProcess, RenderAllocatesNothingAndTakesOnlyTheCallbackLock)
{
    open();
    CAuHost::RenderRequest request;
    request.seconds = 3.0;
    std::string error;
    ASSERT_TRUE(parseScript("0 on 60 100; 0.3 on 64 90; 0.5 cc 1 20; 0.9 cc 1 90; 1.0 set 1 0.5; 1.2 off 60; "
                            "1.5 bend 9000; 2 off 64; 2.2 on 67 80; 2.6 midi B0 7B 00",
                            request.events, error)) << error;
    CSliceCounts counts;
    // The hook counts into `counts`, which therefore has to outlive the render.
    request.sliceHook = counts.hook();
    std::vector<float> left, right;
    ASSERT_EQ(host->render(request, left, right), noErr);
    // Proves that the hook ran often enough; without slices, clean counts would say nothing. The
    // peak check after it shows that notes really sounded meanwhile.
    ASSERT_GT(counts.slices, 200u);
    EXPECT_GT(peak(left), 0.05);
    EXPECT_RENDER_THREAD_WAS_CLEAN(counts);
    // The script has ten entries, and "set" is the one that does not travel as MIDI.
    EXPECT_EQ(report().midiEventsReceived, 9); // every event but the automation
}

TEST_F(HostInProcess, MidiBeforeInitialisationIsDropped)
{
    open(HostSettings(), false);
    // The send reports success although the note is lost: before initialisation it is neither
    // refused nor kept for later.
    ASSERT_EQ(host->sendMidi(0x90, 60, 100), noErr);
    ASSERT_EQ(host->initialize(), noErr);
    std::vector<float> left, right;
    ASSERT_EQ(render(0.2, "", left, right), noErr);
    EXPECT_EQ(peak(left), 0.0);
    EXPECT_EQ(report().midiEventsReceived, 0);

    ASSERT_EQ(render(0.2, "0 on 60 100", left, right), noErr);
    EXPECT_GT(peak(left), 0.05);
    // One note, not two: the early one did not turn up late either.
    EXPECT_EQ(report().notesReceived, 1);
}

TEST_F(HostInProcess, SuspendedProcessorRendersZerosWithoutBeingCalled)
{
    open();
    ASSERT_EQ(host->setParameter(3, 1.0f), noErr); // the probe suspends itself
    // Read after the suspension, so the count must stay exactly the same until the processor is
    // resumed.
    const auto blocksBefore = report().blocksRendered;
    std::vector<float> left, right;
    ASSERT_EQ(render(0.3, "0 on 60 127", left, right), noErr);
    EXPECT_EQ(peak(left), 0.0);
    EXPECT_EQ(peak(right), 0.0);
    // Silence alone could come from a processor that was called and wrote zeros; the unchanged
    // count shows that it was not called.
    EXPECT_EQ(report().blocksRendered, blocksBefore);

    // Resuming needs no new initialisation: the next render sounds again.
    ASSERT_EQ(host->setParameter(3, 0.0f), noErr);
    ASSERT_EQ(render(0.3, "0 on 60 127", left, right), noErr);
    EXPECT_GT(peak(left), 0.05);
}

TEST_F(HostInProcess, PositionComesFromTheHostCallbacks)
{
    HostSettings settings;
    settings.tempo = 132.0;
    settings.numerator = 3;
    settings.denominator = 4;
    // 441 frames are 10 ms at 44100 frames a second, so the tempo change at 0.5 s falls exactly on
    // the start of a slice.
    settings.framesPerSlice = 441;
    open(settings);
    std::vector<float> left, right;
    ASSERT_EQ(render(1.0, "0.5 tempo 66", left, right), noErr); // 100 slices, the last starts at 0.99 s
    // The report describes the latest block, so the expected values are those at the start of the
    // last slice.
    LumvaneProbeReport r = report();
    EXPECT_EQ(r.positionAnswered, 1);
    EXPECT_DOUBLE_EQ(r.bpm, 66.0);
    EXPECT_EQ(r.timeSigNumerator, 3);
    EXPECT_EQ(r.timeSigDenominator, 4);
    EXPECT_EQ(r.isPlaying, 1);
    // 0.5 s at 132 gives 1.1 beats and 0.49 s at 66 gives 0.539, together 1.639. That is less than
    // the three beats of a bar, so the bar start stays at 0.
    const double beat = 0.5 * 132.0 / 60.0 + 0.49 * 66.0 / 60.0;
    EXPECT_NEAR(r.ppqPosition, beat, 1e-6);
    EXPECT_DOUBLE_EQ(r.ppqPositionOfLastBarStart, 0.0);
    EXPECT_NEAR(r.timeInSeconds, 0.99, 1e-9);

    ASSERT_EQ(render(1.0, "0 stop", left, right), noErr);
    r = report();
    EXPECT_EQ(r.isPlaying, 0);
    // The second render continues from the end of the first, at 1.0 s; had the transport kept
    // running, its last slice would start at 1.99 s.
    EXPECT_NEAR(r.timeInSeconds, 1.0, 1e-9); // the time line stops with the transport
    EXPECT_DOUBLE_EQ(r.ppqPositionOfLastBarStart, 0.0);
}

// The query still succeeds when the host offers no callbacks; only the values are zero, so a
// caller cannot take success alone as a sign of a real position.
TEST_F(HostInProcess, WithoutHostCallbacksThePositionIsStillAnsweredEmpty)
{
    HostSettings settings;
    settings.hostCallbacks = false;
    open(settings);
    std::vector<float> left, right;
    ASSERT_EQ(render(0.1, "", left, right), noErr);
    const LumvaneProbeReport r = report();
    EXPECT_EQ(r.positionAnswered, 1);
    EXPECT_EQ(r.bpm, 0.0);
    EXPECT_EQ(r.ppqPosition, 0.0);
    EXPECT_EQ(r.timeSigNumerator, 0);
    EXPECT_EQ(r.timeSigDenominator, 0);
    EXPECT_EQ(r.isPlaying, 0);
}

TEST_F(HostInProcess, SmpteTypesBecomeFrameRateCodes)
{
    // Pairs of host type and expected code. The numbering differs from 2 on, so the type cannot
    // simply be passed through, and types beyond 5 all give 99.
    const std::pair<UInt32, int> table[] = {{0, 0}, {1, 1}, {2, 5}, {3, 3}, {4, 2}, {5, 4}, {6, 99}, {40, 99}};
    for (const auto& [type, code] : table)
    {
        HostSettings settings;
        settings.smpteType = type;
        open(settings);
        std::vector<float> left, right;
        ASSERT_EQ(render(0.02, "", left, right), noErr);
        EXPECT_EQ(report().frameRate, code) << "SMPTE type " << type;
        // Closed here because the next round's open() replaces the host with a new one.
        host->close();
    }
}

TEST_F(HostInProcess, OneHostBufferStillGivesTheProcessorTwoChannels)
{
    open();
    std::vector<float> left, right;
    ASSERT_EQ(render(0.2, "0 on 72 120", left, right, 1), noErr);
    const LumvaneProbeReport r = report();
    // The processor still gets two channels when the host offers one buffer, and the report marks
    // them as aliased.
    EXPECT_EQ(r.lastOutputChannels, 2);
    EXPECT_EQ(r.lastChannelsAliased, 1);
    EXPECT_GT(peak(left), 0.05);

    // One and two buffers are accepted; these are the nearest counts on either side.
    for (UInt32 buffers : {0u, 3u})
        EXPECT_EQ(render(0.02, "", left, right, buffers), kAudioUnitErr_FormatNotSupported) << buffers;
}

TEST_F(HostInProcess, PrivatePropertiesCarryWholePointers)
{
    open();
    for (AudioUnitPropertyID id : {64000u, 64001u})
    {
        UInt32 size = 0;
        // Starts as true, so a call that leaves it untouched fails the check below.
        Boolean writable = true;
        ASSERT_EQ(AudioUnitGetPropertyInfo(host->unit(), id, kAudioUnitScope_Global, 0, &size, &writable), noErr);
        EXPECT_EQ(size, sizeof(void*));
        EXPECT_FALSE(writable);
        std::uint32_t truncated = 0;
        size = sizeof truncated;
        // Four bytes cannot hold a pointer on a 64-bit system. The unit must refuse the short
        // buffer, because half an address would look like a usable value.
        EXPECT_EQ(AudioUnitGetProperty(host->unit(), id, kAudioUnitScope_Global, 0, &truncated, &size), paramErr);
        void* pointer = nullptr;
        EXPECT_EQ(AudioUnitSetProperty(host->unit(), id, kAudioUnitScope_Global, 0, &pointer, sizeof pointer),
                  kAudioUnitErr_PropertyNotWritable);
    }
    // The one prepare comes from the single initialisation in open(); a wrong pointer would hardly
    // give this count.
    EXPECT_EQ(report().prepareCount, 1); // property 64000 leads to the probe itself
}

// The class-info entry "jucePluginState": what the unit stores and what it accepts.
class HostState : public HostInProcess
{
protected:
    // The caller owns the returned dictionary and must release it. The cast lets tests change
    // entries in place, so it depends on the unit handing out a mutable dictionary.
    CFMutableDictionaryRef savedState()
    {
        CFPropertyListRef state = nullptr;
        UInt32 size = sizeof state;
        EXPECT_EQ(AudioUnitGetProperty(host->unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size), noErr);
        return const_cast<CFMutableDictionaryRef>(state);
    }

    // The property's value is the reference itself, hence its address and the size of a pointer.
    // The caller keeps its reference and still has to release it.
    OSStatus restore(CFPropertyListRef state)
    {
        return AudioUnitSetProperty(host->unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state);
    }

    // Starts at -1, outside the range of 0 to 1, so a read that stores nothing cannot pass for a
    // real value.
    float value(AudioUnitParameterID id)
    {
        Float32 v = -1;
        EXPECT_EQ(host->getParameter(id, v), noErr);
        return v;
    }
};

TEST_F(HostState, TheProcessorsStateTravelsUnderItsKey)
{
    open();
    ASSERT_EQ(host->setParameter(1, 0.625f), noErr);
    CFMutableDictionaryRef state = savedState();
    // A value fetched with Get still belongs to the dictionary, so it is not released here and
    // must not be used after `state` is.
    CFTypeRef chunk = CFDictionaryGetValue(state, CFSTR("jucePluginState"));
    ASSERT_EQ(CFGetTypeID(chunk), CFDataGetTypeID());
    EXPECT_EQ(CFDataGetLength(chunk), 20);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(chunk)), 4), "PRB1");

    // Moves the parameter away from the saved value, so that only the restore can bring 0.625
    // back.
    ASSERT_EQ(host->setParameter(1, 0.0f), noErr);
    ASSERT_EQ(restore(state), noErr);
    EXPECT_FLOAT_EQ(value(1), 0.625f);
    CFRelease(state);
}

TEST_F(HostState, AnEntryThatIsNotDataIsIgnored)
{
    open();
    ASSERT_EQ(host->setParameter(1, 0.625f), noErr);
    CFMutableDictionaryRef state = savedState();
    // The dictionary holds 0.625 and the unit now 0.125, so a value of 0.125 after each restore
    // shows that nothing was applied.
    ASSERT_EQ(host->setParameter(1, 0.125f), noErr);

    CFStringRef text = CFStringCreateWithCString("PRB1 but a string");
    const std::int32_t number = 20;
    CFNumberRef count = CFNumberCreate(kCFNumberSInt32Type, &number);
    CFDataRef empty = CFDataCreate(nullptr, 0);
    CFMutableDictionaryRef nested = CFDictionaryCreateMutable();
    for (CFTypeRef impostor : {CFTypeRef(text), CFTypeRef(count), CFTypeRef(empty), CFTypeRef(nested)})
    {
        CFDictionarySetValue(state, CFSTR("jucePluginState"), impostor);
        // Ignoring the entry is not an error: the restore as a whole still succeeds, as it does
        // further down with the key removed.
        EXPECT_EQ(restore(state), noErr);
        EXPECT_FLOAT_EQ(value(1), 0.125f);
    }
    CFDictionaryRemoveValue(state, CFSTR("jucePluginState"));
    EXPECT_EQ(restore(state), noErr);
    EXPECT_FLOAT_EQ(value(1), 0.125f);
    // Each object made by a Create call, and the saved state, needs exactly one release.
    for (CFTypeRef o : {CFTypeRef(state), CFTypeRef(text), CFTypeRef(count), CFTypeRef(empty), CFTypeRef(nested)})
        CFRelease(o);
}

TEST_F(HostState, AStateOfAnotherUnitIsRefusedBeforeTheProcessorSeesIt)
{
    open();
    ASSERT_EQ(host->setParameter(1, 0.625f), noErr);
    CFMutableDictionaryRef state = savedState();
    ASSERT_EQ(host->setParameter(1, 0.125f), noErr);
    const std::int32_t otherType = static_cast<std::int32_t>(kFourCC("aufx"));
    CFNumberRef type = CFNumberCreate(kCFNumberSInt32Type, &otherType);
    // Only the type entry is changed. The processor's own data with 0.625 stays valid, so the
    // 0.125 found afterwards shows that the refusal came before that data was applied.
    CFDictionarySetValue(state, CFSTR("type"), type);
    EXPECT_EQ(restore(state), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_FLOAT_EQ(value(1), 0.125f);
    CFRelease(type);
    CFRelease(state);
}

} // namespace
