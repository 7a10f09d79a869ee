// Writes the report of a few synthetic files (SyntheticReport.h) as HTML and
// JSON, the deliveries also as one set, for the tests that look at a report in a
// browser and check its JSON against the schema; or, given two-hours, of one
// programme of two hours that swings across the target all along; or, given
// library, of a music library of 100 albums of 10 tracks of 3 to 4 minutes,
// most of them off the target, a set by folder:
//   quorl_synthetic_report OUT.html OUT.json [two-hours | library]

#include "data/JsonDocument.h"
#include "model/RunInfo.h"
#include "model/Target.h"
#include "page/HtmlPage.h"
#include "support/SyntheticReport.h"
#include "verdict/AuditTags.h"
#include "verdict/TargetRequest.h"

#include <fstream>
#include <iostream>

namespace {

// The albums' tracks, each at its own level around the target, some hot.
std::vector<FileReport> Library()
{
    std::vector<FileReport> tracks;
    for (std::size_t album = 0; album < 100; ++album) {
        for (std::size_t track = 0; track < 10; ++track) {
            const std::string path = "Music/Album " + std::to_string(1000 + album).substr(1) + "/" +
                                     std::to_string(101 + track).substr(1) + " Track.flac";
            if ((album * 10 + track) % 97 == 3) {
                tracks.push_back(synthetic::Unmeasurable(path, kAudioFileErr_DamagedData));
                continue;
            }
            const std::size_t steps = 2000 + (album * 37 + track * 113) % 600;
            const double level = -23.0 + static_cast<double>((album * 7 + track * 3) % 17) * 0.5 - 4.0;
            const double peak = (album + track) % 5 == 0 ? -0.4 : -3.0;
            tracks.push_back(synthetic::Programme(path, steps, level, 4.0, -4.0, steps / 2, peak));
        }
    }
    return tracks;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::string kind = argc == 4 ? argv[3] : "";
    const bool twoHours = kind == "two-hours";
    const bool library = kind == "library";
    if (argc != 3 && !twoHours && !library) {
        std::cerr << "usage: quorl_synthetic_report OUT.html OUT.json [two-hours | library]\n";
        return 2;
    }
    std::string error;
    const std::optional<Target> made =
        MakeTarget({.level = "ebu", .maxRange = 15.0, .maxShortTerm = -12.0, .title = "House rules"}, &error);
    if (!made) {
        std::cerr << "quorl_synthetic_report: " << error << "\n";
        return 2;
    }
    const Target& target = *made;
    // A delivery name of 190 characters without a space, as long as a file
    // system is likely to see in a delivery; the set's loudest true peak is
    // in it, so that the set's figures name it too.
    std::string longName = "takes/NEWS_NIGHTLY_S02E117_PGM_STEREO_MIX_R128_48k24b_20261214_v3_FINAL_approved";
    while (longName.size() < 6 + 186) {
        longName += "_X";
    }
    longName.resize(6 + 186);
    longName += ".wav";
    // An over in the last 50 ms, which has a peak but no loudness step.
    FileReport ending = synthetic::Programme("takes/sting-out.wav", 120, -23.0, 1.0, -6.0, 0, -6.0);
    ending.peaks.push_back(0.8);
    ending.maxTruePeak = 0.8f;
    ending.maxTruePeakSeconds = 12.0;
    ending.format.durationSeconds = 12.05;
    // The 5.1 of a broadcast master from its tracks 3 to 8, measured from
    // 50 s into it, with its start timecode.
    FileReport master = synthetic::Programme("takes/MASTER_PGM_R128.mxf", 1500, -23.1, 5.0, -3.0, 700, -0.6);
    master.programme = "5.1";
    master.format.container = "MXF (Material eXchange Format)";
    master.format.codec = "PCM signed 24-bit little-endian";
    master.format.channels = 6;
    master.format.layout = "5.1";
    master.format.durationSeconds = 150.0;
    master.startTimecode = "10:00:00:00";
    master.frameRate = {25, 1};
    master.startSeconds = 50.0;
    master.ranged = true;
    master.fileSeconds = 260.0;
    const char* names[] = {"FL", "FR", "FC", "LFE", "BL", "BR"};
    for (std::uint32_t track = 1; track <= 8; ++track) {
        AudioTrackInfo info{"PCM signed 24-bit little-endian",
                            1,
                            "",
                            48000.0,
                            "eng",
                            track <= 2 ? "Stereo " + std::string(track == 1 ? "L" : "R")
                                       : "5.1 " + std::string(names[track - 3]),
                            260.0,
                            true};
        master.tracks.push_back({info, track >= 3});
        if (track >= 3) {
            master.sources.push_back({track, 1});
            master.channelNames.push_back(std::string(names[track - 3]) + " (track " + std::to_string(track) +
                                          ")");
            master.channelPeaks.push_back(track == 6 ? master.maxTruePeak : -9.0);
        }
    }
    master.notes = {"6 of 8 audio tracks measured"};
    // 28 overs, one every 10 s: each on its own row.
    FileReport reel = synthetic::Programme("takes/reel-2.wav", 3000, -23.0, 2.0, -3.0, 0, -3.0);
    for (std::size_t over = 0; over < 28; ++over) {
        reel.peaks[15 + 100 * over] = -0.5;
    }
    reel.maxTruePeak = -0.5f;
    reel.maxTruePeakSeconds = 1.5;
    // Hundreds of overs, as from a limiter that lets peaks through: four
    // passages of 60, one every half second, each louder than the last.
    FileReport pumping = synthetic::Programme("takes/promo-loud.wav", 6000, -23.0, 2.0, -3.0, 0, -3.0);
    for (std::size_t passage = 0; passage < 4; ++passage) {
        for (std::size_t over = 0; over < 60; ++over) {
            pumping.peaks[1000 + 1200 * passage + 5 * over] = 0.2 + 0.1 * static_cast<double>(passage);
        }
    }
    pumping.maxTruePeak = 0.5f;
    pumping.maxTruePeakSeconds = 460.0;
    const std::vector<FileReport> programme = {
        synthetic::Programme("takes/feature.wav", 2 * 36000, -23.0, 9.0, -3.0, 40000, -0.5)};
    std::vector<FileReport> deliveries = {
        synthetic::Programme("takes/interview.wav", 3000, -23.2, 4.0, -3.0, 1200, -2.5),
        synthetic::Programme(longName, 1800, -22.9, 3.0, -1.5, 900, 1.1),
        ending,
        synthetic::Programme("takes/a<b & \"c\" 'd'.wav", 900, -20.1, 6.0, -1.2, 400, -0.3),
        synthetic::Unmeasurable("takes/missing.wav", kAudioFileErr_NoSuchFile),
        synthetic::Programme("takes/night \xff\xfe.flac", 10 * 36000, -24.0, 8.0, -4.0, 250000, 0.4),
        reel,
        pumping,
        master,
    };
    // The interview's gain tags, one of them stale, an Opus header's gain;
    // the sting a mono file counted as two; the quoted one of twelve
    // channels that name no positions.
    FileReport& interview = deliveries[0];
    interview.tags.album = "Nightly";
    interview.tags.replayGainTrack = "+12.00 dB";
    interview.tags.replayGainAlbum = "-4.80 dB";
    interview.tags.r128Track = "-0.20";
    interview.tags.headerGain = 3.0;
    deliveries[2].format.channels = 1;
    deliveries[2].format.layout = "mono";
    deliveries[2].format.dualMono = true;
    FileFormat& twelve = deliveries[3].format;
    twelve.channels = 12;
    twelve.layout.clear();
    twelve.positionsNamed = false;
    twelve.assumedOrder = "L R C LFE Ls Rs";
    twelve.uncountedChannels = {4, 7, 8, 9, 10, 11, 12};
    const std::vector<FileReport> tracks = library ? Library() : std::vector<FileReport>();
    synthetic::Report held(
        twoHours  ? programme
        : library ? tracks
                  : deliveries,
        target, {"test", 1'782'000'000, library ? "Synthetic library" : "Synthetic deliveries", {}, {}});
    ReportContents& report = held.contents();
    if (library) {
        std::vector<std::string> paths;
        for (const FileReport& track : tracks) {
            paths.push_back(track.path);
        }
        if (!held.addSets(paths, SetGrouping::ByFolder)) {
            return 1;
        }
    } else if (!twoHours) {
        // The takes but the night's as one set, the missing one left out.
        const std::vector<FileReport>& files = deliveries;
        if (!held.addSets({files[0].path, files[1].path, files[2].path, files[3].path, files[4].path},
                          SetGrouping::All)) {
            return 1;
        }
    }
    std::ofstream page(argv[1], std::ios::binary);
    WriteHtml(report, page);
    std::ofstream json(argv[2], std::ios::binary);
    WriteJson(report, false, json);
    return 0;
}
