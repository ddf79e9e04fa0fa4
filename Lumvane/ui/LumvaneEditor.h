// The player's editor window: the component the host's view shows. It holds
// the toolbar, the preset browser panel, the control panel, the value and
// MIDI-learn pop-ups and the about panel, and lays them out for one of three
// pages, animating the changes between them; it routes GUI parameter values
// to the widgets registered for them, on the message thread; it keeps the
// browsable filter buttons for the hardware browse encoder; and it offers the
// widgets the editor's services.
//
// Pages (all 700 wide, the toolbar on top):
//   0 synth   the control panel at (0, 50)                   700 x 400
//   1 preset  the preset panel at (0, 30)                    700 x 360
//   2 full    the preset panel, the control panel at (0, 360) 700 x 700
// The pop-ups and the about panel are hidden children after the panels.
#pragma once

#include "Lumvane/ui/CBitmapAnim.h"
#include "Lumvane/ui/CQLookAndFeel.h"
#include "Lumvane/ui/IQuenvarEditor.h"
#include "Lumvane/wrapper/juce_AudioFilterEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>

class AudioFilterBase;
class CAboutPanel;
class CBubbleMidiSetting;
class CBubbleParamComponent;
class CControlPanel;
class CPresetPanel;
class CToolBar;
class IQuenvarInstrument;
class Lumvane;

class LumvaneEditor : public AudioFilterEditor, public IQuenvarEditor, public CBitmapAnimListener
{
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 700;

    enum Page
    {
        kSynthPage = 0,
        kPresetPage = 1,
        kFullPage = 2,
    };

    // The player's editor, on the player's stored LCD skin. The player must be
    // initialised (it has its preset database).
    explicit LumvaneEditor(Lumvane* player);
    // The same for any owner that offers the instrument's interface.
    LumvaneEditor(AudioFilterBase* owner, IQuenvarInstrument* instrument, int lcdSkin);
    ~LumvaneEditor() override;

    // IQuenvarEditor
    // Delivered at once on the thread that last delivered a posted value (the
    // message thread); posted otherwise, and dropped when the editor is gone.
    void setGuiParameter(int id, float value) override;
    void addGuiParameterListener(int id, IParameterListener* listener) override;
    void removeGuiParameterListener(int id, IParameterListener* listener) override;
    void showPresetEditor(bool show) override;
    void skinChanged() override;
    void changeToPage(int page) override;
    void LCDModeChanged() override;
    // Ids 0..14 beside the control, 26 below it; others show nothing.
    void showBubbleParam(int id, juce::Component* target) override;
    void hideBubbleParam() override;
    // Not for 15, 16 and 26.
    void showBubbleMidi(int id, juce::Component* target, int secondId) override;
    void hideBubbleMidi() override;
    // Centres the about panel and toggles it, whatever `show` says.
    void showAboutBox(bool show) override;
    CQLookAndFeel* getLookAndFeel() override { return &mLook; }
    void registerBrowsable(Browsable* browsable) override;
    void unregisterBrowsable(Browsable* browsable) override;
    void browseFocus(int step) override;
    void browseAction() override;

    // CBitmapAnimListener: a transition ended; the current page is laid out.
    void animMessage(int code) override;

    void paint(juce::Graphics& g) override;
    // A press on the background hides both pop-ups.
    void mouseDown(const juce::MouseEvent& event) override;

    IQuenvarInstrument* getInstrument() const { return mInstrument; }
    int getCurrentPage() const { return mCurrentPage; }
    int getBrowseFocus() const { return mBrowseFocus; }
    int getNumBrowsables() const { return mBrowsables.size(); }
    // Listeners registered under `id`.
    int getNumGuiParameterListeners(int id) const { return static_cast<int>(mListeners.count(id)); }

    CToolBar& toolBar() { return *mToolBar; }
    CPresetPanel& presetPanel() { return *mPresetPanel; }
    CControlPanel& controlPanel() { return *mControlPanel; }
    CBubbleParamComponent& valuePopup() { return *mBubbleParam; }
    CBubbleMidiSetting& midiPopup() { return *mBubbleMidi; }
    CAboutPanel& aboutPanel() { return *mAbout; }
    CBitmapAnim& fullToPresetAnimation() { return *mFullToPreset; }
    CBitmapAnim& fullToSynthAnimation() { return *mFullToSynth; }
    CBitmapAnim& presetToSynthAnimation() { return *mPresetToSynth; }
    // The background of a page (0..2).
    const juce::Image& pageBackground(int page) const { return mBackgrounds[page]; }

private:
    class CMessenger : public juce::MessageListener
    {
    public:
        explicit CMessenger(LumvaneEditor& editor) : mEditor(editor) {}
        void handleMessage(const juce::Message& message) override;

    private:
        LumvaneEditor& mEditor;
    };

    void internalSendGuiParameter(int id, float value);
    // The toolbar, the panels of the current page and the hidden pop-ups, in
    // that order, and the page's size.
    void layOutCurrentPage();
    void hideOverlays();

    std::atomic<juce::Thread::ThreadID> mMessageThreadId{nullptr};
    IQuenvarInstrument* mInstrument;
    CQLookAndFeel mLook;
    juce::Image mBackgrounds[3];
    juce::Array<Browsable*, juce::DummyCriticalSection, 8> mBrowsables;
    int mBrowseFocus = -1;
    std::multimap<int, IParameterListener*> mListeners;
    // Every component below holds on to the look-and-feel, the listener map
    // and the browsables above: the destructor deletes them first.
    std::unique_ptr<CToolBar> mToolBar;
    std::unique_ptr<CControlPanel> mControlPanel;
    std::unique_ptr<CPresetPanel> mPresetPanel;
    CMessenger mMessenger{*this};
    std::unique_ptr<CBubbleParamComponent> mBubbleParam;
    std::unique_ptr<CBubbleMidiSetting> mBubbleMidi;
    std::unique_ptr<CAboutPanel> mAbout;
    int mCurrentPage = kFullPage;
    std::unique_ptr<CBitmapAnim> mFullToPreset;
    std::unique_ptr<CBitmapAnim> mFullToSynth;
    std::unique_ptr<CBitmapAnim> mPresetToSynth;
};
