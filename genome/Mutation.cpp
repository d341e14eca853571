/*
 * Runs DnaDrawing::Mutate and DnaPoint::Mutate through the shared mutation templates, keeping no
 * undo record.
 */
#include "genome/MutationSteps.h"

bool DnaDrawing::Mutate(const Settings& settings, DrawStream& draws) {
    mutation::Unrecorded recorder;
    return mutation::Mutate(*this, recorder, settings, draws);
}

bool DnaPoint::Mutate(const Settings& settings, DrawStream& draws) {
    // Test 0 on: jump, medium and small tests are each drawn, then the clamp.
    return mutation::MutateVertex(*this, 0, settings, draws);
}
