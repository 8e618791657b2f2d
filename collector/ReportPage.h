// The owner's report: play-scene starts, finds and resets per day; sessions and installs per
// platform; installs per campaign; the share of play-scene starts that end in a find, by
// scene. The page holds every figure as a table (readable with no script) and draws the
// charts with Chart.js from /report.json.
#pragma once

#include <string>

#include "collector/EventStore.h"

namespace collector {

std::string reportJson(const ReportData& data);
std::string reportPage(const ReportData& data);

}  // namespace collector
