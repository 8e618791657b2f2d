/*
 * Walks the bytes of a TrueType font and accepts it only if the offsets and counts it follows stay
 * inside their tables. checkTrueType() clears the summary and hands over to Checker::run(), which
 * reads the table directory first, then the glyph count, then the glyph locations, because the
 * outline checks depend on both. The character map follows, and kern and GPOS are checked only if
 * present. Reads go through Span, whose readers do no bounds test themselves, so a has() call has
 * to come before them. The first failed test ends the run, and false is passed straight up.
 */
#include "engine/render/FontCheck.h"

#include <cstring>
#include <map>

namespace engine {

namespace {

// Bounds the recursion of glyph(): depths 0 to 8 are taken, and a call at depth 9 is refused
// before it touches the outline.
constexpr int kMaxNesting = 8;
// A total of exactly 65536 still passes. One simple glyph can reach that alone, since its last
// point index is a 16-bit number.
constexpr long long kMaxPoints = 65536;

// A range of the file, and readers that refuse to go past it.
struct Span {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    // Comparing with size - offset avoids adding two numbers from the file, which could wrap; the
    // first test keeps the subtraction from wrapping. With size 10, has(8, 4) fails because 4 > 2,
    // while has(10, 0) passes: an empty range at the very end is inside.
    bool has(std::size_t offset, std::size_t length) const { return offset <= size && length <= size - offset; }
    // Font numbers are big-endian: the bytes 01 02 give 258. The caller must already have asked
    // has(at, 2).
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]); }
    std::int16_t s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(u16(at)) << 16 | u16(at + 2);
    }
    // The rest of this span from `offset` on. The offset must not exceed size, or the new size
    // would wrap to a huge number, so callers test it with has() first.
    Span sub(std::size_t offset) const { return {data + offset, size - offset}; }
};

// Holds the state of one check. It keeps a pointer into the caller's bytes and a reference to the
// caller's string, so both must outlive it.
class Checker {
public:
    Checker(const std::vector<std::uint8_t>& bytes, std::string& why) : file_{bytes.data(), bytes.size()}, why_(why) {}

    // The order matters: numGlyphs_ sizes the hmtx and loca tests, and locations() must fill
    // starts_ before glyph() reads it.
    bool run(FontSummary& summary) {
        if (!directory()) return false;
        Span head, hhea, maxp, hmtx, cmap, loca, glyf;
        // The minimum sizes cover the fixed fields read directly below and in characterMap(): the
        // hhea count at 34, for example, ends at byte 36. An empty glyf table is allowed, as all
        // glyphs may be blank.
        if (!table("head", 54, head) || !table("hhea", 36, hhea) || !table("maxp", 6, maxp) ||
            !table("hmtx", 4, hmtx) || !table("cmap", 4, cmap) || !table("loca", 2, loca) || !table("glyf", 0, glyf))
            return false;
        const int unitsPerEm = head.u16(18);
        if (unitsPerEm < 16 || unitsPerEm > 16384) return fail("the head table's units per em are out of range");
        const int locFormat = head.s16(50);
        if (locFormat != 0 && locFormat != 1) return fail("the head table names an unknown glyph location format");
        numGlyphs_ = maxp.u16(4);
        if (numGlyphs_ < 1) return fail("the font has no glyphs");
        const std::size_t longMetrics = hhea.u16(34);
        if (longMetrics < 1 || longMetrics > numGlyphs_) return fail("the hhea table's metric count is out of range");
        // A long metric takes 4 bytes and each remaining glyph 2: with 10 glyphs and 3 long
        // metrics, 12 + 14 = 26 bytes. The range test above keeps the subtraction from going below
        // zero.
        if (!hmtx.has(0, 4 * longMetrics + 2 * (numGlyphs_ - longMetrics)))
            return fail("the hmtx table is too short for its glyphs");
        if (!locations(loca, glyf, locFormat)) return false;
        points_.assign(numGlyphs_, -1);
        visiting_.assign(numGlyphs_, false);
        // Glyphs already reached as parts of an earlier composite return at once, so their
        // outlines are not walked again.
        for (std::size_t g = 0; g < numGlyphs_; ++g)
            if (!glyph(glyf, g, 0)) return false;
        if (!characterMap(cmap)) return false;
        Span kern, gpos;
        // These two tables are optional, so find() is used instead of table(), which would report
        // a missing one as an error.
        if (find("kern", kern) && !kerning(kern)) return false;
        if (find("GPOS", gpos) && !positioning(gpos)) return false;
        summary.numGlyphs = static_cast<int>(numGlyphs_);
        return true;
    }

private:
    // Returns false so that a test can store its reason and leave in one statement.
    bool fail(const std::string& why) {
        why_ = why;
        return false;
    }

    bool directory() {
        if (!file_.has(0, 12)) return fail("too short for a font");
        const std::uint32_t version = file_.u32(0);
        // Compared as raw bytes, since this version is a four-letter tag rather than a number. The
        // 12-byte test above covers the read.
        if (version != 0x00010000u && std::memcmp(file_.data, "true", 4) != 0)
            return fail("not a TrueType font (no TrueType outlines)");
        const std::size_t count = file_.u16(4);
        // A 12-byte header is followed by 16-byte records, each with the tag at 0, the offset at 8
        // and the length at 12. With 10 tables the directory ends at byte 172, the lowest offset a
        // table may have.
        if (!file_.has(12, 16 * count)) return fail("the table directory runs past the end of the file");
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = 12 + 16 * i;
            const std::string tag(reinterpret_cast<const char*>(file_.data + record), 4);
            const std::uint32_t offset = file_.u32(record + 8), length = file_.u32(record + 12);
            if (!file_.has(offset, length))
                return fail("the " + tag + " table lies past the end of the file");
            if (offset < 12 + 16 * count) return fail("the " + tag + " table overlaps the table directory");
            tables_.emplace(tag, Span{file_.data + offset, length});  // the first of a tag, as it is read
        }
        return true;
    }

    bool find(const char* tag, Span& out) const {
        auto it = tables_.find(tag);
        if (it == tables_.end()) return false;
        out = it->second;
        return true;
    }

    bool table(const char* tag, std::size_t minSize, Span& out) {
        if (!find(tag, out)) return fail(std::string("the font has no ") + tag + " table");
        if (out.size < minSize) return fail(std::string("the ") + tag + " table is too short");
        return true;
    }

    // Fills starts_ with byte offsets into glyf. There is one entry more than there are glyphs,
    // because a glyph ends where the next one starts.
    bool locations(const Span& loca, const Span& glyf, int format) {
        const std::size_t entry = format == 0 ? 2 : 4;
        if (!loca.has(0, entry * (numGlyphs_ + 1))) return fail("the loca table is too short for its glyphs");
        starts_.resize(numGlyphs_ + 1);
        for (std::size_t g = 0; g <= numGlyphs_; ++g) {
            // The short format stores half the offset, so a stored 50 means byte 100.
            starts_[g] = format == 0 ? std::size_t{loca.u16(2 * g)} * 2 : loca.u32(4 * g);
            // An offset equal to the table's size is allowed: it is the end of the last glyph.
            // Together with the rising order tested next, this keeps end - begin in glyph() from
            // wrapping.
            if (starts_[g] > glyf.size) return fail("glyph " + std::to_string(g) + " lies past the glyf table");
            if (g > 0 && starts_[g] < starts_[g - 1])
                return fail("the loca table's glyph " + std::to_string(g) + " starts before the one before it");
        }
        return true;
    }

    // A glyph's outline: a simple one's points, flags and coordinates inside its own bytes;
    // a composite's parts, each a glyph of the font, nested a few deep at most and never in a
    // loop, and with a bounded number of points in all (the rasteriser expands every part).
    bool glyph(const Span& glyf, std::size_t g, int depth) {
        const std::string name = "glyph " + std::to_string(g);
        if (depth > kMaxNesting) return fail(name + " nests its parts too deep (or in a loop)");
        // Besides saving time, this keeps shared parts from being walked again for each composite
        // that uses them.
        if (points_[g] >= 0) return true;  // checked already
        const std::size_t begin = starts_[g], end = starts_[g + 1];
        // Zero marks the glyph as checked with no points, which is the right result for both early
        // returns below.
        points_[g] = 0;
        if (begin == end) return true;  // no outline (a space)
        const Span s{glyf.data + begin, end - begin};
        if (!s.has(0, 10)) return fail(name + " is too short for its header");
        const int contours = s.s16(0);
        if (contours == 0) return true;
        if (contours < 0) {
            // Back to unchecked while the parts are walked, so that a part leading back here is
            // seen as unfinished by the loop test.
            points_[g] = -1;
            long long total = 0;
            std::size_t at = 10;
            for (;;) {
                if (!s.has(at, 4)) return fail(name + "'s parts run past its end");
                const std::uint16_t flags = s.u16(at);
                const std::size_t part = s.u16(at + 2);
                if ((flags & 2) == 0) return fail(name + " places a part by matching points, which is not read");
                // Skips the flags and part index (4 bytes) and the two offsets, which are words if
                // bit 1 is set and bytes otherwise. The next lines skip the scale: one value,
                // separate x and y, or a 2 by 2 matrix. Flags 0x23 move `at` from 10 to 18.
                at += 4 + ((flags & 1) ? 4 : 2);
                if (flags & 8) at += 2;
                else if (flags & 0x40) at += 4;
                else if (flags & 0x80) at += 8;
                if (!s.has(0, at)) return fail(name + "'s parts run past its end");
                if (part >= numGlyphs_) return fail(name + " names a part that is no glyph of the font");
                // A glyph naming itself needs its own test, as its visiting_ mark is set only
                // further down. For A made of B made of A, the mark on A is already set when B
                // names it.
                if (part == g || (points_[part] < 0 && visiting_[part]))
                    return fail(name + " is made of itself (its parts nest in a loop)");
                visiting_[g] = true;
                const bool ok = glyph(glyf, part, depth + 1);
                visiting_[g] = false;
                if (!ok) return false;
                // The call above succeeded, so the part's count is final and not -1. A part used
                // twice is counted twice, as it is expanded twice.
                total += points_[part];
                if (total > kMaxPoints) return fail(name + " has too many points in all its parts");
                // Bit 0x20 says that another part follows.
                if ((flags & 0x20) == 0) break;
            }
            points_[g] = total;
            return true;
        }
        const std::size_t n = static_cast<std::size_t>(contours);
        // Two bytes for each contour's last point index, then two for the length of the
        // instructions.
        if (!s.has(10, 2 * n + 2)) return fail(name + "'s contours run past its end");
        int previous = -1;
        for (std::size_t c = 0; c < n; ++c) {
            const int last = s.u16(10 + 2 * c);
            // Starting from -1 lets the first contour end at point 0. The ends must rise strictly,
            // so the last one gives the point count: ends 3 and 7 mean 8 points.
            if (last <= previous) return fail(name + "'s contour ends are out of order");
            previous = last;
        }
        const std::size_t points = static_cast<std::size_t>(previous) + 1;
        const std::size_t instructions = s.u16(10 + 2 * n);
        std::size_t at = 10 + 2 * n + 2 + instructions;
        if (!s.has(0, at)) return fail(name + "'s instructions run past its end");
        std::vector<std::uint8_t> flags;
        flags.reserve(points);
        while (flags.size() < points) {
            if (!s.has(at, 1)) return fail(name + "'s point flags run past its end");
            const std::uint8_t f = s.data[at++];
            std::size_t repeat = 1;
            // Bit 8 means the next byte holds the number of extra repeats: a 3 there gives four
            // equal flags. A run reaching past the last point is cut off.
            if (f & 8) {
                if (!s.has(at, 1)) return fail(name + "'s point flags run past its end");
                repeat += s.data[at++];
            }
            for (std::size_t r = 0; r < repeat && flags.size() < points; ++r) flags.push_back(f);
        }
        // All x coordinates come first, then all y. A short one takes 1 byte, an unset short bit
        // with the "same" bit takes none, and otherwise it takes 2. Flags 0x02, 0x10 and 0x00 need
        // 1 + 0 + 2 bytes for x and 2 + 2 + 2 for y.
        for (std::uint8_t f : flags) at += (f & 2) ? 1 : (f & 16) ? 0 : 2;
        for (std::uint8_t f : flags) at += (f & 4) ? 1 : (f & 32) ? 0 : 2;
        if (!s.has(0, at)) return fail(name + "'s coordinates run past its end");
        points_[g] = static_cast<long long>(points);
        return true;
    }

    // The character map subtables the rasteriser may pick (Unicode ones), each with every
    // array and offset inside the cmap table.
    bool characterMap(const Span& cmap) {
        const std::size_t count = cmap.u16(2);
        if (!cmap.has(4, 8 * count)) return fail("the cmap table's list runs past its end");
        bool unicode = false;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = 4 + 8 * i;
            const int platform = cmap.u16(record), encoding = cmap.u16(record + 2);
            const bool used = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
            if (!used) continue;
            unicode = true;
            const std::uint32_t offset = cmap.u32(record + 4);
            // Four bytes cover the format and the field after it, which mapping() reads before any
            // size test of its own.
            if (!cmap.has(offset, 4)) return fail("a cmap subtable lies past the cmap table");
            if (!mapping(cmap.sub(offset))) return false;
        }
        if (!unicode) return fail("the font has no Unicode character map");
        return true;
    }

    // Tests one subtable by its format. The span runs to the end of the cmap table, not to the end
    // of the subtable, so that is the limit the sizes are held to.
    bool mapping(const Span& m) {
        const int format = m.u16(0);
        switch (format) {
        case 0:
            if (!m.has(0, 6) || m.u16(2) < 6 || !m.has(0, m.u16(2))) return fail("a cmap subtable runs past its table");
            return true;
        case 6:
            if (!m.has(0, 10) || !m.has(10, 2 * std::size_t{m.u16(8)})) return fail("a cmap subtable runs past its table");
            return true;
        case 12:
        case 13: {
            if (!m.has(0, 16)) return fail("a cmap subtable runs past its table");
            const std::size_t groups = m.u32(12);
            // The group count is a 32-bit number, so it is compared with size / 12 first; 12 *
            // groups then cannot overflow even where size_t has 32 bits.
            if (groups > m.size / 12 || !m.has(16, 12 * groups)) return fail("a cmap subtable runs past its table");
            return true;
        }
        case 4: {
            if (!m.has(0, 14)) return fail("a cmap subtable runs past its table");
            const std::size_t segX2 = m.u16(6), segs = segX2 / 2;
            if (segs == 0 || segX2 % 2) return fail("a cmap subtable has no segments");
            // The binary search steps through these: they must be what the count makes them.
            std::size_t power = 1, log = 0;
            while (power * 2 <= segs) power *= 2, ++log;
            // For 39 segments the largest power of two is 32 and its log is 5, so the fields must
            // be 64, 5 and 78 - 64 = 14.
            if (m.u16(8) != 2 * power || m.u16(10) != log || m.u16(12) != segX2 - 2 * power)
                return fail("a cmap subtable's search fields do not match its segment count");
            // Four arrays of segX2 bytes follow the 14-byte header: last codes, first codes,
            // deltas and range offsets, with 2 spare bytes after the first array. That is why the
            // later arrays are counted from 16.
            if (!m.has(14, 4 * segX2 + 2)) return fail("a cmap subtable runs past its table");
            for (std::size_t i = 0; i < segs; ++i) {
                const std::size_t last = m.u16(14 + 2 * i), first = m.u16(16 + segX2 + 2 * i);
                const std::size_t rangeAt = 16 + 3 * segX2 + 2 * i;
                const std::size_t range = m.u16(rangeAt);
                // A zero range offset means the glyph comes from the delta alone, with no list to
                // test. Skipping reversed segments also keeps last - first from wrapping.
                if (range == 0 || first > last) continue;
                // The range offset counts from its own position in the table. A segment from 65 to
                // 90 needs 26 entries, or 52 bytes, from there.
                if (!m.has(rangeAt + range, 2 * (last - first + 1)))
                    return fail("a cmap subtable's glyph list runs past its table");
            }
            return true;
        }
        default: return fail("a cmap subtable of format " + std::to_string(format) + ", which is not read");
        }
    }

    bool kerning(const Span& kern) {
        if (!kern.has(0, 4) || kern.u16(2) < 1) return true;  // read as no kerning
        // The pairs start at byte 18 and take 6 bytes each, so 2 pairs need 30 bytes. Only the
        // first subtable is measured.
        if (!kern.has(0, 18) || !kern.has(18, 6 * std::size_t{kern.u16(10)}))
            return fail("the kern table runs past its end");
        return true;
    }

    // Sets `highest` to one more than the largest coverage index, which is the number of pair sets
    // the table calls for.
    bool coverage(const Span& c, std::size_t& highest) {
        if (!c.has(0, 4)) return fail("a GPOS coverage table runs past its end");
        const std::size_t count = c.u16(2);
        highest = 0;
        if (c.u16(0) == 1) {
            if (!c.has(4, 2 * count)) return fail("a GPOS coverage table runs past its end");
            highest = count;
        } else if (c.u16(0) == 2) {
            if (!c.has(4, 6 * count)) return fail("a GPOS coverage table runs past its end");
            for (std::size_t r = 0; r < count; ++r) {
                const std::size_t first = c.u16(4 + 6 * r), last = c.u16(6 + 6 * r), index = c.u16(8 + 6 * r);
                // A range from glyph 10 to 14 starting at index 3 covers indices 3 to 7, so it
                // gives 8. A reversed range covers nothing.
                if (last >= first) highest = std::max(highest, index + last - first + 1);
            }
        }
        return true;
    }

    // Format 1 holds a 2-byte class per glyph after 6 bytes, format 2 a 6-byte record per glyph
    // range after 4.
    bool classes(const Span& c) {
        if (!c.has(0, 2)) return fail("a GPOS class table runs past its end");
        if (c.u16(0) == 1 && !(c.has(0, 6) && c.has(6, 2 * std::size_t{c.u16(4)})))
            return fail("a GPOS class table runs past its end");
        if (c.u16(0) == 2 && !(c.has(0, 4) && c.has(4, 6 * std::size_t{c.u16(2)})))
            return fail("a GPOS class table runs past its end");
        return true;
    }

    // Pair kerning, the one kind of positioning read: every lookup's list and every pair
    // adjustment's coverage, pair sets and class tables inside the GPOS table.
    bool positioning(const Span& gpos) {
        if (!gpos.has(0, 10)) return fail("the GPOS table is too short");
        if (gpos.u16(0) != 1 || gpos.u16(2) != 0) return true;  // read as no kerning
        const std::size_t listAt = gpos.u16(8);
        if (!gpos.has(listAt, 2)) return fail("the GPOS lookup list lies past its table");
        const Span list = gpos.sub(listAt);
        const std::size_t lookups = list.u16(0);
        if (!list.has(2, 2 * lookups)) return fail("the GPOS lookup list runs past its table");
        for (std::size_t i = 0; i < lookups; ++i) {
            const std::size_t lookupAt = list.u16(2 + 2 * i);
            if (!list.has(lookupAt, 6)) return fail("a GPOS lookup lies past its table");
            const Span lookup = list.sub(lookupAt);
            const std::size_t subtables = lookup.u16(4);
            // Type 2 is pair adjustment; other lookups are passed over.
            if (lookup.u16(0) != 2) continue;
            if (!lookup.has(6, 2 * subtables)) return fail("a GPOS lookup runs past its table");
            for (std::size_t k = 0; k < subtables; ++k) {
                const std::size_t at = lookup.u16(6 + 2 * k);
                // 16 bytes hold the fixed fields of both pair formats, so the reads up to offset
                // 14 below need no further test.
                if (!lookup.has(at, 16)) return fail("a GPOS pair adjustment lies past its table");
                const Span pair = lookup.sub(at);
                std::size_t covered = 0;
                if (!pair.has(pair.u16(2), 0) || !coverage(pair.sub(pair.u16(2)), covered)) return false;
                // Only an x advance for the first glyph and nothing for the second is taken. The
                // entry sizes below rest on this: 4 bytes per listed pair, 2 per class pair.
                if (pair.u16(4) != 4 || pair.u16(6) != 0) continue;  // value formats not read
                if (pair.u16(0) == 1) {
                    const std::size_t sets = pair.u16(8);
                    // A covered glyph's index picks its pair set, so there must be at least as
                    // many sets as covered indices.
                    if (covered > sets || !pair.has(10, 2 * sets)) return fail("a GPOS pair set list runs past its table");
                    for (std::size_t p = 0; p < sets; ++p) {
                        const std::size_t setAt = pair.u16(10 + 2 * p);
                        if (!pair.has(setAt, 2) || !pair.has(setAt + 2, 4 * std::size_t{pair.u16(setAt)}))
                            return fail("a GPOS pair set runs past its table");
                    }
                } else if (pair.u16(0) == 2) {
                    if (!pair.has(pair.u16(8), 0) || !classes(pair.sub(pair.u16(8))) || !pair.has(pair.u16(10), 0) ||
                        !classes(pair.sub(pair.u16(10))))
                        return false;
                    // One 2-byte advance for each pair of classes: 3 first and 5 second classes
                    // need 30 bytes from offset 16. The size_t makes the whole product that wide,
                    // where int could overflow.
                    if (!pair.has(16, 2 * std::size_t{pair.u16(12)} * pair.u16(14)))
                        return fail("a GPOS class pair table runs past its table");
                }
            }
        }
        return true;
    }

    Span file_;
    std::string& why_;
    // The spans point into the file's bytes; nothing is copied.
    std::map<std::string, Span> tables_;
    std::size_t numGlyphs_ = 0;
    // numGlyphs_ + 1 offsets, so starts_[g + 1] exists for the last glyph too.
    std::vector<std::size_t> starts_;
    std::vector<long long> points_;  // a glyph's points with all its parts; -1 until checked
    std::vector<bool> visiting_;     // the composite glyphs being checked, for loops
};

}  // namespace

// The summary is cleared first, so after a failure its glyph count is 0 and not that of an earlier
// font.
bool checkTrueType(const std::vector<std::uint8_t>& bytes, FontSummary& summary, std::string& why) {
    summary = {};
    return Checker(bytes, why).run(summary);
}

}  // namespace engine
