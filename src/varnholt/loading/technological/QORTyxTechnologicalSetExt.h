#pragma once

#include "varnholt/loading/technological/QORTyxTechnologicalDocWrapper.h"

/// A set, known by its document and its id. It keeps no copy of what the document records.
class QORTyxTechnologicalSetExt : public QORITyxTechnologicalSet {
    QOR_CLASS(QORTyxTechnologicalSetExt, QORITyxTechnologicalSet);

public:
    QORTyxTechnologicalSetExt(QORDocument& document, QORUnicodeString setId);

    [[nodiscard]] HRESULT SetRole(const QORUnicodeString& role) override;
    [[nodiscard]] HRESULT GetRole(QORUnicodeString& role) override;
    [[nodiscard]] HRESULT GetContainerType(QORUnicodeString& lateType) override;
    [[nodiscard]] HRESULT GetTechnologicalStreamDescriptor(QORITyxTechnologicalStreamDescriptor*& descriptor) override;
    [[nodiscard]] HRESULT QueryComponent(const IID& interfaceId, void** component) override;
    [[nodiscard]] HRESULT GetComponent(QORIComponent*& opComponent) override;

    // QORITyxContainerBaseTechnoSet
    [[nodiscard]] HRESULT GetContainer(QORIContainer*& container);

private:
    QORTyxTechnologicalDocWrapper Wrapper() const { return QORTyxTechnologicalDocWrapper(m_TechnologicalDoc.Get()); }

    QORRef<QORDocument> m_TechnologicalDoc;
    QORUnicodeString m_setId;
};
