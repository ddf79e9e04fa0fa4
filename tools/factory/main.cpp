// The factory library generator.
//
//   lumvane_factory build   TABLE SHEET OUT [--jobs N]
//   lumvane_factory measure TABLE SHEET OUT [--jobs N] [--wav FOLDER]
//
// build: reads the sound designs (TABLE, tools/factory/sounds.txt) and the
// listening sheet (SHEET, tools/factory/measured.tsv), measures the presets whose
// design changed since the sheet was written, writes the engines' stores to
// OUT/store/Quenvar/Brimvale/, checks every preset's place on the real engines,
// and writes OUT/FactoryPresets.cpp (the embedded list), OUT/factory-presets.xml
// and OUT/measured.tsv (the sheet as it now stands).
// measure: the same, measuring every preset again, and writes the sheet back to
// SHEET; with --wav each preset's chord render goes to FOLDER.
// Exit status 1 with a message on any fault of the table or the stores.
// The main job's helpers (state, wavinfo) are described in FactoryDemo.cpp.
#include "Lumvane/PlayerFileFrame.h"
#include "tools/factory/FactoryDemo.h"
#include "tools/factory/FactoryLibrary.h"
#include "tools/factory/FactoryMeasure.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace factory;

namespace {

std::string readAll(const std::string& path, bool mustExist)
{
    std::ifstream in(path, std::ios::binary);
    if (!in && mustExist)
        throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeIfChanged(const fs::path& path, const std::string& text)
{
    if (fs::exists(path) && readAll(path.string(), false) == text)
        return; // unchanged: what depends on it need not be rebuilt
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

int usage()
{
    std::fprintf(stderr, "usage: lumvane_factory build|measure TABLE SHEET OUT [--jobs N] [--wav FOLDER]\n"
                         "       lumvane_factory state|wavinfo ... (see FactoryDemo.cpp)\n");
    return 2;
}

int run(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "state") == 0)
        return demoState(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "wavinfo") == 0)
        return demoWavInfo(argc, argv);
    if (argc < 5)
        return usage();
    const std::string mode = argv[1];
    if (mode != "build" && mode != "measure")
        return usage();
    const std::string tablePath = argv[2], sheetPath = argv[3];
    const fs::path out = fs::absolute(argv[4]);
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string wavFolder;
    for (int i = 5; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc)
            jobs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--wav") == 0 && i + 1 < argc)
            wavFolder = fs::absolute(argv[++i]).string();
        else
            return usage();
    }

    std::string error;
    STable table;
    if (!parseTable(readAll(tablePath, true), table, error))
        throw std::runtime_error(tablePath + ": " + error);
    std::vector<SSheetRow> sheet;
    if (!readSheet(readAll(sheetPath, false), sheet, error))
        throw std::runtime_error(sheetPath + ": " + error);
    SLibrary library;
    if (!assemble(table, sheet, library, error))
        throw std::runtime_error(tablePath + ": " + error);

    fs::create_directories(out);
    const fs::path store = out / "store";
    const fs::path work = out / "work";
    fs::remove_all(store);
    if (!writeStores(library, store.string(), error))
        throw std::runtime_error(error);

    std::vector<std::size_t> stale;
    for (std::size_t i = 0; i < library.presets.size(); ++i)
        if (mode == "measure" || !library.presets[i].measure.valid)
            stale.push_back(i);
    if (!stale.empty())
    {
        std::printf("factory: measuring %zu presets\n", stale.size());
        if (!wavFolder.empty())
            fs::create_directories(wavFolder);
        fs::remove_all(work);
        fs::copy(store, work, fs::copy_options::recursive);
        if (!measurePresets(library, stale, work.string(), jobs, wavFolder, error))
            throw std::runtime_error(error);
        fs::remove_all(store);
        if (!writeStores(library, store.string(), error))
            throw std::runtime_error(error);
        if (mode == "build")
            std::printf("factory: %zu presets measured now; run tools/factory-measure to record them in %s\n",
                        stale.size(), sheetPath.c_str());
    }

    assignCostClasses(library);

    // Every preset's place, on engines reading a copy of what was written.
    fs::remove_all(work);
    fs::copy(store, work, fs::copy_options::recursive);
    if (!verifyStores(library, work.string(), error))
        throw std::runtime_error("the stores do not hold the factory presets:\n" + error);
    fs::remove_all(work);

    const std::unique_ptr<juce::XmlElement> list = factoryList(library);
    const juce::MemoryBlock frame = CPlayerFileFrame::writeFrame(*list);
    writeIfChanged(out / "FactoryPresets.cpp", embeddedSource(frame.getData(), frame.getSize()));
    writeIfChanged(out / "factory-presets.xml", list->toString().toStdString());
    const std::string sheetText = writeSheet(library);
    writeIfChanged(out / "measured.tsv", sheetText);
    if (mode == "measure")
        writeIfChanged(sheetPath, sheetText);
    // What a reviewer should look at among the presets measured now.
    for (const std::string& finding : reviewFindings(library))
        for (const std::size_t i : stale)
            if (finding.find("\"" + library.presets[i].design.name + "\" (line " + std::to_string(library.presets[i].design.line) + ")") !=
                std::string::npos)
            {
                std::printf("review: %s\n", finding.c_str());
                break;
            }
    std::printf("factory: %zu presets, list frame %zu bytes\n", library.presets.size(), frame.getSize());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        return run(argc, argv);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "factory: %s\n", e.what());
        return 1;
    }
}
