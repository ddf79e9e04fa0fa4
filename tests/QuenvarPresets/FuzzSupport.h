// A temporary store shared by all runs of one fuzzer: XDG_DATA_HOME points at
// a fresh folder for the process's lifetime, removed at exit.
#pragma once

#include "QuenvarPresets/PluginSpecific.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace store_fuzz {

// Holds the one store a fuzzer process works in, with its paths and the writers the runs share.
// The first call of get builds the folders, sets the environment and fills in identity, so get has
// to come before any object that looks up the data folder. Later calls return the same store with
// whatever earlier runs left in it.
class FuzzStore
{
public:
    static FuzzStore& get()
    {
        static FuzzStore store;
        return store;
    }

    PluginSpecific identity{"Quenvar:Brimvale:Halcyn", "PELLIX"};

    std::string base() const { return mRoot + "/data"; }
    std::string root() const { return base() + "/Quenvar/Brimvale/Halcyn"; }
    std::string save() const { return root() + "/save"; }

    static void write(const std::string& path, const uint8_t* data, std::size_t size)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    static void write(const std::string& path, const std::string& text)
    {
        write(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

private:
    FuzzStore()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumvane-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        // save() builds on mRoot, so this comes first.
        mRoot = pattern;
        std::filesystem::create_directories(save());
        ::setenv("XDG_DATA_HOME", base().c_str(), 1);
        identity.mFolderBaseIdentifier = kFolderTypeApplicationSupport;
        identity.mMacFileCreator = MakeFourCharCode('Q', 'p', 'e', 'l');
        identity.mMacFileTypeBank = MakeFourCharCode('M', 'p', 'e', 'l');
    }
    ~FuzzStore()
    {
        // The error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(mRoot, ec);
    }

    std::string mRoot;
};

} // namespace store_fuzz
