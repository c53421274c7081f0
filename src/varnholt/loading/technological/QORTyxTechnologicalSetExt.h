#pragma once

#include "varnholt/loading/technological/QORTyxTechnologicalDocWrapper.h"

/// A set, known by its document and its id. It keeps no copy of what the document records.
class QORTyxTechnologicalSetExt : public QORITyxTechnologicalSet {
    QOR_CLASS(QORTyxTechnologicalSetExt, QORITyxTechnologicalSet);

public:
    QORTyxTechnologicalSetExt(QORDocument& document, QORUnicodeString setId);

    HRESULT SetRole(const QORUnicodeString& role) override;
    HRESULT GetRole(QORUnicodeString& role) override;
    HRESULT GetContainerType(QORUnicodeString& lateType) override;
    HRESULT GetTechnologicalStreamDescriptor(QORITyxTechnologicalStreamDescriptor*& descriptor) override;
    HRESULT QueryComponent(const IID& interfaceId, void** component) override;
    HRESULT GetComponent(QORIComponent*& opComponent) override;

    // QORITyxContainerBaseTechnoSet
    HRESULT GetContainer(QORIContainer*& container);

private:
    QORTyxTechnologicalDocWrapper Wrapper() const { return QORTyxTechnologicalDocWrapper(m_TechnologicalDoc.Get()); }

    QORRef<QORDocument> m_TechnologicalDoc;
    QORUnicodeString m_setId;
};
