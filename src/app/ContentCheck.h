// ContentCheck: every content file loaded once before play, so a broken content folder is refused at
// start-up (and by `vostrel --check-content`) instead of failing later in the middle of play.
//
// Generic by folder, never a list of names: every *.json parses; every scene in scenes/ and template in
// templates/ builds (fields, references, templates, sprites and clips checked, nothing woken); every SVG
// under art/ rasterises its size; every CSV under CSV/ parses as a text table. App::Start calls it once
// the engine modules are installed (the clip names are known then).
//
// A folder that passed is not checked again at the next start while it stays byte for byte the same and
// the program is the same build: its fingerprint (every file's path and bytes, the folder, the program
// file's identity) is kept in a stamp file in the user's cache folder. Any change runs the whole check.
// At start-up the fingerprint and the SVGs are read on worker threads while the store, the window and
// the modules are made (ContentCheckRun); the scenes and templates build on the main thread.
#pragma once
#include <future>
#include <string>

namespace app {

// Empty when everything loads; otherwise the first fault as one line "content: FILE: what".
std::string CheckContent();

// A digest of the content folder's files (paths and bytes) and of the running program's file.
std::string ContentFingerprint();
// A digest of the content folder's files alone (relative paths and bytes): what a recording names.
std::string ContentDigest();

// CheckContent(), skipped when `stampFile` holds the fingerprint of this very folder that passed before;
// a pass writes the stamp. An empty `stampFile` always checks.
std::string CheckContentUnlessUnchanged(const std::string& stampFile);

// CheckContentUnlessUnchanged in two steps. The constructor starts the fingerprint and then the art check
// on worker threads (the content root must be set and stay set); Finish(), called once on the main thread
// after the engine modules are installed, builds the scenes and templates while the art check goes on,
// reads the tables, writes the stamp on a pass and returns what CheckContentUnlessUnchanged would. The
// destructor waits for the workers.
class ContentCheckRun {
 public:
  explicit ContentCheckRun(std::string stampFile);
  ~ContentCheckRun();
  ContentCheckRun(const ContentCheckRun&) = delete;
  ContentCheckRun& operator=(const ContentCheckRun&) = delete;
  std::string Finish();

 private:
  struct Early {
    bool unchanged = false;
    std::string print;  // the folder's fingerprint (empty without a stamp file)
  };
  std::string stampFile_;
  std::future<Early> early_;      // the fingerprint, and whether the stamp holds it
  std::future<std::string> art_;  // the first SVG fault, when the folder is checked
};

}  // namespace app
