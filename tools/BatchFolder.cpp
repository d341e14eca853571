/*
 * Runs many targets, each in a forked child process of its own, with at most `slots` children at a
 * time, and sums how they ended. RunFolder forks a child for each target. RunChild turns the
 * options into a single run with its own prefix in the folder, calls runOne and leaves with
 * `_exit`, so a child never returns into the loop. The parent blocks on any child, counts its exit
 * as done, stopped (ended by SIGINT or SIGTERM) or failed, and rewrites a FolderProgress line. A
 * caught stop signal is passed once to every running child, and no further target starts.
 */
#include "tools/BatchFolder.h"

#include "tools/BatchProgress.h"
#include "tools/BatchRun.h"

#include "evolve/Search.h"
#include "files/OutputFiles.h"
#include "image/PictureDecoder.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>

namespace {

// One line for the whole run on standard error: rewritten on a terminal, else at each tenth.
class FolderProgress {
public:
    FolderProgress(std::size_t total, bool quiet) : total(total), quiet(quiet), terminal(isatty(STDERR_FILENO) == 1) {}
    void Update(std::size_t done, std::size_t failed, double seconds, bool last = false) {
        if (quiet) return;
        const std::size_t finished = done + failed, left = total - finished;
        // Off a terminal a line is printed only when the finished tenth changes, or at the end:
        // with 25 pictures, 5 finished gives 5*10/25 = 2, 6 gives 2 again and is skipped, and 8
        // gives 3 and prints.
        if (!terminal && !last && finished * 10 / total == shown) return;
        shown = finished * 10 / total;
        const double rate = seconds > 0 ? double(finished) / seconds : 0;
        char text[200];
        std::snprintf(text, sizeof text, "pictures done:%zu failed:%zu left:%zu rate:%.1f/s elapsed:%s", done, failed,
                      left, rate, Duration(seconds).c_str());
        std::string line = text;
        // The time left assumes the rate so far holds: 10 pictures left at 0.5/s adds 20 seconds.
        if (rate > 0 && left > 0) line += " left:" + Duration(double(left) / rate);
        // On a terminal "\r" goes back to the start of the line and "\033[K" erases what a longer
        // earlier line left behind; the last line ends in a newline instead.
        std::cerr << (terminal ? "\r" : "") << line << (terminal && !last ? "\033[K" : "\n") << std::flush;
    }

private:
    std::size_t total;
    bool quiet, terminal;
    std::size_t shown = 0;
};

// The child's part: one target, as a single run, in a process of its own.
[[noreturn]] void RunChild(BatchOptions options, const std::string& target, unsigned threads,
                           const std::function<int(BatchOptions&)>& runOne) {
    // An empty `targets` is what makes runOne treat the child as a single run.
    options.targets.clear();
    options.target = target;
    // The child saves to FOLDER/NAME, and an existing NAME.idx is resumed unless --force was
    // given.
    const std::string prefix = PrefixInFolder(options.save, target);
    options.save = prefix;
    if (!options.force && ProgressFileExists(prefix + ".idx")) options.resume = prefix + ".idx";
    // A thread count given on the command line wins; otherwise the child gets its share of the
    // cores.
    if (!options.run.threads) options.run.threads = threads;
    // Children stay quiet so their progress lines do not mix with the folder's line on the same
    // standard error.
    options.quiet = true;
    options.tellSaves = false;
    const int status = runOne(options);
    // `_exit` skips the flushing a normal exit does, so buffered output is written out by hand
    // first.
    std::cout.flush();
    std::cerr.flush();
    _exit(status);
}

}  // namespace

int RunFolder(const BatchOptions& options, const std::function<int(BatchOptions&)>& runOne) {
    const std::vector<std::string>& targets = options.targets;
    mkdir(options.save.c_str(), 0777);  // where it does not exist yet; a save there says otherwise
    const int cores = DefaultThreads();
    // At least one slot, and never more slots than cores or targets: 8 cores and 3 targets give 3
    // slots of 2 threads each; 8 cores and 20 targets give 8 slots of 1 thread.
    const int slots = std::max(1, std::min(cores, int(targets.size())));
    const unsigned threads = unsigned(std::max(1, cores / slots));
    // This runs once in the parent, before any fork, so each child starts with a copy of what it
    // set up.
    PrepareDecoders();
    CatchStops();
    FolderProgress progress(targets.size(), options.quiet);
    const auto begun = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count(); };
    std::map<pid_t, std::string> running;
    std::size_t next = 0, done = 0, failed = 0, stopped = 0;
    bool forwarded = false;
    while (next < targets.size() || !running.empty()) {
        while (!StopSignal() && next < targets.size() && int(running.size()) < slots) {
            // Flushed before fork so that buffered text is not copied into the child and written
            // twice.
            std::cout.flush();
            const pid_t child = fork();
            if (child == 0) RunChild(options, targets[next], threads, runOne);
            // A failed fork counts the target as failed and goes on with the next.
            if (child < 0) {
                std::cerr << "Target image <" << targets[next] << "> was not started: no process for it\n";
                ++failed;
            } else {
                running[child] = targets[next];
            }
            ++next;
        }
        if (StopSignal() && !forwarded) {
            // Each picture in hand ends after its iteration, with its saves; no new one starts.
            for (const auto& [pid, target] : running) kill(pid, StopSignal());
            forwarded = true;
            // The targets never started appear as not_started in the summary line.
            next = targets.size();
        }
        if (running.empty()) continue;
        int status = 0;
        // A signal interrupts this wait with -1 (the handler has no SA_RESTART), and the loop
        // comes back round to forward it.
        const pid_t ended = waitpid(-1, &status, 0);
        if (ended < 0) continue;  // a signal: told above
        running.erase(ended);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            ++done;
        else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM))
            ++stopped;
        else
            ++failed;
        // The last child's update is left to the final call below.
        if (next < targets.size() || !running.empty()) progress.Update(done, failed, elapsed());
    }
    progress.Update(done, failed, elapsed(), true);
    std::cout << "pictures:" << targets.size() << " done:" << done << " failed:" << failed << " stopped:" << stopped
              << " not_started:" << targets.size() - done - failed - stopped << " seconds:" << elapsed()
              << " folder:" << options.save << "\n" << std::flush;
    // Stopped children do not make the status 1; main ends by the signal itself.
    return failed > 0 ? 1 : 0;
}
