#include "cli/Table.h"

#include <cmath>
#include <cstdio>

namespace {

void PrintValue(int width, double value)
{
    if (std::isnan(value)) {
        std::printf("%*s", width, "nan");
    } else {
        std::printf("%+*.1f", width, value);
    }
}

}  // namespace

void PrintHeader()
{
    std::printf("%-40s%12s%12s%14s\n", "FILE", "IL (LUFS)", "LRA (LU)", "MAXTP (dBTP)");
}

void PrintRow(const std::string& name, double il, double lra, float maxTP)
{
    std::printf("%-40s", name.c_str());
    PrintValue(12, il);
    PrintValue(12, lra);
    PrintValue(14, static_cast<double>(maxTP));
    std::printf("\n");
}
