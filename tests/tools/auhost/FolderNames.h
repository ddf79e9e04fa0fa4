// The names a test put in its temporary folder.
#pragma once

#include <dirent.h>

#include <set>
#include <string>

namespace host_test {

// The entries of `folder` but those in `ignored` ("." and ".." are never listed).
inline std::set<std::string> folderNames(const std::string& folder, const std::set<std::string>& ignored)
{
    std::set<std::string> out;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && ignored.count(name) == 0)
                out.insert(name);
        }
        closedir(dir);
    }
    return out;
}

} // namespace host_test
