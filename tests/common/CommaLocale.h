// A locale whose decimal point is a comma, built below a test's temporary folder with
// localedef and made the process's `category` locale for the object's lifetime.
#pragma once

#include "common/TempFolders.h"

#include <string>

namespace testing_support {

class CommaLocale
{
public:
    CommaLocale(const TempFolders& folders, int category);
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when the locale could not be made (no localedef or locale sources).
    bool active() const { return mActive; }

private:
    int mCategory;
    std::string mPrevious;
    bool mActive = false;
};

} // namespace testing_support
