#include "measure/StoredFiles.h"

#include "base/AudioStatus.h"
#include "measure/LoudnessSteps.h"

#include <utility>

StoredFiles::StoredFiles(std::vector<MeasurementStore*> stores, std::vector<Shelved> files)
    : stores_(std::move(stores)), files_(std::move(files))
{
}

std::size_t StoredFiles::size() const
{
    return files_.size();
}

FileReport StoredFiles::read(std::size_t index, bool energies) const
{
    const Shelved& shelved = files_[index];
    FileReport file;
    std::string error;
    if (!stores_[shelved.store]->load(shelved.row, energies, &file, &error)) {
        if (error_.empty()) {
            error_ = error;
        }
        file = FileReport();
        file.status = kAudioErr_NotReady;
        file.unmeasured = DescribeStatus(file.status).kind;
    }
    file.reused = shelved.reused;
    if (energies && file.measured()) {
        ReadSteps(&file);
    }
    return file;
}

FileReport StoredFiles::figures(std::size_t index) const
{
    return read(index, false);
}

FileReport StoredFiles::series(std::size_t index) const
{
    return read(index, true);
}
