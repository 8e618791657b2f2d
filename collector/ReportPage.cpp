/*
 * Renders one ReportData in two forms: a JSON object, and a full HTML page with the same figures
 * as tables. The page's script fetches the JSON and draws a chart into the canvas of each section,
 * so the canvas ids and JSON keys must agree between the C++ code and the script text. Both
 * functions work only from the data passed in and keep no state. Helpers build the HTML from the
 * inside out: cells, then rows, then sections, with escaping done at the text cell.
 */
#include "collector/ReportPage.h"

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace collector {

namespace {

// Works in one pass over the input, so the ampersands it adds are not escaped again: "a<b" becomes
// "a&lt;b". Both kinds of quote are covered, so the result also fits inside a quoted attribute.
std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The chart script writes the same "(none)" for an empty campaign, so the table and the chart
// legend match.
std::string campaignLabel(const std::string& campaign) { return campaign.empty() ? "(none)" : campaign; }

// A whole of zero has no share, so it gives a dash and avoids the division. Otherwise the share is
// rounded to a whole percent: 1 of 3 gives "33%".
std::string percent(std::int64_t part, std::int64_t whole) {
    if (whole == 0) return "–";
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", 100.0 * double(part) / double(whole));
    return text;
}

// The table's pieces: a heading, a figure's heading (right-aligned, as its figures are), a
// cell of text (escaped: it may be what a client sent), a cell of a figure, a row of cells.
std::string heading(const std::string& html) { return "<th>" + html + "</th>"; }
// Headings go in as markup, not escaped, because the per-day table puts a line break and small
// text in them. Pass only fixed text here.
std::string numberHeading(const std::string& html) { return "<th class=\"n\">" + html + "</th>"; }
std::string textCell(const std::string& text) { return "<td>" + escapeHtml(text) + "</td>"; }
// The figure is not escaped either; callers hand it numbers or the result of percent(). Text from
// a record belongs in textCell.
std::string numberCell(const std::string& figure) { return "<td class=\"n\">" + figure + "</td>"; }
std::string numberCell(std::int64_t figure) { return numberCell(std::to_string(figure)); }
// Expects finished cells, headings or data alike, and only joins them, so the same function builds
// the heading row and the body rows.
std::string row(const std::vector<std::string>& cells) {
    std::string out = "<tr>";
    for (auto& c : cells) out += c;
    return out + "</tr>";
}

// One part of the page: its chart, which the script draws into `canvas`, and the same figures
// as a table below it; a table with no rows says so in a row of its own.
struct Section {
    const char* id;
    const char* title;
    // Must equal the id that kScript passes to getElementById for this chart. It is a separate
    // name from `id`, which marks the section element: "per-day" against "perDay".
    const char* canvas;
    // Finished heading cells; their number also sets the width of the row shown for an empty
    // table.
    std::vector<std::string> headings;
    const char* empty;      // the row's text when there are no rows
    // Written out as markup, so it may hold tags.
    const char* note = "";  // after the table
    // Finished table rows, each one the result of row().
    std::vector<std::string> rows = {};
};

// Title, ids, empty text and note are inserted unescaped, so they have to be constants of the
// program. Anything from a record reaches this function already escaped inside `rows`.
std::string section(const Section& s) {
    std::string h = std::string("<section id=\"") + s.id + "\"><h2>" + s.title +
                    "</h2><div class=\"chart\"><canvas id=\"" + s.canvas + "\"></canvas></div><table>" +
                    row(s.headings);
    for (auto& r : s.rows) h += r;
    // The single cell spans as many columns as there are headings, so a section with four headings
    // gets a colspan of 4.
    if (s.rows.empty())
        h += "<tr><td class=\"empty\" colspan=\"" + std::to_string(s.headings.size()) + "\">" + s.empty +
             "</td></tr>";
    return h + "</table>" + s.note + "</section>\n";
}

// The classes "n", "empty" and "chart" are the ones the helpers above write. The chart box has a
// fixed height and relative position because the charts turn off their own aspect ratio and take
// their size from the box around the canvas.
const char* kStyle = R"css(
body { font-family: "DejaVu Sans", sans-serif; margin: 0; background: #f4f1ea; color: #23302a; }
header { background: #2f5d46; color: #fff; padding: 14px 24px; }
header h1 { margin: 0; font-size: 22px; }
header p { margin: 4px 0 0; opacity: .85; font-size: 14px; }
main { display: grid; grid-template-columns: repeat(auto-fit, minmax(min(460px, 100%), 1fr)); gap: 18px; padding: 18px 24px; }
section { background: #fff; border-radius: 10px; padding: 14px 18px; box-shadow: 0 1px 3px rgba(0,0,0,.12); }
section h2 { font-size: 16px; margin: 0 0 10px; }
.chart { position: relative; height: 240px; }
table { border-collapse: collapse; width: 100%; margin-top: 10px; font-size: 13px; }
th, td { text-align: left; padding: 3px 8px; border-bottom: 1px solid #e3ded2; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
.empty { color: #7a7f78; font-style: italic; }
)css";

// Chart.js draws from the same figures the tables show, fetched as JSON (never inlined, so
// no text a client sent ends up inside a script).
const char* kScript = R"js(
const colours = { 'プレイシーン開始': '#2f7d9a', 'FT_forest発見': '#4f9d4f', 'リセットボタン': '#d0873a' };
const glosses = { 'プレイシーン開始': 'play-scene start', 'FT_forest発見': 'find', 'リセットボタン': 'reset' };
fetch('report.json').then(r => r.json()).then(d => {
  if (typeof Chart === 'undefined') return;
  Chart.defaults.font.family = '"DejaVu Sans", sans-serif';
  Chart.defaults.animation = false;
  const days = [...new Set(d.per_day.map(x => x.day))].sort();
  const names = Object.keys(colours);
  new Chart(document.getElementById('perDay'), { type: 'bar',
    data: { labels: days, datasets: names.map(n => ({ label: `${n} (${glosses[n]})`, backgroundColor: colours[n],
      data: days.map(day => (d.per_day.find(x => x.day === day && x.name === n) || { count: 0 }).count) })) },
    options: { maintainAspectRatio: false, scales: { y: { beginAtZero: true, ticks: { precision: 0 } } } } });
  new Chart(document.getElementById('perPlatform'), { type: 'bar',
    data: { labels: d.per_platform.map(x => x.platform), datasets: [
      { label: 'sessions', backgroundColor: '#2f7d9a', data: d.per_platform.map(x => x.sessions) },
      { label: 'installs', backgroundColor: '#8a6fb0', data: d.per_platform.map(x => x.installs) }] },
    options: { maintainAspectRatio: false, scales: { y: { beginAtZero: true, ticks: { precision: 0 } } } } });
  const palette = ['#2f7d9a', '#4f9d4f', '#d0873a', '#8a6fb0', '#c0504d', '#5a9e9e', '#b5a642', '#7f7f7f'];
  new Chart(document.getElementById('perCampaign'), { type: 'doughnut',
    data: { labels: d.per_campaign.map(x => x.campaign || '(none)'), datasets: [
      { data: d.per_campaign.map(x => x.installs), backgroundColor: d.per_campaign.map((_, i) => palette[i % palette.length]) }] },
    options: { maintainAspectRatio: false, plugins: { legend: { position: 'right' } } } });
  new Chart(document.getElementById('findShare'), { type: 'bar',
    data: { labels: d.find_share.map(x => x.scene), datasets: [
      { label: '% of play-scene starts with a find', backgroundColor: '#4f9d4f',
        data: d.find_share.map(x => x.starts ? 100 * x.starts_with_find / x.starts : 0) }] },
    options: { maintainAspectRatio: false, indexAxis: 'y',
      scales: { x: { min: 0, max: 100, ticks: { callback: v => v + '%' } } } } });
  document.body.dataset.charts = 'drawn';
});
)js";

}  // namespace

// The key names are read by kScript, so renaming one here means renaming it there.
std::string reportJson(const ReportData& d) {
    nlohmann::ordered_json j;
    j["records"] = d.records;
    j["batches"] = d.batches;
    j["dropped"] = d.dropped;
    // Each list is set to an empty array first. Without that, a report with no rows would leave
    // the key out, and the script's calls to map() on it would fail.
    j["per_day"] = nlohmann::json::array();
    for (auto& x : d.perDay) j["per_day"].push_back({{"day", x.day}, {"name", x.name}, {"count", x.count}});
    j["per_platform"] = nlohmann::json::array();
    for (auto& x : d.perPlatform)
        j["per_platform"].push_back(
            {{"platform", x.platform}, {"sessions", x.sessions}, {"installs", x.installs}});
    j["per_campaign"] = nlohmann::json::array();
    for (auto& x : d.perCampaign)
        j["per_campaign"].push_back({{"campaign", x.campaign}, {"installs", x.installs}});
    j["find_share"] = nlohmann::json::array();
    for (auto& x : d.findShare)
        j["find_share"].push_back(
            {{"scene", x.scene}, {"starts", x.starts}, {"starts_with_find", x.startsWithFind}});
    // Names and scenes come from records, so bytes that are not valid UTF-8 are replaced; the
    // default handler would throw and lose the whole report.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string reportPage(const ReportData& d) {
    std::string h;
    h += "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>Spot the Fake: players</title><style>";
    h += kStyle;
    // Chart.js is loaded in the head, ahead of the inline script at the end of the body. If it
    // does not load, that script finds no `Chart` and returns, and the tables still show the
    // figures.
    h += "</style><script src=\"chart.js\"></script></head><body>\n";
    // The sentence about dropped events appears only when the count is not zero.
    h += "<header><h1>Spot the Fake: players</h1><p>" + std::to_string(d.records) + " records in " +
         std::to_string(d.batches) + " batches; days are UTC" +
         (d.dropped ? "; " + std::to_string(d.dropped) + " events dropped by devices whose queue was full"
                    : "") +
         "</p></header>\n<main>\n";

    // Per day: one row a day, a column per event.
    const char* names[] = {kPlaySceneStart, kForestFind, kResetButton};
    // Matched to `names` by position, and the loop over the headings below runs to 3, so a new
    // event needs a change in all three places.
    const char* glosses[] = {"play-scene starts", "finds", "resets"};
    // Regroups the flat list by day and then by event name. The map sorts its keys as text, which
    // for YYYY-MM-DD is also date order.
    std::map<std::string, std::map<std::string, std::int64_t>> days;
    for (auto& x : d.perDay) days[x.day][x.name] = x.count;
    Section perDay{"per-day",
                   "Play-scene starts, finds and resets per day",
                   "perDay",
                   {heading("day")},
                   "no events yet"};
    for (int i = 0; i < 3; ++i)
        perDay.headings.push_back(
            numberHeading(std::string(names[i]) + "<br><small>" + glosses[i] + "</small>"));
    for (auto& [day, counts] : days) {
        std::vector<std::string> cells = {textCell(day)};
        // A day that lacks one of the events shows 0 in that column, so each row keeps the same
        // number of cells as the heading row.
        for (auto* n : names) cells.push_back(numberCell(counts.count(n) ? counts.at(n) : 0));
        perDay.rows.push_back(row(cells));
    }
    h += section(perDay);

    Section perPlatform{"per-platform",
                        "Sessions and installs per platform",
                        "perPlatform",
                        {heading("platform"), numberHeading("sessions"), numberHeading("installs")},
                        "no sessions yet"};
    for (auto& x : d.perPlatform)
        perPlatform.rows.push_back(
            row({textCell(x.platform), numberCell(x.sessions), numberCell(x.installs)}));
    h += section(perPlatform);

    Section perCampaign{"per-campaign",
                        "Installs per campaign",
                        "perCampaign",
                        {heading("utm_campaign"), numberHeading("installs")},
                        "no attribution records yet"};
    for (auto& x : d.perCampaign)
        perCampaign.rows.push_back(row({textCell(campaignLabel(x.campaign)), numberCell(x.installs)}));
    h += section(perCampaign);

    Section findShare{
        "find-share",
        "Play-scene starts that end in a find, by scene",
        "findShare",
        {heading("scene"), numberHeading("starts"), numberHeading("with a find"), numberHeading("share")},
        "no play-scene starts yet",
        "<p class=\"empty\">Only the forest world logs a find event.</p>"};
    // The share is worked out here from the two counts; the script works out its own from the
    // JSON, unrounded.
    for (auto& x : d.findShare)
        findShare.rows.push_back(row({textCell(x.scene), numberCell(x.starts), numberCell(x.startsWithFind),
                                      numberCell(percent(x.startsWithFind, x.starts))}));
    h += section(findShare);

    // The script comes after the sections, so the canvases it looks up are already in the
    // document.
    h += "</main><script>";
    h += kScript;
    h += "</script></body></html>\n";
    return h;
}

}  // namespace collector
