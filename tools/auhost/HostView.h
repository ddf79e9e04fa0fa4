// The host's window for a unit's editor view: an X11 top-level window handed
// to the view component, fitted to the pane the view creates and refitted
// whenever the view resizes its pane, with pointer gestures (sent to the
// window) and screenshots (PNG) for scripted use.
#pragma once

#include "tools/auhost/AuHost.h"

#include <string>
#include <vector>

// One step of a scripted view session, in window coordinates.
struct ViewAction
{
    enum Kind
    {
        kClick,
        kDrag,
        kMove,
        kWait,
        kShot,
    };

    Kind kind = kClick;
    int x = 0, y = 0;         // click, drag start, move
    int toX = 0, toY = 0;     // drag end
    enum Modifier
    {
        kShift = 1,
        kControl = 2,
    };
    unsigned modifiers = 0;   // keys held by a click

    double seconds = 0.0;     // wait
    std::string path;         // shot: PNG of the window at its size now
};

struct ViewRequest
{
    double seconds = 1.0;      // pumping time after each creation
    bool createTwice = false;  // create the UI a second time on the same view
    bool closeUnitFirst = false;
    int cycles = 1;            // views opened and closed one after the other
    std::vector<ViewAction> actions; // after the creations, in every cycle
    std::string screenshot;    // PNG path, taken before closing
    // Audio rendered in real time while the views are open (written when set).
    std::string renderPath;
    std::vector<ScriptEvent> renderEvents;
};

// Before any unit opens: X errors are reported and ignored, and a bare X server
// (no window manager) is made ready for the component's windows (a start-up
// splash) as a desktop session would be. Nothing needs a display.
void prepareDisplay();

class CHostView
{
public:
    explicit CHostView(CAuHost& host);
    // Closes a view still open and the window.
    ~CHostView();
    CHostView(const CHostView&) = delete;
    CHostView& operator=(const CHostView&) = delete;

    // Opens an instance of the unit's first view description and has it create
    // its UI in the window (twice when asked), the window taking the pane's
    // size. False with a message when there is no display or no view.
    bool open(bool createTwice, double secondsAfterEach, std::string& error);
    // Closes the view instance (the editor goes with it).
    void close();
    bool isOpen() const { return mView != nullptr; }

    // Runs the unit's message loop and the window's events for `seconds`,
    // refitting the window when the view resizes its pane.
    void pump(double seconds);
    bool run(const ViewAction& action, std::string& error);
    bool screenshot(const std::string& path, std::string& error);

    int width() const { return mWidth; }
    int height() const { return mHeight; }

private:
    bool openWindow(std::string& error);
    void followPane();

    CAuHost& mHost;
    struct CWindow;
    CWindow* mWindow = nullptr;
    AudioUnitCarbonView mView = nullptr;
    ControlRef mPane = nullptr;
    int mWidth = 400, mHeight = 300;
};

// Opens the view and runs the request, cycle by cycle, closing the view at the
// end of each (after the unit in the last when closeUnitFirst is set). False
// with a message when there is no display or no view.
bool runView(CAuHost& host, const ViewRequest& request, std::string& error);

// Writes 8-bit RGB rows as a PNG.
bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb,
              std::string& error);
