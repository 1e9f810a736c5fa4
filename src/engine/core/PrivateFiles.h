// PrivateFiles: the one way the game creates files in its data and cache folders.
//
// Every file is made owner-only (0600) whatever the umask, and no call follows a symbolic link planted
// where a file should be: files are opened with O_NOFOLLOW, and whole files are written to a new
// temporary file in the same folder (O_EXCL, so never an existing one) and renamed over the old. A
// folder is made 0700; a folder owned by another user, or writable by group or others, is refused (App
// refuses such a data or cache folder at start). Any thread; no state.
//
// New code that writes a file under the data or cache folder calls one of these, never std::ofstream.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class PrivateFiles {
 public:
  // Opens `path` for writing, created 0600 when missing, without following a link; appending, or
  // emptied first when `truncate`. Existing files are made 0600. Returns the descriptor (the caller
  // closes it), or -1 with `error` set ("not a regular file", the system's reason).
  static int Open(const std::string& path, bool truncate, std::string* error = nullptr);
  // The same for reading and writing, neither truncating nor appending (lock files, databases).
  static int OpenReadWrite(const std::string& path, std::string* error = nullptr);
  // Appends `text` in one write (whole lines from two writers do not interleave).
  static bool Append(const std::string& path, std::string_view text, std::string* error = nullptr);
  // Replaces `path` with `bytes`: a new temporary file beside it, then a rename, so a reader sees the
  // old file or the new one, never half. `durable` syncs the file before the rename.
  static bool WriteWhole(const std::string& path, std::string_view bytes, bool durable = false,
                         std::string* error = nullptr);
  // Reads a regular file (never through a link) of at most `maxBytes`; false when it is missing,
  // larger, or not a regular file.
  static bool Read(const std::string& path, std::string& out, size_t maxBytes);

  // Makes `dir` (and missing parents) and checks it: a folder of this user that no one else may write.
  // A folder of this user with wider bits is narrowed to 0700. "" when fine, else the reason (one line).
  static std::string MakeFolder(const std::string& dir);
  // The check alone, for a folder that exists: "" when it is this user's and not writable by others.
  static std::string CheckFolder(const std::string& dir);
};

}  // namespace engine
