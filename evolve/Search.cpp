/*
 * Chooses and builds the evaluator a run uses, and gives the default draw-stream replay and resume
 * steps for the exact run. It also counts the cores this process may use and maps an evaluator
 * name to its kind.
 */
#include "evolve/Search.h"

#include "evolve/Evolution.h"
#include "evolve/GeneticTest.h"
#include "evolve/FastEvaluator.h"
#include "evolve/ParallelEvaluator.h"

#include <sched.h>
#include <unistd.h>

namespace {

class PlainEvaluator : public Search {
public:
    bool Evolve(GeneticTest& test) override { return ::Evolve(test); }
};

}  // namespace

std::uint64_t Search::ReplayFrom(const GeneticTest& test) const { return test.draws.Position(); }

// The exact run has no work in progress to redo, so `from` is ignored and only the stream moves.
void Search::Resume(GeneticTest& test, std::uint64_t, std::uint64_t to) { test.draws.GoTo(to); }

// Plain ignores `threads`, and fast uses the parallel evaluator only when given more than one
// thread.
std::unique_ptr<Search> MakeEvaluator(EvaluatorKind kind, int threads) {
    if (kind == EvaluatorKind::Plain) return std::make_unique<PlainEvaluator>();
    if (threads > 1) return std::make_unique<ParallelEvaluator>(threads);
    return std::make_unique<FastEvaluator>();
}

int DefaultThreads() {
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
#ifdef __linux__
    // Those this process may run on (taskset, a container's share), when the system says.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) cores = CPU_COUNT(&set);
#endif
    // sysconf returns -1 on failure, which gives 1 here. Larger counts are capped at 256.
    return cores < 1 ? 1 : cores > 256 ? 256 : int(cores);
}

bool ParseEvaluatorKind(const std::string& name, EvaluatorKind& kind) {
    if (name == "plain") {
        kind = EvaluatorKind::Plain;
        return true;
    }
    if (name == "fast") {
        kind = EvaluatorKind::Fast;
        return true;
    }
    return false;
}
