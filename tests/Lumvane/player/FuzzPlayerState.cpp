// Any bytes as a host state handed to a started player with the stand-in
// engines and presets of five instruments (and one that has no slot): nothing
// crashes, and no file of the player or the engines changes. Two blocks are
// rendered after each input, so that a preset switch is handed over.
#include "Lumvane/Lumvane.h"
#include "Lumvane/presets/Encoder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Per file: its size and modification time, and its content when it is small
// (the engine bundles are not read again each time).
using Files = std::map<std::string, std::string>;

Files filesBelow(const fs::path& root)
{
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
        {
            std::ostringstream record;
            record << entry.file_size() << " " << entry.last_write_time().time_since_epoch().count() << "\n";
            if (entry.file_size() < (1u << 16))
            {
                std::ifstream in(entry.path(), std::ios::binary);
                record << in.rdbuf();
            }
            files[entry.path().string()] = record.str();
        }
    return files;
}

class CWorld
{
public:
    CWorld()
    {
        std::string pattern = (fs::temp_directory_path() / "lumvane-fuzz-state-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr);
        mRoot = pattern;
        ::setenv("XDG_CONFIG_HOME", (mRoot / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (mRoot / "data").c_str(), 1);
        const fs::path product = mRoot / "data" / "Quenvar" / "Brimvale";
        const fs::path folder = mRoot / "config" / "Quenvar" / "Brimvale";
        fs::create_directories(product);
        fs::create_directories(folder);
        for (const char* bundle : {"ambrel.plugin", "Cindral.plugin", "seltane.plugin", "dastrel.plugin", "zorvane.plugin"})
            fs::copy_file(fs::path(ENGINES_DIR) / bundle, product / bundle);
        // "U0", "U3", "U4", "U6" on their instruments, "U7" on one that has no slot.
        std::ofstream list(folder / "user_presets.prefs");
        list << "<TessmoorUserPresets>";
        for (const int instrument : {0, 3, 4, 6, 7})
        {
            int id1 = 0, id2 = 0;
            Encoder::getInstance()->encodePresetId(instrument, 0, 0, 1, id1, id2);
            list << "<Preset><PresetId id1=\"" << id1 << "\" id2=\"" << id2 << "\" idj=\"\" ids=\"U" << instrument
                 << "\"/><PresetAttributes preset_name=\"P" << instrument << "\"/>"
                 << "<Parameter param1=\"4\" param2=\"7\"/><paramsnap param=\"0\" val=\"0.7\"/></Preset>";
        }
        list << "</TessmoorUserPresets>";
        list.close();

        mJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        mPlayer = std::make_unique<Lumvane>();
        mPlayer->initialiseInternal(nullptr);
        mPlayer->prepareToPlay(44100.0, kFrames);
        // Every preset once, so that what the engines write when first asked is written.
        for (const int instrument : {0, 3, 4, 6, 7})
            mPlayer->setPreset(mPlayer->getPresetManager()->getPresetById("U" + std::to_string(instrument)));
        render();
        drainMessages();
        mFiles = filesBelow(mRoot);
    }

    ~CWorld()
    {
        mPlayer.reset();
        mJuce.reset();
        fs::remove_all(mRoot);
    }

    void run(const std::uint8_t* data, std::size_t size)
    {
        mPlayer->setStateInformation(data, static_cast<int>(std::min<std::size_t>(size, 1u << 24)));
        render();
        drainMessages();
        check(filesBelow(mRoot) == mFiles);
    }

private:
    static constexpr int kFrames = 256;

    void render()
    {
        for (int block = 0; block < 2; ++block)
        {
            float* channels[2] = {mLeft.data(), mRight.data()};
            float* noInputs[1] = {nullptr};
            const AudioSampleBuffer input(noInputs, 0, kFrames);
            AudioSampleBuffer output(channels, 2, kFrames);
            output.clear();
            const juce::ScopedLock lock(mPlayer->callbackLock);
            mPlayer->processBlock(input, output, false, mMidi);
        }
    }

    // Delivers what was posted (the database's announcements), so nothing piles up.
    void drainMessages()
    {
        bool arrived = false;
        juce::MessageManager::callAsync([&arrived] { arrived = true; });
        while (!arrived)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
    }

    fs::path mRoot;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
    std::unique_ptr<Lumvane> mPlayer;
    Files mFiles;
    std::vector<float> mLeft = std::vector<float>(kFrames), mRight = std::vector<float>(kFrames);
    juce::MidiBuffer mMidi;
};

} // namespace

namespace {

// The player starts once and ends with the run (its folders removed).
CWorld* gWorld = nullptr;

void endWorld()
{
    delete gWorld;
    gWorld = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (gWorld == nullptr)
    {
        gWorld = new CWorld();
        std::atexit(endWorld); // after everything the world made: it ends first
    }
    gWorld->run(data, size);
    return 0;
}
