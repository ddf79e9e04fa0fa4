// The player's editor window: the component the host's view shows. It routes GUI
// parameter values to the widgets registered for them, on the message thread,
// keeps the browsable filter buttons for the browse encoder, and offers the
// widgets the editor's services. Its panels come with the editor's pages; until
// then it is a plain page of the full size.
#pragma once

#include "Lumvane/ui/IQuenvarEditor.h"
#include "Lumvane/wrapper/juce_AudioFilterEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>

class IQuenvarInstrument;
class Lumvane;

class LumvaneEditor : public AudioFilterEditor, public IQuenvarEditor, public CBitmapAnimListener
{
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 700;

    explicit LumvaneEditor(Lumvane* player);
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
    void showBubbleParam(int id, juce::Component* target) override;
    void hideBubbleParam() override;
    void showBubbleMidi(int id, juce::Component* target, int secondId) override;
    void hideBubbleMidi() override;
    void showAboutBox(bool show) override;
    CQLookAndFeel* getLookAndFeel() override { return nullptr; }
    void registerBrowsable(Browsable* browsable) override;
    void unregisterBrowsable(Browsable* browsable) override;
    void browseFocus(int step) override;
    void browseAction() override;

    // CBitmapAnimListener
    void animMessage(int code) override;

    void paint(juce::Graphics& g) override;

    // The player, as the panels reach it.
    IQuenvarInstrument* getInstrument() const { return mInstrument; }
    int getCurrentPage() const { return mCurrentPage; }
    int getBrowseFocus() const { return mBrowseFocus; }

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

    std::atomic<juce::Thread::ThreadID> mMessageThreadId{nullptr};
    IQuenvarInstrument* mInstrument;
    juce::Array<Browsable*> mBrowsables;
    int mBrowseFocus = -1;
    std::multimap<int, IParameterListener*> mListeners;
    CMessenger mMessenger{*this};
    int mCurrentPage = 2;
};
