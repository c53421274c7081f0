#pragma once

#include "varnholt/naming/names/QORLinkName.h"

#include <memory>

class QORIDocId;

/// A link name that is made of separate parts, and owns them.
class QORLinkSplittedName : public QORLinkName {
public:
    enum class Version {
        Older = 0,   ///< The hint holds a type and a file name, and no additional infos.
        Current = 1  ///< The hint holds a document-identifier sequence.
    };

    /// E_INVALIDARG for an unknown version.
    [[nodiscard]] static HRESULT Create(std::unique_ptr<QORLinkSplittedName>& name, _SHAREDSEQUENCE_octet uuid,
                                        _SHAREDSEQUENCE_octet relativeName, _SHAREDSEQUENCE_octet locatorKey,
                                        _SHAREDSEQUENCE_octet docIdSequence, _SHAREDSEQUENCE_octet additionalInfos,
                                        Version version);
    /// Also E_INVALIDARG when `name` is not empty. The older form needs no identifier.
    [[nodiscard]] static HRESULT Create(std::unique_ptr<QORLinkSplittedName>& name, _SHAREDSEQUENCE_octet uuid,
                                        _SHAREDSEQUENCE_octet relativeName, _SHAREDSEQUENCE_octet locatorKey,
                                        QORIDocId* docId, _SHAREDSEQUENCE_octet additionalInfos, Version version);

    _SHAREDSEQUENCE_octet GetUUID() const override { return m_uuid; }
    QORLocatorDescriber& GetLD() const override { return m_locator; }
    _SHAREDSEQUENCE_octet GetRn() const override { return m_relativeName; }
    _SHAREDSEQUENCE_octet GetDocId() const override { return m_document; }
    _SHAREDSEQUENCE_octet GetAdd() const override { return m_additionalInfos; }
    _SHAREDSEQUENCE_octet OldDocType() const override;
    bool IsANewSequence() const override { return m_version == Version::Current; }

private:
    QORLinkSplittedName(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet relativeName,
                        _SHAREDSEQUENCE_octet locatorKey, Version version);

    _SEQUENCE_octet m_uuid;
    _SEQUENCE_octet m_relativeName;
    _SEQUENCE_octet m_document;
    _SEQUENCE_octet m_documentType;
    _SEQUENCE_octet m_additionalInfos;
    QORLocatorDescriber& m_locator;
    Version m_version;
};
