/*
 * Packs a report's sources, tracks, notes, channel peaks and channel names into one string of
 * bytes, and unpacks them again. DetailsBlob and DetailsFromBlob go through the same fields in the
 * same order, through Writer and Reader. The bytes carry no field names or version, so a change to
 * the order or type of a field must be made on both sides, and blobs already written would no
 * longer match.
 */
#include "store/DetailsBlob.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

class Writer {
public:
    void unsigned32(std::uint32_t value) { bytes(value, 4); }
    // Stores the double's bit pattern, so infinities and NaN come back as they were, with no
    // rounding through text.
    void number(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        bytes(bits, 8);
    }
    void flag(bool value) { blob_ += static_cast<char>(value ? 1 : 0); }
    // The length goes first, so a text may hold any byte, zero included.
    void text(const std::string& value)
    {
        unsigned32(static_cast<std::uint32_t>(value.size()));
        blob_ += value;
    }
    // Moves the bytes out, so call it last.
    std::string take() { return std::move(blob_); }

private:
    // Lowest byte first, whatever the machine's own order: a count of 258 is written as 2, 1, 0,
    // 0.
    void bytes(std::uint64_t value, int count)
    {
        for (int byte = 0; byte < count; ++byte) {
            blob_ += static_cast<char>(value >> (8 * byte) & 0xFF);
        }
    }

    std::string blob_;
};

// Reads what Writer wrote; once short, every read after is short too.
class Reader {
public:
    // Keeps a reference, so the blob must outlive the reader.
    explicit Reader(const std::string& blob) : blob_(blob) {}
    bool unsigned32(std::uint32_t* value)
    {
        std::uint64_t bits = 0;
        const bool read = bytes(&bits, 4);
        *value = static_cast<std::uint32_t>(bits);
        return read;
    }
    bool number(double* value)
    {
        std::uint64_t bits = 0;
        if (!bytes(&bits, 8)) {
            return false;
        }
        std::memcpy(value, &bits, sizeof bits);
        return true;
    }
    bool flag(bool* value)
    {
        if (at_ >= blob_.size()) {
            return false;
        }
        *value = blob_[at_++] != 0;
        return true;
    }
    bool text(std::string* value)
    {
        std::uint32_t size = 0;
        // The length is checked against the bytes left before anything is copied. The position
        // never passes the end, so the subtraction cannot wrap round.
        if (!unsigned32(&size) || size > blob_.size() - at_) {
            return false;
        }
        value->assign(blob_, at_, size);
        at_ += size;
        return true;
    }
    // A list's count, no more than the bytes left could hold (each item
    // takes at least one).
    bool count(std::uint32_t* value) { return unsigned32(value) && *value <= blob_.size() - at_; }
    bool done() const { return at_ == blob_.size(); }

private:
    // Takes all the bytes asked for or none. They are OR-ed into the value, so the caller must set
    // it to zero first; the cast to unsigned char keeps a byte of 0x80 or more from spreading its
    // sign into the higher bits.
    bool bytes(std::uint64_t* value, int count)
    {
        if (blob_.size() - at_ < static_cast<std::size_t>(count)) {
            return false;
        }
        for (int byte = 0; byte < count; ++byte) {
            *value |= static_cast<std::uint64_t>(static_cast<unsigned char>(blob_[at_++])) << (8 * byte);
        }
        return true;
    }

    const std::string& blob_;
    std::size_t at_ = 0;
};

}  // namespace

// Each list is written as its count and then its items, which lets the reader size the list before
// filling it.
std::string DetailsBlob(const FileReport& file)
{
    Writer write;
    write.unsigned32(static_cast<std::uint32_t>(file.sources.size()));
    for (const ChannelSource& source : file.sources) {
        write.unsigned32(source.track);
        write.unsigned32(source.channel);
    }
    write.unsigned32(static_cast<std::uint32_t>(file.tracks.size()));
    for (const TrackReport& track : file.tracks) {
        const AudioTrackInfo& info = track.info;
        write.text(info.codec);
        write.unsigned32(info.channels);
        write.text(info.layout);
        write.number(info.sampleRate);
        write.text(info.language);
        write.text(info.title);
        write.number(info.durationSeconds);
        write.flag(info.decodable);
        write.flag(track.measured);
    }
    write.unsigned32(static_cast<std::uint32_t>(file.notes.size()));
    for (const std::string& note : file.notes) {
        write.text(note);
    }
    write.unsigned32(static_cast<std::uint32_t>(file.channelPeaks.size()));
    for (const double peak : file.channelPeaks) {
        write.number(peak);
    }
    write.unsigned32(static_cast<std::uint32_t>(file.channelNames.size()));
    for (const std::string& name : file.channelNames) {
        write.text(name);
    }
    return write.take();
}

// Returns false when the blob is short or has bytes left over. The file's lists are overwritten as
// reading goes on, so after false they may be empty or partly filled and are not to be used.
bool DetailsFromBlob(const std::string& blob, FileReport* file)
{
    Reader read(blob);
    std::uint32_t count = 0;
    // A count is believed only if the bytes left could hold that many items: a count of 1000 with
    // 10 bytes left fails here, before a list of that size is made.
    bool ok = read.count(&count);
    // After a failed read the count may hold anything, so the list is emptied and its loop does
    // nothing.
    file->sources.assign(ok ? count : 0, {});
    for (ChannelSource& source : file->sources) {
        // Once ok is false, the && skips every later read, here and in the lists below, so nothing
        // is read from a wrong position.
        ok = ok && read.unsigned32(&source.track) && read.unsigned32(&source.channel);
    }
    ok = ok && read.count(&count);
    file->tracks.assign(ok ? count : 0, {});
    for (TrackReport& track : file->tracks) {
        AudioTrackInfo& info = track.info;
        ok = ok && read.text(&info.codec) && read.unsigned32(&info.channels) && read.text(&info.layout) &&
             read.number(&info.sampleRate) && read.text(&info.language) && read.text(&info.title) &&
             read.number(&info.durationSeconds) && read.flag(&info.decodable) && read.flag(&track.measured);
    }
    ok = ok && read.count(&count);
    file->notes.assign(ok ? count : 0, {});
    for (std::string& note : file->notes) {
        ok = ok && read.text(&note);
    }
    ok = ok && read.count(&count);
    file->channelPeaks.assign(ok ? count : 0, 0.0);
    for (double& peak : file->channelPeaks) {
        ok = ok && read.number(&peak);
    }
    ok = ok && read.count(&count);
    file->channelNames.assign(ok ? count : 0, {});
    for (std::string& name : file->channelNames) {
        ok = ok && read.text(&name);
    }
    // Bytes left over mean the blob was not laid out as read here, so they count as failure too.
    return ok && read.done();
}
