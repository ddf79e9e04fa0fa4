// What the host tests share: running the host tool, reading its output, its wave
// files and its screenshots.
#pragma once

#include "common/TempFolders.h"

#include <png.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace host_test {

using testing_support::TempFolders;

const std::string kHost = AUHOST_PATH;

struct HostRun
{
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the shell commands `commands` in a subshell, its output and errors caught
// in files of the folders.
inline HostRun runInSubshell(const TempFolders& folders, const std::string& commands)
{
    const std::string out = folders.root() + "/stdout.txt";
    const std::string err = folders.root() + "/stderr.txt";
    const std::string command = "(" + commands + ") >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    HostRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = TempFolders::readFile(out);
    run.err = TempFolders::readFile(err);
    return run;
}

// Runs the host tool with `arguments` in a process of its own, after the shell
// commands of `before` (in a subshell); a host that hangs is stopped after a minute.
inline HostRun runHost(const TempFolders& folders, const std::string& arguments, const std::string& before = "")
{
    return runInSubshell(folders, (before.empty() ? std::string() : before + "; ") + "exec timeout -k 5 60 '" + kHost
                                      + "' " + arguments);
}

// runHost on an X server of its own, started for the run and stopped after it:
// the host's pointer gestures then reach only its own window.
inline HostRun runHostOnOwnDisplay(const TempFolders& folders, const std::string& arguments,
                                   const std::string& before = "")
{
    const std::string number = folders.root() + "/display";
    const std::string server = "Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>'" + number
                             + "' 2>/dev/null & server=$!; for i in $(seq 200); do [ -s '" + number
                             + "' ] && break; sleep 0.05; done; export DISPLAY=:$(cat '" + number + "')";
    return runInSubshell(folders, server + "; " + (before.empty() ? std::string() : before + "; ")
                                      + "timeout -k 5 120 '" + kHost + "' " + arguments
                                      + "; code=$?; kill $server; wait $server 2>/dev/null; exit $code");
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Index of the first line equal to `line` (or starting with it), -1 when absent.
inline int lineIndex(const std::vector<std::string>& all, const std::string& line, bool prefix = false)
{
    for (std::size_t i = 0; i < all.size(); ++i)
        if (prefix ? all[i].rfind(line, 0) == 0 : all[i] == line)
            return static_cast<int>(i);
    return -1;
}

struct Wav
{
    int rate = 0;
    int channels = 0;
    std::vector<float> left, right;
};

inline Wav readWav(const std::string& path)
{
    Wav wav;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return wav;
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    std::vector<float> frames(static_cast<std::size_t>(info.frames) * info.channels);
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    for (sf_count_t i = 0; i < info.frames; ++i)
    {
        wav.left.push_back(frames[static_cast<std::size_t>(i * info.channels)]);
        wav.right.push_back(frames[static_cast<std::size_t>(i * info.channels + info.channels - 1)]);
    }
    return wav;
}

inline double rms(const std::vector<float>& s, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

inline double peak(const std::vector<float>& s)
{
    double p = 0;
    for (float v : s)
        p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

inline bool readPng(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return ok;
}

} // namespace host_test
