#pragma once

// Compound files taken apart and put together by hand, to damage them or to look inside.

#include "support/platform/Storages.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/storage/properties/QORIStorageProperty.h"

#include <functional>
#include <string>

namespace varnholt::test {

/// An empty root storage in memory, open for writing.
QORStoragePtr NewMemoryStorage();
/// Makes the storage when it is missing.
QORStoragePtr SubStorage(QORStorage& parent, const std::string& name);
void PutStream(QORStorage& storage, const std::string& name, const std::string& bytes);
/// Writes the record of a storage property, and nothing beside it.
void PutRecord(QORStorage& storage, QORStorageType type, const std::string& objectType, const std::string& userId,
               const QORUuid& objectUuid = QORUuid::Null());

/// Changes a compound file, or makes it.
void EditFile(const std::string& path, const std::function<void(QORStorage& root)>& edit);

/// Every stream by its path, such as "ZYREX1/Data", with its bytes.
using Streams = StorageTree;
Streams StreamsOf(QORStorage& storage);
Streams StreamsOfFile(const std::string& path);

}  // namespace varnholt::test
