// PageSettings: the settings a web page is served with (settings.json beside the page),
// read as the desktop reads its settings file: the attribution key, or a problem worded as
// the desktop words it. The key itself is never part of a problem.
#pragma once

#include <string>

namespace engine {

// The key in `text` ("" when there is none or it is unusable, with `problem` set when the
// text is at fault: not a JSON object, or a key that is not a string).
std::string attributionKeyInSettings(const std::string& text, std::string& problem);

}  // namespace engine
