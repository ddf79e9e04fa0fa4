// The preset browser at 1,000 to 100,000 presets: one filter change (a cell
// of the filter column) and one sort change (a column title), each timed from
// the click to the repainted page: the database's announcement delivered by
// the message loop, the list, the filter cells and the entry count refreshed,
// and the whole panel painted. With a display (xvfb-run) the panel is a window
// on the X server and the repaint is the window's own; without one, the panel
// is painted into an image.
#include "Lumvane/presets/CPresetManager.h"
#include "Lumvane/ui/CPresetFilter.h"
#include "Lumvane/ui/CPresetHeader.h"
#include "Lumvane/ui/CPresetList.h"
#include "Lumvane/ui/CPresetPanel.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/TmLookAndFeel.h"
#include "common/juce/PresetLibrary.h"
#include "fakes/FakeEditor.h"
#include "fakes/FakeInstrument.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/x11/BareXServer.h"

#include <atomic>
#include <map>
#include <memory>

namespace {

namespace voc = lumvane::vocabulary;

// The player as the browser drives it: a new preset becomes the database's current one.
class Player : public FakeInstrument
{
public:
    explicit Player(CPresetManager& presets) : FakeInstrument(&presets, nullptr), mPresets(presets) {}
    void setPreset(CQPreset* preset) override
    {
        if (preset == nullptr || preset == currentPreset)
            return;
        currentPreset = preset;
        mPresets.setCurrentPreset(preset);
    }

private:
    CPresetManager& mPresets;
};

void deliverPendingMessages()
{
    auto arrived = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([arrived] { arrived->store(true); });
    while (!arrived->load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
}

struct Framework
{
    Framework()
    {
        onScreen = platform::x11::prepareBareXServer();
        juce::LookAndFeel::setDefaultLookAndFeel(&look);
    }
    ~Framework() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
    juce::ScopedJuceInitialiser_GUI juce;
    TmLookAndFeel look;
    bool onScreen = false;
};

Framework& framework()
{
    static Framework theOne;
    return theOne;
}

// One browser per size: the database, the player with a current preset, the
// panel (a window when there is a display).
class Browser
{
public:
    explicit Browser(int size) : mPlayer(mPresets)
    {
        testing_support::loadLibrary(mPresets, size);
        mPlayer.setPreset(mPresets.getPreset(size / 2));
        mPanel = std::make_unique<CPresetPanel>(&mPlayer, &mEditor, &mPresets, mEditor.look);
        mPanel->setLookAndFeel(&mEditor.look);
        mPanel->setBounds(lumvane::ui::layout::kPresetPanel.rect());
        if (framework().onScreen)
        {
            mPanel->setVisible(true);
            mPanel->addToDesktop(0);
        }
        deliverPendingMessages();
        mPanel->list().timerCallback();
    }
    ~Browser()
    {
        if (mPanel->isOnDesktop())
            mPanel->removeFromDesktop();
        mPanel->setLookAndFeel(nullptr);
    }

    CPresetPanel& panel() { return *mPanel; }
    CPresetManager& presets() { return mPresets; }

    CFilterButton* cell(const juce::String& text)
    {
        for (auto* button : mPanel->filterColumn().getButtons())
            if (button->getButtonText() == text)
                return button;
        return nullptr;
    }

    // The news delivered and the page drawn again.
    void refresh()
    {
        deliverPendingMessages();
        if (auto* peer = mPanel->getPeer())
        {
            mPanel->repaint();
            peer->performAnyPendingRepaintsNow();
        }
        else
            benchmark::DoNotOptimize(mPanel->createComponentSnapshot(mPanel->getLocalBounds(), true, 1.0f));
    }

private:
    CPresetManager mPresets;
    Player mPlayer;
    FakeEditor mEditor;
    std::unique_ptr<CPresetPanel> mPanel;
};

Browser& browser(int size)
{
    framework();
    static std::map<int, std::unique_ptr<Browser>> browsers;
    auto& b = browsers[size];
    if (b == nullptr)
        b = std::make_unique<Browser>(size);
    b->presets().resetFilters();
    b->refresh();
    return *b;
}

void BM_BrowserFilterChange(benchmark::State& state)
{
    Browser& b = browser(static_cast<int>(state.range(0)));
    auto& column = b.panel().filterColumn();
    for (auto _ : state)
    {
        // The cell is found again each time: cells are rebuilt on some messages.
        column.buttonClicked(b.cell("AMBREL"));
        b.refresh();
    }
    state.counters["rows"] = b.panel().list().getNumRows();
    state.SetLabel(framework().onScreen ? "window repaint" : "painted into an image");
}

void BM_BrowserSortChange(benchmark::State& state)
{
    Browser& b = browser(static_cast<int>(state.range(0)));
    auto& header = b.panel().header();
    const int columns[] = {2, 0, 1, 0}; // type, name, instrument, name again (flips)
    std::size_t next = 0;
    for (auto _ : state)
    {
        header.title(columns[next++ % 4]).mouseDown(juce::MouseEvent(
            juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &header, &header,
            juce::Time(), {}, juce::Time(), 1, false));
        b.refresh();
    }
    state.counters["rows"] = b.panel().list().getNumRows();
    state.SetLabel(framework().onScreen ? "window repaint" : "painted into an image");
}

BENCHMARK(BM_BrowserFilterChange)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserSortChange)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
