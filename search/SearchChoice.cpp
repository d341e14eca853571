/*
 * Maps a search name to SearchKind and back, and builds the run's Search: a ShapeSearch for
 * shapes, otherwise what MakeEvaluator gives.
 */
#include "search/SearchChoice.h"

#include "search/ShapeSearch.h"

bool ParseSearchKind(const std::string& name, SearchKind& kind) {
    if (name == "mutate") {
        kind = SearchKind::Mutate;
        return true;
    }
    if (name == "shapes") {
        kind = SearchKind::Shapes;
        return true;
    }
    return false;
}

// Any kind but Shapes is named "mutate".
const char* SearchName(SearchKind kind) { return kind == SearchKind::Shapes ? "shapes" : "mutate"; }

std::unique_ptr<Search> MakeSearch(SearchKind kind, EvaluatorKind evaluator, int threads, unsigned kinds) {
    if (kind == SearchKind::Shapes) return std::make_unique<ShapeSearch>(threads, kinds);
    return MakeEvaluator(evaluator, threads);
}
