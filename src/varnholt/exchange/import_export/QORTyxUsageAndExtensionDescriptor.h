#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>
#include <memory>
#include <vector>

class QORITyxPLMDataSourceBuilderForImportPreview;

/// One format that is offered at export or at import.
class QORTyxUsageAndExtensionDescriptor {
public:
    /// Visibility 1 shows the format, 0 hides it.
    explicit QORTyxUsageAndExtensionDescriptor(QORUnicodeString extension, QORUnicodeString usage = {},
                                               std::uint8_t visible = 1);
    QORTyxUsageAndExtensionDescriptor(QORUnicodeString extension, QORUnicodeString usage, QORUnicodeString previewClass,
                                      QORUnicodeString role, std::uint8_t visible);
    virtual ~QORTyxUsageAndExtensionDescriptor() = default;

    const QORUnicodeString& GetExtension() const { return m_extension; }
    const QORUnicodeString& GetUsage() const { return m_usage; }
    const QORUnicodeString& GetRole() const { return m_role; }
    std::uint8_t GetVisibility() const { return m_visible; }
    /// 1 when a preview class is named, else 0.
    std::uint8_t HasPreviewForImport() const { return m_previewClass.IsEmpty() ? 0 : 1; }

    /// Asks a new object of the preview class; the caller releases the builder. E_FAIL without such a class.
    [[nodiscard]] virtual HRESULT
    GetDataSourceBuilderForImportPreview(QORITyxPLMDataSourceBuilderForImportPreview*& builder) const;

private:
    QORUnicodeString m_extension;
    QORUnicodeString m_usage;
    QORUnicodeString m_previewClass;
    QORUnicodeString m_role;
    std::uint8_t m_visible;
};

using QORListPtrQORTyxUsageAndExtensionDescriptor = std::vector<std::unique_ptr<QORTyxUsageAndExtensionDescriptor>>;
