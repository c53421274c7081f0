#pragma once

/// Behaviour that is still being introduced. An application sets the fields before it opens a session.
struct QORIxoDevFlags {
    /// First byte, 1: a virtual object is not taken as a root of a life-cycle transaction.
    bool skipVirtualObjectRoots = false;
    /// First byte, 4: a stored relation that repeats another is repaired instead of refused.
    bool repairDuplicatedRelations = false;
    /// First byte, 8: the integrity check validates scopes.
    bool validateScopes = false;
    /// First byte, 64: a removal looks at the object of each pointing component.
    bool inspectPointingObjects = false;
    /// First byte, 128: consulted by the search for support relations.
    bool supportRelationSearch = false;
    /// Second byte, 1: only valid relations tie the life of representations together.
    bool representationsFollowValidRelations = false;
    /// Second byte, 2: inverse links ignore the legacy kind of a link through a virtual object.
    bool ignoreVirtualObjectLegacy = false;
    /// Second byte, 4: broken links are kept by the session.
    bool brokenLinksInSession = true;

    bool alwaysFlushUndoRedoLogInUnload = false;
    bool unloadWithPLMDelete = false;
    bool identificationByAttributes = false;
    bool streamsOnEntities = false;
};

class QORIxoDevStatus {
public:
    static QORIxoDevFlags& env();

    static bool AlwaysFlushUndoRedoLogInUnload() { return env().alwaysFlushUndoRedoLogInUnload; }
    static bool UnloadWithPLMDelete() { return env().unloadWithPLMDelete; }
};

class QORIxoDevActivation {
public:
    static bool IsDEAIdentification() { return QORIxoDevStatus::env().identificationByAttributes; }
};
