/*
 * Builds the version text: program name and version, which source the random draws use, and the
 * running pixel kernels.
 */
#include "evolve/BuildInfo.h"

#include "genome/DrawStream.h"
#include "kernels/KernelTable.h"

#include <ctime>

std::string VersionText(const std::string& program) {
    // The draws' own generator is named only when it matches the library for a clock-seeded check.
    const bool own = DrawStream::MatchesLibrary(static_cast<unsigned>(std::time(nullptr)));
    return program + " " + POLYEVOLVE_VERSION + "\nrandom draws: " +
           DrawStream::Name(own ? DrawStream::Source::Generator : DrawStream::Source::Library) +
           "\npixel kernels: " + KernelName(RunningKernels()) + "\n";
}
