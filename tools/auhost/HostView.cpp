#include "tools/auhost/HostView.h"
#include "platform/files/Files.h"

#include "platform/x11/BareXServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/keysym.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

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
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
    }
}

// Pointer gestures move the display's own pointer and press its buttons and
// keys (the XTest extension), so the plug-in sees what a user's hand would do,
// its own queries of the pointer included. The window comes to the top first.
class CPointer
{
public:
    CPointer(Display* display, ::Window window) : mDisplay(display), mWindow(window)
    {
        XRaiseWindow(mDisplay, mWindow);
        XFlush(mDisplay);
    }

    void moveTo(int x, int y)
    {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rootX, rootY, CurrentTime);
        XSync(mDisplay, False);
    }

    void button(bool down)
    {
        XTestFakeButtonEvent(mDisplay, Button1, down ? True : False, CurrentTime);
        // The server has made the event before the pump that follows: the
        // plug-in handles a press while the button is still down.
        XSync(mDisplay, False);
    }

    void keys(unsigned modifiers, bool down)
    {
        for (const auto& [flag, symbol] : {std::pair<unsigned, KeySym>{ViewAction::kShift, XK_Shift_L},
                                           std::pair<unsigned, KeySym>{ViewAction::kControl, XK_Control_L}})
            if ((modifiers & flag) != 0)
                XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, symbol), down ? True : False, CurrentTime);
        XSync(mDisplay, False);
    }

private:
    Display* mDisplay;
    ::Window mWindow;
};

// Kept apart from any object with a destructor: the encoder's errors return
// here through longjmp.
bool encodePng(FILE* file, int width, int height, const std::vector<unsigned char>& rgb)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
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
    return std::fflush(file) == 0;
}

bool capture(Display* display, Window window, int width, int height, const std::string& path, std::string& error)
{
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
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
            const int own = ::dup(fd);
            FILE* file = own >= 0 ? ::fdopen(own, "wb") : nullptr;
            if (file == nullptr)
            {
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
    XInitThreads();
    XSetErrorHandler(reportXError);
    platform::x11::prepareBareXServer();
}

struct CHostView::CWindow
{
    Display* display = nullptr;
    ::Window window = 0;
    HostWindowRecord record{};
    bool hasPointer = false;
};

CHostView::CHostView(CAuHost& host) : mHost(host) {}

CHostView::~CHostView()
{
    close();
    if (mWindow != nullptr)
    {
        mHost.pump(0);
        XDestroyWindow(mWindow->display, mWindow->window);
        XCloseDisplay(mWindow->display);
        delete mWindow;
    }
}

bool CHostView::openWindow(std::string& error)
{
    if (mWindow != nullptr)
        return true;
    prepareDisplay();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        error = "no X display: set DISPLAY (or run under xvfb-run) to open the view";
        return false;
    }
    const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                                static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight), 0,
                                                BlackPixel(display, DefaultScreen(display)),
                                                WhitePixel(display, DefaultScreen(display)));
    XStoreName(display, window, "auhost");
    // Kept off screen as well, so a screenshot shows this window's own pixels
    // even where another window covers it.
    int compositeEvent = 0, compositeError = 0;
    if (XCompositeQueryExtension(display, &compositeEvent, &compositeError))
        XCompositeRedirectWindow(display, window, CompositeRedirectAutomatic);
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XMapWindow(display, window);
    XSync(display, False);
    int testEvent = 0, testError = 0, major = 0, minor = 0;
    const bool hasPointer = XTestQueryExtension(display, &testEvent, &testError, &major, &minor) != False;
    mWindow = new CWindow{display, window, HostWindowRecord{static_cast<uintptr_t>(window), 0, 0, mWidth, mHeight},
                          hasPointer};
    mHost.pump(50);
    drainEvents(display);
    return true;
}

bool CHostView::open(bool createTwice, double secondsAfterEach, std::string& error)
{
    if (mHost.viewEntry() == nullptr)
    {
        error = "the component has no view entry";
        return false;
    }
    UInt32 size = 0;
    if (AudioUnitGetProperty(mHost.unit(), kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global, 0, nullptr,
                             &size) != noErr || size < sizeof(ComponentDescription))
    {
        error = "the unit offers no view";
        return false;
    }
    std::vector<ComponentDescription> views(size / sizeof(ComponentDescription));
    AudioUnitGetProperty(mHost.unit(), kAudioUnitProperty_GetUIComponentList, kAudioUnitScope_Global, 0, views.data(),
                         &size);
    if (!openWindow(error))
        return false;

    const OSStatus status = OpenComponentInstance(mHost.viewEntry(), &views[0], &mView);
    if (status != noErr)
    {
        mView = nullptr;
        error = "view open failed: " + std::to_string(status);
        return false;
    }
    AudioUnitCarbonViewSetEventListener(mView, viewListener, &mHost);

    for (int i = 0; i < (createTwice ? 2 : 1); ++i)
    {
        const Float32Point location{0.0f, 0.0f};
        const Float32Point paneSize{static_cast<Float32>(mWidth), static_cast<Float32>(mHeight)};
        ControlRef pane = nullptr;
        const OSStatus created =
            AudioUnitCarbonViewCreate(mView, mHost.unit(), &mWindow->record, nullptr, &location, &paneSize, &pane);
        if (created != noErr || pane == nullptr)
        {
            error = "view create failed: " + std::to_string(created);
            return false;
        }
        mPane = pane;
        followPane();
        std::printf("view pane %d %d\n", mWidth, mHeight);
        std::fflush(stdout);
        pump(secondsAfterEach);
    }
    return true;
}

void CHostView::close()
{
    if (mView == nullptr)
        return;
    CloseComponent(mView);
    mView = nullptr;
    mPane = nullptr;
    mHost.pump(0);
}

void CHostView::followPane()
{
    if (mPane == nullptr || mPane->width <= 0 || mPane->height <= 0
        || (mPane->width == mWidth && mPane->height == mHeight))
        return;
    mWidth = mPane->width;
    mHeight = mPane->height;
    XResizeWindow(mWindow->display, mWindow->window, static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight));
    mWindow->record.contentWidth = mWidth;
    mWindow->record.contentHeight = mHeight;
    XSync(mWindow->display, False);
}

void CHostView::pump(double seconds)
{
    if (mWindow == nullptr)
        return;
    const int steps = static_cast<int>(seconds * 1000.0 / 20.0);
    for (int i = 0; i <= steps; ++i)
    {
        mHost.pump(20);
        drainEvents(mWindow->display);
        if (mView != nullptr)
        {
            const int width = mWidth, height = mHeight;
            followPane();
            if (width != mWidth || height != mHeight)
            {
                std::printf("view resized %d %d\n", mWidth, mHeight);
                std::fflush(stdout);
            }
        }
    }
}

bool CHostView::run(const ViewAction& action, std::string& error)
{
    if (mWindow == nullptr || mView == nullptr)
    {
        error = "no view is open";
        return false;
    }
    if (action.kind == ViewAction::kWait)
    {
        pump(action.seconds);
        return true;
    }
    if (action.kind == ViewAction::kShot)
        return screenshot(action.path, error);
    if (!mWindow->hasPointer)
    {
        error = "the display cannot move its pointer (no XTest extension)";
        return false;
    }
    CPointer pointer(mWindow->display, mWindow->window);
    pointer.moveTo(action.x, action.y);
    pump(0.1);
    if (action.kind == ViewAction::kMove)
        return true;
    pointer.keys(action.modifiers, true);
    pointer.button(true);
    pump(0.15);
    if (action.kind == ViewAction::kDrag)
    {
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i)
        {
            pointer.moveTo(action.x + (action.toX - action.x) * i / kSteps, action.y + (action.toY - action.y) * i / kSteps);
            pump(0.04);
        }
    }
    pointer.button(false);
    pointer.keys(action.modifiers, false);
    pump(0.1);
    return true;
}

bool CHostView::screenshot(const std::string& path, std::string& error)
{
    if (mWindow == nullptr)
    {
        error = "no view window";
        return false;
    }
    XSync(mWindow->display, False);
    if (!capture(mWindow->display, mWindow->window, mWidth, mHeight, path, error))
        return false;
    std::printf("screenshot %s %d %d\n", path.c_str(), mWidth, mHeight);
    std::fflush(stdout);
    return true;
}

bool runView(CAuHost& host, const ViewRequest& request, std::string& error)
{
    std::unique_ptr<CRealTimeRender> render;
    if (!request.renderPath.empty())
        render = std::make_unique<CRealTimeRender>(host, request.renderEvents);
    const auto finishRender = [&]() -> bool {
        if (render == nullptr)
            return true;
        render->stop();
        std::printf("render slices %zu late %zu longest-ms %.2f\n", render->slices(), render->lateSlices(),
                    render->longestSliceMs());
        std::fflush(stdout);
        const bool written = writeWav(request.renderPath, host.settings().sampleRate, render->left(),
                                      render->right(), error);
        render.reset();
        return written;
    };

    CHostView view(host);
    bool ok = true;
    for (int cycle = 0; ok && cycle < request.cycles; ++cycle)
    {
        ok = view.open(request.createTwice, request.seconds, error);
        for (std::size_t i = 0; ok && i < request.actions.size(); ++i)
            ok = view.run(request.actions[i], error);
        if (ok && !request.screenshot.empty())
            ok = view.screenshot(request.screenshot, error);
        if (request.closeUnitFirst && cycle + 1 == request.cycles)
        {
            ok = finishRender() && ok;
            host.close();
            host.pump(0);
        }
        view.close();
    }
    return finishRender() && ok;
}
