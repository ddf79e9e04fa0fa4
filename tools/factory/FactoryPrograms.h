// From a design's settings to its engine's program.
//
// The stand-in engines (instruments 0..3 and 6) take their own parameters by
// short name (Cutoff=0.4) and the performance settings mode, bend, voices, step
// and sync, as their bank files hold them.
//
// The built-in engine (VANTOR vector or hybrid, PELLIX first mode) takes musical
// terms that the generator turns into its parameter values:
//
//   all modes   voices=8 unison=on vdetune=0.2 mono=on|low|high legato=on glide=0.05
//               bend=2 chorus=0.4 chorusrate= chorusdepth= chorustype=0|1|2
//               delay=0.3 delayl=375 delayr=500 (ms) delaysync=1/2,1/3 (beats) fb=0.4 fbl= fbr=
//   first mode  a=saw|square|saw+square|none pwa= asemi= sync=on
//   (and hybrid) b=saw|square|tri|...|none pwb= bsemi= bfine= (cents) blow=on bkeyb=off
//               mixa= mixb= noise= cut= (Hz) reso= fenv= fkey=
//               att= dec= sus= rel= fatt= fdec= fsus= frel= (seconds, levels 0..1)
//               lfo=tri|square|saw lforate= (Hz) lfosync=4 (per beat; 1/2 one per 2 beats)
//               wheel=pitch,pw,filter wheelnoise= wheelpos=
//               polyenv= polyosc= polyto=freq,pw,filter
//   vector      w1..w4=<wave> s1..s4= (semitones) d1..d4= (cents) x= y=
//   (and hybrid) path=x:y,x:y,x:y,x:y,x:y ptime=t1,t2,t3,t4 ploop= prepeat=
//               vcut= (Hz) vreso= vmode=lp|hp|bp|notch venv= vca= spread=
//               att= dec= sus= rel= (amplifier envelope) fatt= fdec= fsus= frel= (filter)
//               aenv=l0,t1,l1,t2,l2,t3,l3,t4 fenv4=l0,t1,l1,t2,l2,t3,l3,t4,l4 aloop= floop=
//               lfo2=tri|square|saw|rsaw|random lfo2rate= lfo2amt= lfo2to=<dests> lfo2sync=4
//               lfo3=... at= vel= key= env1= env2= mw= (<dests>@<amount>)
//   hybrid      srca=osca|wt1|none srcb=oscb|wt2|none srcc=wt3|none srcd=wt4|none
//               mixf1=on mixf2=on noisef1=on noisef2=on f2f1=on lfo1= fenv2= aenv1=
//
// Every design may also carry knob.<macro>=<value> (a stored macro value) and
// assoc.<macro>=<engine parameter> (an association), macros named as the player
// names them without blanks (Cutoff, Param1, ModWheel ...).
#pragma once

#include "engine/PellixProgram.h"
#include "tools/factory/FactoryTable.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace factory {

constexpr int kNumMacros = 17;

struct SProgram
{
    int instrument = 0;
    bool builtIn = false;
    CPellixProgram record{};                    // builtIn
    std::vector<std::string> standInSettings;    // !builtIn: "key=value" in bank-file form
    std::map<int, int> associations;             // macro -> engine parameter
    std::map<int, float> knobs;                  // macro -> stored value
};

bool isBuiltIn(int instrument);

// The program of `design` at the level `level` (a value of the engine's level
// parameter; below 0 the design's own or the engine's default). False with the
// reason when a setting is unknown, malformed or not offered by the instrument.
bool makeProgram(const SDesign& design, float level, SProgram& program, std::string& error);

// The level parameter of an instrument's engine and the gain it gives, for the
// loudness calibration: gain(level) is the factor the engine applies at its
// output, levelFor(gain) its inverse within the parameter's range.
int levelParameter(int instrument);
float levelValue(const SProgram& program);
double gainOfLevel(int instrument, float level);
float levelForGain(int instrument, double gain);

// The player's macro names without blanks, by macro number.
extern const char* const kMacroKeys[kNumMacros];

// Wave-table wave number of a wave name ("saw8", "vowel-a-low", "pm3", "noise", or
// a plain number 0..95), or -1.
int waveNumber(const std::string& name);

} // namespace factory
