#pragma once

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/loading/technological/QORITyxTechnologicalSet.h"
#include "varnholt/platform/collections/QORCommonLists.h"

#include <optional>

QOR_HANDLE(QORIProperty);

inline const QORUnicodeString QORTyxNullString;
inline const QORUnicodeString QORTyxNullSetId;

/// Reads and writes what a technological document records of its sets, in its property sets. A set's id is the user
/// identifier of its container. Only `IsValid` may be called without a document; a plain failure is E_FAIL.
class QORTyxTechnologicalDocWrapper {
public:
    /// The name of the property set that marks a document as a cluster.
    static constexpr const char* kClusterIdentity = "QORClusterIdentity";

    explicit QORTyxTechnologicalDocWrapper(QORDocument* document)
        : m_TechnologicalDoc(document)
    {
    }

    /// Whether there is a living "QORData" document.
    bool IsValid() const;
    /// A document that records no sets yet gets one for each container.
    [[nodiscard]] HRESULT InitAfterLoad(bool keepDirtyState);

    /// An empty text counts as none.
    [[nodiscard]] HRESULT GetIdentityProperty(const QORUnicodeString& key, QORUnicodeString& text) const;
    [[nodiscard]] HRESULT SetIdentityProperty(const QORUnicodeString& key, const QORUnicodeString& text,
                                              bool keepDirtyState);
    [[nodiscard]] HRESULT GetRole(QORUnicodeString& role) const;
    [[nodiscard]] HRESULT SetRole(const QORUnicodeString& role, bool keepDirtyState);

    /// S_OK for yes, S_FALSE for no.
    [[nodiscard]] HRESULT ExistsSetId(const QORUnicodeString& setId) const;
    /// "Set" and the first free number from the document's counter on; `QORTyxNullSetId` when there is none.
    QORUnicodeString NewSetId();
    /// The role is the id of the set, unless it is empty.
    [[nodiscard]] HRESULT CreateSet(const QORUnicodeString& role, const QORUnicodeString& iContainerType,
                                    const QORUnicodeString& containerIdentifier, QORITyxTechnologicalSet*& oSet);
    /// For a container that exists already. The set has no type.
    [[nodiscard]] HRESULT DeclareSet(const QORUnicodeString& setId);

    [[nodiscard]] HRESULT GetSet(const QORUnicodeString& iSetId, QORITyxTechnologicalSet*& opTechnologicalSet) const;
    [[nodiscard]] HRESULT FindSetContainer(const QORUnicodeString& setId, QORIContainer*& container) const;
    /// S_FALSE, and no container, when it is not loaded and `load` is off.
    [[nodiscard]] HRESULT GetSetContainer(const QORUnicodeString& setId, QORIContainer*& container, bool load) const;
    [[nodiscard]] HRESULT GetSetContainerType(const QORUnicodeString& setId, QORUnicodeString& lateType) const;

    /// Both append; an empty filter matches all. After a failure the ids found so far stay, but no set does.
    [[nodiscard]] HRESULT ListSetIds(QORListValQORUnicodeString& setIds, const QORUnicodeString& role,
                                     const QORUnicodeString& type) const;
    [[nodiscard]] HRESULT ListSets(QORListPtrQORITyxTechnologicalSet& sets, const QORUnicodeString& role,
                                   const QORUnicodeString& type) const;

private:
    QORDocument& Document() const;
    QORIProperty_var FindProperties(const QORUnicodeString& name) const;
    QORIProperty_var RecordSet(const QORUnicodeString& setId, const QORUnicodeString& role,
                               const QORUnicodeString* type);
    std::optional<std::int16_t> ReadCounter() const;
    void WriteCounter(std::int64_t value);
    QORIContainer_var CreateSetContainer(const QORUnicodeString& setId, const QORUnicodeString& type,
                                         const QORUnicodeString& identifier);
    void RenameAfterRole(const QORBaseUnknown_var& container);

    QORRef<QORDocument> m_TechnologicalDoc;
};
