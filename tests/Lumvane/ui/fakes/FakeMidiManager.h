// The MIDI manager for widget tests: a controller map, a channel and a learn
// state held in plain members, every call recorded, and helpers that report
// to the listeners as the real manager does on the message thread.
#pragma once

#include "Lumvane/midi/IMidiManager.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

// Stands in for MIDI input by letting the test play the outside world: widgets change the state
// through the interface, and the test fires the reports through the tell helpers. The interface
// setters tell the listeners nothing. Learning takes two steps, startLearning to mark a parameter
// and then controllerMoved to store the pair and report it. Reports walk a copy of the listener
// list, so a listener may register or unregister during one, but one removed midway is still
// called in that round and must stay alive until it ends.
class FakeMidiManager : public IMidiManager
{
public:
    struct Note
    {
        int note;
        bool on;
        float velocity;
    };

    std::vector<IMidiManagerListener*> listeners;
    int channel = 0;
    std::map<int, int> ccOfParam; // parameter -> controller
    int learning = -1;            // the parameter being learned
    std::vector<int> startLearningCalls;
    int stopLearningCalls = 0;
    std::vector<int> ccSelectCalls;
    juce::LookAndFeel* ccSelectLook = nullptr;
    std::vector<Note> notes;
    std::deque<int> channelMenuAnswers; // channel chosen; empty = dismissed
    double tempo = 0.0;

    void addMidiManagerListener(IMidiManagerListener* l) override
    {
        // A listener registered twice is kept once, so it hears each report once and a single
        // removal is enough.
        if (std::find(listeners.begin(), listeners.end(), l) == listeners.end())
            listeners.push_back(l);
    }
    void removeMidiManagerListener(IMidiManagerListener* l) override
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end());
    }
    void setMidiChannel(int c) override { channel = c; }
    int getMidiChannel() override { return channel; }
    int showMidiChannelMenu() override
    {
        // Each call uses up one answer. With channel 0 and the answers 3 and 7 queued, three calls
        // return 3, 7 and 7: the last finds the queue empty and keeps the channel.
        if (!channelMenuAnswers.empty())
        {
            channel = channelMenuAnswers.front();
            channelMenuAnswers.pop_front();
        }
        return channel;
    }
    // The map runs from parameter to controller, the reverse of the argument order:
    // setCC2Param(74, 5) stores 74 under 5. A parameter thus has one controller at most, while
    // several parameters may share one.
    void setCC2Param(int cc, int param) override { ccOfParam[param] = cc; }
    void removeCC2Param(int param) override { ccOfParam.erase(param); }
    int getCC2Param(int param) override
    {
        // -1 stands for no controller, since 0 is a value the map can hold.
        const auto it = ccOfParam.find(param);
        return it == ccOfParam.end() ? -1 : it->second;
    }
    void startLearning(int param) override
    {
        // Starting again while a parameter is being learned replaces it, and the earlier one gets
        // no report.
        learning = param;
        startLearningCalls.push_back(param);
    }
    void stopLearning() override
    {
        learning = -1;
        ++stopLearningCalls;
    }
    void showCCSelect(int param, juce::LookAndFeel& look) override
    {
        ccSelectCalls.push_back(param);
        ccSelectLook = &look;
    }
    void guiNoteOnOff(int note, bool on, float velocity) override { notes.push_back({note, on, velocity}); }
    double getEstimatedTempo() override { return tempo; }

    // A controller moved while learning: the learned pair is stored and told.
    void controllerMoved(int cc)
    {
        if (learning < 0)
            return;
        // The learn state is cleared before the listeners are told, so a listener that calls
        // startLearning from midiLearned keeps its new state. The local copy is needed because
        // learning is already -1 when the pair is stored.
        const int param = learning;
        learning = -1;
        ccOfParam[param] = cc;
        tellLearned(param, cc);
    }
    void tellLearned(int param, int cc)
    {
        for (auto* l : std::vector<IMidiManagerListener*>(listeners))
            l->midiLearned(param, cc);
    }
    void tellActivity()
    {
        for (auto* l : std::vector<IMidiManagerListener*>(listeners))
            l->midiActivity();
    }
    void tellNote(int note, int on)
    {
        for (auto* l : std::vector<IMidiManagerListener*>(listeners))
            l->noteOnOff(note, on);
    }
    void tellConfigChanged()
    {
        for (auto* l : std::vector<IMidiManagerListener*>(listeners))
            l->midiConfigChanged();
    }
};
