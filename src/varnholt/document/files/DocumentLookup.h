#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

class QORUuid;
QOR_HANDLE(QORIContainer);
QOR_HANDLE(QORILinkableObject);

/// The document type and the file name that a binary link name records; empty when it records none.
QORUnicodeString GetDocTypeFromName_B(const _SEQUENCE_octet& name);
QORUnicodeString GetFileFromName_B(const _SEQUENCE_octet& name);

/// The loaded object that a binary link name designates. Nothing is loaded for it.
QORILinkableObject_var BindInSession(const _SEQUENCE_octet& name);

/// The root and all containers under it, level by level, in a new list that the caller deletes.
QORListValQORBaseUnknown_var* GetListContainers(const QORIContainer_var& root);

/// The uuid of the root container of the document stored at a path.
[[nodiscard]] HRESULT QORGetIdentifierFromPath(const QORUnicodeString& path, QORUuid& uuid);
