#pragma once

#include "varnholt/platform/system/Paths.h"

#include <vector>

/// The files found along a search path: an environment variable that lists folders, separated by ":".
/// Folders come in the list's order and names are sorted within one. A missing folder holds nothing.
class QORQuvConcatenationWalker {
public:
    /// Takes the regular files of `relativeFolder` (may be empty) under each folder in whose name the QORQuvRegex
    /// `includePattern` is found.
    QORQuvConcatenationWalker(const char* variable, const char* relativeFolder, const char* includePattern);

    auto begin() const { return m_files.begin(); }
    auto end() const { return m_files.end(); }
    bool IsEmpty() const { return m_files.empty(); }

    /// The folders that the variable lists. An undefined QORInstallPath stands for the library's own resources.
    static std::vector<QORUnicodeString> GetDirectories(const char* variable);

private:
    std::vector<QORQuvFilePath> m_files;
};
