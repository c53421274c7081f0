#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORPLMSemanticRelation.h"

/// A repository's record of one component. Only the repository's own services read it.
class QORIPLMRecordRead {
public:
    virtual ~QORIPLMRecordRead() = default;
};

/// The stored relations of one component, with their targets already found in session.
class QORIPLMIntegRecordRead {
public:
    virtual ~QORIPLMIntegRecordRead() = default;

    virtual QORComponentId GetComponentId() const = 0;
    [[nodiscard]] virtual HRESULT GetSemanticRelationCount(int& count) const = 0;
    /// The index counts from 1.
    [[nodiscard]] virtual HRESULT GetSemanticRelation(int index, QORComponentId& pointed,
                                                      QORPLMSemanticRelationData& data) const = 0;
};

/// Where a save writes the relations of one component.
class QORIPLMIntegRecordWrite {
public:
    struct SaveOptions {
        bool accepted = true;
        bool incremental = false;
        bool skipContextRelations = false;
    };

    virtual ~QORIPLMIntegRecordWrite() = default;

    /// S_FALSE when the record has no options for that repository.
    [[nodiscard]] virtual HRESULT GetSaveOptions(const QORUnicodeString& repository, SaveOptions& options) = 0;
    [[nodiscard]] virtual HRESULT AddSemanticRelation(const QORPLMSemanticRelation& relation) = 0;
    [[nodiscard]] virtual HRESULT UpdateSemanticRelation(const QORPLMSemanticRelation& relation) = 0;
    [[nodiscard]] virtual HRESULT RemoveSemanticRelation(QORPLMSemanticRelationId id) = 0;
    /// In place of all that the record has.
    [[nodiscard]] virtual HRESULT WriteSemanticRelations(const QORListPtrQORPLMSemanticRelation& relations) = 0;
};
