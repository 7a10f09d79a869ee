/*
 * Turns the engine's layout status, 0 on success, into true or false.
 */
#include "measure/Layouts.h"

#include "engine/ProgrammeMeasurement.h"

bool LookUpLayout(const std::string& name, std::vector<ChannelPosition>* positions, std::string* canonical)
{
    return LayoutPositions(name, positions, canonical) == 0;
}
