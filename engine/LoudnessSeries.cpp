#include "LoudnessSeries.h"

#include <cmath>
#include <utility>

namespace {

// Room for the first 5 s; the room doubles whenever it runs out, so an hour
// takes ten reallocations, and the room unused is never more than what is.
constexpr std::size_t kFirstCapacity = 50;

}  // namespace

double LoudnessOf(double energy)
{
    return 10.0 * std::log10(energy) - 0.691;
}

double EnergyOf(double loudness)
{
    return std::pow(10.0, (loudness + 0.691) / 10.0);
}

LoudnessSeries::LoudnessSeries(LoudnessSeries&& other) noexcept
    : energies_(std::move(other.energies_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

LoudnessSeries& LoudnessSeries::operator=(LoudnessSeries&& other) noexcept
{
    energies_ = std::move(other.energies_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
}

bool LoudnessSeries::append(double energy)
{
    if (size_ == capacity_) {
        const std::size_t capacity = capacity_ ? 2 * capacity_ : kFirstCapacity;
        auto* grown = static_cast<double*>(std::realloc(energies_.get(), capacity * sizeof(double)));
        if (!grown) {
            return false;
        }
        energies_.release();  // realloc has moved or freed it
        energies_.reset(grown);
        capacity_ = capacity;
    }
    energies_[size_++] = energy;
    return true;
}

double LoudnessSeries::meanEnergy(std::size_t step, std::size_t steps) const
{
    double sum = 0.0;
    for (std::size_t i = step + 1 > steps ? step + 1 - steps : 0; i <= step; ++i) {
        sum += energies_[i];
    }
    return sum / static_cast<double>(steps);
}
