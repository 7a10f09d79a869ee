// quorl: measures the loudness of audio files as EBU R 128 defines it and
// prints one row per file.

#include "base/PathComponent.h"
#include "cli/CliController.h"
#include "cli/Table.h"
#include "engine/ExtAudioProcessor.h"
#include "services/NotificationCenter.h"

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::printf("Missing arguments\nYou should specify at least one audio file\nquorl /some/file\n");
        return 0;
    }
    auto controller = std::make_unique<CliController>();
    // Without memory to register it, the rows come all the same, without the
    // progress line.
    NotificationCenter::defaultCenter().addObserver(controller.get(), &CliController::progressUpdate,
                                                    kProgressNotification, nullptr);
    PrintHeader();
    for (int i = 1; i < argc; ++i) {
        controller->setFilePath(argv[i]);
        controller->doMeasure();
        PrintRow(lastPathComponent(controller->filePath()), controller->il(), controller->lra(),
                 controller->maxTP());
    }
    NotificationCenter::defaultCenter().removeObserver(controller.get());
    controller.reset();
    return 0;
}
