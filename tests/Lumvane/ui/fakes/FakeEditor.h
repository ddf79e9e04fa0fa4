// The editor's service interface for widget tests: it owns the shared
// CQLookAndFeel, delivers setGuiParameter at once to the listeners registered
// for the routed id (by the GUI id ranges), and records every other call.
#pragma once

#include "Lumvane/ui/CQLookAndFeel.h"
#include "Lumvane/ui/GuiIds.h"
#include "Lumvane/ui/IQuenvarEditor.h"

#include <functional>
#include <map>
#include <vector>

class FakeEditor : public IQuenvarEditor
{
public:
    struct BubbleRequest
    {
        int id;
        juce::Component* target;
        int secondId;
    };

    CQLookAndFeel look;
    std::multimap<int, IParameterListener*> listeners;
    std::vector<BubbleRequest> paramBubbles, midiBubbles;
    int hideParamBubbleCalls = 0, hideMidiBubbleCalls = 0, skinChangedCalls = 0, lcdModeChangedCalls = 0;
    std::vector<bool> presetEditorCalls, aboutBoxCalls;
    std::vector<int> pages;
    std::vector<Browsable*> browsables;
    std::vector<int> browseSteps;
    int browseActions = 0;
    // Where showPresetEditor goes on to, when set (the browser panel, say).
    std::function<void(bool)> onShowPresetEditor;
    // Runs on skinChanged, after it is counted (a test stands in for the
    // editor's own work there: storing the skin, telling the components).
    std::function<void()> onSkinChanged;

    // Listeners registered under `id`.
    int listenerCount(int id) const { return static_cast<int>(listeners.count(id)); }

    void setGuiParameter(int id, float value) override
    {
        const auto route = gui_ids::route(id);
        const auto range = listeners.equal_range(route.parameter);
        std::vector<IParameterListener*> targets;
        for (auto it = range.first; it != range.second; ++it)
            targets.push_back(it->second);
        for (auto* l : targets)
            switch (route.delivery)
            {
                case gui_ids::Delivery::value: l->setParameter(route.parameter, value); break;
                case gui_ids::Delivery::highlight: l->setHighlight(route.parameter, value); break;
                case gui_ids::Delivery::ghost: l->setGhostValue(route.parameter, value); break;
            }
    }
    void addGuiParameterListener(int id, IParameterListener* l) override { listeners.emplace(id, l); }
    void removeGuiParameterListener(int id, IParameterListener* l) override
    {
        const auto range = listeners.equal_range(id);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == l)
            {
                listeners.erase(it);
                return;
            }
    }
    void showPresetEditor(bool show) override
    {
        presetEditorCalls.push_back(show);
        if (onShowPresetEditor)
            onShowPresetEditor(show);
    }
    void skinChanged() override
    {
        ++skinChangedCalls;
        if (onSkinChanged)
            onSkinChanged();
    }
    void changeToPage(int page) override { pages.push_back(page); }
    void LCDModeChanged() override { ++lcdModeChangedCalls; }
    void showBubbleParam(int id, juce::Component* target) override { paramBubbles.push_back({id, target, -1}); }
    void hideBubbleParam() override { ++hideParamBubbleCalls; }
    void showBubbleMidi(int id, juce::Component* target, int secondId) override
    {
        midiBubbles.push_back({id, target, secondId});
    }
    void hideBubbleMidi() override { ++hideMidiBubbleCalls; }
    void showAboutBox(bool show) override { aboutBoxCalls.push_back(show); }
    CQLookAndFeel* getLookAndFeel() override { return &look; }
    void registerBrowsable(Browsable* b) override { browsables.push_back(b); }
    void unregisterBrowsable(Browsable* b) override
    {
        if (b == nullptr)
            browsables.clear();
        else
            for (auto it = browsables.begin(); it != browsables.end(); ++it)
                if (*it == b)
                {
                    browsables.erase(it);
                    break;
                }
    }
    void browseFocus(int step) override { browseSteps.push_back(step); }
    void browseAction() override { ++browseActions; }
};
