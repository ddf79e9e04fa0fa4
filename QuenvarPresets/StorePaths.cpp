#include "QuenvarPresets/StorePaths.h"

#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/PluginSpecific.h"

#include <cstring>
#include <memory>

namespace store_paths {

std::string Join(const PluginSpecific* identity, const std::string& folder, const std::string& name)
{
    return folder + identity->getSeparator() + name;
}

std::string BankPath(const PluginSpecific* identity, int n)
{
    return Join(identity, identity->getSavePath(), CCPFileIO::FICHIER_STRING + std::to_string(n));
}

std::string SubBankPath(const PluginSpecific* identity, const std::string& bankPath, int j)
{
    return Join(identity, bankPath, CCPFileIO::BANQUE_STRING + std::to_string(j));
}

std::string PresetPath(const PluginSpecific* identity, const std::string& bankPath, int j, int k)
{
    return Join(identity, SubBankPath(identity, bankPath, j), CCPFileIO::INSTRUMENT_STRING + std::to_string(k));
}

int ReadNameTokens(PluginSpecific* identity, const std::string& path, char* first, char* second)
{
    first[0] = '\0';
    if (second != nullptr)
        second[0] = '\0';
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(identity));
    const int result = file->Open(path.c_str(), "rb");
    if (result != ERR_NO)
        return result;
    const int firstResult = file->ScanString(first);
    if (second != nullptr && firstResult == ERR_NO)
        file->ScanString(second);
    file->Close();
    return ERR_NO;
}

int WriteNameFile(PluginSpecific* identity, const std::string& path, const char* name, const char* suffix,
                  bool terminator, const char* mode)
{
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(identity));
    int result = file->Open(path.c_str(), mode);
    if (result != ERR_NO)
        return result;
    result = file->Write(name, 1, static_cast<int>(std::strlen(name)));
    if (result == ERR_NO && suffix != nullptr)
        result = file->Write(suffix, 1, static_cast<int>(std::strlen(suffix)));
    if (result == ERR_NO && terminator)
        result = file->Write("", 1, 1);
    const int closed = file->Close();
    return result != ERR_NO ? result : closed;
}

int CreateFreshFolder(PluginSpecific* identity, const std::string& folder, const std::string& name,
                      const char* nameFile)
{
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(identity));
    const std::string path = Join(identity, folder, name);
    if (file->FileExists(Join(identity, path, nameFile).c_str()))
        return ERR_MKDIR;
    if (const int removed = RemoveItem(identity, path); removed != ERR_NO)
        return removed;
    return file->Mkdir(folder.c_str(), name.c_str());
}

int RemoveItem(PluginSpecific* identity, const std::string& path)
{
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(identity));
    int result = file->Rmdir(path.c_str());
    if (result != ERR_NO && result != ERR_NOT_FOUND)
        result = file->Delete(path.c_str());
    return result == ERR_NOT_FOUND ? ERR_NO : result;
}

int EnsureSaveFolder(PluginSpecific* identity)
{
    const std::string savePath = identity->getSavePath();
    const std::string separator = identity->getSeparator();
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(identity));
    std::string folder;
    std::size_t start = separator.size();
    while (start < savePath.size())
    {
        std::size_t end = savePath.find(separator, start);
        if (end == std::string::npos)
            end = savePath.size();
        const std::string component = savePath.substr(start, end - start);
        file->Mkdir(folder.c_str(), component.c_str()); // an existing folder answers ERR_MKDIR
        folder += separator + component;
        start = end + separator.size();
    }
    const int folders = file->GetNbDir(savePath.c_str());
    return folders < 0 ? folders : ERR_NO;
}

} // namespace store_paths
