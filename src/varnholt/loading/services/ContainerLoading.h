#pragma once

#include "varnholt/platform/object/Result.h"

class QORBaseUnknown;
class QORDocument;

// What a modeler's container calls when it is loaded on demand.

/// Before a feature container is read: takes its representation to a mode in which it may be edited, which may load
/// the container, or for a modeler that chooses its containers, loads the other feature containers of a document of
/// which none is loaded yet. S_FALSE when there was nothing to do; else the answer of the switch or of that load, a
/// failure of which leaves the container to be read on its own.
[[nodiscard]] HRESULT QORTyxSwitchEngineHookBeforeContainerLoading(QORBaseUnknown& container, QORDocument& document);

/// After a container is read: whether its `QORInit` will be run at the end of the running transaction. If not, the
/// caller runs it.
[[nodiscard]] bool QORTyxRegisterDeferredContainerInit(QORBaseUnknown* container);
