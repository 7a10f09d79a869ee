// Targets for the report's tests: a preset as the command line gives it.
#pragma once

#include "model/Target.h"

#include <string>

namespace synthetic {

// The preset called name, unchanged, as --target name makes it; a name that
// is no preset fails the test that asks for it.
Target PresetTarget(const std::string& name);

// EBU R 128's.
Target EbuTarget();

}  // namespace synthetic
