#include "cli/CliController.h"

#include "cli/ProgressLine.h"
#include "engine/ExtAudioProcessor.h"

#include <limits>

void CliController::doMeasure()
{
    double il;
    double lra;
    float maxTP;
    setStatus(ExtAudioReader(filePath(), &il, &lra, &maxTP));
    if (status() != 0) {
        setIl(std::numeric_limits<double>::quiet_NaN());
        setLra(std::numeric_limits<double>::quiet_NaN());
        setMaxTP(std::numeric_limits<float>::quiet_NaN());
        return;
    }
    setIl(il);
    setLra(lra);
    setMaxTP(maxTP);
}

void CliController::progressUpdate(const Notification& notification)
{
    if (const auto* number = static_cast<CFNumberRef>(notification.object())) {
        PrintProgress(number->floatValue());
    }
}
