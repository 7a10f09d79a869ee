#include "engine/Handles.h"

#include "base/AudioStatus.h"
#include "engine/ChannelRoles.h"
#include "services/FileURL.h"

AudioStatus OpenFile(const std::string& path, FilePtr* file)
{
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
    if (!url) {
        return kAudioErr_OutOfMemory;
    }
    ExtAudioFileRef opened = nullptr;
    const AudioStatus err = ExtAudioFileOpenURL(url, &opened);
    CFRelease(url);
    file->reset(opened);
    return err;
}

AudioStatus OpenSelection(const std::string& path, const AudioSelection& selection, FilePtr* file)
{
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
    if (!url) {
        return kAudioErr_OutOfMemory;
    }
    ExtAudioFileRef opened = nullptr;
    const AudioStatus err = OpenAudioFileSelection(url, selection, &opened);
    CFRelease(url);
    file->reset(opened);
    return err;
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
