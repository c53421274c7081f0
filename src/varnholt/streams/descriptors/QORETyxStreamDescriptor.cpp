#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptor.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

namespace {

/// An interface that hands its operations to the descriptor which it extends.
template <class Interface>
class DescriptorExtension : public Interface {
public:
    QORUnicodeString GetPersistencyType() override { return Descriptor().GetPersistencyType(); }
    QORUnicodeString GetPersistencyName() override { return Descriptor().GetPersistencyName(); }

    [[nodiscard]] HRESULT GetURLConnectionHolder(QORRef<QORRuzHovURLConnectionHolder>& holder) override
    {
        holder = Descriptor().GetURLConnectionHolder(true);
        return S_OK;
    }

    [[nodiscard]] HRESULT GetSynchroStamp(int& stamp) override
    {
        stamp = Descriptor().GetSynchroStamp();
        return S_OK;
    }

protected:
    QORTyxStreamDescriptorObjectImpl& Descriptor() const
    {
        return *static_cast<QORTyxStreamDescriptorObjectImpl*>(this->GetImpl());
    }
};

class QORETyxStreamDescriptor : public DescriptorExtension<QORITyxStreamDescriptor> {
    QOR_CLASS(QORETyxStreamDescriptor, QORITyxStreamDescriptor);

public:
    const QORTyxLoadableDataUniqueKey* GetKey() override { return &Descriptor().GetKey(); }
    const int* GetWatermarkStamp() override { return &Descriptor().GetWatermarkStamp(); }
    bool IsUnmodified() override { return Descriptor().IsUnmodified(); }
    [[nodiscard]] HRESULT NotifyStreamed(bool success) override { return Descriptor().Stream(success); }
    [[nodiscard]] HRESULT NotifyLocalSaved(bool success) override { return Descriptor().LocalSave(success); }
    QORUnicodeString GetClassName() override { return IsA(); }
    [[nodiscard]] HRESULT GetReferenceSessionStamp(int& stamp) override
    {
        return Descriptor().RetrieveNextSynchroStamp(stamp);
    }

    const QORTyxStreamDescriptorDefinitionQualifiers* GetDefinitionQualifiers() override
    {
        return &Descriptor().GetDefinitionQualifiers();
    }

    [[nodiscard]] HRESULT GetDocument(QORDocument*& document) override
    {
        document = Descriptor().GetDocument();
        return S_OK;
    }

    [[nodiscard]] HRESULT GetPersistencyNamePtr(const QORUnicodeString*& name) override
    {
        name = &Descriptor().GetPersistencyName();
        return S_OK;
    }

    [[nodiscard]] HRESULT StreamToUrlConnection(const QORHovUrl& destination, int watermarkStamp,
                                                const QORUnicodeString& persistencyType,
                                                const QORUuid& transaction) override
    {
        return Descriptor().StreamToUrlConnection(destination, watermarkStamp, persistencyType, transaction);
    }

    [[nodiscard]] HRESULT GetSessionStamp(int& stamp) override
    {
        stamp = Descriptor().GetSessionStamp();
        return S_OK;
    }

    [[nodiscard]] HRESULT IsSynchronized(unsigned char& synchronized) override
    {
        const QORTyxComponentStreamsAccess access(Descriptor().GetComponentId());
        QORTyxSynchroData data{access};
        const HRESULT answer = Descriptor().IsSynchronized(data);
        synchronized = answer == S_OK ? 1 : 0;
        return answer;
    }
};

class QORETyxVrimStreamDescriptorStreamAccess : public DescriptorExtension<QORIVrimStreamDescriptorStreamAccess> {
    QOR_CLASS(QORETyxVrimStreamDescriptorStreamAccess, QORIVrimStreamDescriptorStreamAccess);

public:
    [[nodiscard]] HRESULT SetLocalStorage(const QORHovUrl& url, int stamp) override
    {
        return Descriptor().SetLocalStorage(url, stamp);
    }
    QORQuvKeyString GetFormat() override { return Descriptor().GetFormat(); }
    QORUnicodeString GetRole() override { return Descriptor().GetRole(); }
    QORUnicodeString GetLateType() override { return Descriptor().GetLateType(); }

    [[nodiscard]] HRESULT GetURLConnectionAndStamp(QORHovURLConnection*& connection, int& stamp) override
    {
        std::unique_ptr<QORHovURLConnection> copy;
        const HRESULT result = Descriptor().GetURLConnectionAndStamp(copy, stamp);
        connection = copy.release();
        return result;
    }

    [[nodiscard]] HRESULT GetIndexUrlAndStamp(QORHovUrl& url, int& stamp) override
    {
        Descriptor().GetIndexUrlAndStamp(url, stamp);
        return S_OK;
    }

    [[nodiscard]] HRESULT IsModified(QORVrimStampPurpose purpose, bool& modified) override
    {
        modified = !Descriptor().IsStampInSynchro(purpose);
        return S_OK;
    }
};

}  // namespace

QOR_DEFINE_EXTENSION(QORETyxStreamDescriptor, "QORTyxStreamDescriptorObjectImpl", QORExtensionKind::Cache);
QOR_ANSWERS(QORETyxStreamDescriptor, QORITyxStreamDescriptor);

QOR_DEFINE_EXTENSION(QORETyxVrimStreamDescriptorStreamAccess, "QORTyxStreamDescriptorObjectImpl",
                     QORExtensionKind::Cache);
QOR_ANSWERS(QORETyxVrimStreamDescriptorStreamAccess, QORIVrimStreamDescriptorStreamAccess);
