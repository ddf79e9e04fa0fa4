// How a GUI parameter id of IQuenvarEditor::setGuiParameter reaches the
// listeners registered for a player parameter (the ranges of gui_ids).
#pragma once

#include "Lumvane/ui/IQuenvarEditor.h"

namespace gui_ids {

enum class Delivery
{
    value,     // IParameterListener::setParameter
    highlight, // IParameterListener::setHighlight
    ghost,     // IParameterListener::setGhostValue
};

struct Route
{
    Delivery delivery;
    int parameter; // the id the listeners are registered under
};

constexpr Route route(int id)
{
    if (id >= kGhostBase)
        return {Delivery::ghost, id - kGhostBase};
    if (id >= kHighlightBase)
        return {Delivery::highlight, id - kHighlightBase};
    return {Delivery::value, id};
}

} // namespace gui_ids
