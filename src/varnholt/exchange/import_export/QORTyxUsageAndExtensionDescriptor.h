#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <memory>
#include <vector>

class QORITyxPLMDataSourceBuilderForImportPreview;

/// One format that is offered at export or at import.
class QORTyxUsageAndExtensionDescriptor {
public:
    explicit QORTyxUsageAndExtensionDescriptor(QORUnicodeString extension, QORUnicodeString usage = {},
                                               bool visible = true);
    QORTyxUsageAndExtensionDescriptor(QORUnicodeString extension, QORUnicodeString usage, QORUnicodeString previewClass,
                                      QORUnicodeString role, bool visible);
    virtual ~QORTyxUsageAndExtensionDescriptor() = default;

    const QORUnicodeString& GetExtension() const { return m_extension; }
    const QORUnicodeString& GetUsage() const { return m_usage; }
    const QORUnicodeString& GetRole() const { return m_role; }
    bool GetVisibility() const { return m_visible; }
    bool HasPreviewForImport() const { return !m_previewClass.IsEmpty(); }

    /// Asks a new object of the preview class; the caller releases the builder. E_FAIL without such a class.
    virtual HRESULT GetDataSourceBuilderForImportPreview(QORITyxPLMDataSourceBuilderForImportPreview*& builder) const;

private:
    QORUnicodeString m_extension;
    QORUnicodeString m_usage;
    QORUnicodeString m_previewClass;
    QORUnicodeString m_role;
    bool m_visible;
};

using QORListPtrQORTyxUsageAndExtensionDescriptor = std::vector<std::unique_ptr<QORTyxUsageAndExtensionDescriptor>>;
