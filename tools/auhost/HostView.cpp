/*
 * Shows a unit's view in a plain X11 window and drives it for scripts. runView creates the window,
 * opens the view component, creates the pane inside it and resizes the window to fit, then
 * optionally drags and takes a screenshot before closing everything in order. Between steps the
 * host's message loop has to be pumped, since the view does its work on the calling thread.
 * Pointer events are sent straight to the window under the point, and pixels read back from the
 * window go through writePng to the file.
 */
#include "tools/auhost/HostView.h"
#include "platform/files/Files.h"

#include "platform/x11/BareXServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// The user data is the host given to AudioUnitCarbonViewSetEventListener in runView. An event
// without a parameter is reported with id 0, and whatever is not a mouse-down is reported as a
// mouse-up.
void viewListener(void* userData, AudioUnitCarbonView, const AudioUnitParameter* parameter,
                  AudioUnitCarbonViewEventID event, const void*)
{
    auto* host = static_cast<CAuHost*>(userData);
    const std::string id = std::to_string(parameter != nullptr ? parameter->mParameterID : 0);
    host->notify(event == kAudioUnitCarbonViewEvent_MouseDownInControl ? "notify view-mouse-down " + id
                                                                       : "notify view-mouse-up " + id);
}

// As a host, this process owns Xlib's error handling for the plug-in's windows
// too: errors are reported (each kind once) and the session goes on (the
// default handler exits).
int reportXError(Display* display, XErrorEvent* event)
{
    // The key is the error code together with the request code, so the same error from another
    // kind of request is still printed once.
    static std::set<std::pair<int, int>> seen;
    if (!seen.insert({event->error_code, event->request_code}).second)
        return 0;
    char text[128] = {0};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "auhost: X error %s (request %d)\n", text, event->request_code);
    return 0;
}

void drainEvents(Display* display)
{
    // XNextEvent blocks on an empty queue, so XPending is asked before each read. The events are
    // thrown away: this window draws nothing itself, and reading them keeps the queue from
    // growing.
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
    }
}

void pumpFor(CAuHost& host, Display* display, double seconds)
{
    // The loop includes its upper bound, so it runs one round more than the division gives: 0.1 s
    // makes 5 steps and 6 rounds, at least 120 ms. With 0 seconds there is still one round.
    const int steps = static_cast<int>(seconds * 1000.0 / 20.0);
    for (int i = 0; i <= steps; ++i)
    {
        host.pump(20);
        drainEvents(display);
    }
}

// The deepest window under a point of `window`, and the point in its coordinates.
Window windowAt(Display* display, Window window, int x, int y, int& localX, int& localY)
{
    Window current = window;
    localX = x;
    localY = y;
    for (;;)
    {
        Window child = 0;
        int cx = 0, cy = 0;
        // Each round translates the original point afresh from `window` into `current`, and the
        // call also names the mapped child of `current` that holds the point. Going down one level
        // per round, the loop ends when no child is found. The local coordinates then belong to
        // the window returned.
        if (!XTranslateCoordinates(display, window, current, x, y, &cx, &cy, &child))
            break;
        localX = cx;
        localY = cy;
        if (child == 0)
            break;
        current = child;
    }
    return current;
}

// Pointer events are sent to the window under the point itself rather than
// moved through the server's pointer, so other windows on the same display
// (tests run side by side) cannot take them.
void sendPointer(Display* display, Window window, int type, int x, int y, unsigned state)
{
    int localX = 0, localY = 0, rootX = 0, rootY = 0;
    Window child;
    const Window target = windowAt(display, window, x, y, localX, localY);
    // The event carries root coordinates as well as local ones, so the point is translated a
    // second time; `child` is only there because the call requires it.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XEvent event{};
    event.type = type;
    const auto fill = [&](auto& e) {
        e.window = target;
        e.root = DefaultRootWindow(display);
        e.x = localX;
        e.y = localY;
        e.x_root = rootX;
        e.y_root = rootY;
        e.state = state;
        e.same_screen = True;
        e.time = CurrentTime;
    };
    if (type == MotionNotify)
    {
        fill(event.xmotion);
        event.xmotion.is_hint = NotifyNormal;
        // Propagation is on: if no client has selected this kind of event on the target, the
        // server passes it up to the nearest ancestor where one has.
        XSendEvent(display, target, True, PointerMotionMask | ButtonMotionMask, &event);
    }
    else
    {
        fill(event.xbutton);
        event.xbutton.button = Button1;
        XSendEvent(display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    // Xlib buffers requests, and the callers go on to pump the component's loop, not this
    // connection, so without the flush the event could stay unsent.
    XFlush(display);
}

void drag(CAuHost& host, Display* display, Window window, const ViewRequest& request)
{
    const int* from = request.dragFrom;
    const int* to = request.dragTo;
    // The pointer first moves to the start with no button held, so a control that reacts to
    // hovering sees it arrive before the press. The pumps in between let the component handle each
    // event before the next is sent.
    sendPointer(display, window, MotionNotify, from[0], from[1], 0);
    host.pump(40);
    sendPointer(display, window, ButtonPress, from[0], from[1], 0);
    host.pump(60);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i)
    {
        // Multiplying before dividing makes the last step land exactly on the end point. A
        // distance of 20 gives offsets 2, 5, 7, 10, 12, 15, 17 and 20.
        sendPointer(display, window, MotionNotify, from[0] + (to[0] - from[0]) * i / kSteps,
                    from[1] + (to[1] - from[1]) * i / kSteps, Button1Mask);
        host.pump(40);
    }
    // An X event's state tells which buttons were down just before it, so the release carries
    // Button1Mask while the press carries 0.
    sendPointer(display, window, ButtonRelease, to[0], to[1], Button1Mask);
    host.pump(100);
}

// Kept apart from any object with a destructor: the encoder's errors return
// here through longjmp.
bool encodePng(FILE* file, int width, int height, const std::vector<unsigned char>& rgb)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // The order of the tests matters: the jump buffer lives inside `png`, so it may be touched
    // only once both structures exist. setjmp returns 0 here at first; a later libpng error comes
    // back with a nonzero value and takes the clean-up branch.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<std::size_t>(y) * width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Written data may still sit in the stream's buffer; flushing here makes a full disk count as
    // a failed encoding.
    return std::fflush(file) == 0;
}

bool screenshot(Display* display, Window window, int width, int height, const std::string& path, std::string& error)
{
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    // A refused XGetImage gets this far only because reportXError returns; Xlib's default handler
    // would end the process.
    if (image == nullptr)
    {
        error = "cannot read the window's pixels";
        return false;
    }
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // Each channel is cut out by the image's own mask and shifted down to bit 0, so the
            // byte order of the display's pixels need not be known. With a red mask of 0xFF0000
            // the shift is 16, and pixel 0x336699 gives 0x33.
            p[0] = static_cast<unsigned char>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
            p[1] = static_cast<unsigned char>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
            p[2] = static_cast<unsigned char>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        }
    XDestroyImage(image);
    return writePng(path, width, height, rgb, error);
}

} // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb,
              std::string& error)
{
    return platform::files::replaceFile(
        path,
        [&](int fd, std::string& why) {
            // fclose also closes the descriptor under the stream. Working on a duplicate leaves
            // `fd` open for replaceFile, which handed it in.
            const int own = ::dup(fd);
            FILE* file = own >= 0 ? ::fdopen(own, "wb") : nullptr;
            if (file == nullptr)
            {
                // A failed fdopen does not take over the descriptor, so the duplicate must be
                // closed by hand.
                if (own >= 0)
                    ::close(own);
                return false;
            }
            if (!encodePng(file, width, height, rgb))
            {
                std::fclose(file);
                why = "cannot encode the image";
                return false;
            }
            return std::fclose(file) == 0;
        },
        error);
}

void prepareDisplay()
{
    // XInitThreads has to come before other Xlib calls in the process, which is why it stands
    // ahead of the handler and the server set-up.
    XInitThreads();
    XSetErrorHandler(reportXError);
    platform::x11::prepareBareXServer();
}

bool runView(CAuHost& host, const ViewRequest& request, std::string& error)
{
    if (host.viewEntry() == nullptr)
    {
        error = "the component has no view entry";
        return false;
    }
    UInt32 size = 0;
    // The first call passes no buffer and asks only for the size; the second fills a vector of
    // that many descriptions. A size below one description counts as no view, so views[0] exists
    // further down.
    if (AudioUnitGetProperty(host.unit(), kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global, 0, nullptr,
                             &size) != noErr || size < sizeof(ComponentDescription))
    {
        error = "the unit offers no view";
        return false;
    }
    std::vector<ComponentDescription> views(size / sizeof(ComponentDescription));
    AudioUnitGetProperty(host.unit(), kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global, 0, views.data(), &size);

    prepareDisplay();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        error = "no X display: set DISPLAY (or run under xvfb-run) to open the view";
        return false;
    }
    int width = 400, height = 300;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, BlackPixel(display, DefaultScreen(display)),
                                              WhitePixel(display, DefaultScreen(display)));
    XStoreName(display, window, "auhost");
    // Kept off screen as well, so a screenshot shows this window's own pixels
    // even where another window covers it.
    int compositeEvent = 0, compositeError = 0;
    if (XCompositeQueryExtension(display, &compositeEvent, &compositeError))
        XCompositeRedirectWindow(display, window, CompositeRedirectAutomatic);
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XMapWindow(display, window);
    // XSync waits until the server has handled the creation and mapping, so the window exists
    // before its id is handed to the view.
    XSync(display, False);
    host.pump(50);
    drainEvents(display);

    HostWindowRecord record{static_cast<uintptr_t>(window), 0, 0, width, height};
    AudioUnitCarbonView view = nullptr;
    OSStatus status = OpenComponentInstance(host.viewEntry(), &views[0], &view);
    bool ok = status == noErr;
    if (!ok)
        error = "view open failed: " + std::to_string(status);
    if (ok)
        AudioUnitCarbonViewSetEventListener(view, viewListener, &host);

    const int creations = request.createTwice ? 2 : 1;
    // A second creation uses the same view and the size the first one left: if the first pane
    // turned 400x300 into 640x480, the second is offered 640x480.
    for (int i = 0; ok && i < creations; ++i)
    {
        const Float32Point location{0.0f, 0.0f};
        const Float32Point paneSize{static_cast<Float32>(width), static_cast<Float32>(height)};
        ControlRef pane = nullptr;
        status = AudioUnitCarbonViewCreate(view, host.unit(), &record, nullptr, &location, &paneSize, &pane);
        // A success code without a pane is a failure too, since the pane's size is read next.
        if (status != noErr || pane == nullptr)
        {
            error = "view create failed: " + std::to_string(status);
            ok = false;
            break;
        }
        // A pane with a zero or negative side is ignored and the window keeps its size. Otherwise
        // the record changes along with the window, so that the next creation sees the true
        // content size.
        if (pane->width > 0 && pane->height > 0 && (pane->width != width || pane->height != height))
        {
            width = pane->width;
            height = pane->height;
            XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
            record.contentWidth = width;
            record.contentHeight = height;
        }
        std::printf("view pane %d %d\n", width, height);
        // Output to a pipe is held in a buffer; flushing lets a controlling script see the pane
        // size while the view is still open.
        std::fflush(stdout);
        pumpFor(host, display, request.seconds);
    }

    if (ok && request.drag)
    {
        drag(host, display, window, request);
        pumpFor(host, display, 0.1);
    }
    if (ok && !request.screenshot.empty())
    {
        XSync(display, False);
        if (!screenshot(display, window, width, height, request.screenshot, error))
            ok = false;
        else
            std::printf("screenshot %s %d %d\n", request.screenshot.c_str(), width, height);
    }

    // From here on the clean-up runs after failures as well; `view` is null when the component
    // could not be opened.
    if (view != nullptr)
    {
        if (request.closeUnitFirst)
        {
            host.close();
            host.pump(0);
        }
        CloseComponent(view);
    }
    // Messages still pending are handled while the window exists. Destroying it takes its child
    // windows along, so it must come after the view is closed.
    host.pump(0);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return ok;
}
