/*
 * Scans `patterns` in order and returns a pointer into that vector, so changing the vector may
 * invalidate the result.
 */
#include "varnholt/platform/dictionary/TrelmIDicSemanticRelation.h"

const TrelmIDicSRPatternConstraint* TrelmIDicSemanticRelation::FindPattern(std::string_view patternName) const
{
    for (const TrelmIDicSRPatternConstraint& pattern : patterns) {
        if (pattern.name == patternName)
            return &pattern;
    }
    return nullptr;
}
