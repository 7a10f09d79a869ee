#include "engine/Handles.h"

#include "engine/ChannelRoles.h"

AudioStatus OpenFile(const std::string& path, FilePtr* file)
{
    return WithFileURL(path, [&](CFURLRef url) {
        ExtAudioFileRef opened = nullptr;
        const AudioStatus err = ExtAudioFileOpenURL(url, &opened);
        file->reset(opened);
        return err;
    });
}

AudioStatus OpenSelection(const std::string& path, const AudioSelection& selection, FilePtr* file)
{
    return WithFileURL(path, [&](CFURLRef url) {
        ExtAudioFileRef opened = nullptr;
        const AudioStatus err = OpenAudioFileSelection(url, selection, &opened);
        file->reset(opened);
        return err;
    });
}

AudioStatus CreateMeter(ExtAudioFileRef file, double rate, std::uint32_t channels, bool dualMono,
                        MeterPtr* meter)
{
    meter->reset(ebur128_init(channels, static_cast<unsigned long>(rate), kMeterModes));
    if (!*meter) {
        return kEngineErr_MeterOrMemory;
    }
    return SetChannelRoles(file, channels, dualMono, meter->get());
}
