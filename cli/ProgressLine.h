// The percentage line shown on standard output while a file is read.
#pragma once

// Writes the whole percent (truncated toward zero), then a newline and the
// sequences that move back over the line and erase it, so that the next line
// written takes its place. A percentage with no integer to show (not finite,
// or beyond int) writes nothing.
void PrintProgress(float percent);
