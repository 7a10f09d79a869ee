// The store: measurements kept and given back bit for bit, found only for
// the file as it was measured, the one of a file replaced; stores that are
// not stores refused and left as they were; the schema brought forward.

#include "store/MeasurementStore.h"
#include "store/SeriesBlob.h"
#include "store/StoreSchema.h"
#include "support/Fixtures.h"
#include "support/SyntheticReport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <tuple>

namespace {

// Writes the bytes as they stand, replacing what the file held. Binary mode keeps line ends
// untranslated, and the stream is a temporary, so it is flushed and closed before the next
// statement can open the file.
void Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The same bits: -0.0 is not 0.0, and NaN is NaN.
bool Same(double a, double b)
{
    // The comparison of bytes tells -0.0 from 0.0, which == calls equal. The second half accepts
    // two NaNs whatever their payload bits, which == would call different from each other and from
    // themselves.
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The disk identity is made of device, inode, size, and modified seconds and nanoseconds, the same
// for every path. Two keys made here therefore differ by path alone until a test changes a field,
// and no file need exist at the path.
MeasurementKey Key(const std::string& path)
{
    return {path, "", "", "1.0.0", DiskIdentity{64769, 1234567, 288044, 1'780'000'000, 123456789}};
}

// A measured file whose figures take every edge a store must keep.
FileReport Measured(const std::string& path)
{
    FileReport file = synthetic::Programme(path, 95, -23.04, 3.0, -3.0, 40, -0.04);
    file.status = 0;
    // 0.0 and -0.0 compare equal, so only a check of the sign can show that this one was kept.
    file.maxTruePeak = -0.0f;  // a peak just below zero, rounded
    file.integrated = -std::numeric_limits<double>::infinity();
    file.rangeLow = std::numeric_limits<double>::quiet_NaN();
    // Each peak a float, rounded to a tenth, as measured.
    for (double& peak : file.peaks) {
        // PeaksBlob gives four bytes to a peak, so only a value that a float holds exactly can
        // come back with the same bits. A double such as 0.1 would return slightly changed;
        // narrowed here first, it survives the round trip.
        peak = static_cast<float>(peak);
    }
    // Added after the narrowing loop without harm, as minus infinity is the same value in a float
    // and in a double.
    file.peaks.push_back(-std::numeric_limits<double>::infinity());  // a last step cut short, silent
    file.energies[3] = 0.0;
    // One third has no finite binary form and fills the whole mantissa of a double, so a store
    // that passed it through a float or a short decimal text would be caught. One seventh does the
    // same for the tail's energy.
    file.energies[4] = 1.0 / 3.0;
    file.tailEnergy = 1.0 / 7.0;
    file.tailSteps = 0.45;
    file.unroundedIntegrated = -std::numeric_limits<double>::infinity();
    file.truePeakLinear = 0.9999f;
    file.samplePeakLinear = 0.5f;
    file.format.positionsNamed = false;
    file.format.assumedOrder = "L R C LFE Ls Rs";
    file.format.uncountedChannels = {4, 7, 12};
    file.format.dualMono = true;
    // The fields are album, album artist, artist, disc, track, the two ReplayGain texts, the two
    // R128 texts and the header's gain. The byte \xff is not valid UTF-8, and "+1,20dB" and "oops"
    // are no plain numbers: the texts must be kept as bytes, not parsed or tidied on the way in.
    file.tags = {"Album \xff", "Artist", "Other", "2/3", "05", "-6.54 dB", "+1,20dB", "-1674", "oops", -3.5};
    return file;
}

// Gives a null pointer on failure, with the reason in error, so each caller tests the pointer
// before using it.
std::unique_ptr<MeasurementStore> Open(const std::filesystem::path& path, MeasurementStore::Access access,
                                       std::string* error)
{
    return MeasurementStore::Open(path.string(), access, error);
}

// Writes one measurement, closes the store, opens it again for reading and compares field by
// field. The path holds a quote and a piece of SQL, which would end the statement early if it were
// pasted into the text, and a byte that is not UTF-8.
TEST(Store, KeepsAMeasurementBitForBit)
{
    const fixtures::TempDir dir;
    std::string error;
    const FileReport file = Measured("takes/a'; DROP TABLE measurement; --\xff.wav");
    std::int64_t row = 0;
    {
        // The writing store lives only in this block, so what is checked below comes from the file
        // and not from the memory of the store that wrote it.
        const auto store = Open(dir.file("s.db"), MeasurementStore::Access::Write, &error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->put(Key(file.path), 1'790'000'000, file, &row, &error)) << error;
    }
    const auto store = Open(dir.file("s.db"), MeasurementStore::Access::Read, &error);
    ASSERT_TRUE(store) << error;
    FileReport back;
    ASSERT_TRUE(store->load(row, true, &back, &error)) << error;
    EXPECT_EQ(back.path, file.path);
    EXPECT_EQ(back.status, 0);
    // The size and time expected are those in Key's disk identity, not figures read from a file on
    // disk.
    EXPECT_EQ(back.bytes, 288044u);
    EXPECT_EQ(back.modified, 1'780'000'000);
    EXPECT_EQ(back.format.container, file.format.container);
    EXPECT_EQ(back.format.codec, file.format.codec);
    EXPECT_EQ(back.format.layout, file.format.layout);
    EXPECT_EQ(back.format.channels, file.format.channels);
    // Gathered in pairs so that one loop can hold them all to Same. EXPECT_EQ would fail on the
    // NaN in rangeLow and would let 0.0 pass for -0.0. Figures held as floats widen to double
    // without loss, so the comparison stays exact.
    const std::pair<double, double> figures[] = {
        {back.format.sampleRate, file.format.sampleRate},
        {back.format.durationSeconds, file.format.durationSeconds},
        {back.integrated, file.integrated},
        {back.range, file.range},
        {back.maxTruePeak, file.maxTruePeak},
        {back.maxTruePeakSeconds, file.maxTruePeakSeconds},
        {back.maxMomentary, file.maxMomentary},
        {back.maxMomentarySeconds, file.maxMomentarySeconds},
        {back.maxShortTerm, file.maxShortTerm},
        {back.maxShortTermSeconds, file.maxShortTermSeconds},
        {back.rangeLow, file.rangeLow},
        {back.rangeHigh, file.rangeHigh},
        {back.stepSeconds, file.stepSeconds},
        {back.unroundedIntegrated, file.unroundedIntegrated},
        {back.truePeakLinear, file.truePeakLinear},
        {back.samplePeakLinear, file.samplePeakLinear},
        {back.tailEnergy, file.tailEnergy},
        {back.tailSteps, file.tailSteps},
    };
    for (std::size_t i = 0; i < std::size(figures); ++i) {
        EXPECT_TRUE(Same(figures[i].first, figures[i].second)) << i << ": " << figures[i].first;
    }
    EXPECT_TRUE(std::signbit(back.maxTruePeak)) << "-0.0 stays -0.0";
    EXPECT_EQ(back.format.positionsNamed, false);
    EXPECT_EQ(back.format.assumedOrder, file.format.assumedOrder);
    EXPECT_EQ(back.format.uncountedChannels, file.format.uncountedChannels);
    EXPECT_EQ(back.format.dualMono, true);
    const TagTexts& tags = back.tags;
    EXPECT_EQ(std::vector<std::string>({tags.album, tags.albumArtist, tags.artist, tags.disc, tags.track,
                                        tags.replayGainTrack, tags.replayGainAlbum, tags.r128Track,
                                        tags.r128Album}),
              std::vector<std::string>(
                  {"Album \xff", "Artist", "Other", "2/3", "05", "-6.54 dB", "+1,20dB", "-1674", "oops"}));
    EXPECT_EQ(tags.headerGain, -3.5);
    // The count is kept on its own, so it is known even though the steps themselves come back
    // empty.
    EXPECT_EQ(back.stepCount, file.steps.size());
    EXPECT_TRUE(back.steps.empty()) << "the steps are read from the energies, by the caller";
    ASSERT_EQ(back.energies.size(), file.energies.size());
    for (std::size_t i = 0; i < file.energies.size(); ++i) {
        EXPECT_TRUE(Same(back.energies[i], file.energies[i])) << i;
    }
    ASSERT_EQ(back.peaks.size(), file.peaks.size());
    for (std::size_t i = 0; i < file.peaks.size(); ++i) {
        EXPECT_TRUE(Same(back.peaks[i], file.peaks[i])) << i;
    }
    // The second argument of load asks for the energies. Without it they stay empty, while the
    // peaks are read all the same.
    FileReport figuresOnly;
    ASSERT_TRUE(store->load(row, false, &figuresOnly, &error)) << error;
    EXPECT_TRUE(figuresOnly.energies.empty());
    EXPECT_EQ(figuresOnly.peaks.size(), file.peaks.size()) << "the verdict needs the peaks";
    std::vector<StoredMeasurement> listed;
    ASSERT_TRUE(store->list("", &listed, &error)) << error;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, file.path);
    EXPECT_EQ(listed[0].measuredAt, 1'790'000'000);
}

// A programme of a file's tracks over a part of it, refused or measured:
// its label, tracks, channels, notes and times come back as they went in.
TEST(Store, KeepsAProgrammesTracksChannelsAndTimes)
{
    const fixtures::TempDir dir;
    std::string error;
    FileReport file = Measured("master.mxf");
    file.programme = "M&E \xff";
    file.problem = "track 9 has 2 channels, not 3";
    // 65535 is the largest unsigned 16-bit number, put here so that a narrower or signed field of
    // the store would show.
    file.sources = {{1, 2}, {3, 1}, {65535, 65535}};
    // One track with all its fields filled, one with every field empty or zero and not decodable,
    // and one between the two. The empty track must still come back as a track, so that the third
    // keeps its place.
    file.tracks = {{{"PCM signed 24-bit", 2, "stereo", 48000.0, "eng", "Stereo \xff", 3600.04, true}, true},
                   {{"", 0, "", 0.0, "", "", 0.0, false}, false},
                   {{"Opus", 6, "5.1", 48000.0, "", "", 0.0, true}, true}};
    file.startTimecode = "09:59:59;28";
    // A rate is kept as its two whole numbers: 30000/1001 as a decimal, 29.97 and so on, could not
    // give them back.
    file.frameRate = {30000, 1001};
    file.startSeconds = 50.000020833;
    file.ranged = true;
    file.fileSeconds = 3600.04;
    // The empty second note must come back as an entry of its own. A store that joined the notes
    // or dropped empty ones would return a list of another length or content.
    file.notes = {"2 of 3 audio tracks measured", ""};
    // Unlike the steps' peaks, these are not narrowed to float first. 0.3 as a float widens to a
    // different double, so the bitwise check below passes only if the full double is kept.
    file.channelPeaks = {-0.0, -std::numeric_limits<double>::infinity(), 0.3};
    file.channelNames = {"L (track 1 channel 2)", "C (track 3)", "\xff"};
    MeasurementKey key = Key(file.path);
    key.programme = "M&E \xff=1:2,3:1@stereo";
    std::int64_t row = 0;
    {
        const auto store = Open(dir.file("s.db"), MeasurementStore::Access::Write, &error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->put(key, 1, file, &row, &error)) << error;
    }
    const auto store = Open(dir.file("s.db"), MeasurementStore::Access::Read, &error);
    ASSERT_TRUE(store) << error;
    FileReport back;
    // The energies are not asked for here: tracks, notes, channel peaks and times have to come
    // with the plain figures.
    ASSERT_TRUE(store->load(row, false, &back, &error)) << error;
    EXPECT_EQ(back.programme, file.programme) << "the label, not the key";
    EXPECT_EQ(back.problem, file.problem);
    ASSERT_EQ(back.sources.size(), file.sources.size());
    for (std::size_t i = 0; i < file.sources.size(); ++i) {
        EXPECT_EQ(back.sources[i].track, file.sources[i].track) << i;
        EXPECT_EQ(back.sources[i].channel, file.sources[i].channel) << i;
    }
    ASSERT_EQ(back.tracks.size(), file.tracks.size());
    for (std::size_t i = 0; i < file.tracks.size(); ++i) {
        const AudioTrackInfo& a = back.tracks[i].info;
        const AudioTrackInfo& b = file.tracks[i].info;
        // The texts, counts and flags can be compared with ==. The two doubles go through Same on
        // their own, to be held to their bits.
        EXPECT_EQ(std::tie(a.codec, a.channels, a.layout, a.language, a.title, a.decodable),
                  std::tie(b.codec, b.channels, b.layout, b.language, b.title, b.decodable))
            << i;
        EXPECT_TRUE(Same(a.sampleRate, b.sampleRate) && Same(a.durationSeconds, b.durationSeconds)) << i;
        EXPECT_EQ(back.tracks[i].measured, file.tracks[i].measured) << i;
    }
    EXPECT_EQ(back.startTimecode, file.startTimecode);
    EXPECT_EQ(back.frameRate.num, 30000);
    EXPECT_EQ(back.frameRate.den, 1001);
    EXPECT_TRUE(Same(back.startSeconds, file.startSeconds));
    EXPECT_TRUE(back.ranged);
    EXPECT_TRUE(Same(back.fileSeconds, file.fileSeconds));
    EXPECT_EQ(back.notes, file.notes);
    ASSERT_EQ(back.channelPeaks.size(), file.channelPeaks.size());
    for (std::size_t i = 0; i < file.channelPeaks.size(); ++i) {
        EXPECT_TRUE(Same(back.channelPeaks[i], file.channelPeaks[i])) << i;
    }
    EXPECT_EQ(back.channelNames, file.channelNames);
    std::vector<StoredMeasurement> listed;
    ASSERT_TRUE(store->list("", &listed, &error)) << error;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].programme, key.programme) << "listed by its key";
}

// What a store holds of a file's tracks, cut short or running on, is a
// damaged store, not a row read wrong.
TEST(Store, TracksCutShortAreADamagedStore)
{
    const fixtures::TempDir dir;
    std::string error;
    FileReport file = Measured("a.wav");
    file.notes = {"a note"};
    std::int64_t row = 0;
    {
        const auto store = Open(dir.file("s.db"), MeasurementStore::Access::Write, &error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->put(Key("a.wav"), 1, file, &row, &error)) << error;
    }
    sqlite3* opened = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("s.db").c_str(), &opened), SQLITE_OK);
    std::string details;
    {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(opened, "SELECT details FROM measurement", -1, &statement, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        // The blob's pointer is valid only until the statement is stepped again or finalized, so
        // the bytes are copied out first. The length is passed because the details may contain
        // zero bytes, at which a plain C string would end.
        details.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        sqlite3_finalize(statement);
    }
    // Both variants are made from the undamaged details before the first update. The longer one
    // matters as much as the shorter: a reader that takes the fields it knows and stops would
    // never see the byte left over.
    for (const std::string& damaged : {details.substr(0, details.size() - 1), details + '\0'}) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(opened, "UPDATE measurement SET details = ?1", -1, &statement, nullptr),
                  SQLITE_OK);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes at once.
        sqlite3_bind_blob(statement, 1, damaged.data(), static_cast<int>(damaged.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
        // Outside a transaction the update commits by itself, and with the statement finalized
        // this connection holds no lock when the store is opened next.
        sqlite3_finalize(statement);
        const auto store = Open(dir.file("s.db"), MeasurementStore::Access::Read, &error);
        ASSERT_TRUE(store) << error;
        FileReport back;
        EXPECT_FALSE(store->load(row, false, &back, &error)) << damaged.size();
        EXPECT_NE(error.find("a damaged store (what it holds of a.wav is cut short)"), std::string::npos)
            << error;
    }
    sqlite3_close(opened);
}

TEST(Store, FindsOnlyTheFileAsItWasMeasured)
{
    const fixtures::TempDir dir;
    std::string error;
    const auto store = Open(dir.file("s.db"), MeasurementStore::Access::Write, &error);
    ASSERT_TRUE(store) << error;
    const FileReport file = Measured("a.wav");
    std::int64_t row = 0;
    ASSERT_TRUE(store->put(Key("a.wav"), 1, file, &row, &error)) << error;
    std::optional<StoredMeasurement> found;
    ASSERT_TRUE(store->find(Key("a.wav"), &found, &error)) << error;
    ASSERT_TRUE(found);
    EXPECT_EQ(found->row, row);
    EXPECT_EQ(found->status, 0);
    // Each entry changes one field of a fresh key, so a match found would name the very field the
    // lookup ignores. The path is compared as text: "./a.wav" names the same file as "a.wav" and
    // still must not match.
    const std::vector<std::pair<const char*, void (*)(MeasurementKey&)>> changes = {
        {"path", [](MeasurementKey& key) { key.path = "./a.wav"; }},
        {"programme", [](MeasurementKey& key) { key.programme.push_back('1'); }},
        {"options", [](MeasurementKey& key) { key.options = "start=1.0"; }},
        {"version", [](MeasurementKey& key) { key.version = "1.0.1"; }},
        {"device", [](MeasurementKey& key) { ++key.disk->device; }},
        {"inode", [](MeasurementKey& key) { ++key.disk->inode; }},
        {"size", [](MeasurementKey& key) { ++key.disk->size; }},
        {"seconds", [](MeasurementKey& key) { ++key.disk->modifiedSeconds; }},
        {"nanoseconds", [](MeasurementKey& key) { ++key.disk->modifiedNanoseconds; }},
        {"no file on disk", [](MeasurementKey& key) { key.disk.reset(); }},
    };
    for (const auto& [what, change] : changes) {
        MeasurementKey key = Key("a.wav");
        change(key);
        // A miss is not a failure: find returns true and leaves found empty. As found still holds
        // the hit from above on the first round, find has to clear it and not merely leave it
        // untouched.
        ASSERT_TRUE(store->find(key, &found, &error)) << error;
        EXPECT_FALSE(found) << what;
    }
}

// A lookup holds nothing of the store open once it has its row: another
// run's commit after it does not stand in the way of this run's next write.
TEST(Store, WritesAfterItsLookupsAndAnotherRunsCommit)
{
    const fixtures::TempDir dir;
    std::string error;
    const auto store = Open(dir.file("s.db"), MeasurementStore::Access::Write, &error);
    ASSERT_TRUE(store) << error;
    const auto other = Open(dir.file("s.db"), MeasurementStore::Access::Write, &error);
    ASSERT_TRUE(other) << error;
    std::int64_t row = 0;
    ASSERT_TRUE(store->put(Key("a.wav"), 1, Measured("a.wav"), &row, &error)) << error;
    const std::vector<std::pair<const char*, bool (*)(MeasurementStore&, std::int64_t, std::string*)>>
        lookups = {
            {"find",
             [](MeasurementStore& s, std::int64_t, std::string* why) {
                 std::optional<StoredMeasurement> found;
                 // A miss also returns true, so the value is checked as well; otherwise a lookup
                 // that found nothing would count as one that had its row.
                 return s.find(Key("a.wav"), &found, why) && found.has_value();
             }},
            {"load of the figures",
             [](MeasurementStore& s, std::int64_t at, std::string* why) {
                 FileReport back;
                 return s.load(at, false, &back, why);
             }},
            {"load with the energies",
             [](MeasurementStore& s, std::int64_t at, std::string* why) {
                 FileReport back;
                 return s.load(at, true, &back, why);
             }},
        };
    int written = 0;
    for (const auto& [what, lookup] : lookups) {
        ASSERT_TRUE(lookup(*store, row, &error)) << what << ": " << error;
        std::int64_t elsewhere = 0;
        // The counter makes new paths in every round, b1.wav and c1.wav in the first, so both
        // writes add rows and neither replaces one from an earlier round.
        ASSERT_TRUE(other->put(Key("b" + std::to_string(++written) + ".wav"), 1, Measured("b.wav"),
                               &elsewhere, &error))
            << what << ": " << error;
        std::int64_t here = 0;
        EXPECT_TRUE(
            store->put(Key("c" + std::to_string(written) + ".wav"), 1, Measured("c.wav"), &here, &error))
            << "after a " << what << ": " << error;
    }
}

// A row is replaced when the same file is put with a changed disk identity, while other options
// make a second row. So put is looser than find, which would not match the changed time at all.
TEST(Store, OneMeasurementOfAFileAndItsOptions)
{
    const fixtures::TempDir dir;
    std::string error;
    const auto store = Open(dir.file("s.db"), MeasurementStore::Access::Write, &error);
    ASSERT_TRUE(store) << error;
    FileReport file = Measured("a.wav");
    std::int64_t first = 0;
    std::int64_t second = 0;
    std::int64_t other = 0;
    ASSERT_TRUE(store->put(Key("a.wav"), 1, file, &first, &error)) << error;
    MeasurementKey changed = Key("a.wav");
    ++changed.disk->modifiedSeconds;
    // A figure changed along with the key, to show that the row's contents were replaced and not
    // just its time. 7.5 is exact in binary, so == will do for it below.
    file.range = 7.5;
    ASSERT_TRUE(store->put(changed, 2, file, &second, &error)) << error;
    MeasurementKey otherOptions = changed;
    otherOptions.options = "start=1.0";
    ASSERT_TRUE(store->put(otherOptions, 3, file, &other, &error)) << error;
    EXPECT_EQ(second, first) << "the file measured again replaces what was kept of it";
    EXPECT_NE(other, first) << "with other options, it is another measurement";
    std::vector<StoredMeasurement> listed;
    ASSERT_TRUE(store->list("", &listed, &error)) << error;
    // Two rows are held by now, but the one put with start=1.0 is not in this listing.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].measuredAt, 2);
    FileReport back;
    ASSERT_TRUE(store->load(first, false, &back, &error)) << error;
    EXPECT_EQ(back.range, 7.5);
    // One second later than in Key: the time comes from the key last put, as the report itself was
    // not given a new one.
    EXPECT_EQ(back.modified, 1'780'000'001);

    // The run's own store keeps every measurement it is given.
    const auto temporary = MeasurementStore::Open("", MeasurementStore::Access::Temporary, &error);
    ASSERT_TRUE(temporary) << error;
    ASSERT_TRUE(temporary->put(Key("a.wav"), 1, file, &first, &error)) << error;
    ASSERT_TRUE(temporary->put(Key("a.wav"), 1, file, &second, &error)) << error;
    EXPECT_NE(first, second);
}

// A database made with SQLite as another program would, or as an older or
// newer quorl-report would.
void MakeDatabase(const std::filesystem::path& path, const std::string& sql)
{
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);
}

// Makes one file for each kind of refusal, then tries each for writing and for reading. The
// message must begin with the path and hold the right reason, the bytes must be unchanged, and no
// log or journal may be left beside the file.
TEST(Store, RefusesWhatIsNotAStoreAndLeavesItAsItWas)
{
    const fixtures::TempDir dir;
    std::string error;
    {
        const auto store = Open(dir.file("good.db"), MeasurementStore::Access::Write, &error);
        ASSERT_TRUE(store) << error;
        std::int64_t row = 0;
        // Enough rows to take the file past 8192 bytes, which the scrambling below needs and the
        // assertion after the block makes sure of.
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(
                store->put(Key("a" + std::to_string(i) + ".wav"), 1, Measured("a.wav"), &row, &error));
        }
    }
    const std::string good = fixtures::ReadFile(dir.file("good.db"));
    ASSERT_GT(good.size(), 8192u);
    std::string cut = good.substr(0, good.size() / 2);
    std::string scrambled = good;
    for (std::size_t i = 4096; i < 8192; ++i) {
        // Only bytes 4096 to 8191 are overwritten, so the header at the start still says SQLite
        // and the damage lies further in. The cast keeps the low eight bits of the product: 0 at
        // 4096, 239 at 4097, 222 at 4098, the same pattern on every run.
        scrambled[i] = static_cast<char>(i * 7919);
    }
    Write(dir.file("cut.db"), cut);
    Write(dir.file("scrambled.db"), scrambled);
    Write(dir.file("notes.txt"), "these are notes, not a database\n");
    Write(dir.file("take.wav"), std::string(4096, '\x7f'));
    MakeDatabase(dir.file("other.db"), "CREATE TABLE bookmarks (url TEXT)");
    // Carries the store's own application id, so it passes for a store and is refused by its
    // version alone. The database of bookmarks lacks the id and is refused as another program's.
    MakeDatabase(dir.file("newer.db"),
                 "CREATE TABLE measurement (id INTEGER PRIMARY KEY); PRAGMA application_id = " +
                     std::to_string(kStoreApplicationId) + "; PRAGMA user_version = 99");
    std::filesystem::create_directory(dir.file("folder.db"));
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"cut.db", "damaged"},
        {"scrambled.db", "damaged"},
        {"notes.txt", "not an SQLite database"},
        {"take.wav", "not an SQLite database"},
        {"other.db", "another program's database"},
        {"newer.db", "written by a newer quorl-report (its store is of version 99"},
        {"folder.db", "not a file"},
    };
    for (const auto& [name, why] : cases) {
        for (const auto access : {MeasurementStore::Access::Write, MeasurementStore::Access::Read}) {
            const std::filesystem::path path = dir.file(name);
            // Read before the attempt to open, for the comparison after it. The folder has no
            // bytes to compare and is left out of that check.
            const std::string before = std::filesystem::is_regular_file(path) ? fixtures::ReadFile(path) : "";
            // Cleared so that the message checked below can only come from this attempt.
            error.clear();
            EXPECT_FALSE(Open(path, access, &error)) << name;
            EXPECT_EQ(error.find(path.string() + ": "), 0u) << error;
            EXPECT_NE(error.find(why), std::string::npos) << name << ": " << error;
            if (std::filesystem::is_regular_file(path)) {
                EXPECT_EQ(fixtures::ReadFile(path), before) << name << " was changed";
            }
            EXPECT_FALSE(std::filesystem::exists(path.string() + "-wal")) << name;
            EXPECT_FALSE(std::filesystem::exists(path.string() + "-journal")) << name;
        }
    }
    EXPECT_FALSE(Open(dir.file("none.db"), MeasurementStore::Access::Read, &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    // An empty file is where a store may be made, but holds none to read.
    Write(dir.file("empty.db"), "");
    EXPECT_FALSE(Open(dir.file("empty.db"), MeasurementStore::Access::Read, &error));
    EXPECT_NE(error.find("an empty database, not a store"), std::string::npos) << error;
    // The order of these openings matters. The store returned is a temporary, closed again within
    // this statement, and by then the empty file has become a store that the next line can open
    // for reading.
    EXPECT_TRUE(Open(dir.file("empty.db"), MeasurementStore::Access::Write, &error)) << error;
    EXPECT_TRUE(Open(dir.file("empty.db"), MeasurementStore::Access::Read, &error)) << error;
}

// While a store is open for writing, its log lies beside it. When the last connection closes,
// SQLite folds the log into the database and removes it with its shared memory file, so one file
// is all there is to copy or move.
TEST(Store, AtRestItIsOneFile)
{
    const fixtures::TempDir dir;
    std::string error;
    const std::filesystem::path path = dir.file("s.db");
    {
        const auto store = Open(path, MeasurementStore::Access::Write, &error);
        ASSERT_TRUE(store) << error;
        std::int64_t row = 0;
        ASSERT_TRUE(store->put(Key("a.wav"), 1, Measured("a.wav"), &row, &error)) << error;
        EXPECT_TRUE(std::filesystem::exists(path.string() + "-wal")) << "written through its log";
    }
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-shm"));
    // Taken only after the writer has closed, when the log has been folded in; earlier, the bytes
    // could still change.
    const std::string before = fixtures::ReadFile(path);
    {
        const auto store = Open(path, MeasurementStore::Access::Read, &error);
        ASSERT_TRUE(store) << error;
        std::vector<StoredMeasurement> listed;
        ASSERT_TRUE(store->list("", &listed, &error)) << error;
        EXPECT_EQ(listed.size(), 1u);
    }
    EXPECT_EQ(fixtures::ReadFile(path), before) << "a store read is left as it was";
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-shm"));
}

int Version(sqlite3* database)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, "PRAGMA user_version", -1, &statement, nullptr);
    sqlite3_step(statement);
    const int version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

int Rows(sqlite3* database, const char* table)
{
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    // Preparing fails when the table does not exist, which gives -1 and so keeps a missing table
    // apart from an empty one, which gives 0. The name is joined into the text because SQL takes
    // no parameter in place of a table.
    if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        return -1;
    }
    sqlite3_step(statement);
    const int rows = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return rows;
}

TEST(StoreSchema, EachVersionIsTheOneBeforeAndAStepMore)
{
    // The first two steps each add a row to the same table, so a step run twice or left out shows
    // in the count: 2 rows are right at version 2 and after.
    const SchemaStep steps[] = {
        {1, "CREATE TABLE one (a); INSERT INTO one VALUES (1);"},
        {2, "INSERT INTO one VALUES (2);"},
        {3, "CREATE TABLE three (b);"},
    };
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &database), SQLITE_OK);
    std::string error;
    // From nothing: every step, once.
    ASSERT_TRUE(MigrateSchema(database, steps, 2, &error)) << error;
    EXPECT_EQ(Version(database), 2);
    EXPECT_EQ(Rows(database, "one"), 2);
    // From version 2: the step after it alone.
    ASSERT_TRUE(MigrateSchema(database, steps, 3, &error)) << error;
    EXPECT_EQ(Version(database), 3);
    EXPECT_EQ(Rows(database, "one"), 2);
    EXPECT_EQ(Rows(database, "three"), 0);
    // Up to date: nothing.
    ASSERT_TRUE(MigrateSchema(database, steps, 3, &error)) << error;
    EXPECT_EQ(Rows(database, "one"), 2);
    // A version this program does not know: refused, untouched.
    EXPECT_FALSE(MigrateSchema(database, steps, 2, &error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    EXPECT_EQ(Version(database), 3);
    // A step that fails leaves the store as it was.
    const SchemaStep failing[] = {steps[0], steps[1], steps[2], {4, "INSERT INTO one VALUES (4); NOT SQL"}};
    EXPECT_FALSE(MigrateSchema(database, failing, 4, &error));
    EXPECT_EQ(Version(database), 3);
    EXPECT_EQ(Rows(database, "one"), 2);
    sqlite3_close(database);
}

TEST(StoreSchema, TheFirstVersionIsAStoreAndItsStampSaysSo)
{
    const fixtures::TempDir dir;
    std::string error;
    // The store is a temporary and is closed by the end of this statement, before SQLite opens the
    // same file directly.
    ASSERT_TRUE(Open(dir.file("s.db"), MeasurementStore::Access::Write, &error)) << error;
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("s.db").c_str(), &database), SQLITE_OK);
    EXPECT_EQ(Version(database), SchemaVersion());
    // 0 and not -1: the table was made and is empty.
    EXPECT_EQ(Rows(database, "measurement"), 0);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, "PRAGMA application_id", -1, &statement, nullptr);
    sqlite3_step(statement);
    EXPECT_EQ(sqlite3_column_int(statement, 0), kStoreApplicationId);
    sqlite3_finalize(statement);
    sqlite3_close(database);
}

TEST(SeriesBlob, LittleEndianWhateverTheMachine)
{
    // 1.0 as a double is 3FF0000000000000 in hexadecimal, so with the lowest byte first come six
    // zeros, then f0 and 3f. The length has to be given, since the literal begins with a zero byte
    // and would otherwise make an empty string.
    EXPECT_EQ(EnergiesBlob({1.0}), std::string("\0\0\0\0\0\0\xf0\x3f", 8));
    // A peak takes four bytes: -1.0 as a float is BF800000, written from its lowest byte as 00 00
    // 80 bf.
    EXPECT_EQ(PeaksBlob({-1.0}), std::string("\0\0\x80\xbf", 4));
    std::vector<double> back;
    // Sixteen bytes are two doubles: the 1.0 from above, then one with nothing but the sign bit
    // set, in its last byte, which is -0.0.
    EXPECT_TRUE(EnergiesFromBlob(std::string("\0\0\0\0\0\0\xf0\x3f\0\0\0\0\0\0\0\x80", 16), &back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], 1.0);
    EXPECT_TRUE(std::signbit(back[1]));
    // Twelve bytes are one double and half of another. In the same way, the six bytes below are
    // one float and half of another, and both are refused rather than read as far as they go.
    EXPECT_FALSE(EnergiesFromBlob(std::string(12, '\0'), &back)) << "not a whole number of doubles";
    EXPECT_FALSE(PeaksFromBlob(std::string(6, '\0'), &back));
}

}  // namespace
