#pragma once

#include "varnholt/relations/access/QORTyxStatusCompilationServices.h"

#include <variant>
#include <vector>

class QORTyxRelationInterface;

/// Chooses relations: those that pass each of its conditions.
class QORTyxRelationsFilter {
public:
    enum FilterAttributeName { Role = 0, NLSRole = 1, Category = 2 };
    /// The one bit of a mask: only relations that may be shown to the user.
    static constexpr unsigned kDisplayable = 1;

    /// A mask without that bit fails, which lets every relation pass, whatever conditions follow.
    explicit QORTyxRelationsFilter(unsigned mask);
    /// As the dictionary numbers it.
    explicit QORTyxRelationsFilter(QORTyxRelationOrientation orientation);
    /// The role of an input relation is its contextual role.
    QORTyxRelationsFilter(FilterAttributeName attribute, const QORUnicodeString& value);
    QORTyxRelationsFilter(const QORTyxRelationsFilter&) = delete;
    QORTyxRelationsFilter& operator=(const QORTyxRelationsFilter&) = delete;

    /// Changes this filter: the other's conditions are put before its own.
    QORTyxRelationsFilter& operator&&(const QORTyxRelationsFilter& other);

    /// S_OK for a relation that is accepted, S_FALSE for one that is rejected.
    [[nodiscard]] HRESULT Evaluate(const QORTyxRelationInterface& relation) const;

private:
    struct TextCondition {
        FilterAttributeName attribute;
        QORUnicodeString value;
    };
    using QORTyxRelationsCondition = std::variant<unsigned, QORTyxRelationOrientation, TextCondition>;

    [[nodiscard]] static HRESULT Evaluate(const QORTyxRelationsCondition& condition,
                                          const QORTyxRelationInterface& relation);

    std::vector<QORTyxRelationsCondition> m_conditions;
};
