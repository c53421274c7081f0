/*
 * Declares a set of interfaces that carry only a name, a base and an identity, each with its
 * handle type. A local macro writes the plain ones, and two with a fixed identifier are spelled
 * out by hand. The macro is undefined at the end, so includers do not inherit it.
 */
#pragma once

// Interfaces that the library names and identifies for the rest of the suite, and neither calls nor implements. They
// have no operations of their own: whoever uses one derives from it.

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/events/QORInterfaceEvents.h"

// Name and base are given once and used for both the C++ base class and QOR_INTERFACE, so the two
// cannot disagree. The last line has no semicolon because each use supplies it.
#define QOR_NAMED_INTERFACE(Name, Base)                                                                                \
    class Name : public Base {                                                                                         \
        QOR_INTERFACE(Name, Base);                                                                                     \
    };                                                                                                                 \
    QOR_HANDLE(Name)

// Documents and their persistence
QOR_NAMED_INTERFACE(QORIAutoSaveStream, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIBackup, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIDocPersistencyExits, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIExchangeDocument, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIExternalSourceControl, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIIncrementalStream, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORINewStream, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIPropertyExt, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIReferenceDocument, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIStoredProjectFlag, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIStream, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORITyxErrorDisplay, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORITyxMasterSDUpdateStatus, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORITyxRepRefUpdateStamp, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIUUIDManager, QORBaseUnknown);

// Containers and their objects
QOR_NAMED_INTERFACE(QORIContainerFactory, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIDuplicate, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIFactoryOfStandards, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIGenericNamed, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORINewDuplicate, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIObjVisualization, QORBaseUnknown);
// This one derives from the interface above it, which must stay first: a base class has to be
// complete where it is named.
QOR_NAMED_INTERFACE(QORIDocVisualization, QORIObjVisualization);
QOR_NAMED_INTERFACE(QORIOrientation, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIReference, QORBaseUnknown);
// The base here is QORInterfaceEvents instead of QORBaseUnknown, which is why its header is
// included.
QOR_NAMED_INTERFACE(QORISpecEvents, QORInterfaceEvents);
QOR_NAMED_INTERFACE(QORIStandard, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIZerkContainerGist, QORBaseUnknown);

// Undo and conversion
QOR_NAMED_INTERFACE(QORIBeforeUndoRedo, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIConversionTransaction, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIConversionTransactionFactory, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIConvert, QORBaseUnknown);
// The list type that follows is built from this interface's handle, so it has to stay behind this
// declaration.
QOR_NAMED_INTERFACE(QORIConvertEntity, QORBaseUnknown);
using QORListValQORIConvertEntity_var = QORListVal<QORIConvertEntity_var>;
QOR_NAMED_INTERFACE(QORIKaviTransaction, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIKaviTransactionFactory, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORITyxUndoRedoEvents, QORBaseUnknown);

// Links
QOR_NAMED_INTERFACE(QORIBreak, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIExternalLinkValuate, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIPointingObjects, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORISynchronize, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORITyxDelegateBuilder, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORITyxDelegateDispatcher, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORITyxDelegateListener, QORBaseUnknown);
QOR_NAMED_INTERFACE(QORIUntie, QORBaseUnknown);

// Written out because the macro has no parameter for an identifier. The base stands twice here, in
// the class head and in QOR_INTERFACE_WITH_ID, and both must be changed together. The identifier
// is part of the interface's identity: keep it when the class is edited, and do not copy it to
// another interface.
class QORITyxLink : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxLink, QORBaseUnknown, "616B9E92-A794-4A60-8F15-79CDA05357AF");
};
QOR_HANDLE(QORITyxLink);

// The same hand-written form as QORITyxLink, with an identifier that must differ from that one.
class QORITyxPortsLocator : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxPortsLocator, QORBaseUnknown, "E5D37995-9C37-429C-9A94-4157858AEE4D");
};
QOR_HANDLE(QORITyxPortsLocator);

#undef QOR_NAMED_INTERFACE
