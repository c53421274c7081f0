#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/settings/SettingsFile.h"

#include <string>
#include <string_view>
#include <vector>

class QORString;
class QORUnicodeString;

/// A named set of typed attributes, kept in one file of the user's settings folder.
/// An attribute that the user has not written, or that the administrator has locked, has the administrator's value.
class QORSettingRepository {
public:
    struct Attribute {
        std::string name;
        int elementCount = 0;
    };

    /// What a read answers for an attribute that is absent or of another type.
    static constexpr int kAbsent = -1;

    /// The repository of that name, which lives as long as the process; empty when it was never saved.
    /// Null when it is unavailable or the name is not a plain file name.
    static QORSettingRepository* GetRepository(std::string_view name);

    /// Chooses where the user's and the administrator's files are and reads every open repository again.
    /// An empty text stands for the default place.
    static void SetFolders(std::string_view userFolder, std::string_view administratorFolder = {});

    /// Withholds a repository from GetRepository, or offers it again.
    static void SetAvailable(std::string_view name, bool available);

    /// Each answers the number of values read, or kAbsent and then leaves the output alone.
    int ReadSetting(std::string_view name, int& value) const;
    int ReadSetting(std::string_view name, QORString& value) const;
    int ReadSetting(std::string_view name, QORUnicodeString& value) const;
    int ReadSetting(std::string_view name, std::vector<QORUnicodeString>& values) const;

    /// Each answers the number of values written: 0 when the attribute is locked.
    int WriteSetting(std::string_view name, int value);
    int WriteSetting(std::string_view name, const QORString& value);
    int WriteSetting(std::string_view name, const QORUnicodeString& value);
    int WriteSetting(std::string_view name, const std::vector<QORUnicodeString>& values);

    template <class Value>
    int ReadAttr(std::string_view name, Value& value) const
    {
        return ReadSetting(name, value);
    }

    template <class Value>
    int WriteAttr(std::string_view name, const Value& value)
    {
        return WriteSetting(name, value);
    }

    /// Every attribute that has a value, by name.
    std::vector<Attribute> GetAttributes() const;

    /// Replaces the user's file, atomically, by the present values and locks.
    [[nodiscard]] HRESULT SaveRepository() const;
    /// Makes the present state the one to which Rollback returns. Nothing is written.
    void Commit() { m_committed = m_user; }
    void Rollback() { m_user = m_committed; }

    /// Drops the user's value of one attribute that is not locked, or all of the user's values and locks.
    void ResetToAdminValue(std::string_view name);
    void Clear() { m_user = {}; }
    /// True when the value in force is the user's and not the administrator's.
    bool HasUserValue(std::string_view name) const;

    [[nodiscard]] HRESULT Lock(std::string_view name);
    /// E_ACCESSDENIED for a lock of the administrator.
    [[nodiscard]] HRESULT Unlock(std::string_view name);
    bool IsLocked(std::string_view name) const;

private:
    explicit QORSettingRepository(std::string_view name);

    void Load();
    const varnholt::SettingValue* Find(std::string_view name) const;
    const std::vector<std::string>* FindElements(std::string_view name, varnholt::SettingType type) const;
    template <class Assign>
    int ReadFirst(std::string_view name, varnholt::SettingType type, Assign assign) const;
    int Write(std::string_view name, varnholt::SettingValue value);

    std::string m_name;
    varnholt::SettingsFile m_administrator;
    varnholt::SettingsFile m_user;
    varnholt::SettingsFile m_committed;
};

using QORSysSettingRepository = QORSettingRepository;
using QORSysPreferenceRepository = QORSettingRepository;
