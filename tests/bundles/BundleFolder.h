// Installing engine bundles into a test's temporary product folder.
#pragma once

#include "ProbeLog.h"
#include "common/TempFolders.h"

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace testing_support {

// <data>/Quenvar/Brimvale of the test's folders.
inline std::string productFolderOf(const TempFolders& folders)
{
    return folders.data() + "/Quenvar/Brimvale";
}

// Copies the bundle file `source` into the product folder as `name`; answers its path.
// A fresh copy is a fresh library for the loader, with state of its own.
inline std::string installBundle(const TempFolders& folders, const std::string& source, const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path folder = productFolderOf(folders);
    fs::create_directories(folder);
    const fs::path target = folder / name;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target.string();
}

// The log of a probe bundle that the loader has already loaded from `path`.
inline CProbeLog* probeLogOf(const std::string& path)
{
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    auto proc = reinterpret_cast<ProbeLogProc>(::dlsym(handle, "probe_log"));
    ::dlclose(handle); // drops only the reference taken here
    return proc != nullptr ? proc() : nullptr;
}

} // namespace testing_support
