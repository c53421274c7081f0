#pragma once

#include "varnholt/platform/components/QORComponentId.h"

#include <memory>
#include <unordered_map>
#include <vector>

/// What stands, under one version of an owner, for each of a list of targets.
struct QORVrimEquivalenceSolution {
    QORComponentId owner;
    /// Every target has an entry, which may be empty.
    std::unordered_map<QORComponentId, std::vector<QORComponentId>> candidates;
};

using QORVrimSolutionProvider = std::vector<QORVrimEquivalenceSolution>;

class QORVrimZerkComponent {
public:
    /// Whether `object` is a component, which a link names by its identifier.
    static bool IsExposedForLink(const QORBaseUnknown* object);

    /// The targets lie under one owner (or are that owner). Gives a solution for each loaded version of it, with the
    /// loaded versions of the targets that lie under that one.
    [[nodiscard]] static HRESULT FindLogicalEquivalenceByOwner(const QORListValQORComponentId& targets,
                                                               std::unique_ptr<QORVrimSolutionProvider>& solutions);
};
