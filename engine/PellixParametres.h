#pragma once
// The parameter table of the Pellix engine: the one place where every parameter
// number, its preset-file name, value kind, program-record field, display names,
// display form and default value are written down. Everything else (the number and
// offset constants, the lookups, the default program, the display texts) is derived
// from it through PELLIX_PARAMETRES.
//
// Columns of X(number, name, kind, offset, short, long, display, default):
//   number   parameter number 0..216, or -1 for a record field that no number reaches
//   name     the name in text preset files and in the MIDI-learn file
//   kind     kFloat (-1), kInt (-2) or kEncodedFloat (-3): the textual form in files
//   offset   byte offset of the 4-byte field in the 1,056-byte program record
//   short    short display name, "" when the number answers "Param %d"
//   long     long display name, "" when there is none (trailing blanks are part of it)
//   display  how ParamToValue shows the stored value (EPellixDisplay)
//   default  PELLIX_DEF(v): the default program writes v; PELLIX_KEPT: it leaves
//            the field as it is
//
// Numbers that name nothing (205, 209..215) and the display preferences (217..220)
// have no row.
#define PELLIX_PARAMETRES(X) \
  X(   0, WIDTH_OSC1              , kFloat       ,   36, "WidthO1"  , "Osc A Width"                        , kWidth         , PELLIX_DEF(0.5f)) \
  X(   1, COARSE_TUNE_OSC1        , kEncodedFloat,   40, "CoTuneO1" , "Osc A Freq"                         , kCoarseAnalog  , PELLIX_DEF(0.5f)) \
  X(   2, WIDTH_OSC2              , kFloat       ,   56, "WidthO2"  , "Osc B Width "                       , kWidth         , PELLIX_DEF(0.5f)) \
  X(   3, FINE_TUNE_OSC2          , kEncodedFloat,   60, "FiTuneO2" , "Osc B Fine"                         , kFinePercent   , PELLIX_DEF(0.0f)) \
  X(   4, COARSE_TUNE_OSC2        , kEncodedFloat,   64, "CoTuneO2" , "Osc B Freq"                         , kCoarseAnalog  , PELLIX_DEF(0.5f)) \
  X(   5, WIDTH_OSC_TABLE1        , kFloat       ,   88, "WidtWav1" , "WaveOsc A Num "                     , kWaveNumber    , PELLIX_DEF(0.5f)) \
  X(   6, FINE_TUNE_OSC_TABLE1    , kEncodedFloat,   92, "FiTuWav1" , "WaveOsc A Fine"                     , kFinePercent   , PELLIX_DEF(0.0f)) \
  X(   7, COARSE_TUNE_OSC_TABLE1  , kEncodedFloat,   96, "CoTuWav1" , "WaveOsc A Freq"                     , kSemitones48   , PELLIX_DEF(0.5f)) \
  X(   8, WIDTH_OSC_TABLE2        , kFloat       ,  100, "WidtWav2" , "WaveOsc B Num "                     , kWaveNumber    , PELLIX_DEF(0.5f)) \
  X(   9, FINE_TUNE_OSC_TABLE2    , kEncodedFloat,  104, "FiTuWav2" , "WaveOsc B Fine"                     , kFinePercent   , PELLIX_DEF(0.0f)) \
  X(  10, COARSE_TUNE_OSC_TABLE2  , kEncodedFloat,  108, "CoTuWav2" , "WaveOsc B Freq"                     , kSemitones48   , PELLIX_DEF(0.5f)) \
  X(  11, WIDTH_OSC_TABLE3        , kFloat       ,  112, "WidtWav3" , "WaveOsc C Num "                     , kWaveNumber    , PELLIX_DEF(0.5f)) \
  X(  12, FINE_TUNE_OSC_TABLE3    , kEncodedFloat,  116, "FiTuWav3" , "WaveOsc C Fine"                     , kFinePercent   , PELLIX_DEF(0.0f)) \
  X(  13, COARSE_TUNE_OSC_TABLE3  , kEncodedFloat,  120, "CoTuWav3" , "WaveOsc C Freq"                     , kSemitones48   , PELLIX_DEF(0.5f)) \
  X(  14, WIDTH_OSC_TABLE4        , kFloat       ,  124, "WidtWav4" , "WaveOsc D Num "                     , kWaveNumber    , PELLIX_DEF(0.5f)) \
  X(  15, FINE_TUNE_OSC_TABLE4    , kEncodedFloat,  128, "FiTuWav4" , "WaveOsc D Fine"                     , kFinePercent   , PELLIX_DEF(0.0f)) \
  X(  16, COARSE_TUNE_OSC_TABLE4  , kEncodedFloat,  132, "CoTuWav4" , "WaveOsc D Freq"                     , kSemitones48   , PELLIX_DEF(0.5f)) \
  X(  17, CUTOFF_FILTER           , kEncodedFloat,  136, "CutOFilt" , "Filter CutOff "                     , kCutoff        , PELLIX_DEF(0.5f)) \
  X(  18, CUTOFF_FINE_FILTER      , kEncodedFloat,  140, "FinCFilt" , "Fine Filter CutOff "                , kBipolarPercent, PELLIX_DEF(0.5f)) \
  X(  19, RESONANCE_FILTER        , kEncodedFloat,  144, "ResFilt"  , "Filter Resonance"                   , kResonance     , PELLIX_DEF(0.5f)) \
  X(  20, AMOUNT_ENVELOPPE_FILTER , kEncodedFloat,  148, "AmEvFilt" , "Filter Envelope Amount"             , kFilterAmount  , PELLIX_DEF(0.0f)) \
  X(  21, KEYB_FILTER             , kFloat       ,  152, "KeybFilt" , "Filter Keyb"                        , kFilterKeyb    , PELLIX_DEF(1.0f)) \
  X(  22, VN_FILTER_CUT           , kEncodedFloat,  156, "CutFiltV" , "VN Filter CutOff "                  , kLevel99       , PELLIX_DEF(0.0f)) \
  X(  23, VN_FILTER_REZ           , kEncodedFloat,  160, "RezFiltV" , "VN Filter Resonance"                , kLevel99       , PELLIX_DEF(0.0f)) \
  X(  24, ATTACK_ENV_FILTER       , kFloat       ,  168, "AtEvFilt" , "Envelope Filter Attack"             , kAttack        , PELLIX_DEF(0.0f)) \
  X(  25, DECAY_ENV_FILTER        , kFloat       ,  172, "DcEvFilt" , "Envelope Filter Decay"              , kDecay         , PELLIX_DEF(0.0f)) \
  X(  26, SUSTAIN_ENV_FILTER      , kFloat       ,  176, "SuEvFilt" , "Envelope Filter Sustain"            , kValue         , PELLIX_DEF(1.0f)) \
  X(  27, RELEASE_ENV_FILTER      , kFloat       ,  180, "ReEvFilt" , "Envelope Filter Release"            , kRelease       , PELLIX_DEF(0.0f)) \
  X(  28, ATTACK_ENV_VCA          , kFloat       ,  184, "AtEvVca"  , "Envelope Vca Attack"                , kAttack        , PELLIX_DEF(0.0f)) \
  X(  29, DECAY_ENV_VCA           , kFloat       ,  188, "DcEvVca"  , "Envelope Vca Decay"                 , kDecay         , PELLIX_DEF(0.0f)) \
  X(  30, SUSTAIN_ENV_VCA         , kFloat       ,  192, "SuEvVca"  , "Envelope Vca Sustain"               , kValue         , PELLIX_DEF(1.0f)) \
  X(  31, RELEASE_ENV_VCA         , kFloat       ,  196, "ReEvVca"  , "Envelope Vca Release"               , kRelease       , PELLIX_DEF(0.0f)) \
  X(  32, NIVEAU_POINT0_ENV1      , kFloat       ,  200, "LP0Env1"  , "4 points Envelope1 Level 0"         , kLevel99       , PELLIX_DEF(0.0f)) \
  X(  33, TEMPS_POINT1_ENV1       , kFloat       ,  204, "TP1Env1"  , "4 points Envelope1 Time 1"          , kEnv4Time      , PELLIX_DEF(0.0f)) \
  X(  34, NIVEAU_POINT1_ENV1      , kFloat       ,  208, "LP1Env1"  , "4 points Envelope1 Level 1"         , kLevel99       , PELLIX_DEF(1.0f)) \
  X(  35, TEMPS_POINT2_ENV1       , kFloat       ,  212, "TP2Env1"  , "4 points Envelope1 Time 2"          , kEnv4Time      , PELLIX_DEF(0.3f)) \
  X(  36, NIVEAU_POINT2_ENV1      , kFloat       ,  216, "LP2Env1"  , "4 points Envelope1 Level 2"         , kLevel99       , PELLIX_DEF(0.6f)) \
  X(  37, TEMPS_POINT3_ENV1       , kFloat       ,  220, "TP3Env1"  , "4 points Envelope1 Time 3"          , kEnv4Time      , PELLIX_DEF(0.3f)) \
  X(  38, NIVEAU_POINT3_ENV1      , kFloat       ,  224, "LP3Env1"  , "4 points Envelope1 Level 3"         , kLevel99       , PELLIX_DEF(0.6f)) \
  X(  39, TEMPS_POINT4_ENV1       , kFloat       ,  228, "TP4Env1"  , "4 points Envelope1 Time 4"          , kEnv4Time      , PELLIX_DEF(0.2f)) \
  X(  40, NIVEAU_POINT4_ENV1      , kFloat       ,  236, "LP4Env1"  , "4 points Envelope1 Level 4"         , kLevel99       , PELLIX_DEF(0.0f)) \
  X(  41, TEMPS_POINT4A_ENV1      , kFloat       ,  232, "TP4AEnv1" , "4 points Envelope1 Time 4 Alternate", kEnv4Time      , PELLIX_DEF(0.4f)) \
  X(  42, NIVEAU_POINT0_ENV2      , kFloat       ,  248, "LP0Env2"  , "4 points Envelope2 Level 0"         , kLevel99       , PELLIX_DEF(0.0f)) \
  X(  43, TEMPS_POINT1_ENV2       , kFloat       ,  252, "TP1Env2"  , "4 points Envelope2 Time 1"          , kEnv4Time      , PELLIX_DEF(0.0f)) \
  X(  44, NIVEAU_POINT1_ENV2      , kFloat       ,  256, "LP1Env2"  , "4 points Envelope2 Level 1"         , kLevel99       , PELLIX_DEF(1.0f)) \
  X(  45, TEMPS_POINT2_ENV2       , kFloat       ,  260, "TP2Env2"  , "4 points Envelope2 Time 2"          , kEnv4Time      , PELLIX_DEF(0.2f)) \
  X(  46, NIVEAU_POINT2_ENV2      , kFloat       ,  264, "LP2Env2"  , "4 points Envelope2 Level 2"         , kLevel99       , PELLIX_DEF(1.0f)) \
  X(  47, TEMPS_POINT3_ENV2       , kFloat       ,  268, "TP3Env2"  , "4 points Envelope2 Time 3"          , kEnv4Time      , PELLIX_DEF(0.2f)) \
  X(  48, NIVEAU_POINT3_ENV2      , kFloat       ,  272, "LP3Env2"  , "4 points Envelope2 Level 3"         , kLevel99       , PELLIX_DEF(1.0f)) \
  X(  49, TEMPS_POINT4_ENV2       , kFloat       ,  276, "TP4Env2"  , "4 points Envelope2 Time 4"          , kEnv4Time      , PELLIX_DEF(0.2f)) \
  X(  50, TEMPS_POINT4A_ENV2      , kFloat       ,  280, "TP4AEnv2" , "4 points Envelope2 Time 4 Alternate", kEnv4Time      , PELLIX_DEF(0.4f)) \
  X(  51, SPEED_LFO               , kFloat       ,  364, "SpeedLfo" , "Lfo Freq"                           , kLfoRate       , PELLIX_DEF(0.5f)) \
  X(  52, VN_LFO1_RATE            , kFloat       ,  384, "SpeedLfo1", "Lfo1 Freq"                          , kVnLfo1Rate    , PELLIX_DEF(0.5f)) \
  X(  53, VN_LFO2_RATE            , kFloat       ,  396, "SpeedLfo2", "Lfo2 Freq"                          , kVnLfo2Rate    , PELLIX_DEF(0.5f)) \
  X(  54, WHEEL_LFO_NOISE         , kFloat       ,  408, "LfoNois"  , "WheelMod Lfo-Noise"                 , kLfoNoise      , PELLIX_DEF(0.0f)) \
  X(  55, POLY_ENV_FILTER         , kFloat       ,  432, "PolyFilt" , "PolyMod EnvFilter"                  , kPolyPercent   , PELLIX_DEF(0.0f)) \
  X(  56, POLY_OSC_B              , kFloat       ,  436, "PolyOsc"  , "PolyMod Osc B"                      , kPolyPercent   , PELLIX_DEF(0.0f)) \
  X(  57, PAD_X                   , kFloat       ,  516, "PadX"     , "MixerPad X "                        , kValue         , PELLIX_DEF(0.5f)) \
  X(  58, PAD_Y                   , kFloat       ,  520, "PadY"     , "MixerPad Y "                        , kValue         , PELLIX_DEF(0.5f)) \
  X(  59, VN_FILTER_AMOUNT        , kFloat       ,  524, "FiltAmnt" , "Env Filter Amount"                  , kLevel99       , PELLIX_DEF(1.0f)) \
  X(  60, MIXER_OSCA              , kFloat       ,  528, "MixOA"    , "Halcyn Mixer Osc A"                 , kValue         , PELLIX_DEF(1.0f)) \
  X(  61, MIXER_OSCB              , kFloat       ,  532, "MixOB"    , "Halcyn Mixer Osc B"                 , kValue         , PELLIX_DEF(1.0f)) \
  X(  62, MIXER_NOISE             , kFloat       ,  536, "MixNo"    , "Halcyn Mixer Noise"                 , kValue         , PELLIX_DEF(0.0f)) \
  X(  63, VN_VCA_VOL              , kFloat       ,  720, "VnVcaVol" , "Vn VCA Level"                       , kLevel99       , PELLIX_DEF(1.0f)) \
  X(  64, VN_VCA_PAN1             , kFloat       ,  724, "VnPan1"   , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  65, VN_VCA_PAN2             , kFloat       ,  728, "VnPan2"   , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  66, VN_VCA_PAN3             , kFloat       ,  732, "VnPan3"   , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  67, VN_VCA_PAN4             , kFloat       ,  736, "VnPan4"   , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  68, VN_VCA_PAN5             , kFloat       ,  740, "VnPan5"   , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  69, VN_VCA_PAN6             , kFloat       ,  744, "VnPan6"   , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  70, VN_VCA_PAN7             , kFloat       ,  748, "VnPan7"   , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  71, VN_VCA_PAN8             , kFloat       ,  752, "VnPan8"   , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  72, VN_VCA_PAN9             , kFloat       ,  756, "VnPan9"   , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  73, VN_VCA_PAN10            , kFloat       ,  760, "VnPan10"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  74, VN_VCA_PAN11            , kFloat       ,  764, "VnPan11"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  75, VN_VCA_PAN12            , kFloat       ,  768, "VnPan12"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  76, VN_VCA_PAN13            , kFloat       ,  772, "VnPan13"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  77, VN_VCA_PAN14            , kFloat       ,  776, "VnPan14"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  78, VN_VCA_PAN15            , kFloat       ,  780, "VnPan15"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  79, VN_VCA_PAN16            , kFloat       ,  784, "VnPan16"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  80, VN_VCA_PAN17            , kFloat       ,  788, "VnPan17"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  81, VN_VCA_PAN18            , kFloat       ,  792, "VnPan18"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  82, VN_VCA_PAN19            , kFloat       ,  796, "VnPan19"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  83, VN_VCA_PAN20            , kFloat       ,  800, "VnPan20"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  84, VN_VCA_PAN21            , kFloat       ,  804, "VnPan21"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  85, VN_VCA_PAN22            , kFloat       ,  808, "VnPan22"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  86, VN_VCA_PAN23            , kFloat       ,  812, "VnPan23"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  87, VN_VCA_PAN24            , kFloat       ,  816, "VnPan24"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  88, VN_VCA_PAN25            , kFloat       ,  820, "VnPan25"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  89, VN_VCA_PAN26            , kFloat       ,  824, "VnPan26"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  90, VN_VCA_PAN27            , kFloat       ,  828, "VnPan27"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  91, VN_VCA_PAN28            , kFloat       ,  832, "VnPan28"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  92, VN_VCA_PAN29            , kFloat       ,  836, "VnPan29"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  93, VN_VCA_PAN30            , kFloat       ,  840, "VnPan30"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  94, VN_VCA_PAN31            , kFloat       ,  844, "VnPan31"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  95, VN_VCA_PAN32            , kFloat       ,  848, "VnPan32"  , "Vn VCA Pan"                         , kLevel99       , PELLIX_DEF(0.5f)) \
  X(  96, RATE_CHORUS             , kFloat       ,  452, "RateChor" , "Chorus Rate"                        , kChorusRate    , PELLIX_DEF(0.5f)) \
  X(  97, DEPTH_CHORUS            , kFloat       ,  456, "DeptChor" , "Chorus Depth"                       , kPercent       , PELLIX_DEF(0.5f)) \
  X(  98, DRY_WET_CHORUS          , kFloat       ,  460, "DryChor"  , "Chorus Dry-Wet"                     , kPercent       , PELLIX_DEF(0.0f)) \
  X(  99, FEEDBACK_LEFT_DELAY     , kFloat       ,  472, "LFDelay"  , "Delay Left FeedBack"                , kPercent       , PELLIX_DEF(0.5f)) \
  X( 100, FEEDBACK_RIGHT_DELAY    , kFloat       ,  476, "RFDelay"  , "Delay Right FeedBack"               , kPercent       , PELLIX_DEF(0.5f)) \
  X( 101, DRY_WET_DELAY           , kFloat       ,  480, "DryDelay" , "Delay Dry-Wet"                      , kPercent       , PELLIX_DEF(0.0f)) \
  X( 102, PORTAMENTO              , kFloat       ,  668, "Portamen" , "Glide"                              , kGlide         , PELLIX_DEF(0.5f)) \
  X( 103, PITCH_WHEEL_CONTROL     , kFloat       ,  700, "PitBend"  , "Pitch Bend"                         , kBipolar       , PELLIX_DEF(0.5f)) \
  X( 104, MODULATION_WHEEL_CONTROL , kFloat       ,  708, "ModWheel" , "Modulation Wheel"                   , kValue         , PELLIX_DEF(0.0f)) \
  X( 105, AFTERTOUCH_CONTROL      , kFloat       ,  716, "AftTouch" , "After Touch"                        , kValue         , PELLIX_DEF(0.0f)) \
  X( 106, VOLUME_GENERAL          , kEncodedFloat,  852, "GenVol"   , "General Volume"                     , kGeneralVolume , PELLIX_DEF(0.5f)) \
  X( 107, TUNE_GENERAL            , kEncodedFloat,  856, "GenTune"  , "General Tune"                       , kBipolarPercent, PELLIX_DEF(0.5f)) \
  X( 108, SQUARE_OSC1             , kFloat       ,   44, ""         , "Osc A Square"                       , kSquare        , PELLIX_DEF(0.0f)) \
  X( 109, SAW_OSC1                , kFloat       ,   48, ""         , "Osc A Saw"                          , kSaw           , PELLIX_DEF(1.0f)) \
  X( 110, SYNCHRO_OSC1            , kFloat       ,   52, ""         , "Osc A Synchro"                      , kSynchro       , PELLIX_DEF(0.0f)) \
  X( 111, SQUARE_OSC2             , kFloat       ,   68, ""         , "Osc B Square"                       , kSquare        , PELLIX_DEF(0.0f)) \
  X( 112, SAW_OSC2                , kFloat       ,   72, ""         , "Osc B Saw"                          , kSaw           , PELLIX_DEF(1.0f)) \
  X( 113, TRIANGLE_OSC2           , kFloat       ,   76, ""         , "Osc B Triangle"                     , kTriangle      , PELLIX_DEF(0.0f)) \
  X( 114, LOFREQ_OSC2             , kFloat       ,   80, ""         , "Osc B LowFreq"                      , kLowFreq       , PELLIX_DEF(0.0f)) \
  X( 115, KEYB_OSC2               , kFloat       ,   84, ""         , "Osc B Keyb"                         , kKeyb          , PELLIX_DEF(1.0f)) \
  X( 116, SYNCHRO_LFO             , kFloat       ,  368, ""         , "Lfo Midi Synchro"                   , kSynchro       , PELLIX_DEF(0.0f)) \
  X( 117, SAW_LFO                 , kFloat       ,  372, ""         , "Lfo Saw"                            , kSaw           , PELLIX_DEF(0.0f)) \
  X( 118, SQUARE_LFO              , kFloat       ,  376, ""         , "Lfo Square"                         , kSquare        , PELLIX_DEF(0.0f)) \
  X( 119, TRIANGLE_LFO            , kFloat       ,  380, ""         , "Lfo Triangle"                       , kTriangle      , PELLIX_DEF(0.0f)) \
  X( 120, VN_LFO1_SYNC            , kFloat       ,  388, ""         , "Lfo1 Sync"                          , kNone          , PELLIX_DEF(0.0f)) \
  X( 121, VN_LFO2_SYNC            , kFloat       ,  400, ""         , "Lfo2 Sync"                          , kNone          , PELLIX_DEF(0.0f)) \
  X( 122, WHEEL_FREQ_A            , kFloat       ,  412, ""         , "WheelMod Freq Osc A"                , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 123, WHEEL_FREQ_B            , kFloat       ,  416, ""         , "WheelMod Freq Osc B"                , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 124, WHEEL_PW_A              , kFloat       ,  420, ""         , "WheelMod PW Osc A"                  , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 125, WHEEL_PW_B              , kFloat       ,  424, ""         , "WheelMod PW Osc B"                  , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 126, WHEEL_FILTRE            , kFloat       ,  428, ""         , "WheelMod Filter"                    , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 127, POLY_FREQ_A             , kFloat       ,  440, ""         , "PolyMod Freq Osc A"                 , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 128, POLY_PW_A               , kFloat       ,  444, ""         , "PolyMod PW Osc A"                   , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 129, POLY_FILTRE             , kFloat       ,  448, ""         , "PolyMod Filter"                     , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 130, ON_CHORUS               , kFloat       ,  464, ""         , "Chorus On-Off"                      , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 131, CHORUS_TYPE             , kFloat       ,  468, ""         , "Chorus Type"                        , kChorusType    , PELLIX_DEF(0.0f)) \
  X( 132, TIME_LEFT_DELAY         , kFloat       ,  484, ""         , "Delay Left Time"                    , kDelayTime     , PELLIX_DEF(0.5f)) \
  X( 133, TIME_RIGHT_DELAY        , kFloat       ,  488, ""         , "Delay Right Time"                   , kDelayTime     , PELLIX_DEF(0.5f)) \
  X( 134, SYNCHRO_DELAY           , kFloat       ,  492, ""         , "Delay Midi Synchro"                 , kSynchro       , PELLIX_DEF(0.0f)) \
  X( 135, ON_DELAY                , kFloat       ,  496, ""         , "Delay On-Off"                       , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 136, VOICE_DETUNE            , kEncodedFloat,  656, ""         , "Voices Detune"                      , kPercent       , PELLIX_DEF(0.0f)) \
  X( 137, KEYBOARD_HOLD           , kFloat       ,  660, ""         , "Keyboard Hold"                      , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 138, RELEASE_ON              , kFloat       ,  664, ""         , "Release On-Off"                     , kOnOff         , PELLIX_DEF(1.0f)) \
  X( 139, PORTAMENTO_ON           , kFloat       ,  672, ""         , "Glide On-Off"                       , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 140, LEGATO_ON               , kFloat       ,  676, ""         , "Legato On-Off"                      , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 141, UNISSON                 , kFloat       ,  692, ""         , "Unison On-Off"                      , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 142, SELECT_A440             , kFloat       ,  680, ""         , "A440"                               , kOnOff         , PELLIX_DEF(0.0f)) \
  X( 143, COARSE_BENDER_OSC       , kFloat       ,  684, ""         , "Corase Pitch Bend"                  , kNone          , PELLIX_DEF(0.0f)) \
  X( 144, PITCH_BEND_RANGE        , kFloat       ,  704, "PitRange" , "Pitch Bend Range"                   , kBendRange     , PELLIX_DEF(13.0f / 22.0f)) \
  X( 145, MATRIX_AMOUNT1          , kFloat       ,  612, "MtxAmt1"  , "Mod Matrix Amount line 1"           , kValue         , PELLIX_DEF(0.0f)) \
  X( 146, MATRIX_AMOUNT2          , kFloat       ,  616, "MtxAmt2"  , "Mod Matrix Amount line 2"           , kValue         , PELLIX_DEF(0.0f)) \
  X( 147, MATRIX_AMOUNT3          , kFloat       ,  620, "MtxAmt3"  , "Mod Matrix Amount line 3"           , kBipolar       , PELLIX_DEF(0.5f)) \
  X( 148, MATRIX_AMOUNT4          , kFloat       ,  624, "MtxAmt4"  , "Mod Matrix Amount line 4"           , kBipolar       , PELLIX_DEF(0.5f)) \
  X( 149, MATRIX_AMOUNT5          , kFloat       ,  628, "MtxAmt5"  , "Mod Matrix Amount line 5"           , kBipolar       , PELLIX_DEF(1.0f)) \
  X( 150, MATRIX_AMOUNT6          , kFloat       ,  632, "MtxAmt6"  , "Mod Matrix Amount line 6"           , kBipolar       , PELLIX_DEF(0.5f)) \
  X( 151, MATRIX_AMOUNT7          , kFloat       ,  636, "MtxAmt7"  , "Mod Matrix Amount line 7"           , kValue         , PELLIX_DEF(0.0f)) \
  X( 152, MATRIX_AMOUNT8          , kFloat       ,  640, "MtxAmt8"  , "Mod Matrix Amount line 8"           , kValue         , PELLIX_DEF(0.0f)) \
  X( 153, MATRIX_AMOUNT9          , kFloat       ,  644, "MtxAmt9"  , "Mod Matrix Amount line 9"           , kValue         , PELLIX_DEF(0.0f)) \
  X( 154, MATRIX_AMOUNT10         , kFloat       ,  648, "MtxAmt10" , "Mod Matrix Amount line 10"          , kBipolar       , PELLIX_DEF(0.5f)) \
  X( 155, MATRIX_AMOUNT11         , kFloat       ,  652, "MtxAmt11" , "Mod Matrix Amount line 11"          , kBipolar       , PELLIX_DEF(0.5f)) \
  X( 156, SYNTH_MODE              , kFloat       , 1052, ""         , ""                                   , kNone          , PELLIX_KEPT) \
  X( 157, SOURCE_AUDIO1           , kFloat       ,  500, ""         , ""                                   , kNone          , PELLIX_DEF(1.0f)) \
  X( 158, SOURCE_AUDIO2           , kFloat       ,  504, ""         , ""                                   , kNone          , PELLIX_DEF(1.0f)) \
  X( 159, SOURCE_AUDIO3           , kFloat       ,  508, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 160, SOURCE_AUDIO4           , kFloat       ,  512, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 161, PAD_MIXE_FILTRE_VN      , kFloat       ,  540, ""         , "Pad Mixer to Vn Filter"             , kValue         , PELLIX_DEF(1.0f)) \
  X( 162, PAD_MIXE_FILTRE_HALCYN  , kFloat       ,  544, ""         , "Pad Mixer to Halcyn Filter"         , kValue         , PELLIX_DEF(1.0f)) \
  X( 163, NOISE_ON_FILTER_VN      , kFloat       ,  552, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 164, NOISE_ON_FILTER_HALCYN  , kFloat       ,  556, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 165, FILTRE_VN_FILTRE_HALCYN , kFloat       ,  548, ""         , "Vn Filter to Halcyn Filter"         , kValue         , PELLIX_DEF(0.0f)) \
  X( 166, VN_ENV1_LOOP_MODE       , kFloat       ,  240, ""         , ""                                   , kValueMs       , PELLIX_DEF(0.0f)) \
  X( 167, VN_ENV1_LOOP_REPEAT     , kFloat       ,  244, ""         , ""                                   , kValueMs       , PELLIX_DEF(0.0f)) \
  X( 168, VN_ENV2_LOOP_MODE       , kFloat       ,  284, ""         , ""                                   , kValueMs       , PELLIX_DEF(0.0f)) \
  X( 169, VN_ENV2_LOOP_REPEAT     , kFloat       ,  288, ""         , ""                                   , kValueMs       , PELLIX_DEF(0.0f)) \
  X( 170, MIXER_ENV_PX0           , kFloat       ,  292, "MixEnvX0" , "Mixer Envelope point 0 X"           , kValue         , PELLIX_DEF(0.5f)) \
  X( 171, MIXER_ENV_PY0           , kFloat       ,  296, "MixEnvY0" , "Mixer Envelope point 0 Y"           , kValue         , PELLIX_DEF(0.5f)) \
  X( 172, MIXER_ENV_PX1           , kFloat       ,  300, "MixEnvX1" , "Mixer Envelope point 1 X"           , kValue         , PELLIX_DEF(0.5f)) \
  X( 173, MIXER_ENV_PY1           , kFloat       ,  304, "MixEnvY1" , "Mixer Envelope point 1 Y"           , kValue         , PELLIX_DEF(0.5f)) \
  X( 174, MIXER_ENV_PX2           , kFloat       ,  308, "MixEnvX2" , "Mixer Envelope point 2 X"           , kValue         , PELLIX_DEF(0.5f)) \
  X( 175, MIXER_ENV_PY2           , kFloat       ,  312, "MixEnvY2" , "Mixer Envelope point 2 Y"           , kValue         , PELLIX_DEF(0.5f)) \
  X( 176, MIXER_ENV_PX3           , kFloat       ,  316, "MixEnvX3" , "Mixer Envelope point 3 X"           , kValue         , PELLIX_DEF(0.5f)) \
  X( 177, MIXER_ENV_PY3           , kFloat       ,  320, "MixEnvY3" , "Mixer Envelope point 3 Y"           , kValue         , PELLIX_DEF(0.5f)) \
  X( 178, MIXER_ENV_PX4           , kFloat       ,  324, "MixEnvX4" , "Mixer Envelope point 4 X"           , kValue         , PELLIX_DEF(0.5f)) \
  X( 179, MIXER_ENV_PY4           , kFloat       ,  328, "MixEnvY4" , "Mixer Envelope point 4 Y"           , kValue         , PELLIX_DEF(0.5f)) \
  X( 180, MIXER_ENV_T1            , kFloat       ,  332, "MixEnvT1" , "Mixer Envelope time 1"              , kMixerTime     , PELLIX_DEF(0.2f)) \
  X( 181, MIXER_ENV_T2            , kFloat       ,  336, "MixEnvT2" , "Mixer Envelope time 2"              , kMixerTime     , PELLIX_DEF(0.2f)) \
  X( 182, MIXER_ENV_T3            , kFloat       ,  340, "MixEnvT3" , "Mixer Envelope time 3"              , kMixerTime     , PELLIX_DEF(0.2f)) \
  X( 183, MIXER_ENV_T4            , kFloat       ,  344, "MixEnvT4" , "Mixer Envelope time 4"              , kMixerTime     , PELLIX_DEF(0.2f)) \
  X( 184, MIXER_ENV_T4A           , kFloat       ,  348, "MixEnvT4A", "Mixer Envelope time 4 Alternate"    , kMixerTime     , PELLIX_DEF(0.2f)) \
  X( 185, MIXER_ENV_ON            , kFloat       ,  352, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 186, MIXER_ENV_LOOP_MODE     , kFloat       ,  356, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 187, MIXER_ENV_LOOP_REPEAT   , kFloat       ,  360, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 188, VN_LFO1_WAVE            , kFloat       ,  392, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 189, VN_LFO2_WAVE            , kFloat       ,  404, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 190, VN_FILTER_TYPE          , kFloat       ,  164, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 191, MODE_JEUX               , kFloat       ,  688, ""         , "Play Mode"                          , kNone          , PELLIX_DEF(1.0f)) \
  X( 192, NBR_VOICES              , kFloat       ,  696, ""         , "Voices Number"                      , kValue         , PELLIX_DEF(0.09375f)) \
  X( 193, MIDI_CHANNEL            , kFloat       , 1048, ""         , "Midi Channel"                       , kValue         , PELLIX_KEPT) \
  X( 194, MATRIX_LINE_1           , kInt         ,  560, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 195, MATRIX_LINE_2           , kInt         ,  564, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 196, MATRIX_LINE_3           , kInt         ,  568, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 197, MATRIX_LINE_4           , kInt         ,  572, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 198, MATRIX_LINE_5           , kInt         ,  576, ""         , ""                                   , kNone          , PELLIX_DEF(64)) \
  X( 199, MATRIX_LINE_6           , kInt         ,  580, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 200, MATRIX_LINE_7           , kInt         ,  584, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 201, MATRIX_LINE_8           , kInt         ,  588, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 202, MATRIX_LINE_9           , kInt         ,  592, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 203, MATRIX_LINE_10          , kInt         ,  596, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 204, MATRIX_LINE_11          , kInt         ,  600, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X(  -1, MATRIX_LINE_12          , kInt         ,  604, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X(  -1, MATRIX_LINE_13          , kInt         ,  608, ""         , ""                                   , kNone          , PELLIX_DEF(0.0f)) \
  X( 206, FICHIER_MENU            , kFloat       ,  860, ""         , ""                                   , kNone          , PELLIX_KEPT) \
  X( 207, BANQUE_MENU             , kFloat       ,  864, ""         , ""                                   , kNone          , PELLIX_KEPT) \
  X( 208, INSTRUMENT_MENU         , kFloat       ,  868, ""         , ""                                   , kNone          , PELLIX_KEPT) \
  X( 216, FOOT_WHEEL_CONTROL      , kFloat       ,  712, "FootExp"  , "Foot Expression"                    , kValue         , PELLIX_DEF(0.0f)) \
  /* end of table */
