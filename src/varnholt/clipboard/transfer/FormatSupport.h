#pragma once

#include "varnholt/clipboard/transfer/CopyPasteInterfaces.h"

// An application supports the paste of a format onto a class of objects with an extension, derived from
// QORECCPFormatSupport, of the late type "<format name>_To_<class name>".

/// S_OK when there is such an extension, else E_FAIL. E_UNEXPECTED for null, as for the next two.
[[nodiscard]] HRESULT QORMatchCCPFormat(const QORFormat* format, QORBaseUnknown* object);

/// The format and the object must outlive the support.
[[nodiscard]] HRESULT QORCreateCCPFormatSupport(const QORFormat* format, QORBaseUnknown* object,
                                                QORICCPFormatSupport** support);
[[nodiscard]] HRESULT QORDeleteCCPFormatSupport(QORICCPFormatSupport* support);

class QORECCPFormatSupport : public QORICCPFormatSupport {
    QOR_CLASS(QORECCPFormatSupport, QORICCPFormatSupport);

public:
    const QORFormat* GetFormat() override;
    QORBaseUnknown* GetTarget() override;
    [[nodiscard]] HRESULT CreateBeforePasteData(ListOfVarBaseUnknown*, ListOfVarBaseUnknown*,
                                                ListOfVarBaseUnknown*) override
    {
        return E_NOTIMPL;
    }
    [[nodiscard]] HRESULT CreateAfterPasteData(ListOfVarBaseUnknown*, ListOfVarBaseUnknown*,
                                               ListOfVarBaseUnknown*) override
    {
        return E_NOTIMPL;
    }
};
