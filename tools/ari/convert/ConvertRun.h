#pragma once
// A checked `ari convert` request that writes: the plug-in loaded, --set checked against the
// reader's tables, what a killed run left removed, the frames planned, then the image sequence
// (ImageSequenceRun) or the movie (MovieConversion) and the run's summary.
#include <string>
#include <vector>

#include "convert/ConvertRequest.h"
#include "reader/ReaderSettings.h"

namespace ari {

// The exit status: 0 when every frame was written or kept, 1 when any failed or was missing (a
// movie: when it could not be written or holds frames in place of bad ones). `pluginPath`:
// --plugin, empty for the default search.
int runConversion(ConvertRequest request, const std::vector<SettingAssignment>& settings, const std::string& pluginPath);

} // namespace ari
