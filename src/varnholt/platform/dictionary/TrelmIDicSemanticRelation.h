#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <optional>
#include <vector>

// The constraints on a relation. What is absent constrains nothing. Types, sizes and conditions are expressions, which
// the library's integrity check reads.

struct TrelmIDicAllInstancesPath {
    QORUnicodeString type{};
};

struct TrelmIDicBeginWithPath {
    QORUnicodeString path{};
    std::optional<QORUnicodeString> remainingType;
};

struct TrelmIDicInstanceEntry {
    int position = 0;
    QORUnicodeString type{};
};

struct TrelmIDicPathOfInstances {
    std::optional<int> minimum;
    std::optional<int> maximum;
    std::optional<TrelmIDicAllInstancesPath> allInstances;
    std::optional<TrelmIDicBeginWithPath> beginWith;
    std::vector<TrelmIDicInstanceEntry> instances;
};

struct TrelmIDicSRPatternConstraint {
    QORUnicodeString name{};
    std::optional<QORUnicodeString> validityCondition;
    std::optional<QORUnicodeString> lastAuthorizedType;
    std::optional<TrelmIDicPathOfInstances> pathOfInstances;
};

struct TrelmIDicSRContextConstraint {
    enum class Kind { Explicit, Implicit, Other };

    Kind kind = Kind::Implicit;
    std::optional<QORUnicodeString> explicitContextPath;
    std::optional<QORUnicodeString> validityCondition;
};

/// All the constraints of one kind of relation. Its parts live as long as it does.
class TrelmIDicSemanticRelation : public QORQuvSharable {
public:
    /// "package-role-category", "type-role-category", or a role alone.
    QORUnicodeString name{};
    /// Read from the member that is named as a role.
    bool minorSensitive = true;
    std::optional<QORUnicodeString> sizeConstraint;
    std::vector<TrelmIDicSRPatternConstraint> patterns;
    std::vector<TrelmIDicSRContextConstraint> contexts;

    /// Null when there is none.
    const TrelmIDicSRPatternConstraint* FindPattern(std::string_view patternName) const;
};
