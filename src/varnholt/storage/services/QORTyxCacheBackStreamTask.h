#pragma once

#include "varnholt/platform/cache/QORRuzBepGenerator.h"

class QORDocument;

/// Writes a document into the stream cache, with its link table in the form of the older generation.
class QORTyxCacheBackStreamTask : public QORRuzFileStreamer {
public:
    /// The document must outlive the task.
    explicit QORTyxCacheBackStreamTask(QORDocument& document)
        : m_document(document)
    {
    }

    /// Marks the document saved. E_FAIL for a document without link table.
    [[nodiscard]] HRESULT Stream(QORILockBytes2& target) override;
    QORUnicodeString GetType() const override;

private:
    QORDocument& m_document;
};
