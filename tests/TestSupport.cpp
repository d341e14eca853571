/*
 * Provides helpers shared by the tests. They read and write Image pixels as 32-bit words, with red
 * in the top byte and alpha in the low byte. They make a temporary directory removed with its
 * files, read and write whole files, and run a child process with captured output, an optional
 * SIGTERM and a hard deadline. They also split "name:value" words and compare drawings. The file
 * replaces the global operator new so each thread counts its allocations.
 */
#include "TestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <iterator>
#include <new>
#include <thread>

Uint32 PixelAt(const Image& image, int x, int y) {
    // Rows are found through the surface pitch in bytes, which can exceed width × 4 when rows are
    // padded.
    const auto* row = static_cast<const Uint8*>(image.surface->pixels) + y * image.surface->pitch;
    return reinterpret_cast<const Uint32*>(row)[x];
}

Rgb RgbAt(const Image& image, int x, int y) {
    const Uint32 p = PixelAt(image, x, y);
    // The low byte is alpha and is dropped: 0x11223344 gives r 0x11, g 0x22, b 0x33.
    return Rgb{int(p >> 24), int((p >> 16) & 0xff), int((p >> 8) & 0xff)};
}

void SetPixel(Image& image, int x, int y, Rgb c, int alpha) {
    auto* row = static_cast<Uint8*>(image.surface->pixels) + y * image.surface->pitch;
    reinterpret_cast<Uint32*>(row)[x] =
        (Uint32(c.r) << 24) | (Uint32(c.g) << 16) | (Uint32(c.b) << 8) | Uint32(alpha);
}

void Fill(Image& image, Rgb c, int alpha) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) SetPixel(image, x, y, c, alpha);
}

Image Filled(int w, int h, Rgb c, int alpha) {
    Image image(w, h);
    Fill(image, c, alpha);
    return image;
}

std::vector<int> PaintedColumns(const Image& image, int y) {
    std::vector<int> columns;
    for (int x = 0; x < image.Width(); ++x)
        if ((PixelAt(image, x, y) & 0xff) == 0xff) columns.push_back(x);
    return columns;
}

TempDir::TempDir() {
    char pattern[] = "/tmp/polyevolve-test-XXXXXX";
    // mkdtemp replaces the X's in place and returns the same buffer, which is copied into path.
    path = mkdtemp(pattern);
}

TempDir::~TempDir() {
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string full = path + "/" + name;
            // Permissions are restored first so entries a test made read-only can still be
            // removed.
            chmod(full.c_str(), 0700);
            // unlink fails on a directory, which sends it down the branch that empties and removes
            // it.
            if (unlink(full.c_str()) != 0) {
                // A sub-folder the test made read-only: empty it one level deep.
                if (DIR* sub = opendir(full.c_str())) {
                    while (dirent* e = readdir(sub)) {
                        const std::string n = e->d_name;
                        if (n != "." && n != "..") unlink((full + "/" + n).c_str());
                    }
                    closedir(sub);
                }
                // The sub-folder can be removed only after its files are unlinked; anything nested
                // deeper is left.
                rmdir(full.c_str());
            }
        }
        closedir(dir);
    }
    // The directory itself goes last, once it is empty.
    rmdir(path.c_str());
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator reads raw bytes, whitespace included; a file that does not open gives an
    // empty vector.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

namespace {
// The child wrote through a duplicate of this descriptor and shares its offset, so the descriptor
// is rewound before reading.
std::string Slurp(int fd) {
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
    return text;
}
}  // namespace

// Output goes to unlinked temporary files rather than pipes, so a chatty child never blocks on a
// full pipe while the parent only polls.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         int seconds, int terminateAfterMs) {
    ProcessResult result;
    char outName[] = "/tmp/polyevolve-out-XXXXXX";
    char errName[] = "/tmp/polyevolve-err-XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    // The names are removed at once; the files live on until both descriptors are closed.
    unlink(outName);
    unlink(errName);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        // putenv keeps the pointer rather than copying; the strings stay valid because the child
        // execs or exits without returning.
        for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does no PATH search, so argv[0] must be a path; 127 reports that the exec failed.
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    const auto begun = std::chrono::steady_clock::now();
    const auto deadline = begun + std::chrono::seconds(seconds);
    bool terminated = false;
    // Polls every 10 ms with WNOHANG so the SIGTERM time and the deadline can be checked between
    // looks.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (!terminated && terminateAfterMs >= 0 &&
            now > begun + std::chrono::milliseconds(terminateAfterMs)) {
            kill(pid, SIGTERM);
            terminated = true;
        }
        if (now > deadline) {
            kill(pid, SIGKILL);
            // The blocking wait reaps the killed child and fills in status.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child killed by a signal reports 128 plus its number; SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = Slurp(outFd);
    result.err = Slurp(errFd);
    close(outFd);
    close(errFd);
    return result;
}

#include "genome/DnaDrawing.h"
std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        const auto colon = word.find(':');
        // Only the first colon splits, so "t:1:2" maps t to "1:2"; words without a colon are
        // skipped, and a repeated name keeps its last value.
        if (colon != std::string::npos) fields[word.substr(0, colon)] = word.substr(colon + 1);
    }
    return fields;
}

bool SamePolygon(const DnaPolygon& a, const DnaPolygon& b) {
    // Points are compared in order, so the same vertices in another order or starting point count
    // as different.
    if (a.color != b.color || a.points.size() != b.points.size()) return false;
    auto q = b.points.begin();
    for (const DnaPoint& p : a.points) {
        if (p.x != q->x || p.y != q->y) return false;
        ++q;
    }
    return true;
}

bool SameDrawing(const DnaDrawing& a, const DnaDrawing& b) {
    if (a.polygons.size() != b.polygons.size()) return false;
    auto q = b.polygons.begin();
    for (const DnaPolygon& p : a.polygons) {
        if (!SamePolygon(p, *q)) return false;
        ++q;
    }
    return true;
}

DnaPolygon MakePolygon(const std::vector<std::pair<short, short>>& vertices, unsigned color) {
    DnaPolygon polygon;
    // The list is cleared first so the polygon has exactly the vertices given, whatever the
    // default constructor put there.
    polygon.points.clear();
    for (const auto& v : vertices) polygon.points.emplace_back(v.first, v.second);
    polygon.color = color;
    return polygon;
}

// The test program's own operator new, which counts, so that tests can show where the heap is
// not touched.
namespace {
// Each thread has its own counter, so a test sees only its own thread's allocations.
thread_local std::uint64_t allocations = 0;
}  // namespace

std::uint64_t AllocationsOnThisThread() { return allocations; }

void* operator new(std::size_t size) {
    ++allocations;
    // A size of 0 asks for 1 byte so a successful call never returns null.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t align) {
    ++allocations;
    const std::size_t a = std::size_t(align);
    // aligned_alloc wants a size that is a multiple of the alignment: size 10 with alignment 64
    // becomes 64.
    if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

// Every delete form calls free, which releases memory from both malloc and aligned_alloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
