#pragma once

#include "varnholt/platform/components/QORComponentId.h"

class QORTyxOutputRelation;
class QORTyxRelationSnapshot;

/// Tells in which contexts a relation may point, before it is given another target.
class QORTyxIgrContextChecker {
public:
    // Both are successes.
    /// There are explicit contexts, but none can be computed in this session.
    static constexpr HRESULT kContextsNotLoaded = 0x4DE01;
    /// The explicit constraint names no context, and so allows any.
    static constexpr HRESULT kAnyContext = 0x4DE02;

    /// S_OK when `target`, or its `pulledDown` form, lies in an allowed context; else S_FALSE with the reason. `source`
    /// is the old path, written from the same root as the target. `kContextsNotLoaded` when only those could tell; a
    /// failure when the implicit context cannot be determined.
    [[nodiscard]] static HRESULT CheckContextForNewTarget(const QORTyxOutputRelation& relation,
                                                          const QORComponentId& source, const QORComponentId& target,
                                                          QORComponentId& pulledDown, QORUnicodeString& reason);

    /// In place of the content of `contexts`. S_FALSE without an explicit constraint, one of the two codes above, or
    /// E_FAIL when one context lies inside another.
    [[nodiscard]] static HRESULT HasExplicitContext(QORTyxRelationSnapshot& relation,
                                                    QORListValQORComponentId& contexts);
    /// `context` must be null. S_FALSE without an implicit constraint, and for a relation to a bare reference.
    [[nodiscard]] static HRESULT HasImplicitContext(const QORTyxRelationSnapshot& relation, QORComponentId& context);

private:
    [[nodiscard]] static HRESULT GetContextFromPointing(const QORComponentId& pointing, QORComponentId& context);
    /// Null, which matches no context, for a path whose first element has no owner.
    static QORComponentId GetSolutionContext(const QORComponentId& path);
    /// The target without the beginning that it shares with the source, above the place where the relation began.
    [[nodiscard]] static HRESULT ContextPullDown(const QORComponentId& pointed, const QORComponentId& source,
                                                 const QORComponentId& target, QORComponentId& pulledDown);
};
