#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

class QORDocument;
class QORHovURLConnection;
class QORTyxStreamDescriptorObjectImpl;
class QORUnicodeString;

namespace varnholt {

/// A document while it is being made, inside its context of the undo engine.
class NewDocument {
public:
    explicit NewDocument(const QORUnicodeString& type);
    ~NewDocument();
    NewDocument(const NewDocument&) = delete;
    NewDocument& operator=(const NewDocument&) = delete;

    QORDocument& Get() const { return *m_document; }
    bool CanBeInitialized() const;
    /// This is no modification. An error that the document throws is logged.
    [[nodiscard]] HRESULT Initialize();

private:
    QORRef<QORDocument> m_document;
    bool m_initialized = false;
};

/// Opens a file as the document of an SD, whose unsaved content it becomes. After a failure the SD has no document.
[[nodiscard]] HRESULT OpenFileAsDocumentOf(QORTyxStreamDescriptorObjectImpl& sd, const QORHovURLConnection& connection);

}  // namespace varnholt
