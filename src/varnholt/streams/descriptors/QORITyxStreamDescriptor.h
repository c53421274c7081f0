#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORDocument;
class QORHovUrl;
class QORRuzHovURLConnectionHolder;
class QORTyxLoadableDataUniqueKey;
class QORTyxStreamDescriptorDefinitionQualifiers;
class QORUuid;

/// One stream of a representation, as those outside selective loading see it. A pointer that an operation gives is
/// lent, and good until the descriptor changes.
class QORITyxStreamDescriptor : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxStreamDescriptor, QORBaseUnknown, "EF207132-5A74-475F-9689-BFDFCEB97AA9");

public:
    virtual const QORTyxLoadableDataUniqueKey* GetKey() = 0;
    virtual const QORTyxStreamDescriptorDefinitionQualifiers* GetDefinitionQualifiers() = 0;
    /// Null while the stream is not loaded.
    [[nodiscard]] virtual HRESULT GetDocument(QORDocument*& document) = 0;
    virtual const int* GetWatermarkStamp() = 0;
    virtual QORUnicodeString GetPersistencyType() = 0;
    [[nodiscard]] virtual HRESULT GetPersistencyNamePtr(const QORUnicodeString*& name) = 0;
    virtual QORUnicodeString GetPersistencyName() = 0;
    /// Nothing has changed since the last save.
    virtual bool IsUnmodified() = 0;

    /// Writes the content within a stream management context. One of the two notices must follow.
    [[nodiscard]] virtual HRESULT StreamToUrlConnection(const QORHovUrl& destination, int watermarkStamp,
                                                        const QORUnicodeString& persistencyType,
                                                        const QORUuid& transaction) = 0;
    [[nodiscard]] virtual HRESULT NotifyStreamed(bool success) = 0;
    [[nodiscard]] virtual HRESULT NotifyLocalSaved(bool success) = 0;

    virtual QORUnicodeString GetClassName() = 0;
    [[nodiscard]] virtual HRESULT GetURLConnectionHolder(QORRef<QORRuzHovURLConnectionHolder>& holder) = 0;
    [[nodiscard]] virtual HRESULT GetSessionStamp(int& stamp) = 0;
    /// The session stamp of the stream that this one follows; S_FALSE when there is none.
    [[nodiscard]] virtual HRESULT GetReferenceSessionStamp(int& stamp) = 0;
    /// The out value is 1 when the answer is S_OK, else 0.
    [[nodiscard]] virtual HRESULT IsSynchronized(unsigned char& synchronized) = 0;
    [[nodiscard]] virtual HRESULT GetSynchroStamp(int& stamp) = 0;
};
QOR_HANDLE(QORITyxStreamDescriptor);
