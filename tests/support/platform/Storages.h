#pragma once

#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"

#include <map>
#include <string>
#include <string_view>

namespace varnholt::test {

/// A compound file as paths and contents: "A/B" is a stream, and "A/" a storage.
using StorageTree = std::map<std::string, std::string>;

HRESULT WriteTree(QORStorage& storage, const StorageTree& tree);
HRESULT ReadTree(QORStorage& storage, StorageTree& tree, const std::string& prefix = {});

/// Replaces the file, or the content of the lock bytes, by a compound file.
HRESULT SaveTree(const std::string& path, const StorageTree& tree);
HRESULT SaveTree(QORILockBytes& lockBytes, const StorageTree& tree);
/// Fails the test when the file cannot be read.
StorageTree LoadTree(const std::string& path);

QORRef<QORILockBytes2> MemoryLockBytes(std::string_view content = {});
/// Fails the test when they cannot be read.
std::string ContentOf(QORILockBytes2& lockBytes);

/// Bytes that repeat nowhere, and differ for each seed.
std::string Noise(std::size_t size, unsigned seed = 1);

}  // namespace varnholt::test
