/*
 * Keeps named settings in two layers, an administrator's and a user's, each read from a file named
 * after the repository. GetRepository creates a repository on first request and keeps it in a
 * process-wide store, which also holds the chosen folders and the names made unavailable. Reads go
 * through Find, which picks the layer, while writes, resets and new locks touch the user layer in
 * memory and reach the disk only through SaveRepository.
 */
#include "varnholt/platform/settings/QORSettingRepository.h"

#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/text/QORString.h"

#include <memory>

using varnholt::SettingsFile;
using varnholt::SettingType;
using varnholt::SettingValue;

namespace {

// The transparent std::less<> lets a string_view be looked up without building a std::string.
// Empty folders mean that none was chosen and the environment decides.
struct Store {
    std::map<std::string, std::unique_ptr<QORSettingRepository>, std::less<>> repositories;
    std::set<std::string, std::less<>> unavailable;
    QORUnicodeString userFolder;
    QORUnicodeString administratorFolder;
};

Store& TheStore()
{
    static auto* store = varnholt::NeverFreed<Store>();  // settings are still read while the libraries unload
    return *store;
}

/// Empty for a user who has no home.
QORUnicodeString UserFolder()
{
    if (!TheStore().userFolder.IsEmpty())
        return TheStore().userFolder;
    // Only an absolute path is accepted here; a relative one falls through to HOME.
    if (const QORUnicodeString config = QORGetEnv("XDG_CONFIG_HOME"); config.StartsWith("/"))
        return varnholt::JoinPath(config, "varnholt");
    const QORUnicodeString home = QORGetEnv("HOME");
    return home.IsEmpty() ? home : varnholt::JoinPath(home, ".config/varnholt");
}

// Empty when neither SetFolders nor the environment names a folder; ReadFile then yields an
// administrator layer without values or locks.
QORUnicodeString AdministratorFolder()
{
    const QORUnicodeString& chosen = TheStore().administratorFolder;
    return chosen.IsEmpty() ? QORGetEnv("VARNHOLT_ADMIN_SETTINGS") : chosen;
}

QORUnicodeString FilePath(const QORUnicodeString& folder, const std::string& name)
{
    return varnholt::JoinPath(folder, name + ".settings");
}

// A missing file is an ordinary case and gives empty settings without a log entry; one that exists
// but does not parse is logged.
SettingsFile ReadFile(const QORUnicodeString& folder, const std::string& name)
{
    const QORUnicodeString path = FilePath(folder, name);
    if (folder.IsEmpty() || QORFileAccess(path, QORFileAccessMode::Exists) != 0)
        return {};

    if (std::optional<SettingsFile> file = SettingsFile::Parse(varnholt::ReadWholeFile(path).value_or("")))
        return std::move(*file);
    QORSysLogError("The settings file " + path + " is damaged or unreadable and is taken as empty");
    return {};
}

}  // namespace

QORSettingRepository::QORSettingRepository(std::string_view name)
    : m_name(name)
{
    Load();
}

QORSettingRepository* QORSettingRepository::GetRepository(std::string_view name)
{
    Store& store = TheStore();
    // This test comes before the lookup, so a repository that is already loaded is withheld too.
    // It stays in the store, and pointers handed out earlier remain valid.
    if (store.unavailable.contains(name))
        return nullptr;
    if (const auto found = store.repositories.find(name); found != store.repositories.end())
        return found->second.get();
    // The name becomes part of a file path, so it is checked before anything is constructed or
    // stored.
    if (name.empty() || FAILED(CheckFileName(name)))
        return nullptr;
    return store.repositories.emplace(name, new QORSettingRepository(name)).first->second.get();
}

// An empty argument returns that layer to its environment default. Every loaded repository is read
// again from the new folders, which discards user values and locks that were not saved.
void QORSettingRepository::SetFolders(std::string_view userFolder, std::string_view administratorFolder)
{
    TheStore().userFolder = userFolder;
    TheStore().administratorFolder = administratorFolder;
    for (const auto& [name, repository] : TheStore().repositories)
        repository->Load();
}

void QORSettingRepository::SetAvailable(std::string_view name, bool available)
{
    if (available)
        TheStore().unavailable.erase(std::string(name));
    else
        TheStore().unavailable.emplace(name);
}

void QORSettingRepository::Load()
{
    m_administrator = ReadFile(AdministratorFolder(), m_name);
    m_user = ReadFile(UserFolder(), m_name);
    Commit();
}

// Writes the user layer alone, to the folder that applies now. The folder is created first because
// it may not exist on a first save.
HRESULT QORSettingRepository::SaveRepository() const
{
    const QORUnicodeString folder = UserFolder();
    if (folder.IsEmpty())
        return E_FAIL;
    QOR_RETURN_IF_FAILED(varnholt::MakeDirectories(folder));
    return varnholt::ReplaceFileContent(FilePath(folder, m_name), m_user.Format());
}

// An administrator's lock hides the user's value, whereas a user's own lock leaves it visible.
// With 1 from the administrator and 2 from the user, reads give 2, or 1 once the administrator's
// file locks the name.
bool QORSettingRepository::HasUserValue(std::string_view name) const
{
    return m_user.values.contains(name) && !m_administrator.locks.contains(name);
}

// Null when the chosen layer lacks the name, even if a locked-out user value exists. The result
// points into the repository's own data, so use it before the next load, write or reset.
const SettingValue* QORSettingRepository::Find(std::string_view name) const
{
    const auto& values = HasUserValue(name) ? m_user.values : m_administrator.values;
    const auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
}

const std::vector<std::string>* QORSettingRepository::FindElements(std::string_view name, SettingType type) const
{
    const SettingValue* value = Find(name);
    return value && value->type == type ? &value->elements : nullptr;
}

// Separates three outcomes: kAbsent for a missing name or another type, 0 for a value without
// elements, and 1 after assigning the first element. The caller's variable is untouched in the
// first two.
template <class Assign>
int QORSettingRepository::ReadFirst(std::string_view name, SettingType type, Assign assign) const
{
    const std::vector<std::string>* elements = FindElements(name, type);
    if (!elements)
        return kAbsent;
    if (elements->empty())
        return 0;
    assign(elements->front());
    return 1;
}

int QORSettingRepository::ReadSetting(std::string_view name, int& value) const
{
    return ReadFirst(name, SettingType::Integer,
                     [&](const std::string& element) { value = varnholt::ParseSettingInteger(element).value(); });
}

int QORSettingRepository::ReadSetting(std::string_view name, QORString& value) const
{
    return ReadFirst(name, SettingType::String, [&](const std::string& element) { value = element; });
}

int QORSettingRepository::ReadSetting(std::string_view name, QORUnicodeString& value) const
{
    return ReadFirst(name, SettingType::Text, [&](const std::string& element) { value = element; });
}

int QORSettingRepository::ReadSetting(std::string_view name, std::vector<QORUnicodeString>& values) const
{
    const std::vector<std::string>* elements = FindElements(name, SettingType::Text);
    if (!elements)
        return kAbsent;
    // An empty stored list clears the caller's vector and returns 0, while kAbsent leaves the
    // vector as it was.
    values.assign(elements->begin(), elements->end());
    return static_cast<int>(values.size());
}

// Replaces the value together with its type, so a name rewritten as text is absent to an integer
// read. A lock in either layer gives 0, and so does storing an empty list.
int QORSettingRepository::Write(std::string_view name, SettingValue value)
{
    if (IsLocked(name))
        return 0;
    // Counted before the move below, which takes the elements away.
    const auto count = static_cast<int>(value.elements.size());
    m_user.values.insert_or_assign(std::string(name), std::move(value));
    return count;
}

int QORSettingRepository::WriteSetting(std::string_view name, int value)
{
    return Write(name, {SettingType::Integer, {std::to_string(value)}});
}

int QORSettingRepository::WriteSetting(std::string_view name, const QORString& value)
{
    return Write(name, {SettingType::String, {value.ToStdString()}});
}

int QORSettingRepository::WriteSetting(std::string_view name, const QORUnicodeString& value)
{
    return Write(name, {SettingType::Text, {value.ToStdString()}});
}

int QORSettingRepository::WriteSetting(std::string_view name, const std::vector<QORUnicodeString>& values)
{
    SettingValue value{SettingType::Text, {}};
    for (const QORUnicodeString& text : values)
        value.elements.push_back(text.ToStdString());
    return Write(name, std::move(value));
}

std::vector<QORSettingRepository::Attribute> QORSettingRepository::GetAttributes() const
{
    // The set merges names found in both layers and sorts them. Its views refer to the layers' own
    // keys, which stay unchanged until the copies are made below.
    std::set<std::string_view> names;
    for (const SettingsFile* file : {&m_administrator, &m_user})
        for (const auto& [name, value] : file->values)
            names.insert(name);

    std::vector<Attribute> attributes;
    // Sizes come from the value in effect: with three administrator elements and one user element
    // the count is 1, or 3 under an administrator's lock. A locked name that only the user has is
    // left out.
    for (const std::string_view name : names)
        if (const SettingValue* value = Find(name))
            attributes.push_back({std::string(name), static_cast<int>(value->elements.size())});
    return attributes;
}

// A user lock protects the value from being reset; an administrator's lock does not, as it already
// hides that value.
void QORSettingRepository::ResetToAdminValue(std::string_view name)
{
    if (!m_user.locks.contains(name))
        m_user.values.erase(std::string(name));
}

HRESULT QORSettingRepository::Lock(std::string_view name)
{
    m_user.locks.emplace(name);
    return S_OK;
}

// An administrator's lock cannot be lifted here, and a user lock on the same name then stays as
// well. Unlocking a name that has no lock succeeds.
HRESULT QORSettingRepository::Unlock(std::string_view name)
{
    if (m_administrator.locks.contains(name))
        return E_ACCESSDENIED;
    m_user.locks.erase(std::string(name));
    return S_OK;
}

bool QORSettingRepository::IsLocked(std::string_view name) const
{
    return m_user.locks.contains(name) || m_administrator.locks.contains(name);
}
