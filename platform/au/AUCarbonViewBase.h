// The editor-view base class of a component's view: the host hands it a native
// window and a location; the view creates its pane there and shows its UI in it.
#pragma once

#include "platform/au/AUTypes.h"

class AUCarbonViewBase
{
public:
    explicit AUCarbonViewBase(ComponentInstance instance, Float32 notificationInterval = 0.1f);
    virtual ~AUCarbonViewBase();
    AUCarbonViewBase(const AUCarbonViewBase&) = delete;
    AUCarbonViewBase& operator=(const AUCarbonViewBase&) = delete;

    // Handles every selector but open; close deletes the object.
    static ComponentResult ComponentEntryDispatch(ComponentParameters* params, AUCarbonViewBase* view);

    virtual OSStatus CreateCarbonView(AudioUnit editUnit, WindowRef window, ControlRef parent,
                                      const Float32Point& location, const Float32Point& size, ControlRef& outControl);
    virtual OSStatus CreateUI(Float32 xOffset, Float32 yOffset);

    AudioUnit GetEditAudioUnit() const { return mEditAudioUnit; }
    WindowRef GetCarbonWindow() const { return mCarbonWindow; }
    ControlRef GetCarbonPane() { return mCarbonPane; }
    Float32 GetNotificationInterval() const { return mNotificationInterval; }
    ComponentInstance GetComponentInstance() const { return mComponentInstance; }

    // Sets a pane's size; the host fits its window to it.
    void SizeControl(ControlRef control, int width, int height);
    // Tells the host's view listener of a mouse event on a parameter's control.
    void TellListener(const AudioUnitParameter& parameter, AudioUnitCarbonViewEventID event, void* eventParam);

private:
    ComponentInstance mComponentInstance;
    Float32 mNotificationInterval;
    AudioUnit mEditAudioUnit = nullptr;
    WindowRef mCarbonWindow = nullptr;
    ControlRecord mPane{};
    ControlRef mCarbonPane = nullptr;
    AudioUnitCarbonViewEventListener mListener = nullptr;
    void* mListenerUserData = nullptr;
};
