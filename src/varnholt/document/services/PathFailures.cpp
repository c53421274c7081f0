#include "varnholt/document/services/PathFailures.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/platform/errors/Incidents.h"
#include "varnholt/platform/errors/QORMsgCatalog.h"
#include "varnholt/platform/storage/StorageTypes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace varnholt {
namespace {

constexpr char kCatalog[] = "QORDVSaveLoadError";
constexpr mode_t kAnyWritePermission = S_IWUSR | S_IWGRP | S_IWOTH;

/// Why a path cannot be used.
enum class Problem {
    Empty,
    TooLong,
    FolderMissing,
    FolderNotAFolder,
    FolderDenied,
    ReadOnly,
    IsAFolder,
    NotAFile,
    Missing,
    Denied,
    NoDocument,
    Damaged,
    Full,
    InUse,
    OutOfMemory,
    Failed,
};

/// The reason of each problem, a clause of the catalog, where {1} is a folder and {2} a result code.
constexpr const char* kProblemKeys[] = {
    "ERR_TYX_PathEmpty",        "ERR_TYX_PathTooLong",  "ERR_TYX_PathFolderMissing", "ERR_TYX_PathFolderNotAFolder",
    "ERR_TYX_PathFolderDenied", "ERR_TYX_PathReadOnly", "ERR_TYX_PathIsAFolder",     "ERR_TYX_PathNotAFile",
    "ERR_TYX_PathMissing",      "ERR_TYX_PathDenied",   "ERR_TYX_PathNoDocument",    "ERR_TYX_PathDamaged",
    "ERR_TYX_PathFull",         "ERR_TYX_PathInUse",    "ERR_TYX_PathOutOfMemory",   "ERR_TYX_PathFailed",
};

static_assert(std::size(kProblemKeys) == static_cast<std::size_t>(Problem::Failed) + 1);

struct Reason {
    Problem problem;
    std::string folder = {};  ///< The one that the problem concerns, if it concerns one.
};

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool HasTooLongName(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return true;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash - start > NAME_MAX)
            return true;
        start = slash + 1;
    }
    return false;
}

std::optional<Reason> FolderReason(const std::string& folder, PathUse use)
{
    struct stat status;
    if (::stat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return Reason{Problem::FolderMissing, folder};
        return Reason{errno == ENOTDIR ? Problem::FolderNotAFolder : Problem::FolderDenied, folder};
    }
    if (!S_ISDIR(status.st_mode))
        return Reason{Problem::FolderNotAFolder, folder};
    if (use == PathUse::Save && ::access(folder.c_str(), W_OK | X_OK) != 0)
        return Reason{errno == EROFS ? Problem::ReadOnly : Problem::FolderDenied, folder};
    return std::nullopt;
}

/// What the file system shows against the use of the path, if anything.
std::optional<Reason> FileSystemReason(const std::string& path, PathUse use)
{
    if (path.empty())
        return Reason{Problem::Empty};
    if (path.find('\0') != std::string::npos || HasTooLongName(path))
        return Reason{Problem::TooLong};

    struct stat status;
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return FolderReason(FolderOf(path), use).value_or(Reason{Problem::Denied});
    if (exists && S_ISDIR(status.st_mode))
        return Reason{Problem::IsAFolder};
    if (exists && !S_ISREG(status.st_mode))
        return Reason{Problem::NotAFile};
    if (const std::optional<Reason> folder = FolderReason(FolderOf(path), use))
        return folder;

    if (use == PathUse::Open) {
        if (!exists)
            return Reason{Problem::Missing};
        return ::access(path.c_str(), R_OK) == 0 ? std::nullopt : std::optional(Reason{Problem::Denied});
    }
    // A file that nobody may write is refused to every user, its owner and the administrator too.
    if (exists && (!(status.st_mode & kAnyWritePermission) || ::access(path.c_str(), W_OK) != 0))
        return Reason{errno == EROFS ? Problem::ReadOnly : Problem::Denied};
    return std::nullopt;
}

/// The reason that the result gives, when the file system shows none.
Reason ResultReason(HRESULT result)
{
    static constexpr std::pair<HRESULT, Problem> kReasons[] = {
        {STG_E_FILENOTFOUND, Problem::Missing},     {STG_E_PATHNOTFOUND, Problem::Missing},
        {STG_E_ACCESSDENIED, Problem::Denied},      {STG_E_INVALIDNAME, Problem::TooLong},
        {STG_E_INVALIDHEADER, Problem::NoDocument}, {STG_E_FILEALREADYEXISTS, Problem::NoDocument},
        {STG_E_DOCFILECORRUPT, Problem::Damaged},   {STG_E_MEDIUMFULL, Problem::Full},
        {STG_E_SHAREVIOLATION, Problem::InUse},     {STG_E_LOCKVIOLATION, Problem::InUse},
        {E_OUTOFMEMORY, Problem::OutOfMemory},      {STG_E_INSUFFICIENTMEMORY, Problem::OutOfMemory},
    };
    for (const auto& [known, problem] : kReasons) {
        if (known == result)
            return {problem};
    }
    return {Problem::Failed};
}

QORUnicodeString CodeText(HRESULT result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

std::vector<QORRef<QORError>> ListIncidents()
{
    const QORIRuzIncidentCollector_var collector = QORRuzIncidentCollectorFactory::GetIncidentCollector();
    return collector ? collector->ListIncidents() : std::vector<QORRef<QORError>>();
}

}  // namespace

PathFailureWatch::PathFailureWatch(PathUse use, const QORUnicodeString& path)
    : m_use(use)
    , m_path(path)
    , m_incidentsBefore(ListIncidents().size())
{
}

bool PathFailureWatch::IsNamedSinceStart() const
{
    if (m_path.IsEmpty())
        return false;
    const std::vector<QORRef<QORError>> incidents = ListIncidents();
    for (std::size_t i = std::min(m_incidentsBefore, incidents.size()); i < incidents.size(); ++i) {
        // The storage's denial says no more than its code: a right, or a file system that may only be read, is for
        // the file system to tell.
        if (std::string_view(incidents[i]->GetMsgId()) == "ERR_TYX_0005")
            continue;
        if (incidents[i]->GetNLSMessage().ToStdString().find(m_path.ToStdString()) != std::string::npos)
            return true;
    }
    return false;
}

HRESULT PathFailureWatch::Check(HRESULT result) const
{
    if (!FAILED(result) || IsNamedSinceStart())
        return result;
    const std::string path = m_path.ToStdString();
    const Reason cause = FileSystemReason(path, m_use).value_or(ResultReason(result));
    const QORUnicodeString why = QORMsgCatalog::BuildMessage(kCatalog, kProblemKeys[static_cast<int>(cause.problem)],
                                                             {cause.folder, CodeText(result)});
    const char* key = m_use == PathUse::Open ? "ERR_TYX_PathNotOpened" : "ERR_TYX_PathNotSaved";
    QORTyxErrorContext().LogTyxError(key, kCatalog, QORErrorType::Error, {.message = {m_path, why}});
    return result;
}

}  // namespace varnholt
