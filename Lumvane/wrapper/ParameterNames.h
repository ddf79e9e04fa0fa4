// The names the audio-unit adapter gives the host as each parameter's C-string
// name, indexed by parameter id. The processor library defines the table with
// at least getNumParameters() entries:
//   extern const char* const sParamNames[] = { "Level", ... };
#pragma once

extern const char* const sParamNames[];
