/*
 * Turns the text of a runner script into a list of checked commands, so that bad syntax is found
 * before anything runs. Each line loses its comment and outer blanks, then its first word is
 * looked up in a table that gives the command's kind and argument shape. Purely numeric commands
 * share one path driven by that table, while those with names, keys or optional arguments are
 * handled in a switch. Parsing stops at the first bad line and reports its number. The number
 * helpers are strict, and two of them are also exposed to callers outside the parser.
 */
#include "engine/platform/RunnerScript.h"

#include "engine/input/Input.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>

namespace engine {

namespace {

using Kind = RunnerCommand::Kind;

// The carriage return is in the set because getline leaves it on lines that end in CR LF.
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Plain decimals only: 12, -0.5, 1e-3. No hex, inf or nan, which strtod would take.
bool isDecimal(const std::string& text) {
    std::size_t i = 0, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    // Digits on both sides of the point go into one count, so "5." and ".5" pass while "." and "-"
    // do not.
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponent;
        // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused.
        if (exponent == 0) return false;
    }
    // Leftover characters fail the test: "12px" stops at index 2 of 4.
    return i == n;
}

bool parseNumber(const std::string& text, double& out) {
    if (!isDecimal(text)) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a stale value must
    // be reset first.
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // The syntax check says nothing of size: "1e999" is well formed but overflows, and is refused
    // here.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
}

bool parseInteger(const std::string& text, long long& out) {
    // Also bars leading blanks, which strtoll would skip, and forms like "1e3" that parseNumber
    // accepts. A misplaced sign such as "5-3" gets past this line and is caught by the end check
    // below.
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size();
}

// One row of the command table; the usage text is quoted in error messages.
struct Shape {
    Kind kind;
    // 0 means the command takes no arguments at all; -1 sends it to the switch in
    // parseRunnerScript, which reads its arguments itself.
    int numbers;        // how many numbers follow (for plain numeric commands)
    const char* usage;
};

const std::map<std::string, Shape> kShapes = {
    {"wait", {Kind::Wait, 1, "wait SECONDS"}},
    {"frames", {Kind::Frames, 1, "frames COUNT"}},
    {"press", {Kind::Press, 2, "press X Y"}},
    {"move", {Kind::Move, 2, "move X Y"}},
    {"release", {Kind::Release, 2, "release X Y"}},
    {"tap", {Kind::Tap, 2, "tap X Y"}},
    {"drag", {Kind::Drag, 5, "drag X1 Y1 X2 Y2 SECONDS"}},
    {"pinch", {Kind::Pinch, 6, "pinch X1 Y1 X2 Y2 D SECONDS"}},
    {"scroll", {Kind::Scroll, 1, "scroll V"}},
    {"tap-object", {Kind::TapObject, -1, "tap-object NAME"}},
    {"click", {Kind::Click, -1, "click NAME"}},
    {"hold", {Kind::Hold, -1, "hold NAME SECONDS"}},
    {"key", {Kind::Key, -1, "key K SECONDS"}},
    {"keydown", {Kind::KeyDown, -1, "keydown K"}},
    {"keyup", {Kind::KeyUp, -1, "keyup K"}},
    {"pause", {Kind::Pause, 0, "pause"}},
    {"resume", {Kind::Resume, 0, "resume"}},
    {"quit", {Kind::Quit, 0, "quit"}},
    {"prefs", {Kind::Prefs, -1, "prefs KEY VALUE"}},
    {"dump", {Kind::Dump, -1, "dump [FILE]"}},
    {"frame", {Kind::Frame, -1, "frame [DT]"}},
    {"touch-down", {Kind::TouchDown, 3, "touch-down ID X Y"}},
    {"touch-move", {Kind::TouchMove, 3, "touch-move ID X Y"}},
    {"touch-up", {Kind::TouchUp, 3, "touch-up ID X Y"}},
    {"screen", {Kind::Screen, 2, "screen W H"}},
};

// What `queue` takes: the commands that are one frame's event.
bool queueable(Kind kind) {
    // A kind missing from this list cannot be queued. That covers commands that span several
    // frames, such as tap or drag, and those that advance no time, such as prefs or screen.
    switch (kind) {
    case Kind::Press: case Kind::Move: case Kind::Release: case Kind::KeyDown: case Kind::KeyUp:
    case Kind::Scroll: case Kind::Pause: case Kind::Resume: case Kind::Quit:
    case Kind::TouchDown: case Kind::TouchMove: case Kind::TouchUp:
        return true;
    default: return false;
    }
}

// The longest frame a `frame DT` line may ask for, as `--dt` allows.
constexpr double kMaxFrameSeconds = 1.0;
constexpr int kMaxTouchId = 99;
constexpr int kMaxScreenSide = 16384;

// A '#' at the start of a line or after whitespace starts a comment; one inside a word
// ("axe#2") is part of it.
std::string withoutComment(const std::string& line) {
    // "click axe#2 # open" is cut at the second '#', since the first follows a letter. A name
    // containing a blank and then '#' therefore cannot be written in a script.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

// Bounds that keep a run finite and its frame counts exact.
std::string durationProblem(double seconds) {
    // Returns the complaint, or an empty string when the duration is acceptable; exactly
    // kMaxScriptSeconds still passes.
    if (seconds < 0) return "a duration cannot be negative";
    if (seconds > kMaxScriptSeconds)
        return "a duration is at most " + std::to_string(static_cast<long long>(kMaxScriptSeconds)) +
               " seconds (a day)";
    return {};
}

}  // namespace

bool parseDecimal(const std::string& text, double& out) { return parseNumber(text, out); }

bool parseWholeNumber(const std::string& text, std::uint64_t& out) {
    // The digits-only test must come first: strtoull accepts a minus sign and would wrap "-1" to
    // the largest value. It also makes an end-pointer check needless, leaving only overflow to
    // errno.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}


bool RunnerCommand::advancesTime() const {
    // Goes by kind alone, not by amount, so "frames 0" and "wait 0" answer true as well.
    return !queued && kind != Kind::Prefs && kind != Kind::Dump && kind != Kind::Screen;
}

// An empty or comment-only text gives a script with no commands, not a failure. `error` is written
// only on failure.
std::optional<RunnerScript> parseRunnerScript(const std::string& text, std::string& error) {
    RunnerScript script;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        // Counted before blank lines are skipped, so that reported numbers match the file.
        ++lineNo;
        std::string line = trim(withoutComment(raw));
        if (line.empty()) continue;
        auto space = line.find_first_of(" \t");
        std::string verb = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
        bool queued = verb == "queue";
        // Unwraps the inner command: "queue press 10 20" goes on as verb "press" with rest "10
        // 20", and later messages quote that inner line. A nested "queue queue ..." fails as an
        // unknown command, because queue itself has no row in the table.
        if (queued) {
            if (rest.empty()) return fail("expected \"queue CMD\": the CMD is missing");
            line = rest;
            space = line.find_first_of(" \t");
            verb = line.substr(0, space);
            rest = space == std::string::npos ? "" : trim(line.substr(space));
        }
        auto shape = kShapes.find(verb);
        if (shape == kShapes.end()) return fail("unknown command \"" + verb + "\"");
        if (queued && !queueable(shape->second.kind))
            return fail("queue takes press, move, release, keydown, keyup, scroll, pause, resume, quit or a touch command, found \"" + verb + "\"");
        RunnerCommand cmd;
        cmd.kind = shape->second.kind;
        cmd.line = lineNo;
        cmd.queued = queued;
        const std::string usage = std::string("expected \"") + shape->second.usage + "\"";
        auto args = words(rest);
        if (shape->second.numbers >= 0) {
            // The count must match exactly, so "pause now" is refused just like "tap 10".
            if (static_cast<int>(args.size()) != shape->second.numbers) return fail(usage + ", found \"" + line + "\"");
            for (auto& a : args) {
                double v = 0;
                if (!parseNumber(a, v)) return fail(usage + ": \"" + a + "\" is not a number");
                cmd.numbers.push_back(v);
            }
            if (cmd.kind == Kind::Frames) {
                long long n = 0;
                // Read again from the text, because the loop above also lets "2.5" and "1e3"
                // through as numbers.
                if (!parseInteger(args[0], n) || n < 0) return fail("expected a whole number of frames, found \"" + args[0] + "\"");
                if (n > kMaxScriptFrames)
                    return fail("a frame count is at most " + std::to_string(kMaxScriptFrames) +
                                ", found \"" + args[0] + "\"");
                cmd.intValue = n;
            }
            // Index of the duration among the numbers, or -1 if there is none. Only that one is
            // range-checked, so pinch may keep a negative D.
            int durationAt = cmd.kind == Kind::Wait    ? 0
                             : cmd.kind == Kind::Drag  ? 4
                             : cmd.kind == Kind::Pinch ? 5
                                                       : -1;
            if (durationAt >= 0)
                if (auto problem = durationProblem(cmd.numbers[durationAt]); !problem.empty())
                    return fail(problem);
            if (cmd.kind == Kind::TouchDown || cmd.kind == Kind::TouchMove || cmd.kind == Kind::TouchUp) {
                long long id = 0;
                if (!parseInteger(args[0], id) || id < 0 || id > kMaxTouchId)
                    return fail("a touch ID is a whole number from 0 to " + std::to_string(kMaxTouchId) + ", found \"" + args[0] + "\"");
                // The ID also stays in numbers[0], which leaves X and Y at indexes 1 and 2.
                cmd.intValue = id;
            }
            if (cmd.kind == Kind::Screen) {
                // Only checks the sides; the values stay in `numbers`, where a double holds whole
                // numbers of this size exactly.
                for (auto& a : args) {
                    long long side = 0;
                    if (!parseInteger(a, side) || side < 1 || side > kMaxScreenSide)
                        return fail("a screen side is a whole number of pixels from 1 to " + std::to_string(kMaxScreenSide) + ", found \"" + a + "\"");
                }
            }
            script.commands.push_back(std::move(cmd));
            continue;
        }
        switch (cmd.kind) {
        case Kind::TapObject:
        case Kind::Click:
            if (rest.empty()) return fail(usage + ": the NAME is missing");
            // The whole rest of the line is taken, so a name may contain blanks.
            cmd.text = rest;
            break;
        case Kind::Hold: {
            // The name may contain blanks, so the split is at the last one: "hold Left Door 1.5"
            // gives "Left Door" and "1.5". As `rest` is already trimmed, neither part can be
            // empty.
            auto lastSpace = rest.find_last_of(" \t");
            if (lastSpace == std::string::npos) return fail(usage + ", found \"" + line + "\"");
            double s = 0;
            std::string secs = rest.substr(lastSpace + 1);
            if (!parseNumber(secs, s) || s < 0) return fail(usage + ": \"" + secs + "\" is not a duration");
            if (auto problem = durationProblem(s); !problem.empty()) return fail(problem);
            cmd.text = trim(rest.substr(0, lastSpace));
            cmd.numbers.push_back(s);
            break;
        }
        case Kind::Key:
        case Kind::KeyDown:
        case Kind::KeyUp: {
            std::size_t want = cmd.kind == Kind::Key ? 2 : 1;
            if (args.size() != want) return fail(usage + ", found \"" + line + "\"");
            // The key is only validated here; the command carries its name, not the Key value.
            if (!keyFromName(args[0])) return fail("unknown key \"" + args[0] + "\" (a letter, a digit, Up, Down, Left, Right, Escape or Space)");
            cmd.text = args[0];
            if (cmd.kind == Kind::Key) {
                double s = 0;
                if (!parseNumber(args[1], s) || s < 0) return fail(usage + ": \"" + args[1] + "\" is not a duration");
                if (auto problem = durationProblem(s); !problem.empty()) return fail(problem);
                cmd.numbers.push_back(s);
            }
            break;
        }
        case Kind::Prefs: {
            if (args.size() != 2) return fail(usage + ", found \"" + line + "\"");
            long long v = 0;
            // Parsed as long long first, so that a value outside the int range is reported instead
            // of being cut down.
            if (!parseInteger(args[1], v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                return fail("expected a 32-bit integer VALUE, found \"" + args[1] + "\"");
            cmd.text = args[0];
            cmd.intValue = v;
            break;
        }
        case Kind::Dump:
            // May be empty, which is the form without a FILE; a file name may contain blanks.
            cmd.text = rest;
            break;
        case Kind::Frame: {
            if (args.size() > 1) return fail(usage + ", found \"" + line + "\"");
            // Leaving `numbers` empty is what marks a frame without a DT of its own.
            if (args.empty()) break;
            double dt = 0;
            if (!parseNumber(args[0], dt) || !(dt > 0 && dt <= kMaxFrameSeconds))
                return fail("a frame's DT is seconds above 0 and at most 1, found \"" + args[0] + "\"");
            cmd.numbers.push_back(dt);
            break;
        }
        // Kinds with a count of 0 or more have already continued the loop above. A new kind given
        // -1 in the table needs its own case, or its arguments are dropped without an error.
        default: break;
        }
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

}  // namespace engine
