// Performance parameters: settings that a preset stores beside its sound and that
// the editor offers as choices. An engine answers, per type, a capability word that
// lists the choices it offers; a performance value is the 0-based position of the
// chosen entry in that list (PerfParamChoices.h decodes the words).
#pragma once

namespace perfparam {

enum Type : int
{
    kPitchBendRange = 1, // preset field "preset_range"
    kPolyMode = 2,       // preset field "preset_polymode"
    kPolyphony = 3,      // preset field "preset_polyphony"
    kStepSize = 4,       // preset field "preset_step"
    kTempoSync = 5,      // preset field "preset_sync"
};

} // namespace perfparam

// No data and no virtual destructor: engines end through their close opcode and
// slots are deleted through their own class, never through this interface.
class IPerfParam
{
public:
    virtual int getPerfParCapability(int /*type*/) { return 0; }
    virtual int getPerfParValue(int /*type*/) { return 0; }
    virtual void setPerfParValue(int /*type*/, int /*value*/) {}

protected:
    IPerfParam() = default;
    IPerfParam(const IPerfParam&) = default;
    IPerfParam& operator=(const IPerfParam&) = default;
    ~IPerfParam() = default;
};
