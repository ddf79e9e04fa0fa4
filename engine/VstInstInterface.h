/*
 * Lets an editor drive an engine through abstract calls, without depending on the engine's
 * concrete class. An implementer must supply every operation except GetEtatLed, which has a
 * default. PluginSpecific is only declared, since a pointer to it is all that is needed here.
 */
#pragma once
// The operations an editor attached to the Pellix engine uses: parameters, MIDI
// learn, display texts, edit gestures and the store identity.

class PluginSpecific;

class VstInstInterface
{
public:
    virtual void setParameter(int index, float value) = 0;
    virtual void setParameterAutomated(int index, float value) = 0;
    virtual float getParameter(int index) = 0;
    virtual void setIntParameter(int index, int value) = 0;
    virtual int getIntParameter(int index) = 0;
    virtual void TraitEvenement(int note, int velocity, int channel) = 0;
    virtual char* ParamToValue(int index) = 0;
    virtual char* ParamName(int index) = 0;
    virtual void SetControlMidi(int parameter, int controller) = 0;
    virtual int GetControlMidi(int parameter) = 0;
    virtual void WaitControlMidi(int parameter) = 0;
    virtual void StopWaitControlMidi() = 0;
    virtual void ReinitControlMidi() = 0;
    virtual void LibereControlMidi(int controller) = 0;
    virtual int TestParametreMidi(int parameter) = 0;
    // An engine that does not override this reports 0 for every argument.
    virtual int GetEtatLed(int) { return 0; }
    virtual bool beginEdit(int index) = 0;
    virtual bool endEdit(int index) = 0;
    virtual bool sizeWindow(int width, int height) = 0;
    virtual bool getVendorString(char* text) = 0;
    virtual bool getHostVendorString(char* text) = 0;
    virtual PluginSpecific* getPlugSpecific() = 0;

protected:
    VstInstInterface() = default;
    VstInstInterface(const VstInstInterface&) = default;
    VstInstInterface& operator=(const VstInstInterface&) = default;
    // Protected and not virtual: code holding only this interface cannot delete the object, so its
    // owner must destroy it through another type.
    ~VstInstInterface() = default;
};
