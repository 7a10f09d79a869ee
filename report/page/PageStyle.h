// The report page's style sheet: its layout from a phone to a wide screen
// and on paper, and its colours in a light and a dark scheme.
#pragma once

extern const char kPageStyle[];
