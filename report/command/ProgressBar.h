// The progress bar that quorl-report keeps on standard error when that is a
// terminal: the files done of all, and each file being measured with its
// percentage.
#pragma once

#include "measure/ProgressBoard.h"

#include <cstddef>
#include <string>
#include <vector>

// The bar's text for names (one per file), at most columns wide:
// "[#####.....]  3/10  take1.wav 45%  take2.wav --%".
std::string ProgressBarText(const ProgressBoard::Snapshot& snapshot, const std::vector<std::string>& names,
                            std::size_t columns);

// Draws the line over the previous one on standard error when it is a
// terminal, and erases it when done; writes nothing otherwise.
class ProgressBar {
public:
    explicit ProgressBar(std::vector<std::string> names);
    void draw(const ProgressBoard::Snapshot& snapshot) const;
    void erase() const;

private:
    std::vector<std::string> names_;
    bool terminal_;
};
