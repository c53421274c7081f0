#pragma once

#include "varnholt/platform/trace/QORFepXmlTraces.h"

class QORComponentId;
class QORDocument;
class QORStorage;

/// The library's way into the XML trace. Ask IsActive before building anything:
///
///     if (QORTyxXmlTraces::IsActive())
///         QORTyxXmlTraces::GetTyxXmlTracer("LifeCycle", "Info", DocumentMessage(this)) << count << EndXmlMessage;
class QORTyxXmlTraces : public QORFepXmlTraces {
public:
    /// An element of the type "NewTrs" also names the dump of the transaction of that number.
    static QORRef<QORTyxXmlElement> GetTyxXmlTracer(const char* name, const char* type, const TraceMessage& message,
                                                    int number = 0, const char* tag = varnholt::trace::kLibraryTag);
    /// The type is "Error" for a failure, else "Info".
    static QORRef<QORTyxXmlElement> GetTyxXmlTracer(const char* name, HRESULT result, const TraceMessage& message,
                                                    int number = 0, const char* tag = varnholt::trace::kLibraryTag);
    /// The same two, for callers that pass an integer of their own in front; it is not used.
    static QORRef<QORTyxXmlElement> GetTyxXmlTracer(int, const char* name, const char* type,
                                                    const TraceMessage& message, int number = 0,
                                                    const char* tag = varnholt::trace::kLibraryTag)
    {
        return GetTyxXmlTracer(name, type, message, number, tag);
    }
    static QORRef<QORTyxXmlElement> GetTyxXmlTracer(int, const char* name, HRESULT result, const TraceMessage& message,
                                                    int number = 0, const char* tag = varnholt::trace::kLibraryTag)
    {
        return GetTyxXmlTracer(name, result, message, number, tag);
    }

    /// Dumps the header and the storage tree of a file, when the aliases "INVALID_STREAM_HEADER" or
    /// "ALL_STREAM_HEADERS" are requested. S_FALSE when nothing was dumped.
    [[nodiscard]] static HRESULT DumpStreamStructure(const char* traceName, QORILockBytes2* lockBytes);
    /// Appends the tree of a storage to a text file. An empty file name dumps nothing.
    [[nodiscard]] static HRESULT DumpAsZYREXStructure(const char* traceName, QORStorage* storage,
                                                      const QORUnicodeString& fileName);

    /// The physical identities of the component's path, joined by "->"; empty for a null id.
    static QORUnicodeString ReturnPhysicalIdFromComponentId(const QORComponentId& component);
};

/// Describes a component by its alias.
class ComponentMessage : public TraceMessage {
public:
    explicit ComponentMessage(QORBaseUnknown* component);
    void Dump() const override;

private:
    QORBaseUnknown_var m_component;
};

/// Describes a document, and the stream descriptor that it was read from.
class DocumentMessage : public TraceMessage {
public:
    explicit DocumentMessage(const QORDocument* document);
    void Dump() const override;

private:
    QORBaseUnknown_var m_document;
};

/// Describes a container and its document, which is looked for when none is given.
class ContainerMessage : public TraceMessage {
public:
    explicit ContainerMessage(QORBaseUnknown* container, const QORDocument* document = nullptr);
    void Dump() const override;

private:
    QORBaseUnknown_var m_container;
    QORBaseUnknown_var m_document;
};

/// Describes a stream descriptor and its component, and its document unless the caller describes that itself.
class SDMessage : public TraceMessage {
public:
    explicit SDMessage(QORBaseUnknown* streamDescriptor);
    SDMessage(QORBaseUnknown* streamDescriptor, QORBaseUnknown* component, const QORDocument* describedDocument);
    void Dump() const override;

private:
    QORBaseUnknown_var m_streamDescriptor;
    QORBaseUnknown_var m_component;
    bool m_documentIsDescribed;
};
