#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"

// The search-order folders: where a file that a link names is sought when its written path does not lead to it.

/// A new list that the caller deletes; S_FALSE and null when no folders are set.
[[nodiscard]] HRESULT QORGetSearchOrderDirectories(QORListValQORUnicodeString** directories, bool printable = false);
/// Replaces the folders and saves the settings. E_INVALIDARG for a folder whose name holds the separator.
[[nodiscard]] HRESULT QORPutSearchOrderDirectories(const QORListValQORUnicodeString* directories, bool logical = false);

/// Appends the folders; false when none are set.
bool GetSearchOrder(QORListValQORString& directories);

inline const char* SearchOrderSeparator()
{
    return ";";
}

/// Seeks the file name of `path` in each folder in turn.
void StorageToSearchOrder(const QORUnicodeString& path, QORUnicodeString& fullPath, bool& found);

/// Whether the path is an existing regular file.
bool LinkExistUnicodeName(const QORUnicodeString& path);
