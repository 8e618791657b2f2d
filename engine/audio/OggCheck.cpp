/*
 * Walks an Ogg file page by page, checking bounds, checksum, serial and sequence, while the
 * segment tables rebuild the first three packets. Only when the pages are used up are those
 * packets checked as the Vorbis headers. Lengths are compared with the bytes left before they are
 * used to step on. The first failure ends the check with its reason in `why`, and the summary may
 * then be partly filled.
 */
#include "engine/audio/OggCheck.h"

#include <array>
#include <cstring>

namespace engine::vorbis {

namespace {

// Builds the value byte by byte, so the result does not hang on the host's byte order or on
// alignment: 01 02 00 00 gives 513.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t le64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(le32(p)) | static_cast<std::uint64_t>(le32(p + 4)) << 32;
}

const std::array<std::uint32_t, 256>& crcTable() {
    // Built once, on first use, which C++ guards against concurrent callers. Entry i is what byte
    // i leaves after eight shifts, top bit first: for i = 1 the bit reaches the top after seven
    // shifts, and the eighth leaves the polynomial itself.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

constexpr std::size_t kPageHeader = 27;
// The three header packets are small; a setup header of megabytes is no sound of ours.
constexpr std::size_t kMaxHeaderPacket = 1u << 20;

// Checks the comment header: a vendor string and a list of comments, each length inside
// the packet, then the framing bit.
bool checkComments(const std::vector<std::uint8_t>& p, std::string& why) {
    // Skips the type byte and the six letters of "vorbis"; the caller has checked both, and that
    // the packet holds at least 7 bytes.
    std::size_t at = 7;
    auto take = [&](std::uint64_t n) {
        // `at` never passes p.size(), so the subtraction cannot wrap, whereas adding n to `at`
        // could overflow where std::size_t is 32 bits.
        if (n > p.size() - at) return false;
        at += static_cast<std::size_t>(n);
        return true;
    };
    // The comma operator stores the reason and then returns false; the failures below use the same
    // form.
    if (p.size() < at + 4) return why = "the comment header is cut short", false;
    const std::uint32_t vendor = le32(&p[at]);
    at += 4;
    if (!take(vendor)) return why = "the comment header's vendor text runs past its packet", false;
    if (p.size() < at + 4) return why = "the comment header is cut short", false;
    const std::uint32_t count = le32(&p[at]);
    at += 4;
    // A comment takes at least its four length bytes, so the bytes left bound the count: 40 bytes
    // allow 10 comments at most, and a huge count is refused before the loop runs.
    if (count > (p.size() - at) / 4) return why = "the comment header counts more comments than it holds", false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (p.size() < at + 4) return why = "the comment header is cut short", false;
        const std::uint32_t length = le32(&p[at]);
        at += 4;
        if (!take(length)) return why = "comment " + std::to_string(i) + " runs past its packet", false;
    }
    if (at >= p.size() || (p[at] & 1) == 0) return why = "the comment header has no framing bit", false;
    return true;
}

}  // namespace

std::uint32_t oggCrc(const std::uint8_t* data, std::size_t size) { return oggCrcUpdate(0, data, size); }

// The top byte of the running value, combined with the data byte, picks the table entry. Nothing
// is inverted at the start or end, so feeding a page in pieces gives the same value as one pass
// over it.
std::uint32_t oggCrcUpdate(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
    const auto& table = crcTable();
    for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

bool checkOggVorbis(const std::vector<std::uint8_t>& bytes, OggSummary& summary, std::string& why) {
    summary = {};
    // The last entry is the packet being filled, so the vector holds one more than the packets
    // finished: a size of 4 means three are whole.
    std::vector<std::vector<std::uint8_t>> headers(1);  // the first three packets, as they build
    bool firstPage = true;
    std::uint32_t serial = 0;
    std::uint32_t expectedSequence = 0;
    bool ended = false;
    std::size_t pos = 0;
    if (bytes.empty()) return why = "an empty file", false;
    while (pos < bytes.size()) {
        const std::string at = "the page at byte " + std::to_string(pos);
        if (ended) return why = "bytes after the stream's last page, at byte " + std::to_string(pos), false;
        if (bytes.size() - pos < kPageHeader) return why = at + " is cut short", false;
        if (std::memcmp(&bytes[pos], "OggS", 4) != 0) return why = at + " is no Ogg page", false;
        const std::uint8_t* h = &bytes[pos];
        if (h[4] != 0) return why = at + " has an unknown Ogg version", false;
        const std::uint8_t flags = h[5];
        const std::uint64_t granule = le64(h + 6);
        const std::uint32_t pageSerial = le32(h + 14);
        const std::uint32_t sequence = le32(h + 18);
        const std::size_t segments = h[26];
        // The segment table must lie inside the file before its lengths are added up.
        if (bytes.size() - pos - kPageHeader < segments) return why = at + " is cut short", false;
        std::size_t body = 0;
        // At most 255 segments of 255 bytes each, so the body is 65025 bytes at most and the page
        // size cannot overflow.
        for (std::size_t s = 0; s < segments; ++s) body += h[kPageHeader + s];
        const std::size_t pageSize = kPageHeader + segments + body;
        if (bytes.size() - pos < pageSize) return why = at + " is cut short", false;
        // The checksum covers the page with its own field read as zero.
        const std::uint8_t zero[4] = {0, 0, 0, 0};
        std::uint32_t crc = oggCrcUpdate(0, h, 22);
        crc = oggCrcUpdate(crc, zero, 4);
        crc = oggCrcUpdate(crc, h + 26, pageSize - 26);
        if (crc != le32(h + 22)) return why = at + " fails its checksum", false;
        if (firstPage) {
            // Flag 0x02 marks the start of a stream: the first page must carry it and sets the
            // serial number, and later pages must lack it and repeat that serial.
            if ((flags & 0x02) == 0) return why = "the first page does not begin a stream", false;
            serial = pageSerial;
        } else if ((flags & 0x02) != 0 || pageSerial != serial) {
            return why = at + " begins another stream (one stream a file)", false;
        }
        if (sequence != expectedSequence) return why = at + " is out of order", false;
        ++expectedSequence;
        if (firstPage && (flags & 0x01) != 0) return why = "the first page continues a packet", false;
        // The header packets, gathered from the segments; a segment shorter than 255 bytes
        // ends its packet.
        std::size_t offset = pos + kPageHeader + segments;
        // A page that ends on a 255-byte segment leaves its packet open, and the next page goes on
        // filling it. Lengths 255, 255, 10 make one packet of 520 bytes; a packet of exactly 255
        // needs a 0 after it. The loop stops once the third packet closes, so sound data is not
        // copied.
        for (std::size_t s = 0; s < segments && headers.size() <= 3; ++s) {
            const std::size_t length = h[kPageHeader + s];
            auto& packet = headers.back();
            if (packet.size() + length > kMaxHeaderPacket) return why = "a header packet is far too large", false;
            packet.insert(packet.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                          bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
            offset += length;
            if (length < 255) headers.emplace_back();
        }
        // A granule position of all ones means that no packet ends on the page, so the earlier
        // value is kept.
        if (granule != ~std::uint64_t{0}) summary.lastGranule = granule;
        ended = (flags & 0x04) != 0;
        firstPage = false;
        pos += pageSize;
    }
    if (headers.size() < 4) return why = "the stream ends inside its headers", false;
    const auto& id = headers[0];
    // The exact size makes the fixed offsets read below, up to id[29], valid.
    if (id.size() != 30 || id[0] != 1 || std::memcmp(&id[1], "vorbis", 6) != 0)
        return why = "the first packet is no Vorbis identification header", false;
    if (le32(&id[7]) != 0) return why = "an unknown Vorbis version", false;
    summary.channels = id[11];
    const std::uint32_t rate = le32(&id[12]);
    if (summary.channels < 1 || summary.channels > 2 || rate < 8000 || rate > 192000)
        return why = "an unusual stream (" + std::to_string(summary.channels) + " channels at " +
                     std::to_string(rate) + " Hz)",
               false;
    summary.sampleRate = static_cast<int>(rate);
    // Each half of the byte is a power of two: 0xb8 gives small 8 and large 11, blocks of 256 and
    // 2048 samples.
    const int small = id[28] & 0x0f, large = id[28] >> 4;
    if (small < 6 || small > 13 || large < small || large > 13 || (id[29] & 1) == 0)
        return why = "the identification header has bad block sizes", false;
    const auto& comments = headers[1];
    if (comments.size() < 7 || comments[0] != 3 || std::memcmp(&comments[1], "vorbis", 6) != 0)
        return why = "the second packet is no Vorbis comment header", false;
    if (!checkComments(comments, why)) return false;
    const auto& setup = headers[2];
    if (setup.size() < 7 || setup[0] != 5 || std::memcmp(&setup[1], "vorbis", 6) != 0)
        return why = "the third packet is no Vorbis setup header", false;
    if (!ended) return why = "the stream has no last page (the file is cut short)", false;
    // decode() works out its reservation and its frame limit from this number, so it is bounded
    // here.
    if (summary.lastGranule > kMaxSoundFrames)
        return why = "longer than " + std::to_string(kMaxSoundFrames) + " sample frames (" +
                     std::to_string(summary.lastGranule) + " by its last page)",
               false;
    return true;
}

}  // namespace engine::vorbis
