/*
 * Parses text through nlohmann's event interface, so that extra rules can be checked while the
 * tree is being built. parseStrictJson feeds the events to a StrictSax, which updates its stack of
 * open containers and then passes each accepted event to the library's DOM builder. A handler that
 * returns false stops the parse, and by then error_ holds the place and the reason.
 */
#include "engine/scene/SceneJson.h"

#include <set>
#include <vector>

namespace engine {

namespace {

using json = nlohmann::json;

// Builds the document as nlohmann's own DOM parser does, watching keys, depth and the JSON
// path on the way.
class StrictSax {
public:
    // With false the DOM builder does not throw on bad input; the fault is reported through error_
    // instead.
    StrictSax(json& out, JsonTextError& error) : dom_(out, false), error_(error) {}

    bool null() { return value() && dom_.null(); }
    bool boolean(bool v) { return value() && dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return value() && dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) {
        return value() && dom_.number_float(v, s);
    }
    bool string(json::string_t& v) { return value() && dom_.string(v); }
    bool binary(json::binary_t& v) { return value() && dom_.binary(v); }
    bool start_object(std::size_t n) { return open(true) && dom_.start_object(n); }
    bool end_object() {
        levels_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return open(false) && dom_.start_array(n); }
    bool end_array() {
        levels_.pop_back();
        return dom_.end_array();
    }
    bool key(json::string_t& k) {
        Level& top = levels_.back();
        // Stored before the duplicate test, so that path() ends in the repeated key: a second
        // "tag" in the third object gives $.objects[2].tag.
        top.key = k;
        if (!top.keys.insert(k).second) {
            error_.jsonPath = path();
            error_.message = "expected each key once in an object, found \"" + k + "\" again";
            return false;
        }
        return dom_.key(k);
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        error_.syntax = true;
        error_.byte = position;
        error_.jsonPath = "$";
        error_.message = e.what();
        return dom_.parse_error(position, token, e);
    }

private:
    // One open container. index starts at -1 because value() raises it before each element, which
    // makes the first one 0.
    struct Level {
        bool object = false;
        std::set<std::string> keys;
        std::string key;
        long long index = -1;
    };

    // A value starts: in an array it takes the next index.
    bool value() {
        if (!levels_.empty() && !levels_.back().object) ++levels_.back().index;
        return true;
    }
    bool open(bool object) {
        // Counts the new container in its parent array before the depth test, so the error path
        // names the container that went too deep. With 256 open, the 257th is refused.
        value();
        if (levels_.size() >= kMaxJsonDepth) {
            error_.jsonPath = path();
            error_.message =
                "expected JSON nested at most " + std::to_string(kMaxJsonDepth) + " deep, found deeper";
            return false;
        }
        levels_.push_back({object, {}, {}, -1});
        return true;
    }
    std::string path() const {
        std::string p = "$";
        for (const Level& l : levels_) p += l.object ? "." + l.key : "[" + std::to_string(l.index) + "]";
        return p;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    JsonTextError& error_;
    std::vector<Level> levels_;
};

}  // namespace

std::optional<nlohmann::json> parseStrictJson(const std::string& text, JsonTextError& error) {
    json doc;
    error = {};
    StrictSax sax(doc, error);
    bool ok = json::sax_parse(text, &sax, json::input_format_t::json, false);
    // After a refusal doc is only half built, so it is dropped here.
    if (!ok || !error.message.empty()) return std::nullopt;
    return doc;
}

}  // namespace engine
