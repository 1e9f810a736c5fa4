// ContentCheck: every content file loaded once before play, so a broken content folder is refused at
// start-up (and by `vostrel --check-content`) instead of failing later in the middle of play.
//
// Generic by folder, never a list of names: every *.json parses; every scene in scenes/ and template in
// templates/ builds (fields, references, templates, sprites and clips checked, nothing woken); every SVG
// under art/ rasterises its size; every CSV under CSV/ parses as a text table. App::Start calls it once
// the engine modules are installed (the clip names are known then).
#pragma once
#include <string>

namespace app {

// Empty when everything loads; otherwise the first fault as one line "content: FILE: what".
std::string CheckContent();

}  // namespace app
