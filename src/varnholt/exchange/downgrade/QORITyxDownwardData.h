#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

class QORDocument;

/// Prepares one kind of data of a document for an older release.
class QORITyxDownwardData : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORITyxDownwardData, QORBaseUnknown, "49090299-1A0D-4E4B-853E-DB282A4B70ED");

public:
    [[nodiscard]] virtual HRESULT ProcessDocument(QORDocument& document) = 0;
};

class QORETyxDownwardData : public QORITyxDownwardData {
    QOR_CLASS(QORETyxDownwardData, QORITyxDownwardData);

public:
    [[nodiscard]] HRESULT ProcessDocument(QORDocument&) override { return E_NOTIMPL; }
};

/// The component of that name, made once for the process; a QORETyxDownwardData when there is none.
QORITyxDownwardData& QORTyxGetDownwardData(const char* name);
