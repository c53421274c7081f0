#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/settings/QORSettingRepository.h"

#include <functional>
#include <string>
#include <vector>

/// What a settings editor shows beside an attribute, and how it acts on it.
struct QORSettingInfo {
    std::string attributeName;
    bool locked = false;
    bool modified = false;  ///< The value in force is the user's own.
    std::function<HRESULT(bool lock)> lockFunction;
    std::function<HRESULT(QORSettingInfo*)> infoFunction;
};

/// The names of the attributes that a controller manages.
using QORSysParamMap = std::vector<std::string>;

QOR_HANDLE(QORISysSettingController);

/// Ends or abandons the edition of a group of settings.
class QORISysSettingController : public QORBaseUnknown {
    QOR_INTERFACE(QORISysSettingController, QORBaseUnknown);

public:
    /// With `save`, the repository is also written to its file.
    [[nodiscard]] virtual HRESULT Commit(bool save) = 0;
    /// Drops the user's values of the named attributes; of all the controller's own when `count` is 0.
    [[nodiscard]] virtual HRESULT ResetToAdminValues(const char* const* names, int count) = 0;
    [[nodiscard]] virtual HRESULT Rollback() = 0;
    [[nodiscard]] virtual HRESULT SaveRepository() = 0;
};

QOR_TIE(QORISysSettingController, Commit, ResetToAdminValues, Rollback, SaveRepository);

/// The base of the components that give typed access to some attributes of one repository.
/// Every operation answers E_FAIL while the repository is unavailable.
class QORSysSettingController : public QORBaseUnknown {
    QOR_CLASS(QORSysSettingController, QORBaseUnknown);

public:
    QORSysSettingController(std::string repositoryName, QORSysParamMap attributes);

    [[nodiscard]] virtual HRESULT Initialize();

    [[nodiscard]] HRESULT Commit(bool save);
    [[nodiscard]] HRESULT ResetToAdminValues(const char* const* names, int count);
    [[nodiscard]] HRESULT Rollback();
    [[nodiscard]] HRESULT SaveRepository();

protected:
    template <class Value>
    [[nodiscard]] HRESULT ReadAttr(std::string_view name, Value& value) const
    {
        const QORSettingRepository* repository = Repository();
        return repository && repository->ReadSetting(name, value) > 0 ? S_OK : E_FAIL;
    }

    template <class Value>
    [[nodiscard]] HRESULT WriteAttr(std::string_view name, const Value& value)
    {
        QORSettingRepository* repository = Repository();
        return repository && repository->WriteSetting(name, value) > 0 ? S_OK : E_FAIL;
    }

    [[nodiscard]] HRESULT GetInfo(std::string_view name, QORSettingInfo* info) const;
    [[nodiscard]] HRESULT SetLock(std::string_view name, bool lock);

private:
    QORSettingRepository* Repository() const { return QORSettingRepository::GetRepository(m_repositoryName); }

    std::string m_repositoryName;
    QORSysParamMap m_attributes;
};
