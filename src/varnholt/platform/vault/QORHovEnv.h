#pragma once

#include <string>

/// The settings of the vault and of the stream cache.
class QORHovEnv {
public:
    static QORHovEnv env;

    /// Whether the files of local storages are locked for their component.
    bool manageLocalStorageLock = false;
    /// Whether a file description records the component that owns it.
    bool setLocalStorageOwner = false;
    /// Set while a stream is written to the local vault. The vault works the same either way.
    bool streamingToLocalVault = false;

    /// Where the content of vault addresses lies. When empty: the variable VARNHOLT_VAULT_FOLDER, else a private
    /// folder that goes with the process.
    std::string vaultFolder;
    /// Where the stream cache lies. When empty: the variable VARNHOLT_CACHE_FOLDER, else a private folder that goes
    /// with the process.
    std::string cacheFolder;
};
