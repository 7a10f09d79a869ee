/*
 * Hands out a set's figures by copying its own programme.
 */
#include "model/ReportFiles.h"

#include "model/SetReport.h"

FileReport ReportFiles::setSeries(const SetReport& set) const
{
    return set.programme;
}
