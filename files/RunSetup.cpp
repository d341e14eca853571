/*
 * Settles a run's options, its evolved target, its seed and its record, around a progress file.
 * AdoptRecord fills only fields still empty, zero or negative. So it must run before
 * SettleWorkingSize and SettleAlpha, which fill the same fields with defaults, or the record's
 * values are never taken. A resume picks its seed through RunSeed. ContinueDraws then moves the
 * draws to where the saved run stood, which StampDraws noted in the record before the save.
 * SaveRun writes the record only after the progress file succeeded, with its generation and error
 * refreshed from the test.
 */
#include "files/RunSetup.h"

#include "evolve/GeneticTest.h"
#include "files/OutputFiles.h"
#include "genome/Settings.h"
#include "image/Downscale.h"
#include "image/Image.h"

#include "evolve/Search.h"

#include <unistd.h>

#include <ctime>
#include <ostream>
#include <random>

void SettleWorkingSize(RunOptions& o) {
    // Example: no --search with --shape circle gives "shapes"; with neither given, it gives
    // o.defaultSearch.
    if (o.search.empty()) o.search = o.shapes.empty() ? o.defaultSearch : "shapes";  // --shape asks for it
    if (o.shapes.empty()) o.shapes = "polygon";
    // A maxSize of 0 means the whole picture: EvolvedTarget then returns it unscaled.
    if (!o.maxSizeGiven) o.maxSize = o.search == "shapes" ? kShapesWorkingSize : 0;
}

std::unique_ptr<Image> EvolvedTarget(std::unique_ptr<Image> picture, const RunOptions& options,
                                     const std::string& targetName, int pictureWidth, int pictureHeight,
                                     std::ostream& err) {
    if (!picture || options.maxSize == 0) return picture;
    int w, h;
    FitWithin(picture->Width(), picture->Height(), int(options.maxSize), w, h);
    // When the fitted size equals the picture's own size, nothing is said and nothing is copied.
    if (w == pictureWidth && h == pictureHeight) return picture;
    if (!options.maxSizeGiven)
        err << "Searching a " << w << " x " << h << " copy of <" << targetName << ">'s " << pictureWidth << " x "
            << pictureHeight << " pixels (--max-size 0 searches it whole); what is saved is drawn "
            << "at the full size.\n";
    // The picture may already be this size because it shrank while loading; the line above is
    // still printed, but no copy is made.
    if (w == picture->Width() && h == picture->Height()) return picture;
    return std::make_unique<Image>(Downscale(*picture, w, h));
}

void AdoptRecord(const RunRecord& record, const std::string& progressPath, RunOptions& o, std::ostream& err) {
    const Settings defaults;
    std::string taken;
    // A shape search's record tells its size even when that is the whole picture (0), so a
    // run from before the working size goes on at the size it had.
    if (!o.maxSizeGiven && (record.maxSize != 0 || record.search == "shapes")) {
        o.maxSize = record.maxSize;
        o.maxSizeGiven = true;
        // A shape search's record holding kShapesWorkingSize is adopted without being announced.
        // Example: a record of 800 adds " --max-size 800" to the line.
        if (record.maxSize != 0 && !(record.search == "shapes" && record.maxSize == kShapesWorkingSize))
            taken += " --max-size " + std::to_string(record.maxSize);
    }
    if (o.search.empty()) {
        o.search = record.search;
        if (record.search != o.defaultSearch) taken += " --search " + record.search;
    }
    if (o.shapes.empty() && record.search == "shapes") {
        o.shapes = record.shapes;
        if (record.shapes != "polygon") taken += " --shape " + record.shapes;
    }
    // A zero here means the option was not given. Record values equal to the default, or below 3,
    // are not adopted, so the field stays 0.
    if (o.maxPolygons == 0 && record.maxPolygons != defaults.MaxPolygons && record.maxPolygons >= 3) {
        o.maxPolygons = record.maxPolygons;
        taken += " --max-polygons " + std::to_string(record.maxPolygons);
    }
    if (o.maxPoints == 0 && record.maxPoints != defaults.MaxPoints && record.maxPoints >= 3) {
        o.maxPoints = record.maxPoints;
        taken += " --max-points " + std::to_string(record.maxPoints);
    }
    // The default range depends on the search settled just above: for shapes the top is 255,
    // otherwise Settings' AlphaMax. A record's range is taken only if it differs from that default
    // and is ordered within 0..255.
    const int defaultMax = o.search == "shapes" ? kShapesAlphaMax : defaults.AlphaMax;
    if (o.alphaMin < 0 && (record.alphaMin != defaults.AlphaMin || record.alphaMax != defaultMax) &&
        record.alphaMin >= 0 && record.alphaMin <= record.alphaMax && record.alphaMax <= 255) {
        o.alphaMin = record.alphaMin;
        o.alphaMax = record.alphaMax;
        taken += " --alpha " + std::to_string(record.alphaMin) + "," + std::to_string(record.alphaMax);
    }
    // All adopted options go into one line, in the order they were checked.
    if (!taken.empty())
        err << "Progress file <" << progressPath << "> was made with" << taken << "; going on with the same.\n";
}

void SettleAlpha(RunOptions& o) {
    // Only a shape search without --alpha is changed; other searches keep alphaMin negative.
    if (o.alphaMin >= 0 || o.search != "shapes") return;
    o.alphaMin = Settings().AlphaMin;
    o.alphaMax = kShapesAlphaMax;
}

void CheckRecordSize(const RunRecord& record, const std::string& progressPath, const Image& evolved,
                     const std::string& targetName, std::ostream& err) {
    // The mismatch is only reported; the drawing is still loaded and scored at the current size.
    if (record.width == evolved.Width() && record.height == evolved.Height()) return;
    err << "Progress file <" << progressPath << "> was evolved at " << record.width << " x " << record.height
        << " pixels, not the " << evolved.Width() << " x " << evolved.Height() << " of <" << targetName
        << "> here; its drawing is scored as it stands.\n";
}

RunRecord MakeRecord(const GeneticTest& test, const std::string& targetPath, int pictureWidth,
                     int pictureHeight, const RunOptions& o, unsigned seed) {
    RunRecord r;
    r.program = std::string("polyevolve ") + POLYEVOLVE_VERSION;
    r.target = targetPath;
    r.targetWidth = pictureWidth;
    r.targetHeight = pictureHeight;
    r.width = test.target ? test.target->Width() : 0;
    r.height = test.target ? test.target->Height() : 0;
    r.maxSize = o.maxSize;
    r.seed = seed;
    // These are the same fallbacks SettleWorkingSize applies, so a record made before settling
    // still names a search and a shape.
    r.search = o.search.empty() ? o.defaultSearch : o.search;
    r.shapes = o.shapes.empty() ? "polygon" : o.shapes;
    r.maxPolygons = test.settings.MaxPolygons;
    r.maxPoints = test.settings.MaxPoints;
    r.alphaMin = test.settings.AlphaMin;
    r.alphaMax = test.settings.AlphaMax;
    r.background = unsigned(test.settings.Background);
    r.generation = test.generation;
    r.error = test.bestError;
    return r;
}

bool SaveRun(GeneticTest& test, const std::string& progressPath, const RunRecord& record, std::ostream& err,
             bool quiet, bool withReason) {
    // The passed record may predate the run's progress, so its generation and error are refreshed
    // from the test before writing.
    if (!SaveProgressTo(test, progressPath, err, quiet, withReason)) return false;
    RunRecord now = record;
    now.generation = test.generation;
    now.error = test.bestError;
    const std::string path = RecordPath(progressPath);
    if (SaveRecord(now, path)) return true;
    err << "Unable to save the run record <" << path << ">.\n";
    return false;
}

unsigned FreshSeed() {
    std::random_device entropy;
    return unsigned(std::time(nullptr)) ^ (unsigned(getpid()) * 2654435761u) ^ entropy();
}

unsigned RunSeed(const RunOptions& o, const RunRecord* resumed, unsigned fresh) {
    // An explicit --seed wins even on a resume.
    if (o.seedGiven) return unsigned(o.seed);
    return resumed ? unsigned(resumed->seed) : fresh;
}

void ContinueDraws(GeneticTest& test, Search& search, const RunOptions& o, const RunRecord* resumed,
                   const std::string& progressPath, std::ostream& err) {
    // With --seed given, the draws start from that seed instead of the saved position. Without a
    // resumed record, there is nothing to continue.
    if (o.seedGiven || !resumed) return;
    if (resumed->hasDraws)
        search.Resume(test, resumed->replayFrom, resumed->draws);
    else
        err << "Progress file <" << progressPath << ">'s record does not say where its draws stood; they "
            << "start again from its seed " << resumed->seed << ".\n";
}

void StampDraws(RunRecord& record, const GeneticTest& test, const Search& search) {
    // Setting hasDraws lets the next resume continue the draws instead of printing the restart
    // line.
    record.hasDraws = true;
    record.draws = test.draws.Position();
    record.replayFrom = search.ReplayFrom(test);
}
