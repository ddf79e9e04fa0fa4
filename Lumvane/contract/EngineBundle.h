// Loading an engine bundle: an ELF shared object in the product folder
// (<Application Support>/Quenvar/Brimvale) exporting `main_plugin`. A loaded bundle
// is never unloaded.
#pragma once

#include "Lumvane/contract/IQuenvarPlugin.h"

// The product's folder name below "Quenvar".
extern const char* const kAppFolder;

// Result codes of loadEngineBundle besides 0 (success).
enum : int
{
    kBundleFileNotFound = -43,  // a folder or the bundle file is missing
    kBundleNotAFolder = -120,   // a folder of the path exists but is no folder
    kBundleNoLocation = -2,     // no location can be made for the file (a path always can)
    kBundleNotLoadable = -3,    // the file is not a loadable library
    kBundleNoEntry = -4,        // the library exports no main_plugin
    kBundleNoEngine = -5,       // main_plugin answered null
};

struct CEngineBundle
{
    void* mHandle = nullptr;              // the loaded library
    MainPluginProc mMainPlugin = nullptr; // its main_plugin
};

// Finds `fileName` in the product folder, loads it, looks up "main_plugin" and calls
// it with `hostCallback`. Answers 0 with `plugin` set, or one of the codes above.
// A missing folder or file prints which step failed on standard output:
//   "Couldn't find Application Support/\n"
//   "Couldn't find Application Support/Quenvar/ \n"
//   "Couldn't find Application Support/Quenvar/Tessmoor/ \n"
//   "Couldn't find Application Support/Quenvar \n"   (the bundle file)
// The other failures print nothing.
int loadEngineBundle(const char* fileName, audioMasterCallback hostCallback, CEngineBundle& bundle,
                     IQuenvarPlugin*& plugin);
