// Runs the fuzz target's measurement on each file named, without libFuzzer,
// in any build: the inputs that once found a fault, and with --measured the
// seeds, which must also measure as files, as streams and as programmes,
// so that fuzzing starts from inputs that reach the decoders.

#include "MeasureBytes.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    bool mustMeasure = false;
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--measured") == 0) {
            mustMeasure = true;
            continue;
        }
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const int measured = MeasureBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        std::printf("%s: measured %d of 3\n", argv[i], measured);
        if (mustMeasure && measured != 3) {
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
