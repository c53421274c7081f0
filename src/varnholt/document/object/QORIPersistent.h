#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

/// Writes and reads a document. A failure is told by the session's save/load error or its aborted flag.
class QORIPersistent : public QORBaseUnknown {
    QOR_INTERFACE(QORIPersistent, QORBaseUnknown);

public:
    virtual bool Dirty() = 0;
    virtual void Save() = 0;
    /// `path` is the name under which the storage manager of the operation is registered.
    virtual void SaveAs(const char* path, bool sameAsLoad) = 0;
    virtual void SaveAs_B(const _SEQUENCE_octet& name, bool sameAsLoad) = 0;
    virtual void Load(const char* path, bool readOnly) = 0;
    virtual void Load_B(const _SEQUENCE_octet& name, bool readOnly) = 0;
};
QOR_HANDLE(QORIPersistent);
QOR_TIE(QORIPersistent, Dirty, Save, SaveAs, SaveAs_B, Load, Load_B);
