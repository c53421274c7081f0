#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <vector>

/// What a category of relations means.
class QORPLMRelationshipSemantics {
public:
    enum class PropagOnDelete { None = 0, DeletePointing = 1, DeletePointed = 2 };
    enum class Visibility { Visible = 0, Hidden = 1 };
    enum class Orientation { Neutral = 0, Forward = 1, Backward = 2, Both = 3 };
    /// The elements of the pointed path whose changes put a relation out of date.
    enum class SynchroSensitivity { None = 0, LastElement = 1, AllButLast = 2, All = 3 };

    QORUnicodeString name{};
    PropagOnDelete propagOnDelete = PropagOnDelete::None;
    Visibility visibility = Visibility::Visible;
    Orientation orientation = Orientation::Neutral;
    SynchroSensitivity synchroSensitivity = SynchroSensitivity::None;

    bool operator==(const QORPLMRelationshipSemantics&) const = default;

    [[nodiscard]] HRESULT GetSemantics(QORUnicodeString& category, PropagOnDelete& onDelete, Visibility& visible,
                                       Orientation& oriented, SynchroSensitivity& sensitivity) const;
    /// E_FAIL, and default semantics, for a category that does not exist.
    [[nodiscard]] static HRESULT GetSemanticsByName(const QORUnicodeString& category,
                                                    QORPLMRelationshipSemantics& semantics);
    /// In place of the content of `all`, in the order of their declaration.
    [[nodiscard]] static HRESULT ListAvailableRelationshipSemantics(std::vector<QORPLMRelationshipSemantics>& all);
};
