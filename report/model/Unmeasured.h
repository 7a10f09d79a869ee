// Why a file could not be measured, in the report's words.
#pragma once

#include "base/AudioStatus.h"

#include <string>

// The words of status's entry in the status table (DescribeStatus): "no such
// file", ...; for a failure with no words of its own, "could not be measured
// (status -5)". Empty for 0.
std::string UnmeasuredReason(AudioStatus status);
