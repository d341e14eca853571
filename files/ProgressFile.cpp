/*
 * Saves and reads progress files and inspects them without a full load. SaveProgress serializes
 * the test through SerialSaver inside WriteAtomically. LoadProgress, StoredError and
 * HoldsOtherKinds each open the path through OpenRegularFile, so anything that is not a regular
 * file is refused before a byte is read. LoadProgress restarts the test on every Damaged outcome,
 * so a half-read drawing never stays in it. StoredError and HoldsOtherKinds read only a fixed tail
 * or head with pread. CopyFileAtomically reads the whole source into memory before writing, so
 * `to` is replaced only by a complete copy.
 */
#include "files/ProgressFile.h"

#include "files/AtomicFile.h"
#include "evolve/GeneticTest.h"
#include "serial/Serializer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <new>
#include <stdexcept>

bool SaveProgress(GeneticTest& test, const std::string& path) {
    return WriteAtomically(path, [&test](FILE* file) {
        SerialSaver saver(file);
        saver & test;
        return saver.good();
    });
}

namespace {

// Opens a regular file for reading, or gives -1: a device, a folder or a FIFO is no progress
// file. Opened without blocking, so that a FIFO is refused instead of waiting for a writer.
int OpenRegularFile(const std::string& path, struct stat& info) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

LoadResult LoadProgress(GeneticTest& test, const std::string& path, std::string* note) {
    struct stat info;
    const int fd = OpenRegularFile(path, info);
    if (fd < 0) return LoadResult::Unopened;
    std::string reason;
    // An Unopened result returns above this, so `note` then keeps whatever the caller left in it.
    if (note) note->clear();
    // Every Damaged return goes through here, so the test is always restarted and `note` always
    // names the cause.
    const auto damaged = [&test, note](const std::string& what) {
        if (note) *note = what;
        test.Restart();
        return LoadResult::Damaged;
    };
    // The size is checked before stdio takes the descriptor, so the descriptor is still ours to
    // close.
    if (info.st_size > off_t(kMaxProgressFileSize)) {
        close(fd);
        return damaged("larger than any drawing the limits allow");
    }
    // The descriptor is already known to be a regular file, so it is put back to blocking before
    // the stream reads from it.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return LoadResult::Unopened;
    }
    try {
        SerialLoader loader(file);
        loader & test;
        if (!loader.good()) reason = "it ends early";
    } catch (const std::bad_alloc&) {
        // Counts that ask for more memory than there is: damage, like any other.
        reason = "its counts ask for more memory than there is";
    } catch (const std::runtime_error& e) {
        reason = e.what();  // a kind of shape, or a version, this build does not know
    }
    // The position after the load is the count of bytes consumed. For example, a 1 000 byte file
    // read up to 990 yields the note "10 bytes after its generation passed over", and the result
    // is still Loaded.
    const long end = std::ftell(file);
    std::fclose(file);
    if (!reason.empty()) return damaged(reason);
    if (end != long(info.st_size) && note)
        *note = std::to_string(info.st_size - end) + " bytes after its generation passed over";
    return LoadResult::Loaded;
}

// On false, `error` is left as the caller had it.
bool StoredError(const std::string& path, unsigned long long& error) {
    struct stat info;
    const int fd = OpenRegularFile(path, info);
    if (fd < 0) return false;
    unsigned char tail[GeneticTest::kTailBytes];
    // The tail is the last kTailBytes of the file, read at st_size - kTailBytes. Files shorter
    // than kSmallestFile are refused before that offset could go negative.
    const bool read = info.st_size >= GeneticTest::kSmallestFile &&
                      pread(fd, tail, sizeof tail, info.st_size - off_t(sizeof tail)) == ssize_t(sizeof tail);
    close(fd);
    if (read) error = GeneticTest::ErrorInTail(tail);
    return read;
}

bool HoldsOtherKinds(const std::string& path) {
    struct stat info;
    const int fd = OpenRegularFile(path, info);
    if (fd < 0) return false;
    unsigned char head[4] = {};
    const bool read = pread(fd, head, sizeof head, 0) == ssize_t(sizeof head);
    close(fd);
    // The bytes are assembled little-endian whatever the host's order. The mark only counts when
    // all four bytes were read.
    const unsigned mark = unsigned(head[0]) | unsigned(head[1]) << 8 | unsigned(head[2]) << 16 | unsigned(head[3]) << 24;
    return read && mark == DnaDrawing::kKindsMark;
}

bool CopyFileAtomically(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::string bytes;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
    // fread returning 0 stops the loop both at end of file and on an error; ferror tells the two
    // apart.
    const bool whole = !std::ferror(in);
    std::fclose(in);
    return whole && WriteAtomically(to, [&bytes](FILE* out) {
        return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    });
}
