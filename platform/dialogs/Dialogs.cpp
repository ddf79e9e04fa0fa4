/*
 * Shows alerts, file choosers and menus through JUCE's modal calls and lets another implementation
 * take their place for a while. A single unsynchronised pointer names the replacement, and null
 * means the JUCE one. ScopedDialogs objects form a stack through that pointer, each remembering
 * what was there before it.
 */
#include "platform/dialogs/Dialogs.h"

namespace platform::dialogs {
namespace {

juce::MessageBoxIconType toFramework(Icon icon)
{
    switch (icon)
    {
        case Icon::info: return juce::MessageBoxIconType::InfoIcon;
        case Icon::warning: return juce::MessageBoxIconType::WarningIcon;
        case Icon::question: return juce::MessageBoxIconType::QuestionIcon;
        case Icon::none: break;
    }
    return juce::MessageBoxIconType::NoIcon;
}

class FrameworkDialogs final : public IDialogs
{
public:
    int showAlert(Icon icon, const juce::String& title, const juce::String& message,
                  const juce::StringArray& buttons) override
    {
        juce::AlertWindow window(title, message, toFramework(icon));
        // Button i returns i + 1 from the modal loop; Escape returns 0.
        for (int i = 0; i < buttons.size(); ++i)
            window.addButton(buttons[i], i + 1);
        window.setEscapeKeyCancels(true);
        // Turns the loop's result back into a button index: the second button returns 2 and gives
        // 1, Escape returns 0 and gives -1.
        return window.runModalLoop() - 1;
    }

    std::optional<juce::File> chooseFileToOpen(const juce::String& title, const juce::File& initial,
                                               const juce::String& patterns) override
    {
        juce::FileChooser chooser(title, initial, patterns);
        if (!chooser.browseForFileToOpen())
            return std::nullopt;
        return chooser.getResult();
    }

    std::optional<juce::File> chooseFileToSave(const juce::String& title, const juce::File& initial,
                                               const juce::String& patterns, bool warnAboutOverwriting) override
    {
        juce::FileChooser chooser(title, initial, patterns);
        if (!chooser.browseForFileToSave(warnAboutOverwriting))
            return std::nullopt;
        return chooser.getResult();
    }

    int showMenu(const juce::PopupMenu& menu, juce::Component* target) override
    {
        // The modal call runs on a copy, leaving the caller's const menu alone. Item ids must not
        // be 0, since that result means dismissed.
        juce::PopupMenu shown(menu);
        return target != nullptr ? shown.showAt(target) : shown.show();
    }
};

// Not owned: an installed implementation must outlive its ScopedDialogs.
IDialogs* sCurrent = nullptr;

} // namespace

IDialogs& frameworkDialogs()
{
    // Built on first use, so it is ready even if called during static initialisation.
    static FrameworkDialogs dialogs;
    return dialogs;
}

IDialogs& current()
{
    return sCurrent != nullptr ? *sCurrent : frameworkDialogs();
}

ScopedDialogs::ScopedDialogs(IDialogs& dialogs)
    : mPrevious(sCurrent)
{
    sCurrent = &dialogs;
}

ScopedDialogs::~ScopedDialogs()
{
    // Scopes must end in reverse order. With A then B installed, ending B restores A, and ending A
    // restores null and so the JUCE dialogs.
    sCurrent = mPrevious;
}

} // namespace platform::dialogs
