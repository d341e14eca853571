#include "evolve/GeneticTest.h"
#include "files/Target.h"
#include "search/SearchChoice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

// Seconds the shape search takes, on one thread and on two, to reach the RMSE that it reached
// in 4 s (and in 20 s) on one core of the development machine when this benchmark was written
// (the search of commit 859ecfb), on pictures made here: the harbour and the sunset samples, a
// flat logo with hard edges and lettering, and the harbour darkened and lightened.
//   polyevolve_bench --benchmark_filter='TimeToRmse.*long:0'      the 4 s goals only
namespace {

struct Picture {
    const char* name;
    const char* option;  // of tools/make_sample.py
    double goal4, goal20;
};

const Picture kPictures[] = {
    {"harbour", "--photo", 16.1355, 15.0454}, {"sunset", "", 1.48488, 1.42719},
    {"logo", "--logo", 3.95282, 1.56464}, {"dark", "--dark", 3.94855, 3.68336}, {"light", "--light", 4.1235, 3.72813},
};

// The picture as a BMP in a folder of its own, made once.
std::string Made(const Picture& picture) {
    static const std::string folder = [] {
        char pattern[] = "/tmp/polyevolve-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    const std::string path = folder + "/" + picture.name + ".bmp";
    const std::string command = std::string("python3 ") + POLYEVOLVE_MAKE_SAMPLE + " " + picture.option + " " + path;
    if (std::system(command.c_str()) != 0) std::cerr << "could not run: " << command << "\n";
    return path;
}

double Rmse(std::uint64_t error, const Image& target) {
    const double pixels = double(target.Width() - 1) * double(target.Height() - 1);
    return std::sqrt(double(error) / (3.0 * pixels));
}

void BM_TimeToRmse(benchmark::State& state) {
    const Picture& picture = kPictures[state.range(0)];
    const int threads = int(state.range(1));
    // The goals are as the batch runner printed them, to six digits: reached within that.
    const double goal = (state.range(2) ? picture.goal20 : picture.goal4) * 1.000005;
    const auto target = LoadTarget(Made(picture), std::cerr);
    if (!target || goal <= 0) return state.SkipWithError("no picture or no goal");
    using Clock = std::chrono::steady_clock;
    double reached = 0;
    for (auto _ : state) {
        GeneticTest test(target.get(), 1);
        const auto search = MakeSearch(SearchKind::Shapes, EvaluatorKind::Fast, threads);
        const auto start = Clock::now();
        double seconds = 0;
        while (Rmse(test.bestError, *target) > goal && seconds < 120) {
            search->Evolve(test);
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        state.SetIterationTime(seconds);
        reached = Rmse(test.bestError, *target);
    }
    state.SetLabel(picture.name);
    state.counters["goal_rmse"] = goal;
    state.counters["rmse"] = reached;
}

}  // namespace

BENCHMARK(BM_TimeToRmse)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 2}, {0, 1}})
    ->ArgNames({"picture", "threads", "long"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
