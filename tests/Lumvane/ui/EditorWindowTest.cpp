// The editor window on the real database with a generated library and the
// fake player: the three pages with their sizes and children, every page
// transition's frames and timing on the injected clock, the delivery of GUI
// parameters (posted until the message thread is known, posted from other
// threads, dropped once the editor is gone), the browse focus, the pop-ups'
// id filters, the about box, skins, the preset editor and what the editor's
// widgets leave behind when it goes.
#include "BrowserFixture.h"
#include "Lumvane/midi/StubFilter.h"

#include "Lumvane/ui/CAboutPanel.h"
#include "Lumvane/ui/CBitmapAnim.h"
#include "Lumvane/ui/CBubbleMidiSetting.h"
#include "Lumvane/ui/CBubbleParamComponent.h"
#include "Lumvane/ui/CImageButton.h"
#include "Lumvane/ui/CControlPanel.h"
#include "Lumvane/ui/CPadPanel.h"
#include "Lumvane/ui/CPresetEdit.h"
#include "Lumvane/ui/CPresetFilter.h"
#include "Lumvane/ui/CPresetList.h"
#include "Lumvane/ui/CQKnob.h"
#include "Lumvane/ui/CToolBar.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/LumvaneEditor.h"
#include "Lumvane/ui/TmLookAndFeel.h"

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::deliverPendingMessages;
namespace layout = lumvane::ui::layout;

// The editor needs an owning filter to be constructed. This one has no parameters, and the tests
// set and read their state on the player instead.
class COwner final : public StubFilter
{
public:
    int getNumParameters() override { return 0; }
    float getParameter(int) override { return 0.0f; }
    void setParameter(int, float) override {}
};

// The real database, counting the listeners registered with it.
class CCountingPresets final : public CPresetManager
{
public:
    // The call is recorded and then passed on, so the real database still notifies the listener.
    void addPresetManagerListener(PresetManagerListener* listener) override
    {
        listeners.insert(listener);
        CPresetManager::addPresetManagerListener(listener);
    }
    void removePresetManagerListener(PresetManagerListener* listener) override
    {
        listeners.erase(listener);
        CPresetManager::removePresetManagerListener(listener);
    }
    // As a set it counts a listener registered twice once, and a single removal clears it. The
    // pointers are compared and not followed, so the set may be read after the listeners are gone.
    std::set<PresetManagerListener*> listeners;
};

// Each call becomes one line made of name, kind, id and value. Several widgets can share a log,
// which makes the order of calls between them visible as well.
class CWidget final : public IParameterListener
{
public:
    CWidget(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
    void setParameter(int id, float value) override { add("value", id, value); }
    void setGhostValue(int id, float value) override { add("ghost", id, value); }
    void setHighlight(int id, float value) override { add("highlight", id, value); }

private:
    void add(const char* what, int id, float value)
    {
        // The value is written with two decimals, so 0.125 appears as 0.12 in the expected lines.
        mLog.push_back(std::string(mName) + " " + what + " " + std::to_string(id) + " " +
                       juce::String(value, 2).toStdString());
    }
    std::vector<std::string>& mLog;
    // The pointer is kept without a copy, so the name must outlive the widget; the tests pass
    // string literals.
    const char* mName;
};

// Records the focus it was last told and counts the actions it received, so a test can see which
// entry the editor addressed.
class CBrowsable final : public Browsable
{
public:
    void setBrowseFocus(bool on) override { focused = on; }
    void browseAction() override { ++actions; }
    bool focused = false;
    int actions = 0;
};

class EditorWindow : public ui_test::UiTest
{
protected:
    EditorWindow() { testing_support::loadLibrary(db, 60, 4); }
    // The editor goes first, while the player, the database and the log are all alive. Left to
    // member order, the log, declared after the editor, would be destroyed before it.
    ~EditorWindow() override { editor.reset(); }

    // Messages posted during construction are delivered before the test begins. That alone does
    // not make GUI values arrive at once: the first value a test sets is still posted.
    LumvaneEditor& open(int skin = 2)
    {
        editor = std::make_unique<LumvaneEditor>(&owner, &player, skin);
        deliverPendingMessages();
        return *editor;
    }

    // Reaches `page` without an animation.
    void goTo(int page)
    {
        // Without animation changeToPage lays the page out inside the call. The old setting is put
        // back afterwards, so a test can go to its starting page this way and then watch an
        // animated change.
        const int animation = player.animation;
        player.animation = 0;
        editor->changeToPage(page);
        player.animation = animation;
    }

    // Children come in drawing order, the rearmost first, so comparing the list checks the
    // stacking as well as the content.
    std::vector<juce::Component*> children() const
    {
        std::vector<juce::Component*> all;
        for (int i = 0; i < editor->getNumChildComponents(); ++i)
            all.push_back(editor->getChildComponent(i));
        return all;
    }

    // What each page holds, in order, and its size.
    void expectPage(int page)
    {
        SCOPED_TRACE("page " + std::to_string(page));
        LumvaneEditor& e = *editor;
        // The synth page leaves out the preset panel, and the preset page the control panel. The
        // pop-ups and the about panel come last on all three pages, so they open in front of the
        // panels.
        std::vector<juce::Component*> expected{&e.toolBar()};
        if (page != LumvaneEditor::kSynthPage)
            expected.push_back(&e.presetPanel());
        if (page != LumvaneEditor::kPresetPage)
            expected.push_back(&e.controlPanel());
        expected.insert(expected.end(), {&e.valuePopup(), &e.midiPopup(), &e.aboutPanel()});
        EXPECT_EQ(children(), expected);
        // Indexed by page: synth 400, preset 360, full 700. The full page fits both panels
        // exactly, the preset panel down to 30 + 330 = 360 and the control panel from there to
        // 700.
        const int heights[] = {400, 360, 700};
        EXPECT_EQ(e.getBounds(), juce::Rectangle<int>(0, 0, 700, heights[page]));
        EXPECT_EQ(e.getCurrentPage(), page);
        EXPECT_EQ(e.toolBar().getBounds(), juce::Rectangle<int>(0, 0, 700, 24));
        // Checked on the synth page too, where the preset panel is not a child but keeps its
        // bounds.
        EXPECT_EQ(e.presetPanel().getBounds(), juce::Rectangle<int>(0, 30, 700, 330));
        if (page != LumvaneEditor::kPresetPage)
        {
            EXPECT_EQ(e.controlPanel().getBounds(),
                      juce::Rectangle<int>(0, page == LumvaneEditor::kSynthPage ? 50 : 360, 700, 340));
        }
        // The last three entries are children but hidden. With the six children of the full page,
        // indices 0 to 2 are visible and 3 to 5 are not; with five children, 0 and 1 are visible.
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i]->isVisible(), i + 3 < expected.size()) << i;
    }

    COwner owner;
    CCountingPresets db;
    ui_test::BrowserPlayer player{db, &midi};
    std::unique_ptr<LumvaneEditor> editor;
    std::vector<std::string> log;
};

// ---- pages -----------------------------------------------------------------------

TEST_F(EditorWindow, ItOpensOnTheFullPageInTheStoredSkin)
{
    open(3);
    expectPage(LumvaneEditor::kFullPage);
    EXPECT_EQ(editor->getLookAndFeel()->getCurrentLcdLF(), 3);
    EXPECT_NE(dynamic_cast<TmLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    // The preset panel and the pop-ups draw their framework parts in the skin.
    for (juce::Component* skinned : {static_cast<juce::Component*>(&editor->presetPanel()),
                                     static_cast<juce::Component*>(&editor->valuePopup()),
                                     static_cast<juce::Component*>(&editor->midiPopup())})
        EXPECT_EQ(&skinned->getLookAndFeel(), static_cast<juce::LookAndFeel*>(editor->getLookAndFeel()));
    // The three animations exist from the start but belong to no parent until a transition plays
    // them.
    for (CBitmapAnim* anim : {&editor->fullToPresetAnimation(), &editor->fullToSynthAnimation(),
                              &editor->presetToSynthAnimation()})
    {
        EXPECT_EQ(anim->getParentComponent(), nullptr);
        EXPECT_EQ(anim->getBounds(), juce::Rectangle<int>(0, 0, 700, 700));
    }
    // In page order: synth, preset, full. Comparing two juce::Image objects asks whether they
    // share the same pixel data, not whether the pixels are alike, so the macro has to hand out
    // the same image each time.
    const juce::Image backgrounds[] = {LUMVANE_IMAGE(anim2_5), LUMVANE_IMAGE(anim1_6), LUMVANE_IMAGE(fond)};
    for (int page = 0; page < 3; ++page)
        EXPECT_TRUE(editor->pageBackground(page) == backgrounds[page]) << page;
}

TEST_F(EditorWindow, WithoutAnimationEveryPageIsLaidOutAtOnce)
{
    open();
    player.animation = 0;
    // Every change between the three pages, each once.
    for (const int page : {0, 1, 2, 1, 0, 2})
    {
        editor->changeToPage(page);
        expectPage(page);
    }
    // The page in force: nothing happens, not even to the about panel.
    editor->showAboutBox(true);
    editor->changeToPage(2);
    EXPECT_TRUE(editor->aboutPanel().isVisible());
}

TEST_F(EditorWindow, APageShowsItsBackgroundCutToItsSize)
{
    open();
    goTo(LumvaneEditor::kSynthPage);
    const juce::Image shown = ui_test::snapshot(*editor);
    ASSERT_EQ(shown.getHeight(), 400);
    const juce::Image& background = editor->pageBackground(LumvaneEditor::kSynthPage);
    // Between the toolbar and the control panel only the page image shows.
    for (const juce::Point<int> at : {juce::Point<int>{5, 35}, {350, 45}, {690, 27}})
        EXPECT_TRUE(ui_test::near(ui_test::pixel(shown, at.x, at.y), ui_test::pixel(background, at.x, at.y)))
            << at.toString();
}

// The frames a transition shows, by image name, with the editor's size while it plays.
struct TransitionCase
{
    int from, to;
    // A pointer to the accessor and not to an animation, so the table can be built without an
    // editor and applied to the one under test.
    CBitmapAnim& (LumvaneEditor::*anim)();
    std::vector<juce::Image> frames;
    // The taller of the two pages, so neither is cut off while the frames play: 400 for synth and
    // preset, 700 whenever the full page is involved.
    int heightWhilePlaying;
};

std::vector<TransitionCase> transitionCases()
{
    // The series stops at anim2_4 because the next picture, anim2_5, is the synth page's own
    // background. In the same way anim1_5 is followed by anim1_6, the background of the preset
    // page.
    const auto fullToSynth = std::vector<juce::Image>{LUMVANE_IMAGE(anim2_0), LUMVANE_IMAGE(anim2_1),
                                                      LUMVANE_IMAGE(anim2_2), LUMVANE_IMAGE(anim2_3),
                                                      LUMVANE_IMAGE(anim2_4)};
    const auto fullToPreset = std::vector<juce::Image>{LUMVANE_IMAGE(anim1_0), LUMVANE_IMAGE(anim1_1),
                                                       LUMVANE_IMAGE(anim1_2), LUMVANE_IMAGE(anim1_3),
                                                       LUMVANE_IMAGE(anim1_4), LUMVANE_IMAGE(anim1_5)};
    // This transition has no pictures of its own. It runs three frames of the preset series
    // backwards and then takes the last frame of the synth series.
    const auto presetToSynth = std::vector<juce::Image>{LUMVANE_IMAGE(anim1_5), LUMVANE_IMAGE(anim1_4),
                                                        LUMVANE_IMAGE(anim1_3), LUMVANE_IMAGE(anim2_4)};
    const auto reversed = [](std::vector<juce::Image> frames) { return std::vector<juce::Image>(frames.rbegin(), frames.rend()); };
    // Three animation objects serve six transitions. The way back uses the same object with its
    // frames reversed, so the frames must be loaded anew at each start.
    return {
        {2, 0, &LumvaneEditor::fullToSynthAnimation, fullToSynth, 700},
        {2, 1, &LumvaneEditor::fullToPresetAnimation, fullToPreset, 700},
        {0, 2, &LumvaneEditor::fullToSynthAnimation, reversed(fullToSynth), 700},
        {0, 1, &LumvaneEditor::presetToSynthAnimation, reversed(presetToSynth), 400},
        {1, 2, &LumvaneEditor::fullToPresetAnimation, reversed(fullToPreset), 700},
        {1, 0, &LumvaneEditor::presetToSynthAnimation, presetToSynth, 400},
    };
}

TEST_F(EditorWindow, EveryTransitionShowsItsFramesTenASecondThenLaysOutThePage)
{
    open();
    for (const TransitionCase& c : transitionCases())
    {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        goTo(c.from);
        CBitmapAnim& anim = (editor.get()->*c.anim)();
        const int count = static_cast<int>(c.frames.size());
        // Times are taken relative to the injected clock, which keeps running from one case to the
        // next.
        const juce::uint32 start = clock.nowMs();
        editor->changeToPage(c.to);
        // The animation with the toolbar on top, the page value already the new one.
        EXPECT_EQ(children(), (std::vector<juce::Component*>{&anim, &editor->toolBar()}));
        EXPECT_EQ(editor->getHeight(), c.heightWhilePlaying);
        EXPECT_EQ(editor->getCurrentPage(), c.to);
        ASSERT_EQ(anim.getNumFrames(), count);

        // Ticks of 50 ms: frame k shows from 100 k ms to 100 k + 99 ms.
        for (int t = 0; t < count * 100; t += 50)
        {
            clock.set(start + static_cast<juce::uint32>(t));
            anim.timerCallback();
            ASSERT_TRUE(anim.getFrame(anim.getCurrentFrame()) == c.frames[static_cast<std::size_t>(t / 100)])
                << "at " << t << " ms";
        }
        // Delivering here would bring out a layout posted too early. At this point the last frame
        // has been on show for 50 of its 100 ms.
        deliverPendingMessages();
        EXPECT_EQ(children().front(), &anim) << "laid out before the last frame had its time";
        // The moment the last frame's time is up, 500 ms for five frames. The timer has to stop in
        // this callback, and pending messages are delivered before the page is checked, as the end
        // may reach the editor that way.
        clock.set(start + static_cast<juce::uint32>(count * 100));
        anim.timerCallback();
        EXPECT_FALSE(anim.isTimerRunning());
        deliverPendingMessages();
        expectPage(c.to);
        EXPECT_EQ(anim.getParentComponent(), nullptr);
    }
}

TEST_F(EditorWindow, APageChangeDuringATransitionIsLaidOutWhenTheFirstEnds)
{
    open();
    const juce::uint32 start = clock.nowMs();
    editor->changeToPage(LumvaneEditor::kPresetPage); // six frames, 600 ms
    clock.advance(300);
    editor->fullToPresetAnimation().timerCallback();
    // The current page is already the preset page although its animation is half done, so this
    // change counts as preset to synth. It starts at 300 ms and, with four frames, ends at 700 ms,
    // after the first animation's end at 600 ms.
    editor->changeToPage(LumvaneEditor::kSynthPage); // preset to synth, four frames
    EXPECT_EQ(editor->getHeight(), 400);
    clock.set(start + 600);
    editor->fullToPresetAnimation().timerCallback();
    deliverPendingMessages();
    // The first animation's end lays out the page now current.
    expectPage(LumvaneEditor::kSynthPage);
    EXPECT_TRUE(editor->presetToSynthAnimation().isTimerRunning()) << "the second still times, off-screen";
    // The second animation ends on a page that is already laid out. Its late end must leave the
    // same children and sizes.
    clock.set(start + 700);
    editor->presetToSynthAnimation().timerCallback();
    deliverPendingMessages();
    expectPage(LumvaneEditor::kSynthPage);
}

TEST_F(EditorWindow, AnAnimationPaintsItsFrameOverTheSkinsBackColour)
{
    open(3);
    editor->changeToPage(LumvaneEditor::kPresetPage);
    CBitmapAnim& anim = editor->fullToPresetAnimation();
    const juce::Image shown = ui_test::snapshot(anim);
    const juce::Image& frame = anim.getFrame(0);
    const juce::Colour back = editor->getLookAndFeel()->getLcdBackColour(-1);
    // The LCD window of the first frame is clear: the skin shows through it;
    // elsewhere the frame's own pixels.
    const juce::Point<int> window = layout::kLcdWindow.rect().getCentre();
    // If the frame were opaque here, the next check would see the frame and not the skin's colour,
    // so this condition is settled first.
    ASSERT_EQ(ui_test::pixel(frame, window.x, window.y).getAlpha(), 0);
    EXPECT_TRUE(ui_test::near(ui_test::pixel(shown, window.x, window.y), back));
    EXPECT_TRUE(ui_test::near(ui_test::pixel(shown, 20, 600), ui_test::pixel(frame, 20, 600)));
}

// ---- GUI parameters ----------------------------------------------------------------

TEST_F(EditorWindow, ValuesGoToTheWidgetsOfTheirIdByRangeOnTheMessageThread)
{
    open();
    // Both widgets share one log, and for id 5 the first registers before the second. The expected
    // lines below show them served in that order.
    CWidget first(log, "first"), second(log, "second");
    editor->addGuiParameterListener(5, &first);
    editor->addGuiParameterListener(7, &second);
    editor->addGuiParameterListener(99999, &second);
    editor->addGuiParameterListener(5, &second);
    // Ids below 100000 are plain values, those from 100000 highlights and those from 200000 ghost
    // values, with the offset taken off: 200005 is the ghost of 5. 99999 is the last plain id, and
    // 6 has no listener, so the seven values sent make nine lines.
    const std::pair<int, float> sent[] = {{5, 0.25f},     {200005, 0.5f}, {100005, 1.0f}, {100007, 2.0f},
                                          {200007, 0.75f}, {99999, 0.5f},  {6, 1.0f}};
    for (const auto& [id, value] : sent)
        editor->setGuiParameter(id, value);
    // Until a posted value has arrived, even the message thread's are posted.
    EXPECT_TRUE(log.empty());
    deliverPendingMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"first value 5 0.25", "second value 5 0.25", "first ghost 5 0.50",
                                             "second ghost 5 0.50", "first highlight 5 1.00",
                                             "second highlight 5 1.00", "second highlight 7 2.00",
                                             "second ghost 7 0.75", "second value 99999 0.50"}));

    // From now on the message thread's values arrive at once; removing one of
    // two listeners leaves the other.
    log.clear();
    editor->removeGuiParameterListener(5, &first);
    editor->setGuiParameter(5, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"second value 5 0.50"}));

    // Another thread's values are posted, in their order.
    log.clear();
    std::thread other([&] {
        editor->setGuiParameter(5, 0.75f);
        editor->setGuiParameter(200005, 0.125f);
    });
    // Joining first means that both values have been handed over when the log is read. An empty
    // log then shows that they were posted and not merely late, and no two threads touch the log
    // at once.
    other.join();
    EXPECT_TRUE(log.empty());
    deliverPendingMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"second value 5 0.75", "second ghost 5 0.12"}));
    // The widgets are locals and die before the fixture's editor, so they must leave its listener
    // table first. The first widget was removed above.
    editor->removeGuiParameterListener(5, &second);
    editor->removeGuiParameterListener(7, &second);
    editor->removeGuiParameterListener(99999, &second);
}

TEST_F(EditorWindow, ItsOwnWidgetsFollowTheValuesTheyRegisteredFor)
{
    open();
    editor->setGuiParameter(1, 0.7f);     // filter cutoff
    editor->setGuiParameter(18, 1.0f);    // snapshot 1 is the current one
    editor->setGuiParameter(26, 0.75f);   // general tune
    deliverPendingMessages();
    EXPECT_NEAR(editor->controlPanel().knobFor(1)->getValue(), 0.7, 1e-6);
    EXPECT_TRUE(editor->controlPanel().padPanel().pad(0).isLit());
    EXPECT_NEAR(editor->toolBar().tuneKnob().getValue(), 0.75, 1e-6);
    // No delivery is needed this time: the values posted above have arrived, so the message
    // thread's calls now take effect at once.
    editor->setGuiParameter(18, 0.0f);
    EXPECT_FALSE(editor->controlPanel().padPanel().pad(0).isLit());
}

TEST_F(EditorWindow, AValuePostedToAnEditorThatIsGoneIsDropped)
{
    open();
    CWidget widget(log, "widget");
    editor->addGuiParameterListener(5, &widget);
    editor->setGuiParameter(5, 0.5f);
    editor->removeGuiParameterListener(5, &widget);
    // The value is still queued when the editor is destroyed. Delivering it afterwards must not
    // reach into the old editor.
    editor.reset();
    deliverPendingMessages();
    EXPECT_TRUE(log.empty());
}

// ---- browsing ----------------------------------------------------------------------

TEST_F(EditorWindow, TheFilterColumnsCellsAreTheBrowsablesAndTheFocusCycles)
{
    open();
    CPresetFilter& column = editor->presetPanel().filterColumn();
    const auto cells = column.getButtons();
    ASSERT_GT(cells.size(), 5);
    EXPECT_EQ(editor->getNumBrowsables(), cells.size());
    // Reset, Favorites, User presets, then the first instrument.
    for (int i = 0; i < 4; ++i)
        editor->browseFocus(1);
    EXPECT_EQ(editor->getBrowseFocus(), 3);
    EXPECT_TRUE(cells[3]->hasBrowseFocus());
    EXPECT_FALSE(cells[2]->hasBrowseFocus());
    editor->browseAction();
    // The cell's action may take effect through a posted message, so the queue is emptied before
    // the database is asked.
    deliverPendingMessages();
    EXPECT_TRUE(db.isFilterOn(cells[3]->getFieldName(), cells[3]->getFilterValue()));

    // Stand-ins: three entries.
    editor->unregisterBrowsable(nullptr);
    editor->browseAction(); // the focus index stays, its entry is gone
    CBrowsable b[3];
    for (CBrowsable& one : b)
        editor->registerBrowsable(&one);
    editor->browseFocus(1); // from 3, wrapped: 4 - 3
    EXPECT_EQ(editor->getBrowseFocus(), 1);
    // Three entries from index 1: 2, then 3 wraps to 0, then 1.
    const int forward[] = {2, 0, 1};
    for (const int expected : forward)
    {
        editor->browseFocus(1);
        EXPECT_EQ(editor->getBrowseFocus(), expected);
        // All three are checked, so the entry that had the focus before must have been told that
        // it lost it.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(b[i].focused, i == expected);
    }
    // From index 1 back to 0, then -1 wraps to the last entry, 2.
    editor->browseFocus(-1);
    editor->browseFocus(-1);
    EXPECT_EQ(editor->getBrowseFocus(), 2);
    editor->browseAction();
    EXPECT_EQ(b[2].actions, 1);
    editor->unregisterBrowsable(&b[1]);
    EXPECT_EQ(editor->getNumBrowsables(), 2);
    editor->unregisterBrowsable(nullptr);
    editor->browseFocus(1);
    editor->browseAction();
    EXPECT_EQ(b[2].actions, 1) << "nothing to browse";
}

TEST_F(EditorWindow, FromNoFocusOneStepBackLandsOnTheLastButOne)
{
    open();
    editor->unregisterBrowsable(nullptr);
    CBrowsable b[3];
    for (CBrowsable& one : b)
        editor->registerBrowsable(&one);
    // No focus is -1, so a step back gives -2, and adding the count of three lands on 1. A first
    // step back therefore does not reach the last entry.
    editor->browseFocus(-1);
    EXPECT_EQ(editor->getBrowseFocus(), 1);
    // Clearing the list leaves the index at 1, beyond the single entry added next. The step
    // forward makes 2, which has to wrap to 0 in a list of one.
    editor->unregisterBrowsable(nullptr);
    CBrowsable single;
    editor->registerBrowsable(&single);
    for (const int step : {1, -1, -1})
    {
        editor->browseFocus(step);
        EXPECT_EQ(editor->getBrowseFocus(), 0);
        EXPECT_TRUE(single.focused);
    }
}

// ---- pop-ups -------------------------------------------------------------------------

TEST_F(EditorWindow, OnlyTheKnobsAndTheTuneShowTheValuePopup)
{
    open();
    CQKnob& cutoff = *editor->controlPanel().knobFor(1);
    CBubbleParamComponent& popup = editor->valuePopup();
    struct Case
    {
        int id;
        juce::Component* target;
        bool shown;
    };
    // The rejected ids use the same knob as accepted ones, so it is the id that decides and not
    // the component. 15 and 16 are the wheels, and -1 stands for no parameter.
    const Case cases[] = {{15, &cutoff, false}, {16, &cutoff, false}, {30, &cutoff, false}, {-1, &cutoff, false},
                          {1, &cutoff, true},   {14, &cutoff, true},  {26, &editor->toolBar().tuneKnob(), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Hidden before each row, so a pop-up still open from the row before cannot pass for a new
        // one.
        editor->hideBubbleParam();
        editor->showBubbleParam(c.id, c.target);
        EXPECT_EQ(popup.isVisible(), c.shown);
        if (!c.shown)
            continue;
        EXPECT_EQ(popup.getParam(), c.id);
        const auto placement = popup.getPlacement();
        // The tune knob sits in the toolbar at the top edge, so its pop-up opens below it. For the
        // knobs either side is accepted.
        if (c.id == 26)
            EXPECT_EQ(placement, CBubble::below);
        else
            EXPECT_TRUE(placement == CBubble::left || placement == CBubble::right);
    }
    editor->hideBubbleParam();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.getParam(), -1);

    // While the MIDI-learn pop-up shows, no value pop-up.
    editor->showBubbleMidi(1, &cutoff, -1);
    editor->showBubbleParam(2, editor->controlPanel().knobFor(2));
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(EditorWindow, TheMidiLearnPopupIsNotForTheWheelsOrTheTune)
{
    open();
    CBubbleMidiSetting& popup = editor->midiPopup();
    for (const int id : {15, 16, 26})
    {
        editor->showBubbleMidi(id, editor->controlPanel().knobFor(0), -1);
        EXPECT_FALSE(popup.isVisible()) << id;
    }
    // It hides the value pop-up; by the toolbar it is moved down into the window.
    editor->showBubbleParam(0, editor->controlPanel().knobFor(0));
    editor->showBubbleMidi(35, &editor->toolBar().nextButton(), -1);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_FALSE(editor->valuePopup().isVisible());
    EXPECT_EQ(popup.getFirstParam(), 35);
    EXPECT_GE(popup.getY(), 0);
    EXPECT_EQ(popup.getContentArea().getWidth(), layout::kMidiPopupSingleWidth);
    // The filter column's pair.
    editor->showBubbleMidi(37, &editor->presetPanel().filterColumn(), 38);
    EXPECT_EQ(popup.getSecondParam(), 38);
    EXPECT_EQ(popup.getContentArea().getWidth(), layout::kMidiPopupDoubleWidth);
    editor->hideBubbleMidi();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.getFirstParam(), -1);
}

TEST_F(EditorWindow, APressOnTheBackgroundHidesBothPopups)
{
    open();
    ui_test::DesktopWindow window(*editor);
    ui_test::Mouse mouse;
    // The strip between the toolbar and the preset panel is the editor's own.
    const juce::Point<int> background{350, 27};
    // A child at this point would receive the click in the editor's place, so the strip, rows 24
    // to 29, is confirmed to be free first.
    ASSERT_EQ(editor->getComponentAt(background), editor.get());
    // The two pop-ups are tried one after the other because they cannot be open together.
    editor->showBubbleParam(1, editor->controlPanel().knobFor(1));
    ASSERT_TRUE(editor->valuePopup().isVisible());
    mouse.click(*editor, background);
    EXPECT_FALSE(editor->valuePopup().isVisible());
    editor->showBubbleMidi(1, editor->controlPanel().knobFor(1), -1);
    ASSERT_TRUE(editor->midiPopup().isVisible());
    mouse.click(*editor, background);
    EXPECT_FALSE(editor->midiPopup().isVisible());
}

// ---- the other services ------------------------------------------------------------

TEST_F(EditorWindow, TheAboutBoxIsCentredAndEachCallTogglesIt)
{
    open();
    CAboutPanel& about = editor->aboutPanel();
    editor->showAboutBox(true);
    EXPECT_TRUE(about.isVisible());
    EXPECT_EQ(about.getBounds().getCentre(), juce::Point<int>(350, 350));
    // The same argument closes the panel, and further down false opens it: the current visibility
    // decides, not the argument.
    editor->showAboutBox(true);
    EXPECT_FALSE(about.isVisible());
    goTo(LumvaneEditor::kSynthPage);
    editor->showAboutBox(false);
    EXPECT_TRUE(about.isVisible());
    // The synth page is 400 high, so the centre moves from 350 to 200. The position is worked out
    // when the panel is shown.
    EXPECT_EQ(about.getBounds().getCentre(), juce::Point<int>(350, 200));
    // A page change hides it.
    goTo(LumvaneEditor::kFullPage);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(EditorWindow, ASkinChangeIsStoredAndReachesThePanelsOffThePage)
{
    open(0);
    goTo(LumvaneEditor::kSynthPage);
    CQLookAndFeel& look = *editor->getLookAndFeel();
    look.setCurrentLcdLF(3);
    // Takes no argument, so the look must already hold the new skin. The call stores that number
    // in the player and passes the change on to the panels.
    editor->skinChanged();
    EXPECT_EQ(player.lcdSkin, 3);
    // The list is no child on this page, yet it has taken the new back colour.
    EXPECT_EQ(editor->presetPanel().list().findColour(juce::ListBox::backgroundColourId), look.getLcdBackColour(3));
    goTo(LumvaneEditor::kFullPage);
    const juce::Image shown = ui_test::snapshot(*editor);
    const juce::Point<int> lcd{185, 200}; // in the LCD window, between the filter column and the list
    EXPECT_TRUE(ui_test::near(ui_test::pixel(shown, lcd.x, lcd.y), look.getLcdBackColour(3)));
}

TEST_F(EditorWindow, ThePresetEditorShownAndHiddenIsTheBrowsersOwn)
{
    open();
    // Hiding the preset editor saves the current preset, so one is made current first.
    player.setPreset(db.getPreset(0));
    deliverPendingMessages();
    editor->showPresetEditor(true);
    EXPECT_TRUE(editor->presetPanel().presetEditor().isVisible());
    editor->showPresetEditor(false);
    EXPECT_FALSE(editor->presetPanel().presetEditor().isVisible());
    EXPECT_EQ(player.saveCalls, 1) << "hiding saves the current preset";
}

TEST_F(EditorWindow, ItsWidgetsLeaveTheDatabaseAndTheMidiManagerWithIt)
{
    // The database may have listeners before the editor exists. The set is kept so that the end
    // can be compared with exactly this state and not with an empty one.
    const std::set<PresetManagerListener*> before = db.listeners;
    open();
    EXPECT_GT(db.listeners.size(), before.size());
    EXPECT_FALSE(midi.listeners.empty());
    for (const int id : {0, 1, 2, 9, 14, 15, 16, 18, 21, 26, 39})
        EXPECT_GE(editor->getNumGuiParameterListeners(id), 1) << id;
    // During a transition the panels are not children of the editor. Their listeners must still
    // go, which therefore cannot depend on walking the child tree.
    editor->changeToPage(LumvaneEditor::kSynthPage); // gone in the middle of a transition
    editor.reset();
    EXPECT_EQ(db.listeners, before);
    EXPECT_TRUE(midi.listeners.empty());
    // Messages posted before the editor was destroyed may still be queued; delivering them shows
    // that they no longer need it.
    deliverPendingMessages();
}

} // namespace
