/*
 * Passes each registration on to the one Dictionary instance; an answer is entered as a row that
 * joins a class, an interface and the function giving the object.
 */
#include "varnholt/platform/object/Registration.h"

#include "varnholt/platform/object/Dictionary.h"

using varnholt::Dictionary;

void QORFillDictionary::RegisterLateType(std::string_view name, std::string_view parent)
{
    Dictionary::Instance().DefineLateType(name, parent);
}

void QORFillDictionary::RegisterFunctionCreation(std::string_view name, QORBaseUnknown* (*function)())
{
    Dictionary::Instance().AddCreationFunction(name, function);
}

void QORFillDictionary::AddDictionary(QORMetaClass& implementer, QORMetaClass& answered, QORAnswerFunction answer)
{
    Dictionary::Instance().AddRow(implementer, answered, answer);
}

void QORFillDictionary::AddExtension(QORMetaClass& extension, std::string_view lateType, QORExtensionKind kind,
                                     QORAnswerFunction answerItself)
{
    // The cast is exact because each QORExtensionKind enumerator takes its number from the
    // QORClassKind of that meaning.
    Dictionary::Instance().MakeExtension(extension, static_cast<QORClassKind>(kind), answerItself);
    extension.SetExtensionOf(lateType);
}

// The function's address identifies the row: true means the dictionary finds this very function
// for the object's classes.
bool QORFillDictionary::IsAnswer(const QORBaseUnknown& object, const IID& interfaceId, QORAnswerFunction answer)
{
    // A tie or an extension hands the query to its object, which this does not follow.
    return object.GetImpl() == &object
           && Dictionary::Find(*object.GetMetaObject(), *object.GetCompiledClass(), interfaceId) == answer;
}
