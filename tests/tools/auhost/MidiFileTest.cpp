// Standard MIDI Files read by the host's own parser: what a well-formed file
// plays, and a clear refusal for every damaged one.
#include "SmfBuilder.h"
#include "tools/auhost/MidiFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace smf_builder;

// The fields are wide ints, so a failed comparison prints numbers rather than characters. A
// message with a single data byte is expected with data2 at 0.
struct Played
{
    double seconds;
    int status, data1, data2;
};

// The size is passed separately because the file text holds NUL bytes, which would end a C string
// early.
bool parse(const std::string& file, std::vector<ScriptEvent>& events, std::string& error)
{
    return parseMidiFile(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), events, error);
}

// A refused file is reported with the parser's own reason but does not stop the helper, since a
// gtest ASSERT cannot be used in a function that returns a value. Callers then compare whatever
// events were stored.
std::vector<Played> played(const std::string& file)
{
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_TRUE(parse(file, events, error)) << error;
    std::vector<Played> out;
    for (const ScriptEvent& e : events)
    {
        // The player's script has other kinds of event too; a MIDI file may produce only this one,
        // and the three bytes read below rely on it.
        EXPECT_EQ(e.kind, ScriptEvent::kMidi);
        out.push_back({e.seconds, e.bytes[0], e.bytes[1], e.bytes[2]});
    }
    return out;
}

void expectPlayed(const std::vector<Played>& actual, const std::vector<Played>& expected)
{
    // Stops here on a length mismatch, so the loop cannot index past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        // Times come from divisions such as 1000 * 0.25 / 96 that a double cannot hold exactly,
        // hence a tolerance instead of equality.
        EXPECT_NEAR(actual[i].seconds, expected[i].seconds, 1e-12) << "event " << i;
        EXPECT_EQ(actual[i].status, expected[i].status) << "event " << i;
        EXPECT_EQ(actual[i].data1, expected[i].data1) << "event " << i;
        EXPECT_EQ(actual[i].data2, expected[i].data2) << "event " << i;
    }
}

TEST(MidiFile, FormatZeroPlaysChannelMessagesAndSkipsTheRest)
{
    // 96 ticks per quarter note; 500,000 us per quarter until the tempo doubles at tick 192.
    const std::string events =
        event(0, {0x90, 60, 100}) + event(48, {62, 90})                   // running status
        + event(0, {0xF0, 0x03, 0x43, 0x12, 0xF7})                       // SysEx, skipped
        + event(48, {0xC1, 5}) + event(0, {0xD1, 33})                    // one data byte each
        + event(0, {0xF7, 0x02, 0xF3, 0x01})                             // an escape, skipped
        + event(0, {0xFF, 0x01, 0x04, 't', 'e', 'x', 't'})               // a text meta event
        + tempo(96, 250000) + event(96, {0xE2, 0x00, 0x40})              // after the tempo change
        + event(0, {0xA3, 61, 7}) + event(24, {0xB4, 64, 127}) + event(0, {65, 0})
        + event(1000, {0x80, 60, 0});
    // Tick 96 falls at 0.5 s and the tempo change at tick 192 at 1.0 s. From there a quarter lasts
    // 0.25 s, so 96 ticks more give 1.25 s and another 24 give 1.3125 s. Skipped events still add
    // their delta to the clock, and the pair {65, 0} takes its status 0xB4 from the message before
    // it.
    expectPlayed(played(header(0, 1, 96) + track(events)),
                 {{0.0, 0x90, 60, 100}, {0.25, 0x90, 62, 90}, {0.5, 0xC1, 5, 0}, {0.5, 0xD1, 33, 0},
                  {1.25, 0xE2, 0x00, 0x40}, {1.25, 0xA3, 61, 7}, {1.3125, 0xB4, 64, 127}, {1.3125, 0xB4, 65, 0},
                  {1.3125 + 1000 * 0.25 / 96, 0x80, 60, 0}});
}

TEST(MidiFile, FormatOneSharesOneTempoMapAcrossTracks)
{
    // One second per quarter of 480 ticks, then half a second from tick 480 on. The notes are in
    // another track: tick 240 gives 0.5 s, and tick 720 gives 1.0 + 240 * 0.5 / 480 = 1.25 s.
    const std::string tempoTrack = tempo(0, 1000000) + tempo(480, 500000);
    const std::string notes = event(240, {0x91, 64, 80}) + event(480, {0x81, 64, 0});
    std::string longHeader = header(1, 2, 480);
    // Byte 7 is the lowest byte of the big-endian length that follows the four letters "MThd";
    // raising it to 8 covers the two bytes appended next.
    longHeader[7] = 8; // a header chunk longer than six bytes
    longHeader += bytes({0x00, 0x00});
    // The unknown chunk does not count as one of the two announced tracks. The note placed behind
    // the end-of-track event and the bytes behind the last track must not produce events.
    const std::string file = longHeader + track(tempoTrack) + chunk("XFIH", "alien")
                             + chunk("MTrk", notes + kEndOfTrack + bytes({0x00, 0x90, 1, 1})) // after its end
                             + "trailing bytes";
    expectPlayed(played(file), {{0.5, 0x91, 64, 80}, {1.25, 0x81, 64, 0}});
}

struct Damaged
{
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char* name;
    std::string file;
    std::string message;
};

// gtest finds this overload by the argument's type and prints the case's name instead of a dump of
// the struct's bytes.
void PrintTo(const Damaged& d, std::ostream* os) { *os << d.name; }

class MidiFileDamaged : public ::testing::TestWithParam<Damaged> {};

TEST_P(MidiFileDamaged, IsRefusedWithAClearReason)
{
    // Starts with one element, so the size check at the end notices both a list that was cleared
    // and one that received events before the damage was found.
    std::vector<ScriptEvent> events(1);
    std::string error;
    EXPECT_FALSE(parse(GetParam().file, events, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_NE(error.find("(at byte "), std::string::npos) << error;
    EXPECT_EQ(events.size(), 1u) << "no event of a refused file";
}

const std::string kNote = event(0, {0x90, 60, 100});
const std::string kGood = header(0, 1, 96) + track(kNote);

// Offset 18 is the first track's length field: 8 bytes of chunk header, 6 of header data and the 4
// letters "MTrk". This holds only for a file whose header chunk has the usual six bytes.
std::string withTrackLength(std::string file, std::uint32_t length)
{
    std::string bytes;
    putBig(bytes, length, 4);
    return file.replace(18, 4, bytes);
}

// Each case breaks one rule, so the expected text shows which check refused it. With two bytes cut
// off, kGood's track length of 8 points past the file; mended to 6 it fits, and the cut shows only
// inside the end-of-track event. The SysEx length 0x8F 0x7F means 15 * 128 + 127 = 2047 bytes. In
// FiveByteDelta the first four bytes all have the top bit set, which asks for a fifth.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiFileDamaged,
    ::testing::Values(
        Damaged{"Empty", "", "not a Standard MIDI File"},
        Damaged{"OtherFile", "RIFF\x10\0\0\0WAVEfmt ", "not a Standard MIDI File"},
        Damaged{"ShortHeader", chunk("MThd", bytes({0, 0, 0, 1, 0})) + track(kNote), "header is too short"},
        Damaged{"CutInTheHeader", kGood.substr(0, 12), "ends inside its header"},
        Damaged{"FormatTwo", header(2, 1, 96) + track(kNote), "format 2"},
        Damaged{"FormatFive", header(5, 1, 96) + track(kNote), "unknown format 5"},
        Damaged{"FormatZeroWithTwoTracks", header(0, 2, 96) + track(kNote) + track(kNote), "format 0 with 2 tracks"},
        Damaged{"NoTracks", header(1, 0, 96), "format 1 with 0 tracks"},
        Damaged{"SmpteDivision", header(0, 1, 0xE728) + track(kNote), "SMPTE time division is not supported"},
        Damaged{"DivisionZero", header(0, 1, 0) + track(kNote), "division of 0"},
        Damaged{"MissingLastBytes", kGood.substr(0, kGood.size() - 2), "past the end of the file"},
        Damaged{"MissingLastBytesLengthMended", withTrackLength(kGood.substr(0, kGood.size() - 2), 6),
                "track 1 of 1 ends inside"},
        Damaged{"NoEndOfTrack", header(0, 1, 96) + chunk("MTrk", kNote), "has no end-of-track event"},
        Damaged{"TrackLengthPastTheEnd", withTrackLength(kGood, 1000), "1000 bytes long, past the end of the file"},
        Damaged{"FewerTracksThanAnnounced", header(1, 3, 96) + track(kNote) + track(kNote), "ends before track 3 of 3"},
        Damaged{"CutInAChunkHeader", header(1, 2, 96) + track(kNote) + "MTr", "inside the chunk header of track 2"},
        Damaged{"EscapeRunningPastItsTrack", header(0, 1, 96) + track(event(0, {0xF7, 0x7F, 1, 2})),
                "length runs past the end of the track"},
        Damaged{"SysExRunningPastItsTrack", header(0, 1, 96) + track(event(0, {0xF0, 0x8F, 0x7F})),
                "length runs past the end of the track"},
        Damaged{"MetaRunningPastItsTrack", header(0, 1, 96) + track(event(0, {0xFF, 0x01, 0x40, 'x'})),
                "length runs past the end of the track"},
        Damaged{"FiveByteDelta", header(0, 1, 96) + track(bytes({0x81, 0x82, 0x83, 0x84, 0x05, 0x90, 1, 1})),
                "longer than four bytes"},
        Damaged{"DataWithoutStatus", header(0, 1, 96) + track(event(0, {60, 100})), "data byte without a status"},
        Damaged{"RunningStatusAfterAMetaEvent",
                header(0, 1, 96) + track(kNote + event(0, {0xFF, 0x01, 0x00}) + event(0, {61, 100})),
                "data byte without a status"},
        Damaged{"DataByteAbove127", header(0, 1, 96) + track(event(0, {0x90, 60, 0xC0})), "data byte above 127 (0xC0)"},
        Damaged{"RealTimeStatus", header(0, 1, 96) + track(event(0, {0xF8})), "status 0xF8"},
        Damaged{"CommonStatus", header(0, 1, 96) + track(event(0, {0xF2, 1, 2})), "status 0xF2"},
        Damaged{"ShortTempo", header(0, 1, 96) + track(event(0, {0xFF, 0x51, 0x02, 1, 2})), "set-tempo event of 2 bytes"},
        Damaged{"TempoZero", header(0, 1, 96) + track(tempo(0, 0)), "tempo of 0"},
        Damaged{"CutInAChannelMessage", header(0, 1, 96) + chunk("MTrk", bytes({0x00, 0x90, 60})),
                "ends inside a channel message"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MidiFile, EveryTruncationIsRefused)
{
    // A cut inside a track contradicts its chunk length, and a cut between the tracks contradicts
    // the two announced, so no shorter prefix is a complete file.
    const std::string file = header(1, 2, 480) + track(tempo(0, 600000) + event(0, {0xF0, 0x02, 0x7E, 0xF7}))
                             + track(kNote + event(200, {0x80, 60, 0}) + event(0, {0xFF, 0x03, 0x02, 'a', 'b'}));
    for (std::size_t size = 0; size < file.size(); ++size)
    {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(parse(file.substr(0, size), events, error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
    // The uncut file must parse, which shows that the refusals above come from the cuts. Its two
    // events are the note's on and off; tempo, SysEx and the track's text event yield none.
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_TRUE(parse(file, events, error)) << error;
    EXPECT_EQ(events.size(), 2u);
}

} // namespace
