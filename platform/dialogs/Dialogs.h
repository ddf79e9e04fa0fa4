// Modal alert boxes, file choosers and pop-up menus behind one injectable seam.
//
// Code that asks the user something calls platform::dialogs::current(); by
// default that is the framework's implementation (modal loops on the message
// thread). Tests install a scripted implementation with ScopedDialogs for their
// lifetime. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace platform::dialogs {

enum class Icon
{
    none,
    info,
    warning,
    question,
};

class IDialogs
{
public:
    virtual ~IDialogs() = default;

    // A modal alert box with the buttons in the given order (the first is the
    // leftmost). The index of the button pressed, or -1 when the box was
    // dismissed (Escape).
    virtual int showAlert(Icon icon, const juce::String& title, const juce::String& message,
                          const juce::StringArray& buttons) = 0;

    // The native open dialog: the chosen file, or nothing when cancelled.
    // `patterns` is a file-pattern list such as "*.bvpresets".
    virtual std::optional<juce::File> chooseFileToOpen(const juce::String& title, const juce::File& initial,
                                                       const juce::String& patterns) = 0;

    // The native save dialog, warning before an existing file is overwritten
    // when asked to.
    virtual std::optional<juce::File> chooseFileToSave(const juce::String& title, const juce::File& initial,
                                                       const juce::String& patterns, bool warnAboutOverwriting) = 0;

    // A pop-up menu under `target` (at the mouse when null): the chosen item id,
    // 0 when dismissed.
    virtual int showMenu(const juce::PopupMenu& menu, juce::Component* target) = 0;
};

// The framework's alert windows, file choosers and pop-up menus.
IDialogs& frameworkDialogs();

// The dialogs in use: the innermost ScopedDialogs, else frameworkDialogs().
IDialogs& current();

// Installs `dialogs` as current() for its lifetime.
class ScopedDialogs
{
public:
    explicit ScopedDialogs(IDialogs& dialogs);
    ~ScopedDialogs();
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    IDialogs* mPrevious;
};

} // namespace platform::dialogs
