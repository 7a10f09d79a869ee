/*
 * Picks the last set CanRun accepts, relying on kVectorSets running narrowest first.
 */
#include "dsp/VectorKernels.h"

VectorSet ChosenVectorSet()
{
    VectorSet widest = VectorSet::Portable;
    for (const VectorSet set : kVectorSets) {
        if (CanRun(set)) {
            widest = set;
        }
    }
    return widest;
}
