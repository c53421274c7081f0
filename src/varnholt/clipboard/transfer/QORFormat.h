#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <memory>
#include <optional>
#include <string>

class QORFormat;
class QORSystemFormat;
struct FORMATETC;

using QORListPtrQORFormat = QORListPtr<QORFormat>;

/// A named kind of data in which objects are copied, dragged and pasted.
///
/// Make one with `new`. The first of each name is registered, and is then deleted when the last format session closes,
/// or later with the last data object that carries it. Any other stays its maker's.
class QORFormat {
public:
    explicit QORFormat(const char* name);
    QORFormat(const QORFormat&) = delete;
    QORFormat& operator=(const QORFormat&) = delete;
    virtual ~QORFormat();

    /// May be null.
    virtual const char* Name() const { return m_name ? m_name->c_str() : nullptr; }
    /// 1 when both names are there and the same, else 0.
    virtual int Match(const char* name) const { return name && m_name == name ? 1 : 0; }

    /// For people; it plays no part in matching.
    void SetFullName(const QORUnicodeString& name) { m_fullName = name; }
    const QORUnicodeString& GetFullName() const { return m_fullName; }

    /// How the format travels through the system; null when it does not.
    QORSystemFormat* GetImpl() const { return m_system.get(); }

    static QORFormat* GetRegisteredFormat(const char* name);
    static const QORListPtrQORFormat& GetAllRegisteredFormats();

    /// Both give the number of open sessions. A close that leaves none, or fewer, gives up the registered formats.
    static int OpenSession();
    static int CloseSession();

protected:
    /// Registers nothing.
    QORFormat();

    /// Takes the system format over: 1, or 0 when either has another partner. Null gives the present one up.
    int SetImpl(QORSystemFormat* system);

private:
    friend class QORSystemFormat;

    std::optional<std::string> m_name;
    QORUnicodeString m_fullName;
    std::unique_ptr<QORSystemFormat> m_system;
};

/// The position of that very format, counted from 1; 0 when it is absent.
int QORFormat_Locate(const QORListPtrQORFormat& formats, const QORFormat* format);
/// The first position of that format or of one whose name it matches.
int QORFormat_LocateMatching(const QORListPtrQORFormat& formats, const QORFormat* format);
/// The format that suits a request best, or null.
QORFormat* QORFormat_LocateFormatEtc(const QORListPtrQORFormat& formats, const FORMATETC* request);

/// The formats "Text" and "QORCommandFormat", made when they are not registered. Both travel as Unicode text.
QORFormat* TextBindNativeFormat();
QORFormat* CommandBindNativeFormat();

namespace varnholt {

/// Keeps the registered formats of a list from being deleted while it lives.
class FormatHold {
public:
    explicit FormatHold(const QORListPtrQORFormat& formats);
    FormatHold(const FormatHold&) = delete;
    FormatHold& operator=(const FormatHold&) = delete;
    ~FormatHold();

private:
    QORListPtrQORFormat m_held;
};

}  // namespace varnholt
