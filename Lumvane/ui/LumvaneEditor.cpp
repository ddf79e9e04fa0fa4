#include "Lumvane/ui/LumvaneEditor.h"

#include "Lumvane/Lumvane.h"
#include "Lumvane/ui/CAboutPanel.h"
#include "Lumvane/ui/CBubbleMidiSetting.h"
#include "Lumvane/ui/CBubbleParamComponent.h"
#include "Lumvane/ui/CControlPanel.h"
#include "Lumvane/ui/CPresetPanel.h"
#include "Lumvane/ui/CToolBar.h"
#include "Lumvane/ui/GuiIds.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/TmLookAndFeel.h"

#include <vector>

namespace layout = lumvane::ui::layout;

namespace {

// A GUI parameter on its way to the message thread.
class CGuiParameterMessage : public juce::Message
{
public:
    CGuiParameterMessage(int id, float value) : mId(id), mValue(value) {}
    const int mId;
    const float mValue;
};

int pageHeight(int page)
{
    switch (page)
    {
        case LumvaneEditor::kSynthPage: return layout::kSynthPageHeight;
        case LumvaneEditor::kPresetPage: return layout::kPresetPageHeight;
        default: return layout::kFullPageHeight;
    }
}

} // namespace

LumvaneEditor::LumvaneEditor(Lumvane* player)
    : LumvaneEditor(player, player, player->getLcdSkin())
{
}

LumvaneEditor::LumvaneEditor(AudioFilterBase* owner, IQuenvarInstrument* instrument, int lcdSkin)
    : AudioFilterEditor(owner), mInstrument(instrument)
{
    mLook.setCurrentLcdLF(juce::jlimit(0, CQLookAndFeel::kNumSkins - 1, lcdSkin));

    mBackgrounds[kSynthPage] = LUMVANE_IMAGE(anim2_5);
    mBackgrounds[kPresetPage] = LUMVANE_IMAGE(anim1_6);
    mBackgrounds[kFullPage] = LUMVANE_IMAGE(fond);
    const int width = mBackgrounds[kFullPage].getWidth();
    const int height = mBackgrounds[kFullPage].getHeight();

    TmLookAndFeel::installAsDefault();

    mToolBar = std::make_unique<CToolBar>(mInstrument, this, mLook);
    mToolBar->setBounds(0, 0, width, layout::kToolbar.h);
    addAndMakeVisible(*mToolBar);

    IPresetManager* presets = mInstrument->getPresetManager();
    jassert(presets != nullptr);
    mPresetPanel = std::make_unique<CPresetPanel>(mInstrument, this, presets, mLook);
    mPresetPanel->setLookAndFeel(&mLook);
    mPresetPanel->setBounds(0, layout::kPresetPanel.y, width, layout::kPresetPanel.h);
    addAndMakeVisible(*mPresetPanel);

    mControlPanel = std::make_unique<CControlPanel>(mInstrument, this, mLook);
    mControlPanel->setBounds(0, layout::kControlPanelYFull, width, height - layout::kControlPanelYFull);
    addAndMakeVisible(*mControlPanel);

    mBubbleParam = std::make_unique<CBubbleParamComponent>(mInstrument, this);
    mBubbleParam->setLookAndFeel(&mLook);
    addChildComponent(*mBubbleParam);
    mBubbleMidi = std::make_unique<CBubbleMidiSetting>(mInstrument, this, mLook);
    mBubbleMidi->setLookAndFeel(&mLook);
    addChildComponent(*mBubbleMidi);
    mAbout = std::make_unique<CAboutPanel>(mInstrument, this, mLook);
    addChildComponent(*mAbout);

    mFullToPreset = std::make_unique<CBitmapAnim>(mLook);
    mFullToPreset->loadFull2Preset();
    mFullToSynth = std::make_unique<CBitmapAnim>(mLook);
    mFullToSynth->loadFull2Synth();
    mPresetToSynth = std::make_unique<CBitmapAnim>(mLook);
    mPresetToSynth->loadPreset2Synth();
    for (CBitmapAnim* anim : {mFullToPreset.get(), mFullToSynth.get(), mPresetToSynth.get()})
    {
        anim->setBounds(0, 0, kWidth, kHeight);
        anim->addListener(this);
    }

    setSize(width, height);
    LCDModeChanged();
}

LumvaneEditor::~LumvaneEditor()
{
    for (CBitmapAnim* anim : {mFullToPreset.get(), mFullToSynth.get(), mPresetToSynth.get()})
        anim->removeListener(this);
    removeAllChildren();
    // The components first: they leave the listener map, the browsables and the
    // database, and let go of the look-and-feel.
    mPresetToSynth.reset();
    mFullToSynth.reset();
    mFullToPreset.reset();
    mAbout.reset();
    mBubbleMidi.reset();
    mBubbleParam.reset();
    mControlPanel.reset();
    mPresetPanel.reset();
    mToolBar.reset();
    for (juce::Image& background : mBackgrounds)
        background = {};
}

// ---- GUI parameters -----------------------------------------------------------------

void LumvaneEditor::CMessenger::handleMessage(const juce::Message& message)
{
    if (const auto* gui = dynamic_cast<const CGuiParameterMessage*>(&message))
    {
        mEditor.mMessageThreadId.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
        mEditor.internalSendGuiParameter(gui->mId, gui->mValue);
    }
}

void LumvaneEditor::setGuiParameter(int id, float value)
{
    if (juce::Thread::getCurrentThreadId() == mMessageThreadId.load(std::memory_order_relaxed))
        internalSendGuiParameter(id, value);
    else
        mMessenger.postMessage(new CGuiParameterMessage(id, value));
}

void LumvaneEditor::internalSendGuiParameter(int id, float value)
{
    const gui_ids::Route route = gui_ids::route(id);
    void (IParameterListener::*deliver)(int, float) = &IParameterListener::setParameter;
    if (route.delivery == gui_ids::Delivery::highlight)
        deliver = &IParameterListener::setHighlight;
    else if (route.delivery == gui_ids::Delivery::ghost)
        deliver = &IParameterListener::setGhostValue;
    // The listeners of the id as they are now; one that leaves meanwhile is not called.
    const auto range = mListeners.equal_range(route.parameter);
    std::vector<IParameterListener*> listeners;
    for (auto it = range.first; it != range.second; ++it)
        listeners.push_back(it->second);
    for (IParameterListener* listener : listeners)
    {
        bool stillThere = false;
        const auto now = mListeners.equal_range(route.parameter);
        for (auto it = now.first; it != now.second && !stillThere; ++it)
            stillThere = it->second == listener;
        if (stillThere)
            (listener->*deliver)(route.parameter, value);
    }
}

void LumvaneEditor::addGuiParameterListener(int id, IParameterListener* listener)
{
    if (listener != nullptr)
        mListeners.emplace(id, listener);
}

void LumvaneEditor::removeGuiParameterListener(int id, IParameterListener* listener)
{
    const auto range = mListeners.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == listener)
        {
            mListeners.erase(it);
            return;
        }
}

// ---- browsing -------------------------------------------------------------------------

void LumvaneEditor::registerBrowsable(Browsable* browsable)
{
    if (browsable != nullptr)
        mBrowsables.add(browsable);
}

void LumvaneEditor::unregisterBrowsable(Browsable* browsable)
{
    if (browsable == nullptr)
        mBrowsables.clear();
    else
        mBrowsables.removeFirstMatchingValue(browsable);
}

void LumvaneEditor::browseFocus(int step)
{
    const int count = mBrowsables.size();
    if (count == 0)
        return;
    if (Browsable* focused = mBrowsables[mBrowseFocus])
        focused->setBrowseFocus(false);
    int index = mBrowseFocus + step;
    while (index >= count)
        index -= count;
    while (index < 0)
        index += count;
    mBrowseFocus = index;
    if (Browsable* focused = mBrowsables[mBrowseFocus])
        focused->setBrowseFocus(true);
}

void LumvaneEditor::browseAction()
{
    if (Browsable* focused = mBrowsables[mBrowseFocus])
        focused->browseAction();
}

// ---- pages ----------------------------------------------------------------------------

void LumvaneEditor::hideOverlays()
{
    mBubbleMidi->setVisible(false);
    mBubbleParam->setVisible(false);
    mAbout->setVisible(false);
}

void LumvaneEditor::changeToPage(int page)
{
    if (page == mCurrentPage || page < kSynthPage || page > kFullPage)
        return;
    hideOverlays();
    removeAllChildren();

    if (mInstrument->animationEnabled() == 0)
    {
        mCurrentPage = page;
        layOutCurrentPage();
        return;
    }

    struct Transition
    {
        int from, to;
        CBitmapAnim* anim;
        bool forward;
        int heightAtStart; // 0: unchanged
    };
    const Transition transitions[] = {
        {kFullPage, kSynthPage, mFullToSynth.get(), true, 0},
        {kFullPage, kPresetPage, mFullToPreset.get(), true, 0},
        {kSynthPage, kFullPage, mFullToSynth.get(), false, kHeight},
        {kSynthPage, kPresetPage, mPresetToSynth.get(), false, 0},
        {kPresetPage, kFullPage, mFullToPreset.get(), false, kHeight},
        {kPresetPage, kSynthPage, mPresetToSynth.get(), true, layout::kSynthPageHeight},
    };
    for (const Transition& t : transitions)
        if (t.from == mCurrentPage && t.to == page)
        {
            addAndMakeVisible(*t.anim);
            if (t.forward)
                t.anim->playForward();
            else
                t.anim->playBackward();
            if (t.heightAtStart > 0)
                setSize(kWidth, t.heightAtStart);
            break;
        }
    // The toolbar stays on top of the animation; the page follows at its end.
    addAndMakeVisible(*mToolBar);
    mCurrentPage = page;
}

void LumvaneEditor::animMessage(int)
{
    removeAllChildren();
    layOutCurrentPage();
}

void LumvaneEditor::layOutCurrentPage()
{
    addAndMakeVisible(*mToolBar);
    switch (mCurrentPage)
    {
        case kPresetPage:
            addAndMakeVisible(*mPresetPanel);
            break;
        case kFullPage:
            mControlPanel->setTopLeftPosition(0, layout::kControlPanelYFull);
            addAndMakeVisible(*mPresetPanel);
            addAndMakeVisible(*mControlPanel);
            break;
        default:
            mControlPanel->setTopLeftPosition(0, layout::kControlPanelYSynth);
            addAndMakeVisible(*mControlPanel);
            break;
    }
    setSize(kWidth, pageHeight(mCurrentPage));
    hideOverlays();
    addChildComponent(*mBubbleParam);
    addChildComponent(*mBubbleMidi);
    addChildComponent(*mAbout);
    repaint();
}

// ---- services of the widgets ----------------------------------------------------------

void LumvaneEditor::showPresetEditor(bool show)
{
    mPresetPanel->showPresetEditor(show);
}

void LumvaneEditor::skinChanged()
{
    mInstrument->setLcdSkin(mLook.getCurrentLcdLF());
    sendLookAndFeelChange();
    // The panels the current page has detached take the skin as well.
    for (juce::Component* panel : {static_cast<juce::Component*>(mPresetPanel.get()),
                                   static_cast<juce::Component*>(mControlPanel.get())})
        if (panel->getParentComponent() != this)
            panel->sendLookAndFeelChange();
    repaint();
}

void LumvaneEditor::LCDModeChanged()
{
    mControlPanel->showAssignationLCDs(mInstrument->showAssignationLCDs());
}

void LumvaneEditor::showBubbleParam(int id, juce::Component* target)
{
    const bool knob = id >= 0 && id <= 14;
    if (!knob && id != gui_ids::kGeneralTune)
        return;
    mBubbleParam->setAllowedPlacement(knob ? (CBubble::left | CBubble::right) : CBubble::below);
    if (mBubbleMidi->isVisible())
        return;
    mBubbleParam->setParam(id);
    mBubbleParam->setPosition(target);
    mBubbleParam->setVisible(true);
}

void LumvaneEditor::hideBubbleParam()
{
    mBubbleParam->setParam(-1);
    mBubbleParam->setVisible(false);
}

void LumvaneEditor::showBubbleMidi(int id, juce::Component* target, int secondId)
{
    if (id == 15 || id == 16 || id == gui_ids::kGeneralTune)
        return;
    mBubbleParam->setVisible(false);
    mBubbleMidi->setParam(id, secondId);
    mBubbleMidi->setPosition(target);
    mBubbleMidi->ensureIsVisible();
    mBubbleMidi->setVisible(true);
}

void LumvaneEditor::hideBubbleMidi()
{
    mBubbleMidi->setParam(-1, -1);
    mBubbleMidi->setVisible(false);
}

void LumvaneEditor::showAboutBox(bool)
{
    mAbout->setCentrePosition(getWidth() / 2, getHeight() / 2);
    mAbout->setVisible(!mAbout->isVisible());
}

// ---- painting and the mouse -----------------------------------------------------------

void LumvaneEditor::paint(juce::Graphics& g)
{
    // The page images leave their LCD windows transparent.
    g.fillAll(mLook.getLcdBackColour(-1));
    g.drawImageAt(mBackgrounds[mCurrentPage], 0, 0);
}

void LumvaneEditor::mouseDown(const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;
    mBubbleParam->setVisible(false);
    mBubbleMidi->setVisible(false);
}
