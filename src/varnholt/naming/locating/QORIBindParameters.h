#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

enum class QORParameterKind {
    SearchOrderOnly = 1,     ///< 1: a file is sought only in the search-order folders.
    LoadProhibited = 2,      ///< 1: no document is opened.
    SearchOrderPosition = 3  ///< -1: the search-order folders first; 0: the written path first; 1: only that path.
};

/// Steers the resolution of a link name.
class QORIBindParameters : public QORBaseUnknown {
    QOR_INTERFACE(QORIBindParameters, QORBaseUnknown);

public:
    /// An unknown kind reads 0 and cannot be set.
    virtual int Get(QORParameterKind kind) = 0;
    virtual void Set(QORParameterKind kind, int value) = 0;

    bool IsLoadProhibited() { return Get(QORParameterKind::LoadProhibited) == 1; }
};
QOR_HANDLE(QORIBindParameters);
