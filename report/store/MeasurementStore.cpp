/*
 * Keeps measurements in an SQLite database and gives them back. Open inspects an existing file
 * read-only, opens the connection, sets up the schema where it may write, and prepares the
 * statements that last as long as the store. After that find, put, load and list share the one
 * connection, each holding the same mutex while it uses it. The column list fixes one order for
 * the SQL, for what put binds and for what ReadMeasurement reads, so all three must change
 * together. Closing frees the statements first, then takes a written store out of WAL mode.
 */
#include "store/MeasurementStore.h"

#include "store/DetailsBlob.h"
#include "store/SeriesBlob.h"
#include "store/Sqlite.h"
#include "store/StoreSchema.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>

namespace {

// How long a run waits for another's transaction on the same store.
constexpr int kBusyMilliseconds = 10000;
// The pages of the store a connection keeps in memory, at most (in KiB).
constexpr int kCacheKibibytes = 2048;

// The columns a measurement is kept in, in the order they are bound (from
// ?1) and read back; a measurement's energies last, read only when asked for.
constexpr std::array<const char*, 60> kColumns = {
    "path",
    "programme",
    "options",
    "version",
    "device",
    "inode",
    "size",
    "modified_seconds",
    "modified_nanoseconds",
    "measured_at",
    "status",
    "status_name",
    "container",
    "codec",
    "sample_rate_hz",
    "channels",
    "layout",
    "duration_seconds",
    "positions_named",
    "assumed_order",
    "uncounted_channels",
    "dual_mono",
    "integrated_lufs",
    "range_lu",
    "max_true_peak_dbtp",
    "max_true_peak_seconds",
    "max_momentary_lufs",
    "max_momentary_seconds",
    "max_short_term_lufs",
    "max_short_term_seconds",
    "range_low_lufs",
    "range_high_lufs",
    "unrounded_integrated_lufs",
    "true_peak",
    "sample_peak",
    "step_seconds",
    "steps",
    "tail_energy",
    "tail_steps",
    "album",
    "album_artist",
    "artist",
    "disc",
    "track",
    "replaygain_track_gain",
    "replaygain_album_gain",
    "r128_track_gain",
    "r128_album_gain",
    "header_gain_db",
    "programme_label",
    "problem",
    "start_timecode",
    "frame_rate_num",
    "frame_rate_den",
    "start_seconds",
    "ranged",
    "file_seconds",
    "details",
    "peaks",
    "energies",
};
// Of them, the first a file's key does not hold: what an update replaces.
constexpr std::size_t kFirstUpdated = 3;

// Builds one numbered placeholder for each column: "INSERT INTO measurement (path, programme, ...)
// VALUES (?1, ?2, ...)". With replace, a row of the same path, programme and options is updated in
// place. SQLite accepts that clause only where a unique index covers just those three columns.
std::string InsertSql(bool replace)
{
    std::string names;
    std::string values;
    std::string updates;
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        const std::string name = kColumns[i];
        names += (i ? ", " : "") + name;
        values += (i ? ", ?" : "?") + std::to_string(i + 1);
        if (i >= kFirstUpdated) {
            // "excluded" is SQLite's name for the row that could not be inserted, so each column
            // takes its new value. The comma test starts from kFirstUpdated, since the first name
            // added here is not column 0.
            updates += (i > kFirstUpdated ? ", " : "") + name + " = excluded." + name;
        }
    }
    std::string sql = "INSERT INTO measurement (" + names + ") VALUES (" + values + ")";
    if (replace) {
        sql += " ON CONFLICT (path, programme, options) DO UPDATE SET " + updates;
    }
    // The id comes back as a row from an insert and an update alike, so put need not ask which of
    // the two happened.
    return sql + " RETURNING id";
}

// Every column, in their order, but the energies where they are not wanted.
std::string LoadSql(bool energies)
{
    std::string names;
    // Without energies the loop stops one short, at 59 of the 60 names. This leaves out the right
    // column only while "energies" stays last in kColumns.
    for (std::size_t i = 0; i < kColumns.size() - (energies ? 0 : 1); ++i) {
        names += std::string(i ? ", " : "") + kColumns[i];
    }
    return "SELECT " + names + " FROM measurement WHERE id = ?1";
}

// Binds the parameters of a statement one after another, from the first.
class Binder {
public:
    explicit Binder(Statement& statement) : statement_(statement) {}
    void integer(std::int64_t value) { statement_.bind(next_++, value); }
    void integer(std::optional<std::int64_t> value)
    {
        // Value or null, the parameter uses up its number, or all that follow would land one
        // column too early.
        value ? statement_.bind(next_, *value) : statement_.bindNull(next_);
        ++next_;
    }
    void real(double value) { statement_.bind(next_++, value); }
    void real(std::optional<double> value)
    {
        value ? statement_.bind(next_, *value) : statement_.bindNull(next_);
        ++next_;
    }
    void text(const std::string& value) { statement_.bindText(next_++, value); }
    void blob(const std::string& value) { statement_.bindBlob(next_++, value.data(), value.size()); }

private:
    Statement& statement_;
    // SQLite numbers parameters from 1, but the columns of a result from 0, as Reader does.
    int next_ = 1;
};

// Reads the columns of a row one after another, from the first.
class Reader {
public:
    explicit Reader(const Statement& statement) : statement_(statement) {}
    // Looks at the next column without passing it: the caller must still read or skip it.
    bool null() const { return statement_.null(next_); }
    std::int64_t integer() { return statement_.integer(next_++); }
    double real() { return statement_.real(next_++); }
    std::optional<double> optionalReal()
    {
        if (null()) {
            skip();
            return std::nullopt;
        }
        return real();
    }
    std::string text() { return statement_.text(next_++); }
    std::string blob() { return statement_.blob(next_++); }
    void skip() { ++next_; }

private:
    const Statement& statement_;
    int next_ = 0;
};

// The channels that weigh nothing, as the store keeps them: "4 7".
std::string ChannelsText(const std::vector<std::uint32_t>& channels)
{
    std::string text;
    for (const std::uint32_t channel : channels) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(channel);
    }
    return text;
}

// Undoes ChannelsText. For "4 7", the 4 ends at offset 1, so reading goes on at 2; the 7 ends at
// 3, and 4 is past the end. Empty text gives no channels.
std::vector<std::uint32_t> ChannelsOf(const std::string& text)
{
    std::vector<std::uint32_t> channels;
    std::size_t at = 0;
    while (at < text.size()) {
        std::uint32_t channel = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), channel);
        // Text that is not a number, or one too large for 32 bits, ends the list; the channels
        // before it are kept.
        if (error != std::errc()) {
            break;
        }
        channels.push_back(channel);
        at = static_cast<std::size_t>(end - text.data()) + 1;
    }
    return channels;
}

// Reads a measurement's row, its columns in their order (the energies only
// where asked for) into *file; false where its blobs are cut short.
bool ReadMeasurement(const Statement& row, bool energies, FileReport* file)
{
    // Each call below takes the next column, so one left out or added would shift every later
    // field without an error. Columns of no use here are skipped rather than left out.
    Reader column(row);
    // Read as the blob it was bound as: the bytes of a path need not be valid text. Coming first,
    // it is known to load even when a later blob fails.
    file->path = column.blob();
    for (int skipped = 0; skipped < 5; ++skipped) {  // programme, options, version, device, inode
        column.skip();
    }
    // put binds the size and the times from one optional, so a null size means a null time too.
    // Both fields then keep their defaults, and both columns are still passed.
    if (!column.null()) {
        file->bytes = static_cast<std::uint64_t>(column.integer());
        file->modified = column.integer();
    } else {
        column.skip();
        column.skip();
    }
    column.skip();  // the nanoseconds, which the page does not show
    column.skip();  // when it was measured
    file->status = static_cast<AudioStatus>(column.integer());
    // Worked out from the status number and not stored, so it follows the present status table.
    file->unmeasured = DescribeStatus(file->status).kind;
    column.skip();  // the status's name, which the status table gives
    FileFormat& format = file->format;
    format.container = column.text();
    format.codec = column.text();
    format.sampleRate = column.real();
    format.channels = static_cast<std::uint32_t>(column.integer());
    format.layout = column.text();
    format.durationSeconds = column.real();
    format.positionsNamed = column.integer() != 0;
    format.assumedOrder = column.text();
    format.uncountedChannels = ChannelsOf(column.text());
    format.dualMono = column.integer() != 0;
    file->integrated = column.real();
    file->range = column.real();
    // put widened this from float to double, so narrowing it again loses nothing.
    file->maxTruePeak = static_cast<float>(column.real());
    file->maxTruePeakSeconds = column.real();
    file->maxMomentary = column.real();
    file->maxMomentarySeconds = column.real();
    file->maxShortTerm = column.real();
    file->maxShortTermSeconds = column.real();
    file->rangeLow = column.real();
    file->rangeHigh = column.real();
    file->unroundedIntegrated = column.real();
    file->truePeakLinear = static_cast<float>(column.real());
    file->samplePeakLinear = static_cast<float>(column.real());
    file->stepSeconds = column.real();
    // The last line checks the number of energies against this count, so it must be read before
    // them.
    file->stepCount = static_cast<std::size_t>(column.integer());
    file->tailEnergy = column.real();
    file->tailSteps = column.real();
    TagTexts& tags = file->tags;
    // The same order as the list in put; the two must be changed together.
    for (std::string* tag :
         {&tags.album, &tags.albumArtist, &tags.artist, &tags.disc, &tags.track, &tags.replayGainTrack,
          &tags.replayGainAlbum, &tags.r128Track, &tags.r128Album}) {
        *tag = column.text();
    }
    // Null stays apart from 0 dB: no gain in the header is not a gain of nothing.
    tags.headerGain = column.optionalReal();
    file->programme = column.text();
    file->problem = column.text();
    file->startTimecode = column.text();
    file->frameRate.num = column.integer();
    file->frameRate.den = column.integer();
    file->startSeconds = column.real();
    file->ranged = column.integer() != 0;
    file->fileSeconds = column.real();
    // Each blob read in turn: where one is cut short, the rest are not read.
    return DetailsFromBlob(column.blob(), file) && PeaksFromBlob(column.blob(), &file->peaks) &&
           (!energies ||
            (EnergiesFromBlob(column.blob(), &file->energies) && file->energies.size() == file->stepCount));
}

// What the store is: its parts' words for what went wrong.
std::string Refusal(const std::string& path, const std::string& why)
{
    return path + ": " + why;
}

// Whether the file at path can be a store, read without writing anything:
// an SQLite database that is empty (where a new store may be made) or a
// store of a schema this program knows, undamaged. On refusal says why.
bool Inspect(const std::string& path, bool mayBeEmpty, std::string* error)
{
    sqlite3* opened = nullptr;
    const int status = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
    // Owned before the status is looked at, since SQLite may hand out a connection even when
    // opening fails. It must still be closed, and it holds the message.
    const DatabasePtr database(opened);
    if (status != SQLITE_OK) {
        *error = Refusal(path, database ? LastError(database.get()) : "cannot be opened");
        return false;
    }
    sqlite3_busy_timeout(database.get(), kBusyMilliseconds);
    // SQLite reads little of a file on opening it. This first query is what shows whether it is a
    // database at all.
    Statement tables(database.get(), "SELECT count(*) FROM sqlite_master");
    const int read = tables.ok() ? tables.step() : sqlite3_errcode(database.get());
    if (read != SQLITE_ROW) {
        // The low byte of an extended code is its primary code: 267, a kind of SQLITE_CORRUPT,
        // gives 267 & 0xFF = 11, SQLITE_CORRUPT itself.
        const int code = sqlite3_extended_errcode(database.get()) & 0xFF;
        *error =
            Refusal(path, code == SQLITE_NOTADB    ? "not an SQLite database, so not a store"
                          : code == SQLITE_CORRUPT ? "a damaged database (" + LastError(database.get()) + ")"
                                                   : LastError(database.get()));
        return false;
    }
    const std::int64_t count = tables.integer(0);
    Statement application(database.get(), "PRAGMA application_id");
    int schema = 0;
    if (!application.ok() || application.step() != SQLITE_ROW || !ReadVersion(database.get(), &schema)) {
        *error = Refusal(path, LastError(database.get()));
        return false;
    }
    // The application id is a number in the database header, 0 until a program sets it.
    const bool ours = application.integer(0) == kStoreApplicationId;
    // With no tables and no mark of ours it is a blank database, which only a caller that may fill
    // it accepts. One with our mark but no tables goes on to the checks below.
    if (count == 0 && !ours) {
        if (!mayBeEmpty) {
            *error = Refusal(path, "an empty database, not a store");
        }
        return mayBeEmpty;
    }
    if (!ours) {
        *error = Refusal(path, "another program's database, not a quorl-report store");
        return false;
    }
    if (schema > SchemaVersion()) {
        *error = Refusal(path, NewerVersion(schema, SchemaVersion()));
        return false;
    }
    // An older schema passes only for a caller that will write, since Open then migrates it. A
    // reader has to refuse it, as it changes nothing.
    if (schema < SchemaVersion() && !mayBeEmpty) {
        *error =
            Refusal(path, "a store of an earlier version: give it with --store once to bring it up to date");
        return false;
    }
    // Left until last because it goes through the whole database, where the tests above read very
    // little. An undamaged one gives the single row "ok"; otherwise the first row describes the
    // damage and goes into the message.
    Statement check(database.get(), "PRAGMA quick_check");
    if (!check.ok() || check.step() != SQLITE_ROW || check.text(0) != "ok") {
        *error = Refusal(
            path, "a damaged store (" + (check.ok() ? check.text(0) : LastError(database.get())) + ")");
        return false;
    }
    return true;
}

// The caller's path for a failure of database, with what SQLite says.
std::string Failure(const std::string& path, sqlite3* database)
{
    // Asks for the connection's latest error, so it must be called before any other call on the
    // same connection replaces it.
    const int code = sqlite3_errcode(database);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        return Refusal(path, "held by another run for more than " + std::to_string(kBusyMilliseconds / 1000) +
                                 " s (" + LastError(database) + ")");
    }
    return Refusal(path, LastError(database));
}

}  // namespace

// Members are destroyed in reverse order, so the statements go before the handle they were
// prepared on. Keep handle declared above them.
struct MeasurementStore::Database {
    std::string path;
    Access access;
    DatabasePtr handle;
    // Guards the connection and its statements together: bindings and the current row belong to a
    // statement, so two threads must not share one in the middle of a call.
    std::mutex mutex;
    std::unique_ptr<Statement> find;
    std::unique_ptr<Statement> insert;
    std::unique_ptr<Statement> loadFigures;
    std::unique_ptr<Statement> loadAll;
    std::unique_ptr<Statement> list;

    std::string failure() const
    {
        // A temporary store has no path of its own to name in a message.
        return Failure(access == Access::Temporary ? "the run's store" : path, handle.get());
    }
};

MeasurementStore::MeasurementStore(std::unique_ptr<Database> database) : database_(std::move(database)) {}

MeasurementStore::~MeasurementStore()
{
    Database& db = *database_;
    // Freed before the journal mode changes: a statement still part way through its rows would
    // hold a read open and stop the change.
    db.find.reset();
    db.insert.reset();
    db.loadFigures.reset();
    db.loadAll.reset();
    db.list.reset();
    // A store at rest is an ordinary database that a reader opens without
    // side files, where no other run has it open.
    if (db.access == Access::Write) {
        // No waiting here: if another run has the store open, the change fails at once instead of
        // after 10 s. The result is ignored, and the store simply stays in WAL mode.
        sqlite3_busy_timeout(db.handle.get(), 0);
        Execute(db.handle.get(), "PRAGMA journal_mode = DELETE");
    }
}

std::unique_ptr<MeasurementStore> MeasurementStore::Open(const std::string& path, Access access,
                                                         std::string* error)
{
    auto db = std::make_unique<Database>();
    db->path = path;
    db->access = access;
    // SQLite's own lock on the connection is left out, which is allowed only because
    // Database::mutex keeps threads from using it at the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    std::string name = path;
    if (access == Access::Temporary) {
        // For a cleared name SQLite makes a private temporary database and deletes it when the
        // connection closes.
        name.clear();
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    } else {
        struct stat status {};
        const bool exists = ::stat(path.c_str(), &status) == 0;
        // A missing file is no error for Write, which creates it. Any other failure of stat, or a
        // missing file for Read, ends here.
        if (!exists && (errno != ENOENT || access == Access::Read)) {
            *error = Refusal(path, std::strerror(errno));
            return nullptr;
        }
        if (exists && !S_ISREG(status.st_mode)) {
            *error = Refusal(path, "not a file, so not a store");
            return nullptr;
        }
        // Comes before the opening below, whose WAL and schema steps would already change a file
        // that ought to be refused.
        if (exists && !Inspect(path, access == Access::Write, error)) {
            return nullptr;
        }
        flags |= access == Access::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    sqlite3* opened = nullptr;
    const int status = sqlite3_open_v2(name.c_str(), &opened, flags, nullptr);
    // Taken over before the status is tested, so a failed opening is closed as well and can give
    // its own message.
    db->handle.reset(opened);
    if (status != SQLITE_OK) {
        *error = db->handle ? db->failure() : Refusal(path, "cannot be opened");
        return nullptr;
    }
    sqlite3* handle = db->handle.get();
    sqlite3_busy_timeout(handle, kBusyMilliseconds);
    // A negative cache_size counts KiB, a positive one pages: -2048 is 2 MiB whatever the page
    // size. If this fails the default cache serves, so the result is not checked.
    Execute(handle, ("PRAGMA cache_size = -" + std::to_string(kCacheKibibytes)).c_str());
    bool ready = true;
    if (access == Access::Write) {
        // Readers never wait for a writer, and a commit is safe from a
        // process killed, if not from a power cut, without waiting for the disk.
        ready =
            Execute(handle, "PRAGMA journal_mode = WAL") && Execute(handle, "PRAGMA synchronous = NORMAL");
        // The schema step's message does not carry the path, so it is added here.
        if (ready && !MigrateSchema(handle, kSchemaSteps, kSchemaStepCount, error)) {
            *error = Refusal(path, *error);
            return nullptr;
        }
    } else if (access == Access::Temporary) {
        // Nothing here has to outlast the run, so nothing waits for the disk; the journal in
        // memory still lets put roll back. The index goes once the schema is made: the plain
        // insert used here does not need it, and without it there is less to update for each row.
        ready = Execute(handle, "PRAGMA journal_mode = MEMORY") &&
                Execute(handle, "PRAGMA synchronous = OFF") &&
                MigrateSchema(handle, kSchemaSteps, kSchemaStepCount, error) &&
                Execute(handle, "DROP INDEX measurement_key");
    }
    if (ready) {
        // Prepared only now, because SQLite checks the table and column names while it prepares a
        // statement.
        db->find = std::make_unique<Statement>(
            handle,
            "SELECT id, status, measured_at FROM measurement WHERE path = ?1 AND programme = ?2 AND options "
            "= ?3 "
            "AND version = ?4 AND device = ?5 AND inode = ?6 AND size = ?7 AND modified_seconds = ?8 AND "
            "modified_nanoseconds = ?9");
        // Only a Write store replaces rows. For Read the insert is prepared all the same, which
        // SQLite allows on a read-only connection; running it would fail.
        db->insert = std::make_unique<Statement>(handle, InsertSql(access == Access::Write).c_str());
        db->loadFigures = std::make_unique<Statement>(handle, LoadSql(false).c_str());
        db->loadAll = std::make_unique<Statement>(handle, LoadSql(true).c_str());
        db->list = std::make_unique<Statement>(
            handle, "SELECT id, path, programme, status, measured_at FROM measurement WHERE options = ?1");
        ready = db->find->ok() && db->insert->ok() && db->loadFigures->ok() && db->loadAll->ok() &&
                db->list->ok();
    }
    if (!ready) {
        *error = db->failure();
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<MeasurementStore>(new MeasurementStore(std::move(db)));
}

const std::string& MeasurementStore::path() const
{
    return database_->path;
}

// Path, programme and options choose the row; version, device, inode, size and time must then
// match too. A file grown from 1000 to 1001 bytes therefore gives none, though its old row stays
// until a put replaces it.
bool MeasurementStore::find(const MeasurementKey& key, std::optional<StoredMeasurement>* found,
                            std::string* error)
{
    found->reset();
    // Without a disk identity nothing could show that a stored figure still holds, so the answer
    // is none, and not a failure.
    if (!key.disk) {
        return true;
    }
    Database& db = *database_;
    const std::lock_guard lock(db.mutex);
    Statement& find = *db.find;
    // The statement is used again by each call, and SQLite refuses to bind to one that is still
    // part way through its rows.
    find.restart();
    find.bindBlob(1, key.path.data(), key.path.size());
    find.bindText(2, key.programme);
    find.bindText(3, key.options);
    find.bindText(4, key.version);
    // The same cast as in put, so equal identities compare equal in the store whatever their
    // range.
    find.bind(5, static_cast<std::int64_t>(key.disk->device));
    find.bind(6, static_cast<std::int64_t>(key.disk->inode));
    find.bind(7, static_cast<std::int64_t>(key.disk->size));
    find.bind(8, key.disk->modifiedSeconds);
    find.bind(9, key.disk->modifiedNanoseconds);
    const int step = find.stepOne([&](const Statement& row) {
        *found = StoredMeasurement{row.integer(0), key.path, key.programme,
                                   static_cast<std::int32_t>(row.integer(1)), row.integer(2)};
    });
    // A row found and no row at all are both answers; in the second case *found stays empty from
    // the reset above.
    if (step == SQLITE_ROW || step == SQLITE_DONE) {
        return true;
    }
    *error = db.failure();
    return false;
}

bool MeasurementStore::put(const MeasurementKey& key, std::int64_t measuredAt, const FileReport& file,
                           std::int64_t* row, std::string* error)
{
    // The blobs are built before the lock is taken, so threads with long series do not hold each
    // other up while encoding.
    const std::string energies = EnergiesBlob(file.energies);
    const std::string peaks = PeaksBlob(file.peaks);
    const std::string details = DetailsBlob(file);
    Database& db = *database_;
    const std::lock_guard lock(db.mutex);
    Statement& insert = *db.insert;
    insert.restart();
    Binder bind(insert);
    bind.blob(key.path);
    bind.text(key.programme);
    bind.text(key.options);
    bind.text(key.version);
    // Picks one member of the disk identity, or null where there is none, so the five columns are
    // filled together or empty together.
    const auto fromDisk = [&key](auto member) {
        return key.disk ? std::optional<std::int64_t>(static_cast<std::int64_t>((*key.disk).*member))
                        : std::nullopt;
    };
    bind.integer(fromDisk(&DiskIdentity::device));
    bind.integer(fromDisk(&DiskIdentity::inode));
    bind.integer(fromDisk(&DiskIdentity::size));
    bind.integer(fromDisk(&DiskIdentity::modifiedSeconds));
    bind.integer(fromDisk(&DiskIdentity::modifiedNanoseconds));
    bind.integer(measuredAt);
    bind.integer(file.status);
    bind.text(DescribeStatus(file.status).name);
    const FileFormat& format = file.format;
    bind.text(format.container);
    bind.text(format.codec);
    bind.real(format.sampleRate);
    bind.integer(format.channels);
    bind.text(format.layout);
    bind.real(format.durationSeconds);
    bind.integer(format.positionsNamed);
    bind.text(format.assumedOrder);
    bind.text(ChannelsText(format.uncountedChannels));
    bind.integer(format.dualMono);
    // These fourteen run from integrated_lufs to step_seconds in kColumns; ReadMeasurement takes
    // them one by one in the same order.
    for (const double figure :
         {file.integrated, file.range, static_cast<double>(file.maxTruePeak), file.maxTruePeakSeconds,
          file.maxMomentary, file.maxMomentarySeconds, file.maxShortTerm, file.maxShortTermSeconds,
          file.rangeLow, file.rangeHigh, file.unroundedIntegrated, static_cast<double>(file.truePeakLinear),
          static_cast<double>(file.samplePeakLinear), file.stepSeconds}) {
        bind.real(figure);
    }
    bind.integer(static_cast<std::int64_t>(file.wholeSteps()));
    bind.real(file.tailEnergy);
    bind.real(file.tailSteps);
    const TagTexts& tags = file.tags;
    for (const std::string* tag :
         {&tags.album, &tags.albumArtist, &tags.artist, &tags.disc, &tags.track, &tags.replayGainTrack,
          &tags.replayGainAlbum, &tags.r128Track, &tags.r128Album}) {
        bind.text(*tag);
    }
    bind.real(tags.headerGain);
    bind.text(file.programme);
    bind.text(file.problem);
    bind.text(file.startTimecode);
    bind.integer(file.frameRate.num);
    bind.integer(file.frameRate.den);
    bind.real(file.startSeconds);
    bind.integer(file.ranged);
    bind.real(file.fileSeconds);
    bind.blob(details);
    bind.blob(peaks);
    bind.blob(energies);
    // IMMEDIATE takes the write lock at once, so any wait for another run happens here, before
    // anything has been changed.
    bool done = Execute(db.handle.get(), "BEGIN IMMEDIATE");
    done = done && insert.step() == SQLITE_ROW;
    // *row is set before the commit, so it means something only when put returns true.
    if (done) {
        *row = insert.integer(0);
        // The first step gave the id; the second must run the statement to its end, since SQLite
        // will not commit while a writing statement is unfinished.
        done = insert.step() == SQLITE_DONE && Execute(db.handle.get(), "COMMIT");
    }
    if (!done) {
        *error = db.failure();
        // Comes after the message is taken, which these calls would replace. The insert is ended
        // first, then the transaction undone; if BEGIN itself failed there is none, and the result
        // of ROLLBACK is ignored.
        insert.restart();
        Execute(db.handle.get(), "ROLLBACK");
    }
    return done;
}

bool MeasurementStore::load(std::int64_t row, bool energies, FileReport* file, std::string* error)
{
    Database& db = *database_;
    const std::lock_guard lock(db.mutex);
    Statement& load = energies ? *db.loadAll : *db.loadFigures;
    load.restart();
    load.bind(1, row);
    // Filled apart from *file, which stays as it was on every failure.
    FileReport read;
    bool whole = false;
    // Two things can go wrong: no row comes, or one comes whose blobs do not fit, which leaves
    // whole false. Without a row, a last code of DONE or OK means the statement ran well and the
    // row is gone.
    if (load.stepOne([&](const Statement& columns) { whole = ReadMeasurement(columns, energies, &read); }) !=
        SQLITE_ROW) {
        *error =
            sqlite3_errcode(db.handle.get()) == SQLITE_DONE || sqlite3_errcode(db.handle.get()) == SQLITE_OK
                ? Refusal(db.path, "a measurement went missing while the report was written")
                : db.failure();
        return false;
    }
    if (!whole) {
        *error = Refusal(db.path, "a damaged store (what it holds of " + read.path + " is cut short)");
        return false;
    }
    *file = std::move(read);
    return true;
}

// Adds to *found without clearing it, and on a failure the rows read so far stay there.
bool MeasurementStore::list(const std::string& options, std::vector<StoredMeasurement>* found,
                            std::string* error)
{
    Database& db = *database_;
    const std::lock_guard lock(db.mutex);
    Statement& list = *db.list;
    list.restart();
    list.bindText(1, options);
    int step;
    while ((step = list.step()) == SQLITE_ROW) {
        found->push_back({list.integer(0), list.blob(1), list.text(2),
                          static_cast<std::int32_t>(list.integer(3)), list.integer(4)});
    }
    // The loop ends on anything but a row; only DONE means that the list is complete.
    if (step != SQLITE_DONE) {
        *error = db.failure();
        return false;
    }
    return true;
}
