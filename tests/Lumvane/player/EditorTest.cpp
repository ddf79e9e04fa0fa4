// The editor's delivery of GUI parameters to its widgets and its browse focus.
#include "common/juce/JuceTestEnvironment.h"

#include "Lumvane/Lumvane.h"
#include "Lumvane/ui/LumvaneEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::deliverPendingMessages;

// Turns each callback into one line of text in a log that several widgets share, so a test can
// compare both what arrived and in which order across widgets.
class CWidget final : public IParameterListener
{
public:
    explicit CWidget(std::vector<std::string>& log, const char* name) : mLog(log), mName(name) {}
    void setParameter(int id, float value) override { add("value", id, value); }
    void setGhostValue(int id, float value) override { add("ghost", id, value); }
    void setHighlight(int id, float value) override { add("highlight", id, value); }

private:
    void add(const char* what, int id, float value)
    {
        // Two decimals are enough for the values sent here: id 5 with 0.25 on the widget "knob"
        // gives "knob value 5 0.25".
        mLog.push_back(std::string(mName) + " " + what + " " + std::to_string(id) + " " + juce::String(value, 2).toStdString());
    }
    std::vector<std::string>& mLog;
    // The pointer is kept, not the text, so the name must outlive the widget; the tests pass
    // string literals.
    const char* mName;
};

class CBrowsable final : public Browsable
{
public:
    void setBrowseFocus(bool focused) override { this->focused = focused; }
    void browseAction() override { ++actions; }
    bool focused = false;
    int actions = 0;
};

// The editor is built on a raw pointer to the player, so TearDown destroys it while the player
// member still exists.
class Editor : public ::testing::Test
{
protected:
    void SetUp() override { editor = std::make_unique<LumvaneEditor>(&player); }
    void TearDown() override { editor.reset(); }

    Lumvane player;
    std::unique_ptr<LumvaneEditor> editor;
    std::vector<std::string> log;
};

// The id's range picks the callback: 200005 - 200000 = 5 is a ghost value for id 5, 100005 -
// 100000 = 5 a highlight, and anything up to 99999 is a plain value under its own id.
TEST_F(Editor, ValuesGoToTheWidgetsOfTheirIdByRange)
{
    CWidget knob(log, "knob"), other(log, "other");
    editor->addGuiParameterListener(5, &knob);
    editor->addGuiParameterListener(0, &other);
    editor->addGuiParameterListener(99999, &other);
    // Id 5 now has two listeners. Delivery follows the order of registration, so "knob" comes
    // before "other" in the expected log.
    editor->addGuiParameterListener(5, &other);
    const std::pair<int, float> sent[] = {{5, 0.25f}, {200005, 0.5f}, {100005, 1.0f}, {100000, 1.0f},
                                          {200000, 0.75f}, {99999, 0.5f}, {6, 1.0f}};
    for (const auto& [id, value] : sent)
        editor->setGuiParameter(id, value);
    // The first values of all are posted, even on the message thread.
    EXPECT_TRUE(log.empty());
    deliverPendingMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"knob value 5 0.25", "other value 5 0.25", "knob ghost 5 0.50",
                                             "other ghost 5 0.50", "knob highlight 5 1.00", "other highlight 5 1.00",
                                             "other highlight 0 1.00", "other ghost 0 0.75", "other value 99999 0.50"}));

    // Delivered: from now on the message thread's values arrive at once.
    log.clear();
    // Removal takes out this one pairing; "other" stays registered for id 5 and is the sole
    // receiver below.
    editor->removeGuiParameterListener(5, &knob);
    editor->setGuiParameter(5, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"other value 5 0.50"}));

    // Another thread's values are posted.
    log.clear();
    std::thread other_thread([&] { editor->setGuiParameter(5, 0.75f); });
    // Joining first means the call has fully returned when the log is checked, so an empty log
    // shows posting and not a slow thread.
    other_thread.join();
    EXPECT_TRUE(log.empty());
    deliverPendingMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"other value 5 0.75"}));
}

TEST_F(Editor, AValuePostedToAnEditorThatIsGoneIsDropped)
{
    CWidget knob(log, "knob");
    editor->addGuiParameterListener(3, &knob);
    editor->setGuiParameter(3, 0.5f);
    // The editor goes between the post and its delivery. The message still runs afterwards and has
    // to notice that its receiver no longer exists.
    editor.reset();
    deliverPendingMessages();
    EXPECT_TRUE(log.empty());
}

// The focus is an index that wraps at both ends of the list; -1 means that nothing has been
// focused yet.
TEST_F(Editor, TheBrowseFocusCyclesAmongTheBrowsables)
{
    editor->browseFocus(1); // none registered: nothing
    editor->browseAction();
    EXPECT_EQ(editor->getBrowseFocus(), -1);

    CBrowsable b[3];
    for (CBrowsable& one : b)
        editor->registerBrowsable(&one);
    // From the initial focus -1, one step back lands on count - 2.
    editor->browseFocus(-1);
    EXPECT_EQ(editor->getBrowseFocus(), 1);
    // With three entries the steps from 1 go to 2, wrap to 0, then 1 and 2. The inner loop also
    // checks that the previous holder was told it lost the focus.
    const int forward[] = {2, 0, 1, 2};
    for (const int expected : forward)
    {
        editor->browseFocus(1);
        EXPECT_EQ(editor->getBrowseFocus(), expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(b[i].focused, i == expected);
    }
    // Two steps back lead from 2 over 1 to 0; the third, below, wraps from 0 to 2.
    editor->browseFocus(-1);
    editor->browseFocus(-1);
    EXPECT_EQ(editor->getBrowseFocus(), 0);
    editor->browseFocus(-1);
    EXPECT_EQ(editor->getBrowseFocus(), 2);
    editor->browseAction();
    EXPECT_EQ(b[2].actions, 1);

    // Passing null takes b[2] out as well, although it is not named: its count stays at 1 after
    // the next action.
    editor->unregisterBrowsable(nullptr);
    editor->browseAction(); // the focus index stays, its entry is gone
    EXPECT_EQ(b[2].actions, 1);
}

TEST_F(Editor, ThePageIsOfTheFullSize)
{
    EXPECT_EQ(editor->getWidth(), 700);
    EXPECT_EQ(editor->getHeight(), 700);
    EXPECT_EQ(editor->getCurrentPage(), 2);
    EXPECT_EQ(editor->getOwnerFilter(), &player);
    // The cast converts to the interface's base pointer, whose address can differ from that of the
    // whole player object.
    EXPECT_EQ(editor->getInstrument(), static_cast<IQuenvarInstrument*>(&player));
}

} // namespace
