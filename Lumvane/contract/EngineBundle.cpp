/*
 * Checks the path one folder level at a time, so the first level that fails decides both the
 * printed message and the code. Only then does it open the library, look up the entry point and
 * have it create the engine. Every failure returns at once with `plugin` null, but `bundle` keeps
 * the handle when a step after the load fails.
 */
#include "Lumvane/contract/EngineBundle.h"

#include "platform/folders/Folders.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

const char* const kAppFolder = "Brimvale";

namespace {

// 0 when `path` is a folder, else the code of a missing entry or of a non-folder.
int findFolder(const std::string& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a folder passes as a folder.
    if (::stat(path.c_str(), &st) != 0)
        return kBundleFileNotFound;
    return S_ISDIR(st.st_mode) ? 0 : kBundleNotAFolder;
}

int failed(const char* message, int code)
{
    std::fputs(message, stdout);
    std::fflush(stdout);
    return code;
}

} // namespace

int loadEngineBundle(const char* fileName, audioMasterCallback hostCallback, CEngineBundle& bundle,
                     IQuenvarPlugin*& plugin)
{
    plugin = nullptr;

    std::string path = platform::folders::applicationSupportFolder();
    if (const int err = findFolder(path))
        return failed("Couldn't find Application Support/\n", err);

    path += "/Quenvar";
    if (const int err = findFolder(path))
        return failed("Couldn't find Application Support/Quenvar/ \n", err);

    path += "/";
    path += kAppFolder;
    if (const int err = findFolder(path))
        return failed("Couldn't find Application Support/Quenvar/Tessmoor/ \n", err);

    struct stat st {};
    const std::string file = path + "/" + (fileName != nullptr ? fileName : "");
    // An empty name is refused before stat, which would find the product folder itself and report
    // success.
    if (fileName == nullptr || *fileName == '\0' || ::stat(file.c_str(), &st) != 0)
        return failed("Couldn't find Application Support/Quenvar \n", kBundleFileNotFound);

    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps one bundle's symbols from satisfying another's.
    bundle.mHandle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (bundle.mHandle == nullptr)
        return kBundleNotLoadable;

    bundle.mMainPlugin = reinterpret_cast<MainPluginProc>(::dlsym(bundle.mHandle, "main_plugin"));
    if (bundle.mMainPlugin == nullptr)
        return kBundleNoEntry;

    plugin = bundle.mMainPlugin(hostCallback);
    return plugin != nullptr ? 0 : kBundleNoEngine;
}
