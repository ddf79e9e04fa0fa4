// The host's window for a unit's editor view: an X11 top-level window handed
// to the view component, fitted to the pane the view creates, with pointer
// gestures (sent to the window) and screenshots (PNG) for scripted use.
#pragma once

#include "tools/auhost/AuHost.h"

#include <string>

struct ViewRequest
{
    double seconds = 1.0;      // pumping time after each creation
    bool createTwice = false;  // create the UI a second time on the same view
    bool closeUnitFirst = false;
    bool drag = false;         // a left-button drag, window coordinates
    int dragFrom[2] = {0, 0};
    int dragTo[2] = {0, 0};
    std::string screenshot;    // PNG path, taken before closing
};

// Before any unit opens: X errors are reported and ignored, and a bare X server
// (no window manager) is made ready for the component's windows (a start-up
// splash) as a desktop session would be. Nothing needs a display.
void prepareDisplay();

// Opens the unit's first view description in a window, runs the request and
// closes the view (after the unit when closeUnitFirst is set). False with a
// message when there is no display or no view.
bool runView(CAuHost& host, const ViewRequest& request, std::string& error);

// Writes 8-bit RGB rows as a PNG.
bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb,
              std::string& error);
