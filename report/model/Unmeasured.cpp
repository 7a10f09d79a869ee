/*
 * Takes the words from the status table, or else gives the number.
 */
#include "model/Unmeasured.h"

std::string UnmeasuredReason(AudioStatus status)
{
    if (const char* words = DescribeStatus(status).words) {
        return words;
    }
    return "could not be measured (status " + std::to_string(status) + ")";
}
