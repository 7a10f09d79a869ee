// Sets by album: which files make an album, its discs folded into one and
// its files in disc and track order, and where a file with no album tag goes.

#include "model/AlbumSets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One file's tags as plain text, in the order the cases list them. They stay unparsed here, so
// "02/12" and "2/2" reach the grouping as a file carries them.
struct Track {
    std::string path;
    std::string album;
    std::string albumArtist;
    std::string artist;
    std::string disc;
    std::string track;
    bool measured = true;
};

std::vector<FileReport> Files(const std::vector<Track>& tracks)
{
    std::vector<FileReport> files;
    for (const Track& track : tracks) {
        FileReport file;
        file.path = track.path;
        // Damaged data stands for a file whose tags were not read. Nothing here clears the tags,
        // so a case that sets measured to false must leave them empty itself.
        file.unmeasured = track.measured ? StatusKind::None : StatusKind::DamagedData;
        file.tags.album = track.album;
        file.tags.albumArtist = track.albumArtist;
        file.tags.artist = track.artist;
        file.tags.disc = track.disc;
        file.tags.track = track.track;
        files.push_back(file);
    }
    return files;
}

// What the tests compare of a set: its name, and its members as indexes into the files given, in
// the set's order.
struct Grouped {
    std::string name;
    std::vector<std::size_t> members;
    bool operator==(const Grouped&) const = default;
};

// Lets a failed comparison print a set as "B: 5" rather than as raw bytes. It stands in the same
// namespace as Grouped, so that GoogleTest finds it by the argument's type.
std::ostream& operator<<(std::ostream& out, const Grouped& set)
{
    out << set.name << ":";
    for (const std::size_t member : set.members) {
        out << " " << member;
    }
    return out;
}

std::vector<Grouped> Group(const std::vector<Track>& tracks)
{
    std::vector<Grouped> grouped;
    for (const SetReport& set : GroupSetsByAlbum(Files(tracks))) {
        grouped.push_back({set.name, set.members});
    }
    return grouped;
}

// Disc comes before track: files 3 and 2 are tracks 1 and 2 of disc 1, then come 0 and 1 of disc
// 2. Only the number before the slash counts, so "1/2" is disc 1 and "02/12" is track 2.
TEST(AlbumSets, TwoDiscsInTwoFoldersAreOneAlbumInDiscAndTrackOrder)
{
    // Given as a shell lists them, disc 2 first.
    EXPECT_EQ(Group({{"A/Disc 2/01.flac", "Album", "Band", "", "2/2", "1"},
                     {"A/Disc 2/02.flac", "Album", "Band", "", "2/2", "2"},
                     {"A/Disc 1/02.flac", "Album", "Band", "", "1/2", "02/12"},
                     {"A/Disc 1/01.flac", "Album", "Band", "", "1/2", "01/12"},
                     {"B/01.flac", "Other", "Band", "", "", "1"}}),
              (std::vector<Grouped>{{"Band \u2013 Album", {3, 2, 0, 1}}, {"Band \u2013 Other", {4}}}));
}

// Sorting by track number alone would mix the discs as 0, 2, 1, 3; with no disc tag the files must
// stay folder by folder.
TEST(AlbumSets, DiscsWithoutNumbersKeepTheirFoldersOrder)
{
    EXPECT_EQ(Group({{"A/CD1/01.flac", "Album", "", "X", "", "1"},
                     {"A/CD1/02.flac", "Album", "", "X", "", "2"},
                     {"A/CD2/01.flac", "Album", "", "X", "", "1"},
                     {"A/CD2/02.flac", "Album", "", "X", "", "2"}}),
              (std::vector<Grouped>{{"X \u2013 Album", {0, 1, 2, 3}}}));
}

// Two titles fold to "Album", and the disc numbers taken from them, 2 and 1, put file 1 before
// file 0 though both are track 1. The third differs in case and stays a set of its own.
TEST(AlbumSets, TheDiscNamedInTheTitleIsFolded)
{
    EXPECT_EQ(Group({{"b.flac", "Album [CD 2]", "Band", "", "", "1"},
                     {"a.flac", "Album (Disc 1)", "Band", "", "", "1"},
                     {"c.flac", "album - disc 3", "Band", "", "", "1"}}),
              (std::vector<Grouped>{{"Band \u2013 Album", {1, 0}}, {"Band \u2013 album", {2}}}))
        << "titles are compared as written, but for the disc";
}

// Where neither artist tag is filled, as for the last file, the set's name is the album alone,
// without a dash.
TEST(AlbumSets, AlbumArtistOrElseArtist)
{
    // A compilation names one album artist; without one, each artist is an
    // album of its own.
    EXPECT_EQ(Group({{"1.flac", "Hits", "Various", "A", "", "1"},
                     {"2.flac", "Hits", "Various", "B", "", "2"},
                     {"3.flac", "Hits", "", "A", "", "3"},
                     {"4.flac", "Hits", "", "", "", "4"}}),
              (std::vector<Grouped>{{"Various \u2013 Hits", {0, 1}}, {"A \u2013 Hits", {2}}, {"Hits", {3}}}));
}

// Sets come in the order of their first file given. In the album of folder A the damaged file
// leads: without a track tag its number is 0, which sorts before 1.
TEST(AlbumSets, FilesWithoutAnAlbumGoWithTheirFolder)
{
    // In A, the damaged file (no tags read) joins the album the others
    // name; in B, whose files name two albums, the untagged one makes a set
    // of its folder; C names none: a set of its folder, as given.
    EXPECT_EQ(Group({{"A/01.flac", "Album", "Band", "", "", "1"},
                     {"A/02.flac", "", "", "", "", "", false},
                     {"A/03.flac", "Album", "Band", "", "", "3"},
                     {"B/01.flac", "One", "Band", "", "", "1"},
                     {"B/02.flac", "Two", "Band", "", "", "1"},
                     {"B/03.flac", "", "", "", "", "2"},
                     {"C/2.flac", "", "", "", "", ""},
                     {"C/1.flac", "", "", "", "", ""}}),
              (std::vector<Grouped>{{"Band \u2013 Album", {1, 0, 2}},
                                    {"Band \u2013 One", {3}},
                                    {"Band \u2013 Two", {4}},
                                    {"B", {5}},
                                    {"C", {6, 7}}}));
    EXPECT_TRUE(GroupSetsByAlbum({}).empty());
}

TEST(AlbumSets, NumbersAndDiscsOfTags)
{
    // The number must come first, after spaces at most; what follows it is ignored, and 0 means
    // that none was found.
    for (const auto& [text, number] : std::vector<std::pair<std::string, int>>{
             {"2", 2}, {"02/12", 2}, {" 3 of 4", 3}, {"A1", 0}, {"", 0}, {"12", 12}}) {
        EXPECT_EQ(LeadingNumber(text), number) << text;
    }
    using Fold = std::pair<std::string, int>;
    // A disc is folded only when its word stands by itself, an opened bracket is closed, the
    // number is above 0 and some title is left. "ABCD 2", "Album (Disc 2", "Album (Disc 0)" and
    // "Disc 2" each break one of these and come back whole, with 0 for no disc.
    for (const auto& [title, folded] :
         std::vector<std::pair<std::string, Fold>>{{"Album (Disc 2)", {"Album", 2}},
                                                   {"Album [CD2]", {"Album", 2}},
                                                   {"Album - disc 10", {"Album", 10}},
                                                   {"Album, Disk 3", {"Album", 3}},
                                                   {"Album CD 1", {"Album", 1}},
                                                   {"  Album  ", {"Album", 0}},
                                                   {"Album (Disc 2", {"Album (Disc 2", 0}},
                                                   {"Discord 2", {"Discord 2", 0}},
                                                   {"ABCD 2", {"ABCD 2", 0}},
                                                   {"Disc 2", {"Disc 2", 0}},
                                                   {"Symphony 5", {"Symphony 5", 0}},
                                                   {"Album (Disc 0)", {"Album (Disc 0)", 0}}}) {
        EXPECT_EQ(FoldDisc(title), folded) << title;
    }
}

}  // namespace
