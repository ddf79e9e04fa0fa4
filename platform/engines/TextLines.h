// The line-based text formats of the stand-in stores and the factory table: each
// line trimmed and numbered, blank lines and '#' comments skipped.
#pragma once

#include <cstddef>
#include <string>

namespace standin {

inline std::string trimText(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

class CTextLines
{
public:
    explicit CTextLines(const std::string& text) : mText(text) {}

    // The next line that holds something, trimmed; false at the end of the text.
    bool next(std::string& line)
    {
        while (mAt < mText.size())
        {
            std::size_t end = mText.find('\n', mAt);
            if (end == std::string::npos)
                end = mText.size();
            line = trimText(mText.substr(mAt, end - mAt));
            mAt = end + 1;
            ++mNumber;
            if (!line.empty() && line[0] != '#')
                return true;
        }
        return false;
    }

    // The number of the line `next` gave last, from 1.
    int number() const { return mNumber; }

private:
    const std::string& mText;
    std::size_t mAt = 0;
    int mNumber = 0;
};

} // namespace standin
