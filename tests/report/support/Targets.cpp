/*
 * Makes targets through MakeTarget and turns its error text into a test failure.
 */
#include "support/Targets.h"

#include "verdict/TargetRequest.h"

#include <gtest/gtest.h>

namespace synthetic {

Target PresetTarget(const std::string& name)
{
    std::string error;
    const std::optional<Target> target = MakeTarget({.level = name}, &error);
    if (!target) {
        // Records the failure without ending the test, which goes on with a default Target.
        ADD_FAILURE() << "no preset " << name << ": " << error;
        return {};
    }
    return *target;
}

Target EbuTarget()
{
    return PresetTarget("ebu");
}

}  // namespace synthetic
