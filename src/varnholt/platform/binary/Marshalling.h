#pragma once

// Objects in a marshalling archive, which is named by its number (see QORMarshal).
//
// A class takes part through an extension that answers QORMarshallableCorba:
//
//     HRESULT Marshal(int archive) override
//     {
//         if (!QORMakeMarshalIdent(archive, "Point", GetImpl()))
//             return S_OK;
//         QORMarshal(QORMarshalMode::Write, archive) << Point().x << Point().y;
//         QORMakeMarshalEnd(archive);
//         return S_OK;
//     }
//
// and reads between QORCreateBegin and QORMakeUnmarshalEnd. The archive holds a reference on every object that it
// identifies, until it is closed.

#include "varnholt/platform/binary/QORMarshal.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/QORTie.h"
#include "varnholt/platform/object/Result.h"

#include <cstddef>
#include <string>
#include <string_view>

class QORUnicodeString;

/// Writes and reads the record of one class.
class QORMarshallableCorba : public QORBaseUnknown {
    QOR_INTERFACE(QORMarshallableCorba, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT Marshal(int archive) = 0;
    /// Reads into `object`, which is a kind of the class, or into a new object when it is null. Null on failure.
    /// The marshaller was found by class name: its own GetImpl() is no object of the class.
    virtual QORRef<QORBaseUnknown> Unmarshal(int archive, QORBaseUnknown* object) = 0;
};
QOR_HANDLE(QORMarshallableCorba);
QOR_TIE(QORMarshallableCorba, Marshal, Unmarshal);

/// The other way to take part: the class makes an empty object, which answers QORSerialize.
class QORCreateCorba : public QORBaseUnknown {
    QOR_INTERFACE(QORCreateCorba, QORBaseUnknown);

public:
    virtual QORRef<QORBaseUnknown> Create() = 0;
};
QOR_HANDLE(QORCreateCorba);
QOR_TIE(QORCreateCorba, Create);

/// Writes and reads the fields of an object; the archive frames the record.
class QORSerialize : public QORBaseUnknown {
    QOR_INTERFACE(QORSerialize, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT Store(QORMarshal& stream) = 0;
    [[nodiscard]] virtual HRESULT Load(QORMarshal& stream) = 0;
};
QOR_HANDLE(QORSerialize);
QOR_TIE(QORSerialize, Store, Load);

/// The class name of a null reference.
inline constexpr std::string_view kQORNullPointerName = "__NULL_POINTER";

/// Begins the record of an object. 0 when there is no more to write: the object is in the archive already (a back
/// reference now stands for it), or the archive has failed.
int QORMakeMarshalIdent(int archive, std::string_view className, QORBaseUnknown* object);
void QORMakeMarshalEnd(int archive);
/// Writes a text. 0 on failure.
int QORMarshalAggregate(const QORUnicodeString& text, int archive);
/// Writes an object, which may be null, where it is first met, and a back reference later. 0 on failure.
int QORMarshalReference(QORBaseUnknown* object, int archive);

/// Passes the header of a buffer and gives the length of the class name of its top object, then, with room for that
/// many characters, the name. 0 is success.
int ImportMarshalBuffer(int archive, int& nameLength, char* name = nullptr);
/// The class name of the next value, which is still to be read unless it is a null reference. 0 is success.
int QORUnmarshalGetClassName(int archive, std::string& className);
/// Begins reading a record. Gives the object when the record is a back reference: nothing more is then to be read.
/// Otherwise `identity` names the new record, and `object`, when given, is registered for it.
QORRef<QORBaseUnknown> QORCreateBegin(int archive, int& identity, QORBaseUnknown* object);
/// Registers the object that a reader has made for its record, so that back references find it.
void CreateUnmarshalIdent(int archive, int identity, QORBaseUnknown* object);
/// 0 when the whole record was read without failure.
int QORMakeUnmarshalEnd(int archive);

/// Each reads the next value as a new object; null on failure.
QORRef<QORBaseUnknown> QORUnmarshalCallAg(QORMarshallableCorba& marshaller, int archive);
QORRef<QORBaseUnknown> QORUnmarshalCreateAg(QORCreateCorba& creator, int archive);
/// Each reads the next value, a "QORString" or a "QORUnicodeString". 0 is success.
int QORStringUnmarshalling(int archive, std::string& text);
int QORUnicodeStringUnmarshalling(int archive, QORUnicodeString& text);

void QORSysMshLogUnmarshalError(std::string_view what, std::string_view className, int archive);

namespace varnholt {

/// The marshaller of a class, or nothing.
QORMarshallableCorba_var FindMarshaller(const std::string& className);

/// Reads a reference that a record of `owner` holds, whatever its class: check the class of what comes back. A null
/// reference and a text give no object. False, after logging why, when the record cannot go on.
[[nodiscard]] bool UnmarshalReference(int archive, std::string_view owner, QORRef<QORBaseUnknown>& object);

/// Reads what QORMarshalAggregate wrote; any other value leaves the text empty. False, after logging why, for a class
/// that has no marshaller.
[[nodiscard]] bool UnmarshalAggregate(int archive, std::string_view owner, QORUnicodeString& text);

}  // namespace varnholt
