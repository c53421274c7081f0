#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORTie.h"

class QORFormat;

using ListOfVarBaseUnknown = QORListValQORBaseUnknown_var;

/// An object that travels as text.
class QORIText : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORIText, QORBaseUnknown, "7F693F0F-B1AE-0000-0280-030BE5000000");

public:
    virtual QORUnicodeString Text() = 0;
};
QOR_HANDLE(QORIText);
QOR_TIE(QORIText, Text);

/// Prepares the paste of one format onto one class of objects. See QORCreateCCPFormatSupport.
class QORICCPFormatSupport : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORICCPFormatSupport, QORBaseUnknown, "8B9758A9-1E4B-0000-0280-030C20000000");

public:
    virtual const QORFormat* GetFormat() = 0;
    /// No reference is added.
    virtual QORBaseUnknown* GetTarget() = 0;
    [[nodiscard]] virtual HRESULT CreateBeforePasteData(ListOfVarBaseUnknown* copied, ListOfVarBaseUnknown* targets,
                                                        ListOfVarBaseUnknown* data) = 0;
    [[nodiscard]] virtual HRESULT CreateAfterPasteData(ListOfVarBaseUnknown* copied, ListOfVarBaseUnknown* pasted,
                                                       ListOfVarBaseUnknown* data) = 0;
};
QOR_HANDLE(QORICCPFormatSupport);

/// An object that can be copied.
class QORICCPObject : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORICCPObject, QORBaseUnknown, "353F8500-D40A-11D3-A723-0004ACD7AB73");

public:
    /// The container that does the copying, with a reference.
    [[nodiscard]] virtual HRESULT GetCCPContainer(QORBaseUnknown*& container) = 0;
};

class QORECCPObjectAdapter : public QORICCPObject {
    QOR_CLASS(QORECCPObjectAdapter, QORICCPObject);

public:
    [[nodiscard]] HRESULT GetCCPContainer(QORBaseUnknown*& /*container*/) override { return E_NOTIMPL; }
};

// The library only gives these their identity. The applications that answer and call them agree on the rest.

class QORICCPChecks : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORICCPChecks, QORBaseUnknown, "B11710E0-65E4-11DC-B042-0002A5D5C51B");
};

class QORICopyAdditionalFormat : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORICopyAdditionalFormat, QORBaseUnknown, "0432CA51-CD1D-4D03-928D-F70FBAF95329");
};

class QORICutAndPastable : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORICutAndPastable, QORBaseUnknown, "7F143257-F58E-0000-0280-030BE5000000");
};
QOR_HANDLE(QORICutAndPastable);

class QORILinkDataCache : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORILinkDataCache, QORBaseUnknown, "7F69461E-45DC-0000-0280-030BE5000000");
};
QOR_HANDLE(QORILinkDataCache);

class QORILocatorSet : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORILocatorSet, QORBaseUnknown, "7F694569-2115-0000-0280-030BE5000000");
};
QOR_HANDLE(QORILocatorSet);

class QORILocatorSetManager : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORILocatorSetManager, QORBaseUnknown, "8923116F-90DE-0000-0280-030B6E000000");
};
QOR_HANDLE(QORILocatorSetManager);
