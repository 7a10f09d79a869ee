// A buffer of plain values that grows at its end without throwing: each
// append that finds it full doubles its room, and tells when memory runs out.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <type_traits>
#include <utility>

template <typename T>
class GrowingBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "the buffer moves its values as bytes");

public:
    GrowingBuffer() = default;
    ~GrowingBuffer() { std::free(values_); }
    GrowingBuffer(const GrowingBuffer&) = delete;
    GrowingBuffer& operator=(const GrowingBuffer&) = delete;
    // A buffer moved from is left empty.
    GrowingBuffer(GrowingBuffer&& other) noexcept
        : values_(std::exchange(other.values_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }
    GrowingBuffer& operator=(GrowingBuffer&& other) noexcept
    {
        std::swap(values_, other.values_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::free(std::exchange(other.values_, nullptr));
        other.size_ = 0;
        other.capacity_ = 0;
        return *this;
    }

    // Appends value. Returns false, and leaves the buffer as it was, when
    // there is no memory for it.
    bool append(T value)
    {
        if (size_ == capacity_) {
            const std::size_t capacity = capacity_ ? 2 * capacity_ : kFirstCapacity;
            auto* grown = static_cast<T*>(std::realloc(values_, capacity * sizeof(T)));
            if (!grown) {
                return false;
            }
            values_ = grown;
            capacity_ = capacity;
        }
        values_[size_++] = value;
        return true;
    }

    std::size_t size() const { return size_; }
    const T& operator[](std::size_t index) const { return values_[index]; }
    const T* data() const { return values_; }

private:
    // Room for the first 5 s of 100 ms steps; an hour then takes ten
    // reallocations, and the room unused is never more than what is used.
    static constexpr std::size_t kFirstCapacity = 50;

    T* values_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
