#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORTyxStreamDescriptorDefinitionQualifiers;

/// Lets a document type name further streams that its documents read while a mode is entered. The type provides a
/// creatable class named "QORTyxSwitchExitsFor" followed by its late type.
class QORITyxSwitchExits : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxSwitchExits, QORBaseUnknown, "B781C07D-3FBA-4238-8602-A67AF170295B");

public:
    struct Parameters {
        QORUnicodeString sourceMode;
        QORUnicodeString targetMode;
        QORUnicodeString lateType;
        QORUnicodeString role;
    };

    /// Asked once for each transition. The streams must be declared, secondary, and without persistency name.
    /// E_NOTIMPL unless overridden.
    [[nodiscard]] virtual HRESULT
    ListAdditionalStreamsForLoad(const Parameters& parameters,
                                 QORQuvArray<QORTyxStreamDescriptorDefinitionQualifiers>& streams);

    /// S_OK or S_FALSE; E_FAIL for an unknown target, or one whose streams are picked.
    [[nodiscard]] HRESULT TransitionWillLoadMainAuthoring(const Parameters& parameters) const;
};
QOR_HANDLE(QORITyxSwitchExits);
