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
#pragma once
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

}  // namespace app
