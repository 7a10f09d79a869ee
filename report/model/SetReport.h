// Files heard as one programme: an album, a season, the reels of a film.
// A set's figures are those of its measured files played back to back in
// the order given, as one programme: the blocks across each join included.
#pragma once

#include "model/FileReport.h"

#include <cstddef>
#include <string>
#include <vector>

struct SetReport {
    std::string name;
    std::vector<std::size_t> members;  // indices of its files, in the order given
    // Where each member starts on the set's axis, in seconds, in the order
    // of the members; measuring the set finds them. A file not measured
    // takes no time on it: it starts where the next one does.
    std::vector<double> memberStarts;

    // The set's figures, as a file's would be: rounded as quorl's row, the
    // maximum true peak's time on the set's own axis (the measured files one
    // after another), the format's duration theirs together, its steps
    // those of its files' series joined; no peaks of its own. Not measured
    // when none of its files was.
    FileReport programme;
    std::size_t measuredMembers = 0;
    std::size_t loudestMember = 0;  // the index of the file the maximum true peak is in

    // Measured, but its files joined are shorter than one gating block.
    bool tooShort() const { return programme.tooShort(); }
    bool silent() const { return programme.silent(); }
};

enum class SetGrouping {
    None,      // no sets
    All,       // every file in one set
    ByFolder,  // a set for each folder, as album tools make them
    ByAlbum,   // a set for each album the files' tags name (AlbumSets.h)
};

// A folder's name for a set: as given, or for files named without one, the
// name of the folder they are in.
std::string FolderName(const std::string& folder);

// The sets of the files at paths, names and members only: one of them all,
// named for their folder when they share one; or one per folder, named for
// the folder as given, in the order the folders first appear. (Sets by
// album need the files' tags: GroupSetsByAlbum.)
std::vector<SetReport> GroupSets(const std::vector<std::string>& paths, SetGrouping grouping);

// The set each of files files is in, by the file's index: the first that
// has it among its members; sets.size() for none.
std::vector<std::size_t> SetOfEachFile(const std::vector<SetReport>& sets, std::size_t files);

// The sets of rows that are programmes of files (--programme) split by
// programme, in the order each label first appears: a set of a programme's
// rows alone, named "NAME · LABEL". Sets of whole files stay as they are.
// Programmes holds each row's label, empty for a whole file.
std::vector<SetReport> SetsByProgramme(std::vector<SetReport> sets,
                                       const std::vector<std::string>& programmes);

// "2 of 5 files not measured, left out of its figures"; empty when none was.
std::string LeftOutNote(const SetReport& set);
