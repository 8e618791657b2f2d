/*
 * Appends to, replaces and reads files made of newline-terminated lines, so that a write cut short
 * does not pass for a whole line. Appending first drops an unfinished last line and takes back its
 * own part if it fails. Replacing writes a temporary file and renames it over the old one. Reading
 * returns only finished lines and can report an unfinished tail. The two writers return false with
 * the system's reason in `why`.
 */
#include "engine/services/LineFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Writes all of `text` at the file's end; false when the system took only part of it.
bool writeAll(int fd, const char* data, std::size_t size) {
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped; a signal
    // before any byte was taken just means another try.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is set here for the callers' strerror().
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The length of the file's whole lines: its size, or less when its last line has no newline.
off_t wholeLinesLength(int fd, off_t size) {
    char buffer[4096];
    off_t end = size;
    while (end > 0) {
        // Reads backwards in blocks: a file of 5000 bytes is searched from 904 to 4999 first, then
        // from 0 to 903 if no newline was found.
        off_t start = end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
        ssize_t n = ::pread(fd, buffer, static_cast<std::size_t>(end - start), start);
        if (n <= 0) return size;  // unreadable: leave it as it is
        for (ssize_t i = n - 1; i >= 0; --i)
            if (buffer[i] == '\n') return start + i + 1;
        end = start;
    }
    // No newline anywhere: the whole content is one unfinished line.
    return 0;
}

}  // namespace

bool appendWholeLines(const std::filesystem::path& file, const std::string& lines, std::string& why) {
    if (lines.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    off_t size = st.st_size;
    if (size > 0) {
        // For a file holding "a\nbc", size is 4 and whole is 2, so "bc" is cut off and the new
        // lines start at 2.
        off_t whole = wholeLinesLength(fd, size);
        if (whole != size && ::ftruncate(fd, whole) == 0) size = whole;
    }
    // The file is not opened for appending and pread() leaves its offset alone, so the position
    // must be set to the end explicitly.
    bool ok = ::lseek(fd, size, SEEK_SET) == size && writeAll(fd, lines.data(), lines.size());
    if (!ok) {
        why = std::strerror(errno);
        // Whatever part went in is taken back: the next append starts on a line boundary.
        if (::ftruncate(fd, size) != 0) why += " (and the part written could not be taken back)";
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

bool replaceFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Made beside the target, so the rename stays within one folder; the system fills in the X's
    // to get an unused name.
    std::string temporary = file.string() + ".tmp-XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // mkostemp() creates the file for its owner only, hence the fchmod. The fsync comes before the
    // rename, so the final name does not point to content that has yet to reach the disk.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    if (!ok) why = std::strerror(errno);
    // Closed in any case, but a close error is reported only if nothing failed earlier, which
    // keeps the first reason in `why`.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && ::rename(temporary.c_str(), file.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The new file is already in place here, so failing to open or sync the folder does not turn
    // the result into a failure.
    int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);  // the rename itself made durable
        ::close(dir);
    }
    return true;
}

// A file that cannot be opened gives no lines and no torn tail, the same as an empty one.
std::vector<std::string> readWholeLines(const std::filesystem::path& file, bool* tornTail) {
    if (tornTail) *tornTail = false;
    std::string text;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;  // a folder, a read error: what was read is all there is
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
    }
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t nl; (nl = text.find('\n', begin)) != std::string::npos; begin = nl + 1)
        lines.push_back(text.substr(begin, nl - begin));
    // Text left after the last newline is flagged but not returned: "a\nb" gives just "a", with
    // tornTail true.
    if (begin < text.size() && tornTail) *tornTail = true;
    return lines;
}

}  // namespace engine
