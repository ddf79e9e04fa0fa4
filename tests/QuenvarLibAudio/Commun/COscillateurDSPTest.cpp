/*
 * Checks the oscillator's step tables, connection rules, pitch, spectrum, levels and
 * synchronisation, mostly by rendering blocks and measuring the result. The sampling rate is
 * global state: it is set first, the oscillator is then told of it, and the fixture puts 44100 Hz
 * back after each of its tests. A typical test prepares the oscillator, connects inputs, takes
 * outputs, starts it and calls Synthese once per block of 32 samples. The first block after a
 * start is silent, so measurements skip some blocks. Where two oscillators are linked, the master
 * is rendered before the slave.
 */
#include "QuenvarLibAudio/Commun/COscillateurDSP.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"
#include "QuenvarLibAudio/Commun/TablesCreneau.h"

#include "AnalyseSignal.h"
#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class OscillateurDSPTest : public ::testing::Test
{
protected:
    // The rate outlives a test, so without this the next one would begin at the last rate used.
    void TearDown() override { SetFreqEchGlobale(44100.0f); }

    // A freshly built oscillator at the given rate, started, with its pitch noise off
    // unless asked for.
    void Prepare(COscillateurDSP& o, float fs, float f, int voie = 0, int numero = 1, bool bruit = false)
    {
        // The global rate goes first because ChgtFreq chooses the step tables from it.
        SetFreqEchGlobale(fs);
        o.Init(voie, numero, mPool.get());
        o.ChgtFreq();
        if (!bruit)
            o.Bruit(0.0f, 0.0f);
        o.SetFreq(f, 0);
    }

    static std::vector<float> Rendu(COscillateurDSP& o, const Buffer_Audio* sortie, int nbBlocs, int blocsIgnores = 8)
    {
        // These blocks are thrown away: they hold the silent first block and the start of the
        // signal.
        for (int i = 0; i < blocsIgnores; ++i)
            o.Synthese();
        std::vector<float> y;
        y.reserve(static_cast<std::size_t>(nbBlocs) * kTailleBloc);
        for (int i = 0; i < nbBlocs; ++i)
        {
            o.Synthese();
            // The block is copied at once because the next Synthese writes into the same buffer.
            y.insert(y.end(), sortie->data, sortie->data + kTailleBloc);
        }
        return y;
    }

    // Oscillators are local to the tests, so they are destroyed before this pool, whose blocks
    // they use.
    std::unique_ptr<CBufferPoolAudio> mPool = std::make_unique<CBufferPoolAudio>();
};

// --- step tables ---------------------------------------------------------------------

struct CasTable
{
    const char* nom;
    const float* table;
    // Number of table entries per output sample; successive taps lie this far apart.
    int os;
    int longueur;
    // Table values at 16 whole-sample positions, eight before the middle of the table and eight
    // from the middle on.
    float taps[16];
    float min;
    float max;
};

const CasTable kCasTables[] = {
    {"sCreneau44", sCreneau44, 512, 16384,
     {-0.0020f, 0.0002f, 0.0035f, -0.0088f, 0.0162f, -0.0262f, 0.0393f, -0.0651f,
      0.2514f, 1.1262f, 1.1428f, 0.9877f, 1.0295f, 0.9841f, 1.0132f, 0.9945f},
     -0.0774f, 1.2494f},
    {"sCreneauScie44", sCreneauScie44, 512, 16384,
     {-0.0007f, -0.0004f, 0.0026f, -0.0064f, 0.0126f, -0.0228f, 0.0412f, -0.0856f,
      0.5009f, 1.0857f, 0.9587f, 1.0229f, 0.9873f, 1.0065f, 0.9974f, 1.0005f},
     -0.0877f, 1.0877f},
    {"sCreneau48", sCreneau48, 1024, 34950,
     {-0.0067f, 0.0065f, -0.0087f, 0.0119f, -0.0137f, 0.0173f, -0.0342f, 0.1865f,
      0.8080f, 0.9645f, 1.0087f, 1.0117f, 1.0138f, 1.0156f, 1.0155f, 1.0164f},
     -0.0414f, 1.0245f},
    {"sCreneau96", sCreneau96, 2048, 52688,
     {0.0036f, -0.0053f, 0.0044f, -0.0050f, 0.0054f, -0.0083f, 0.0409f, 0.4601f,
      0.7694f, 0.8838f, 0.9613f, 0.9786f, 1.0045f, 1.0003f, 1.0140f, 1.0130f},
     -0.0254f, 1.0142f},
};

TEST(TablesCreneauTest, StepsHaveTheirShapeAtWholeSamplesAndTheirExtremes)
{
    for (const CasTable& c : kCasTables)
    {
        SCOPED_TRACE(c.nom);
        // The taps are centred on the table: for 16384 entries and 512 per sample the first is
        // 8192 - 4096 = 4096, for sCreneau48 it is 17475 - 8192 = 9283, and for sCreneau96 26344 -
        // 16384 = 9960. GetPremierTap is expected to return these same values.
        const int premier = c.longueur / 2 - 8 * c.os;
        for (int j = 0; j < 16; ++j)
            EXPECT_NEAR(c.table[premier + j * c.os], c.taps[j], 6e-5f) << "tap " << j + 1;
        float mn = c.table[0];
        float mx = c.table[0];
        // The extremes are searched over the whole table because they can fall between whole
        // samples: sCreneau44 peaks near 1.2494 while its highest tap is 1.1428.
        for (int i = 0; i < c.longueur; ++i)
        {
            mn = std::fmin(mn, c.table[i]);
            mx = std::fmax(mx, c.table[i]);
        }
        EXPECT_NEAR(mn, c.min, 0.005f);
        EXPECT_NEAR(mx, c.max, 0.005f);
        EXPECT_NEAR(c.table[0], 0.0f, 0.002f);
    }
    // Entry 8192 is the middle of the table and its ninth tap, where the saw's step is about
    // halfway up.
    EXPECT_NEAR(sCreneauScie44[8192], 0.5009f, 6e-5f);
}

TEST(TablesCreneauTest, StepsAreSmoothBetweenWholeSamples)
{
    // The response is band-limited: neighbouring table entries differ by little.
    for (const CasTable& c : kCasTables)
    {
        SCOPED_TRACE(c.nom);
        float plusGrand = 0.0f;
        for (int i = 1; i < c.longueur; ++i)
            plusGrand = std::fmax(plusGrand, std::fabs(c.table[i] - c.table[i - 1]));
        // Multiplying by the entries per sample turns a difference into a slope per output sample;
        // with 512 entries, neighbours must differ by less than 4 / 512 = 0.0078.
        EXPECT_LT(plusGrand * c.os, 4.0f); // slope below 4 per output sample
    }
}

TEST_F(OscillateurDSPTest, RateChoosesTheStepTables)
{
    struct Cas
    {
        float fs;
        int os;
        int premier;
        const float* pulse;
        const float* scie;
    };
    const Cas cas[] = {
        {22050.0f, 512, 4096, sCreneau44, sCreneauScie44},
        {44100.0f, 512, 4096, sCreneau44, sCreneauScie44},
        {48000.0f, 1024, 9283, sCreneau48, sCreneau48},
        {96000.0f, 2048, 9960, sCreneau96, sCreneau96},
        {192000.0f, 2048, 9960, sCreneau96, sCreneau96},
    };
    COscillateurDSP o;
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.fs);
        // The oscillator is first set up at 44100 Hz, so the tables checked below come from the
        // later ChgtFreq alone. 22050 Hz shares the tables of 44100 Hz, and 192000 Hz those of
        // 96000 Hz.
        Prepare(o, 44100.0f, 100.0f);
        SetFreqEchGlobale(c.fs);
        o.ChgtFreq();
        EXPECT_EQ(o.GetOs(), c.os);
        EXPECT_EQ(o.GetPremierTap(), c.premier);
        EXPECT_EQ(o.GetTablePulse(), c.pulse);
        EXPECT_EQ(o.GetTableScie(), c.scie);
    }
}

// --- connections --------------------------------------------------------------------

TEST_F(OscillateurDSPTest, OutputsFollowTheConnectionProtocol)
{
    // Leave garbage in the blocks that the oscillator will receive.
    std::vector<float*> blocs;
    for (int i = 0; i < 4; ++i)
    {
        float* b = mPool->getBuffer();
        for (int j = 0; j < kTailleBloc; ++j)
            b[j] = 7.0f;
        blocs.push_back(b);
    }
    for (auto it = blocs.rbegin(); it != blocs.rend(); ++it)
        mPool->releaseBuffer(*it);

    COscillateurDSP o;
    Prepare(o, 44100.0f, 100.0f);
    EXPECT_EQ(o.OnOff(), 0);
    Buffer_Audio* scie = o.GetAdrOutput(0);
    // The pool has to hand out one of the blocks just released for the 7 to appear. A saw output
    // therefore shows old data until a block is rendered.
    EXPECT_EQ(scie->data[0], 7.0f); // not cleared
    Buffer_Audio* mix = o.GetAdrOutput(4);
    Buffer_Audio* aux = o.GetAdrOutput(6);
    Buffer_Audio* synchro = o.GetAdrOutputSynchro();
    for (int j = 0; j < kTailleBloc; ++j)
    {
        EXPECT_EQ(mix->data[j], 0.0f);
        EXPECT_EQ(aux->data[j], 0.0f);
        EXPECT_EQ(synchro->data[j], 0.0f);
    }
    EXPECT_EQ(o.OnOff(), 1);
    EXPECT_EQ(o.GetAdrOutput(4), mix);
    synchro->data[3] = 5.0f;
    EXPECT_EQ(o.GetAdrOutputSynchro(), synchro);
    EXPECT_EQ(synchro->data[3], 0.0f); // cleared at every take

    EXPECT_EQ(o.GetAdrOutput(5), nullptr);
    EXPECT_EQ(o.GetAdrOutput(7), nullptr);
    // Eight takes count, including the repeated ones and the two that gave no buffer, but just
    // four blocks left the pool.
    EXPECT_EQ(o.GetNbUtilisateurs(), 8);
    EXPECT_EQ(mPool->NbLibres(), 1020);

    EXPECT_EQ(o.LibereAdrOutput(4), 7);
    EXPECT_EQ(mPool->NbLibres(), 1020); // output 4 still has a user
    // The sync output is released as number 5. It was taken twice and the refused request for 5
    // counts as well, so 5 appears three times here.
    for (int n : {4, 5, 5, 6, 0, 5, 7})
        o.LibereAdrOutput(n);
    EXPECT_EQ(mPool->NbLibres(), 1024);
    EXPECT_EQ(o.OnOff(), 0);
    EXPECT_EQ(o.LibereAdrOutput(2), 0); // never taken: nothing changes
    EXPECT_EQ(mPool->NbLibres(), 1024);
}

TEST_F(OscillateurDSPTest, ModulationListsAreBoundedAndKeepTheirOrder)
{
    COscillateurDSP o;
    Prepare(o, 44100.0f, 100.0f);
    Buffer_Audio source;
    for (int i = 0; i < 11; ++i)
    {
        // A repeated code is accepted, which lets the test see whether a later call acts on the
        // first match or on each match.
        EXPECT_EQ(o.SetAdrBufferInputModulationFM(&source, i % 3 == 0 ? 70 : i), 0);
        EXPECT_EQ(o.SetAdrBufferInputModulationAM(&source, i), 0);
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(o.SetAdrBufferInputModulationPWM(&source, i < 2 ? 40 : i), 0);
    EXPECT_EQ(o.SetAdrBufferInputModulationFM(&source, 99), 1);
    EXPECT_EQ(o.SetAdrBufferInputModulationAM(&source, 99), 1);
    EXPECT_EQ(o.SetAdrBufferInputModulationPWM(&source, 99), 1);
    EXPECT_EQ(o.GetListeFM().Nombre(), 11);
    EXPECT_EQ(o.GetListeAM().Nombre(), 11);
    EXPECT_EQ(o.GetListePWM().Nombre(), 9);

    o.SetAmountFM(70, 3.0f, 1, 2); // the first entry with the code only
    EXPECT_EQ(o.GetListeFM()[0].mAmount, 3.0f);
    EXPECT_EQ(o.GetListeFM()[0].mOptionA, 1);
    EXPECT_EQ(o.GetListeFM()[0].mOptionB, 2);
    // Entry 3 carries code 70 too but keeps its initial amount of 0, since SetAmountFM stops at
    // the first match.
    EXPECT_EQ(o.GetListeFM()[3].mAmount, 0.0f);
    o.SetAmountPWM(40, 0.6f); // every entry with the code, halved
    EXPECT_FLOAT_EQ(o.GetListePWM()[0].mAmount, 0.3f);
    EXPECT_FLOAT_EQ(o.GetListePWM()[1].mAmount, 0.3f);
    o.SetAmountAM(123, 1.0f); // unknown code: nothing

    // Entries 0, 3, 6, 9 share code 70: removing it removes all four and keeps the rest in order.
    o.LibereAdrInputModulationFM(70);
    std::vector<int> codes;
    for (const auto& e : o.GetListeFM())
        codes.push_back(e.mCode);
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 4, 5, 7, 8, 10}));
    o.LibereAdrInputModulationPWM(40);
    // Both entries with code 40 are gone, leaving 9 - 2 = 7.
    EXPECT_EQ(o.GetListePWM().Nombre(), 7);
    o.LibereAdrInputModulationAM(55);
    EXPECT_EQ(o.GetListeAM().Nombre(), 11);
}

// --- life cycle -----------------------------------------------------------------------

TEST_F(OscillateurDSPTest, StartPhasesComeFromVoiceOscillatorAndChaos)
{
    COscillateurDSP o;
    // Voice 2 and oscillator 3 give p = 9 / 32 = 0.28125, so the phase before any start is 0.5 *
    // 0.28125 * 0.6 - 0.5 = -0.415625.
    Prepare(o, 44100.0f, 100.0f, 2, 3);
    // p = ((2 * 3 + 3) mod 32) / 32, x = 0.2 * 3
    EXPECT_NEAR(o.GetPhase(), 0.5 * (9.0 / 32.0) * 0.6 - 0.5, 1e-9);
    EXPECT_EQ(o.GetEtat(), kEtatArret);

    Buffer_Audio* scie = o.GetAdrOutput(0);
    o.Actif(kEtatMarche);
    for (int blocs = 0; blocs < 20; ++blocs)
        o.Synthese();
    o.Restart();
    EXPECT_EQ(o.GetEtat(), kEtatArret);
    // After a restart the phase lies above 0 and at most at 0.5, unlike the negative one left by
    // Init.
    EXPECT_GT(o.GetPhase(), 0.0);
    EXPECT_LE(o.GetPhase(), 0.5);
    const double depart = o.GetPhase();

    o.Synthese(); // stopped: nothing happens
    EXPECT_EQ(o.GetPhase(), depart);
    o.Actif(kEtatMarche);
    // The buffer is filled with 3 so that the zeros below prove the first block was written and
    // not merely left alone.
    for (int j = 0; j < kTailleBloc; ++j)
        scie->data[j] = 3.0f;
    o.Synthese(); // the first block is silent
    for (int j = 0; j < kTailleBloc; ++j)
        ASSERT_EQ(scie->data[j], 0.0f);
    EXPECT_EQ(o.GetPhase(), depart);
    o.Synthese(); // then the saw starts from the restart phase
    // The phase falls by f / fs per sample, here 0.0023, so the first audible sample is close to
    // the restart phase.
    EXPECT_NEAR(scie->data[0], depart - 100.0 / 44100.0, 0.02);
    EXPECT_GT(scie->data[0], scie->data[20]); // a falling ramp for model 11
}

// --- pitch ------------------------------------------------------------------------------

TEST_F(OscillateurDSPTest, PitchHoldsAcrossNotesAndRates)
{
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 192000.0f};
    // Low notes included: their drifting reset heights must not pull the mean pitch.
    const float notes[] = {30.87f, 65.41f, 130.81f, 440.0f, 1046.5f, 3520.0f};
    for (float fs : rates)
        for (float f : notes)
        {
            SCOPED_TRACE(testing::Message() << fs << " Hz, note " << f);
            COscillateurDSP o;
            // Pitch noise stays on here, unlike in the other tests that measure pitch, so the
            // tolerance of 0.2 % also bounds the mean drift it causes.
            Prepare(o, fs, f, 5, 1, true); // with its pitch noise
            Buffer_Audio* scie = o.GetAdrOutput(0);
            Buffer_Audio* sinus = o.GetAdrOutput(3);
            o.Actif(kEtatMarche);
            const int blocs = static_cast<int>(fs / 32.0f); // one second
            std::vector<float> ys, yn;
            for (int i = 0; i < 8; ++i)
                o.Synthese();
            for (int i = 0; i < blocs; ++i)
            {
                o.Synthese();
                ys.insert(ys.end(), scie->data, scie->data + kTailleBloc);
                yn.insert(yn.end(), sinus->data, sinus->data + kTailleBloc);
            }
            EXPECT_NEAR(analyse::FrequenceParPassages(ys, fs) / f, 1.0, 0.002);
            EXPECT_NEAR(analyse::FrequenceParPassages(yn, fs, false) / f, 1.0, 0.002);
        }
}

TEST_F(OscillateurDSPTest, FrequencyModulationInSemitones)
{
    struct Cas
    {
        int utilisation;
        float demiTons;
        float rapport;
    };
    const Cas cas[] = {
        {MINIMALE, 12.0f, 2.0f},          // block-constant
        {COMPLETE, 12.0f, 2.0f},          // block-constant
        {NON_DECLAREE, 12.0f, 2.0f},      // per sample
        {NON_DECLAREE, -7.0f, 0.667420f}, // per sample
        {MINIMALE, 130.0f, 1023.989f},    // beyond +120 semitones: +120 (then the 20 kHz limit)
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(testing::Message() << "utilisation " << c.utilisation << ", " << c.demiTons);
        float bloc[kTailleBloc];
        for (float& v : bloc)
            v = 1.0f;
        Buffer_Audio fm;
        fm.data = bloc;
        // The declared use of the buffer decides whether the modulation is read once per block or
        // for each sample; both paths must give the same pitch.
        fm.utilisation = c.utilisation;
        COscillateurDSP o;
        Prepare(o, 44100.0f, 220.0f);
        o.SetAdrBufferInputModulationFM(&fm, 40);
        // The block holds 1, so the amount is the shift in semitones: 12 gives 2^(12 / 12) = 2 and
        // -7 gives 2^(-7 / 12) = 0.6674.
        o.SetAmountFM(40, c.demiTons, 0, 0);
        Buffer_Audio* sinus = o.GetAdrOutput(3);
        o.Actif(kEtatMarche);
        const std::vector<float> y = Rendu(o, sinus, 700);
        // The last case asks for 220 * 1023.989, about 225 kHz, so the limit of 20000 Hz is what
        // gets measured.
        const double attendu = std::fmin(220.0 * c.rapport, 20000.0);
        EXPECT_NEAR(analyse::FrequenceParPassages(y, 44100.0, false) / attendu, 1.0, 0.002);
    }
}

TEST_F(OscillateurDSPTest, SineStaysInTuneAndClickFreeOnLongNotes)
{
    for (int utilisation : {MINIMALE, NON_DECLAREE})
    {
        SCOPED_TRACE(utilisation);
        float zero[kTailleBloc] = {};
        Buffer_Audio fm;
        fm.data = zero;
        fm.utilisation = utilisation; // per-sample FM of 0 keeps the per-sample path
        COscillateurDSP o;
        Prepare(o, 44100.0f, 1000.0f);
        o.SetAdrBufferInputModulationFM(&fm, 1);
        Buffer_Audio* sinus = o.GetAdrOutput(3);
        o.Actif(kEtatMarche);
        // A sine of amplitude 1 moves by at most 2 * pi * f / fs between samples, about 0.1425
        // here; a click would make a larger step.
        const double pasMax = 2.0 * M_PI * 1000.0 / 44100.0 * 1.001;
        float precedent = 0.0f;
        bool premier = true;
        double plusGrandPas = 0.0;
        std::vector<float> fin;
        const int blocs = 45000; // about 33 seconds
        for (int i = 0; i < blocs; ++i)
        {
            o.Synthese();
            // The step from the silent first block into the signal is not a click, so the first
            // two blocks are left out.
            if (i < 2)
                continue;
            for (int j = 0; j < kTailleBloc; ++j)
            {
                if (!premier)
                    plusGrandPas = std::fmax(plusGrandPas, std::fabs(sinus->data[j] - precedent));
                precedent = sinus->data[j];
                premier = false;
            }
            // Keeping the last 1024 blocks, 32768 samples, lets a pitch error that builds up over
            // the note show in the measurement.
            if (i >= blocs - 1024)
                fin.insert(fin.end(), sinus->data, sinus->data + kTailleBloc);
        }
        EXPECT_LT(plusGrandPas, pasMax);
        // The angle has to stay within one turn; if it grew without limit, its rounding error
        // would grow with it.
        EXPECT_GE(o.GetAngleSinus(), 0.0);
        EXPECT_LT(o.GetAngleSinus(), 2.0 * M_PI);
        EXPECT_NEAR(analyse::FrequenceParPassages(fin, 44100.0, false), 1000.0, 0.1);
        EXPECT_NEAR(analyse::Maximum(fin), 1.0f, 1e-3f);
    }
}

// --- band-limiting -------------------------------------------------------------------

std::vector<float> ScieNaive(double fs, double f, std::size_t n)
{
    std::vector<float> y(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double phase = std::fmod(static_cast<double>(i) * f / fs, 1.0);
        // The ramp falls from 0.5 to -0.5 and jumps back within one sample, without smoothing,
        // which is what makes it alias.
        y[i] = static_cast<float>(0.5 - phase);
    }
    return y;
}

std::vector<float> PulseNaive(double fs, double f, double largeur, std::size_t n)
{
    // The first part of the cycle, of length largeur, is low and the rest is high, the same
    // polarity as model 11 of the oscillator.
    std::vector<float> y(n);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = std::fmod(static_cast<double>(i) * f / fs, 1.0) < largeur ? -0.5f : 0.5f;
    return y;
}

TEST_F(OscillateurDSPTest, EdgesAliasFarLessThanANaiveOscillator)
{
    struct Cas
    {
        float fs;
        float f;
        int sortie;
    };
    // Above 1500 Hz the edge heights do not vary, so the harmonics are clean lines.
    const Cas cas[] = {
        {44100.0f, 1760.0f, 0}, {44100.0f, 3520.0f, 0}, {44100.0f, 2637.0f, 1},
        {48000.0f, 1760.0f, 0}, {48000.0f, 3520.0f, 1},
        {96000.0f, 3520.0f, 0}, {96000.0f, 7040.0f, 1},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(testing::Message() << c.fs << " Hz, " << c.f << " Hz, output " << c.sortie);
        COscillateurDSP o;
        Prepare(o, c.fs, c.f);
        o.SetWidth(0.5f);
        Buffer_Audio* sortie = o.GetAdrOutput(c.sortie);
        o.Actif(kEtatMarche);
        // The 512 blocks give 16384 samples, and the naive wave is built to the same length so
        // that both ratios come from equal analyses.
        const std::vector<float> y = Rendu(o, sortie, 512, 40);
        const std::vector<float> naif = c.sortie == 0 ? ScieNaive(c.fs, c.f, y.size()) : PulseNaive(c.fs, c.f, 0.5, y.size());
        const double repliement = analyse::RapportRepliement(y, c.fs, c.f);
        const double repliementNaif = analyse::RapportRepliement(naif, c.fs, c.f);
        // The output must pass an absolute bound and also beat the naive wave by 20, so a note
        // that happens to alias little does not pass on that account alone.
        EXPECT_LT(repliement, -35.0);
        EXPECT_LT(repliement, repliementNaif - 20.0) << "naive " << repliementNaif;
    }
}

// --- levels and waves ----------------------------------------------------------------

TEST_F(OscillateurDSPTest, OutputLevels)
{
    struct Cas
    {
        const char* nom;
        float fs;
        int type;
        int sortie;
        double efficace;
        double tolerance;
    };
    // A ramp between -0.5 and 0.5 has an effective value of 0.5 / sqrt(3) = 0.2887, a square
    // between them 0.5, and a sine of amplitude 1 has sqrt(0.5) = 0.7071. The triangle of model 11
    // is expected at a tenth of the level of model 15.
    const Cas cas[] = {
        {"saw", 44100.0f, 11, 0, 0.5 / std::sqrt(3.0), 0.05},
        {"saw 96k", 96000.0f, 11, 0, 0.5 / std::sqrt(3.0), 0.05},
        {"square", 44100.0f, 11, 1, 0.5, 0.05},
        {"square 48k", 48000.0f, 11, 1, 0.5, 0.05},
        {"sine", 44100.0f, 11, 3, std::sqrt(0.5), 0.01},
        {"triangle, model 15", 44100.0f, 15, 2, 0.30, 0.1},
        {"triangle, model 15, 96k", 96000.0f, 15, 2, 0.30, 0.1},
        {"triangle, model 11", 44100.0f, 11, 2, 0.030, 0.1},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        COscillateurDSP o;
        Prepare(o, c.fs, 261.63f);
        o.ChangementMateriel(c.type);
        o.SetWidth(0.5f);
        Buffer_Audio* sortie = o.GetAdrOutput(c.sortie);
        o.Actif(kEtatMarche);
        // The first 200 blocks, 6400 samples or about 0.15 s at 44100 Hz, are dropped so that the
        // start does not weigh on the level.
        const std::vector<float> y = Rendu(o, sortie, 1024, 200);
        EXPECT_NEAR(analyse::Efficace(y) / c.efficace, 1.0, c.tolerance);
    }
}

TEST_F(OscillateurDSPTest, MixOutputSumsTheSelectedWaves)
{
    struct Cas
    {
        int type;
        bool triangle;
    };
    for (const Cas& c : {Cas{11, false}, Cas{15, false}, Cas{15, true}})
    {
        SCOPED_TRACE(testing::Message() << "model " << c.type << (c.triangle ? " with triangle" : ""));
        COscillateurDSP separe;
        COscillateurDSP mix;
        // Both oscillators get the same voice and number, hence the same start phase, and their
        // pitch noise is off, so they can be compared sample by sample.
        Prepare(separe, 44100.0f, 330.0f);
        Prepare(mix, 44100.0f, 330.0f);
        separe.ChangementMateriel(c.type);
        mix.ChangementMateriel(c.type);
        Buffer_Audio* scie = separe.GetAdrOutput(0);
        Buffer_Audio* pulse = separe.GetAdrOutput(1);
        // The triangle is taken only when the mix selects it, because taking it lowers the pulse
        // level of model 15 in the separate oscillator as well.
        Buffer_Audio* triangle = c.triangle ? separe.GetAdrOutput(2) : nullptr;
        mix.SetWave(1, 1, c.triangle ? 1 : 0, 0);
        Buffer_Audio* somme = mix.GetAdrOutput(4);
        separe.Actif(kEtatMarche);
        mix.Actif(kEtatMarche);
        std::vector<float> pulses;
        for (int b = 0; b < 100; ++b)
        {
            separe.Synthese();
            mix.Synthese();
            for (int j = 0; j < kTailleBloc; ++j)
            {
                const float attendu = scie->data[j] + pulse->data[j] + (triangle ? triangle->data[j] : 0.0f);
                ASSERT_FLOAT_EQ(somme->data[j], attendu) << "block " << b << " sample " << j;
                if (b > 10)
                    pulses.push_back(pulse->data[j]);
            }
        }
        // Model 15 lowers the pulse level in a mix: 0.31 with the saw, 0.14 with both others.
        const double niveau = c.type == 11 ? 1.0 : (c.triangle ? 0.14 : 0.31);
        // A pulse at full level has an effective value of 0.5, so model 15 should give 0.155 with
        // the saw and 0.07 with both other waves.
        EXPECT_NEAR(analyse::Efficace(pulses), 0.5 * niveau, 0.1 * niveau);
    }
}

TEST_F(OscillateurDSPTest, Model15InvertsTheSaw)
{
    for (int type : {11, 15})
    {
        COscillateurDSP o;
        Prepare(o, 44100.0f, 100.0f);
        o.ChangementMateriel(type);
        Buffer_Audio* scie = o.GetAdrOutput(0);
        o.Actif(kEtatMarche);
        const std::vector<float> y = Rendu(o, scie, 100);
        int montees = 0;
        // Counting rising steps tells the slope: a falling saw rises mainly around its resets,
        // about 7 of them in 3200 samples at 100 Hz, and an inverted one rises nearly everywhere
        // else.
        for (std::size_t i = 1; i < y.size(); ++i)
            montees += y[i] > y[i - 1] ? 1 : 0;
        if (type == 11)
            EXPECT_LT(montees, static_cast<int>(y.size()) / 10);
        else
            EXPECT_GT(montees, static_cast<int>(y.size()) * 9 / 10);
    }
}

TEST_F(OscillateurDSPTest, AmplitudeAndPulseWidthModulation)
{
    float un[kTailleBloc];
    for (float& v : un)
        v = 1.0f;
    Buffer_Audio constante;
    constante.data = un;
    constante.utilisation = MINIMALE;

    COscillateurDSP reference;
    COscillateurDSP module;
    Prepare(reference, 44100.0f, 523.25f);
    Prepare(module, 44100.0f, 523.25f);
    // The input is 1 and the amount 0.5, so the gain is 1 + 0.5 = 1.5. Both oscillators are set up
    // alike, which lets the ratio of their levels give the gain directly.
    module.SetAdrBufferInputModulationAM(&constante, 9);
    module.SetAmountAM(9, 0.5f);
    Buffer_Audio* a = reference.GetAdrOutput(0);
    Buffer_Audio* b = module.GetAdrOutput(0);
    reference.Actif(kEtatMarche);
    module.Actif(kEtatMarche);
    const std::vector<float> ya = Rendu(reference, a, 400);
    const std::vector<float> yb = Rendu(module, b, 400);
    EXPECT_NEAR(analyse::Efficace(yb) / analyse::Efficace(ya), 1.5, 0.01);

    // PWM of 0.4 (stored halved) on a stored width of 0.5: the high part grows to 0.7.
    COscillateurDSP pwm;
    Prepare(pwm, 44100.0f, 220.0f);
    pwm.SetWidth(0.5f);
    pwm.SetAdrBufferInputModulationPWM(&constante, 3);
    pwm.SetAmountPWM(3, 0.4f);
    Buffer_Audio* p = pwm.GetAdrOutput(1);
    pwm.Actif(kEtatMarche);
    // The count covers 64000 samples, about 319 periods at 220 Hz, so a period cut at either end
    // hardly moves the share.
    const std::vector<float> yp = Rendu(pwm, p, 2000, 300);
    int hauts = 0;
    for (float v : yp)
        hauts += v < 0.0f ? 1 : 0; // model 11: +I/2 = -0.5 after each reset
    EXPECT_NEAR(static_cast<double>(hauts) / yp.size(), 0.7, 0.01);
    EXPECT_NEAR(pwm.GetLargeur(), 0.7f, 1e-4f);
}

TEST_F(OscillateurDSPTest, LowFrequencyModeMarksOutputsAndPlaysAParabola)
{
    COscillateurDSP o;
    Prepare(o, 44100.0f, 2.0f);
    o.SetFreq(2.0f, 1);
    // Number 5 is left out because the sync output is taken by its own call and does not get the
    // low-frequency mark.
    for (int n : {0, 1, 2, 3, 4, 6})
    {
        EXPECT_EQ(o.GetAdrOutput(n)->utilisation, MINIMALE);
        o.LibereAdrOutput(n);
    }
    EXPECT_EQ(o.GetAdrOutputSynchro()->utilisation, 0);
    o.LibereAdrOutput(5);
    Buffer_Audio* triangle = o.GetAdrOutput(2);
    o.Actif(kEtatMarche);
    // 2756 blocks are 88192 samples, four periods at 2 Hz, enough to reach both ends of the range.
    const std::vector<float> y = Rendu(o, triangle, 2756); // two seconds
    EXPECT_GE(analyse::Minimum(y), -0.5f);
    EXPECT_LE(analyse::Maximum(y), 0.5f);
    EXPECT_NEAR(analyse::Minimum(y), -0.5f, 1e-3f);
    EXPECT_NEAR(analyse::Maximum(y), 0.5f, 1e-3f);

    // Leaving the mode changes the mark of an output that is already taken, so its holder sees the
    // change without taking it again.
    o.SetFreq(2.0f, 0);
    EXPECT_EQ(triangle->utilisation, 0);
}

// --- sync ---------------------------------------------------------------------------------

TEST_F(OscillateurDSPTest, SyncOutputMarksEachWrapWithItsTableOffset)
{
    struct Cas
    {
        float fs;
        int premier;
        int os;
    };
    for (const Cas& c : {Cas{44100.0f, 4096, 512}, Cas{48000.0f, 9283, 1024}, Cas{96000.0f, 9960, 2048}})
    {
        SCOPED_TRACE(c.fs);
        COscillateurDSP o;
        Prepare(o, c.fs, 1600.0f);
        Buffer_Audio* synchro = o.GetAdrOutputSynchro();
        o.Actif(kEtatMarche);
        const std::vector<float> y = Rendu(o, synchro, static_cast<int>(c.fs / 32.0f)); // one second
        int marques = 0;
        for (float v : y)
        {
            // 0 means no wrap at this sample. It cannot be confused with a mark, whose lowest
            // value at 44100 Hz is 4096 - 256 = 3840.
            if (v == 0.0f)
                continue;
            ++marques;
            // The mark tells where the wrap fell between samples, as a table position within half
            // a sample of the first tap: 3840 to 4352 at 44100 Hz.
            EXPECT_GE(v, c.premier - c.os / 2);
            EXPECT_LE(v, c.premier + c.os / 2);
        }
        // One wrap per period gives 1600 in a second; the margin of 2 covers the start phase and
        // the rounding to whole blocks.
        EXPECT_NEAR(marques, 1600, 2);
    }
}

TEST_F(OscillateurDSPTest, HardSyncResetsTheSlaveAtEveryMasterWrap)
{
    for (bool synchro : {true, false})
    {
        SCOPED_TRACE(synchro);
        COscillateurDSP maitre;
        COscillateurDSP esclave;
        Prepare(maitre, 44100.0f, 1575.0f, 0, 1); // a period of exactly 28 samples
        // Left alone, the slave has a period of 44100 / 2450 = 18 samples, so a shift of 28
        // samples spans 1.56 cycles and its waves do not line up.
        Prepare(esclave, 44100.0f, 2450.0f, 0, 2);
        Buffer_Audio* marques = maitre.GetAdrOutputSynchro();
        esclave.SetAdrBufferInputSynchro(marques);
        esclave.SetSynchro(synchro ? 1 : 0);
        Buffer_Audio* scie = esclave.GetAdrOutput(0);
        maitre.Actif(kEtatMarche);
        esclave.Actif(kEtatMarche);
        std::vector<float> y;
        for (int b = 0; b < 300; ++b)
        {
            // The master goes first so that the slave reads the marks of the same block from the
            // shared buffer; the other order would hand it those of the block before.
            maitre.Synthese();
            esclave.Synthese();
            if (b >= 20)
                y.insert(y.end(), scie->data, scie->data + kTailleBloc);
        }
        double ecart = 0.0;
        // When synced, the slave repeats every 28 samples, so the largest difference at that
        // distance stays near 0.
        for (std::size_t i = 0; i + 28 < y.size(); ++i)
            ecart = std::fmax(ecart, std::fabs(y[i + 28] - y[i]));
        if (synchro)
            EXPECT_LT(ecart, 0.05);
        else
            EXPECT_GT(ecart, 0.5);
    }
}

TEST_F(OscillateurDSPTest, SlaveResetPhase)
{
    // A mark exactly on the table's first tap (offset 0) resets the slave to 0.55 - w
    // (above 1500 Hz, where the edge heights do not drift).
    float bloc[kTailleBloc] = {};
    Buffer_Audio marques;
    marques.data = bloc;
    COscillateurDSP o;
    Prepare(o, 44100.0f, 1600.0f);
    o.SetAdrBufferInputSynchro(&marques);
    o.SetSynchro(1);
    o.GetAdrOutput(0);
    o.Actif(kEtatMarche);
    for (int b = 0; b < 60; ++b) // let the base frequency settle
        o.Synthese();
    // The mark sits on the last sample of the block, so the phase does not move again before it is
    // read. With w = 1600 / 44100 = 0.0363 the expected phase is 0.5137.
    bloc[31] = static_cast<float>(o.GetPremierTap());
    o.Synthese();
    EXPECT_NEAR(o.GetPhase(), 0.55 - 1600.0 / 44100.0, 1e-6);
}

// --- robustness ---------------------------------------------------------------------------

TEST_F(OscillateurDSPTest, ExtremeRatesAndStraySyncValuesStayInsideTheTables)
{
    // These values lie outside the range of valid marks, and one is not a number; used directly as
    // table positions they could read outside the tables.
    const float stray[] = {1e9f, -1e9f, 12345.6f, -3.0f, std::nanf(""), 1.0f};
    // The pairs reach very small and very large increments: 0.1 Hz at 192000 Hz, and 20000 Hz at
    // 8000 Hz, which alone would be 2.5 turns per sample.
    for (float fs : {8000.0f, 44100.0f, 48000.0f, 192000.0f})
        for (float f : {0.1f, 20000.0f})
            for (int lf : {0, 1})
            {
                SCOPED_TRACE(testing::Message() << fs << " Hz, " << f << " Hz, low " << lf);
                float bloc[kTailleBloc];
                for (int j = 0; j < kTailleBloc; ++j)
                    bloc[j] = stray[j % 6];
                Buffer_Audio marques;
                marques.data = bloc;
                COscillateurDSP o;
                Prepare(o, fs, f);
                o.SetFreq(f, lf);
                o.SetWidth(0.99f);
                o.SetAdrBufferInputSynchro(&marques);
                o.SetSynchro(1);
                Buffer_Audio* sorties[] = {o.GetAdrOutput(0), o.GetAdrOutput(1), o.GetAdrOutput(2),
                                           o.GetAdrOutput(3), o.GetAdrOutput(6), o.GetAdrOutputSynchro()};
                o.Actif(kEtatMarche);
                for (int b = 0; b < 64; ++b)
                {
                    o.Synthese();
                    for (Buffer_Audio* s : sorties)
                        for (int j = 0; j < kTailleBloc; ++j)
                        {
                            ASSERT_TRUE(std::isfinite(s->data[j]));
                            // Subnormal samples are refused as well, because arithmetic on them is
                            // much slower on many processors.
                            ASSERT_NE(std::fpclassify(s->data[j]), FP_SUBNORMAL);
                        }
                }
            }
}

TEST_F(OscillateurDSPTest, RenderingAllocatesNothing)
{
    float bloc[kTailleBloc];
    for (int j = 0; j < kTailleBloc; ++j)
        bloc[j] = 0.1f * static_cast<float>(j);
    Buffer_Audio fm;
    fm.data = bloc;
    COscillateurDSP maitre;
    COscillateurDSP o;
    Prepare(maitre, 44100.0f, 300.0f, 0, 1, true);
    Prepare(o, 44100.0f, 440.0f, 0, 2, true);
    o.ChangementMateriel(15);
    o.SetAdrBufferInputModulationFM(&fm, 1);
    o.SetAmountFM(1, 0.5f, 0, 0);
    o.SetAdrBufferInputModulationAM(&fm, 2);
    o.SetAdrBufferInputModulationPWM(&fm, 3);
    // The slave follows a master at 300 Hz, which wraps about 43 times in the 200 blocks, so
    // resets are part of what is measured.
    o.SetAdrBufferInputSynchro(maitre.GetAdrOutputSynchro());
    o.SetSynchro(1);
    o.SetWave(1, 1, 1, 0);
    for (int n : {0, 1, 2, 3, 4, 6})
        o.GetAdrOutput(n);
    o.GetAdrOutputSynchro();
    maitre.Actif(kEtatMarche);
    o.Actif(kEtatMarche);
    testing_support::AllocationScope scope;
    for (int b = 0; b < 200; ++b)
    {
        maitre.Synthese();
        o.Synthese();
    }
    // Restart and the new start are inside the scope too, so they must not allocate either.
    o.Restart();
    o.Actif(kEtatMarche);
    o.Synthese();
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
