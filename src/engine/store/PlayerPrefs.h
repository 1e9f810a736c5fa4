// PlayerPrefs: the typed key-value preference store the whole game keeps its memory in.
//
// One SQLite file (DIR/prefs.db, table `prefs(key TEXT PRIMARY KEY, value, type)`), mirrored in memory.
// Reads come from the mirror; every write goes to SQLite at once (WAL, synchronous=NORMAL), so a process
// killed right after a write keeps it. A file that cannot be opened or is corrupt is moved aside
// (prefs.db.corrupt-<unix time>) with one log line, and a fresh store starts.
// A fresh store is made without syncs and then synced once (file, log, folder) before the first write.
// Thread safety: reads and writes are safe from any thread (one mutex); the game writes on the main thread.
// Damaged values: a read of a key stored with another type gives that value when its text parses as the
// asked type (the text '50000' read as an int is 50000), else the default; a number past the 32-bit range
// is clamped; a NULL, NaN or infinite float reads as the default. Each logs one line per key. A row that
// cannot be read is copied to the table prefs_unreadable(key, value, type, time) before a write replaces
// it, so nothing is silently lost. SetFloat refuses NaN and infinities (one error line, value kept).
// A write that fails (disk full) logs one line, keeps the value in memory and is retried on the next write
// and on Save (the delayed keys go in as one commit).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// How far a transaction's commit must survive: a crash of the game (the default; the WAL with
// synchronous=NORMAL), or a power cut too (the commit is synced to the disk before Transaction returns).
enum class Durability { Crash, PowerLoss };

class PlayerPrefs {
 public:
  // Opens (or creates) the store at `path`. Call once at start-up, before any read; tests call it per case.
  // Returns the path the old file was moved to when it had to be put aside, empty otherwise. Missing
  // folders are created. When no file store can be had (folder not writable), the store runs from memory
  // for this run, with one error line. Nothing here keeps a second process off the same file (both would
  // write, each over the other's values): the caller makes sure one process owns it (the game locks its
  // data dir for its life).
  static std::string Open(const std::string& path);
  // Opens a store that lives only in memory (tests, benchmarks).
  static void OpenInMemory();
  // Closes the file; the mirror is cleared. Safe to call when nothing is open.
  static void Close();
  static bool IsOpen();

  static bool HasKey(const std::string& key);
  static int32_t GetInt(const std::string& key, int32_t dft = 0);
  static float GetFloat(const std::string& key, float dft = 0.0f);
  static std::string GetString(const std::string& key, const std::string& dft = "");
  static void SetInt(const std::string& key, int32_t value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static void DeleteKey(const std::string& key);
  // Runs `writes` (Set*/DeleteKey calls made on this thread) as one commit: a process killed at any point
  // leaves the file as it was before or after all of them. One game action that changes several keys
  // (banking a level, paying a reward, a cash-out debit) goes through here. Nested calls join the
  // outermost one (its durability is raised to the strongest asked). Writes from other threads wait until
  // the commit. Returns false when the commit failed (disk full): the values stay in memory and are
  // retried like any failed write, so nothing is lost while the game runs. Reads inside see the new values.
  static bool Transaction(const std::function<void()>& writes, Durability d = Durability::Crash);
  static void DeleteAll();
  // When Open could not open its file (full disk, folder not writable) the store runs from memory:
  // FileUnavailable() is true, RetryOpen() tries the file again (the game calls it now and then) and on
  // success stores every value written meanwhile. UnsavedKeys() names the values that have not reached
  // the file (written while it was unavailable, or whose write failed), sorted.
  static bool FileUnavailable();
  static bool RetryOpen();
  static std::vector<std::string> UnsavedKeys();
  // A digest of every key and value (in key order): a recording's checkpoints compare it.
  static uint64_t Digest();
  // Every key with its type ('i', 'f', 's') and value as text (floats exactly), in key order: a
  // recording starts from the store its session started from.
  struct Row {
    std::string key;
    char type;
    std::string value;
  };
  static std::vector<Row> Snapshot();
  // Tests only: `probe` runs before every statement that changes the file (each key written, each
  // commit), so a test can stop the process at any write. Pass nullptr to remove it.
  static void SetWriteProbeForTests(std::function<void()> probe);
  // Writes are already durable; Save checkpoints the WAL (the game calls it after its own critical keys).
  static void Save();
  // Commits that reached the file since it was opened (each write outside a transaction, each
  // transaction): the store's crash test ends a run after any one of them.
  static int64_t Commits();
  // Crash testing: the process kills itself (SIGKILL, no clean-up) right after commit number `n` since the
  // store was opened reaches the file; 0 turns it off. With `withKey`, only the commits that write that key
  // are counted, so the point stays on the same game action when other commits come and go. The game sets
  // it only from its "killAfterCommit" and "killAfterCommitWith" settings.
  static void KillAfterCommit(int64_t n, const std::string& withKey = "");
};

}  // namespace engine
