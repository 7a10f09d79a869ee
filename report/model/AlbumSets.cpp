/*
 * Sorts files into album sets by their tags. GroupSetsByAlbum runs in passes over vectors indexed
 * like its argument: one takes album, artist and disc from the tags, one lends an album to files
 * without one by folder, one opens the sets and collects sort keys, and the last orders the
 * members. The lending pass needs the first one complete, since a folder's tagged files may come
 * after its untagged ones. FoldDisc reads a title from its end backwards, with EndsWithWord and
 * LeadingNumber as helpers, so that the discs of one album share a key.
 */
#include "model/AlbumSets.h"

#include "base/PathComponent.h"
#include "text/Words.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// Case is ignored in text alone, so word must be given in lower case. start is written before the
// boundary check and means something only when the result is true.
bool EndsWithWord(const std::string& text, std::size_t end, const char* word, std::size_t* start)
{
    const std::size_t length = std::char_traits<char>::length(word);
    // end - length is unsigned and would wrap round for a text shorter than the word.
    if (end < length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[end - length + i])) != word[i]) {
            return false;
        }
    }
    *start = end - length;
    // A letter or digit before the word makes it part of a longer one: "ABCD 2" names no disc.
    return *start == 0 || !std::isalnum(static_cast<unsigned char>(text[*start - 1]));
}

// What sorts a file within its album.
struct Member {
    std::size_t file;
    int disc;
    std::size_t folder;  // the order its folder first appears in
    int track;
};

}  // namespace

int LeadingNumber(const std::string& text)
{
    const std::string trimmed = Trimmed(text);
    int number = 0;
    for (const char c : trimmed) {
        // The limit is checked before a digit is added, so the result is at most 999999 and cannot
        // overflow: "1234567" gives 123456.
        if (!std::isdigit(static_cast<unsigned char>(c)) || number > 99999) {
            break;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

std::pair<std::string, int> FoldDisc(const std::string& album)
{
    const std::string title = Trimmed(album);
    // end moves left over what has been recognised; title stays whole for the returns that find no
    // disc.
    std::size_t end = title.size();
    char opener = '\0';
    if (end > 0 && (title[end - 1] == ')' || title[end - 1] == ']')) {
        opener = title[end - 1] == ')' ? '(' : '[';
        --end;
    }
    const auto skipSpaces = [&] {
        while (end > 0 && title[end - 1] == ' ') {
            --end;
        }
    };
    skipSpaces();
    std::size_t digits = end;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(title[digits - 1]))) {
        --digits;
    }
    if (digits == end) {
        return {title, 0};
    }
    const int disc = LeadingNumber(title.substr(digits, end - digits));
    end = digits;
    skipSpaces();
    std::size_t word = 0;
    if (!EndsWithWord(title, end, "disc", &word) && !EndsWithWord(title, end, "disk", &word) &&
        !EndsWithWord(title, end, "cd", &word)) {
        return {title, 0};
    }
    end = word;
    skipSpaces();
    if (opener) {
        if (end == 0 || title[end - 1] != opener) {
            return {title, 0};
        }
        --end;
    }
    std::string rest = Trimmed(title.substr(0, end));
    if (!rest.empty() && (rest.back() == '(' || rest.back() == '[')) {
        return {title, 0};  // a bracket opened and not closed
    }
    // Takes off the separators left behind: "Album - disc 2" has come down to "Album -" here.
    while (!rest.empty() && (rest.back() == '-' || rest.back() == ',' || rest.back() == ':')) {
        rest = Trimmed(rest.substr(0, rest.size() - 1));
    }
    // A title that is nothing but "Disc 2" is kept, as folding it would leave no title.
    if (rest.empty() || disc == 0) {
        return {title, 0};
    }
    return {rest, disc};
}

std::vector<SetReport> GroupSetsByAlbum(const std::vector<FileReport>& files)
{
    // Each file's album, as the artist and the title folded, or none.
    struct Album {
        std::string artist;
        std::string title;
        auto operator<=>(const Album&) const = default;
    };
    std::vector<std::optional<Album>> albums(files.size());
    std::vector<int> discs(files.size(), 0);
    std::vector<std::string> folderOf(files.size());
    std::map<std::string, std::vector<std::size_t>> byFolder;
    for (std::size_t i = 0; i < files.size(); ++i) {
        folderOf[i] = deletingLastPathComponent(files[i].path);
        byFolder[folderOf[i]].push_back(i);
        const TagTexts& tags = files[i].tags;
        const std::string title = Trimmed(tags.album);
        if (!files[i].measured() || title.empty()) {
            continue;
        }
        const auto [folded, namedDisc] = FoldDisc(title);
        const std::string artist = Trimmed(tags.albumArtist.empty() ? tags.artist : tags.albumArtist);
        albums[i] = Album{artist, folded};
        discs[i] = LeadingNumber(tags.disc) > 0 ? LeadingNumber(tags.disc) : namedDisc;
    }
    // A file without an album goes with its folder's, where they name one.
    std::vector<std::optional<Album>> joined = albums;
    for (const auto& [folder, members] : byFolder) {
        std::optional<Album> shared;
        bool one = true;
        for (const std::size_t i : members) {
            if (albums[i]) {
                // Comparing with the last album seen is enough, because one stays false after the
                // first difference.
                one = one && (!shared || *shared == *albums[i]);
                shared = albums[i];
            }
        }
        for (const std::size_t i : members) {
            if (!albums[i] && one) {
                joined[i] = shared;
            }
        }
    }

    // Sets and folders numbered in the order they first appear.
    std::map<std::string, std::size_t> folderRank;
    std::vector<SetReport> sets;
    std::vector<std::vector<Member>> members;
    std::map<std::pair<std::optional<Album>, std::string>, std::size_t> setOf;  // an album, or else a folder
    for (std::size_t i = 0; i < files.size(); ++i) {
        // An album's key leaves the folder blank, so its files meet from several folders.
        const std::pair<std::optional<Album>, std::string> key{joined[i], joined[i] ? "" : folderOf[i]};
        // sets.size() is read before the set is added, so it is the new set's index.
        const auto [found, added] = setOf.try_emplace(key, sets.size());
        if (added) {
            sets.emplace_back();
            members.emplace_back();
            const std::optional<Album>& album = key.first;
            sets.back().name = !album                  ? FolderName(key.second)
                               : album->artist.empty() ? album->title
                                                       : album->artist + " \u2013 " + album->title;
        }
        const std::size_t rank = folderRank.try_emplace(folderOf[i], folderRank.size()).first->second;
        members[found->second].push_back({i, discs[i], rank, LeadingNumber(files[i].tags.track)});
    }
    for (std::size_t s = 0; s < sets.size(); ++s) {
        // Tracks are compared only within one disc and folder, so two folders without disc numbers
        // follow each other instead of interleaving. Stability keeps files that tie in argument
        // order.
        std::stable_sort(members[s].begin(), members[s].end(), [](const Member& a, const Member& b) {
            if (a.disc != b.disc) {
                return a.disc < b.disc;
            }
            return a.folder != b.folder ? a.folder < b.folder : a.track < b.track;
        });
        for (const Member& member : members[s]) {
            sets[s].members.push_back(member.file);
        }
    }
    return sets;
}
