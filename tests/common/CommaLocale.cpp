/*
 * Compiles a small locale definition with localedef, switches one locale category to it and puts
 * the old one back on destruction.
 */
#include "common/CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace testing_support {

CommaLocale::CommaLocale(const TempFolders& folders, int category) : mCategory(category)
{
    const char* previous = std::setlocale(category, nullptr);
    // Copied because a later setlocale call may overwrite the returned string.
    mPrevious = previous != nullptr ? previous : "C";
    const std::string locales = folders.root() + "/locales";
    std::filesystem::create_directories(locales);
    TempFolders::writeFileAt(locales + "/comma.def",
                             "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n");
    const std::string command =
        "localedef -c -f UTF-8 -i " + locales + "/comma.def " + locales + "/xx_XX.UTF-8 >/dev/null 2>&1";
    [[maybe_unused]] const int built = std::system(command.c_str());
    ::setenv("LOCPATH", locales.c_str(), 1);
    // LOCPATH has to be set during this call. Its success alone decides active(), so a failed
    // localedef needs no separate check.
    mActive = std::setlocale(category, "xx_XX.UTF-8") != nullptr;
    ::unsetenv("LOCPATH");
}

CommaLocale::~CommaLocale()
{
    std::setlocale(mCategory, mPrevious.c_str());
}

} // namespace testing_support
