#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace td {
class Engine;
}

namespace td::app {

// Loads each scene (every scene of the project whose file exists, or those named) without
// playing it and writes one line per finding to `out`, each naming the file and the object.
// `replaysDir` holds the completion replays ("<Scene>-complete.input"); empty: not checked.
// Notes about what was not checked go to `notes`. Returns the number of findings.
int CheckScenes(Engine& engine, const std::vector<std::string>& named, const std::string& replaysDir, std::ostream& out,
                std::ostream& notes);

// The replay's length in seconds: the frame of its last line at 60 frames a second.
double ReplaySeconds(const std::string& inputText);

}  // namespace td::app
