/*
 * Receives Component Manager calls for a Carbon view of an Audio Unit and routes them to a view
 * object. A create call stores the unit, window and pane geometry and then runs CreateUI; a
 * separate call installs the listener that TellListener notifies. Arguments arrive as an array of
 * integers and are cast back according to the selector.
 */
#include "platform/au/AUCarbonViewBase.h"

AUCarbonViewBase::AUCarbonViewBase(ComponentInstance instance, Float32 notificationInterval)
    : mComponentInstance(instance), mNotificationInterval(notificationInterval)
{
}

AUCarbonViewBase::~AUCarbonViewBase() = default;

OSStatus AUCarbonViewBase::CreateCarbonView(AudioUnit editUnit, WindowRef window, ControlRef,
                                            const Float32Point& location, const Float32Point& size,
                                            ControlRef& outControl)
{
    mEditAudioUnit = editUnit;
    mCarbonWindow = window;
    mPane.window = window;
    mPane.x = location.x;
    mPane.y = location.y;
    // Fractions are dropped here: a width of 300.7 becomes 300.
    mPane.width = static_cast<SInt32>(size.x);
    mPane.height = static_cast<SInt32>(size.y);
    // The control handed out points into this object, so it is valid only as long as the view
    // exists.
    mCarbonPane = &mPane;
    outControl = mCarbonPane;
    // Runs last, so that it finds the unit, window and pane already set; its status becomes the
    // result of the create call.
    return CreateUI(location.x, location.y);
}

OSStatus AUCarbonViewBase::CreateUI(Float32, Float32) { return noErr; }

void AUCarbonViewBase::SizeControl(ControlRef control, int width, int height)
{
    if (control == nullptr)
        return;
    control->width = width;
    control->height = height;
}

void AUCarbonViewBase::TellListener(const AudioUnitParameter& parameter, AudioUnitCarbonViewEventID event,
                                    void* eventParam)
{
    // Without a listener the event is dropped silently.
    if (mListener != nullptr)
        mListener(mListenerUserData, mComponentInstance, &parameter, event, eventParam);
}

ComponentResult AUCarbonViewBase::ComponentEntryDispatch(ComponentParameters* params, AUCarbonViewBase* view)
{
    if (params == nullptr)
        return paramErr;
    const intptr_t* a = params->params;
    // Answered before the view is checked, because this question needs no instance. The selector
    // is narrowed to 16 bits to match the signed selector constants.
    if (params->what == kComponentCanDoSelect)
    {
        switch (static_cast<SInt16>(a[0]))
        {
        case kComponentOpenSelect: case kComponentCloseSelect: case kComponentCanDoSelect:
        case kAudioUnitCarbonViewCreateSelect: case kAudioUnitCarbonViewSetEventListenerSelect:
            return 1;
        }
        return 0;
    }
    if (view == nullptr)
        return paramErr;
    switch (params->what)
    {
    case kComponentCloseSelect:
        // The view must have been created with new, and the caller may not use the pointer
        // afterwards.
        delete view;
        return noErr;
    case kAudioUnitCarbonViewCreateSelect:
    {
        const auto* location = reinterpret_cast<const Float32Point*>(a[3]);
        const auto* size = reinterpret_cast<const Float32Point*>(a[4]);
        auto* outControl = reinterpret_cast<ControlRef*>(a[5]);
        auto* window = reinterpret_cast<WindowRef>(a[1]);
        // Checks the pointers that are stored or dereferenced. The parent control in a[2] may be
        // null, since CreateCarbonView ignores it.
        if (window == nullptr || location == nullptr || size == nullptr || outControl == nullptr)
            return paramErr;
        return view->CreateCarbonView(reinterpret_cast<AudioUnit>(a[0]), window, reinterpret_cast<ControlRef>(a[2]),
                                      *location, *size, *outControl);
    }
    case kAudioUnitCarbonViewSetEventListenerSelect:
        // Replaces any earlier listener; a null one turns notifications off.
        view->mListener = reinterpret_cast<AudioUnitCarbonViewEventListener>(a[0]);
        view->mListenerUserData = reinterpret_cast<void*>(a[1]);
        return noErr;
    }
    return badComponentSelector;
}
