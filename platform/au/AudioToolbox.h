// The process-wide audio-unit services: opening and calling component
// instances, the parameter-set service and event listeners. One shared copy
// per process (platform_au_toolbox), linked by hosts and components alike.
#pragma once

#include "platform/au/AUTypes.h"

extern "C" {

// ---- component instances (host side) ------------------------------------
// Opens an instance through a component entry: allocates the record, sends the
// open selector and keeps the record only when the entry answers 0.
OSStatus OpenComponentInstance(ComponentEntryProc entry, const ComponentDescription* description,
                               ComponentInstance* outInstance);
// Sends the close selector and frees the record.
OSStatus CloseComponent(ComponentInstance instance);
// Sends one selector with its arguments (at most kComponentMaxParams).
ComponentResult CallComponent(ComponentInstance instance, SInt16 selector, int count, const intptr_t* args);
ComponentResult CallComponentVersion(ComponentInstance instance);

OSStatus AudioUnitInitialize(AudioUnit unit);
OSStatus AudioUnitUninitialize(AudioUnit unit);
OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outSize, Boolean* outWritable);
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* outData, UInt32* ioSize);
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, const void* data, UInt32 size);
OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, Float32* outValue);
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, Float32 value, UInt32 bufferOffset);
OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element);
OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioFlags, const AudioTimeStamp* timeStamp,
                         UInt32 outputBus, UInt32 frames, AudioBufferList* ioData);
OSStatus MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame);
OSStatus MusicDeviceSysEx(AudioUnit unit, const UInt8* data, UInt32 length);

OSStatus AudioUnitCarbonViewCreate(AudioUnitCarbonView view, AudioUnit unit, WindowRef window, ControlRef parent,
                                   const Float32Point* location, const Float32Point* size, ControlRef* outControl);
OSStatus AudioUnitCarbonViewSetEventListener(AudioUnitCarbonView view, AudioUnitCarbonViewEventListener listener,
                                             void* userData);

// ---- parameter-set and event-listener services ---------------------------
// Notifications may be sent from any thread, the render thread included:
// sending never blocks and never allocates. A listener receives them when its
// owner calls AUEventListenerDispatch on the listener's own thread; value
// changes of one parameter still waiting are delivered once, with the value
// the unit answers at delivery.
struct LvAUEventListener;
typedef LvAUEventListener* AUEventListenerRef;
typedef void (*AUEventListenerProc)(void* userData, void* object, const AudioUnitEvent* event, UInt64 hostTime,
                                    Float32 parameterValue);

OSStatus AUEventListenerCreate(AUEventListenerProc proc, void* userData, AUEventListenerRef* outListener);
OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event);
OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event);
OSStatus AUListenerDispose(AUEventListenerRef listener);
// Delivers what is waiting for the listener; answers how many events it delivered.
int AUEventListenerDispatch(AUEventListenerRef listener);

// Tells every listener registered for the event (but sendingListener) of it.
OSStatus AUEventListenerNotify(AUEventListenerRef sendingListener, void* sendingObject, const AudioUnitEvent* event);
// Sets the parameter on its unit, then tells listeners of the value change.
OSStatus AUParameterSet(AUEventListenerRef sendingListener, void* sendingObject, const AudioUnitParameter* parameter,
                        Float32 value, UInt32 bufferOffset);

} // extern "C"
