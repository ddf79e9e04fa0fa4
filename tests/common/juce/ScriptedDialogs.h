// Dialogs answered by script, for tests: install with
// platform::dialogs::ScopedDialogs. Every request is recorded; answers come from
// the queues (an empty queue answers "dismissed"). `duringModalLoop` runs inside
// each alert, where a real modal loop would deliver posted messages.
#pragma once

#include "platform/dialogs/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace testing_support {

class ScriptedDialogs : public platform::dialogs::IDialogs
{
public:
    struct Alert
    {
        platform::dialogs::Icon icon;
        juce::String title, message;
        juce::StringArray buttons;
    };

    std::deque<int> alertAnswers;                   // button indexes; -1 dismisses
    std::deque<std::optional<juce::File>> fileAnswers;
    std::deque<int> menuAnswers;
    std::function<void()> duringModalLoop;

    // A file chooser shown: open (save false) or save.
    struct FileRequest
    {
        bool save;
        juce::String title;
        juce::File initial;
        juce::String patterns;
        bool warnAboutOverwriting;
    };

    std::vector<Alert> alerts;
    std::vector<juce::String> fileTitles;
    std::vector<FileRequest> fileRequests;
    int menusShown = 0;
    std::vector<juce::PopupMenu> menus; // every menu shown, in order

    int showAlert(platform::dialogs::Icon icon, const juce::String& title, const juce::String& message,
                  const juce::StringArray& buttons) override
    {
        alerts.push_back({icon, title, message, buttons});
        if (duringModalLoop)
            duringModalLoop();
        return pop(alertAnswers, -1);
    }

    std::optional<juce::File> chooseFileToOpen(const juce::String& title, const juce::File& initial,
                                               const juce::String& patterns) override
    {
        fileTitles.push_back(title);
        fileRequests.push_back({false, title, initial, patterns, false});
        return pop(fileAnswers, std::optional<juce::File>());
    }

    std::optional<juce::File> chooseFileToSave(const juce::String& title, const juce::File& initial,
                                               const juce::String& patterns, bool warnAboutOverwriting) override
    {
        fileTitles.push_back(title);
        fileRequests.push_back({true, title, initial, patterns, warnAboutOverwriting});
        return pop(fileAnswers, std::optional<juce::File>());
    }

    int showMenu(const juce::PopupMenu& menu, juce::Component*) override
    {
        ++menusShown;
        menus.push_back(menu);
        return pop(menuAnswers, 0);
    }

private:
    template <typename T>
    static T pop(std::deque<T>& queue, T otherwise)
    {
        if (queue.empty())
            return otherwise;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

} // namespace testing_support
