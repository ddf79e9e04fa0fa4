/*
 * Renders a 16-voice sine synth and counts what its host does to it. MIDI events start and release
 * voices inside processBlock, which mixes them into one signal for both channels. Parameter values
 * are atomics shared by the render loop, the editor and the state calls, while counters gather in
 * mReport until fillReport copies them out. The editor writes the level through the host and polls
 * the values with a timer, so changes made elsewhere show up too.
 */
#include "tools/auhost/probe/ProbeProcessor.h"

#include "Lumvane/wrapper/ParameterNames.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The order must follow the Parameter enum, since getParameterName indexes this array with it. A
// const array at namespace scope would be local to this file without extern.
extern const char* const sParamNames[] = {"Level", "Tone", "Mod", "Suspend"};

namespace {

// Four bytes with no terminator, so sizeof gives exactly the length of the state header.
constexpr char kStateMagic[4] = {'P', 'R', 'B', '1'};

class CProbeEditor : public AudioFilterEditor, private juce::Slider::Listener, private juce::Timer
{
public:
    explicit CProbeEditor(CProbeProcessor* owner) : AudioFilterEditor(owner), mProbe(owner)
    {
        // Counted before the number is read, so the first editor of a processor is number 1.
        mProbe->editorCreated();
        mNumber = mProbe->editorsCreated();
        std::printf("probe editor %d created\n", mNumber);
        std::fflush(stdout);

        mLevel.setSliderStyle(juce::Slider::LinearHorizontal);
        mLevel.setTextBoxStyle(juce::Slider::TextBoxRight, false, 60, 20);
        mLevel.setRange(0.0, 1.0, 0.001);
        // Set silently and before the listener is attached, so opening an editor doesn't report a
        // parameter change to the host.
        mLevel.setValue(mProbe->getParameter(CProbeProcessor::kLevel), juce::dontSendNotification);
        mLevel.addListener(this);
        addAndMakeVisible(mLevel);
        // Triggers resized(), which places the slider.
        setSize(360, 200);
        startTimerHz(30);
    }

    ~CProbeEditor() override
    {
        mProbe->editorDeleted();
        std::printf("probe editor %d deleted\n", mNumber);
        std::fflush(stdout);
    }

    void paint(juce::Graphics& g) override
    {
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff1d3557), 0.0f, 0.0f, juce::Colour(0xff457b9d), 0.0f,
                                               static_cast<float>(getHeight()), false));
        g.fillAll();
        g.setColour(juce::Colour(0xfff1faee));
        g.setFont(juce::Font(22.0f, juce::Font::bold));
        g.drawText("Lumvane probe", 20, 16, getWidth() - 40, 30, juce::Justification::centredLeft);
        g.setFont(juce::Font(14.0f));
        g.drawText("Level", 20, 70, 60, 24, juce::Justification::centredLeft);
        g.setColour(juce::Colour(0xffe63946));
        // The bar is 4 pixels wide at zero, so it stays visible; at width 360 a value of 0.5 gives
        // 320 * 0.5 + 4 = 164 pixels.
        g.fillRoundedRectangle(20.0f, 150.0f, static_cast<float>(getWidth() - 40) * mProbe->getParameter(CProbeProcessor::kMod) + 4.0f,
                               16.0f, 4.0f);
    }

    void resized() override { mLevel.setBounds(80, 70, getWidth() - 100, 24); }

private:
    // The begin and end calls bracket the value changes of one drag, so the host can take them as
    // a single gesture.
    void sliderDragStarted(juce::Slider*) override { mProbe->beginAutomate(CProbeProcessor::kLevel); }
    void sliderDragEnded(juce::Slider*) override { mProbe->endAutomate(CProbeProcessor::kLevel); }
    void sliderValueChanged(juce::Slider* slider) override
    {
        mProbe->setParameterNotifyingHost(CProbeProcessor::kLevel, static_cast<float>(slider->getValue()));
    }

    void timerCallback() override
    {
        // While the mouse is down the slider leads and isn't overwritten. Otherwise it follows the
        // processor, without a notification that would send the polled value back to the host as
        // an edit.
        if (!mLevel.isMouseButtonDown())
            mLevel.setValue(mProbe->getParameter(CProbeProcessor::kLevel), juce::dontSendNotification);
        // Only the strip holding the modulation bar is redrawn; it is the one painted part that
        // changes.
        repaint(20, 150, getWidth() - 20, 16);
    }

    CProbeProcessor* mProbe;
    juce::Slider mLevel;
    int mNumber = 0;
};

} // namespace

CProbeProcessor::CProbeProcessor()
{
    mValues[kLevel] = 0.8f;
    mValues[kTone] = 0.0f;
    mValues[kMod] = 0.0f;
    mValues[kSuspend] = 0.0f;
}

void CProbeProcessor::initialiseFilterInfo(FilterInfo& info)
{
    info.code = (static_cast<juce::uint32>('Q') << 24) | (static_cast<juce::uint32>('n') << 16)
              | (static_cast<juce::uint32>('P') << 8) | static_cast<juce::uint32>('r');
    info.numInputChannels = 0;
    info.numOutputChannels = 2;
    info.latencySamples = 0;
    info.isSynth = true;
    info.wantsMidiInput = true;
    info.unusedFlag1 = info.unusedFlag2 = info.unusedFlag3 = false;
}

void CProbeProcessor::prepareToPlay(double sampleRate, int estimatedSamplesPerBlock)
{
    // Voice increments and envelope steps divide by the rate, so zero or a negative rate falls
    // back to 44100. The report keeps the rate as the host passed it.
    mSampleRate = sampleRate > 0 ? sampleRate : 44100.0;
    mReport.preparedSampleRate = sampleRate;
    mReport.preparedBlockSize = estimatedSamplesPerBlock;
    ++mReport.prepareCount;
    // Sounding voices are dropped because their increments were worked out for the previous rate.
    for (Voice& v : mVoices)
        v = Voice{};
}

void CProbeProcessor::releaseResources() { ++mReport.releaseCount; }

// Takes the first voice that is free or already holds this note; with neither, voice 0 is taken
// over. The envelope isn't reset, so a reused voice climbs from its current level instead of from
// silence.
void CProbeProcessor::noteOn(int note, int velocity)
{
    Voice* chosen = &mVoices[0];
    for (Voice& v : mVoices)
        if (v.note < 0 || v.note == note)
        {
            chosen = &v;
            break;
        }
    chosen->note = note;
    chosen->gain = static_cast<float>(velocity) / 127.0f;
    chosen->releasing = false;
    chosen->phase = 0.0;
    // Radians per sample, with note 69 at 440 Hz and twelve notes to the octave: note 81 gives 880
    // Hz.
    chosen->increment = 2.0 * juce::MathConstants<double>::pi * 440.0 * std::pow(2.0, (note - 69) / 12.0) / mSampleRate;
}

void CProbeProcessor::noteOff(int note)
{
    // The voice keeps its note number while it fades; processBlock frees it once the envelope
    // reaches zero.
    for (Voice& v : mVoices)
        if (v.note == note)
            v.releasing = true;
}

void CProbeProcessor::processBlock(const AudioSampleBuffer&, AudioSampleBuffer& output, bool,
                                   juce::MidiBuffer& midiMessages)
{
    ++mReport.blocksRendered;
    mReport.lastOutputChannels = output.getNumChannels();
    // The channel count is tested first, so a mono buffer is never asked for a second channel
    // here.
    mReport.lastChannelsAliased = output.getNumChannels() > 1 && output.getWritePointer(0) == output.getWritePointer(1);
    // The position is kept in mPosition, where fillReport reads it later.
    mReport.positionAnswered = getCurrentPositionInfo(mPosition) ? 1 : 0;

    const int frames = output.getNumSamples();
    auto it = midiMessages.cbegin();
    const auto end = midiMessages.cend();
    // Envelope change per sample: a full rise takes 5 ms and a full fall 30 ms, which at 44100 Hz
    // is about 221 and 1323 samples.
    const float attack = static_cast<float>(1.0 / (0.005 * mSampleRate));
    const float release = static_cast<float>(1.0 / (0.030 * mSampleRate));
    // Read once per block, so a change made during the block is heard from the next one.
    const float level = mValues[kLevel].load();
    const float tone = mValues[kTone].load();

    for (int i = 0; i < frames; ++i)
    {
        // Events due at or before this frame are applied before it is rendered, so notes start on
        // their own sample and not at the block edge.
        while (it != end && (*it).samplePosition <= i)
        {
            const juce::MidiMessage m = (*it).getMessage();
            ++mReport.midiEventsReceived;
            // JUCE treats a note-on with velocity 0 as a note-off, so such a message falls to the
            // next branch and isn't counted as a note.
            if (m.isNoteOn())
            {
                ++mReport.notesReceived;
                noteOn(m.getNoteNumber(), m.getVelocity());
            }
            else if (m.isNoteOff())
                noteOff(m.getNoteNumber());
            else if (m.isController() && m.getControllerNumber() == 1)
                setParameterNotifyingHost(kMod, static_cast<float>(m.getControllerValue()) / 127.0f);
            else if (m.isAllNotesOff() || m.isAllSoundOff())
                for (Voice& v : mVoices)
                    v.releasing = true;
            ++it;
        }
        float sample = 0.0f;
        for (Voice& v : mVoices)
        {
            if (v.note < 0)
                continue;
            if (v.releasing)
            {
                v.envelope -= release;
                if (v.envelope <= 0.0f)
                {
                    // Resetting the voice sets its note to -1, which marks it free for noteOn.
                    v = Voice{};
                    continue;
                }
            }
            else if (v.envelope < 1.0f)
                v.envelope = std::min(1.0f, v.envelope + attack);
            // Tone blends in the third harmonic at up to a third of the fundamental's amplitude
            // for a value of 1.
            const double s = std::sin(v.phase) + tone * std::sin(3.0 * v.phase) / 3.0;
            sample += static_cast<float>(s) * v.gain * v.envelope * 0.25f;
            v.phase += v.increment;
            // Taking off a whole turn leaves both sines unchanged, as it is three whole turns for
            // the harmonic, and keeps the phase small.
            if (v.phase > 2.0 * juce::MathConstants<double>::pi)
                v.phase -= 2.0 * juce::MathConstants<double>::pi;
        }
        sample *= level;
        // Both channels are written whatever the host gave.
        output.getWritePointer(0)[i] = sample;
        output.getWritePointer(1)[i] = sample;
    }
}

AudioFilterEditor* CProbeProcessor::createEditor() { return new CProbeEditor(this); }

juce::String CProbeProcessor::getParameterName(int index)
{
    return index >= 0 && index < kNumParameters ? juce::String(sParamNames[index]) : juce::String();
}

float CProbeProcessor::getParameter(int index)
{
    return index >= 0 && index < kNumParameters ? mValues[static_cast<std::size_t>(index)].load() : 0.0f;
}

juce::String CProbeProcessor::getParameterText(int index) { return juce::String(getParameter(index), 2); }

// Out-of-range indexes are ignored. State restoring also comes through here, so a restored Suspend
// value takes effect like one set by the host.
void CProbeProcessor::setParameter(int index, float newValue)
{
    if (index < 0 || index >= kNumParameters)
        return;
    mValues[static_cast<std::size_t>(index)] = newValue;
    if (index == kSuspend)
        suspendProcessing(newValue > 0.5f);
}

void CProbeProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    // The magic followed by one raw float per parameter in enum order: 4 + 4 * 4 = 20 bytes.
    // Adding a parameter changes the size, and setStateInformation then rejects older states.
    destData.setSize(sizeof kStateMagic + kNumParameters * sizeof(float));
    auto* bytes = static_cast<char*>(destData.getData());
    std::memcpy(bytes, kStateMagic, sizeof kStateMagic);
    for (int i = 0; i < kNumParameters; ++i)
    {
        const float v = mValues[static_cast<std::size_t>(i)].load();
        std::memcpy(bytes + sizeof kStateMagic + i * sizeof(float), &v, sizeof v);
    }
}

void CProbeProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Size and magic must both match exactly; anything else leaves the current values untouched.
    if (data == nullptr || sizeInBytes != static_cast<int>(sizeof kStateMagic + kNumParameters * sizeof(float))
        || std::memcmp(data, kStateMagic, sizeof kStateMagic) != 0)
        return;
    const auto* bytes = static_cast<const char*>(data);
    for (int i = 0; i < kNumParameters; ++i)
    {
        float v;
        std::memcpy(&v, bytes + sizeof kStateMagic + i * sizeof(float), sizeof v);
        // A NaN or infinite entry is skipped, and that parameter keeps its present value while the
        // others load.
        if (std::isfinite(v))
            setParameter(i, v);
    }
}

void CProbeProcessor::fillReport(LumvaneProbeReport& report) const
{
    // This copies the whole struct, so it must come before the fields below, which are filled from
    // other members.
    report = mReport;
    report.bpm = mPosition.bpm;
    report.ppqPosition = mPosition.ppqPosition;
    report.ppqPositionOfLastBarStart = mPosition.ppqPositionOfLastBarStart;
    report.timeInSeconds = mPosition.timeInSeconds;
    report.timeSigNumerator = mPosition.timeSigNumerator;
    report.timeSigDenominator = mPosition.timeSigDenominator;
    report.frameRate = mPosition.frameRate;
    report.isPlaying = mPosition.isPlaying ? 1 : 0;
    report.editorsCreated = mEditorsCreated;
    report.editorsDeleted = mEditorsDeleted;
}

AudioFilterBase* createPluginFilter() { return new CProbeProcessor(); }
